/*
 * Adds sum rows by dictionary code to the floating regions of a table whose settings name a code
 * column. Records stay in the region database; sum rows live in m_sumRows and appear in the
 * region's key list as the prefix plus the code, placed before the records of that code. Init
 * finds the regions and columns, CheckUnitLoaded builds all sums when a unit is first needed, and
 * edits and deletions then adjust them by differences. m_codes keeps the code of each listed key
 * for sorting. While the import flag is set there are no sum rows and the base model does the
 * work.
 */
#include "report/model/DBFFloatTableLKXModel.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/types/Variant.h"
#include "report/database/TableDBFDatabase.h"
#include "report/database/UnitKey.h"
#include "report/model/CurrencyConfiguration.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"

namespace {

// A cell with this attribute is answered by the base model even within a sum row.
constexpr std::uint32_t kLkxRowNumberCell = 0x10000;

bool LkxIsSumKey(const std::string& key)
{
    // Searching backwards from position 0 tests the start of the key alone, without scanning the
    // rest.
    return key.rfind(DBFFloatTableLKXModel::_prefixLKX, 0) == 0;
}

std::string LkxSumKey(const std::string& code) { return DBFFloatTableLKXModel::_prefixLKX + code; }

std::string LkxTrimRight(std::string text)
{
    // For a text of blanks alone the search gives npos, and npos + 1 is 0, so the whole text goes.
    text.erase(text.find_last_not_of(" \t") + 1);
    return text;
}

// Sums are kept as text with six decimals. An empty text counts as 0, so adding 12.5 to it gives
// "12.500000".
std::string LkxAdd(const std::string& text, double value) { return Format("%f", std::atof(text.c_str()) + value); }

}  // namespace

// Tells sum rows from records in a shared key list, so a record key must not start with it.
const char* const DBFFloatTableLKXModel::_prefixLKX = "_lkx_";

DBFFloatTableLKXModel::~DBFFloatTableLKXModel() = default;

void DBFFloatTableLKXModel::Init(CTable* table, TableDBFDatabase* tableDatabase, CurrencyConfiguration* currency,
                                 const Properties& properties)
{
    // The base is set up first, and the maps are emptied so that a second Init does not keep
    // regions of the former table.
    DBFFloatTableModel::Init(table, tableDatabase, currency, properties);
    m_lkxColumns.clear();
    m_nameColumns.clear();
    m_sumFields.clear();
    m_codes.clear();
    m_sumRows.clear();
    if (!table || !tableDatabase || !table->GetDictionFactory())
        return;
    const Properties* settings = table->GetProperties();
    for (int r = 0; r < table->GetInnerRowCount(); ++r) {
        if (!table->IsFloatTemplRow(r))
            continue;
        MnDatabase* region = tableDatabase->GetDatabase(r);
        if (!region)
            continue;
        // The settings count logical rows and columns from 1, while the cell calls here count from
        // 0: hence r + 1 on the way in and - 1 on the way out.
        const int logicalRow = table->PhyRowToLogicRow(r + 1);
        const int logicalCol = settings->GetInt(Format("lkx.float.%d.col", logicalRow), -1);
        if (logicalCol == -1)
            continue;
        const int c = table->LogicColToPhyCol(logicalCol) - 1;
        const CCell* codeCell = c >= 0 ? table->GetCellPtr(r, c) : nullptr;
        // A region takes part only if its code cell names a dictionary that exists. Otherwise it
        // gets no entry in m_lkxColumns and behaves as a plain floating region.
        if (!codeCell || !table->GetDictionFactory()->GetDictionByID(codeCell->GetDictName().c_str()))
            continue;
        m_lkxColumns[r] = c;
        m_codes[r];
        const int name = settings->GetInt(Format("lkx.float.%d.col.name", logicalRow), -1);
        // The name column is optional; without a usable one the sum rows show just code and
        // amounts.
        if (name >= 0 && name < table->GetColumnCount())
            m_nameColumns[r] = name;
        std::map<int, int>& fields = m_sumFields[r];
        for (int col = 0; col < table->GetColumnCount(); ++col) {
            const CCell* cell = table->GetCellPtr(r, col);
            // Only stored numeric cells marked for summing, with a field in the region, are added
            // up. Other columns of a sum row stay empty, apart from code and name.
            if (!cell || !cell->IsEffective() || !cell->IsStore() || !cell->IsNumeric() || !cell->IsSum())
                continue;
            const int field = region->GetFieldOrderFromName(table->GetCellDBFieldName(r, col));
            if (field >= 0)
                fields[col] = field;
        }
    }
}

// Gives the code column from 0, or -1 for a region without sum rows; the other methods use that -1
// to hand the region to the base model.
int DBFFloatTableLKXModel::GetLKXCol(int phyRow) const
{
    auto it = m_lkxColumns.find(phyRow);
    return it == m_lkxColumns.end() ? -1 : it->second;
}

ZelkorTable::Diction* DBFFloatTableLKXModel::DictionOf(int phyRow) const
{
    CTable* table = GetTable();
    const int col = GetLKXCol(phyRow);
    if (!table || col < 0 || !table->GetDictionFactory())
        return nullptr;
    // The template row has moved if floating rows were inserted above it, so its present position
    // is asked for.
    const CCell* cell = table->GetCellPtr(OriPhyRowToFloatRow(phyRow), col);
    return cell ? table->GetDictionFactory()->GetDictionByID(cell->GetDictName().c_str()) : nullptr;
}

// Lists the codes whose sum rows a record with this code counts in: the parents, and the code
// itself unless it lies on the deepest level. With three levels, a code with two parents gives 2 +
// 1 = 3 and feeds the parents alone, while a code with one parent gives 2 and gets a sum row of
// its own too.
std::vector<std::string> DBFFloatTableLKXModel::FedCodes(int phyRow, const std::string& code) const
{
    ZelkorTable::Diction* diction = DictionOf(phyRow);
    if (code.empty() || !diction)
        return {};
    std::vector<std::string> codes = diction->GetParentItems(code.c_str());
    if (codes.size() + 1 != diction->GetLevels().size())
        codes.push_back(code);
    return codes;
}

// Reads the code from the database, not from m_codes, so it reflects the last write. Find moves
// the region to that record, and callers must not count on the earlier position. An unknown record
// gives an empty code.
std::string DBFFloatTableLKXModel::RecordCode(int phyRow, const std::string& rowKey) const
{
    MnDatabase* region = GetTableDatabase() ? GetTableDatabase()->GetDatabase(phyRow) : nullptr;
    const int col = GetLKXCol(phyRow);
    if (!region || col < 0 || !region->Find(rowKey.c_str()))
        return {};
    const int field = region->GetFieldOrderFromName(GetTable()->GetCellDBFieldName(OriPhyRowToFloatRow(phyRow), col));
    std::string code;
    if (field >= 0)
        region->GetFieldValue(field, code);
    // Character fields in DBF files are padded with blanks, which would keep the code from
    // matching the dictionary.
    return LkxTrimRight(code);
}

DBFFloatTableLKXModel::SumRow* DBFFloatTableLKXModel::FindSumRow(int phyRow, const std::string& code)
{
    auto it = m_sumRows.find({phyRow, code});
    return it == m_sumRows.end() ? nullptr : &it->second;
}

// Adds the stored amounts of a record to the given sums, or takes them away with sign -1. Since it
// reads the database, taking away has to happen before the record is changed or deleted. Codes
// without a sum row are passed over.
void DBFFloatTableLKXModel::AddRecordToSums(int phyRow, const std::string& rowKey,
                                            const std::vector<std::string>& codes, double sign)
{
    MnDatabase* region = GetTableDatabase() ? GetTableDatabase()->GetDatabase(phyRow) : nullptr;
    if (!region || !region->Find(rowKey.c_str()))
        return;
    for (const std::string& code : codes) {
        SumRow* sum = FindSumRow(phyRow, code);
        if (!sum)
            continue;
        for (const auto& [col, field] : m_sumFields[phyRow]) {
            double value = 0;
            if (region->GetFieldValue(field, value))
                (*sum)[static_cast<std::size_t>(col)] = LkxAdd((*sum)[static_cast<std::size_t>(col)], sign * value);
        }
    }
}

// Creates the missing sum rows for one record and then counts the record in all the rows it feeds.
// Calling it twice for the same record would count the amounts twice. It returns the keys of the
// new rows only, and the caller has to put them into the key list and m_codes.
std::vector<std::string> DBFFloatTableLKXModel::GenerateSumRows(int phyRow, const char* rowKey)
{
    std::vector<std::string> created;
    CTable* table = GetTable();
    const std::string key = rowKey ? rowKey : "";
    // A record without a code, or a region without a dictionary, gives no codes and thus no sum
    // row. When there are codes, DictionOf has found a table, so the loop may use it.
    const std::vector<std::string> codes = FedCodes(phyRow, RecordCode(phyRow, key));
    ZelkorTable::Diction* diction = DictionOf(phyRow);
    for (const std::string& code : codes) {
        if (FindSumRow(phyRow, code))
            continue;
        SumRow row(static_cast<std::size_t>(table->GetColumnCount()));
        row[static_cast<std::size_t>(GetLKXCol(phyRow))] = code;
        auto name = m_nameColumns.find(phyRow);
        if (name != m_nameColumns.end() && diction)
            row[static_cast<std::size_t>(name->second)] = diction->GetItemName(code.c_str());
        m_sumRows[{phyRow, code}] = std::move(row);
        created.push_back(LkxSumKey(code));
    }
    // Comes after the loop, because AddRecordToSums skips codes whose row does not exist yet.
    AddRecordToSums(phyRow, key, codes, 1);
    return created;
}

// Refills the code of every listed key: a sum key carries its code after the prefix, a record has
// it in the database.
void DBFFloatTableLKXModel::LoadLKXKeys(int phyRow, std::map<std::string, std::string>& codes)
{
    codes.clear();
    if (const std::vector<std::string>* keys = GetFloatRowKeys(phyRow))
        for (const std::string& key : *keys)
            codes[key] = LkxIsSumKey(key) ? key.substr(std::char_traits<char>::length(_prefixLKX))
                                          : RecordCode(phyRow, key);
}

// The order of rows in a region: by code, at equal codes the sum row ahead of the records, and
// rows without a code at the end. Two rows without a code compare as equal, which std::sort needs
// for a consistent order.
bool DBFFloatTableLKXModel::Before(const std::map<std::string, std::string>& codes, const std::string& a,
                                   const std::string& b) const
{
    auto codeOf = [&codes](const std::string& key) {
        auto it = codes.find(key);
        return it == codes.end() ? std::string() : it->second;
    };
    const std::string ca = codeOf(a);
    const std::string cb = codeOf(b);
    if (ca.empty())
        return false;
    if (cb.empty())
        return true;
    if (ca == cb)
        return LkxIsSumKey(a) && !LkxIsSumKey(b);
    // Compared byte by byte in GBK. A code that begins another comes first, so "11" stands before
    // "1101" and a parent of that form stands above its children.
    return Text::Utf8ToGbk(ca) < Text::Utf8ToGbk(cb);
}

void DBFFloatTableLKXModel::SortByLKX(int phyRow, const std::map<std::string, std::string>& codes)
{
    std::vector<std::string>* keys = GetFloatRowKeys(phyRow);
    if (keys)
        std::sort(keys->begin(), keys->end(),
                  [&](const std::string& a, const std::string& b) { return Before(codes, a, b); });
}

// Loads the unit on first use. It is const because the reading methods call it, so the sums are
// filled through the cast pointer.
void DBFFloatTableLKXModel::CheckUnitLoaded() const
{
    if (IsUnitLoaded() || GetUnitKey().empty())
        return;
    auto* self = const_cast<DBFFloatTableLKXModel*>(this);
    DBFFloatTableModel::CheckUnitLoaded();
    // During an import the key list must hold nothing but records.
    if (m_nImportFlag)
        return;
    for (const auto& [r, col] : m_lkxColumns) {
        std::vector<std::string>* keys = GetFloatRowKeys(r);
        if (!keys)
            continue;
        // The record keys as the base loaded them, before sum keys join the list.
        const std::vector<std::string> details = *keys;
        // Old sums of the region go first; otherwise GenerateSumRows would find them and add the
        // amounts on top.
        for (auto it = self->m_sumRows.begin(); it != self->m_sumRows.end();)
            it = it->first.first == r ? self->m_sumRows.erase(it) : std::next(it);
        std::vector<std::string> created;
        for (const std::string& key : details) {
            std::vector<std::string> more = self->GenerateSumRows(r, key.c_str());
            created.insert(created.end(), more.begin(), more.end());
        }
        keys->insert(keys->end(), created.begin(), created.end());
        // The codes have to be reloaded after the new keys are in the list and before sorting,
        // since a key without an entry would sort to the end.
        self->LoadLKXKeys(r, self->m_codes[r]);
        self->SortByLKX(r, m_codes.at(r));
    }
}

void DBFFloatTableLKXModel::Clear()
{
    DBFFloatTableModel::Clear();
    m_sumRows.clear();
    // The codes are emptied but the regions stay listed, as they depend on the table and not on
    // the unit.
    for (auto& [r, codes] : m_codes)
        codes.clear();
}

void DBFFloatTableLKXModel::FreeFloatRows()
{
    DBFFloatTableModel::FreeFloatRows();
    m_sumRows.clear();
}

void DBFFloatTableLKXModel::Sort(int phyRow, const std::vector<int>& cols, const std::vector<bool>& ascending)
{
    // A region with a code column ignores the request, since another order would part the records
    // from their sum rows.
    if (GetLKXCol(phyRow) < 0)
        DBFFloatTableModel::Sort(phyRow, cols, ascending);
}

// The outputs are written only when the result is true.
bool DBFFloatTableLKXModel::IsSumRow(int row, int* phyRow, std::string* code) const
{
    if (m_nImportFlag)
        return false;
    int g = 0;
    int index = 0;
    FloatRowToPhyRow(row, g, index);
    // Rows of a region count from 1; 0 or less means that the row is not one of its floating rows.
    if (index <= 0 || GetLKXCol(g) < 0)
        return false;
    const std::string& key = GetFloatRowKey(g, index);
    if (!LkxIsSumKey(key))
        return false;
    if (phyRow)
        *phyRow = g;
    if (code)
        *code = key.substr(std::char_traits<char>::length(_prefixLKX));
    return true;
}

bool DBFFloatTableLKXModel::IsCellEditable(int row, int col) const
{
    return DBFFloatTableModel::IsCellEditable(row, col) && !IsSumRow(row);
}

std::string DBFFloatTableLKXModel::GetCellValue(int row, int col) const
{
    CTable* table = GetTable();
    const CCell* cell = table ? table->GetCellPtr(row, col) : nullptr;
    if (!cell || !cell->IsStore() || !cell->IsEffective() || GetUnitKey().empty())
        return DBFFloatTableModel::GetCellValue(row, col);
    // Must run before IsSumRow, which looks at the key list that loading fills.
    CheckUnitLoaded();
    int g = 0;
    std::string code;
    if (!IsSumRow(row, &g, &code) || cell->GetAttribute(kLkxRowNumberCell))
        return DBFFloatTableModel::GetCellValue(row, col);
    auto it = m_sumRows.find({g, code});
    if (it == m_sumRows.end() || static_cast<std::size_t>(col) >= it->second.size())
        return {};
    const std::string& text = it->second[static_cast<std::size_t>(col)];
    CurrencyConfiguration* currency = GetCurrency();
    // Sums are kept in the base unit and converted on reading: with base 1 and display 10000,
    // "25000.000000" becomes "2.500000". The test for 0 prevents a division by zero, and an empty
    // cell stays empty instead of turning into a zero.
    if (currency && cell->IsNumeric() && cell->IsPrecision() && currency->GetBaseUnit() != currency->GetDisplayUnit()
        && currency->GetDisplayUnit() != 0 && !text.empty())
        return Format("%f", std::atof(text.c_str()) * currency->GetBaseUnit() / currency->GetDisplayUnit());
    return text;
}

// Returns the row at which the edited record stands afterwards, which differs from the given one
// when a new code moves it.
int DBFFloatTableLKXModel::SetCellValue(int row, int col, Variant& value)
{
    if (IsReadOnly() || GetUnitKey().empty())
        return row;
    CheckUnitLoaded();
    std::string text;
    if (value.GetType() == Variant::Type::Double)
        text = Format("%f", value.ToDouble());
    else if (value.GetType() == Variant::Type::String)
        text = value.GetString();
    else
        return row;
    CTable* table = GetTable();
    int g = 0;
    int index = 0;
    FloatRowToPhyRow(row, g, index);
    // Plain regions, fixed rows and imports need no sums and go to the base unchanged.
    if (!table || !table->GetDictionFactory() || m_nImportFlag || index <= 0 || GetLKXCol(g) < 0)
        return DBFFloatTableModel::SetCellValue(row, col, value);
    std::string sumCode;
    // Text set in a sum row stays in memory, never reaches the database and is lost when the sums
    // are rebuilt.
    if (IsSumRow(row, nullptr, &sumCode)) {
        SumRow* sum = FindSumRow(g, sumCode);
        if (sum && col >= 0 && static_cast<std::size_t>(col) < sum->size())
            (*sum)[static_cast<std::size_t>(col)] = text;
        return row;
    }
    // A copy, because the key list is rearranged below.
    const std::string rowKey = GetFloatRowKey(g, index);
    const int codeCol = GetLKXCol(g);
    const std::string current = GetCellValue(row, codeCol);
    // Worked out from the old code, before anything is written.
    const std::vector<std::string> fed = FedCodes(g, current);
    if (col == codeCol) {
        if (text == current)
            return row;
        // The order matters: the old sums lose the amounts while the record still stands under its
        // old code, then the base writes the new code, and GenerateSumRows reads it back and adds
        // the amounts to the new sums.
        AddRecordToSums(g, rowKey, fed, -1);
        DBFFloatTableModel::SetCellValue(row, col, value);
        std::vector<std::string> moving = GenerateSumRows(g, rowKey.c_str());
        const bool created = !moving.empty();
        std::vector<std::string>* keys = GetFloatRowKeys(g);
        std::map<std::string, std::string>& codes = m_codes[g];
        // The record is taken out of the list and put back with the new sum rows at their places
        // by code. The codes of all these keys must be in the map before the first comparison.
        keys->erase(std::remove(keys->begin(), keys->end(), rowKey), keys->end());
        codes[rowKey] = RecordCode(g, rowKey);
        for (const std::string& key : moving)
            codes[key] = key.substr(std::char_traits<char>::length(_prefixLKX));
        moving.push_back(rowKey);
        std::sort(moving.begin(), moving.end(),
                  [&](const std::string& a, const std::string& b) { return Before(codes, a, b); });
        for (const std::string& key : moving) {
            // Inserts ahead of the first key that sorts after this one, or at the end if there is
            // none, which keeps the list ordered without sorting it all again.
            auto at = std::find_if(keys->begin(), keys->end(),
                                   [&](const std::string& existing) { return Before(codes, key, existing); });
            keys->insert(at, key);
        }
        const int place = static_cast<int>(std::find(keys->begin(), keys->end(), rowKey) - keys->begin());
        // A record that merely moves leaves the number of rows as it was; new sum rows raise it,
        // so the table is told.
        if (created)
            table->FireEventInsertRow(row);
        // place counts from 0 and the region's rows from 1: with the region at row 5 and the
        // record third in the list, the result is 5 + 2 + 1 = 8.
        return OriPhyRowToFloatRow(g) + place + 1;
    }
    auto field = m_sumFields[g].find(col);
    if (field != m_sumFields[g].end()) {
        std::string plain = text;
        // atof stops at a comma and would read "1,250" as 1.
        plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
        // Has to be taken before the base writes, while GetCellValue still gives the old amount.
        // Going from 100 to "1,250" adds 1150 to each sum the record feeds.
        const double change = std::atof(plain.c_str()) - std::atof(GetCellValue(row, col).c_str());
        for (const std::string& code : fed)
            if (SumRow* sum = FindSumRow(g, code))
                (*sum)[static_cast<std::size_t>(col)] = LkxAdd((*sum)[static_cast<std::size_t>(col)], change);
    }
    return DBFFloatTableModel::SetCellValue(row, col, value);
}

int DBFFloatTableLKXModel::DeleteFloatRow(int row, int count)
{
    if (count <= 0)
        return -1;
    CheckUnitLoaded();
    if (IsReadOnly() || GetUnitKey().empty())
        return -1;
    std::set<int> regions;
    // Works from the last row up, so that a deletion does not shift the rows still to come: row 5
    // with count 3 takes 7, 6 and 5.
    for (int it = row + count - 1; it >= row; --it) {
        int g = 0;
        int index = 0;
        FloatRowToPhyRow(it, g, index);
        if (index > 0 && GetLKXCol(g) >= 0 && !m_nImportFlag) {
            const std::string key = GetFloatRowKey(g, index);
            // Sum rows in the range are not deleted directly; they go in PurgeLKX once no record
            // needs them.
            if (LkxIsSumKey(key))
                continue;
            regions.insert(g);
            // Done before the base deletes the record, whose code and amounts are read here.
            AddRecordToSums(g, key, FedCodes(g, RecordCode(g, key)), -1);
            m_codes[g].erase(key);
        }
        DBFFloatTableModel::DeleteFloatRow(it, 1);
    }
    // Left until the loop is over, because removing sum rows would shift the row numbers it works
    // with.
    for (int g : regions)
        PurgeLKX(g);
    return row;
}

// Removes the sum rows that no stored record of the unit supports any longer. The codes come from
// the database, so the records must already be deleted there.
void DBFFloatTableLKXModel::PurgeLKX(int phyRow)
{
    MnDatabase* region = GetTableDatabase() ? GetTableDatabase()->GetDatabase(phyRow) : nullptr;
    const int col = GetLKXCol(phyRow);
    if (!region || col < 0)
        return;
    const int field = region->GetFieldOrderFromName(GetTable()->GetCellDBFieldName(OriPhyRowToFloatRow(phyRow), col));
    if (field < 0)
        return;
    std::set<std::string> seen;
    std::set<std::string> needed;
    std::vector<std::string> stored;
    std::string found;
    // The keys are copied first, so that RecordCode does not move the region with Find while they
    // are being listed.
    for (const std::string& key : UnitRowKeys(*region, GetUnitKey()))
        stored.push_back(key);
    for (const std::string& key : stored) {
        const std::string code = RecordCode(phyRow, key);
        // Records often share a code; one look at the dictionary per code is enough.
        if (!seen.insert(code).second || code.empty())
            continue;
        ZelkorTable::Diction* diction = DictionOf(phyRow);
        if (diction)
            for (const std::string& parent : diction->GetParentItems(code.c_str()))
                needed.insert(parent);
        // Added even for a code on the deepest level, which has no sum row; the extra entry then
        // matches nothing.
        needed.insert(code);
    }
    std::vector<std::string>* keys = GetFloatRowKeys(phyRow);
    if (!keys)
        return;
    for (auto it = keys->begin(); it != keys->end();) {
        if (!LkxIsSumKey(*it)) {
            ++it;
            continue;
        }
        const std::string code = it->substr(std::char_traits<char>::length(_prefixLKX));
        if (needed.count(code)) {
            ++it;
            continue;
        }
        m_sumRows.erase({phyRow, code});
        // The key is still read through the iterator here, so it leaves the list last.
        m_codes[phyRow].erase(*it);
        it = keys->erase(it);
    }
}

// Answers two properties for sum rows; other rows and other names give an empty text.
std::string DBFFloatTableLKXModel::GetRowProperty(int row, const char* name) const
{
    int g = 0;
    if (!name || !IsSumRow(row, &g))
        return {};
    const std::string property = name;
    if (property == "isLKX")
        return "true";
    if (property == "lks.level") {
        ZelkorTable::Diction* diction = DictionOf(g);
        const std::string code = GetCellValue(row, GetLKXCol(g));
        // The level counts from 1: a code with two parents gives "3". Without a dictionary it is
        // 1.
        return Format("%d", diction ? static_cast<int>(diction->GetParentItems(code.c_str()).size()) + 1 : 1);
    }
    return {};
}

void DBFFloatTableLKXModel::SetImportFlag(int flag)
{
    m_nImportFlag = flag;
    if (flag) {
        // Copied before Clear, so that the same unit can be loaded again afterwards.
        const std::string key = GetUnitKey();
        Clear();
        Load(key.c_str());
        // The base version is called by name, which loads the records without building sums.
        DBFFloatTableModel::CheckUnitLoaded();
    } else {
        // Marks the unit as not loaded, so the next CheckUnitLoaded reads it again and builds the
        // sums from what was imported.
        SetUnitLoaded(false);
    }
}
