/*
 * Turns the compiler's float-row keys into tables and rows, and the result decides how records are
 * fed to the fill. If at least one key resolves, the float source is used. Otherwise a plain unit
 * source is used, which may read cells directly when no template runs its own JavaScript. The
 * template, scripts and condition are then gathered into one report template and filled in a
 * single pass.
 */
#include "query/ExecuteQuery.h"

#include <algorithm>
#include <memory>

#include "query/ScriptFloatReportDataSource.h"
#include "query/ScriptReportDataSource.h"
#include "report/script/ScriptFhHelper.h"
#include "report/ui/ProgressCallbackDialog.h"
#include "report/unit/IUnitManager.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ReportTemplate.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

namespace {

// A row number of a float-row key: a whole decimal number of int range.
bool ParseKeyRow(const std::string& text, int& row)
{
    // Nine digits at most keep std::stoi within int: "999999999" fits, while a longer text such as
    // "2147483648" would throw. Signs and blanks fail the digit test; leading zeros pass, so "007"
    // gives 7.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    row = std::stoi(text);
    return true;
}

// The suite's in-table calculation script of a table, without adding an
// entry for a table that has none.
std::string CalcScriptOf(const CTaskScript& script, const CTable* table)
{
    const auto& scripts = script.getCalcScripts();
    const auto found = scripts.find(CTaskScript::TableKey(table->GetTableID().c_str()));
    return found == scripts.end() ? std::string() : found->second;
}

} // namespace

// The table list is copied, so later changes to the caller's vector are not seen here, but the
// tables it points to are shared.
CExecuteQuery::CExecuteQuery(std::vector<CTable*>& tables, IUnitManager* unitManager,
    CScriptDataSource* dataSource, CScriptEngine* engine)
    : m_tables(tables), m_pUnitManager(unitManager), m_pDataSource(dataSource), m_pEngine(engine)
{
}

CExecuteQuery::~CExecuteQuery() = default;

void CExecuteQuery::ParseFloatTables(const std::set<std::string>& floatKeys, std::list<CTable*>& floatTables,
    std::map<CTable*, std::vector<int>>& floatRows)
{
    std::map<CTable*, std::set<int>> rowsOf;
    for (const std::string& key : floatKeys) {
        const std::size_t bar = key.find('|');
        // A key needs a table ID before the bar: "T1|12" gives table "T1" and row 12, while "|12"
        // and "T1" are skipped.
        if (bar == std::string::npos || bar == 0)
            continue;
        int row = 0;
        if (!ParseKeyRow(key.substr(bar + 1), row))
            continue;
        // The int set sorts by number and drops repeats: "T1|10" comes before "T1|2" as text, yet
        // the rows come out as 2, 10.
        if (CTable* table = CScriptFhHelper::GetTableByID(m_tables, key.substr(0, bar).c_str()))
            rowsOf[table].insert(row);
    }
    // The executor's table order decides the order of records in a unit.
    for (CTable* table : m_tables) {
        const auto found = rowsOf.find(table);
        // The second test keeps a table that occurs twice in the list from being added twice.
        if (found == rowsOf.end() || floatRows.count(table))
            continue;
        floatTables.push_back(table);
        floatRows[table] = std::vector<int>(found->second.begin(), found->second.end());
    }
}

std::vector<CTable*> CExecuteQuery::Execute(const std::vector<CTable*>& templates, const char* condition,
    CTaskScript* script, std::set<std::string>& floatKeys, Properties& properties,
    std::vector<std::string>* units)
{
    Report::ProgressCallbackDialog progress("查询");
    progress.DisableCancel();

    std::list<CTable*> floatTables;
    std::map<CTable*, std::vector<int>> floatRows;
    ParseFloatTables(floatKeys, floatTables, floatRows);

    // Without given units and without a unit manager the list stays empty.
    std::vector<std::string> unitList;
    if (units && !units->empty())
        unitList = *units;
    else if (m_pUnitManager)
        m_pUnitManager->GetAllUnits(unitList);

    std::unique_ptr<ReportDataSource> source;
    // The float source gets the addresses of locals declared before it, which are therefore
    // destroyed after it.
    if (!floatTables.empty())
        source = std::make_unique<ScriptFloatReportDataSource>(m_pEngine, m_pDataSource, &unitList, &floatTables,
            &floatRows);
    else {
        // This local hides the units parameter; unitList is moved into it and must not be read
        // afterwards.
        auto units = std::make_unique<ScriptReportDataSource>(m_pDataSource, std::move(unitList));
        // Compiled formulas only read; a "Script" table's own JavaScript may
        // do anything between two reads, so every script then runs.
        const bool formulasOnly = std::none_of(templates.begin(), templates.end(), [](const CTable* table) {
            // A table without the property counts as "Formula".
            return table && table->GetProperties()->GetString("CalcEngine", "Formula") == "Script";
        });
        if (formulasOnly)
            units->SetDirectFields(m_tables, m_pEngine);
        source = std::move(units);
    }

    ReportTemplate reportTemplate;
    reportTemplate.SetProperties(&properties);
    if (script) {
        reportTemplate.SetCommonScript(script->getCommonScript().c_str());
        reportTemplate.SetCommonCalcScript(script->getCalcScript(nullptr).c_str());
    }
    reportTemplate.SetTemplates(std::vector<const CTable*>(templates.begin(), templates.end()));
    const char* conditionText = condition ? condition : "";
    for (const CTable* table : templates) {
        reportTemplate.SetTemplateCondition(table, conditionText);
        if (script)
            reportTemplate.SetTemplateCalcScript(table, CalcScriptOf(*script, table).c_str());
    }

    std::vector<CTable*> results;
    {
        // The block ends the report engine before the results are changed; everything handed to it
        // is declared outside and outlives it.
        JsReportEngine engine(m_pEngine);
        engine.SetProgressCallback(&progress);
        results = engine.FillReport(&reportTemplate, source.get());
    }
    for (CTable* table : results) {
        table->SetShowHiddenRowCol(false);
        table->SetDesignMode(true);
    }
    return results;
}
