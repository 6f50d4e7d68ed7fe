// "执行查询" (40494): the shown template compiled, executed over the chosen
// units of the current period and handed to a new result window, which
// the host opens in answer to message 1725. Only a result document takes
// the result tables; without one they are freed and the user is told.
#include "query/design/QueryDesignDoc.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/MessageSink.h"
#include "table/CellModeGuard.h"
#include "query/CompileTemplate.h"
#include "query/ExecuteQuery.h"
#include "query/IndicatorTable.h"
#include "query/QueryHost.h"
#include "query/QueryParam.h"
#include "query/QueryResultDoc.h"
#include "query/QueryTemplateFormat.h"
#include "query/TaskLoading.h"
#include "query/design/QueryTemplateEntry.h"
#include "query/ui/DlgAdvQueryProperty.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace Query {

namespace {

// Tables of a run that nobody took yet.
struct RunTables {
    RunTables() = default;
    // Frees whatever was not released, so every early return of a run cleans up without code of
    // its own.
    ~RunTables() { Free(); }
    // Copying is ruled out because two holders would delete the same tables.
    RunTables(const RunTables&) = delete;
    RunTables& operator=(const RunTables&) = delete;
    void Free()
    {
        for (CTable* table : tables)
            delete table;
        tables.clear();
    }
    // Leaves the list empty, so the destructor no longer touches the tables handed out.
    std::vector<CTable*> Release() { return std::exchange(tables, {}); }
    std::vector<CTable*> tables;
};

bool RunFlag(const Properties& settings, const char* key, bool absent)
{
    return settings.GetBool(key, absent);
}

}  // namespace

// Compiles the shown tables into tables of the run, executes those, asks the host for a result
// window and gives it the results. The template's own tables stay in design mode, since only the
// compiled and result tables are switched out of it.
void CQueryDesignDoc::OnQuery()
{
    CQueryParam* env = g_pQueryParam;
    if (!env || !m_pTaskLoading || !GetTable() || !IsCurTemplate())
        return;
    const int kind = GetKind();
    if (kind == QueryTemplateFormat::KIND_MULTIDIMENSIONAL) {
        // Every table is asked before anything is compiled. Refusing one stops the run, but
        // answers already given for earlier tables stay in those tables.
        for (CTable* table : m_tables)
            if (!AskQueryProperties(table))
                return;
    }

    // Lives outside the block below, so the results survive the return to the former drawing mode.
    RunTables results;
    CQueryResultDoc* resultDoc = nullptr;
    {
        // Cells show their contents for the run; the mode comes back on every
        // path out of it.
        CellModeGuard display(0, -1);
        const std::vector<CTable*> tasks = env->GetTables();
        CCompileTemplate compiler(tasks);
        RunTables compiled;
        std::set<std::string> floatKeys;
        (void)compiler.Compile(m_tables, kind, compiled.tables, floatKeys);
        for (CTable* table : compiled.tables)
            table->SetDesignMode(false);

        CQueryTemplateEntry* entry = GetEntry(m_strCurKey);
        // The entry's settings and script come before the document's own. Both are copied, so the
        // run does not work on the stored ones.
        Properties settings = entry ? entry->settings : m_config;
        CTaskScript script = entry ? entry->script : m_script;
        std::vector<CTable*> taskTables = tasks;
        CExecuteQuery executor(taskTables, env->GetUnitManager(), m_pTaskLoading->GetDataSource(),
                               m_pTaskLoading->GetScriptEngine());
        std::string condition = settings.GetString(QueryTemplateFormat::KEY_CONDITION, "");
        if (!condition.empty())
            (void)compiler.CompileLogicExpr(condition);
        // Taken from a set, so the units arrive sorted and without duplicates.
        std::vector<std::string> units(m_setUnits.begin(), m_setUnits.end());
        results.tables = executor.Execute(compiled.tables, condition.c_str(), &script, floatKeys, settings, &units);
        // The compiled tables are needed only up to Execute and are freed before the result window
        // opens.
        compiled.Free();

        // The run's dictionaries: the host may point the environment at its
        // own while it opens the result window.
        ZelkorTable::DictionFactory* dictions = env->GetDictFactory();
        if (IQueryHost* host = env->GetHost()) {
            (void)host->SendMessage(IQueryHost::WM_QUERY_RESULT, 0, 0);
            // The cast gives null when the active document is none or of another kind. The results
            // then stay with RunTables, which frees them on return.
            resultDoc = dynamic_cast<CQueryResultDoc*>(host->GetActiveQueryDocument());
        }
        for (CTable* table : results.tables) {
            table->SetDesignMode(false);
            table->SetDictionFactory(dictions);
        }
    }
    if (!resultDoc) {
        MessageBox("无法打开查询结果窗口!", "", MB_ICONSTOP);
        return;
    }
    // Has to be read before Release, which empties the list.
    const bool any = !results.tables.empty();
    // Ownership of the tables passes to the result document here.
    resultDoc->SetTables(results.Release());
    if (any) {
        resultDoc->UpdateAllViews(HINT_TABLES);
        resultDoc->UpdateAllViews(HINT_SELECTION);
    }
}

bool CQueryDesignDoc::AskQueryProperties(CTable* table)
{
    if (!table)
        return false;
    // All changes go into a copy that is written back only at the end, so a cancel leaves the
    // table as it was.
    Properties working = *table->GetProperties();
    // A table marked this way goes through without a dialog and also skips the row check below.
    if (working.GetString("neverprompt", "") == "true")
        return true;
    if (table->GetInnerRowCount() != 1) {
        MessageBox("模板的行数不为1,不符合要求!", "", MB_ICONSTOP);
        return false;
    }
    const int columns = table->GetColumnCount();
    CDlgAdvQueryProperty dialog(m_pDialogParent);
    dialog.m_nTotalScalar = working.GetInt("totalscalar", 1);
    dialog.m_nHoriScalar = working.GetInt("horiscalar", 1);
    dialog.m_bNeedSum = RunFlag(working, "needsum", true);
    dialog.m_bSumOnTop = RunFlag(working, "sumontop", false);
    dialog.m_bIndent = RunFlag(working, "indent", false);
    dialog.SetColCount(columns);
    if (dialog.DoModal() != IDOK)
        return false;

    // Flags are stored as text, and the test for "neverprompt" above relies on exactly "true".
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    working.SetString("advancedquery", "true");
    working.SetInt("totalscalar", dialog.m_nTotalScalar);
    working.SetInt("horiscalar", dialog.m_nHoriScalar);
    working.SetString("needsum", flag(dialog.m_bNeedSum));
    working.SetString("sumontop", flag(dialog.m_bSumOnTop));
    working.SetString("indent", flag(dialog.m_bIndent));
    working.SetString("neverprompt", flag(dialog.m_bNeverPrompt));

    const std::vector<CTable*> tasks = g_pQueryParam ? g_pQueryParam->GetTables() : std::vector<CTable*>();
    std::string guideline;
    // Only columns behind the total ones count: with 5 columns and a total scalar of 2, columns 2,
    // 3 and 4 are looked at. A negative value starts at 0.
    for (int col = std::max(0, dialog.m_nTotalScalar); col < columns; ++col) {
        const std::string text = table->GetCell(0, col).GetText();
        // A cell whose text matches no indicator of the task tables adds nothing to the guideline.
        if (const CCell* indicator = FindIndicatorCell(text.c_str(), tasks)) {
            const std::string description = indicator->GetDescription();
            guideline += (description.empty() ? text : description) + ".";
        }
    }
    // Drops the separator behind the last part, so "A.B." becomes "A.B"; dots that end the last
    // description itself go too.
    while (!guideline.empty() && guideline.back() == '.')
        guideline.pop_back();
    working.SetString("guideline", guideline.c_str());

    table->SetProperties(working);
    table->SetTableDataModified(true);
    // Colours the columns by role: with a total scalar of 2, columns 0 and 1 get fill 2 and the
    // rest 0, which also clears the marks of an earlier choice.
    for (int col = 0; col < columns; ++col)
        ReportEngine::SetCellFill(&table->GetCell(0, col), col < dialog.m_nTotalScalar ? 2 : 0);
    return true;
}

}  // namespace Query
