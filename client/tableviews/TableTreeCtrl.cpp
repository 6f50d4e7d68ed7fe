/*
 * Fills a tree widget from the task's "Table.dir" and keeps each item's kind, table ID and image
 * numbers as item data. BuildTree hands the file to a SAX reader, whose ContentHanderTableTreeImpl
 * calls back into the tree to insert items as elements open. The handler's stack of open
 * catalogues decides the parent of each new item. Afterwards the expand and collapse signals swap
 * the catalogue pictures, using the stored image number to tell catalogues from tables.
 */
#include "client/tableviews/TableTreeCtrl.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyle>

#include "client/document/FhBaseDoc.h"
#include "platform/text/Text.h"
#include "table/Table.h"

namespace Quarne {

namespace {

// All four values live in column 0 under roles of their own, so they must stay distinct; the image
// numbers are kept because a QIcon cannot be asked for them.
constexpr int kTreeImageRole = Qt::UserRole + 2;
constexpr int kTreeSelectedImageRole = Qt::UserRole + 3;
constexpr int kTreeKindRole = Qt::UserRole;
constexpr int kTreeTableRole = Qt::UserRole + 1;

// Image n of bitmap 516 (16 pixels each, olive transparent) when the
// resources hold it; else the style's folder and file pictures.
QIcon TableTreeImage(int image)
{
    // Loaded on the first call and kept, so every later item only cuts its part from the strip.
    static const QImage strip(QStringLiteral(":/bitmaps/516.bmp"));
    // The strip must reach the right edge of the wanted image: image 5 needs a width of at least
    // 96 pixels.
    if (!strip.isNull() && strip.width() >= (image + 1) * 16) {
        // The copy needs an alpha channel, or writing 0 could not make a pixel transparent. The
        // comparison masks the alpha out and looks at the colour alone.
        QImage part = strip.copy(image * 16, 0, 16, strip.height()).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                if ((part.pixel(x, y) & 0xFFFFFF) == 0x808000)
                    part.setPixel(x, y, 0);
        return QIcon(QPixmap::fromImage(part));
    }
    QStyle* style = QApplication::style();
    switch (image) {
    case CTableTreeCtrl::IMAGE_CLOSED:
        return style->standardIcon(QStyle::SP_DirClosedIcon);
    case CTableTreeCtrl::IMAGE_OPEN:
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    default:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
}

// A missing attribute and an empty one both give "", so callers cannot tell them apart.
std::string TableTreeAttribute(std::span<const Xml::SaxAttribute> attributes, std::string_view name)
{
    for (const Xml::SaxAttribute& attribute : attributes)
        if (attribute.localName == name)
            return attribute.value;
    return {};
}

}  // namespace

CTableTreeCtrl::CTableTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    QObject::connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item, true); });
    QObject::connect(this, &QTreeWidget::itemCollapsed, this,
                     [this](QTreeWidgetItem* item) { OnItemExpanded(item, false); });
}

void CTableTreeCtrl::BuildTree(CFhBaseDoc* task)
{
    clear();
    // Set before parsing, since the reader calls FormatTableLabel, which looks tables up in this
    // task, for every table without a name in the file.
    m_pTask = task;
    if (!task)
        return;
    ContentHanderTableTreeImpl reader(this);
    std::string error;
    // What was read before a fault stays: the tree only shows names.
    static_cast<void>(Xml::SaxReader::ParseFile(task->GetTaskDir() + "/Table.dir", reader, &error));
}

std::string CTableTreeCtrl::FormatTableLabel(const std::string& tableId) const
{
    const CTable* table = m_pTask ? m_pTask->FindTable(tableId) : nullptr;
    return table ? "[" + table->GetTableID() + "]" + table->GetTableName() : std::string();
}

void CTableTreeCtrl::AttachItemData(QTreeWidgetItem* item, int kind, const std::string& tableId)
{
    if (!item)
        return;
    item->setData(0, kTreeKindRole, kind);
    item->setData(0, kTreeTableRole, QString::fromStdString(tableId));
}

// The new item belongs to its parent or to the tree. It starts with an empty table ID; for a table
// the caller attaches the ID afterwards.
QTreeWidgetItem* CTableTreeCtrl::InsertItem(const std::string& label, QTreeWidgetItem* parent, int kind, int image,
                                            int selectedImage)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(label));
    SetItemImage(item, image, selectedImage);
    AttachItemData(item, kind, {});
    return item;
}

// Null gives -1, as 0 already means a catalogue. An item without this data also reads as 0, so
// items should be made through InsertItem.
int CTableTreeCtrl::GetItemKind(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kTreeKindRole).toInt() : -1;
}

std::string CTableTreeCtrl::GetItemTableID(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kTreeTableRole).toString().toStdString() : std::string();
}

int CTableTreeCtrl::GetItemImage(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kTreeImageRole).toInt() : -1;
}

void CTableTreeCtrl::SetItemImage(QTreeWidgetItem* item, int image, int selectedImage)
{
    item->setData(0, kTreeImageRole, image);
    item->setData(0, kTreeSelectedImageRole, selectedImage);
    // The second picture is added only when it differs, as for a closed catalogue, which shows the
    // open folder while selected. The item must not be null here.
    QIcon icon = TableTreeImage(image);
    if (selectedImage != image)
        icon.addPixmap(TableTreeImage(selectedImage).pixmap(16, 16), QIcon::Selected);
    item->setIcon(0, icon);
}

void CTableTreeCtrl::OnItemExpanded(QTreeWidgetItem* item, bool expanded)
{
    // Only catalogues change their picture; tables keep theirs.
    const int image = GetItemImage(item);
    // Acts only when the picture disagrees with the new state. IMAGE_TABLE matches neither test,
    // so a table item is left alone.
    if ((image == IMAGE_CLOSED && expanded) || (image == IMAGE_OPEN && !expanded))
        SetItemImage(item, expanded ? IMAGE_OPEN : IMAGE_CLOSED, IMAGE_OPEN);
}

ContentHanderTableTreeImpl::ContentHanderTableTreeImpl(CTableTreeCtrl* tree) : m_pTree(tree) {}

int ContentHanderTableTreeImpl::startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes)
{
    m_strElement = std::string(qname);
    if (!m_pTree)
        return 0;
    // The stack is never empty, because its null bottom entry is never popped; back() is therefore
    // valid even for elements outside a catalogue, which land at the top level.
    m_pParent = m_parents.back();
    if (qname == "Catalog") {
        QTreeWidgetItem* item = m_pTree->InsertItem(TableTreeAttribute(attributes, "Name"), m_pParent,
                                                    TABLE_TREE_CATALOG, CTableTreeCtrl::IMAGE_CLOSED,
                                                    CTableTreeCtrl::IMAGE_OPEN);
        // Pushed until the matching end element: in a catalogue A holding B, items read inside B
        // go under B, and those after B's end go under A again.
        m_parents.push_back(item);
        m_pParent = item;
    } else if (qname == "Table") {
        const std::string id = TableTreeAttribute(attributes, "ID");
        const std::string name = TableTreeAttribute(attributes, "Name");
        // Without a name in the file the label comes from the open task, and is empty when there
        // is no task or it lacks the table. The ID is attached below in either case.
        const std::string label = name.empty() ? m_pTree->FormatTableLabel(id) : "[" + id + "]" + name;
        QTreeWidgetItem* item = m_pTree->InsertItem(label, m_pParent, TABLE_TREE_TABLE, CTableTreeCtrl::IMAGE_TABLE,
                                                    CTableTreeCtrl::IMAGE_TABLE);
        m_pTree->AttachItemData(item, TABLE_TREE_TABLE, id);
    }
    return 0;
}

int ContentHanderTableTreeImpl::endElement(std::string_view qname)
{
    // A superfluous end keeps the root.
    if (qname == "Catalog" && m_parents.size() > 1)
        m_parents.pop_back();
    m_pParent = m_parents.back();
    return 0;
}

int ContentHanderTableTreeImpl::characters(std::string_view)
{
    return 0;
}

}  // namespace Quarne
