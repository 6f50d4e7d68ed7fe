#pragma once

// Dialog 555 "请选择基本表": a check list of tables, "name[ID]" each. The
// caller fills m_tables and the ticked indices m_selTables; after IDOK
// m_selTables holds the indices ticked. OK with nothing ticked is refused.

#include <memory>
#include <set>
#include <vector>

#include "report/ReportExport.h"

class CTable;
class QDialog;
class QWidget;

namespace Report {

class REPORT_API CDlgSelTables {
public:
    explicit CDlgSelTables(QWidget* parent = nullptr);
    virtual ~CDlgSelTables();
    CDlgSelTables(const CDlgSelTables&) = delete;
    CDlgSelTables& operator=(const CDlgSelTables&) = delete;

    int DoModal();
    // The dialog window (object name "555").
    QDialog* GetSafeHwnd() const;

    std::vector<CTable*> m_tables;
    std::set<int> m_selTables;

protected:
    virtual bool OnInitDialog();
    void OnBnClickedOk();

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Report
