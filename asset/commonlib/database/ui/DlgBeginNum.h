#pragma once

// "设置起始编号": asks for the first serial number of a new number series,
// at least the lowest number the caller allows and between 1 and 1000000.
// A refused number keeps the dialog open with the focus on the edit.
//
// Controls by object name: "1297" the number (digits only), "1" OK,
// "2" Cancel.

#include <memory>

#include "asset/commonlib/TessilonExport.h"

class QDialog;
class QWidget;

namespace Tessilon {

class TESSILON_API CDlgBeginNum {
public:
    explicit CDlgBeginNum(QWidget* parent = nullptr);
    ~CDlgBeginNum();
    CDlgBeginNum(const CDlgBeginNum&) = delete;
    CDlgBeginNum& operator=(const CDlgBeginNum&) = delete;

    // IDOK (m_nBeginNum holds the number) or IDCANCEL.
    int DoModal();

    // Shows the lowest number as the starting one.
    bool OnInitDialog();
    // Reads and checks the number; closes with OK when it is accepted.
    void OnOK();
    void OnCancel();

    QDialog* GetSafeHwnd() const;

    unsigned m_nBeginNum = 0;
    unsigned m_nMinNum = 1;

private:
    // The edit's number into m_nBeginNum; false after the range message.
    bool DoDataExchange(bool save);

    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Tessilon
