#pragma once

// The two dialogs of print schemes.
//
// CDlgAddPrintSet, dialog 7261 "打印方案": asks the name of a new scheme
// (edit 1047), trimmed; an empty name is refused with "打印方案不能为空".
//
// CDlgSelPrintSet, dialog 175 "请选择一个打印方案": lists the names of the
// caller's schemes (list 1088, sorted) with the first one that begins with
// the preset name selected; OK without a selection says "请您选择一个打印方案".

#include <memory>
#include <set>
#include <string>

class QWidget;
class QDialog;

namespace Quarne {

class CDlgAddPrintSet {
public:
    explicit CDlgAddPrintSet(QWidget* parent = nullptr);
    ~CDlgAddPrintSet();
    CDlgAddPrintSet(const CDlgAddPrintSet&) = delete;
    CDlgAddPrintSet& operator=(const CDlgAddPrintSet&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::string m_strName;

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

class CDlgSelPrintSet {
public:
    explicit CDlgSelPrintSet(QWidget* parent = nullptr);
    ~CDlgSelPrintSet();
    CDlgSelPrintSet(const CDlgSelPrintSet&) = delete;
    CDlgSelPrintSet& operator=(const CDlgSelPrintSet&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    // In: the current scheme; out: the one chosen.
    std::string m_strPrintSet;
    // The caller's scheme names (not owned); none: an empty list.
    const std::set<std::string>* m_pPrintSets = nullptr;

private:
    bool OnInitDialog();
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
