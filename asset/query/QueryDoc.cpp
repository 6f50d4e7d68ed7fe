/*
 * Runs a stored query over the host's MySQL connection and holds the tables it yields.
 * OnNewDocument loads the condition names by query id. RunQuery then loads the templates, makes
 * one result slot for each and fills the slots through RunTable: either all of them, followed by
 * the calculation scripts, or the first alone, with SelectTable filling the others as they are
 * chosen. In such a run m_vecTemplates and m_vecResults share their indexes, and m_nCurrent is -1
 * while no table is current.
 */
#include "asset/query/QueryDoc.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include <mysql++/mysql++.h>

#include "asset/common/ScriptEngineHelper.h"
#include "asset/commonlib/ProgressCallbackDialog.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MySqlQueryTableFactory.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/grid/QuellixCellRendererFactory.h"
#include "asset/query/KestruneHost.h"
#include "asset/query/QueryCatalagTreeBuilder.h"
#include "asset/query/QueryErrors.h"
#include "asset/query/QueryStatement.h"
#include "platform/ui/MessageSink.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ReportTemplate.h"
#include "reportengine/ReportUtil.h"
#include "reportengine/mysql/CScriptMysqlppEngine.h"
#include "reportengine/mysql/MysqlQueryRows.h"
#include "reportengine/mysql/MysqlppReportDatasource.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "table/Table.h"

namespace Kestrune {

namespace {

constexpr const char* kParameterError = "查询参数错误， 请与供应商联系";

void IgnoreScriptErrors(JSContext*, const char*, const ScriptErrorReport*) {}

// The fill's scripts report nothing; the host's reporter is back once the
// fill ends, however it ends.
class QuietScriptErrors {
public:
    // The initializer list reads the current reporter before the body replaces it, so the
    // destructor has the right one to put back.
    QuietScriptErrors() : m_previous(CScriptEngine::GetErrorReporter())
    {
        CScriptEngine::SetErrorReporter(IgnoreScriptErrors);
    }
    ~QuietScriptErrors() { CScriptEngine::SetErrorReporter(m_previous); }
    QuietScriptErrors(const QuietScriptErrors&) = delete;
    QuietScriptErrors& operator=(const QuietScriptErrors&) = delete;

private:
    ScriptErrorReporter m_previous;
};

}  // namespace

namespace {

// A query id as the condition names store it: blanks removed, a decimal
// point followed only by zeros accepted; anything else is a conversion error.
long long QueryIdOf(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    const std::size_t point = digits.find('.');
    // "12.00" and "12." both become "12", since the search past the point meets nothing but zeros
    // or the end; "12.50" keeps its point and is left for conv to refuse.
    if (point != std::string::npos && digits.find_first_not_of('0', point + 1) == std::string::npos)
        digits.erase(point);
    return mysqlpp::String(digits).conv<long long>(0LL);
}

// Whether the suite holds a script of any kind, which the calculation pass
// compiles (its errors reported) or runs. The fill asks the suite for each
// table's scripts, which leaves an empty entry for a table without one.
bool HasScripts(CTaskScript& script)
{
    const auto anyText = [](const CTaskScript::TableScripts& scripts) {
        return std::any_of(scripts.begin(), scripts.end(), [](const auto& entry) { return !entry.second.empty(); });
    };
    return !script.getCommonScript().empty() || !script.getCalcScript(nullptr).empty() ||
           !script.getAuditScript(nullptr).empty() || anyText(script.getCalcScripts()) ||
           anyText(script.getAuditScripts());
}

}  // namespace

CQueryDoc::CQueryDoc(MysqlKestruneParam* host) : m_pHost(host), m_pBuilder(std::make_unique<QueryCatalagTreeBuilder>())
{
    AddCommands();
}

void CQueryDoc::SetTitle(const std::string& title)
{
    m_strTitle = title;
    UpdateAllViews(3);
}

void CQueryDoc::SetTitleFromPath(const std::string& path)
{
    SetTitle(std::filesystem::path(path).filename().string());
}

void CQueryDoc::UpdateAllViews(int hint)
{
    // A document without a window may have no callback set, and calling an empty std::function
    // throws std::bad_function_call.
    if (m_viewUpdate)
        m_viewUpdate(hint);
}

bool CQueryDoc::OnNewDocument()
{
    Properties host;
    if (m_pHost)
        m_pHost->GetContextProperties(&host);
    // A null host leaves the properties empty, so the default true holds and the test below
    // reports the missing host. With "query" off no names are loaded and no connection is needed.
    if (!host.GetBool("query", true))
        return true;
    if (!m_pHost || !m_pHost->m_pConnection) {
        MessageBox(kParameterError, {}, MB_OK | MB_ICONERROR);
        return false;
    }
    try {
        mysqlpp::Connection* connection = m_pHost->m_pConnection;
        mysqlpp::Query setting = connection->query("SELECT ids FROM query_setting WHERE type = %0q");
        setting.parse();
        mysqlpp::StoreQueryResult rows = setting.store(mysqlpp::SQLTypeAdapter(host.GetString("querytype", "0")));
        if (rows.num_rows() == 0) {
            MessageBox(kParameterError, {}, MB_OK | MB_ICONERROR);
            return false;
        }
        const std::string ids = rows[0][0].is_null() ? std::string() : std::string(rows[0][0].data(), rows[0][0].length());
        // The ids enter as numbers the module converted itself.
        std::string list;
        std::size_t start = 0;
        // Walks the comma-separated pieces: "3, 7.0,,12" gives "3", " 7.0", an empty one and "12",
        // hence the list "3,7,12". The last piece has no comma, so its end is the text's length
        // and start moves one past it, which ends the loop.
        while (start <= ids.size()) {
            std::size_t comma = ids.find(',', start);
            if (comma == std::string::npos)
                comma = ids.size();
            const std::string piece = ids.substr(start, comma - start);
            start = comma + 1;
            if (piece.find_first_not_of(' ') == std::string::npos)
                continue;
            list += (list.empty() ? "" : ",") + std::to_string(QueryIdOf(piece));
        }
        // MySQL rejects an empty IN () as a syntax error, so a setting without ids opens the
        // document with no names.
        if (list.empty())
            return true;
        mysqlpp::Query names = connection->query("SELECT id,condname FROM query_template WHERE id in(" + list + ")");
        const mysqlpp::StoreQueryResult found = names.store();
        for (const mysqlpp::Row& row : found) {
            const std::string id(row[0].data(), row[0].length());
            // The ids read back go through QueryIdOf too, so "12.0" from the server is stored
            // under 12.
            m_mapConditionNames[static_cast<int>(QueryIdOf(id))] =
                row[1].is_null() ? std::string() : std::string(row[1].data(), row[1].length());
        }
    } catch (const std::exception& error) {
        ShowQueryError(&error);
        return false;
    } catch (...) {
        ShowQueryError(nullptr);
        return false;
    }
    return true;
}

std::string CQueryDoc::GetConditionTableName(int queryId) const
{
    const auto it = m_mapConditionNames.find(queryId);
    return it == m_mapConditionNames.end() ? std::string() : it->second;
}

CQueryDoc::~CQueryDoc()
{
    // The node entries point at templates that m_pNodeFactory owns, so they go before the factory
    // does.
    ClearResults();
    m_mapNodeTables.clear();
    m_pNodeFactory.reset();
    m_pBuilder.reset();
}

// Deletes the tables themselves, so pointers got earlier from GetCurrentTable, GetResultTables or
// FilledResults dangle afterwards.
void CQueryDoc::ClearResults()
{
    m_vecResults.clear();
}

// Each call gives the table a new renderer factory carrying the host's unit manager of that
// moment. Code that just needs to know whether a table is there uses GetCurrentTableSlot, which
// leaves the table alone.
CTable* CQueryDoc::GetCurrentTable() const
{
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int>(m_vecResults.size()))
        return nullptr;
    CTable* table = m_vecResults[static_cast<std::size_t>(m_nCurrent)].get();
    if (table) {
        auto* renderers = new Tessilon::QuellixCellRendererFactory;
        renderers->SetUnitManager(m_pHost ? m_pHost->GetUnitManager() : nullptr);
        table->SetCellRendererFactory(renderers);
    }
    return table;
}

CTable* CQueryDoc::GetCurrentTableSlot() const
{
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int>(m_vecResults.size()))
        return nullptr;
    return m_vecResults[static_cast<std::size_t>(m_nCurrent)].get();
}

std::vector<CTable*> CQueryDoc::FilledResults() const
{
    // Empty slots are dropped, so positions shift: slots A, null, C give A, C, and C moves from
    // index 2 to 1. Where the index must match the slot, GetResultTables keeps the nulls.
    std::vector<CTable*> tables;
    for (const auto& slot : m_vecResults)
        if (slot)
            tables.push_back(slot.get());
    return tables;
}

std::vector<CTable*> CQueryDoc::GetResultTables() const
{
    std::vector<CTable*> tables;
    for (const auto& slot : m_vecResults)
        tables.push_back(slot.get());
    return tables;
}

void CQueryDoc::RunQuery(const std::string& queryKey)
{
    // The views are told to drop the shown table while it still exists; clearing the slots first
    // would leave them with a deleted one.
    m_nCurrent = -1;
    UpdateAllViews(1);
    ClearResults();
    m_vecTemplates.clear();
    m_bRunAll = false;
    try {
        if (m_pHost && m_pHost->m_pConnection && m_pHost->m_pQueryTemplateFactory) {
            m_script = CTaskScript();
            m_bookProperties = Properties();
            m_pHost->m_pQueryTemplateFactory->GetTables(m_vecTemplates, &m_script, &m_bookProperties,
                                                        queryKey.c_str());
        }
        m_bRunAll = m_bookProperties.GetBool("RunAll", true);
        m_vecResults.resize(m_vecTemplates.size());
        if (!m_vecResults.empty()) {
            if (m_bRunAll) {
                std::vector<CTable*> produced;
                for (std::size_t index = 0; index < m_vecResults.size(); ++index) {
                    // False comes from a refused unit list, already reported, and ends the run
                    // with no current table. A failed query instead gives true with an empty slot,
                    // so the other tables are still filled.
                    if (!RunTable(static_cast<int>(index)))
                        return;
                    if (m_vecResults[index])
                        produced.push_back(m_vecResults[index].get());
                }
                // A suite without a script runs nothing: its results are
                // not bound to a fresh engine only to be left as they are.
                if (!produced.empty() && HasScripts(m_script)) {
                    ScriptEngineHelper helper(&m_factory);
                    helper.Init(produced, m_script);
                    helper.RunAllCalcScripts();
                }
            } else if (!RunTable(0)) {
                return;
            }
            m_nCurrent = 0;
        }
    } catch (const std::exception& error) {
        ShowQueryError(&error);
        return;
    } catch (...) {
        ShowQueryError(nullptr);
        return;
    }
    // Hint 2 goes first, so the tabs match the new slots before hint 1 shows the table at
    // m_nCurrent.
    UpdateAllViews(2);
    UpdateAllViews(1);
}

bool CQueryDoc::RunTable(int index)
{
    // An index out of range or a slot already filled counts as done, so a filled table is not
    // queried again until the slots are cleared.
    if (index < 0 || index >= static_cast<int>(m_vecResults.size()) || m_vecResults[static_cast<std::size_t>(index)])
        return true;
    CTable* design = m_vecTemplates[static_cast<std::size_t>(index)];
    Properties host;
    if (m_pHost)
        m_pHost->GetContextProperties(&host);
    std::string units;
    if (!NormaliseUnitList(host.GetString("Units", ""), units)) {
        MessageBox(kParameterError, {}, MB_OK | MB_ICONERROR);
        return false;
    }
    const bool query = host.GetBool("query", true);
    design->SetShowHiddenRowCol(false);
    const Properties* settings = design->GetProperties();
    std::string sql = settings->GetString("Sql", "");
    if (!sql.empty()) {
        sql = ComposeQueryStatement(sql, m_strCondition, settings->GetString("Condition", ""));
        host.SetString("Units", units.c_str());
        sql = Tessilon::FillStatement(m_pHost ? m_pHost->m_pConnection : nullptr, sql, &host);
    }
    std::unique_ptr<ReportTemplate> reportTemplate = ReportUtil::MakeReportTemplate({design}, &m_bookProperties, &m_script);
    if (!m_pHost || !m_pHost->m_pConnection)
        return true;
    try {
        // The rows live outside the inner block because the engine and the fill are given a
        // pointer to their source and must end before them.
        MysqlQueryRows rows(*m_pHost->m_pConnection, sql);
        MysqlppReportDatasource& source = rows.Source();
        std::vector<CTable*> tables;
        {
            // Declared first, so destroyed last: the progress dialog, the fill and the engine are
            // gone before the former reporter returns.
            QuietScriptErrors quiet;
            CScriptMysqlppEngine engine;
            engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source);
            JsReportEngine fill(&engine);
            const std::string title = std::string("正在查询\"") + design->GetTableName() + "\"...";
            Tessilon::ProgressCallbackDialog progress(title.c_str());
            progress.DisableCancel();
            fill.SetProgressCallback(&progress);
            tables = fill.FillReport(reportTemplate.get(), &source);
        }
        // One table per template fills the slot; anything else (none, a
        // null, several) leaves it empty.
        if (tables.size() == 1 && tables[0]) {
            if (query)
                tables[0]->SetReadOnly(true);
            m_vecResults[static_cast<std::size_t>(index)].reset(tables[0]);
        } else {
            for (CTable* table : tables)
                delete table;
        }
    } catch (const std::exception& error) {
        ShowQueryError(&error);
    } catch (...) {
        ShowQueryError(nullptr);
    }
    // A failed query also returns true: the message has been shown, and the slot stays null so
    // that SelectTable can try it again.
    return true;
}

void CQueryDoc::SelectTable(unsigned index)
{
    if (index >= m_vecResults.size())
        return;
    try {
        if (!m_vecResults[index] && !RunTable(static_cast<int>(index)))
            return;
    } catch (const std::exception& error) {
        ShowQueryError(&error);
        return;
    } catch (...) {
        ShowQueryError(nullptr);
        return;
    }
    // The index becomes current even if the slot is still empty; a refused run, or an exception
    // that got this far, has returned above and keeps the previous selection.
    m_nCurrent = static_cast<int>(index);
    UpdateAllViews(1);
}

}  // namespace Kestrune
