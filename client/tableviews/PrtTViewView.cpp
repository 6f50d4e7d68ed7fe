#include "client/tableviews/PrtTViewView.h"

#include <algorithm>
#include <cmath>

#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QPalette>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "client/tableviews/DirectPrintPreviewView.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/FontFaces.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/text/Format.h"

namespace {

// Every item and its children: before them when expanding, after them when
// collapsing, so that a branch is filled before it is walked.
void ExpandTreeItem(QTreeWidgetItem* item, bool expand)
{
    if (expand)
        item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        ExpandTreeItem(item->child(i), expand);
    if (!expand)
        item->setExpanded(false);
}

// The whole tree, without redrawing during the walk.
void ExpandEveryItem(QTreeWidget* tree, bool expand)
{
    if (!tree)
        return;
    tree->setUpdatesEnabled(false);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        ExpandTreeItem(tree->topLevelItem(i), expand);
    tree->setUpdatesEnabled(true);
}

}  // namespace

CPrtTViewView::CPrtTViewView(QWidget* parent) : QWidget(parent)
{
    AddCommand(194, [this] { OnExpandAll(); });
    AddCommand(218, [this] { OnCollapseAll(); });
    // Printing straight away (57608) asks for the printer too: a PDF file is
    // always one of them, and there may be no other.
    for (unsigned id : {57607u, 57608u})
        AddCommand(id, [this] { OnFilePrint(); });
    AddCommand(57609, [this] { OnFilePrintPreview(); });
}

CPrtTViewView::~CPrtTViewView() = default;

void CPrtTViewView::SetTreeCtrl(QTreeWidget* tree)
{
    m_pTreeCtrl = tree;
    if (tree)
        tree->setGeometry(rect());
}

void CPrtTViewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pTreeCtrl)
        m_pTreeCtrl->setGeometry(rect());
}

void CPrtTViewView::OnExpandAll()
{
    ExpandEveryItem(m_pTreeCtrl, true);
}

void CPrtTViewView::OnCollapseAll()
{
    ExpandEveryItem(m_pTreeCtrl, false);
}

int CPrtTViewView::RowsPerPage(int pageHeightPixels, int printerDpiY, int screenDpiY, int itemHeight)
{
    if (printerDpiY <= 0 || screenDpiY <= 0 || itemHeight <= 0)
        return 1;
    const int screenHeight = static_cast<int>(static_cast<long long>(pageHeightPixels) * screenDpiY / printerDpiY);
    return std::max(1, screenHeight / itemHeight - 8);
}

int CPrtTViewView::PageCount(int visibleItems, int rowsPerPage)
{
    if (visibleItems <= 0 || rowsPerPage <= 0)
        return 0;
    return (visibleItems - 1) / rowsPerPage + 1;
}

// The tree laid out whole for printing: every shown row at once, no scroll
// bars, no selection, on white; it gets its size, scroll bars, palette and
// selection back when this goes, and its first column the width it had.
class TreePrintLayout {
public:
    explicit TreePrintLayout(QTreeWidget* tree)
        : m_tree(tree), m_placement(tree->geometry()), m_horizontal(tree->horizontalScrollBarPolicy()),
          m_vertical(tree->verticalScrollBarPolicy()), m_palette(tree->palette()),
          m_selected(tree->selectedItems()), m_current(tree->currentItem()), m_columnWidth(tree->columnWidth(0))
    {
        // Printed without the highlight of a selection or of the current row.
        const QSignalBlocker quiet(tree);
        tree->clearSelection();
        tree->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
        QPalette white = m_palette;
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase, QPalette::Window})
            white.setColor(role, Qt::white);
        tree->setPalette(white);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        if (root == nullptr)
            return;
        charWidth = std::max(1, tree->fontMetrics().averageCharWidth());
        const QRect first = tree->visualItemRect(root);
        itemHeight = first.height() > 0 ? first.height() : std::max(1, tree->fontMetrics().height());
        for (QTreeWidgetItem* item = root; item; item = tree->itemBelow(item))
            ++visibleItems;
        tree->resizeColumnToContents(0);
        width = std::max(1, std::max(tree->columnWidth(0),
                                     tree->horizontalScrollBar() ? tree->horizontalScrollBar()->maximum() + 1 : 0));
        height = itemHeight * visibleItems;
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int frame = tree->frameWidth();
        tree->resize(width + 2 * frame, height + 2 * frame);
        tree->scrollToTop();
        tree->doItemsLayout();
    }
    ~TreePrintLayout()
    {
        const QSignalBlocker quiet(m_tree);
        m_tree->setPalette(m_palette);
        m_tree->setHorizontalScrollBarPolicy(m_horizontal);
        m_tree->setVerticalScrollBarPolicy(m_vertical);
        // Fitted to the names and spread over the page only for the print.
        m_tree->setColumnWidth(0, m_columnWidth);
        m_tree->setGeometry(m_placement);
        if (m_current != nullptr)
            m_tree->setCurrentItem(m_current, 0, QItemSelectionModel::NoUpdate);
        for (QTreeWidgetItem* item : m_selected)
            item->setSelected(true);
        m_tree->update();
    }
    // The tree laid out `span` pixels wide: its rows run across the page.
    void SpanWidth(int span)
    {
        width = std::max(1, span);
        m_tree->setColumnWidth(0, width);
        const int frame = m_tree->frameWidth();
        m_tree->resize(width + 2 * frame, height + 2 * frame);
        m_tree->doItemsLayout();
    }
    TreePrintLayout(const TreePrintLayout&) = delete;
    TreePrintLayout& operator=(const TreePrintLayout&) = delete;

    // The rows from `top` down `band` pixels, painted by the tree at `scale`
    // image pixels a screen pixel, so that glyphs are rasterised at that
    // resolution.
    QImage Band(int top, int band, double scale) const
    {
        const int w = std::max(1, static_cast<int>(std::ceil(width * scale)));
        const int h = std::max(1, static_cast<int>(std::ceil(band * scale)));
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        m_tree->viewport()->render(&painter, QPoint(), QRegion(0, top, width, band), QWidget::DrawChildren);
        return image;
    }

    int width = 0;
    int height = 0;
    int itemHeight = 0;
    int charWidth = 0;
    int visibleItems = 0;

private:
    QTreeWidget* m_tree;
    QRect m_placement;
    Qt::ScrollBarPolicy m_horizontal;
    Qt::ScrollBarPolicy m_vertical;
    QPalette m_palette;
    QList<QTreeWidgetItem*> m_selected;
    QTreeWidgetItem* m_current;
    int m_columnWidth;
};

TreePrintImage CPrtTViewView::CaptureTree()
{
    TreePrintImage shot;
    if (!m_pTreeCtrl)
        return shot;
    TreePrintLayout layout(m_pTreeCtrl);
    if (layout.visibleItems == 0)
        return shot;
    shot.itemHeight = layout.itemHeight;
    shot.charWidth = layout.charWidth;
    shot.visibleItems = layout.visibleItems;
    shot.image = layout.Band(0, layout.height, 1.0);
    PutTreeOnClipboard(shot.image);
    return shot;
}

void CPrtTViewView::PutTreeOnClipboard(const QImage& image)
{
    // The clipboard takes a screen-sized picture its sides allow.
    if (image.width() <= 32767 && image.height() <= 32767)
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setImage(image);
}

int CPrtTViewView::PrintPages(QPainter& painter, int pageWidth, int pageHeight, int dpiX, int dpiY,
                                   const std::function<bool()>& newPage)
{
    if (dpiX <= 0 || dpiY <= 0 || !m_pTreeCtrl)
        return 0;
    TreePrintLayout layout(m_pTreeCtrl);
    if (layout.visibleItems == 0)
        return 0;
    // A printed tree is also on the clipboard, as it looks on screen.
    PutTreeOnClipboard(layout.Band(0, layout.height, 1.0));
    const int screenDpiX = std::max(1, logicalDpiX());
    const int screenDpiY = std::max(1, logicalDpiY());
    // One logical unit is one screen pixel.
    const int width = static_cast<int>(static_cast<long long>(pageWidth) * screenDpiX / dpiX);
    const int height = static_cast<int>(static_cast<long long>(pageHeight) * screenDpiY / dpiY);
    const int ih = layout.itemHeight;
    const int cw = layout.charWidth;
    // The tree runs across the page between its margins at reading size: a
    // screen font grows to 12 points on paper while its widest name fits;
    // names wider than the page shrink to fit. Rows per page change by as
    // much as the rows do.
    const int printable = std::max(1, width - 8 * cw);
    // The widest shown name with its indentation (public through the base).
    const int content =
        std::max(1, std::min(layout.width, static_cast<QAbstractItemView*>(m_pTreeCtrl)->sizeHintForColumn(0)));
    const int fontPixels = std::max(1, QFontInfo(m_pTreeCtrl->font()).pixelSize());
    const double reading = 12.0 * screenDpiY / 72.0 / fontPixels;
    const double room = static_cast<double>(printable) / content;
    const double fit = room >= 1.0 ? std::clamp(reading, 1.0, room) : room;
    layout.SpanWidth(static_cast<int>(printable / fit));
    const int rows = std::max(1, static_cast<int>(RowsPerPage(pageHeight, dpiY, screenDpiY, ih) / fit));
    const int pages = PageCount(layout.visibleItems, rows);
    // The picture at 300 pixels an inch, or the printer's lower resolution.
    const double pictureScale = std::min(300, std::min(dpiX, dpiY)) / static_cast<double>(screenDpiX) * fit;
    QFont treeFont = m_pTreeCtrl->font();
    treeFont.setFamily(QString::fromStdString(PrintFontFace(treeFont.family().toStdString())));
    treeFont.setPixelSize(std::max(1, ih - 1));
    QFont titleFont(QString::fromStdString(PrintFontFace("宋体")));
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::Normal);

    painter.save();
    painter.scale(static_cast<double>(dpiX) / screenDpiX, static_cast<double>(dpiY) / screenDpiY);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int printed = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1 && !newPage())
            break;
        const QRect line(4 * cw, 0, std::max(1, width - 8 * cw), ih);
        if (page == 1 && !m_strTitle.empty()) {
            painter.setFont(titleFont);
            painter.drawText(line.translated(0, 2 * ih), Qt::AlignCenter | Qt::TextSingleLine,
                             QString::fromStdString(m_strTitle));
        }
        painter.setFont(treeFont);
        painter.drawText(line.translated(0, height - 3 * ih), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromStdString(Format("页数 %d/%d", page, pages)));
        const int top = (page - 1) * rows * ih;
        const int band = std::min(rows * ih, layout.height - top);
        if (band > 0) {
            const QImage picture = layout.Band(top, band, pictureScale);
            painter.drawImage(QRectF(4 * cw, 4 * ih, layout.width * fit, band * fit), picture);
        }
        ++printed;
    }
    painter.restore();
    return printed;
}

void CPrtTViewView::OnFilePrint()
{
    PrintDialogData data;
    data.flags = PD_NOSELECTION;
    data.outputFile = DefaultPdfPath(m_strTitle);
    std::unique_ptr<CDC> dc = ChoosePrinterDC(data);
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!painter)
        return;
    if (PrintPages(*painter, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES), dc->GetDeviceCaps(LOGPIXELSX),
                   dc->GetDeviceCaps(LOGPIXELSY), [&dc] { return dc->NewPage(); }) > 0)
        (void)dc->EndDoc();
}

void CPrtTViewView::OnFilePrintPreview()
{
    if (m_pPreview)
        m_pPreview->close();
    auto* preview = new Quarne::CDirectPrintPreviewView(this, [this](QPrinter* printer) {
        QPainter painter(printer);
        const int dpi = printer->resolution();
        const QRect page = printer->pageLayout().paintRectPixels(dpi);
        (void)PrintPages(painter, page.width(), page.height(), dpi, dpi, [printer] { return printer->newPage(); });
    }, this);
    preview->setWindowFlag(Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(QStringLiteral("打印预览"));
    m_pPreview = preview;
    preview->showMaximized();
}

Quarne::CDirectPrintPreviewView* CPrtTViewView::GetPreview() const
{
    return static_cast<Quarne::CDirectPrintPreviewView*>(m_pPreview.data());
}
