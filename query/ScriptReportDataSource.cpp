/*
 * Gives the report engine one record per unit by loading the units in turn into the task tables
 * through the script data source. The first record announces the walk over the unit list and the
 * call after the last one ends it. The list announced is the object's own member, so the
 * destructor has to end an unfinished walk before that member goes.
 */
#include "query/ScriptReportDataSource.h"

#include <utility>

#include "query/DirectField.h"
#include "report/factory/ScriptDataSource.h"

ScriptReportDataSource::ScriptReportDataSource(CScriptDataSource* dataSource,
                                               const std::vector<std::string>* units)
    : m_pDataSource(dataSource)
{
    if (units)
        m_units = *units;
}

ScriptReportDataSource::ScriptReportDataSource(CScriptDataSource* dataSource, std::vector<std::string>&& units)
    : m_pDataSource(dataSource), m_units(std::move(units))
{
}

ScriptReportDataSource::~ScriptReportDataSource()
{
    if (m_bWalking)
        m_pDataSource->SetUnitWalk(nullptr);
}

int ScriptReportDataSource::GetRecordCount()
{
    return static_cast<int>(m_units.size());
}

int ScriptReportDataSource::Next()
{
    // Tested first, so an empty list starts no walk and further calls after the end keep giving 0.
    if (m_nCurrent >= m_units.size()) {
        if (m_bWalking)
            m_pDataSource->SetUnitWalk(nullptr);
        m_bWalking = false;
        return 0;
    }
    if (m_pDataSource && m_nCurrent == 0) {
        m_pDataSource->SetUnitWalk(&m_units);
        m_bWalking = true;
    }
    // Without a data source the units are still counted off as records, just with nothing loaded.
    if (m_pDataSource)
        (void)m_pDataSource->LoadUnit(m_units[m_nCurrent].c_str());
    ++m_nCurrent;
    return 1;
}

std::unique_ptr<ReportDirectField> ScriptReportDataSource::GetDirectField(const CTable*, const std::string& script)
{
    return m_pEngine ? QueryDirect::MakeField(script, m_tables, m_pEngine, m_pDataSource) : nullptr;
}

void ScriptReportDataSource::SetDirectFields(const std::vector<CTable*>& tables, CScriptEngine* engine)
{
    m_tables = tables;
    m_pEngine = engine;
}
