#include "report/unit/DBFUnitManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/text/Text.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/UnitKey.h"
#include "report/task/DfCodeDef.h"
#include "report/unit/UnitFieldBytes.h"
#include "table/Properties.h"

namespace {

constexpr const char* kUnitPrivateFields[] = {"P_TABLESET", "P_PARENT", "P_TYPE", "P_TRANS", "P_CHECK", "P_SEL"};

std::string UnitManagerText(const char* text) { return text ? text : ""; }

// One rename done in a period file, so that a later failure can undo it.
struct UnitManagerRenamed {
    MnDatabase* file;
    bool region;
};

bool UnitManagerRename(MnDatabase* file, bool region, const std::string& from, const std::string& to)
{
    return region ? RenameUnitRows(*file, from, to) : file->ModifyKey(from, to, 0);
}

bool UnitManagerHoldsUnit(MnDatabase* file, bool region, const std::string& key)
{
    return region ? HasUnitRows(*file, key) : file->FindRec(key.c_str()) != 0;
}

// The text GetFieldValue gives for a field of the current record; an ASCII
// one taken from its stored bytes, without decoding them.
std::string UnitManagerValue(MnDatabase& file, const UnitFieldBytes& bytes, int order)
{
    if (bytes.FromBytes()) {
        const std::string_view stored = bytes.Of(file);
        if (UnitFieldBytes::IsAscii(stored))
            return std::string(stored);
    }
    std::string text;
    file.GetFieldValue(order, text);
    return text;
}

}  // namespace

CDBFUnitManager::CDBFUnitManager(CTable* cover, CFhDBFDatabase* database, DfCodeDef* codeDef)
    : m_pCover(cover), m_pDatabase(database), m_pCodeDef(codeDef)
{
    if (m_pDatabase && m_pDatabase->GetCoverTableDatabase())
        m_pCoverFile = m_pDatabase->GetCoverTableDatabase()->GetMainDatabase();
}

int CDBFUnitManager::GetKeyLen() { return m_pCoverFile ? m_pCoverFile->GetKeyLen() : 0; }

int CDBFUnitManager::GetUnitCount() const { return m_pCoverFile ? m_pCoverFile->GetUnitCount() : 0; }

int CDBFUnitManager::IsUnitExisted(const char* key)
{
    if (!m_pCoverFile || !key || !*key)
        return 0;
    return m_pCoverFile->FindRec(key);
}

int CDBFUnitManager::AddUnit(const char* key)
{
    const std::string unit = UnitManagerText(key);
    if (!m_pCoverFile || !CFhDBFDatabase::IsPlainUnitKey(unit) || IsUnitExisted(key)
        || static_cast<int>(Text::GbkLength(unit)) != GetKeyLen())
        return 0;
    if (!m_pCoverFile->AddRecord("", unit))
        return 0;
    m_pCoverFile->SetKeyFields(unit);
    return m_pCoverFile->Update() ? 1 : 0;
}

int CDBFUnitManager::DeleteUnit(const char* key)
{
    const std::string unit = UnitManagerText(key);
    if (!m_pCoverFile || !IsUnitExisted(key) || !m_pCoverFile->Delete(unit))
        return 0;
    for (const auto& [period, tables] : m_pDatabase->GetAllOpenDatabase()) {
        for (const auto& [table, set] : tables) {
            for (const auto& [region, file] : set->GetAllDatabases()) {
                const bool isRegion = region != -1;
                if (!UnitManagerHoldsUnit(file, isRegion, unit))
                    continue;
                if (!(isRegion ? DeleteUnitRows(*file, unit) : file->Delete(unit)))
                    return 0;
            }
        }
    }
    return 1;
}

int CDBFUnitManager::UpdateUnit(const char* oldKey, const char* newKey)
{
    const std::string from = UnitManagerText(oldKey);
    const std::string to = UnitManagerText(newKey);
    if (from == to)
        return 1;
    if (!m_pCoverFile || !CFhDBFDatabase::IsPlainUnitKey(to) || !IsUnitExisted(oldKey) || IsUnitExisted(newKey)
        || static_cast<int>(Text::GbkLength(to)) != GetKeyLen())
        return 0;
    // The files to rename in, and none may hold the new key already: its rows
    // would merge with the unit's.
    std::vector<UnitManagerRenamed> files;
    for (const auto& [period, tables] : m_pDatabase->GetAllOpenDatabase()) {
        for (const auto& [table, set] : tables) {
            for (const auto& [region, file] : set->GetAllDatabases()) {
                const bool isRegion = region != -1;
                if (UnitManagerHoldsUnit(file, isRegion, to))
                    return 0;
                if (UnitManagerHoldsUnit(file, isRegion, from))
                    files.push_back({file, isRegion});
            }
        }
    }
    if (!m_pCoverFile->ModifyKey(from, to, 0))
        return 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (UnitManagerRename(files[i].file, files[i].region, from, to))
            continue;
        // Back to the old key; a file that refuses that too stays renamed.
        for (std::size_t j = i; j-- > 0;)
            (void)UnitManagerRename(files[j].file, files[j].region, to, from);
        (void)m_pCoverFile->ModifyKey(to, from, 0);
        return 0;
    }
    ModifyParentUnit(oldKey, newKey);
    return 1;
}

void CDBFUnitManager::GetAllUnits(std::vector<std::string>& units)
{
    if (!m_pCoverFile)
        return;
    // One record per indexed key: the list grows once.
    units.reserve(units.size() + static_cast<std::size_t>(std::max(0, m_pCoverFile->GetUnitCount())));
    (void)m_pCoverFile->ForEachKey([&](const std::string& key) {
        if (!key.empty())
            units.push_back(key);
    });
}

void CDBFUnitManager::GetUnitsOfReportType(const std::string& type, std::vector<std::string>& codes,
                                           std::vector<std::string>& names)
{
    if (!m_pCoverFile || !m_pCodeDef)
        return;
    // What GetUnitReportType and GetUnitName read for each key, taken from
    // the record the walk is on instead of finding it again by its key.
    const std::string typeField = m_pCodeDef->GetReportTypeFieldName();
    const std::string nameField = m_pCodeDef->GetMainNameFieldName();
    const int typeOrder = typeField.empty() ? -1 : m_pCoverFile->GetFieldOrderFromName(typeField);
    const int nameOrder = nameField.empty() ? -1 : m_pCoverFile->GetFieldOrderFromName(nameField);
    // The walk reads the type of every record without making its key; the
    // few records of the type are then moved to, which makes their keys.
    // An ASCII type in a text field is compared with the field's bytes.
    std::vector<long> records;
    const UnitFieldBytes typeBytes(*m_pCoverFile, typeOrder);
    const bool byBytes = typeBytes.FromBytes() && UnitFieldBytes::IsAscii(type);
    (void)m_pCoverFile->ForEachRecordOf(
        [](std::string_view) { return true; },
        [&] {
            if (byBytes ? typeBytes.Of(*m_pCoverFile) == type
                        : (typeOrder >= 0 ? FieldText(typeOrder) : std::string()) == type)
                records.push_back(static_cast<long>(m_pCoverFile->GetCurRecordNum()));
        });
    if (records.empty())
        return;
    for (long record : records) {
        if (!m_pCoverFile->Move(record))
            continue;
        const std::string key = m_pCoverFile->Key();
        if (key.empty())
            continue;
        codes.push_back(key);
        names.push_back(nameOrder >= 0 ? FieldText(nameOrder) : std::string());
    }
    // Past the last record, where the walk leaves the table.
    if (m_pCoverFile->MoveLast())
        (void)m_pCoverFile->MoveNext();
}

std::string CDBFUnitManager::FieldText(int order)
{
    DBASE_FIELD field;
    if (!m_pCoverFile->GetFieldInfo(order, field))
        return "";
    std::string text;
    switch (field.type) {
    case 'C':
        // Codes and types are ASCII texts, read without decoding.
        return UnitManagerValue(*m_pCoverFile, UnitFieldBytes(*m_pCoverFile, order), order);
    case 'D':
    case 'M':
        m_pCoverFile->GetFieldValue(order, text);
        return text;
    case 'B': {
        double value = 0;
        if (!m_pCoverFile->GetFieldValue(order, value) || !std::isfinite(value))
            return "";
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(value));
        return buffer;
    }
    default:
        return "";
    }
}

void CDBFUnitManager::GetProperties(const char* key, Properties& properties)
{
    properties.RemoveAll();
    if (!m_pCoverFile || !key || !m_pCoverFile->Find(key))
        return;
    for (const char* name : kUnitPrivateFields) {
        const int order = m_pCoverFile->GetFieldOrderFromName(name);
        if (order >= 0)
            properties.SetString(name, FieldText(order).c_str());
    }
}

std::string CDBFUnitManager::GetProperty(const char* key, const char* field)
{
    if (!m_pCoverFile || !key || !field || !m_pCoverFile->Find(key))
        return "";
    const int order = m_pCoverFile->GetFieldOrderFromName(field);
    return order >= 0 ? FieldText(order) : "";
}

bool CDBFUnitManager::IsKeyField(int order) const
{
    if (order == 1)  // P_MAINCODE
        return true;
    const auto& keys = m_pCoverFile->GetKeyFieldOrders();
    return std::find(keys.begin(), keys.end(), static_cast<std::uint32_t>(order)) != keys.end();
}

void CDBFUnitManager::SetProperties(const char* key, const Properties& properties)
{
    if (!m_pCoverFile || !key || !m_pCoverFile->Find(key) || !m_pCoverFile->Edit())
        return;
    for (const auto& [name, value] : properties) {
        const int order = m_pCoverFile->GetFieldOrderFromName(name);
        DBASE_FIELD field;
        if (order < 0 || IsKeyField(order) || !m_pCoverFile->GetFieldInfo(order, field))
            continue;
        if (field.type == 'B')
            m_pCoverFile->SetFieldValue(order, std::atof(value.c_str()));
        else
            m_pCoverFile->SetFieldValue(order, value);
    }
    (void)m_pCoverFile->Update();
}

int CDBFUnitManager::ModifyParentUnit(const char* oldParent, const char* newParent)
{
    std::vector<std::pair<std::string, std::string>> moved;
    (void)ModifyParentUnitListing(oldParent, newParent, moved);
    return 1;
}

bool CDBFUnitManager::ModifyParentUnitListing(const char* oldParent, const char* newParent,
                                              std::vector<std::pair<std::string, std::string>>& moved)
{
    moved.clear();
    const std::string from = UnitManagerText(oldParent);
    const std::string to = UnitManagerText(newParent);
    if (::strcasecmp(from.c_str(), to.c_str()) == 0 || !m_pCoverFile)
        return true;
    const int parentOrder = m_pCoverFile->GetFieldOrderFromName("P_PARENT");
    if (parentOrder < 0)
        return true;
    // The rewrites reach the file in runs, one write a run, the file ending
    // byte for byte as one write a record leaves it. A refused write ends
    // the run where writes one at a time that stopped at the refused record
    // leave the table (MnDatabase::BeginAppends); writes one at a time then
    // go on from there, as they go on past a record they cannot write.
    m_pCoverFile->BeginAppends(true);
    bool everyUnit = false;
    bool written = RewriteParents(from, to, parentOrder, true, &moved, everyUnit);
    written = m_pCoverFile->EndAppends() && written;
    if (!written)
        (void)RewriteParents(from, to, parentOrder, false, nullptr, everyUnit);
    if (!written || !everyUnit)
        moved.clear();
    return written && everyUnit;
}

bool CDBFUnitManager::RewriteParents(const std::string& from, const std::string& to, int parentOrder, bool stop,
                                     std::vector<std::pair<std::string, std::string>>* moved, bool& everyUnit)
{
    const std::string typeName = m_pCodeDef ? m_pCodeDef->GetReportTypeFieldName() : "";
    const int typeOrder = typeName.empty() ? -1 : m_pCoverFile->GetFieldOrderFromName(typeName);
    const int superiorOrder = SuperiorOrder();
    const UnitFieldBytes typeBytes(*m_pCoverFile, typeOrder);
    const UnitFieldBytes parentBytes(*m_pCoverFile, parentOrder);
    // Each record is rewritten where the walk reads it: a rewrite leaves the
    // table on its record and changes no key, and looking a parent up moves
    // nothing, so the walk goes on as over the records unwritten. The first
    // rewrite begins with Edit, which leaves a pending new record.
    bool editing = false;
    bool refused = false;
    long last = 0;
    int walked = 0;
    everyUnit = false;
    for (bool on = m_pCoverFile->MoveFirst(); on && !m_pCoverFile->IsEOF(); on = m_pCoverFile->MoveNext()) {
        ++walked;
        if (m_pCoverFile->Key() == to)
            continue;
        if (typeOrder >= 0 && UnitManagerValue(*m_pCoverFile, typeBytes, typeOrder) == "H")
            continue;
        const std::string parent = UnitManagerValue(*m_pCoverFile, parentBytes, parentOrder);
        if (parent != from && !(from.empty() && m_pCoverFile->FindRec(parent.c_str()) == 0))
            continue;
        if (!editing)
            editing = m_pCoverFile->Edit();
        if (editing) {
            last = static_cast<long>(m_pCoverFile->GetCurRecordNum());
            m_pCoverFile->SetFieldValue(parentOrder, to);
        }
        if (!editing || !m_pCoverFile->Update()) {
            refused = true;
            if (stop)
                return false;
            continue;
        }
        if (moved)
            moved->emplace_back(m_pCoverFile->Key(), ParentHere(superiorOrder, parentOrder));
    }
    // The walk told of every unit when it read every record and the records
    // are the units, one each: a record it could not read, or records the
    // index does not count (a key twice), leave it unsure.
    everyUnit = walked == m_pCoverFile->GetUnitCount() && (walked == 0 || m_pCoverFile->IsEOF());
    // The table on the last record written, where rewrites after the walk
    // would leave it.
    if (last)
        (void)m_pCoverFile->Move(last);
    return !refused;
}

int CDBFUnitManager::SuperiorOrder() const
{
    const std::string superior = m_pCodeDef ? m_pCodeDef->GetSuperiorCodeFieldName() : "";
    return superior.empty() ? -1 : m_pCoverFile->GetFieldOrderFromName(superior);
}

std::string CDBFUnitManager::ParentHere(int superiorOrder, int parentOrder)
{
    if (superiorOrder >= 0) {
        const std::string code = FieldText(superiorOrder);
        if (!code.empty())
            return code + "9";
    }
    return parentOrder >= 0 ? FieldText(parentOrder) : "";
}

std::string CDBFUnitManager::GetParentUnit(const char* key)
{
    if (!m_pCoverFile || !key || !m_pCoverFile->Find(key))
        return "";
    return ParentHere(SuperiorOrder(), m_pCoverFile->GetFieldOrderFromName("P_PARENT"));
}

void CDBFUnitManager::GetParentsAndNames(const std::vector<std::string>& codes, std::vector<std::string>& parents,
                                         std::vector<std::string>& names)
{
    parents.assign(codes.size(), std::string());
    names.assign(codes.size(), std::string());
    if (!m_pCoverFile || codes.empty())
        return;
    // Each code's first place in the list; a code met again copies it.
    std::unordered_map<std::string_view, std::size_t> places;
    places.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
        places.emplace(codes[i], i);
    const int superiorOrder = SuperiorOrder();
    const int parentOrder = m_pCoverFile->GetFieldOrderFromName("P_PARENT");
    const std::string nameField = m_pCodeDef ? m_pCodeDef->GetMainNameFieldName() : "";
    const int nameOrder = nameField.empty() ? -1 : m_pCoverFile->GetFieldOrderFromName(nameField);
    // A key's record is the one its look-up finds: keys are unique, so the
    // first record of the walk with it.
    std::vector<char> read(codes.size(), 0);
    std::size_t left = places.size();
    for (bool on = m_pCoverFile->MoveFirst(); on && left > 0 && !m_pCoverFile->IsEOF();
         on = m_pCoverFile->MoveNext()) {
        const auto at = places.find(m_pCoverFile->Key());
        if (at == places.end() || std::exchange(read[at->second], 1))
            continue;
        --left;
        parents[at->second] = ParentHere(superiorOrder, parentOrder);
        names[at->second] = nameOrder >= 0 ? FieldText(nameOrder) : std::string();
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::size_t first = places.find(codes[i])->second;
        if (first != i) {
            parents[i] = parents[first];
            names[i] = names[first];
        }
    }
}

int CDBFUnitManager::SetParentUnit(const char* key, const char* parent)
{
    const std::string code = parent ? parent : "";
    if (!SetNamedField(key, "P_PARENT", code.c_str()))
        return 0;
    // The superior code field, when the code list has one, is read before
    // P_PARENT: it takes the new parent's code without the "9" of a group
    // unit, and is emptied where that would not read back as the parent (a
    // parent of another kind, a field too narrow), so that the parent always
    // reads back as written.
    const std::string superior = m_pCodeDef ? m_pCodeDef->GetSuperiorCodeFieldName() : "";
    if (superior.empty() || !m_pCoverFile || m_pCoverFile->GetFieldOrderFromName(superior) < 0)
        return 1;
    const std::string value = !code.empty() && code.back() == '9' ? code.substr(0, code.size() - 1) : "";
    if (!SetNamedField(key, superior, value.c_str()))
        return 0;
    if (!value.empty() && GetParentUnit(key) != code && !SetNamedField(key, superior, ""))
        return 0;
    return 1;
}

std::string CDBFUnitManager::NamedField(const char* key, const std::string& field)
{
    if (field.empty() || !m_pCoverFile || !key || !m_pCoverFile->Find(key))
        return "";
    const int order = m_pCoverFile->GetFieldOrderFromName(field);
    return order >= 0 ? FieldText(order) : "";
}

int CDBFUnitManager::SetNamedField(const char* key, const std::string& field, const char* value)
{
    if (field.empty() || !m_pCoverFile || !key || !m_pCoverFile->Find(key))
        return 0;
    const int order = m_pCoverFile->GetFieldOrderFromName(field);
    if (order < 0 || IsKeyField(order) || !m_pCoverFile->Edit())
        return 0;
    m_pCoverFile->SetFieldValue(order, UnitManagerText(value));
    return m_pCoverFile->Update() ? 1 : 0;
}

std::string CDBFUnitManager::GetUnitName(const char* key)
{
    return NamedField(key, m_pCodeDef ? m_pCodeDef->GetMainNameFieldName() : "");
}

int CDBFUnitManager::SetUnitName(const char* key, const char* name)
{
    return SetNamedField(key, m_pCodeDef ? m_pCodeDef->GetMainNameFieldName() : "", name);
}

std::string CDBFUnitManager::GetUnitReportType(const char* key)
{
    return NamedField(key, m_pCodeDef ? m_pCodeDef->GetReportTypeFieldName() : "");
}

int CDBFUnitManager::SetUnitReportType(const char* key, const char* type)
{
    return SetNamedField(key, m_pCodeDef ? m_pCodeDef->GetReportTypeFieldName() : "", type);
}

std::string CDBFUnitManager::GetGroupUnit(const char* key)
{
    return NamedField(key, m_pCodeDef ? m_pCodeDef->GetTopCodeFieldName() : "");
}

int CDBFUnitManager::SetGroupUnit(const char* key, const char* code)
{
    return SetNamedField(key, m_pCodeDef ? m_pCodeDef->GetTopCodeFieldName() : "", code);
}
