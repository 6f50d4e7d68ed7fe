#pragma once

// The insert dialog "插入": how many rows (or columns) to insert, 1 to
// 100000 (typed in the edit; its spin steps from 1 to 100), and whether
// after the current one (the check box). The client's table views show it
// as dialog 147 and the query views as dialog 154, each with its own
// control numbers and style, which the caller gives. The caller may
// replace the label and check-box texts before DoModal.

#include <memory>
#include <string>

#include "report/ReportExport.h"
#include "report/ui/NumberDialogStyle.h"

class QDialog;
class QWidget;

namespace Report {

class REPORT_API CDlgInputNumber {
public:
    // The object names of the dialog and its controls.
    struct Resources {
        const char* dialog;
        const char* count;   // the edit
        const char* spin;
        const char* label;
        const char* after;   // the check box
    };

    CDlgInputNumber(const Resources& resources, const NumberDialogStyle& style, QWidget* parent = nullptr);
    ~CDlgInputNumber();
    CDlgInputNumber(const CDlgInputNumber&) = delete;
    CDlgInputNumber& operator=(const CDlgInputNumber&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::string m_strLabel = "插入行数:";
    std::string m_strCheck = "在当前行后插入";
    int m_nCount = 1;
    int m_nInsertAfter = 0;

private:
    void OnOK();
    struct Window;
    NumberDialogStyle m_style;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Report
