/*
 * Shows a builder's nodes in a tree widget whose items are made on demand. BuildTree creates the
 * root items; expanding one calls EnsureChildItenInserted, which adds one level below it. Items
 * hold bare pointers to the builder's nodes, so the nodes must outlive the items or BuildTree must
 * run again. Ticks are not kept in the items: they live in the caller's set of codes, and after a
 * change the images are asked for again. The inner widget and the control refer to each other, and
 * whichever is destroyed first detaches itself from the other.
 */
#include "report/ui/NodeTreeCtrl.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

namespace {

// Holds the node's address as an integer; ItemNode turns it back into a pointer.
constexpr int kNodeTreeNodeRole = Qt::UserRole;
// Set once the children of an item have been inserted, so that closing and reopening the branch
// does not add them twice.
constexpr int kNodeTreeExpandedOnce = Qt::UserRole + 1;

}  // namespace

namespace Report {

class CNodeTreeCtrl::Tree : public QTreeWidget {
public:
    Tree(QWidget* parent, CNodeTreeCtrl* owner) : QTreeWidget(parent), m_owner(owner)
    {
        setHeaderHidden(true);
        setColumnCount(1);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setContextMenuPolicy(Qt::CustomContextMenu);
        // The selection keeps its focused look while another window is active.
        QPalette colours = palette();
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
        setPalette(colours);
        connect(this, &QTreeWidget::itemExpanded, this,
                [this](QTreeWidgetItem* item) { m_owner->EnsureChildItenInserted(item); });
        connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { m_owner->OnContextMenu(at); });
    }
    ~Tree() override
    {
        // Reached with an owner when the parent widget deletes the tree first. Releasing the
        // pointer keeps the control from deleting the widget again, and leaves it null, which is
        // why other methods test m_pTree.
        if (m_owner)
            (void)m_owner->m_pTree.release();
    }
    void Orphan() { m_owner = nullptr; }

protected:
    // A click on an item's icon, where the check box is drawn, ticks it.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_owner) {
            if (QTreeWidgetItem* item = itemAt(event->pos())) {
                const QRect row = visualItemRect(item);
                // The tick area is the icon plus 4 pixels: with an icon 16 wide, offsets 0 to 19
                // from the row's left edge count. The press still goes on to the base class, so
                // the item is selected too.
                if (event->pos().x() >= row.left() && event->pos().x() < row.left() + iconSize().width() + 4)
                    m_owner->ToggleCheck(item);
            }
        }
        QTreeWidget::mousePressEvent(event);
    }

private:
    CNodeTreeCtrl* m_owner;
};

CNodeTreeCtrl::CNodeTreeCtrl(QWidget* parent) : m_pTree(std::make_unique<Tree>(parent, this)) {}

CNodeTreeCtrl::~CNodeTreeCtrl()
{
    // The widget is about to be deleted by the unique_ptr itself, so its destructor must no longer
    // reach back into this control.
    if (m_pTree)
        m_pTree->Orphan();
}

QTreeWidget* CNodeTreeCtrl::GetSafeHwnd() const
{
    return m_pTree.get();
}

CNodeTreeCtrl::Node* CNodeTreeCtrl::ItemNode(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<Node*>(item->data(0, kNodeTreeNodeRole).value<quintptr>()) : nullptr;
}

void CNodeTreeCtrl::RefreshItem(QTreeWidgetItem* item)
{
    Node* node = ItemNode(item);
    if (!node)
        return;
    item->setText(0, QString::fromStdString(node->name));
    // GetImageIndex is also called from NewItem, when the item has no parent and is not in a tree
    // yet; an override must not count on either.
    item->setIcon(0, ItemIcon(GetImageIndex(node->code, item)));
}

QTreeWidgetItem* CNodeTreeCtrl::NewItem(Node* node)
{
    auto* item = new QTreeWidgetItem();
    item->setData(0, kNodeTreeNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    // A branch starts without child items, so the indicator has to be forced on or the user could
    // not open it.
    item->setChildIndicatorPolicy(node->children.empty() ? QTreeWidgetItem::DontShowIndicator
                                                         : QTreeWidgetItem::ShowIndicator);
    RefreshItem(item);
    return item;
}

void CNodeTreeCtrl::RefreshItems()
{
    if (!m_pTree)
        return;
    // An explicit stack replaces recursion. Only items already made are visited; later ones get
    // their current image in NewItem.
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        pending.push_back(m_pTree->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        RefreshItem(item);
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
    }
}

void CNodeTreeCtrl::BuildTree()
{
    if (!m_pTree)
        return;
    // Painting is held back until the new roots are in. Clearing drops the items together with
    // their expanded-once marks, so branches are filled afresh from the nodes.
    m_pTree->setUpdatesEnabled(false);
    m_pTree->clear();
    if (m_pBuilder) {
        std::list<Node*> roots;
        m_pBuilder->GetRootNodes(roots);
        std::vector<Node*> nodes(roots.begin(), roots.end());
        // A null parent tells SortUnits that these are the roots.
        SortUnits(nodes, nullptr);
        for (Node* node : nodes)
            m_pTree->addTopLevelItem(NewItem(node));
    }
    m_pTree->setUpdatesEnabled(true);
}

void CNodeTreeCtrl::EnsureChildItenInserted(QTreeWidgetItem* item)
{
    Node* node = ItemNode(item);
    // A filled branch is left as it is, so children a node gains later do not appear until the
    // tree is built again.
    if (!node || node->children.empty() || item->data(0, kNodeTreeExpandedOnce).toBool())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<Node*> children(node->children.begin(), node->children.end());
    SortUnits(children, node);
    for (Node* child : children)
        item->addChild(NewItem(child));
    item->setData(0, kNodeTreeExpandedOnce, true);
    QApplication::restoreOverrideCursor();
}

void CNodeTreeCtrl::ToggleCheck(QTreeWidgetItem* item)
{
    Node* node = ItemNode(item);
    if (!m_pSelUnits || !node || node->code.empty())
        return;
    // erase returns 0 when the code was not in the set, and only then is it inserted; one call
    // thus flips the tick.
    if (!m_pSelUnits->erase(node->code))
        m_pSelUnits->insert(node->code);
    RefreshItem(item);
}

void CNodeTreeCtrl::SelectDirectChild(QTreeWidgetItem* item)
{
    Node* node = ItemNode(item);
    if (!m_pSelUnits || !node)
        return;
    for (Node* child : node->children)
        if (!child->code.empty())
            m_pSelUnits->insert(child->code);
    // All items are refreshed, not just the children, since another item may carry one of the same
    // codes.
    RefreshItems();
}

void CNodeTreeCtrl::SelectAllChild(QTreeWidgetItem* item)
{
    if (Node* node = ItemNode(item))
        SelectChildItems(node, true, false);
}

void CNodeTreeCtrl::SelectAllLeaf(QTreeWidgetItem* item)
{
    if (Node* node = ItemNode(item))
        SelectChildItems(node, true, true);
}

void CNodeTreeCtrl::GetAllChildren(Node* node, std::set<std::string>& codes)
{
    // Depth first, without recursion and without visiting a node twice, so
    // a damaged tree cannot loop.
    std::vector<Node*> pending(node->children.rbegin(), node->children.rend());
    // Starting with the node itself keeps its own code out of the result, even if a descendant
    // leads back to it.
    std::set<const Node*> seen{node};
    while (!pending.empty()) {
        Node* current = pending.back();
        pending.pop_back();
        if (!seen.insert(current).second)
            continue;
        // Empty codes are collected too; SelectChildItems skips them.
        codes.insert(current->code);
        pending.insert(pending.end(), current->children.rbegin(), current->children.rend());
    }
}

void CNodeTreeCtrl::SelectChildItems(Node* node, bool tick, bool leavesOnly)
{
    // Without a set there is nowhere to record ticks, so the walk is not started.
    if (!m_pSelUnits || !node)
        return;
    // The codes are gathered before the caller's set is touched, so a code that occurs several
    // times is handled once.
    std::set<std::string> codes;
    for (Node* child : node->children)
        if (!leavesOnly || child->children.empty())
            codes.insert(child->code);
    for (Node* child : node->children)
        GetAllChildren(child, codes);
    for (const std::string& code : codes) {
        // A node without a code cannot be ticked, the same rule as in ToggleCheck.
        if (code.empty())
            continue;
        if (tick)
            m_pSelUnits->insert(code);
        else
            m_pSelUnits->erase(code);
    }
    RefreshItems();
}

void CNodeTreeCtrl::SetCurrentUnit(const std::string& code)
{
    if (!m_pBuilder || !m_pTree)
        return;
    Node* node = m_pBuilder->GetNode(code.c_str());
    if (!node)
        return;
    // The chain upward stops at a node already in it: parent codes may loop.
    std::vector<Node*> chain{node};
    // The chain runs from the unit up to its topmost known ancestor: for C under B under A it is
    // C, B, A. An empty parent code, a node that is its own parent or an unknown parent ends it.
    std::set<const Node*> inChain{node};
    while (!node->parentCode.empty() && node->parentCode != node->code) {
        node = m_pBuilder->GetNode(node->parentCode.c_str());
        if (!node || !inChain.insert(node).second)
            break;
        chain.push_back(node);
    }
    QTreeWidgetItem* found = nullptr;
    // Walked in reverse, from the top down, matching one level of items at a time by node pointer.
    for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
        QTreeWidgetItem* match = nullptr;
        const int count = found ? found->childCount() : m_pTree->topLevelItemCount();
        for (int i = 0; i < count && !match; ++i) {
            QTreeWidgetItem* candidate = found ? found->child(i) : m_pTree->topLevelItem(i);
            if (ItemNode(candidate) == *level)
                match = candidate;
        }
        // A chain whose top is no root of the tree starts one level lower.
        if (!match && !found)
            continue;
        // A gap below a matched level ends the search with the current selection unchanged.
        if (!match)
            return;
        // The next level's items must exist before they can be searched, and this branch may never
        // have been opened.
        EnsureChildItenInserted(match);
        found = match;
    }
    if (!found || ItemNode(found) != chain.front())
        return;
    // Only the ancestors are opened, and before scrolling, so that the row is visible; the unit's
    // own branch stays as it was.
    for (QTreeWidgetItem* up = found->parent(); up; up = up->parent())
        up->setExpanded(true);
    m_pTree->scrollToItem(found);
    m_pTree->setCurrentItem(found);
}

std::unique_ptr<QMenu> CNodeTreeCtrl::CreateContextMenu()
{
    if (m_nPopupMenuID == 557) {
        // The unit selection's menu: the selection commands.
        auto menu = std::make_unique<QMenu>(m_pTree.get());
        // A null text stands for a separator. The id is stored as the action's data, which
        // OnContextMenu passes to the command handler.
        for (const auto& [id, text] : {std::pair<unsigned, const char*>{1300, "全选\t(&S)"}, {1046, "全不选\t(&N)"},
                                       {1570, "反选\t(&X)"}, {0, nullptr}, {1414, "选中所有子节点\t(&A)"},
                                       {1415, "选中直接子节点\t(&J)"}, {1413, "选中所有叶节点\t(&L)"}}) {
            if (!text) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(text));
            action->setObjectName(QString::number(id));
            action->setData(id);
        }
        return menu;
    }
    if (m_nPopupMenuID != 1014)
        return nullptr;
    auto menu = std::make_unique<QMenu>(m_pTree.get());
    for (const auto& [id, text] : {std::pair<unsigned, const char*>{40712, "节点汇总(&N)"}, {215, "节点检查(&C)"}}) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::number(id));
        action->setData(id);
    }
    // Without a builder the kind counts as 0, which leaves both commands enabled. Kind 2 keeps
    // 40712 but greys 215; any other kind greys both.
    const int kind = m_pBuilder ? m_pBuilder->GetBuilderType() : 0;
    for (QAction* action : menu->actions()) {
        const unsigned id = action->data().toUInt();
        if ((id == 215 && kind != 0) || (id == 40712 && kind != 0 && kind != 2))
            action->setEnabled(false);
    }
    return menu;
}

void CNodeTreeCtrl::OnContextMenu(const QPoint& at)
{
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    if (!menu)
        return;
    // The position is relative to the viewport, not the whole widget, so it is mapped from there.
    // A menu closed without a choice gives null and sends no command.
    QAction* chosen = menu->exec(m_pTree->viewport()->mapToGlobal(at));
    if (chosen && m_onCommand)
        m_onCommand(chosen->data().toUInt());
}

}  // namespace Report
