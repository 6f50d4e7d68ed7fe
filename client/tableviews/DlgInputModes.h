#pragma once

// Dialog 545 "录入方案": the input modes of the task. The combo box 1558
// (editable, in the manager's order) names a mode; the list 1557 ticks its
// tables. "保存(&S)" stores the ticked tables under the typed name (adding
// the name when it is new), "删除(&D)" removes the name after asking (its
// table list stays in the properties), and "确认(&O)" makes a known name the
// default mode. Names are matched whole: a mode "所有报表2" is never taken
// for "所有报表", nor "AB" for "A".

#include <memory>
#include <vector>

class CInputModesManager;
class CTable;
class QDialog;
class QWidget;

namespace Quarne {

class CDlgInputModes {
public:
    explicit CDlgInputModes(QWidget* parent = nullptr);
    ~CDlgInputModes();
    CDlgInputModes(const CDlgInputModes&) = delete;
    CDlgInputModes& operator=(const CDlgInputModes&) = delete;

    // IDOK or IDCANCEL.
    int DoModal();
    QDialog* GetSafeHwnd() const;

    CInputModesManager* m_pManager = nullptr;
    std::vector<CTable*> m_tables;

    // The steps of the controls, for the window and for tests.
    void OnInitDialog();
    void OnSelectMode();
    void OnSave();
    void OnDelete();
    void SetAllTicks(bool on);
    void OnOK();

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
