#pragma once

// The view that shows one table, or a set of tables, in a table window and
// prints it: the print loop's steps go through a printable table (a
// CPrintTable with the view's data source, or a CPrintTableSet over the
// set), and the preview is the layout designer CMyPreviewView on the same
// steps. Without a table of its own it shows its empty table "Empty Table".
// The table window and the cell renderers come from the program's print
// services when it installed them, else from the table library
// (CTableEditWnd, DefaultCellRendererFactory); the view opens no database
// connection.

#include <memory>
#include <vector>

#include "platform/gdi/PreviewPrintView.h"
#include "platform/types/Geometry.h"
#include "print/PelandroExport.h"

class CDC;
class CTable;
class CTableWnd;
class QWidget;
struct CPrintInfo;

namespace Pelandro {

class IPrintDataSource;
class IPrintTable;

class PELANDRO_API CTableView : public IPreviewPrintView {
public:
    CTableView();
    ~CTableView() override;
    CTableView(const CTableView&) = delete;
    CTableView& operator=(const CTableView&) = delete;

    // Creates the table window as a child of the parent; false when it
    // cannot be made.
    bool Create(QWidget* parent);
    QWidget* GetWindow() const;
    CTableWnd* GetTableWnd() const { return m_pTableWnd.get(); }

    virtual void InitTableWnd();
    virtual CTable* GetTable() const { return m_pTable; }
    // Leaves set mode; with prepare, hides the hidden rows and columns and
    // gives the table the program's cell renderers (or the library's).
    virtual void SetTable(CTable* table, bool prepare);
    virtual void SetCurTableModel(int kind) { m_nCurTableModel = kind; }
    // Owned from now on; null is allowed.
    virtual void SetPrintDataSource(IPrintDataSource* source);
    // Enters set mode with the first table current; an empty list leaves
    // set mode and shows the empty table.
    virtual void SetTableSet(std::vector<CTable*>& tables, bool prepare);

    bool IsTableSet() const { return m_bTableSet; }
    int GetCurTableModel() const { return m_nCurTableModel; }
    IPrintDataSource* GetPrintDataSource() const { return m_pDataSource.get(); }
    IPrintTable* GetPrintTable() const { return m_pPrintTable.get(); }
    CTable* GetEmptyTable() const { return m_pEmptyTable.get(); }

    // Shows the current table in the window.
    virtual void OnUpdate();
    // Lets go of the callers' tables and the data source (the window is
    // closing and may outlive them until it is deleted): the empty table
    // is current again.
    void ReleaseTables();
    CRect GetAvailablePageInWindowLogic(CDC* dc, CRect margins);

    // The print loop.
    bool OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    void OnEndPrintPreview() override {}

    // The framework's print command: the print dialog (printer or PDF
    // file), then every page of the chosen range; the pages printed, 0
    // when cancelled, when the job has no page or the printer failed.
    int RunPrint();

protected:
    void PrepareTable(CTable* table);

private:
    CTable* m_pTable = nullptr;
    std::unique_ptr<CTable> m_pEmptyTable;
    std::unique_ptr<CTableWnd> m_pTableWnd;
    std::unique_ptr<IPrintTable> m_pPrintTable;
    std::unique_ptr<IPrintDataSource> m_pDataSource;
    bool m_bTableSet = false;
    std::vector<CTable*> m_tables;
    int m_nCurTableModel = 3;
};

}  // namespace Pelandro
