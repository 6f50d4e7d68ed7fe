#pragma once

// The quick-query window "513" ("快速查询"): a child frame whose own main
// window holds the result view in the middle, the indicator tree (pane 280
// "指标集合") on the left, the design pane (282 "设计面板") at the top and the
// node's property grid (281, shown once a node is chosen). Its design
// document is its own, so closing the window discards the design. The
// messages between its parts stay inside it: a double click in the tree
// adds to this window's design, a run shows in this window's result.

#include <memory>
#include <string>

#include "client/analysis/results/QueryResultDoc.h"
#include "client/analysis/results/QueryView.h"
#include "client/tableviews/ChildFrame.h"
#include "report/unit/ITreeNodeBuilder.h"

class QDockWidget;
class QMainWindow;

namespace Quarne {

class CQuickDesignDoc;
class CQuickDesignPaneView;
class CQuickQueryTreeView;
class ScalarPropertyGridWnd;
struct QuickQueryRequest;

class CQuickResultDoc : public CQueryResultDoc {
public:
    using CQueryResultDoc::CQueryResultDoc;
};

class CQuickResultView : public CQueryView {
public:
    using CQueryView::CQueryView;
    // 1468: the request's template over all units; its dimension columns
    // show each value once, its columns fitted.
    void OnQuickQuery(QuickQueryRequest& request);
    void OnUpdate(CDocView* sender, long hint, void* hintObject) override;

private:
    // While a request runs, the new results are shown once their columns
    // are fitted, not before as well: nothing is painted in between.
    bool m_bRunning = false;
    bool m_bTablesPending = false;
    // Whether the run widened its results' columns itself, which the update
    // that shows them is told (CQueryView::ColumnsWidened()).
    bool m_bColumnsWidened = false;
};

class CQuickQueryChildFrame : public CChildFrame {
public:
    // Null, after "生成指标文件"QuickQuery.config"失败, 不能进入查询状态!", when
    // the task folder has no indicator file and none can be made.
    static CQuickQueryChildFrame* Create(CQuorbinDoc* task, QWidget* parent = nullptr);
    ~CQuickQueryChildFrame() override;

    // 2334: the node in the property grid (pane 281 shown).
    void ShowNodeProperties(ITreeNodeBuilder::Node* node);
    // 2335: the tree saved to its file and repainted; a failure is told.
    void SaveNodeTree();
    // 1469 from the main frame's query pane.
    void AddNode(ITreeNodeBuilder::Node* node);

    CQuickResultDoc* GetDocument() const { return m_pDocument.get(); }
    CQuickResultView* GetResultView() const { return m_pResultView; }
    CQuickDesignDoc* GetDesignDocument() const { return m_pDesignDoc.get(); }
    CQuickDesignPaneView* GetDesignPane() const { return m_pDesignPane; }
    CQuickQueryTreeView* GetTreeView() const { return m_pTreeView; }
    ScalarPropertyGridWnd* GetPropertyGrid() const { return m_pGrid; }
    QDockWidget* GetPane(int id) const;

    CommandTarget* GetDocumentTarget() override;
    // 40485, 40517 and 40519 belong to the design.
    CommandTarget* GetTargetAhead() override { return &m_designCommands; }

private:
    CQuickQueryChildFrame(CQuorbinDoc* task, QWidget* parent);
    QDockWidget* AddPane(int id, const QString& title, QWidget* window, Qt::DockWidgetArea area);

    std::unique_ptr<CQuickResultDoc> m_pDocument;
    std::unique_ptr<CQuickDesignDoc> m_pDesignDoc;
    QMainWindow* m_pInner;
    CQuickResultView* m_pResultView;
    CQuickDesignPaneView* m_pDesignPane;
    CQuickQueryTreeView* m_pTreeView;
    ScalarPropertyGridWnd* m_pGrid;
    CommandTarget m_designCommands;
};

}  // namespace Quarne
