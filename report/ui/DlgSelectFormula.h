#pragma once

// Dialog 2004 "逐条选择": ticks the formulas of one table one by one. The
// caller hands in all formulas and the table (SetFormulas) and the tick of
// each of that table's formulas in order (SetSelectFlags; rows past the end
// of the flags show ticked); after IDOK GetSelectFlags gives one tick per
// listed row. Cancel leaves the flags as they were given.

#include <memory>
#include <string>
#include <vector>

#include "report/ReportExport.h"

struct STFORMULA;
class QDialog;
class QWidget;

namespace Report {

class REPORT_API CDlgSelectFormula {
public:
    explicit CDlgSelectFormula(QWidget* parent = nullptr);
    virtual ~CDlgSelectFormula();
    CDlgSelectFormula(const CDlgSelectFormula&) = delete;
    CDlgSelectFormula& operator=(const CDlgSelectFormula&) = delete;

    void SetFormulas(const std::string& tableID, const std::vector<STFORMULA*>& formulas);
    void SetSelectFlags(const std::vector<int>& flags) { m_flags = flags; }
    std::vector<int> GetSelectFlags() const { return m_flags; }

    int DoModal();
    // The dialog window (object name "2004").
    QDialog* GetSafeHwnd() const;

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();

private:
    struct Window;
    // Sets every row's tick from its current one.
    void TickAll(int mode);

    std::vector<STFORMULA*> m_formulas;
    std::string m_strTableID;
    std::vector<int> m_flags;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Report
