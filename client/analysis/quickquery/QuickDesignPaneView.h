#pragma once

// The design pane "设计面板" of a quick-query window: the design table of its
// quick design document in a grid that draws a blue line under the filter
// row. Nodes arrive by drag and drop (CQuickOleDragDrop) or by a double
// click in the indicator tree (OnAddNode); the arrow of a dimension cell
// opens the choice of its values (CDlgScalarSel over the unit tree, the
// dimension's code dictionary or the values the expression takes over all
// units); every change runs the query again and hands the request to the
// window's result view.
//
// The values of an expression are found by filling a one-cell template over
// every unit, which loads each unit into the task tables: that runs inside
// the task document's unit data guard, which asks about the current unit's
// edits first (a refusal does nothing) and loads it again afterwards.

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "client/tableviews/BaseView.h"
#include "report/unit/ITreeNodeBuilder.h"

class QMenu;
class CImageDC;
namespace ZelkorTable {
class TextWidthMemo;
}

namespace Quarne {

class CQuickDesignDoc;
class CQuickOleDragDrop;
class CQueryTable;
struct QuickQueryRequest;

class CQuickDesignPaneView : public CBaseView {
public:
    static constexpr unsigned kAddNodeMessage = 1469;

    explicit CQuickDesignPaneView(CQuickDesignDoc* document, QWidget* parent = nullptr);
    ~CQuickDesignPaneView() override;

    void OnInitialUpdate() override;
    // Hint 2414 of the document: the query runs again.
    void OnUpdate(CDocView* sender, long hint, void* hintObject) override;

    // 2414: the request goes to the result view (message 1468).
    void OnRunQuery();
    // 1469: the node joins the output row (moved there when present).
    void OnAddNode(ITreeNodeBuilder::Node* node);
    // 40520 on the focus cell (a dimension) and 40521 on the focus item of
    // the output row.
    void OnSelectValues();
    void OnDeleteItem();
    // The value choice of the cell's item; with the arrow test, only when
    // the last left-button press lay on the cell's arrow.
    void ChooseValues(int row, int col, bool arrowTest);
    // The distinct non-empty values of the expression over all units
    // (false, and nothing, when the unit data guard refused); an expression
    // over a float table's rows names that table, whose rows the run then
    // reads as records.
    bool CollectDistinctValues(const std::string& expression, std::set<std::string>& values,
                               const std::string& floatTable = {});

    // Menu 282 "quick" for a right click at the point (client pixels of
    // the grid); the clicked cell becomes the focus cell.
    std::unique_ptr<QMenu> CreateContextMenu(CPoint point);

    // Where requests go (the window's result view).
    void SetRequestHandler(std::function<void(QuickQueryRequest&)> handler) { m_onRequest = std::move(handler); }
    CQuickDesignDoc* GetDesignDocument() const { return m_pDesignDoc; }
    CQueryTable* GetDesignTable() const;
    CQuickOleDragDrop* GetDragDrop() const { return m_pDragDrop; }
    // A command of the pane's menu: the view's own, or the document's.
    void OnMenuCommand(unsigned id);

private:
    class CQueryTableWnd;
    void RunCommand(ZelkorTable::Command* command);

    CQuickDesignDoc* m_pDesignDoc;
    CQuickOleDragDrop* m_pDragDrop = nullptr;  // the grid's
    std::function<void(QuickQueryRequest&)> m_onRequest;
    std::unique_ptr<CImageDC> m_pFitDC;
    // The widths of the texts the result's columns were fitted to, kept
    // from run to run: a change of the design mostly shows the same texts.
    std::unique_ptr<ZelkorTable::TextWidthMemo> m_pFitWidths;
};

}  // namespace Quarne
