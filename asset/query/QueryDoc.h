#pragma once

// The query document: the template tables of the current query, one result
// slot per template table, the user's condition, and the run that fills the
// slots. Result tables belong to the document; template tables belong to the
// host's query-template factory. The views of the query window hear of a
// change through UpdateAllViews (hint 1: show the current table; hint 2:
// the tab names changed).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/common/TableScriptEngineFactory.h"
#include "asset/query/KestruneExport.h"
#include "table/Properties.h"
#include "table/xml/TaskScript.h"

class CTable;
class MysqlKestruneParam;

namespace Kestrune {

class KESTRUNE_API CQueryDoc {
public:
    explicit CQueryDoc(MysqlKestruneParam* host);
    CQueryDoc(const CQueryDoc&) = delete;
    CQueryDoc& operator=(const CQueryDoc&) = delete;
    virtual ~CQueryDoc();

    // Loads the condition-table names of the host's query type; false (and
    // a message) when the type has no setting or a lookup fails, and the
    // document is then not opened.
    virtual bool OnNewDocument();
    // The condition-table name stored for a query id, empty when none.
    std::string GetConditionTableName(int queryId) const;

    // Runs the query the factory finds under the key: every table at once
    // and then the calculation scripts, or only the first without "RunAll".
    void RunQuery(const std::string& queryKey);
    // Fills one empty result slot; false when the host's values refuse the
    // run (nothing is sent then).
    bool RunTable(int index);
    virtual void SelectTable(unsigned index);

    void SetCurrentCondition(const std::string& condition) { m_strCondition = condition; }
    const std::string& GetCurrentCondition() const { return m_strCondition; }
    int GetCurrentIndex() const { return m_nCurrent; }
    CTable* GetCurrentTable() const;
    // The result slots in template order; a null slot is not run or failed.
    std::vector<CTable*> GetResultTables() const;
    const std::vector<CTable*>& GetTemplateTables() const { return m_vecTemplates; }
    bool IsRunAll() const { return m_bRunAll; }

protected:
    virtual void UpdateAllViews(int /*hint*/) {}

private:
    void ClearResults();

    MysqlKestruneParam* m_pHost;
    std::vector<CTable*> m_vecTemplates;
    std::vector<std::unique_ptr<CTable>> m_vecResults;
    Properties m_bookProperties;
    CTaskScript m_script;
    TableScriptEngineFactory m_factory;
    std::string m_strCondition;
    std::map<int, std::string> m_mapConditionNames;
    int m_nCurrent = -1;
    bool m_bRunAll = false;
};

}  // namespace Kestrune
