/*
 * Shows the nodes of a builder in a QTreeWidget and reads a level when it is needed. BuildTree
 * inserts the roots; opening an item, or SetCurrentUnit on its way down, leads to
 * EnsureChildItenInserted, which fetches the children and hands them to InsertNodes and MakeItem.
 * Items hold bare node pointers, so the builder's nodes must outlive the items. While the class
 * changes items itself, m_nUpdating is above zero, and OnCheckFlipped ignores the signals; a flip
 * by the user goes on to ToggleCheck. The select operations walk the nodes instead of the items
 * and change the owner's set of ids.
 */
#include "asset/commonlib/database/ui/NodeTreeCtrl.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

#include "asset/commonlib/database/AuthorityGuard.h"
#include "platform/ui/WaitCursor.h"

namespace Tessilon {

namespace {

constexpr int kNodeTreeNodeRole = Qt::UserRole;
constexpr int kNodeTreeFilledRole = Qt::UserRole + 1;  // children inserted once

// Raises the control's "updating" count for a scope, however it ends: a
// builder that throws (a lost server) must not leave the check boxes deaf.
class NodeTreeUpdating {
public:
    // A count and not a flag, so that scopes can nest: an inner one takes it from 1 to 2 and back
    // to 1, and the outer scope stays in force.
    explicit NodeTreeUpdating(int& count) : m_count(count) { ++m_count; }
    ~NodeTreeUpdating() { --m_count; }
    NodeTreeUpdating(const NodeTreeUpdating&) = delete;
    NodeTreeUpdating& operator=(const NodeTreeUpdating&) = delete;

private:
    int& m_count;
};

// Turns a widget's redrawing off for a scope and back on however it ends.
class NodeTreeFrozen {
public:
    explicit NodeTreeFrozen(QWidget* widget) : m_pWidget(widget) { m_pWidget->setUpdatesEnabled(false); }
    ~NodeTreeFrozen() { m_pWidget->setUpdatesEnabled(true); }
    NodeTreeFrozen(const NodeTreeFrozen&) = delete;
    NodeTreeFrozen& operator=(const NodeTreeFrozen&) = delete;

private:
    QWidget* m_pWidget;
};

}  // namespace

class NodeTreeWidget : public QTreeWidget {
public:
    NodeTreeWidget(CNodeTreeCtrl* ctrl, QWidget* parent) : QTreeWidget(parent), m_pCtrl(ctrl) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // With a menu id set, the press ends here and does not move the selection; with id 0 the
        // tree handles it as usual.
        if (event->button() == Qt::RightButton && m_pCtrl->m_nPopupMenu != 0) {
            m_pCtrl->OnRButtonDown();
            event->accept();
            return;
        }
        QTreeWidget::mousePressEvent(event);
    }

private:
    CNodeTreeCtrl* m_pCtrl;
};

// The tree goes with its parent window when that is destroyed first.
struct CNodeTreeCtrl::Impl {
    // Turns null by itself when the parent window deletes the tree, so neither GetWindow nor the
    // destructor meets a dangling pointer.
    QPointer<NodeTreeWidget> tree;
};

CNodeTreeCtrl::CNodeTreeCtrl() : m_pImpl(std::make_unique<Impl>()) {}

CNodeTreeCtrl::~CNodeTreeCtrl()
{
    if (NodeTreeWidget* tree = m_pImpl->tree.data()) {
        // The connected lambdas capture the control, so they are cut off before the tree goes and
        // cannot run during its destruction.
        tree->disconnect();
        delete tree;
    }
}

QTreeWidget* CNodeTreeCtrl::GetWindow() const
{
    return m_pImpl->tree.data();
}

bool CNodeTreeCtrl::Create(QWidget* parent, unsigned id, bool checkBoxes)
{
    if (m_pImpl->tree)
        return false;
    auto* tree = new NodeTreeWidget(this, parent);
    m_pImpl->tree = tree;
    tree->setObjectName(QString::number(id));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(true);
    tree->setDragEnabled(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_bCheckBoxes = checkBoxes;
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [this](QTreeWidgetItem* item) { OnItemExpanded(item); });
    // Qt sends itemChanged for any change of an item's data, such as its icon or a role, not just
    // for the check box. Code here that changes items in the tree therefore has to hold a
    // NodeTreeUpdating.
    QObject::connect(tree, &QTreeWidget::itemChanged, tree,
                     [this](QTreeWidgetItem* item, int) { OnCheckFlipped(item); });
    return true;
}

CNodeTreeCtrl::Node* CNodeTreeCtrl::ItemNode(const QTreeWidgetItem* item)
{
    // The pointer is stored as an integer; an item without that data yields 0 and so null.
    return item ? reinterpret_cast<Node*>(item->data(0, kNodeTreeNodeRole).value<quintptr>()) : nullptr;
}

void CNodeTreeCtrl::Init(ITreeNodeBuilder* builder, IProperties*)
{
    m_pBuilder = builder;
    if (QTreeWidget* tree = GetWindow()) {
        NodeTreeUpdating updating(m_nUpdating);
        // The old items point to nodes of the previous builder and must not outlast the switch.
        // The tree stays empty until BuildTree is called.
        tree->clear();
    }
}

int CNodeTreeCtrl::GetImageIndex(const std::string&, QTreeWidgetItem*)
{
    return -1;
}

int CNodeTreeCtrl::GetStateImageIndex(const std::string&)
{
    return 0;
}

void CNodeTreeCtrl::SortUnits(NodeVector&, Node*) {}

QIcon CNodeTreeCtrl::ImageIcon(int) const
{
    return {};
}

QTreeWidgetItem* CNodeTreeCtrl::MakeItem(Node* node)
{
    // Held by a unique_ptr because the builder and the virtual calls below may throw; the caller
    // takes ownership at the release.
    auto made = std::make_unique<QTreeWidgetItem>(QStringList(QString::fromStdString(node->text)));
    QTreeWidgetItem* item = made.get();
    item->setData(0, kNodeTreeNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    if (m_pBuilder && m_pBuilder->GetChildrenCount(node->id.c_str()) != 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    else
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    const int image = GetImageIndex(node->id, item);
    if (image >= 0)
        item->setIcon(0, ImageIcon(image));
    const int state = GetStateImageIndex(node->id);
    // With check boxes on, states 0 and 1 both give an empty box and 2 a ticked one. Without them,
    // a state other than 0 still gives this one item a box.
    if (m_bCheckBoxes || state != 0) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, state == 2 ? Qt::Checked : Qt::Unchecked);
    }
    return made.release();
}

void CNodeTreeCtrl::InsertNodes(QTreeWidgetItem* parent, NodeVector nodes, Node* parentNode)
{
    // The vector came in by value, so an override can reorder it without disturbing the builder's
    // own list.
    SortUnits(nodes, parentNode);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(nodes.size()));
    try {
        for (Node* node : nodes)
            if (node)
                items.append(MakeItem(node));
    } catch (...) {
        // These items are not in the tree yet, so nobody else would delete them; once added, they
        // belong to the tree.
        qDeleteAll(items);
        throw;
    }
    if (parent)
        parent->addChildren(items);
    else if (QTreeWidget* tree = GetWindow())
        tree->addTopLevelItems(items);
}

void CNodeTreeCtrl::BuildTree()
{
    QTreeWidget* tree = GetWindow();
    if (!tree)
        return;
    // Both guards come before the clearing and are undone in reverse order, even when the builder
    // throws. In that case the tree is left empty but usable.
    NodeTreeUpdating updating(m_nUpdating);
    NodeTreeFrozen frozen(tree);
    tree->clear();
    if (m_pBuilder) {
        ITreeNodeBuilder::NodeList roots;
        m_pBuilder->GetRootNodes(roots);
        InsertNodes(nullptr, NodeVector(roots.begin(), roots.end()), nullptr);
    }
}

void CNodeTreeCtrl::OnItemExpanded(QTreeWidgetItem* item)
{
    // Nothing may leave a Qt signal: an error while reading the children
    // (the server gone away) is shown here, and the node closes again
    // unfilled, so that opening it once more reads again.
    if (!Authority::Guarded([&] { EnsureChildItenInserted(item); }))
        item->setExpanded(false);
}

void CNodeTreeCtrl::EnsureChildItenInserted(QTreeWidgetItem* item)
{
    Node* node = ItemNode(item);
    if (!node || !m_pBuilder || item->data(0, kNodeTreeFilledRole).toBool())
        return;
    CWaitCursor wait;
    NodeTreeUpdating updating(m_nUpdating);
    ITreeNodeBuilder::NodeList children;
    m_pBuilder->GetChildren(node->id.c_str(), children);
    InsertNodes(item, NodeVector(children.begin(), children.end()), node);
    // Set last, so that an exception above leaves the item unfilled and a later call reads again.
    // A node that returned no children counts as filled as well. The change of data still falls
    // under the updating scope.
    item->setData(0, kNodeTreeFilledRole, true);
}

void CNodeTreeCtrl::Repaint()
{
    if (QTreeWidget* tree = GetWindow())
        tree->viewport()->update();
}

void CNodeTreeCtrl::SetItemStateImage(QTreeWidgetItem* item, int state)
{
    if (!item)
        return;
    NodeTreeUpdating updating(m_nUpdating);
    if (state == 0) {
        // Removing the role's value makes the box disappear, whereas an unchecked state would draw
        // an empty one.
        item->setData(0, Qt::CheckStateRole, QVariant());
    } else {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, state == 2 ? Qt::Checked : Qt::Unchecked);
    }
}

void CNodeTreeCtrl::OnCheckFlipped(QTreeWidgetItem* item)
{
    if (m_nUpdating == 0)
        ToggleCheck(item);
}

void CNodeTreeCtrl::ToggleCheck(QTreeWidgetItem* item)
{
    Node* node = ItemNode(item);
    if (!m_pSelUnits || !node || node->id.empty())
        return;
    // Flips membership in the set without looking at the item: an id that is present is erased, an
    // absent one inserted. Box and set therefore stay in step if they agreed before the flip.
    if (!m_pSelUnits->erase(node->id))
        m_pSelUnits->insert(node->id);
    Repaint();
}

// Goes down depth first and leaves out the starting node itself. It follows the children the nodes
// hold, whether or not they have items yet, and needs those links to be free of cycles.
void CNodeTreeCtrl::GetAllChildren(Node* node, std::set<std::string>& ids)
{
    if (!node)
        return;
    for (Node* child : node->children) {
        if (!child)
            continue;
        ids.insert(child->id);
        GetAllChildren(child, ids);
    }
}

void CNodeTreeCtrl::SelectChildItems(Node* node, int select, int leavesOnly)
{
    if (!m_pSelUnits || !node)
        return;
    std::set<std::string> ids;
    for (Node* child : node->children) {
        if (!child)
            continue;
        if (leavesOnly == 0 || child->children.empty())
            ids.insert(child->id);
        GetAllChildren(child, ids);
    }
    for (const std::string& id : ids) {
        if (id.empty())
            continue;
        // A select of 0 takes the collected ids out; erasing one that is absent changes nothing.
        if (select)
            m_pSelUnits->insert(id);
        else
            m_pSelUnits->erase(id);
    }
    Repaint();
}

void CNodeTreeCtrl::SelectAllLeaf(QTreeWidgetItem* item)
{
    SelectChildItems(ItemNode(item), 1, 1);
}

void CNodeTreeCtrl::SelectAllChild(QTreeWidgetItem* item)
{
    SelectChildItems(ItemNode(item), 1, 0);
}

void CNodeTreeCtrl::SelectDirectChild(QTreeWidgetItem* item)
{
    Node* node = ItemNode(item);
    if (!m_pSelUnits || !node)
        return;
    // Goes one level down and just adds: ids already in the set, deeper ones included, stay.
    for (Node* child : node->children)
        if (child && !child->id.empty())
            m_pSelUnits->insert(child->id);
    Repaint();
}

void CNodeTreeCtrl::SetCurrentUnit(const char* id)
{
    QTreeWidget* tree = GetWindow();
    if (!m_pBuilder || !tree || !id)
        return;
    Node* node = m_pBuilder->GetNode(id);
    if (!node)
        return;
    // The path upwards, guarding against a node that names itself or a
    // cycle of parents.
    std::vector<Node*> path{node};
    std::set<Node*> seen{node};
    for (Node* at = node; !at->parentId.empty() && at->parentId != at->id;) {
        Node* parent = m_pBuilder->GetNode(at->parentId.c_str());
        if (!parent || !seen.insert(parent).second)
            break;
        path.push_back(parent);
        at = parent;
    }
    QTreeWidgetItem* found = nullptr;
    // The path was gathered from the node upwards and is walked backwards, from the root down: for
    // "0102" under "01" it holds 0102, 01 and visits 01 first.
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        const int count = found ? found->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem* match = nullptr;
        for (int i = 0; i < count && !match; ++i) {
            QTreeWidgetItem* item = found ? found->child(i) : tree->topLevelItem(i);
            // Compares node pointers, not ids, so GetNode must return the same objects that the
            // root and child lists contain.
            if (ItemNode(item) == *step)
                match = item;
        }
        if (!match)
            return;
        // The next step searches among these children, so they must exist by then. An error from
        // the builder passes to the caller here, unlike in OnItemExpanded.
        EnsureChildItenInserted(match);
        found = match;
    }
    if (found) {
        // Scrolling to an item also opens its closed ancestors; their children are already
        // inserted, so the expansion signals read nothing again.
        tree->scrollToItem(found);
        tree->setCurrentItem(found);
    }
}

void CNodeTreeCtrl::OnRButtonDown()
{
    // Menus come from resources, which this program has none of.
}

}  // namespace Tessilon
