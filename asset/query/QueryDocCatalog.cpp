// The query document's catalogue side: the node the user chooses, the
// condition asked for a query, the commands and the status text.

#include <exception>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/MySqlQueryTableFactory.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/grid/ProduceFormula.h"
#include "asset/query/KestruneHost.h"
#include "asset/query/QueryDoc.h"
#include "asset/query/QueryErrors.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"

namespace Kestrune {

bool CQueryDoc::SelectCatalogNode(Node* node)
{
    if (node == m_pCurrentNode)
        return false;
    CWaitCursor wait;
    // The node becomes current before its templates are loaded, so a failed load does not undo the
    // choice. No entry is stored then, and choosing another node and coming back tries the load
    // again.
    m_pCurrentNode = node;
    if (node && node->props.GetString("type", "") == "1" && m_mapNodeTables.count(node->id) == 0) {
        const std::string key = node->props.GetString("queryid", "");
        // A factory error is caught here: it would otherwise leave the
        // event handler of the catalogue and end the host.
        try {
            // Made on first need and kept as long as the document, since it owns the templates the
            // node entries point to.
            if (!m_pNodeFactory)
                m_pNodeFactory = std::make_unique<MySqlQueryTableFactory>(
                    MysqlppConnectionManager::GetInstance()->GetConnection());
            QueryNodeTables tables;
            if (m_pNodeFactory->GetTables(tables.templates, &tables.script, &tables.properties, key.c_str())) {
                tables.results.assign(tables.templates.size(), nullptr);
                m_mapNodeTables.emplace(node->id, std::move(tables));
            } else if (!m_pNodeFactory->GetLastError().empty()) {
                // A stored template that does not read: the parser's words.
                MessageBox(m_pNodeFactory->GetLastError(), {}, MB_OK | MB_ICONERROR);
            }
        } catch (const std::exception& error) {
            ShowQueryError(&error);
        } catch (...) {
            ShowQueryError(nullptr);
        }
    }
    UpdateAllViews(2);
    UpdateAllViews(1);
    return true;
}

void CQueryDoc::GetCatalogNodeTables(std::vector<CTable*>& tables) const
{
    if (!m_pCurrentNode || m_pCurrentNode->props.GetString("type", "") != "1")
        return;
    const auto found = m_mapNodeTables.find(m_pCurrentNode->id);
    // Copies pointers alone; the tables stay with m_pNodeFactory and end with the document.
    if (found != m_mapNodeTables.end())
        tables = found->second.templates;
}

std::string CQueryDoc::GetCondition(int queryId) const
{
    const auto found = m_mapConditions.find(queryId);
    return found == m_mapConditions.end() ? std::string() : found->second;
}

int CQueryDoc::AskCondition(int queryId, std::string& condition, QWidget* parent)
{
    const std::string remembered = m_strCondTable;
    // Produce is given the name of the asked query's condition table, so the member changes before
    // the answer is known; any answer but IDOK puts the old name back, as the current query has
    // not changed.
    m_strCondTable = GetConditionTableName(queryId);
    const int answer = Tessilon::CProduceFormula::Produce(
        m_strCondTable, m_pHost ? m_pHost->m_pConnection : nullptr, condition,
        m_pHost ? m_pHost->GetUnitManager() : nullptr, m_pHost ? m_pHost->m_pDictionFactory : nullptr, parent);
    if (answer != IDOK)
        m_strCondTable = remembered;
    return answer;
}

void CQueryDoc::RunWithCondition(int queryId, const std::string& queryKey, const std::string& condition)
{
    // Everything is stored before the run because RunTable takes the condition from
    // m_strCondition. The map keeps one per query: after 7 runs with A and 9 with B,
    // GetCondition(7) still gives A while m_strCondition is B.
    m_nQueryId = queryId;
    m_strQueryKey = queryKey;
    m_mapConditions[queryId] = condition;
    m_strCondition = condition;
    RunQuery(queryKey);
}

void CQueryDoc::OnEditCondition()
{
    // The dialog starts from what was last confirmed for this query; on cancel neither the stored
    // condition nor the results change.
    std::string condition = GetCondition(m_nQueryId);
    if (AskCondition(m_nQueryId, condition) == IDOK)
        RunWithCondition(m_nQueryId, m_strQueryKey, condition);
}

std::string CQueryDoc::GetStatusText() const
{
    return "当前条件:" + m_strCondition;
}

void CQueryDoc::AddCommands()
{
    // The handlers capture this, which stays valid because the document cannot be copied and
    // registers them on itself.
    AddCommand(ID_FILE_OPEN, [this] { OnFileOpenXml(); });
    AddCommand(ID_FILE_SAVE, [this] { OnFileSaveXml(); });
    AddCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    AddCommand(ID_QUERY_CONDITION, [this] { OnEditCondition(); });
    AddCommand(ID_EDIT_CONDITION, [this] { OnEditCondition(); });
    // Saving needs a table: empty slots are not written, so a list of
    // empty slots offers nothing to save.
    AddUpdate(ID_FILE_SAVE, [this](CommandState& state) { state.Enable(!FilledResults().empty()); });
    // The slot is tested without GetCurrentTable, which would give the table a new renderer
    // factory at every state check.
    AddUpdate(ID_FILE_SAVE_AS, [this](CommandState& state) { state.Enable(GetCurrentTableSlot() != nullptr); });
    // Query id 0 means that no query has been made current yet.
    AddUpdate(ID_QUERY_CONDITION, [this](CommandState& state) { state.Enable(m_nQueryId != 0); });
    AddUpdate(ID_STATUS_CONDITION, [this](CommandState& state) { state.SetText(GetStatusText()); });
    AddUpdate(ID_STATUS_SECOND, [](CommandState& state) { state.SetText(std::string()); });
}

}  // namespace Kestrune
