/*
 * Keeps the table list, the property bag and the scripts of a report fill and hands them back as
 * they were set. The per-table texts sit in two maps keyed by the table's address, so an entry is
 * found only through the same pointer, whatever the table's ID. The list and the maps are
 * independent: setting a new list neither adds nor drops a text.
 */
#include "reportengine/ReportTemplate.h"

namespace {

const char* TemplateEntryText(const std::map<const CTable*, std::string>& entries, const CTable* table)
{
    // Looked up with find so that asking for a table without an entry adds none to the map.
    auto it = entries.find(table);
    return it == entries.end() ? "" : it->second.c_str();
}

}  // namespace

ReportTemplate::ReportTemplate() = default;
ReportTemplate::ReportTemplate(const ReportTemplate& other) = default;
ReportTemplate& ReportTemplate::operator=(const ReportTemplate& other) = default;
ReportTemplate::~ReportTemplate() = default;

const char* ReportTemplate::GetCommonScript() const
{
    return m_strCommonScript.c_str();
}

void ReportTemplate::SetCommonScript(const char* text)
{
    m_strCommonScript = text ? text : "";
}

void ReportTemplate::GetTemplates(std::vector<const CTable*>& tables) const
{
    tables = m_templates;
}

void ReportTemplate::SetTemplates(const std::vector<const CTable*>& tables)
{
    m_templates = tables;
}

const char* ReportTemplate::GetTemplateCondition(const CTable* table) const
{
    return TemplateEntryText(m_conditions, table);
}

void ReportTemplate::SetTemplateCondition(const CTable* table, const char* text)
{
    // A null text leaves an empty entry, which reads back just like no entry.
    m_conditions[table] = text ? text : "";
}

IProperties* ReportTemplate::GetProperties()
{
    return &m_properties;
}

void ReportTemplate::SetProperties(IProperties* source)
{
    // Emptying our own bag before copying it into itself would lose it.
    if (source == &m_properties)
        return;
    m_properties.RemoveAll();
    if (source)
        source->CopyTo(&m_properties);
}

const char* ReportTemplate::GetCommonCalcScript() const
{
    return m_strCommonCalcScript.c_str();
}

void ReportTemplate::SetCommonCalcScript(const char* text)
{
    m_strCommonCalcScript = text ? text : "";
}

const char* ReportTemplate::GetTemplateCalcScript(const CTable* table) const
{
    return TemplateEntryText(m_calcScripts, table);
}

void ReportTemplate::SetTemplateCalcScript(const CTable* table, const char* text)
{
    m_calcScripts[table] = text ? text : "";
}
