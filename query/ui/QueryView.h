#pragma once

// The table view of a query window: the document's current table in an
// editing grid (control 105), its editing commands (rows, columns, merges,
// flags, sizes, alignment, clipboard, undo), and its output: zoom, printing
// one table or every table as one job, page setup and page lines, preview,
// sorting, charts and spreadsheet exchange. Printing goes through the print
// module's table view this class stands on. CQueryView serves the result
// window; CQueryDesignView adds the design window's display modes and the
// indicator double click.

#include <functional>
#include <memory>
#include <vector>

#include "platform/types/Geometry.h"
#include "platform/ui/qt/CommandHook.h"
#include "platform/ui/qt/CommandTarget.h"
#include "print/TableView.h"
#include "query/QueryDoc.h"
#include "query/QueryExport.h"

class CTable;
class CTableEditWnd;
class CTablePrintSetup;
class QWidget;

namespace ZelkorTable {
class Command;
}

namespace Query {

class CChildFrame;

class QUERY_API CQueryView : public Pelandro::CTableView, public IQueryView, public CommandTarget, public CommandHook {
public:
    CQueryView();
    ~CQueryView() override;

    // The grid as a child of the parent, over the view's empty table.
    bool Create(QWidget* parent, CChildFrame* frame, CQueryDoc* document);
    QWidget* GetViewWindow() const { return m_pHolder; }
    CTableEditWnd* GetEditWnd() const { return m_pEditWnd.get(); }
    CQueryDoc* GetDocument() const { return m_pDocument; }
    // Lets go of the document before it goes.
    void Detach();

    // The document's current table, or the empty table without one.
    CTable* GetTable() const override;
    void OnUpdate(int hint) override;
    void InitTableWnd() override;

    // Print-all of 18.117: every table of the document in one job.
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;

    double GetZoom() const { return m_dZoom; }
    void SetZoom(double zoom) { m_dZoom = zoom; }
    bool IsPrintAll() const { return m_bPrintAll; }
    void SetPrintAll(bool on) { m_bPrintAll = on; }
    const std::vector<int>& GetPageCounts() const { return m_pageCounts; }
    // The fit scales of "自适应" for a client area of that size: a float
    // table keeps its height, an axis of no size keeps 1.0.
    static void FitScales(const CTable& table, int width, int height, double& xScale, double& yScale);
    // The table of page p (1-based) of a print-all job and its local page.
    static void LocatePage(const std::vector<int>& counts, int page, int& table, int& local);
    // The chart command's state: a table whose selection spans more than
    // one cell.
    bool CanChart() const;
    // Orders the data rows by the sort columns; only values move. Equal rows
    // keep no particular order.
    static void SortRows(CTable& table, const std::vector<int>& columns, const std::vector<bool>& ascending);
    // While the preview (57609) is shown over the main window.
    bool IsPreviewing() const { return m_pPreview != nullptr; }
    // Ends the preview, as its "关闭" does.
    void ClosePrintPreview();

    long OnChildNotify(const NotifyHeader& header, void* record) override;

protected:
    bool RefuseChange(bool beep = false);
    void Run(ZelkorTable::Command* command);
    void Repaint();
    CRect Selection();
    // The mapping cell of the focus cell; (0, 0) in a table of no cells.
    CPoint FocusBox() const;
    // False for a table of no rows or no columns: nothing to select.
    bool HasCells() const;
    void GoToCell(int col, int row);
    void RefreshPropertyPane();
    // The double click on a cell; true when consumed.
    virtual bool OnTableDoubleClick() { return false; }

    CChildFrame* m_pFrame = nullptr;
    CQueryDoc* m_pDocument = nullptr;

private:
    void AddEditCommands();
    void AddLineCommands();
    void AddOutputCommands();
    void InsertLines(bool rows);
    void DeleteLines(bool rows);
    void DeleteFocusLine(bool row);
    void SetLineSizes(bool rows);
    void ToggleLineFlag(unsigned id);
    void Merge();
    void Align(const char* value);
    void OnZoom();
    void OnPrintCommand();
    void OnPrintPreview();
    // The main window gets its documents and bars back; print: the user
    // printed from the preview, which then prints the table.
    void EndPrintPreview(bool print);
    void OnPageSetup();
    void OnSort();
    void OnChart();
    void OnImportExcel();
    bool CanInsertPageLine() const;
    bool CanDeletePageLine() const;

    QWidget* m_pHolder = nullptr;
    std::unique_ptr<CTableEditWnd> m_pEditWnd;
    double m_dZoom = 1.0;
    bool m_bPrintAll = false;
    std::vector<int> m_pageCounts;
    int m_nPageNumber = 0;
    int m_nTableBeforeJob = -1;
    int m_nCurrentJobTable = -1;
    CTablePrintSetup* m_pCurPrintSetup = nullptr;
    struct Preview;
    std::unique_ptr<Preview> m_pPreview;
    // The preview that has just ended, freed once its command returned.
    std::unique_ptr<Preview> m_pEndedPreview;
};

class QUERY_API CQueryDesignView : public CQueryView {
public:
    CQueryDesignView();
    bool IsDoubleClickSelectsIndicator() const { return m_bDblClkSelIndicator; }

protected:
    bool OnTableDoubleClick() override;

private:
    void SetDisplayContent(int content);
    bool m_bDblClkSelIndicator = true;
};

}  // namespace Query
