#pragma once

// One record per float row of each unit, for queries whose formulas read
// float rows ("t1.getfloatrow(5).je"). The float-row objects of the regions
// read are found once, when the source is made; before each record the
// source points the "row" of the region being read at the current row and
// every other region's at -1 (no row). The records of a unit are, region by
// region, its rows 1 to "rowcount", or one record with row 1 for a region
// without rows.
//
// Scripts find the region being read with the global function
// "getqueryfloatrow" (null when no record is current), which reaches the
// source through the global "__queryScriptFloatSource": a number naming the
// source in a registry of live sources. The destructor removes both the
// entry and the property; the function stays defined in the engine and
// fails with a script error once no live source answers to it. The
// float-row objects are held through rooted handles while the source lives.

#include <list>
#include <map>
#include <string>
#include <vector>

#include "query/QueryExport.h"
#include "reportengine/ReportDataSource.h"
#include "script/ScriptObjectRef.h"

class CScriptDataSource;
class CScriptEngine;
class CTable;

class QUERY_API ScriptFloatReportDataSource : public ReportDataSource {
public:
    // Nothing is owned; the engine and the data source must outlive the
    // source. A table without an entry in floatRows reads every float
    // template row it has.
    ScriptFloatReportDataSource(CScriptEngine* engine, CScriptDataSource* dataSource,
                                const std::vector<std::string>* units, const std::list<CTable*>* floatTables,
                                const std::map<CTable*, std::vector<int>>* floatRows);
    ~ScriptFloatReportDataSource() override;
    ScriptFloatReportDataSource(const ScriptFloatReportDataSource&) = delete;
    ScriptFloatReportDataSource& operator=(const ScriptFloatReportDataSource&) = delete;

    // The number of units (not of records: only the progress uses it).
    int GetRecordCount() override;
    int Next() override;

    // The number of float-row objects found.
    size_t GetFloatRowObjectCount() const { return m_floatRows.size(); }

    static constexpr const char* SOURCE_PROPERTY = "__queryScriptFloatSource";
    static constexpr const char* CURRENT_ROW_FUNCTION = "getqueryfloatrow";

private:
    static int GetQueryFloatRow(CScriptEngine& engine, const CScriptObjectRef& self, CScriptObjectRef& result,
                                std::string& error);
    void LoadCurrentUnit();

    CScriptEngine* m_pEngine;
    CScriptDataSource* m_pDataSource;
    std::vector<std::string> m_units;
    std::vector<CScriptObjectRef> m_floatRows;
    std::vector<int> m_rowCounts;  // each object's "rowcount" for the loaded unit
    size_t m_nUnit = 0;
    size_t m_nFloatRow = 0;
    int m_nRow = 1;                // the row the next record takes
    bool m_bLoaded = false;
    int m_nCurrentObject = -1;     // the object of the current record, or -1
    int m_nHandle = 0;             // the source's number in the registry
};
