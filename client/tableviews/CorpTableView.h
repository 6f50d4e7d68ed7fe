#pragma once

// The second data-entry view: switching the current table (the unit is
// saved when the table left holds changes, and the new table may be
// calculated), the refresh after a change of the current unit, the
// read-only rules, and the document's hints 1 to 4 and 1135.
//
// It prints (57607) and previews (57609) in one job several tables for
// several units, as the document's print options say: for each unit each
// table with its pages. The job loads the units it prints and, at its end,
// the unit that was current; it runs inside the unit data guard, so that no
// edit is lost to it.

#include <memory>
#include <string>
#include <vector>

#include "client/document/QuorbinDoc.h"
#include "client/tableviews/InputBaseView.h"

namespace Quarne {

class CCorpTableView : public CInputBaseView {
public:
    explicit CCorpTableView(CBaseDoc* document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(CDocView* sender, long hint, void* hintObject) override;

    void SetCurrentTable(CTable* table);
    void RefreshFromDocument();
    void ShowCurrentTable();
    // Units of aggregation (keys ending in "7" or "H") are read-only while
    // aggregated results may not be edited; every other unit is writable.
    void ApplyAggregateReadOnly();

    // --- the print job over tables and units ------------------------------
    int OnBeginPrinting(CDC& dc, CPrintInfo& info) override;
    bool OnPrepareDC(CDC& dc, CPrintInfo& info) override;
    void OnPrint(CDC& dc, CPrintInfo& info) override;
    void OnEndPrinting(CDC& dc, CPrintInfo& info) override;
    // Whether the next job goes over tables and units rather than the
    // current table alone.
    bool IsPrintJobOverUnits();
    // The name of the PDF file the print dialog proposes: the task and
    // period for a job over units, else the table's name.
    std::string PrintJobName() override;
    // The item (unit × table count + table) of a page of the job: the first
    // whose cumulative page total reaches the page, the first item for a
    // page beyond every total; -1 without items.
    static int ItemOfPage(const std::vector<int>& cumulative, int page);
    const std::vector<CTable*>& GetPrintTables() const { return m_printTables; }
    const std::vector<std::string>& GetPrintUnits() const { return m_printUnits; }

protected:
    // A job over units: refused without units or tables to print ("没有选择
    // 要打印的单位。", "没有选择要打印的表。"); else it runs inside the unit
    // data guard, so that no edit is lost to it.
    bool PreparePrintCommand(std::unique_ptr<CUnitDataGuard>& hold) override;
    // The tables a job over units prints: the shown tables of the task (for
    // "选表打印" those chosen), else the view's table.
    std::vector<CTable*> JobTables(const CQuorbinDoc::PrintOptions& options);
    // The units the document gives: every selected one, or one.
    std::vector<std::string> JobUnits(bool multiUnit);
    // Command 40670 at once, as a message to the view would run it.
    void SendCalculateCommand() { (void)OnCommand(40670); }
    void SetFrameCaption(const std::string& caption);
    // The draw rectangle of the view's table inside its margins.
    void ComputePrintDraw(CDC& dc, CPrintInfo& info);

private:

    bool m_bJobOverUnits = false;
    int m_nJobUnitRange = 0;
    std::vector<CTable*> m_printTables;
    int m_bMultiUnit = 1;
    int m_bMultiTable = 1;
    std::string m_strSavedUnit;
    CTable* m_pSavedTable = nullptr;
    // Per item: pages across, pages down, pages up to and including it.
    std::vector<int> m_pagesX;
    std::vector<int> m_pagesY;
    std::vector<int> m_pagesTotal;
    std::vector<std::string> m_printUnits;
    int m_nJobPage = 0;
    int m_nItemPage = 0;
    int m_nPrintTable = 0;
};

}  // namespace Quarne
