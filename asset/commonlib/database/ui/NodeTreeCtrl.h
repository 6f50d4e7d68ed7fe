#pragma once

// A tree control over a tree-node builder: the builder's top-level nodes,
// and the children of a node inserted when it is first opened (an item
// whose node has children shows its expand button before they exist).
// Each item carries its node; the owner may hand over a flat set of node
// ids that check boxes and the select operations fill (null: nothing is
// recorded). State images: 0 none, 1 an empty box, 2 a checked box.
//
// The control is a QTreeWidget that this class creates and owns; the
// styles (check boxes, pop-up) are the creating window's choice.

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/tree/TreeNodeBuilder.h"

class IProperties;
class QIcon;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace Tessilon {

class NodeTreeWidget;

class TESSILON_API CNodeTreeCtrl {
public:
    using Node = ITreeNodeBuilder::Node;
    using NodeVector = ITreeNodeBuilder::NodeVector;

    CNodeTreeCtrl();
    virtual ~CNodeTreeCtrl();
    CNodeTreeCtrl(const CNodeTreeCtrl&) = delete;
    CNodeTreeCtrl& operator=(const CNodeTreeCtrl&) = delete;

    // Creates the tree as a child of the parent (objectName = id), with
    // check boxes when asked. False when it exists already.
    [[nodiscard]] bool Create(QWidget* parent, unsigned id, bool checkBoxes);
    QTreeWidget* GetWindow() const;

    // Keeps the builder (the properties are not used) and deletes all items.
    virtual void Init(ITreeNodeBuilder* builder, IProperties* props);
    void SetSelUnitSet(std::set<std::string>* units) { m_pSelUnits = units; }
    std::set<std::string>* GetSelUnitSet() const { return m_pSelUnits; }
    ITreeNodeBuilder* GetTreeBuilder() const { return m_pBuilder; }
    // A menu id for right clicks; no menu resources exist here, so a click
    // with a menu set is taken and shows nothing.
    void SetPopupMenuID(unsigned id) { m_nPopupMenu = id; }

    // Throws what the builder throws, with the control left usable.
    virtual void BuildTree();
    // The checked set's operations; nothing without a set. Check boxes
    // already shown keep their state.
    virtual void SelectAllLeaf(QTreeWidgetItem* item);
    virtual void SelectDirectChild(QTreeWidgetItem* item);
    virtual void SelectAllChild(QTreeWidgetItem* item);
    virtual void ToggleCheck(QTreeWidgetItem* item);
    virtual void SelectChildItems(Node* node, int select, int leavesOnly);
    virtual void EnsureChildItenInserted(QTreeWidgetItem* item);
    // Adds the ids of every existing descendant of the node.
    virtual void GetAllChildren(Node* node, std::set<std::string>& ids);
    // Shows and selects the node with the id, opening its ancestors.
    void SetCurrentUnit(const char* id);

    // Shows the state image (0 none, 1 empty box, 2 checked box) without
    // touching the checked set.
    void SetItemStateImage(QTreeWidgetItem* item, int state);

    // The node an item carries; null for none.
    static Node* ItemNode(const QTreeWidgetItem* item);

protected:
    // -1: no image.
    virtual int GetImageIndex(const std::string& id, QTreeWidgetItem* item);
    // 0 none, 1 empty box, 2 checked box.
    virtual int GetStateImageIndex(const std::string& id);
    virtual void SortUnits(NodeVector& nodes, Node* parent);
    // The icon of an image index; none in the base.
    virtual QIcon ImageIcon(int index) const;

    // Repaints the whole control.
    void Repaint();

private:
    friend class NodeTreeWidget;
    QTreeWidgetItem* MakeItem(Node* node);
    void InsertNodes(QTreeWidgetItem* parent, NodeVector nodes, Node* parentNode);
    // A check box the user flipped (click or space bar).
    void OnCheckFlipped(QTreeWidgetItem* item);
    // An item the user opened: its children, or the error shown.
    void OnItemExpanded(QTreeWidgetItem* item);
    void OnRButtonDown();

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    std::set<std::string>* m_pSelUnits = nullptr;  // the owner's
    ITreeNodeBuilder* m_pBuilder = nullptr;
    unsigned m_nPopupMenu = 0;
    bool m_bCheckBoxes = false;
    int m_nUpdating = 0;
};

}  // namespace Tessilon
