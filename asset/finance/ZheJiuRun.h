#pragma once

// The monthly depreciation run of one catalogue, in four steps. Prepare:
// the workload of the workload-method assets, the assets depreciated for
// the first time, and the statements the month begins with (the
// first-time marks and the month's preparation). Calculate: those
// statements tried inside a transaction that is always rolled back, the
// selection of the assets to depreciate read in it, and each asset
// calculated in the depreciation form by its method's formula into one
// statement line. Ask: assets whose formula failed are named and the user
// decides. Book: the opening statements and the lines go into the
// statement file between "START TRANSACTION;" and "COMMIT;" and the MySQL
// client runs it, so that the month, its first-time marks included, is
// booked whole or not at all, also when the client fails or is killed
// half-way. The statements come from `statement_zj`, the formulas from
// `calc_zj`.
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
namespace Tessilon {
class CProgressDlg;
}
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

    // What a run books for its month, as the steps build it.
    struct Booking {
        std::set<std::string> chosen;      // the first-time assets
        std::vector<std::string> opening;  // statements 0 and 3, filled
        std::vector<std::string> lines;    // one statement line per asset
        int lineCount = 0;
        std::vector<std::string> failed;  // assets whose formula failed
        std::string firstError;           // the engine's first message for them
        // The opening statements, then the lines.
        std::vector<std::string> Statements() const;
        // The statement file's text: the statements between
        // "START TRANSACTION;" and "COMMIT;".
        std::string FileText() const;
    };

    // The whole interactive run; the outcome is told in message boxes.
    void Run();
    // Each step is false when the run stops there (its message shown).
    bool Prepare(Booking& booking);
    bool Calculate(Booking& booking);
    bool Ask(const Booking& booking);
    void Book(const Booking& booking);

    bool InputWorkload();
    bool ChooseFirstEquip(std::set<std::string>& chosen);
    // Adds the first-time statement, filled with the chosen ids, to the
    // booking's opening; false after the message for an id that is no
    // whole number. Throws what reading the statement throws.
    bool SetFirstEquip(const std::set<std::string>& chosen, Booking& booking);

    // The business date clamped into the finance month.
    std::string ClampedDate() const;
    CTable* GetTable() const { return m_pTable.get(); }

    // The chooser template and condition table of a catalogue; "" for none.
    static std::string ChooserTemplate(int catalogue);
    static std::string ConditionTable(int catalogue);

private:
    // "date" (clamped), "startdate" and "enddate" of the month.
    void MonthValues(IProperties& values) const;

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
    std::unique_ptr<Tessilon::CProgressDlg> m_pProgress;  // from Calculate to the end of Book
};
