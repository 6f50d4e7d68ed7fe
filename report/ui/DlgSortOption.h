#pragma once

// Dialog 483 "排序": the user picks the sort keys of a table. The caller
// fills m_columns and m_captions (at least as many captions as columns),
// calls DoModal and after IDOK reads m_sortColumns, the ticked columns from
// top to bottom, and m_ascending, one direction per column. The sorting
// itself is the caller's.
//
// Up, Down, A and D pressed anywhere in the dialog move the selected row or
// set its direction, as the buttons do, without moving the focus.

#include <memory>
#include <string>
#include <vector>

#include "report/ReportExport.h"

class QDialog;
class QWidget;

namespace Report {

class REPORT_API CDlgSortOption {
public:
    explicit CDlgSortOption(QWidget* parent = nullptr);
    virtual ~CDlgSortOption();
    CDlgSortOption(const CDlgSortOption&) = delete;
    CDlgSortOption& operator=(const CDlgSortOption&) = delete;

    int DoModal();
    // The dialog window (object name "483").
    QDialog* GetSafeHwnd() const;

    std::vector<int> m_columns;
    std::vector<std::string> m_captions;
    std::vector<int> m_sortColumns;
    std::vector<bool> m_ascending;

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();
    void OnUp();
    void OnDown();
    void OnAscend();
    void OnDscend();

private:
    struct Window;
    class KeyFilter;
    void Swap(int a, int b);

    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Report
