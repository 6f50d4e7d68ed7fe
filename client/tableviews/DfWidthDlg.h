#pragma once

// Dialog 135 "行高/列宽": a row height or column width from 1 to 1000
// (edit 1022 with the spin 1029), preset by the caller.

#include <memory>

class QWidget;
class QDialog;

namespace Quarne {

class DfWidthDlg {
public:
    explicit DfWidthDlg(QWidget* parent = nullptr);
    ~DfWidthDlg();
    DfWidthDlg(const DfWidthDlg&) = delete;
    DfWidthDlg& operator=(const DfWidthDlg&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    unsigned m_nValue = 0;

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
