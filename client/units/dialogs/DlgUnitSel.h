#pragma once

// The unit selection dialog 424 "选择单位" of the task's batch commands: the
// user ticks units in a list or the unit tree, by branches, by a saved plan,
// by finding a key or name, or by a condition evaluated for every unit; the
// chosen units' data can be deleted or cleared there and a unit's parent
// code changed. The caller reads the chosen keys after IDOK.
//
// The dialog works on the task document it is given, or else on the
// program's open task.

#include <memory>
#include <set>
#include <string>

class CQuorbinDoc;
class IUnitTreeBuilder;
class QDialog;
class QWidget;

namespace Report {
class CUnitSelectCore;
class CUnitSelectPanel;
}  // namespace Report

class CDlgUnitSel {
public:
    explicit CDlgUnitSel(QWidget* parent = nullptr);
    ~CDlgUnitSel();
    CDlgUnitSel(const CDlgUnitSel&) = delete;
    CDlgUnitSel& operator=(const CDlgUnitSel&) = delete;

    // The builder shown (not owned, never null when shown) and the chosen
    // unit keys, in and out.
    IUnitTreeBuilder* m_pUnitTreeBuilder = nullptr;
    std::set<std::string> m_setSelUnits;
    // At IDOK: the parent of the unit current in the dialog's tree (empty
    // without one, or after Cancel).
    std::string m_strParentCode;
    // The task document; null takes the program's open task.
    CQuorbinDoc* m_pDocument = nullptr;
    // The names some callers use for the first two members.
    IUnitTreeBuilder*& builder = m_pUnitTreeBuilder;
    std::set<std::string>& selUnits = m_setSelUnits;

    // When set, answers DoModal in place of the window (tests script the
    // callers with it; the program never sets it).
    inline static int (*s_pRunner)(CDlgUnitSel& dialog) = nullptr;
    // The program's open task, for callers that name no document (the
    // application sets it).
    inline static CQuorbinDoc* (*s_pOpenTask)() = nullptr;
    int DoModal();
    // The dialog window (object name "424"); null outside DoModal.
    QDialog* GetSafeHwnd() const { return m_pDialog; }
    Report::CUnitSelectPanel* Panel() const { return m_pPanel.get(); }

    void OnBtnCondition();
    void OnBtnQuery();
    void OnBtnDelete();
    void OnBtnClearData();
    void OnChangeParentcode();

private:
    CQuorbinDoc* Document() const;
    void OnInitDialog();
    void Rebuild();
    // The parent of the tree's current unit.
    std::string CurrentTreeParent() const;

    QWidget* m_pParent;
    QDialog* m_pDialog = nullptr;
    std::unique_ptr<Report::CUnitSelectCore> m_pCore;
    std::unique_ptr<Report::CUnitSelectPanel> m_pPanel;
};
