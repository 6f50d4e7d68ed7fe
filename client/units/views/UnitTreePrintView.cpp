#include "client/units/views/UnitTreePrintView.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTreeWidget>

#include "client/tableviews/DirectPrintPreviewView.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/FontFaces.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/text/Format.h"
#include "report/ui/UnitTree.h"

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

}  // namespace

CUnitTreePrintView::CUnitTreePrintView(QWidget* parent)
    : QWidget(parent), m_pTree(std::make_unique<Report::CUnitTree>(this))
{
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    tree->setObjectName(QStringLiteral("1"));
    tree->setRootIsDecorated(true);
    tree->setHeaderHidden(true);
    AddCommand(194, [this] { OnExpandAll(); });
    AddCommand(218, [this] { OnCollapseAll(); });
    AddCommand(57607, [this] { OnFilePrint(); });
    AddCommand(57609, [this] { OnFilePrintPreview(); });
}

CUnitTreePrintView::~CUnitTreePrintView() = default;

void CUnitTreePrintView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_pTree->GetSafeHwnd()->setGeometry(rect());
}

void CUnitTreePrintView::OnExpandAll()
{
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    tree->setUpdatesEnabled(false);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        ExpandTreeItem(tree->topLevelItem(i), true);
    tree->setUpdatesEnabled(true);
}

void CUnitTreePrintView::OnCollapseAll()
{
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    tree->setUpdatesEnabled(false);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        ExpandTreeItem(tree->topLevelItem(i), false);
    tree->setUpdatesEnabled(true);
}

int CUnitTreePrintView::RowsPerPage(int pageHeightPixels, int printerDpiY, int screenDpiY, int itemHeight)
{
    if (printerDpiY <= 0 || screenDpiY <= 0 || itemHeight <= 0)
        return 1;
    const int screenHeight = static_cast<int>(static_cast<long long>(pageHeightPixels) * screenDpiY / printerDpiY);
    return std::max(1, screenHeight / itemHeight - 8);
}

int CUnitTreePrintView::PageCount(int visibleItems, int rowsPerPage)
{
    if (visibleItems <= 0 || rowsPerPage <= 0)
        return 0;
    return (visibleItems - 1) / rowsPerPage + 1;
}

UnitTreePrintImage CUnitTreePrintView::CaptureTree()
{
    UnitTreePrintImage shot;
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    // Printed without the highlight of a selection.
    tree->clearSelection();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (!root)
        return shot;
    shot.charWidth = std::max(1, tree->fontMetrics().averageCharWidth());
    const QRect first = tree->visualItemRect(root);
    shot.itemHeight = first.height() > 0 ? first.height() : std::max(1, tree->fontMetrics().height());
    for (QTreeWidgetItem* item = root; item; item = tree->itemBelow(item))
        ++shot.visibleItems;
    tree->resizeColumnToContents(0);
    const int width = std::max(tree->columnWidth(0), tree->horizontalScrollBar() ? tree->horizontalScrollBar()->maximum() + 1 : 0);
    const int height = shot.itemHeight * shot.visibleItems;

    // The whole tree laid out at once, without scroll bars, and painted
    // into the picture; then the tree gets its place back.
    const QRect placement = tree->geometry();
    const Qt::ScrollBarPolicy horizontal = tree->horizontalScrollBarPolicy();
    const Qt::ScrollBarPolicy vertical = tree->verticalScrollBarPolicy();
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = tree->frameWidth();
    tree->resize(width + 2 * frame, height + 2 * frame);
    tree->scrollToTop();
    tree->doItemsLayout();
    shot.image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    shot.image.fill(Qt::white);
    tree->viewport()->render(&shot.image, QPoint(), QRegion(0, 0, width, height), QWidget::DrawChildren);
    tree->setHorizontalScrollBarPolicy(horizontal);
    tree->setVerticalScrollBarPolicy(vertical);
    tree->setGeometry(placement);
    tree->update();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(shot.image);
    return shot;
}

int CUnitTreePrintView::PrintPages(QPainter& painter, int pageWidth, int pageHeight, int dpiX, int dpiY,
                                   const std::function<bool()>& newPage)
{
    const UnitTreePrintImage shot = CaptureTree();
    if (shot.visibleItems == 0 || dpiX <= 0 || dpiY <= 0)
        return 0;
    const int screenDpiX = std::max(1, logicalDpiX());
    const int screenDpiY = std::max(1, logicalDpiY());
    const int rows = RowsPerPage(pageHeight, dpiY, screenDpiY, shot.itemHeight);
    const int pages = PageCount(shot.visibleItems, rows);
    // One logical unit is one screen pixel.
    const int width = static_cast<int>(static_cast<long long>(pageWidth) * screenDpiX / dpiX);
    const int height = static_cast<int>(static_cast<long long>(pageHeight) * screenDpiY / dpiY);
    const int ih = shot.itemHeight;
    const int cw = shot.charWidth;
    QFont treeFont = m_pTree->GetSafeHwnd()->font();
    treeFont.setFamily(QString::fromStdString(PrintFontFace(treeFont.family().toStdString())));
    treeFont.setPixelSize(std::max(1, ih - 1));
    QFont titleFont(QString::fromStdString(PrintFontFace("宋体")));
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::Normal);

    painter.save();
    painter.scale(static_cast<double>(dpiX) / screenDpiX, static_cast<double>(dpiY) / screenDpiY);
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
        const int band = std::min(rows * ih, shot.image.height() - top);
        if (band > 0)
            painter.drawImage(QPoint(4 * cw, 4 * ih), shot.image, QRect(0, top, shot.image.width(), band));
        ++printed;
    }
    painter.restore();
    return printed;
}

void CUnitTreePrintView::OnFilePrint()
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

void CUnitTreePrintView::OnFilePrintPreview()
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

Quarne::CDirectPrintPreviewView* CUnitTreePrintView::GetPreview() const
{
    return static_cast<Quarne::CDirectPrintPreviewView*>(m_pPreview.data());
}
