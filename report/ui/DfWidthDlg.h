#pragma once

// The dialog "行高/列宽": a row height or column width from 1 to 1000 (edit
// 1022 with the spin 1029), preset by the caller. The client's table views
// show it as dialog 135 and the query views as dialog 155, each in its own
// style, which the caller gives.

#include <memory>

#include "report/ReportExport.h"
#include "report/ui/NumberDialogStyle.h"

class QDialog;
class QWidget;

namespace Report {

class REPORT_API DfWidthDlg {
public:
    DfWidthDlg(const char* dialogId, const NumberDialogStyle& style, QWidget* parent = nullptr);
    ~DfWidthDlg();
    DfWidthDlg(const DfWidthDlg&) = delete;
    DfWidthDlg& operator=(const DfWidthDlg&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    unsigned m_nValue = 0;

private:
    void OnOK();
    struct Window;
    NumberDialogStyle m_style;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Report
