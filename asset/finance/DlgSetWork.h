#pragma once

// "设置工作量": the workload of the month of each workload-method asset,
// typed into the template's column 5, checked by the template's audit
// script and, after "您是否确定折旧", written in one transaction. OK lets
// the monthly run go on; a failed save keeps the dialog open with the
// typed values, so the run never books a workload the user did not mean.
//
// Controls by object name: the dialog "132", the grid "5000", "1" 确定,
// "2" 取消, "1000" 打印 (does nothing).

#include <memory>
#include <set>
#include <string>

#include <QDialog>

#include "asset/finance/FinanceExport.h"
#include "table/CellModeGuard.h"
#include "table/xml/TaskScript.h"

class CTable;
class CTableEditWnd;
class IProperties;
class ScriptEngineHelper;
class TableModel_SZJGZL;
class TableScriptEngineFactory;

namespace mysqlpp {
class Connection;
}
namespace ZelkorTable {
class DictionFactory;
class TableModel;
}
namespace Tessilon {
class QuellixCellEditorFactory;
}

class FINANCE_API CDlgSetWork : public QDialog {
public:
    explicit CDlgSetWork(QWidget* parent = nullptr);
    ~CDlgSetWork() override;
    CDlgSetWork(const CDlgSetWork&) = delete;
    CDlgSetWork& operator=(const CDlgSetWork&) = delete;

    virtual void Init(const std::set<std::string>& ids, IProperties* properties, mysqlpp::Connection* connection,
                      ZelkorTable::DictionFactory* dictions);
    // True when the audit found neither errors nor warnings.
    virtual bool CheckInput();

    // Sets the table up and shows the dialog maximised; false when the
    // template or the grid is missing (the dialog then shows no table).
    bool OnInitDialog();
    int DoModal();
    void OnOK();

    CTable* GetTable() const { return m_pTable; }
    ZelkorTable::TableModel* GetModel() const;
    // The template the dialog asks for.
    std::string TemplateName() const;

private:
    CellModeGuard m_display{-1, 2};
    std::unique_ptr<CTableEditWnd> m_pGrid;
    CTable* m_pTable = nullptr;  // the factory's
    CTaskScript m_script;
    std::unique_ptr<TableScriptEngineFactory> m_pFactory;
    std::unique_ptr<ScriptEngineHelper> m_pHelper;
    std::unique_ptr<TableModel_SZJGZL> m_pOwnModel;  // when none was registered
    IProperties* m_pProperties = nullptr;
    ZelkorTable::DictionFactory* m_pDictions = nullptr;
    mysqlpp::Connection* m_pConnection = nullptr;
    std::set<std::string> m_ids;
};
