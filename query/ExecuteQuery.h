#pragma once

// Runs a compiled query: picks the record source (one record per unit, or
// one per float row of each unit when the compiled formulas read float
// rows), assembles a report template from the compiled tables, the compiled
// condition and the task's scripts, lets the report engine fill it, and
// gives back the result tables. A run cannot be cancelled.

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "query/QueryExport.h"

class CScriptDataSource;
class CScriptEngine;
class CTable;
class CTaskScript;
class IUnitManager;
class Properties;

class QUERY_API CExecuteQuery {
public:
    // Nothing is owned. The tables are the task's data tables, against
    // which float-row keys are resolved.
    CExecuteQuery(std::vector<CTable*>& tables, IUnitManager* unitManager, CScriptDataSource* dataSource,
        CScriptEngine* engine);
    CExecuteQuery(const CExecuteQuery&) = default;
    CExecuteQuery& operator=(const CExecuteQuery&) = default;
    virtual ~CExecuteQuery();

    // templates: compiled tables (CCompileTemplate::Compile); condition: the
    // compiled condition, or empty, set on every template; script: the task
    // suite whose common and calculation scripts join the run, or null;
    // floatKeys: the compiler's float-row keys; properties: the template's
    // parameters; units: the units to query in order, null or empty for all
    // of the unit manager's. The result tables belong to the caller.
    virtual std::vector<CTable*> Execute(const std::vector<CTable*>& templates, const char* condition,
        CTaskScript* script, std::set<std::string>& floatKeys, Properties& properties,
        std::vector<std::string>* units);

protected:
    // The tables of the keys ("<id>|<logical row>") among the executor's
    // tables, in the executor's table order, each with its rows ascending
    // and without repeats. A key whose table is unknown, or whose row is
    // empty or no whole decimal number, is ignored.
    void ParseFloatTables(const std::set<std::string>& floatKeys, std::list<CTable*>& floatTables,
        std::map<CTable*, std::vector<int>>& floatRows);

private:
    std::vector<CTable*> m_tables;
    IUnitManager* m_pUnitManager;
    CScriptDataSource* m_pDataSource;
    CScriptEngine* m_pEngine;
};
