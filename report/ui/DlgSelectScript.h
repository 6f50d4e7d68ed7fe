#pragma once

// Dialog 577 "选择公式": which calculation or audit formulas of a task to run.
// Formulas are grouped by their table, the cross-table formulas (empty table
// ID) forming the first group; a row's image shows whether none, all or some
// of its group are selected. Clicking a row selects or clears a whole group
// (a partly selected group is left alone), "逐条选择" ticks one group's
// formulas one by one, and the plans of "formulaselect.properties" in the
// task folder are saved and applied.
//
// Calling protocol: SetAllFormulas, SetAllTables, then SetSelectFlag (one
// flag per formula; none selects everything), DoModal, and after IDOK
// GetSelectFlag. A flag list or a plan of another length than the formulas
// is fitted to them: extra flags are dropped, missing ones count 1 for
// SetSelectFlag and 0 for a plan.

#include <memory>
#include <string>
#include <vector>

#include "report/ReportExport.h"
#include "report/formulaset/NewTaskScript.h"

class CTable;
class QDialog;
class QWidget;

namespace Report {

class REPORT_API CDlgSelectScript {
public:
    explicit CDlgSelectScript(QWidget* parent = nullptr);
    virtual ~CDlgSelectScript();
    CDlgSelectScript(const CDlgSelectScript&) = delete;
    CDlgSelectScript& operator=(const CDlgSelectScript&) = delete;

    void SetAllFormulas(const std::vector<STFORMULA*>& formulas, const std::string& taskPath, ENKIND kind);
    void SetAllTables(const std::vector<CTable*>& tables) { m_tables = tables; }
    void SetSelectFlag(const std::vector<int>& flags);
    std::vector<int> GetSelectFlag() const { return m_flags; }

    int DoModal();
    // The dialog window (object name "577").
    QDialog* GetSafeHwnd() const;

    // The image a row shows: 0 none, 1 all, 2 some (the list rows carry it
    // as their data too, so that views and tests can read it).
    enum { IMAGE_NONE = 0, IMAGE_ALL = 1, IMAGE_SOME = 2 };

protected:
    virtual bool OnInitDialog();
    void OnBnClickedBtnSelectbyone();
    void OnBnClickedBtnSelectall();
    void OnBnClickedBtnNoselect();
    void OnBnClickedBtnXorselect();
    void OnNMClickListTable();
    void OnBnClickedSelectDefine();
    void OnBnClickedSaveDefine();

private:
    struct Window;
    void SetFormulaSelectFlag(const std::string& id, const std::vector<int>& flags);
    void SetFormulaSelectFlag(const std::string& id, bool select);
    std::vector<int> GetFormulaSelectFlag(const std::string& id) const;
    int GetSumFormulaSelectFlag(const std::string& id) const;
    void UpdateIcon(int row, int image);
    int GetTableSelect(int index) const;
    static bool JudgeAllValue(const std::vector<int>& values, int value);
    // The list index of a group: 0 for the cross-table formulas, i + 1 for
    // table i; -1 for an ID no table has.
    int GroupIndex(const std::string& id) const;
    // The group's ID of a list index.
    std::string GroupID(int index) const;
    int GroupState(const std::string& id) const;
    std::string PlanFile() const;

    std::vector<STFORMULA*> m_formulas;
    std::vector<CTable*> m_tables;
    std::vector<int> m_flags;
    std::vector<int> m_tableStates;
    std::string m_strTaskPath;
    ENKIND m_kind = KIND_CALC;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Report
