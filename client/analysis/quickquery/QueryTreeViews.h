#pragma once

// The indicator trees of the quick query. CQueryDropTree shows a query node
// tree and lets its indicator and dimension nodes be dragged (as their
// settings text) or double-clicked (handed to the design); catalogs do
// neither. CQueryPaneTreeView is pane 237 "查询指标" of the main frame: the
// plain tree of the task's tables. CQuickQueryTreeView is pane 280 "指标集合"
// of a quick-query window: the tree of the task folder's "QuickQuery.config",
// made from the task's tables when the file is missing and rebuilt from them
// by 40522; choosing a node shows it in the window's property grid.

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "report/ui/NodeTreeCtrl.h"

class CQuorbinDoc;
class QMimeData;

namespace Quarne {

class CQueryNodeTreeBuilder;

class CQueryDropTree : public Report::CNodeTreeCtrl {
public:
    // quick: the images of the quick query's tree (dimension 6, indicator 7).
    CQueryDropTree(QWidget* parent, bool quick);
    ~CQueryDropTree() override;

    void SetNodeBuilder(ITreeNodeBuilder* builder) { SetBuilder(builder); }
    int GetImageIndex(const std::string& code, QTreeWidgetItem* item) override;
    void SortUnits(std::vector<Node*>& /*nodes*/, Node* /*parent*/) override {}

    // A double click on a node that is no catalog.
    void SetNodeHandler(std::function<void(Node*)> handler) { m_onNode = std::move(handler); }
    // The drag data of a node; null for a catalog.
    static QMimeData* CreateDragData(const Node* node);
    static bool IsCatalog(const Node* node);
    void OnDoubleClick(QTreeWidgetItem* item);

protected:
    QIcon ItemIcon(int index) override;

private:
    class DragStarter;
    bool m_bQuick;
    std::function<void(Node*)> m_onNode;
    std::unique_ptr<DragStarter> m_pDragStarter;
};

class CQueryPaneTreeView : public QWidget {
public:
    explicit CQueryPaneTreeView(CQuorbinDoc* task, QWidget* parent = nullptr);
    ~CQueryPaneTreeView() override;

    // The plain tree of the task's tables.
    virtual void OnInitialUpdate();

    CQueryDropTree* GetTree() const { return m_pTree.get(); }
    CQueryNodeTreeBuilder* GetBuilder() const { return m_pBuilder.get(); }

protected:
    CQueryPaneTreeView(CQuorbinDoc* task, bool quick, QWidget* parent);
    void ShowBuiltTree();

    CQuorbinDoc* m_pTask;
    std::unique_ptr<CQueryNodeTreeBuilder> m_pBuilder;
    std::unique_ptr<CQueryDropTree> m_pTree;
};

class CQuickQueryTreeView : public CQueryPaneTreeView {
public:
    explicit CQuickQueryTreeView(CQuorbinDoc* task, QWidget* parent = nullptr);

    // Reads the file, or makes and saves it; then the tree.
    void OnInitialUpdate() override;
    // 40522: the tree again from the task's tables, saved.
    void OnRebuild();
    // Saves the tree to the file it came from; false when that failed.
    bool SaveTree();

    std::string GetConfigPath() const;
    void SetSelectionHandler(std::function<void(ITreeNodeBuilder::Node*)> handler) { m_onSelect = std::move(handler); }

private:
    std::function<void(ITreeNodeBuilder::Node*)> m_onSelect;
};

}  // namespace Quarne
