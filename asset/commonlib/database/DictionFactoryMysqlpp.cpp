/*
 * Builds and owns the set of code dictionaries, filed by ID. LoadAllDictionary reads the registry
 * rows, sets up a dictionary from each and hands it to AddDiction, then adds the country
 * dictionary the same way. Lookups return plain pointers into the map, which stay valid until the
 * entry is replaced, deleted or overwritten by an assignment.
 */
#include "asset/commonlib/database/DictionFactoryMysqlpp.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/DictionGB.h"
#include "asset/commonlib/database/DictionMysqlpp.h"

namespace {

constexpr const char* kRegistryTable = "allcodedesc";
constexpr const char* kCountryID = "10";
constexpr const char* kCountryName = "国别";
constexpr int kCountryLength = 3;

// The levels text "2, 4,\t6": split at each comma, each piece read as its
// leading integer ("2,,x" gives 2, 0, 0). The blanks and tabs around a comma
// need no cutting: the reading skips those before the digits and stops at
// those after them.
std::vector<int> RegistryLevels(std::string_view text)
{
    std::vector<int> levels;
    for (std::size_t from = 0;;) {
        // A missing comma is clipped to the text's end, so the last piece is read like the others:
        // "2,4" gives the pieces 0 to 1 and 2 to 3, then returns.
        const std::size_t comma = std::min(text.find(',', from), text.size());
        levels.push_back(Tessilon::SqlLeadingInt(text.data() + from, comma - from));
        if (comma == text.size())
            return levels;
        from = comma + 1;
    }
}

// A duplicate of a dictionary of this library's kinds.
std::unique_ptr<ZelkorTable::Diction> RegistryCopy(const ZelkorTable::Diction& diction)
{
    // DictionGB derives from DictionMysqlpp, so it must be tested first; the other order would
    // copy a country dictionary as a plain MySQL one.
    if (const auto* country = dynamic_cast<const DictionGB*>(&diction))
        return std::make_unique<DictionGB>(*country);
    if (const auto* table = dynamic_cast<const DictionMysqlpp*>(&diction))
        return std::make_unique<DictionMysqlpp>(*table);
    throw std::logic_error("DictionFactoryMysqlpp: a dictionary of another kind cannot be copied");
}

}  // namespace

DictionFactoryMysqlpp::DictionFactoryMysqlpp() = default;

DictionFactoryMysqlpp::DictionFactoryMysqlpp(const DictionFactoryMysqlpp& other)
    : ZelkorTable::DictionFactory(other)
{
    CopyFrom(other);
}

DictionFactoryMysqlpp& DictionFactoryMysqlpp::operator=(const DictionFactoryMysqlpp& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

DictionFactoryMysqlpp::~DictionFactoryMysqlpp() = default;

// All copies are made before anything is replaced, so a dictionary that cannot be copied throws
// and leaves this registry as it was. The connection is shared with the source, not duplicated.
void DictionFactoryMysqlpp::CopyFrom(const DictionFactoryMysqlpp& other)
{
    std::map<std::string, std::unique_ptr<ZelkorTable::Diction>, GbkKeyLess> copies;
    for (const auto& [id, diction] : other.m_dictions)
        copies.emplace(id, RegistryCopy(*diction));
    m_dictions = std::move(copies);
    m_pConnection = other.m_pConnection;
}

void DictionFactoryMysqlpp::AddDiction(ZelkorTable::Diction* diction)
{
    if (!diction)
        return;
    // Renamed since it was registered: it moves, rather than being owned
    // twice.
    for (auto& [id, held] : m_dictions) {
        // Releasing gives up ownership without deleting, since the same object is stored again
        // below. Erasing here would disturb the running loop.
        if (held.get() == diction && id != diction->GetID())
            (void)held.release();
    }
    // Removes the entries just emptied; GetDiction dereferences every entry and relies on none
    // being null.
    std::erase_if(m_dictions, [](const auto& entry) { return !entry.second; });
    std::unique_ptr<ZelkorTable::Diction>& slot = m_dictions[diction->GetID()];
    // Resetting a slot to the pointer it already holds would delete the object that is meant to
    // stay.
    if (slot.get() != diction)
        slot.reset(diction);
}

void DictionFactoryMysqlpp::DeleteDiction(const char* id)
{
    m_dictions.erase(std::string(id ? id : ""));
}

ZelkorTable::Diction* DictionFactoryMysqlpp::GetDiction(const char* name)
{
    // Names are not the map's key, so this walks all entries. A null name is taken as "" and finds
    // an unnamed dictionary.
    const std::string text = name ? name : "";
    for (const auto& [id, diction] : m_dictions) {
        if (diction->GetName() == text)
            return diction.get();
    }
    return nullptr;
}

ZelkorTable::Diction* DictionFactoryMysqlpp::GetDictionByID(const char* id)
{
    const auto found = m_dictions.find(std::string_view(id ? id : ""));
    return found == m_dictions.end() ? nullptr : found->second.get();
}

std::vector<ZelkorTable::Diction*> DictionFactoryMysqlpp::GetAllDictions()
{
    m_dictions.erase(std::string());
    std::vector<ZelkorTable::Diction*> all;
    all.reserve(m_dictions.size());
    for (const auto& [id, diction] : m_dictions)
        all.push_back(diction.get());
    return all;
}

ZelkorTable::Diction* DictionFactoryMysqlpp::CreateDiction()
{
    return new DictionMysqlpp;
}

ZelkorTable::Diction* DictionFactoryMysqlpp::CreateGBDiction()
{
    return new DictionGB;
}

int DictionFactoryMysqlpp::LoadAllDictionary(mysqlpp::Connection* connection)
{
    m_pConnection = connection;
    const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(
        connection, "Select * from " + Tessilon::SqlIdentifier(kRegistryTable) + " where id <> 10");
    for (const mysqlpp::Row& row : rows) {
        // The cast requires CreateDiction to return a DictionMysqlpp, which an override in a
        // derived class must keep to. The unique_ptr owns the object until AddDiction takes it.
        auto diction = std::unique_ptr<DictionMysqlpp>(static_cast<DictionMysqlpp*>(CreateDiction()));
        // Positions beyond the row's end read as "" or 0, so a registry table with fewer columns
        // still loads.
        const auto text = [&row](std::size_t position) {
            return position < row.size() ? Tessilon::SqlFieldText(row[position]) : std::string();
        };
        const auto number = [&row](std::size_t position) {
            return position < row.size() ? Tessilon::SqlLeadingInt(row[position]) : 0;
        };
        diction->SetName(text(2).c_str());
        // The ID must be set before AddDiction, which files the dictionary under it.
        diction->SetID(text(0).c_str());
        diction->SetLength(number(3));
        diction->SetSelectFlag(number(6));
        diction->SetAlias(text(1).c_str());
        diction->SetConnection(connection);
        // An empty text is skipped because splitting it would yield a single level of 0.
        const std::string levels = text(5);
        if (!levels.empty())
            diction->SetLevels(RegistryLevels(levels));
        AddDiction(diction.release());
    }
    std::unique_ptr<ZelkorTable::Diction> country(CreateGBDiction());
    country->SetName(kCountryName);
    country->SetID(kCountryID);
    country->SetLength(kCountryLength);
    // Kept because release empties the unique_ptr and the dictionary is still needed below.
    ZelkorTable::Diction* registered = country.get();
    AddDiction(country.release());
    // The arguments do not matter: for the country dictionary this call fills its compiled-in
    // rows.
    registered->AddDictItem("", "");
    return 1;
}
