#pragma once

// Dialog 3604 "选择查询指标": the task's tables on tabs (1370) in a table
// window, and the list (1094) of the indicators chosen from them, by row,
// by column or by cell (the mode, 2 by default). The buttons add the shown
// table's selection or all of it, remove one or all, and move an entry up or
// down; a double click on a cell adds it, or removes it when it is chosen.
//
// In data entry the task tables are emptied while the dialog shows, so the
// bare design is what the user picks from: that runs inside the task
// document's unit data guard, which asks about unsaved edits first (a
// refusal opens nothing) and loads the current unit again when the dialog
// goes.

#include <memory>
#include <string>
#include <vector>

#include "client/analysis/results/SelectTargetImpl.h"

class CQuorbinDoc;
class CellModeGuard;
class CUnitDataGuard;
class QDialog;
class QListWidget;
class QWidget;

namespace Quarne {

// What OK records in modes 0 and 1.
struct SelectContentOutput {
    std::string tableId;
    std::vector<long> keys;
    std::vector<int> areas;  // mode 1: the 1-based column area of each key
};

class CPageSelectContent {
public:
    CPageSelectContent(CQuorbinDoc* task, int mode = 2, QWidget* parent = nullptr);
    ~CPageSelectContent();
    CPageSelectContent(const CPageSelectContent&) = delete;
    CPageSelectContent& operator=(const CPageSelectContent&) = delete;

    // IDOK, or IDCANCEL (also when the task document refused to let go of
    // the current unit's data).
    int DoModal();
    QDialog* GetSafeHwnd() const;
    bool IsAllowed() const;

    void ShowTable(int index);
    int GetShownTable() const { return m_nShown; }
    void OnAdd();
    void OnAddAll();
    void OnRemove();
    void OnRemoveAll();
    void OnMove(bool up);
    void OnDblClkTable();
    // True when the dialog closed with OK.
    bool OnOK();

    CSelectTargetImpl& GetTargets() { return m_targets; }
    QListWidget* GetList() const;
    const SelectContentOutput& GetOutput() const { return m_output; }
    bool m_bSumRow = true;         // "合计行"
    bool m_bListFloatRows = true;  // "罗列浮动指标"

private:
    void AddListEntries(std::size_t from);
    void RefillList(int select);

    struct Window;
    CQuorbinDoc* m_pTask;
    std::unique_ptr<CUnitDataGuard> m_pGuard;
    // The display content of the window below, given back first on closing.
    std::unique_ptr<CellModeGuard> m_pModes;
    int m_nMode;
    int m_nShown = -1;
    CSelectTargetImpl m_targets{2};
    SelectContentOutput m_output;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
