#pragma once

// The table view of the query result window: the current result table in
// the grid, the multi-column sort (40402, 61501), grey table heads (40396:
// the table library's draw mode 2, on while the view exists), printing of
// the current table or, with 40426 on, of all result tables as one job
// (57607). Its frame closes the window (40330, 40444).

#include <functional>
#include <memory>

#include "client/tableviews/BaseView.h"

namespace Report {
class CDlgSortOption;
}

namespace ZelkorTable {
class TextWidthMemo;
}

namespace Quarne {

class CQueryDoc;

class CQueryView : public CBaseView {
public:
    explicit CQueryView(CQueryDoc* document, QWidget* parent = nullptr);
    ~CQueryView() override;

    // Hint 1: the document's current table again; hint 2: the frame's tabs
    // too, and the columns of the results just made widened where their
    // texts need it, unless the hint object is ColumnsWidened().
    void OnUpdate(CDocView* sender, long hint, void* hintObject) override;
    // The hint object of hint 2 from a view that widened the results'
    // columns itself.
    static void* ColumnsWidened();

    void OnSort();
    void OnGreyHeads();
    bool IsPrintAll() const { return m_bPrintAll; }
    void SetPrintAll(bool on) { m_bPrintAll = on; }
    // The tables a print covers: all of the document's with print-all on,
    // else the current one.
    std::vector<CTable*> GetPrintTables();
    // The print dialog, then every page of the print tables on its printer.
    void OnFilePrint() override;

    // Shows the sort dialog; tests answer it instead (IDOK or IDCANCEL).
    static std::function<int(Report::CDlgSortOption&)> s_pSortDialogRunner;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    ZelkorTable::TextWidthMemo* FitWidths() const { return m_pFitWidths.get(); }

private:
    CQueryDoc* QueryDocument() const;

    bool m_bPrintAll = false;
    // The widths of the result texts measured for the columns' least
    // widths, kept between runs: a query run again mostly shows them again.
    std::unique_ptr<ZelkorTable::TextWidthMemo> m_pFitWidths;
};

}  // namespace Quarne
