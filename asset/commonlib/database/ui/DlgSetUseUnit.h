#pragma once

// "设置使用单位": the top unit's code (typed, or picked from the units of
// `unit_sel`), name and nature. OK replaces the top unit in one step while
// `danwei` holds at most that one row; with more rows nothing is written
// (the boxes are disabled when a top unit exists). A refused entry or a
// failed write keeps the dialog open with what was typed.
//
// Controls by object name: "1249" code (editable, sorted list), "1251"
// name, "1556" nature, "1" OK, "2" Cancel.

#include <map>
#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"

class QDialog;
class QWidget;

namespace Tessilon {

class TESSILON_API CDlgSetUseUnit {
public:
    explicit CDlgSetUseUnit(QWidget* parent = nullptr);
    ~CDlgSetUseUnit();
    CDlgSetUseUnit(const CDlgSetUseUnit&) = delete;
    CDlgSetUseUnit& operator=(const CDlgSetUseUnit&) = delete;

    // OnInitDialog, then the dialog; IDOK or IDCANCEL.
    int DoModal();

    bool OnInitDialog();
    // The picked entry "code name" into the code and name boxes.
    void OnCbnSelchangeCode();
    void OnOK();

    QDialog* GetSafeHwnd() const;

private:
    void DoDataExchange(bool save);

    struct Window;
    std::unique_ptr<Window> m_pWindow;
    std::string m_strCode;
    std::string m_strName;
    std::map<std::string, std::string> m_mapUnits;  // offered code to name
};

}  // namespace Tessilon
