#pragma once

// The query document: the catalogue of the window's query-setting type, the
// node the user chose with the template tables loaded for it, the template
// tables of the current query, one result slot per template table, the
// user's conditions, and the run that fills the slots. Result tables belong
// to the document; template tables belong to the factory that loaded them.
// The views of the query window hear of a change through UpdateAllViews
// (hint 1: show the current table; hint 2: the tab names changed; hint 3:
// the title changed).
//
// Commands (the document's handlers; 101 and 102 are the status panes):
// 57601 打开, 57603 保存, 57604 另存为, 32775 设置查询条件 and 32774.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/tree/TreeNodeBuilder.h"
#include "asset/query/KestruneExport.h"
#include "platform/ui/qt/CommandTarget.h"
#include "table/Properties.h"
#include "table/xml/TaskScript.h"

class CTable;
class MySqlQueryTableFactory;
class MysqlKestruneParam;
class QWidget;

namespace Kestrune {

class QueryCatalagTreeBuilder;

// The template book loaded for one chosen query node.
struct KESTRUNE_API QueryNodeTables {
    std::vector<CTable*> results;    // one empty slot per template table
    std::vector<CTable*> templates;  // the node-table factory's
    Properties properties;
    CTaskScript script;
};

class KESTRUNE_API CQueryDoc : public CommandTarget {
public:
    using Node = Tessilon::ITreeNodeBuilder::Node;

    static constexpr unsigned ID_FILE_OPEN = 57601;
    static constexpr unsigned ID_FILE_SAVE = 57603;
    static constexpr unsigned ID_FILE_SAVE_AS = 57604;
    static constexpr unsigned ID_QUERY_CONDITION = 32775;
    static constexpr unsigned ID_EDIT_CONDITION = 32774;
    static constexpr unsigned ID_STATUS_CONDITION = 101;
    static constexpr unsigned ID_STATUS_SECOND = 102;

    explicit CQueryDoc(MysqlKestruneParam* host);
    CQueryDoc(const CQueryDoc&) = delete;
    CQueryDoc& operator=(const CQueryDoc&) = delete;
    ~CQueryDoc() override;

    // Loads the condition-table names of the host's query type; false (and
    // a message) when the type has no setting or a lookup fails, and the
    // document is then not opened.
    virtual bool OnNewDocument();
    // The condition-table name stored for a query id, empty when none.
    std::string GetConditionTableName(int queryId) const;

    // The node becomes current; a query node's templates are loaded on its
    // first choice. False when it was current already. Errors of the
    // factory are shown here and leave the node without templates.
    bool SelectCatalogNode(Node* node);
    Node* GetCurrentNode() const { return m_pCurrentNode; }
    // The template tables of the current query node; the list stays as it
    // is otherwise.
    void GetCatalogNodeTables(std::vector<CTable*>& tables) const;
    QueryCatalagTreeBuilder* GetCatalogBuilder() const { return m_pBuilder.get(); }

    // Runs the query the factory finds under the key: every table at once
    // and then the calculation scripts, or only the first without "RunAll".
    void RunQuery(const std::string& queryKey);
    // Fills one empty result slot; false when the host's values refuse the
    // run (nothing is sent then).
    bool RunTable(int index);
    virtual void SelectTable(unsigned index);

    // The condition builder on the condition form of the query id, started
    // from `condition`; IDOK with the built condition in it, or IDCANCEL
    // with the document's condition-table name as it was.
    int AskCondition(int queryId, std::string& condition, QWidget* parent = nullptr);
    // Stores the confirmed condition for the query, makes the query
    // current and runs it.
    void RunWithCondition(int queryId, const std::string& queryKey, const std::string& condition);
    // 32775 and 32774: the condition of the current query, then its run.
    void OnEditCondition();
    // 57601: a table book chosen by the user becomes the result tables.
    void OnFileOpenXml();
    // 57603: the result tables into a table book the user names.
    void OnFileSaveXml();
    // 57604: the current table in a format the user chooses.
    void OnFileSaveAs();
    // The status text of pane 101 ("当前条件:" and the condition).
    std::string GetStatusText() const;

    void SetCurrentCondition(const std::string& condition) { m_strCondition = condition; }
    const std::string& GetCurrentCondition() const { return m_strCondition; }
    std::string GetCondition(int queryId) const;
    int GetCurrentQueryId() const { return m_nQueryId; }
    void SetCurrentQueryId(int queryId) { m_nQueryId = queryId; }
    const std::string& GetCurrentQueryKey() const { return m_strQueryKey; }
    const std::string& GetConditionTable() const { return m_strCondTable; }
    int GetCurrentIndex() const { return m_nCurrent; }
    // The result table at the current index with a fresh unit painter of
    // the host's units; null for none.
    CTable* GetCurrentTable() const;
    // The result slots in template order; a null slot is not run or failed.
    std::vector<CTable*> GetResultTables() const;
    const std::vector<CTable*>& GetTemplateTables() const { return m_vecTemplates; }
    const CTaskScript& GetScript() const { return m_script; }
    bool IsRunAll() const { return m_bRunAll; }
    MysqlKestruneParam* GetHost() const { return m_pHost; }

    // "查询N" while untitled; the book file's name without its folder once
    // the document was opened from or saved to one.
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title);
    // The title of a book file at the path.
    void SetTitleFromPath(const std::string& path);

    // The window's answer to the document's updates.
    void SetViewUpdate(std::function<void(int hint)> update) { m_viewUpdate = std::move(update); }

protected:
    virtual void UpdateAllViews(int hint);

private:
    void ClearResults();
    void AddCommands();
    // The result slots that hold a table.
    std::vector<CTable*> FilledResults() const;
    // The table of the current slot as it is; null for none.
    CTable* GetCurrentTableSlot() const;

    MysqlKestruneParam* m_pHost;
    std::vector<CTable*> m_vecTemplates;
    std::vector<std::unique_ptr<CTable>> m_vecResults;
    Properties m_bookProperties;
    CTaskScript m_script;
    TableScriptEngineFactory m_factory;
    std::string m_strCondTable;
    std::string m_strCondition;
    std::map<int, std::string> m_mapConditions;
    std::map<int, std::string> m_mapConditionNames;
    int m_nQueryId = 0;
    std::string m_strQueryKey;
    Node* m_pCurrentNode = nullptr;
    std::map<std::string, QueryNodeTables> m_mapNodeTables;
    std::unique_ptr<QueryCatalagTreeBuilder> m_pBuilder;
    std::unique_ptr<MySqlQueryTableFactory> m_pNodeFactory;
    int m_nCurrent = -1;
    bool m_bRunAll = false;
    std::function<void(int)> m_viewUpdate;
    std::string m_strTitle;
};

}  // namespace Kestrune
