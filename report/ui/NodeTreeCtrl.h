#pragma once

// A tree control over any tree-node builder. Items carry their nodes; the
// children of an item are inserted when its branch is first opened, so a
// task of many thousands of units opens with its roots only. An item is
// ticked when its code is in the selected-unit set the caller owns; every
// control given the same set shows the same ticks. The selection keeps its
// active colours while another window has the focus.
//
// Derived trees give the images and the order of siblings.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "report/ReportExport.h"
#include "report/unit/ITreeNodeBuilder.h"

class QIcon;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace Report {

class REPORT_API CNodeTreeCtrl {
public:
    using Node = ITreeNodeBuilder::Node;

    explicit CNodeTreeCtrl(QWidget* parent = nullptr);
    virtual ~CNodeTreeCtrl();
    CNodeTreeCtrl(const CNodeTreeCtrl&) = delete;
    CNodeTreeCtrl& operator=(const CNodeTreeCtrl&) = delete;

    // The tree window; its owner places it.
    QTreeWidget* GetSafeHwnd() const;

    // The set whose codes show ticked (not owned); null turns ticking off.
    void SetSelUnitSet(std::set<std::string>* units) { m_pSelUnits = units; }
    std::set<std::string>* GetSelUnitSet() const { return m_pSelUnits; }
    // The menu whose popup a right click shows; 0 for none.
    void SetPopupMenuID(unsigned id) { m_nPopupMenuID = id; }
    ITreeNodeBuilder* GetTreeBuilder() const { return m_pBuilder; }
    // Where a chosen menu command goes (the parent window's route).
    void SetCommandHandler(std::function<void(unsigned)> handler) { m_onCommand = std::move(handler); }

    virtual void BuildTree();
    virtual void SelectAllLeaf(QTreeWidgetItem* item);
    virtual void SelectDirectChild(QTreeWidgetItem* item);
    virtual void SelectAllChild(QTreeWidgetItem* item);
    virtual void ToggleCheck(QTreeWidgetItem* item);
    virtual void SelectChildItems(Node* node, bool tick, bool leavesOnly);
    virtual void EnsureChildItenInserted(QTreeWidgetItem* item);
    virtual void GetAllChildren(Node* node, std::set<std::string>& codes);
    virtual int GetImageIndex(const std::string& code, QTreeWidgetItem* item) = 0;
    virtual void SortUnits(std::vector<Node*>& nodes, Node* parent) = 0;

    // Opens the path down to the unit's item and selects it; nothing for a
    // code the builder has no node of.
    void SetCurrentUnit(const std::string& code);
    // The node an item shows; null for none.
    static Node* ItemNode(const QTreeWidgetItem* item);
    // Texts and images of every item again from their nodes.
    void RefreshItems();
    // The context menu of a right click, commands greyed as the builder's
    // kind asks; null without a menu id.
    std::unique_ptr<QMenu> CreateContextMenu();

protected:
    // The image list: cell images by index.
    virtual QIcon ItemIcon(int index) = 0;
    void SetBuilder(ITreeNodeBuilder* builder) { m_pBuilder = builder; }
    void RefreshItem(QTreeWidgetItem* item);

private:
    class Tree;
    QTreeWidgetItem* NewItem(Node* node);
    void OnContextMenu(const QPoint& at);

    std::set<std::string>* m_pSelUnits = nullptr;
    ITreeNodeBuilder* m_pBuilder = nullptr;
    unsigned m_nPopupMenuID = 0;
    std::function<void(unsigned)> m_onCommand;
    std::unique_ptr<Tree> m_pTree;
};

}  // namespace Report
