/*
 * Walks the units of a query and, inside a unit, the rows of its float regions, moving the "row"
 * of script objects so that formulas read the current row. The constructor collects those objects
 * and registers the source under a number that it leaves in the engine. Next loads a unit when its
 * first record is due, then steps through rows, regions and units. GetQueryFloatRow is the way
 * back from a script: it turns the number into the live source and hands out the object Next made
 * current.
 */
#include "query/ScriptFloatReportDataSource.h"

#include <cctype>

#include "report/factory/ScriptDataSource.h"
#include "script/ScriptCallArg.h"
#include "script/ScriptEngine.h"
#include "script/ScriptValue.h"
#include "table/Table.h"

namespace {

constexpr int kNoRow = -1;

// Live sources by the number their engine's global property holds; scripts
// reach a source only through this map, so a number outliving its source
// finds nothing.
std::map<int, ScriptFloatReportDataSource*>& LiveSources()
{
    static std::map<int, ScriptFloatReportDataSource*> sources;
    return sources;
}

int NewSourceHandle()
{
    static int last = 0;
    // Numbers run from 1 and start over at 1 after the largest int; those of sources still alive
    // are skipped, so two live sources cannot share one.
    do {
        last = last >= 0x7fffffff ? 1 : last + 1;
    } while (LiveSources().count(last));
    return last;
}

std::string LowerID(std::string id)
{
    // Changes ASCII letters alone, whatever the locale, so the bytes of a multi-byte character
    // pass through untouched.
    for (char& c : id)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return id;
}

} // namespace

ScriptFloatReportDataSource::ScriptFloatReportDataSource(CScriptEngine* engine, CScriptDataSource* dataSource,
    const std::vector<std::string>* units, const std::list<CTable*>* floatTables,
    const std::map<CTable*, std::vector<int>>* floatRows)
    : m_pEngine(engine), m_pDataSource(dataSource)
{
    if (units)
        m_units = *units;
    m_nHandle = NewSourceHandle();
    LiveSources()[m_nHandle] = this;
    if (!m_pEngine)
        return;
    (void)m_pEngine->SetGlobalHandle(SOURCE_PROPERTY, m_nHandle);
    (void)m_pEngine->DefineGlobalFunction(CURRENT_ROW_FUNCTION, &ScriptFloatReportDataSource::GetQueryFloatRow);
    if (!floatTables)
        return;
    for (CTable* table : *floatTables) {
        if (!table)
            continue;
        std::vector<int> regions;
        // The default iterator merely fills the type when there is no map; it must not be
        // compared, which is why the next test looks at floatRows first.
        const auto found = floatRows ? floatRows->find(table) : std::map<CTable*, std::vector<int>>::const_iterator();
        if (floatRows && found != floatRows->end()) {
            // An entry with an empty list reads no region of the table, unlike a missing entry,
            // which reads them all.
            regions = found->second;
        } else {
            // The template rows of the design, not the rows a bound model
            // shows.
            const bool design = table->IsDesignMode();
            table->SetDesignMode(true);
            for (int row = 0; row < table->GetInnerRowCount(); ++row)
                if (table->IsFloatTemplRow(row))
                    regions.push_back(table->PhyRowToLogicRow(row + 1));
            // The tables belong to the caller, so the mode found before the scan is put back.
            table->SetDesignMode(design);
        }
        const std::string id = LowerID(table->GetTableID());
        for (int region : regions) {
            CScriptObjectRef rowObject;
            // A table without a script object, or a region getfloatrow
            // refuses, is passed over.
            if (m_pEngine->CallMethod(id.c_str(), "getfloatrow", {CScriptCallArg::Number(region)}, &rowObject) &&
                !rowObject.IsEmpty())
                m_floatRows.push_back(std::move(rowObject));
        }
    }
    // Runs parallel to m_floatRows: one index is used for both, so their sizes must stay equal.
    m_rowCounts.assign(m_floatRows.size(), 0);
}

ScriptFloatReportDataSource::~ScriptFloatReportDataSource()
{
    LiveSources().erase(m_nHandle);
    if (!m_pEngine)
        return;
    // Another source made later on the same engine holds the property now.
    CScriptValue held;
    if (m_pEngine->GetProperty(SOURCE_PROPERTY, &held) && held.IsNumber() &&
        static_cast<int>(held.GetNumber()) == m_nHandle)
        m_pEngine->RemoveGlobal(SOURCE_PROPERTY);
}

int ScriptFloatReportDataSource::GetRecordCount()
{
    return static_cast<int>(m_units.size());
}

void ScriptFloatReportDataSource::LoadCurrentUnit()
{
    // The result is ignored: a unit that does not load still goes through its regions with the
    // counts read below.
    if (m_pDataSource)
        (void)m_pDataSource->LoadUnit(m_units[m_nUnit].c_str());
    for (size_t i = 0; i < m_floatRows.size(); ++i) {
        (void)m_pEngine->SetIntProperty(m_floatRows[i], "row", kNoRow);
        int count = 0;
        // Read after the load because the count belongs to the loaded unit. A failed read or a
        // negative count becomes 0, which Next turns into a single record.
        m_rowCounts[i] = m_pEngine->GetIntProperty(m_floatRows[i], "rowcount", count) && count > 0 ? count : 0;
    }
    m_nFloatRow = 0;
    m_nRow = 1;
    m_bLoaded = true;
}

// Gives 1 with a record made current, 0 at the end. Two regions with counts 2 and 0 make three
// records of a unit: rows 1 and 2 of the first, then row 1 of the second.
int ScriptFloatReportDataSource::Next()
{
    // Cleared before the search, so after the last record scripts no longer get the object of the
    // previous one.
    m_nCurrentObject = -1;
    // Without float-row objects no unit has a record.
    if (!m_pEngine || m_floatRows.empty())
        return 0;
    while (m_nUnit < m_units.size()) {
        if (!m_bLoaded)
            LoadCurrentUnit();
        while (m_nFloatRow < m_floatRows.size()) {
            const int count = m_rowCounts[m_nFloatRow];
            // For a region without rows m_nRow is 1 on the first visit and 2 on the next, which
            // ends it after its one record.
            if ((count == 0 && m_nRow == 1) || (count != 0 && m_nRow <= count)) {
                (void)m_pEngine->SetIntProperty(m_floatRows[m_nFloatRow], "row", m_nRow);
                ++m_nRow;
                m_nCurrentObject = static_cast<int>(m_nFloatRow);
                return 1;
            }
            (void)m_pEngine->SetIntProperty(m_floatRows[m_nFloatRow], "row", kNoRow);
            // Reached when a region is used up: its "row" has been set back to -1, and the next
            // region begins at row 1.
            m_nRow = 1;
            ++m_nFloatRow;
        }
        // Makes the loop load the next unit within the same call, before its counts are used.
        m_bLoaded = false;
        ++m_nUnit;
    }
    return 0;
}

int ScriptFloatReportDataSource::GetQueryFloatRow(CScriptEngine& engine, const CScriptObjectRef& self,
    CScriptObjectRef& result, std::string& error)
{
    // Set up front for both failing returns below.
    error = "查询数据源不存在。";
    int handle = 0;
    if (self.IsEmpty() || !engine.GetIntProperty(self, SOURCE_PROPERTY, handle))
        return 0;
    const auto found = LiveSources().find(handle);
    // The number comes from a property that scripts can reach, so it must name a live source, and
    // one made for this very engine.
    if (found == LiveSources().end() || found->second->m_pEngine != &engine)
        return 0;
    const ScriptFloatReportDataSource* source = found->second;
    if (source->m_nCurrentObject >= 0)
        result = source->m_floatRows[static_cast<size_t>(source->m_nCurrentObject)];
    return 1;
}
