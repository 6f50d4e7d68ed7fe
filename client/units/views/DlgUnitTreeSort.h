#pragma once

// CDlgUnitTreeSort, dialog 495 "挑选排序指标": the user picks, in a grid of
// the table given (a working copy of the cover table), the indicator cell
// whose DBF field orders the units of the tree and the list, and the
// direction. While the dialog object exists every grid of the program shows
// cell names and colours cells by kind (CCell's display and draw modes 1);
// the destructor puts the old modes back.

#include <memory>
#include <string>

#include "table/CellModeGuard.h"

class CTable;
class QDialog;
class QWidget;

class CDlgUnitTreeSort {
public:
    explicit CDlgUnitTreeSort(QWidget* parent = nullptr);
    ~CDlgUnitTreeSort();
    CDlgUnitTreeSort(const CDlgUnitTreeSort&) = delete;
    CDlgUnitTreeSort& operator=(const CDlgUnitTreeSort&) = delete;

    // IDOK or IDCANCEL; opens with "升序" chosen.
    int DoModal();
    QDialog* GetSafeHwnd() const;
    // "确认" or a double click in the grid: the focus cell must be an
    // effective, stored cell, else "该单元格无效，请重新选取!" and the dialog
    // stays; then the field name and direction are taken.
    void OnOK();

    CTable* m_pTable = nullptr;  // not owned
    std::string m_strFieldName;
    int m_nAscend = 1;

private:
    // Made before the window and gone after it.
    CellModeGuard m_modes{1, 1};
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};
