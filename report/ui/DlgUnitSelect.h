#pragma once

// Dialog 425 "选择单位" of the query module: the user ticks the units of a
// query in a list or the unit tree, by branches, by a saved plan, by finding
// a key or name, or by a condition evaluated for every unit's data through
// the module's loader. The client has its own dialog of the same design.
//
// Calling protocol: construct, Init, fill m_setSelUnits if some units are to
// be ticked, DoModal; after IDOK m_setSelUnits holds the chosen keys. What
// Init is given stays the caller's and must outlive the dialog.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "report/ReportExport.h"

class CScriptEngine;
class CTable;
class ILoadTableData;
class IUnitManager;
class IUnitTreeBuilder;
class QDialog;
class QWidget;

namespace ZelkorTable {
class DictionFactory;
}

namespace Report {

class CUnitSelectCore;
class CUnitSelectPanel;

class REPORT_API CDlgUnitSelect {
public:
    explicit CDlgUnitSelect(QWidget* parent = nullptr);
    virtual ~CDlgUnitSelect();
    CDlgUnitSelect(const CDlgUnitSelect&) = delete;
    CDlgUnitSelect& operator=(const CDlgUnitSelect&) = delete;

    // The tables must not be empty: the query refers to the first one.
    void Init(const std::string& taskDir, const std::vector<CTable*>& tables, IUnitTreeBuilder* builder,
              ZelkorTable::DictionFactory* dictions, ILoadTableData* loader, CScriptEngine* engine,
              IUnitManager* unitManager);
    int DoModal();
    // The dialog window (object name "425"); null outside DoModal.
    QDialog* GetSafeHwnd() const { return m_pDialog; }

    std::set<std::string> m_setSelUnits;

protected:
    virtual bool OnInitDialog();
    void OnBtnCondition();
    void OnBtnQuery();

private:
    QWidget* m_pParent;
    std::string m_strTaskDir;
    std::vector<CTable*> m_tables;
    IUnitTreeBuilder* m_pUnitTreeBuilder = nullptr;
    ZelkorTable::DictionFactory* m_pDictionFactory = nullptr;
    ILoadTableData* m_pLoader = nullptr;
    CScriptEngine* m_pScriptEngine = nullptr;
    IUnitManager* m_pUnitManager = nullptr;
    std::unique_ptr<CUnitSelectCore> m_pCore;
    std::unique_ptr<CUnitSelectPanel> m_pPanel;
    QDialog* m_pDialog = nullptr;
};

}  // namespace Report
