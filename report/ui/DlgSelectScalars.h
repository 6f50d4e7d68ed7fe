#pragma once

// Dialog 2002 "指标选择器": the user picks indicators, storage cells of the
// task's tables named by table ID and field ("T01[A5]"), into an ordered
// list, with a few options of their presentation. The tables are shown in a
// grid, one tab each, as in the formula generator.
//
// Calling protocol: construct, Init with at least one table and the result
// record, DoModal, and after IDOK read the record. Init clears the data
// areas of the tables and switches them to design mode; the destructor
// switches them back out of it. While the dialog exists every grid of the
// process shows the design view: storage cells show their names in the
// colourless read-only drawing (a CellModeGuard of the dialog). Init
// without tables makes DoModal return IDCANCEL without showing anything.
//
// On task tables (the default) the attribute bit 0x10000 marks a float
// row-number cell, which is refused; on the query module's report design
// tables (SetReportDesignTables(true)) that bit is a report attribute and
// such cells are accepted.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "report/ReportExport.h"

class CTable;
class CTableWnd;
class QDialog;
class QWidget;

namespace ZelkorTable {
class DictionFactory;
}

class CellModeGuard;

namespace Report {

class REPORT_API CDlgSelectScalars {
public:
    struct STSCALARS {
        int nDecimal = 0;
        float fDivisor = 0;
        bool bDivide = false;
        bool bFloatSum = false;
        bool bDictMeaning = false;
        std::vector<std::string> scalars;
    };

    explicit CDlgSelectScalars(QWidget* parent = nullptr);
    virtual ~CDlgSelectScalars();
    CDlgSelectScalars(const CDlgSelectScalars&) = delete;
    CDlgSelectScalars& operator=(const CDlgSelectScalars&) = delete;

    // The tables and the factory are not owned; the record (may be null) is
    // filled by OK.
    void Init(const std::vector<CTable*>& tables, ZelkorTable::DictionFactory* dictions, STSCALARS* scalars);
    void SetReportDesignTables(bool design) { m_bReportDesignTables = design; }

    int DoModal();
    // The dialog window (object name "2002").
    QDialog* GetSafeHwnd() const;

    static const char* const m_diplayModes[];

protected:
    virtual bool OnInitDialog();
    void OnOK();
    std::string GetItemName(int index) const;
    void ForceRefreshTabCtrl();
    // False only for an indicator already listed; cells that are no
    // indicator are passed over with true.
    bool AddScalar(CTable* table, int row, int col);

    void OnCbnSelchangeDisplayMethod();
    void OnBnClickedSelectTables();
    void OnBnClickedSelectOne();
    void OnBnClickedDeleteOne();
    void OnBnClickedSelectAll();
    void OnBnClickedDeleteAll();
    void OnBnClickedMoveUp();
    void OnBnClickedMoveDown();
    void OnBnClickedSelColumn();
    void OnDblClkCell();
    void OnFocusCellChange();
    void OnTcnSelchangeTabCtrl();
    void OnLbnDblclkListScalars();
    void OnBnClickedCheckDivisor();

    unsigned m_nDecimal = 2;
    float m_fDivisor = 0;
    bool m_bDivide = false;
    bool m_bFloatSum = false;
    bool m_bDictMeaning = false;
    bool m_bWholeColumn = false;
    std::string m_strItemType;
    std::string m_strItemDesc;
    ZelkorTable::DictionFactory* m_pDictionFactory = nullptr;
    STSCALARS* m_pScalars = nullptr;
    std::vector<CTable*> m_allTables;
    std::unique_ptr<CTableWnd> m_pTableWnd;
    std::vector<CTable*> m_tables;
    std::set<int> m_selTables;
    int m_nCurTable = 0;
    int m_nDisplayMethod = 1;
    std::map<std::string, std::string> m_mapScalars;

private:
    struct Window;
    void UpdateData(bool save);
    CTable* CurrentTable() const;
    void ShowCurrentTable();
    void MoveCaretEntry(int step);

    std::unique_ptr<CellModeGuard> m_displayGuard;
    bool m_bReportDesignTables = false;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Report
