/*
 * Shows the indicator trees and turns drags, double clicks and selections on them into settings
 * text or callbacks. A view builds or loads the nodes in m_pBuilder, then ShowBuiltTree hands the
 * builder to m_pTree, which shows them as items. The items refer to nodes the builder owns, so
 * they have to be cleared before those nodes go: the destructor and OnRebuild both keep that
 * order.
 */
#include "client/analysis/quickquery/QueryTreeViews.h"

#include <filesystem>

#include <QApplication>
#include <QDrag>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/analysis/quickquery/QueryNodeTreeBuilder.h"
#include "client/analysis/quickquery/QuickOleDragDrop.h"
#include "client/document/QuorbinDoc.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

namespace {

// Bitmap 509: catalog open (0) and closed (1), text (2), number (3),
// date (4), coded (5), dimension (6), indicator (7).
QIcon NodeImage(int index)
{
    static const QColor colours[] = {QColor(230, 190, 60), QColor(200, 150, 30), QColor(90, 90, 90),
                                     QColor(30, 110, 200), QColor(150, 60, 160), QColor(40, 150, 90),
                                     QColor(220, 110, 30), QColor(30, 80, 160)};
    static const char* marks[] = {"", "", "T", "9", "D", "C", "W", "Z"};
    // An index outside 0 to 7 falls back to the text image, so neither array is read past its end.
    const int i = index >= 0 && index < 8 ? index : 2;
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(colours[i].darker());
    painter.setBrush(colours[i]);
    if (i <= 1) {
        // The open catalog's body starts one pixel lower and is one pixel shorter than the closed
        // one's, so both end on the same line (5 + 8 = 4 + 9).
        painter.drawRect(1, i == 0 ? 5 : 4, 13, i == 0 ? 8 : 9);
        painter.drawRect(1, 3, 5, 2);
    } else {
        painter.drawRoundedRect(1, 1, 13, 13, 2, 2);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(1, 1, 13, 13), Qt::AlignCenter, QString::fromLatin1(marks[i]));
    }
    return QIcon(image);
}

}  // namespace

// Starts the drag of a node item when the left button moves far enough.
class CQueryDropTree::DragStarter : public QObject {
public:
    // The filter sits on the viewport because a scroll area gets its mouse events there; the
    // positions are then in the coordinates that itemAt expects.
    explicit DragStarter(CQueryDropTree* tree) : m_pTree(tree) { tree->GetSafeHwnd()->viewport()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QTreeWidget* view = m_pTree->GetSafeHwnd();
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                m_start = mouse->pos();
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if ((mouse->buttons() & Qt::LeftButton) &&
                (mouse->pos() - m_start).manhattanLength() >= QApplication::startDragDistance()) {
                QTreeWidgetItem* item = view->itemAt(m_start);
                // The item under the press is dragged, not the one the pointer has reached since.
                // No item and a catalog both give null data: no drag starts, and the move goes on
                // to the view.
                if (QMimeData* data = CreateDragData(item != nullptr ? ItemNode(item) : nullptr)) {
                    auto* drag = new QDrag(view);
                    // The drag takes ownership of the data. The exec call below returns only when
                    // the drag is over, so the object can be released right after it.
                    drag->setMimeData(data);
                    (void)drag->exec(Qt::CopyAction | Qt::MoveAction);
                    drag->deleteLater();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CQueryDropTree* m_pTree;
    QPoint m_start;
};

CQueryDropTree::CQueryDropTree(QWidget* parent, bool quick) : CNodeTreeCtrl(parent), m_bQuick(quick)
{
    QTreeWidget* view = GetSafeHwnd();
    view->setObjectName(QStringLiteral("284"));
    view->setRootIsDecorated(true);
    QObject::connect(view, &QTreeWidget::itemDoubleClicked, view,
                     [this](QTreeWidgetItem* item, int) { OnDoubleClick(item); });
    m_pDragStarter = std::make_unique<DragStarter>(this);
}

// Defaulted here because the unique_ptr needs the complete DragStarter to delete it, and the
// header only declares that class.
CQueryDropTree::~CQueryDropTree() = default;

bool CQueryDropTree::IsCatalog(const Node* node)
{
    // A missing node and one without a nodeType both count as catalogs, so callers can pass null
    // and get neither a drag nor a handler call.
    return node == nullptr || node->properties.GetInt("nodeType", -1) == -1;
}

QMimeData* CQueryDropTree::CreateDragData(const Node* node)
{
    if (IsCatalog(node))
        return nullptr;
    auto* data = new QMimeData();
    data->setText(QString::fromStdString(QueryNodePayload(node->properties)));
    return data;
}

void CQueryDropTree::OnDoubleClick(QTreeWidgetItem* item)
{
    Node* node = item != nullptr ? ItemNode(item) : nullptr;
    if (!IsCatalog(node) && m_onNode)
        m_onNode(node);
}

int CQueryDropTree::GetImageIndex(const std::string& code, QTreeWidgetItem* item)
{
    ITreeNodeBuilder* builder = GetTreeBuilder();
    const Node* node = builder != nullptr ? builder->GetNode(code.c_str()) : nullptr;
    if (node == nullptr && item != nullptr)
        node = ItemNode(item);
    // With a builder set, a code it has not registered gets this fixed image even if the item has
    // a node; the item's own node counts only when there is no builder.
    if (node == nullptr || (builder != nullptr && builder->GetNode(code.c_str()) == nullptr))
        return m_bQuick ? 2 : 0;
    const Properties& p = node->properties;
    const int type = p.GetInt("nodeType", -1);
    if (type == -1)
        return item != nullptr && item->isExpanded() ? 0 : 1;
    if (m_bQuick)
        return type != 0 ? 6 : 7;
    // A dictionary outranks the data type: a node with dataType 1 shows image 5 when it has a
    // dictname and image 3 when it has none.
    if (!p.GetString("dictname", "").empty())
        return 5;
    const int data = p.GetInt("dataType", 0);
    return data == 0 ? 2 : data == 1 ? 3 : 4;
}

QIcon CQueryDropTree::ItemIcon(int index)
{
    return NodeImage(index);
}

CQueryPaneTreeView::CQueryPaneTreeView(CQuorbinDoc* task, QWidget* parent) : CQueryPaneTreeView(task, false, parent) {}

CQueryPaneTreeView::CQueryPaneTreeView(CQuorbinDoc* task, bool quick, QWidget* parent)
    : QWidget(parent), m_pTask(task), m_pBuilder(std::make_unique<CQueryNodeTreeBuilder>()),
      m_pTree(std::make_unique<CQueryDropTree>(this, quick))
{
    setObjectName(QStringLiteral("59648"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTree->GetSafeHwnd());
    // A catalog's image follows whether it is open.
    const auto refreshImage = [this](QTreeWidgetItem* item) {
        item->setIcon(0, NodeImage(m_pTree->GetImageIndex(CQueryDropTree::ItemNode(item)->code, item)));
    };
    QObject::connect(m_pTree->GetSafeHwnd(), &QTreeWidget::itemExpanded, this, refreshImage);
    QObject::connect(m_pTree->GetSafeHwnd(), &QTreeWidget::itemCollapsed, this, refreshImage);
}

CQueryPaneTreeView::~CQueryPaneTreeView()
{
    // The items go before the nodes they show.
    m_pTree->GetSafeHwnd()->clear();
}

void CQueryPaneTreeView::OnInitialUpdate()
{
    // Without a task nothing is built, and the tree is shown from the builder as it stands.
    if (m_pTask != nullptr)
        m_pBuilder->BuildFromTables(m_pTask->GetTables(), 0);
    ShowBuiltTree();
}

void CQueryPaneTreeView::ShowBuiltTree()
{
    m_pTree->SetNodeBuilder(m_pBuilder.get());
    m_pTree->BuildTree();
}

CQuickQueryTreeView::CQuickQueryTreeView(CQuorbinDoc* task, QWidget* parent) : CQueryPaneTreeView(task, true, parent)
{
    QObject::connect(m_pTree->GetSafeHwnd(), &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                         ITreeNodeBuilder::Node* node = current != nullptr ? CQueryDropTree::ItemNode(current) : nullptr;
                         // Losing the current item is not reported, so the handler is never called
                         // with null.
                         if (node != nullptr && m_onSelect)
                             m_onSelect(node);
                     });
}

std::string CQuickQueryTreeView::GetConfigPath() const
{
    return m_pTask != nullptr ? m_pTask->GetTaskDir() + "/QuickQuery.config" : std::string();
}

void CQuickQueryTreeView::OnInitialUpdate()
{
    const std::string path = GetConfigPath();
    std::error_code ec;
    // The error_code form of exists returns false instead of throwing when the path cannot be
    // examined. A file that is found is shown as far as it reads, and is not replaced from the
    // tables here; that is left to OnRebuild.
    if (!path.empty() && std::filesystem::exists(path, ec)) {
        (void)m_pBuilder->Load(path);
    } else if (m_pTask != nullptr) {
        m_pBuilder->BuildFromTables(m_pTask->GetTables(), 1);
        (void)m_pBuilder->Save(path);
    }
    ShowBuiltTree();
}

void CQuickQueryTreeView::OnRebuild()
{
    if (m_pTask == nullptr)
        return;
    QTreeWidget* view = m_pTree->GetSafeHwnd();
    view->setUpdatesEnabled(false);
    // The items go before BuildFromTables clears the nodes they show. With updates off, the
    // emptied tree is not painted in between.
    view->clear();
    m_pBuilder->BuildFromTables(m_pTask->GetTables(), 1);
    const std::string path = GetConfigPath();
    // This can succeed even after a failed read of the same file, since building from the tables
    // lifts the builder's refusal to write over it.
    const bool saved = m_pBuilder->Save(path);
    // BuildTree uses the builder that ShowBuiltTree set, so OnInitialUpdate has to have run before
    // a rebuild.
    m_pTree->BuildTree();
    view->setUpdatesEnabled(true);
    // The tree is rebuilt either way; the file that keeps it says so when
    // it could not be written.
    if (!saved)
        (void)MessageBox(Format("保存文件%s失败!", path.c_str()), "", MB_ICONSTOP);
}

bool CQuickQueryTreeView::SaveTree()
{
    // A builder that has no file path yet falls back to the task folder's file. The items are
    // refreshed below even when the save failed.
    const std::string path = m_pBuilder->GetFilePath().empty() ? GetConfigPath() : m_pBuilder->GetFilePath();
    const bool saved = m_pBuilder->Save(path);
    m_pTree->RefreshItems();
    return saved;
}

}  // namespace Quarne
