/*
 * Translates between comma-separated lists in the task's config and lists of modes or tables. The
 * document creates the manager on first request and attaches it on every request, which renews the
 * config pointer and table list the other methods work on. Resolving the current mode's tables
 * reads the default mode's name and passes it to GetModeTables. The setters change entries in the
 * config object, and Save hands over to that object's own saving.
 */
#include "client/document/InputModesManager.h"

#include <set>

#include "client/document/FhBaseDoc.h"
#include "common/config/Config.h"
#include "report/database/FhDBFDatabase.h"
#include "table/Table.h"

namespace {

bool IsListBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string JoinList(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        // The address test adds the comma after an empty first name too: an empty name and "A"
        // give ", A", where testing the text alone would give "A".
        if (!text.empty() || &name != &names.front())
            text += ", ";
        text += name;
    }
    return text;
}

}  // namespace

// Blanks at the outer ends of the value stay: " A , B,," gives " A", "B" and one empty field, the
// last empty one being dropped.
std::vector<std::string> CInputModesManager::SplitList(const std::string& value)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        std::size_t begin = start, end = comma == std::string::npos ? value.size() : comma;
        // Blanks next to a comma belong to the separator.
        if (start > 0)
            while (begin < end && IsListBlank(value[begin]))
                ++begin;
        if (comma != std::string::npos)
            while (end > begin && IsListBlank(value[end - 1]))
                --end;
        fields.push_back(value.substr(begin, end - begin));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // An empty value has produced one empty field by now; removing it leaves an empty list.
    if (!fields.empty() && fields.back().empty())
        fields.pop_back();
    std::size_t first = 0;
    while (first < fields.size() && fields[first].empty())
        ++first;
    fields.erase(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(first));
    return fields;
}

void CInputModesManager::Attach(CFhBaseDoc* document)
{
    // A null document detaches: the config pointer becomes null and the table list empty, which
    // the other methods check for.
    m_pDocument = document;
    m_pProperties = document != nullptr ? document->GetConfig() : nullptr;
    m_tables = document != nullptr ? document->GetTables() : std::vector<CTable*>();
}

void CInputModesManager::GetModeNames(std::list<std::string>& names) const
{
    names.clear();
    names.push_back(kAllTables);
    names.push_back(kFilledTables);
    if (m_pProperties == nullptr)
        return;
    // A stored name equal to a built-in one is skipped, so the built-in names are not listed
    // twice.
    for (std::string& name : SplitList(m_pProperties->GetString("inputmodes", "")))
        if (!IsBuiltIn(name))
            names.push_back(std::move(name));
}

void CInputModesManager::SetModeNames(const std::list<std::string>& names)
{
    if (m_pProperties == nullptr)
        return;
    std::vector<std::string> stored;
    for (const std::string& name : names)
        if (!IsBuiltIn(name))
            stored.push_back(name);
    m_pProperties->SetString("inputmodes", JoinList(stored).c_str());
}

// The result follows the document's table order, not the order of the stored IDs, and is empty
// only when there are no tables.
void CInputModesManager::GetModeTables(const std::string& mode, std::list<CTable*>& tables) const
{
    tables.clear();
    if (m_tables.empty())
        return;
    if (mode == kAllTables) {
        tables.assign(m_tables.begin(), m_tables.end());
        return;
    }
    if (mode == kFilledTables) {
        CFhDBFDatabase* database = m_pDocument != nullptr ? m_pDocument->GetCurrentDatabase() : nullptr;
        CTaskTime* period = m_pDocument != nullptr ? m_pDocument->GetCurTaskTime() : nullptr;
        if (m_pDocument == nullptr || m_pDocument->GetCurrentUnitKey().empty() || database == nullptr ||
            period == nullptr) {
            // Without a unit, database or period there is no telling which tables hold data, so
            // all of them are offered.
            tables.assign(m_tables.begin(), m_tables.end());
            return;
        }
        const std::set<CTable*> filled =
            database->GetTablesHasData(m_pDocument->GetCurrentUnitKey().c_str(), period, m_tables);
        // The first table goes in without a test, and the loop starts at 1 so that it is not added
        // twice.
        tables.push_back(m_tables.front());
        for (std::size_t i = 1; i < m_tables.size(); ++i)
            if (filled.count(m_tables[i]) != 0)
                tables.push_back(m_tables[i]);
        return;
    }
    // A mode without a stored entry gives an empty set and so only the first table; an ID that
    // matches no table is ignored.
    std::set<std::string> ids;
    if (m_pProperties != nullptr)
        for (std::string& id : SplitList(m_pProperties->GetString("inputmode." + mode, "")))
            ids.insert(std::move(id));
    tables.push_back(m_tables.front());
    for (std::size_t i = 1; i < m_tables.size(); ++i)
        if (ids.count(m_tables[i]->GetTableID()) != 0)
            tables.push_back(m_tables[i]);
}

void CInputModesManager::SetModeTables(const std::string& mode, const std::list<CTable*>& tables)
{
    // The tables of the built-in modes are computed on request, so a list stored for them would
    // not be read.
    if (m_pProperties == nullptr || IsBuiltIn(mode))
        return;
    std::vector<std::string> ids;
    for (const CTable* table : tables)
        ids.push_back(table->GetTableID());
    m_pProperties->SetString("inputmode." + mode, JoinList(ids).c_str());
}

std::string CInputModesManager::GetDefaultMode() const
{
    // The name is returned unchecked; if its mode has no entry, GetModeTables yields just the
    // first table.
    return m_pProperties != nullptr ? m_pProperties->GetString("inputmodes.default", kAllTables) : kAllTables;
}

void CInputModesManager::SetDefaultMode(const std::string& mode)
{
    if (m_pProperties != nullptr)
        m_pProperties->SetString("inputmodes.default", mode.c_str());
}

bool CInputModesManager::Save()
{
    // With no config attached there is nothing to write, which counts as success.
    return m_pProperties == nullptr || m_pProperties->Save();
}

CInputModesManager* CFhBaseDoc::GetInputModesManager()
{
    if (!m_pInputModes)
        m_pInputModes = std::make_unique<CInputModesManager>();
    m_pInputModes->Attach(this);
    return m_pInputModes.get();
}

void CFhBaseDoc::GetInputModeTables(std::list<CTable*>& tables)
{
    CInputModesManager* modes = GetInputModesManager();
    modes->GetModeTables(modes->GetDefaultMode(), tables);
}
