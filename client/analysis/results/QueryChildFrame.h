#pragma once

// The client's query result window "448": a child frame over its own result
// document (owned) with one query view and the bar of table tabs (430, the
// query-result tab control 1269) at its bottom. A design asks it to run
// (message 1035); the results tree of pane 274 ("结果目录") loads a file
// into it when an item is picked and deletes result files on the Delete key.

#include <memory>
#include <string>

#include "client/tableviews/TabControls.h"
#include "client/tableviews/ChildFrame.h"

class CFoldTreeCtrl;
class CQuorbinDoc;
class QTreeWidgetItem;

namespace Quarne {

class CDesignQueryDoc;
class CQueryResultDoc;
class CRunResultInbox;
class CQueryView;

class CQueryChildFrame : public CChildFrame, public CTabControlOwner {
public:
    static constexpr unsigned kRunQueryMessage = 1035;

    explicit CQueryChildFrame(CQuorbinDoc* task, QWidget* parent = nullptr);
    ~CQueryChildFrame() override;

    CQueryResultDoc* GetDocument() const { return m_pDocument.get(); }
    CQueryView* GetQueryView() const { return m_pQueryView; }
    CZelkorTabCtrl* GetTabControl() const { return m_pTabs; }

    // One tab per table of the document, the first selected.
    void RefreshTabs();
    // The tab control's pick: that table current, the view repainted.
    void RefreshViews(int index) override;

    // Message 1035 with a design document: the run over its tables.
    long OnMessage(unsigned message, unsigned long wParam, long lParam);
    long RunDesign(CDesignQueryDoc& design);
    // The window becomes the active document window with its view focused,
    // showing its current table.
    void BringToFront();

    // The results tree's notifications: the caret item changed (a file
    // item loads); a key went down on it (Delete removes result files).
    void OnResultsTreeSelChanged(QTreeWidgetItem* previous, QTreeWidgetItem* current);
    long OnResultsTreeKeyDown(int key);
    // The results tree of pane 274, or null.
    CFoldTreeCtrl* GetResultsTree() const;

    CommandTarget* GetDocumentTarget() override;
    // The window of a design's run: the run's tables come through an inbox
    // of the query module's kind (GetQueryDocument) into this document.
    void AcceptRunResults();
    Query::CQueryDoc* GetQueryDocument() override;

protected:
    void showEvent(QShowEvent* event) override;
    // The results tree (274) and the templates (236) beside the window.
    void ShowResultPanes();
    void closeEvent(QCloseEvent* event) override;

private:
    void DeleteResultFiles(QTreeWidgetItem* item);
    void CloseWindow();

    std::unique_ptr<CQueryResultDoc> m_pDocument;
    std::unique_ptr<CRunResultInbox> m_pInbox;
    CQueryView* m_pQueryView;
    QWidget* m_pBar;
    CZelkorTabCtrl* m_pTabs;
    bool m_bPanesShown = false;
};

}  // namespace Quarne
