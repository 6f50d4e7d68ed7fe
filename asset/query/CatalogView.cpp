/*
 * Shows the catalogue of queries as a tree and, when a query is chosen there, asks for its
 * condition and has the document run it. OnInitialUpdate has to come first, because it fetches the
 * builder that OnUpdate and the tree work with. A change of selection and a double click both end
 * in ChooseNode, which separates queries from other nodes. While FillTree rebuilds the tree,
 * m_bReady is false and both handlers ignore what the tree signals. The tree class chooses each
 * node's picture from its type and, for folders, from whether it is open.
 */
#include "asset/query/CatalogView.h"

#include <charconv>
#include <climits>
#include <cstdint>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "asset/query/KestruneHost.h"
#include "asset/query/QueryCatalagTreeBuilder.h"
#include "asset/query/QueryDoc.h"
#include "asset/query/QueryErrors.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/WindowMessageEvent.h"

namespace Kestrune {

namespace {

// The query id of a catalogue key: its leading decimal digits, 0 when it
// does not start with one or does not fit.
int QueryIdOfKey(const std::string& key)
{
    // Read into a wider type so that the range check can be made: "12abc" gives 12, "abc" gives 0,
    // and "3000000000" is read in full but does not fit an int, so it gives 0 too. A leading blank
    // is not skipped, so " 12" also gives 0.
    long long id = 0;
    const auto [stop, error] = std::from_chars(key.data(), key.data() + key.size(), id);
    if (error != std::errc() || stop == key.data() || id < INT_MIN || id > INT_MAX)
        return 0;
    return static_cast<int>(id);
}

// The four 16 x 16 pictures: a closed folder, a query sheet, a sheet with a
// mark, an open folder.
QPixmap CatalogPicture(int index)
{
    QPixmap picture(16, 16);
    // A new pixmap has undefined content; without this the parts not drawn on would show it.
    picture.fill(Qt::transparent);
    QPainter paint(&picture);
    paint.setPen(QColor(96, 72, 24));
    switch (index) {
    case 0:
        paint.setBrush(QColor(240, 200, 80));
        paint.drawRect(1, 4, 13, 10);
        paint.drawRect(1, 2, 5, 2);
        break;
    case 3:
        paint.setBrush(QColor(250, 220, 120));
        paint.drawRect(1, 3, 12, 10);
        paint.setBrush(QColor(240, 200, 80));
        paint.drawPolygon(QPolygon({QPoint(1, 13), QPoint(4, 7), QPoint(15, 7), QPoint(12, 13)}));
        break;
    case 1:
    case 2:
        paint.setPen(QColor(40, 60, 120));
        paint.setBrush(Qt::white);
        paint.drawRect(3, 1, 10, 14);
        // Draws three lines of writing, at heights 4, 7 and 10.
        for (int y = 4; y <= 12; y += 3)
            paint.drawLine(5, y, 11, y);
        if (index == 2) {
            paint.setBrush(QColor(200, 40, 40));
            paint.drawEllipse(9, 9, 6, 6);
        }
        break;
    // An unknown index gives a fully transparent picture.
    default:
        break;
    }
    return picture;
}

}  // namespace

namespace QUERY {

CCatalogTree::CCatalogTree() = default;
CCatalogTree::~CCatalogTree() = default;

void CCatalogTree::Init(Tessilon::ITreeNodeBuilder* builder, IProperties* props)
{
    CNodeTreeCtrl::Init(builder, props);
    QTreeWidget* tree = GetWindow();
    // Init can be called again; the flag keeps the signals from being connected twice, which would
    // refresh each picture twice. Without a window the flag stays unset, so a later call can still
    // connect.
    if (!tree || m_bConnected)
        return;
    m_bConnected = true;
    tree->setIconSize(QSize(16, 16));
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [this](QTreeWidgetItem* item) { RefreshImage(item); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [this](QTreeWidgetItem* item) { RefreshImage(item); });
}

QIcon CCatalogTree::Picture(int index) const
{
    if (index < 0 || index > 3)
        return {};
    return QIcon(CatalogPicture(index));
}

// Gives -1, meaning no picture, for an unknown id or type. Only type 0 depends on the item: 3 when
// it is expanded, otherwise 0, also when no item is given.
int CCatalogTree::GetImageIndex(const std::string& id, QTreeWidgetItem* item)
{
    Node* node = GetTreeBuilder() ? GetTreeBuilder()->GetNode(id.c_str()) : nullptr;
    if (!node)
        return -1;
    switch (node->props.GetInt("type", -1)) {
    case 0:
        return item && item->isExpanded() ? 3 : 0;
    case 1:
        return 1;
    case 2:
        return 2;
    default:
        return -1;
    }
}

void CCatalogTree::RefreshImage(QTreeWidgetItem* item)
{
    Node* node = ItemNode(item);
    if (!node)
        return;
    const int image = GetImageIndex(node->id, item);
    // An empty icon is set on purpose when there is no picture, so that an earlier one does not
    // stay.
    item->setIcon(0, image >= 0 ? Picture(image) : QIcon());
}

}  // namespace QUERY

CCatalogView::CCatalogView(CQueryDoc* doc, QWidget* parent)
    : QWidget(parent), m_pDoc(doc), m_pTree(std::make_unique<QUERY::CCatalogTree>())
{
    setObjectName(QString::number(ID_VIEW));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // If the tree cannot be created, the view stays empty and no signal is connected; FillTree and
    // OnDblClk check for the window themselves.
    if (m_pTree->Create(this, ID_TREE, false)) {
        QTreeWidget* tree = m_pTree->GetWindow();
        QFont font(QStringLiteral("Noto Serif CJK SC"));
        font.setPointSize(9);
        tree->setFont(font);
        tree->setFrameShape(QFrame::StyledPanel);
        layout->addWidget(tree);
        connect(tree, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnSelChanged(item); });
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OnDblClk(); });
    }
}

CCatalogView::~CCatalogView() = default;

void CCatalogView::OnInitialUpdate()
{
    // The order matters: the builder has to have built its nodes before the tree is given it and
    // filled from it.
    Guarded([this] {
        m_pBuilder = m_pDoc->GetCatalogBuilder();
        m_pBuilder->Build();
        m_pTree->Init(m_pBuilder, nullptr);
        FillTree();
    });
}

void CCatalogView::OnUpdate(int hint)
{
    // Only hint 3 rebuilds the catalogue, and not before OnInitialUpdate has fetched the builder.
    if (hint != 3 || !m_pBuilder)
        return;
    Guarded([this] {
        m_pBuilder->Build();
        FillTree();
    });
}

void CCatalogView::FillTree()
{
    QTreeWidget* tree = m_pTree->GetWindow();
    if (!tree)
        return;
    // Rebuilding can change the current item, and without this flag that would count as a choice
    // and could open the condition dialog.
    m_bReady = false;
    tree->setUpdatesEnabled(false);
    m_pTree->BuildTree();
    // The root opens on its queries.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setExpanded(true);
    tree->setUpdatesEnabled(true);
    m_bReady = true;
    tree->viewport()->update();
}

void CCatalogView::OnSelChanged(QTreeWidgetItem* item)
{
    // The item is null when the tree no longer has a current one.
    if (!m_bReady || !item)
        return;
    Guarded([&] {
        Tessilon::ITreeNodeBuilder::Node* node = Tessilon::CNodeTreeCtrl::ItemNode(item);
        // The document can turn the selection down by returning false; then nothing is asked or
        // run.
        if (!node || !m_pDoc->SelectCatalogNode(node))
            return;
        ChooseNode(node);
    });
}

// Lets the user run the current query again: a second choice of the same item does not change the
// selection, so OnSelChanged would not be called.
void CCatalogView::OnDblClk()
{
    if (!m_bReady || !m_pTree->GetWindow())
        return;
    Guarded([&] {
        QTreeWidgetItem* item = m_pTree->GetWindow()->currentItem();
        if (Tessilon::ITreeNodeBuilder::Node* node = item ? Tessilon::CNodeTreeCtrl::ItemNode(item) : nullptr)
            ChooseNode(node);
    });
}

void CCatalogView::ChooseNode(Tessilon::ITreeNodeBuilder::Node* node)
{
    // Only nodes of type 1 are queries; choosing another node resets the document's current query
    // to 0 and ends there.
    if (node->props.GetString("type", "") != "1") {
        m_pDoc->SetCurrentQueryId(0);
        return;
    }
    MysqlKestruneParam* host = m_pDoc->GetHost();
    // The node's address travels as an integer, so a receiver has to cast it back to a node
    // pointer. Without a host the target window is null.
    SendWindowMessage(host ? host->m_pMainWindow : nullptr, QM_SHOW_PARAMETERS, reinterpret_cast<std::uintptr_t>(node),
                      0);
    AskConditionAndRun(node);
}

void CCatalogView::AskConditionAndRun(Tessilon::ITreeNodeBuilder::Node* node)
{
    // The key is kept next to the number taken from it, because the run needs both.
    const std::string key = node->props.GetString("queryid", "");
    const int queryId = QueryIdOfKey(key);
    std::string condition = m_pDoc->GetCondition(queryId);
    // The builder is modal over every window; the query window that asked
    // is the active one again when it closes.
    QPointer<QMdiSubWindow> asking;
    // The view may lie several widgets deep in its window, so the parents are searched upwards to
    // the nearest MDI sub-window; without one, `asking` stays null.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(up)) {
            asking = sub;
            break;
        }
    const int answer = m_pDoc->AskCondition(queryId, condition, nullptr);
    // The guarded pointer turns null if the window is destroyed while the dialog is open, and a
    // window taken out of its area has no mdiArea.
    if (asking && asking->mdiArea())
        asking->mdiArea()->setActiveSubWindow(asking);
    // With an answer other than IDOK nothing runs, though the asking window has been made active
    // again.
    if (answer == IDOK)
        m_pDoc->RunWithCondition(queryId, key, condition);
}

}  // namespace Kestrune
