#pragma once

// The dialogs that list the saved plans, to pick one or delete some.
//
// CDlgSelectDefine, dialog 559 "选择方案": the unit plans of
// "unitselect.properties" in the task folder m_strDocPath. Deleting changes
// only the dialog's copy; OK saves it and gives the chosen plan's units in
// m_units (none without a selection), Cancel drops the deletions.
//
// CDlgSelectFormulaDefine, dialog 2006 "选择公式方案": the formula plans of the
// caller's "formulaselect.properties" (m_pConfig). Deleting saves at once; OK
// needs a selected plan and gives its name in m_strName.
//
// A double click on a plan is OK.

#include <memory>
#include <string>
#include <vector>

#include "report/ReportExport.h"

class Config;
class QDialog;
class QWidget;

namespace Report {

class REPORT_API CDlgSelectDefine {
public:
    explicit CDlgSelectDefine(QWidget* parent = nullptr);
    virtual ~CDlgSelectDefine();
    CDlgSelectDefine(const CDlgSelectDefine&) = delete;
    CDlgSelectDefine& operator=(const CDlgSelectDefine&) = delete;

    void SetDocPath(const char* path) { m_strDocPath = path ? path : ""; }
    int DoModal();
    // The dialog window (object name "559").
    QDialog* GetSafeHwnd() const;

    std::string m_strDocPath;
    std::vector<std::string> m_units;

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();
    void OnBnClickedButtonDel();
    void OnNMDblclkList1();

private:
    struct Window;
    std::unique_ptr<Config> m_config;
    std::unique_ptr<Window> m_pWindow;
};

class REPORT_API CDlgSelectFormulaDefine {
public:
    explicit CDlgSelectFormulaDefine(QWidget* parent = nullptr);
    virtual ~CDlgSelectFormulaDefine();
    CDlgSelectFormulaDefine(const CDlgSelectFormulaDefine&) = delete;
    CDlgSelectFormulaDefine& operator=(const CDlgSelectFormulaDefine&) = delete;

    int DoModal();
    // The dialog window (object name "2006").
    QDialog* GetSafeHwnd() const;

    std::string m_strName;
    Config* m_pConfig = nullptr;

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();
    void OnBnClickedButtonDel();
    void OnNMDblclkList1();

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Report
