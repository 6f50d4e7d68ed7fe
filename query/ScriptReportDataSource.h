#pragma once

// The record sources of a query run: each record is one reporting unit
// whose data the task's script data source has loaded into the task tables,
// so that the compiled cell scripts read the unit's values through the
// tables' script objects.

#include <string>
#include <vector>

#include "query/QueryExport.h"
#include "reportengine/ReportDataSource.h"

class CScriptDataSource;
class CScriptEngine;
class CTable;

// One record per unit, in the order of the list.
class QUERY_API ScriptReportDataSource : public ReportDataSource {
public:
    // The data source is not owned; the units are copied (null: none).
    ScriptReportDataSource(CScriptDataSource* dataSource, const std::vector<std::string>* units);
    // The same over a list handed over whole, for a run of many units.
    ScriptReportDataSource(CScriptDataSource* dataSource, std::vector<std::string>&& units);
    // Ends the walk of the units when it has not come to its end.
    ~ScriptReportDataSource() override;

    // The number of units.
    int GetRecordCount() override;
    // Loads the next unit; a unit that does not load still makes a record,
    // with whatever the tables then hold. The data source is told of the
    // walk over the list at the first unit and of its end after the last
    // (CScriptDataSource::SetUnitWalk).
    int Next() override;

    // The fields of plain reads of the tables' cells and of the unit code
    // (QueryDirect), once SetDirectFields has given the tables and the
    // engine the cell scripts run in; none before.
    std::unique_ptr<ReportDirectField> GetDirectField(const CTable* design, const std::string& script) override;
    // Nothing is owned. Only for cell scripts that read without side
    // effects (what the query compiler makes of formulas): a script that
    // binds a table's name anew between two reads would not be seen.
    void SetDirectFields(const std::vector<CTable*>& tables, CScriptEngine* engine);

private:
    std::vector<CTable*> m_tables;
    CScriptEngine* m_pEngine = nullptr;
    CScriptDataSource* m_pDataSource;
    std::vector<std::string> m_units;
    size_t m_nCurrent = 0;
    bool m_bWalking = false;
};
