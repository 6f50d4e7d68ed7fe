#pragma once

// The dialogs that ask for the name of a new plan.
//
// CDlgSaveDefine, dialog 558 "保存选择方案": saves the units of m_units under
// the name typed in "unitselect.properties" of the task folder m_strDocPath.
//
// CDlgSaveFormulaDefine, dialog 2005 "保存新的公式选择方案": only asks for the
// name of a formula plan in the caller's "formulaselect.properties"
// (m_pConfig, attached by the caller); after IDOK the caller writes it.
//
// Both propose "方案%d" with the number of plans plus one, and refuse an
// empty name, a name the file cannot keep and a name already defined, staying
// open with the name.

#include <memory>
#include <string>
#include <vector>

#include "report/ReportExport.h"

class Config;
class QDialog;
class QWidget;

namespace Report {

class REPORT_API CDlgSaveDefine {
public:
    explicit CDlgSaveDefine(QWidget* parent = nullptr);
    virtual ~CDlgSaveDefine();
    CDlgSaveDefine(const CDlgSaveDefine&) = delete;
    CDlgSaveDefine& operator=(const CDlgSaveDefine&) = delete;

    void SetDocPath(const char* path) { m_strDocPath = path ? path : ""; }
    int DoModal();
    // The dialog window (object name "558").
    QDialog* GetSafeHwnd() const;

    std::vector<std::string> m_units;
    std::string m_strDocPath;

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();

private:
    struct Window;
    std::unique_ptr<Config> m_config;
    std::unique_ptr<Window> m_pWindow;
};

class REPORT_API CDlgSaveFormulaDefine {
public:
    explicit CDlgSaveFormulaDefine(QWidget* parent = nullptr);
    virtual ~CDlgSaveFormulaDefine();
    CDlgSaveFormulaDefine(const CDlgSaveFormulaDefine&) = delete;
    CDlgSaveFormulaDefine& operator=(const CDlgSaveFormulaDefine&) = delete;

    int DoModal();
    // The dialog window (object name "2005").
    QDialog* GetSafeHwnd() const;

    std::string m_strName;
    Config* m_pConfig = nullptr;

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Report
