#pragma once

// The data-entry table view of window 131: audit (32846, 40663) and
// calculation (40670) of the current table, find (40286, Ctrl+F) and
// replace (57641), the float-row sort (40311), text import into a float
// table (33201), a new float row on Enter at the end of a floating area,
// and the LKX listener on every table it binds.

#include <iosfwd>
#include <memory>
#include <string>

#include "client/tableviews/CorpTableView.h"
#include "client/tableviews/TextImportOptions.h"

namespace Quarne {

class CDlgReplace;
class CTableModelEventListener;
class CToolFindDlg;

class CInputTableView : public CCorpTableView {
public:
    explicit CInputTableView(CBaseDoc* document, QWidget* parent = nullptr);
    ~CInputTableView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CDocView* sender, long hint, void* hintObject) override;
    void BindTable() override;
    long OnChildNotify(const NotifyHeader& header, void* record) override;
    // While the document's direct-print flag is set the page is its
    // direct-print table's (the aggregate cover); the job's end clears the
    // flag and gives the view the document's current table back.
    void OnPrint(CDC& dc, CPrintInfo& info) override;
    void OnEndPrinting(CDC& dc, CPrintInfo& info) override;

    void OnCalculateTable();
    void OnAuditTable();
    void OnAuditAllTables();
    void OnFind();
    void OnReplace();
    void OnSortFloatRows();
    // A float table asks for its template row and first line and gets new
    // rows; any other table takes the base view's import.
    void ImportText(std::istream& in, const TextImportOptions& options) override;
    // The Enter rule: the append command at the end of a floating area.
    void OnReturnInCell(int col, int row);

    // Fills the current float table from the GBK text in file order, one
    // new row after the other below the template; false when the user
    // stopped the import (the rows made stay). Without a progress window the
    // import asks nothing.
    bool ImportFloatText(std::istream& in, const TextImportOptions& options, bool withProgress = true);
    // The listener goes from every table of the document.
    void RemoveListeners();

    CToolFindDlg* GetFindDialog() const { return m_pFindDlg.get(); }
    CTableModelEventListener* GetListener() const { return m_pListener.get(); }

    // The fields of one GBK line, each as UTF-8.
    static std::vector<std::string> SplitImportLine(const std::string& gbkLine, const TextImportOptions& options);

private:
    void AddInputCommands();
    // Stores one field into the new row's cell; codes of a dictionary cell
    // must be known to its dictionary.
    void ImportField(CTable& table, int row, int col, const std::string& value);

    std::unique_ptr<CTableModelEventListener> m_pListener;
    std::unique_ptr<CToolFindDlg> m_pFindDlg;
    std::unique_ptr<CDlgReplace> m_pReplaceDlg;
};

}  // namespace Quarne
