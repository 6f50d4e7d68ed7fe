#pragma once

// "折旧计算...": the modeless calculation sheet over the depreciation form
// "资产折旧". The user types an asset's values; "计算" runs the formula of
// the method in the "FDZJFS" cell and the form's calculation scripts. The
// residual rate ("CZL") and value ("CZ") follow each other while typed,
// against the original value ("YZ"). "自定义" opens the formula editor and
// reads the formulas again afterwards. Nothing is written to the database.
// "关闭" hides the sheet; it comes back with the values last typed.
//
// Controls by object name: the dialog "144", the grid "5002", "1" 计算,
// "2" 关闭, "1027" 自定义.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>

#include "asset/finance/FinanceExport.h"
#include "asset/finance/ZheJiuFormulaSet.h"
#include "table/TableEventListener.h"
#include "table/xml/TaskScript.h"

class CTable;
class IProperties;
class QPushButton;
class ScriptEngineHelper;
class TableScriptEngineFactory;

namespace mysqlpp {
class Connection;
}
namespace ZelkorTable {
class DictionFactory;
}
namespace Tessilon {
class CToolTipTableWnd;
}

class FINANCE_API CDlgZhejiuCalc : public QDialog, public ZelkorTable::TableEventListener {
public:
    using Methods = std::vector<std::pair<std::string, std::string>>;

    explicit CDlgZhejiuCalc(QWidget* parent = nullptr);
    ~CDlgZhejiuCalc() override;
    CDlgZhejiuCalc(const CDlgZhejiuCalc&) = delete;
    CDlgZhejiuCalc& operator=(const CDlgZhejiuCalc&) = delete;

    // Loads the form, the method list, the scripts and the formulas; false
    // when the form has no table (the sheet then touches no table).
    bool Init(IProperties* properties, mysqlpp::Connection* connection, ZelkorTable::DictionFactory* dictions,
              int catalogue);
    // Shows the table in the grid; false without a table.
    bool OnInitDialog();

    // "计算".
    void OnOK();
    void OnCustomFormula();
    void OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event) override;

    CTable* GetTable() const { return m_pTable; }
    const Methods& GetMethods() const { return m_methods; }
    bool IsInitialised() const { return m_bInit; }

private:
    void Calculate();
    void Repaint();
    bool FieldCell(const char* field, int& row, int& col) const;

    CTable* m_pTable = nullptr;  // the factory's
    CTaskScript m_script;
    std::unique_ptr<Tessilon::CToolTipTableWnd> m_pGrid;
    std::unique_ptr<TableScriptEngineFactory> m_pFactory;
    CZheJiuFormulaSet m_formulas;
    std::unique_ptr<ScriptEngineHelper> m_pHelper;
    Methods m_methods;
    int m_nCatalogue = 0;
    ZelkorTable::DictionFactory* m_pDictions = nullptr;
    mysqlpp::Connection* m_pConnection = nullptr;
    QPushButton* m_pCalc = nullptr;
    QPushButton* m_pCustom = nullptr;
    bool m_bInit = false;
};
