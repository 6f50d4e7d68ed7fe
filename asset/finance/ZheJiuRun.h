#pragma once

// The monthly depreciation run of one catalogue: the workload of the
// workload-method assets, the assets depreciated for the first time, the
// month's preparation statement, the selection of the assets to
// depreciate, each one calculated in the depreciation form by its method's
// formula and written as one statement line, and the statement file run
// by the MySQL client inside one transaction, so that the month is booked
// whole or not at all. The statements come from `statement_zj`, the
// formulas from `calc_zj`.
//
// The run calculates in a copy of the cached form that it owns: the
// calculation sheet shows the cached table, and neither its values nor its
// engine are touched by a run.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "asset/finance/FinanceExport.h"
#include "asset/finance/ZheJiuFormulaSet.h"
#include "table/xml/TaskScript.h"

class CTable;
class ICloseAccountDate;
class IProperties;
class IUnit;
class ScriptEngineHelper;
class TableModel_ZheJiu;
class TableScriptEngineFactory;

namespace mysqlpp {
class Connection;
}
namespace ZelkorTable {
class DictionFactory;
}

class FINANCE_API CZheJiuRun {
public:
    explicit CZheJiuRun(int catalogue);
    ~CZheJiuRun();
    CZheJiuRun(const CZheJiuRun&) = delete;
    CZheJiuRun& operator=(const CZheJiuRun&) = delete;

    // False when the form "资产折旧" yields no table (silently) or the
    // per-asset statement cannot be read (after its message).
    bool Init(IProperties* properties, mysqlpp::Connection* connection, ZelkorTable::DictionFactory* dictions,
              IUnit* units, ICloseAccountDate* month);
    // The whole interactive run; the outcome is told in message boxes.
    void Run();

    bool InputWorkload();
    bool ChooseFirstEquip(std::set<std::string>& chosen);
    void SetFirstEquip(const std::set<std::string>& chosen);

    // The business date clamped into the finance month.
    std::string ClampedDate() const;
    CTable* GetTable() const { return m_pTable.get(); }
    // What the statement file held at the end of the last Run, when asked
    // to keep it ("" when none was written); the file itself is gone.
    void SetKeepStatements(bool keep) { m_bKeep = keep; }
    const std::string& GetLastStatements() const { return m_strLastStatements; }
    // Whether Run hands the file to the MySQL client (benchmarks turn it
    // off to time the rest alone).
    void SetExecute(bool execute) { m_bExecute = execute; }

    // The chooser template and condition table of a catalogue; "" for none.
    static std::string ChooserTemplate(int catalogue);
    static std::string ConditionTable(int catalogue);

private:
    std::string m_strDate;
    int m_nCatalogue;
    std::unique_ptr<CTable> m_pTable;  // a copy of the cached form
    CTaskScript m_script;
    std::unique_ptr<TableScriptEngineFactory> m_pFactory;
    CZheJiuFormulaSet m_formulas;
    std::unique_ptr<ScriptEngineHelper> m_pHelper;
    mysqlpp::Connection* m_pConnection = nullptr;
    std::unique_ptr<TableModel_ZheJiu> m_pModel;
    IProperties* m_pProperties = nullptr;
    ZelkorTable::DictionFactory* m_pDictions = nullptr;
    ICloseAccountDate* m_pMonth = nullptr;
    IUnit* m_pUnits = nullptr;
    std::string m_strLastStatements;
    bool m_bExecute = true;
    bool m_bKeep = false;
};
