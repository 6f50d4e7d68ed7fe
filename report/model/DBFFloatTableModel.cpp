/*
 * Presents one unit's data as table rows: the fixed rows of a template plus a varying number of
 * rows below certain template rows, all backed by keyed database records. Loading a unit only
 * notes its key; the first access that needs rows runs CheckUnitLoaded, which collects the record
 * keys of every region and sorts them where the properties ask for it. A displayed row is resolved
 * to a template row and an index in its region, 0 for the template row itself, and from there to a
 * record. Reads reuse a remembered place and record, so code that moves rows or writes records
 * must call ForgetFoundRecord.
 */
#include "report/model/DBFFloatTableModel.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <cstdlib>
#include <typeinfo>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "report/database/TableDBFDatabase.h"
#include "report/database/UnitKey.h"
#include "report/model/CurrencyConfiguration.h"
#include "report/model/DBFTableModel.h"
#include "report/model/DateText.h"
#include "report/model/ModelText.h"
#include "report/tables/TableSorterByCol.h"
#include "report/tables/TableUtil.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/Table.h"

namespace {

// A cell with this attribute bit shows the index of its row within the region, counted from 1. The
// number is worked out when the cell is read, and IsCellEditable refuses the cell.
constexpr std::uint32_t kFloatRowNumberCell = 0x10000;
// The largest number that fits the nine digits at the end of a row key. With 1000000000 the key
// would grow by a digit and FloatKeyNumber, which reads the last nine characters, would take it
// for 0.
constexpr long long kFloatMaxRowNumber = 999999999;

// Drops blanks and tabs at the end only; leading ones belong to the text and stay.
std::string FloatTrimRight(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(0, end);
}

// Reads the row number from the last nine characters of a key, so a key ending in "000000012"
// gives 12. A shorter key or one with another character there gives 0, which leaves the highest
// number found in CheckUnitLoaded as it was. Nine digits always fit an int.
int FloatKeyNumber(const std::string& key)
{
    if (key.size() < 9)
        return 0;
    int value = 0;
    for (std::size_t i = key.size() - 9; i < key.size(); ++i) {
        if (!Text::IsAsciiDigit(key[i]))
            return 0;
        value = value * 10 + (key[i] - '0');
    }
    return value;
}

// The pieces of a comma list, blanks around the commas dropped.
std::vector<std::string> FloatSplitList(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The end is tested after the piece is added, because the last piece has no comma behind it.
    // "2, 5," therefore gives "2", "5" and an empty piece, and an empty text gives one empty
    // piece.
    for (;;) {
        const std::size_t comma = text.find(',', start);
        pieces.emplace_back(Text::Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return pieces;
}

} // namespace

DBFFloatTableModel::~DBFFloatTableModel()
{
    // Inside a destructor the call reaches this class's version, not an override, so a derived
    // class has to release its own state in its own destructor.
    FreeFloatRows();
}

void DBFFloatTableModel::Init(CTable* table, TableDBFDatabase* tableDatabase, CurrencyConfiguration* currency,
                              const Properties& properties)
{
    FreeFloatRows();
    m_pTable = table;
    m_pTableDatabase = tableDatabase;
    m_pCurrency = currency;
    m_properties = properties;
    m_strKey.clear();
    // An empty key with the flag set means that no unit is waiting to be loaded.
    m_bLoaded = true;
    m_fields.clear();
    m_pLastFields = nullptr;
    m_keySpans.clear();
    // True only for exactly this class. A derived class may rearrange the rows in its overrides,
    // so addresses of key strings and mapped places are kept between calls only when this is set.
    m_bOwnsRows = typeid(*this) == typeid(DBFFloatTableModel);
    m_bPlainTable = table && typeid(*table) == typeid(CTable);
    ForgetFoundRecord();
    if (tableDatabase) {
        // Each region gets an entry even without rows, because InsertFloatRow refuses a template
        // row that has none. The key -1 is the main table, which holds the template rows' values
        // and is no region.
        for (const auto& [key, database] : tableDatabase->GetAllDatabases())
            if (key != -1)
                m_floatRows[key];
    }
}

void DBFFloatTableModel::FreeFloatRows()
{
    // Comes before the rows go, since the remembered place and record hold addresses of key
    // strings in them. Unlike Clear, this also removes the regions themselves.
    ForgetFoundRecord();
    m_floatRows.clear();
    m_lastNumbers.clear();
    m_bRowsHeld = false;
}

void DBFFloatTableModel::ResetProperties(const IProperties* properties)
{
    // A null argument leaves the set empty. The sort settings are read while a unit loads, so rows
    // already loaded keep their order until the next load.
    m_properties = Properties();
    if (properties)
        properties->CopyTo(&m_properties);
}

inline void DBFFloatTableModel::EmptyForLoad()
{
    // A plain model that holds no rows has nothing to empty: the key is
    // written over the old one, as Clear's emptying and the new key leave it.
    if (m_bRowsHeld || typeid(*this) != typeid(DBFFloatTableModel))
        Clear();
    // Also needed when Clear was skipped: the remembered record may be that of the old unit's
    // template rows, and m_strKey is about to be overwritten at the same address.
    ForgetFoundRecord();
}

bool DBFFloatTableModel::Load(const char* unit)
{
    EmptyForLoad();
    ModelAssignKey(m_strKey, unit);
    // Has to follow EmptyForLoad, because Clear sets the flag to true. The database is not asked
    // here, so the result true does not tell whether the unit has any records.
    m_bLoaded = false;
    return true;
}

bool DBFFloatTableModel::LoadKey(const std::string& unit)
{
    // As Load, the key's length taken from the string (read after the
    // emptying, as Load measures it).
    EmptyForLoad();
    ModelAssignKey(m_strKey, std::string_view(unit));
    m_bLoaded = false;
    return true;
}

void DBFFloatTableModel::Clear()
{
    m_strKey.clear();
    m_bLoaded = true;
    ForgetFoundRecord();
    // CheckUnitLoaded and InsertFloatRow set this flag before they touch the keys or the last
    // numbers. While it is false there is nothing to empty. New code that adds rows has to set it
    // as well.
    if (!m_bRowsHeld)
        return;
    for (auto& [g, keys] : m_floatRows)
        keys.clear();
    m_lastNumbers.clear();
    m_bRowsHeld = false;
}

bool DBFFloatTableModel::IsReadOnly() const
{
    if (m_bReadOnly)
        return true;
    // Amounts are scaled to the display unit on reading but are not scaled back on writing. With
    // base 1 and display 1000 a stored 5000 shows as 5, and an edit to 6 would be stored as 6, so
    // editing is refused while the units differ.
    return m_pCurrency && m_pCurrency->GetBaseUnit() != m_pCurrency->GetDisplayUnit();
}

int DBFFloatTableModel::GetRowCount() const
{
    CheckUnitLoaded();
    return LoadedRowCount();
}

// Counts without loading, for callers that have already called CheckUnitLoaded.
int DBFFloatTableModel::LoadedRowCount() const
{
    int count = m_pTable ? m_pTable->GetInnerRowCount() : 0;
    for (const auto& [g, keys] : m_floatRows)
        count += static_cast<int>(keys.size());
    return count;
}

void DBFFloatTableModel::FloatRowToPhyRow(int row, int& phyRow, int& index) const
{
    CheckUnitLoaded();
    Locate(row, phyRow, index);
}

// Walks the regions from the top, passed counting the float rows above, and relies on them coming
// in ascending template row. With 2 rows under template row 3 and 1 row under 6, displayed row 5
// is template row 3, index 2, and displayed row 6 is template row 4, index 0. The keys are
// returned only for a float row; null means a template row. The unit must be loaded.
const std::vector<std::string>* DBFFloatTableModel::Locate(int row, int& phyRow, int& index) const
{
    int passed = 0;
    for (const auto& [g, keys] : m_floatRows) {
        const int t = g + passed;
        const int n = static_cast<int>(keys.size());
        if (t >= row) {
            phyRow = row - passed;
            index = 0;
            return nullptr;
        }
        if (row <= t + n) {
            phyRow = g;
            index = row - t;
            return &keys;
        }
        passed += n;
    }
    phyRow = row - passed;
    index = 0;
    return nullptr;
}

[[gnu::always_inline]] inline const CCell* DBFFloatTableModel::MappedCell(int row, int col, int& phyRow, int& index,
                                                                          const std::string*& key) const
{
    // What CTable::GetCellPtr finds through this model, the row mapped once
    // for all the cells of a row.
    const int cols = m_pTable->GetColumnCount();
    if (row < 0 || col < 0 || col >= cols)
        return nullptr;
    const int innerRows = m_pTable->GetInnerRowCount();
    // A kept place was mapped with the unit's rows loaded (a Load forgets
    // it).
    if (m_place.row != row || m_place.innerRows != innerRows || m_place.cols != cols) {
        CheckUnitLoaded();
        if (row >= LoadedRowCount())
            return nullptr;
        const std::vector<std::string>* keys = Locate(row, phyRow, index);
        if (phyRow < 0 || phyRow >= innerRows)
            return nullptr;
        key = keys ? &(*keys)[static_cast<std::size_t>(index - 1)] : nullptr;
        // The place holds an address into the region's keys, so whatever inserts, deletes or
        // reorders keys has to forget it.
        if (m_bOwnsRows)
            m_place = {row, innerRows, cols, phyRow, index, key};
    } else {
        phyRow = m_place.phyRow;
        index = m_place.index;
        key = m_place.key;
    }
    // The cells lie row after row: with 5 columns, template row 3 and column 2 give cell 17. All
    // float rows of a region share the cells of its template row.
    return m_pTable->GetCellStore() + static_cast<std::size_t>(phyRow) * static_cast<std::size_t>(cols)
           + static_cast<std::size_t>(col);
}

bool DBFFloatTableModel::IsFloatRow(int row) const
{
    int phyRow = 0;
    int index = 0;
    FloatRowToPhyRow(row, phyRow, index);
    return index > 0;
}

// Gives the displayed row of a template row, the reverse of Locate. The comparison is strict
// because a region's rows stand below their own template row: with 2 rows under template row 3,
// row 3 stays at 3 and row 6 moves to 8.
int DBFFloatTableModel::OriPhyRowToFloatRow(int phyRow) const
{
    CheckUnitLoaded();
    int row = phyRow;
    for (const auto& [g, keys] : m_floatRows)
        if (g < phyRow)
            row += static_cast<int>(keys.size());
    return row;
}

int DBFFloatTableModel::GetFloatRowCount(int phyRow) const
{
    CheckUnitLoaded();
    auto it = m_floatRows.find(phyRow);
    return it == m_floatRows.end() ? 0 : static_cast<int>(it->second.size());
}

const std::string& DBFFloatTableModel::GetFloatRowKey(int phyRow, int index) const
{
    // Handed out for an unknown region or an index outside 1 to the row count, so the returned
    // reference always has a string behind it. This method does not load the unit; its callers do
    // so first.
    static const std::string none;
    auto it = m_floatRows.find(phyRow);
    if (it == m_floatRows.end() || index < 1 || index > static_cast<int>(it->second.size()))
        return none;
    return it->second[static_cast<std::size_t>(index - 1)];
}

bool DBFFloatTableModel::IsCellEditable(int row, int col) const
{
    if (IsReadOnly() || !m_pTable)
        return false;
    CheckUnitLoaded();
    const CCell* cell = m_pTable->GetCellPtr(row, col);
    return cell && cell->IsEffective() && cell->IsStore() && !cell->GetRunAttribute(CCell::RUN_FORMULA)
           && !cell->GetAttribute(kFloatRowNumberCell);
}

[[gnu::always_inline]] inline const DBFFloatTableModel::CellField&
DBFFloatTableModel::CellFieldOf(MnDatabase* database, int phyRow, bool floatRow, int col) const
{
    // The cells of a row ask one after another: the row's entry is kept.
    if (m_pLastFields && m_lastFieldsRow == std::pair{phyRow, floatRow} && col >= 0
        && static_cast<std::size_t>(col) < m_pLastFields->size()) {
        const CellField& entry = (*m_pLastFields)[static_cast<std::size_t>(col)];
        // -2 marks an entry not looked up yet. Any other value is a finished lookup, found or not,
        // so a column without a field is not searched for again on every read.
        if (entry.field != -2)
            return entry;
    }
    return LookUpField(database, phyRow, floatRow, col);
}

const DBFFloatTableModel::CellField& DBFFloatTableModel::LookUpField(MnDatabase* database, int phyRow, bool floatRow,
                                                                     int col) const
{
    static constexpr CellField none{-1};
    if (!m_pLastFields || m_lastFieldsRow != std::pair{phyRow, floatRow}) {
        // Whether the row is a float row is part of the key, since a template row reads the main
        // table and its float rows read the region's table, where the same column can have another
        // field. The entry is kept by address, so code that empties m_fields must reset
        // m_pLastFields too, as Init does.
        m_pLastFields = &m_fields[{phyRow, floatRow}];
        m_lastFieldsRow = {phyRow, floatRow};
    }
    std::vector<CellField>& row = *m_pLastFields;
    if (col < 0)
        return none;
    if (static_cast<std::size_t>(col) >= row.size())
        row.resize(static_cast<std::size_t>(col) + 1);
    CellField& entry = row[static_cast<std::size_t>(col)];
    if (entry.field == -2) {
        // The design row of the cell, whatever float rows stand above it.
        entry.field =
            database->GetFieldOrderFromName(m_pTable->GetCellDBFieldName(OriPhyRowToFloatRow(phyRow), col));
        DBASE_FIELD info{};
        // Only a field of type 'B' counts as a number whose bytes may be compared or copied
        // directly. When no field was found, info stays zeroed and so do the place and length.
        entry.number = entry.field >= 0 && database->GetFieldInfo(entry.field, info) && info.type == 'B';
        entry.at = info.displacement;
        entry.length = info.length;
    }
    return entry;
}

int DBFFloatTableModel::FieldOf(MnDatabase* database, int phyRow, bool floatRow, int col) const
{
    return CellFieldOf(database, phyRow, floatRow, col).field;
}

namespace {

std::uint64_t FloatLoad64(const unsigned char* at)
{
    std::uint64_t value = 0;
    // Copied rather than read through a cast pointer, because a field can start at any byte of the
    // record and such a read would need an aligned address.
    std::memcpy(&value, at, sizeof value);
    return value;
}

std::uint32_t FloatLoad32(const unsigned char* at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Whether two short runs of bytes are equal, without a call: eight bytes at
// a time, the last eight (or four) overlapping what was compared before; a
// run of 8 to 16 bytes, a number field's or a key's, in two steps at once.
[[gnu::always_inline]] inline bool FloatSameBytes(const unsigned char* a, const unsigned char* b, std::size_t n)
{
    if (n >= 8) {
        if (n <= 16)
            return ((FloatLoad64(a) ^ FloatLoad64(b)) | (FloatLoad64(a + n - 8) ^ FloatLoad64(b + n - 8))) == 0;
        // Stops before the last full step, which the overlapping compare after the loop covers.
        // For 20 bytes the loop compares those from 0 and 8, then the last compare takes 12 to 19.
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (FloatLoad64(a + i) != FloatLoad64(b + i))
                return false;
        return FloatLoad64(a + n - 8) == FloatLoad64(b + n - 8);
    }
    if (n >= 4)
        return FloatLoad32(a) == FloatLoad32(b) && FloatLoad32(a + n - 4) == FloatLoad32(b + n - 4);
    // At most three bytes are left here. A run of no bytes counts as equal, which allows an empty
    // first key span to be compared without a test.
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

[[gnu::always_inline]] inline const std::vector<unsigned char>*
DBFFloatTableModel::FindRecord(MnDatabase* database, const std::string& key, const CellField& field) const
{
    // Another reader of the table moves it, a write changes its bytes: then
    // the record is searched again, as every read did before. A number
    // field's value is its own bytes: those and the key's tell whether the
    // search would give another; any other field compares the whole record.
    // The keys of this class's rows stay where they are until the found
    // record is forgotten: one read from the same place is the same key.
    if (m_found.database == database && ((m_bOwnsRows && m_found.keyAt == &key) || m_found.key == key)
        && database->GetCurRecordNum() == m_found.recordNumber) {
        const std::vector<unsigned char>& now = database->Fixed();
        const std::vector<unsigned char>& then = m_found.bytes;
        const std::size_t size = now.size();
        // The kept copy is not refreshed on a match. If another field was written meanwhile, that
        // field still differs from the copy when it is asked for, and the record is searched again
        // then.
        if (size == then.size() && field.number && field.End() <= size) {
            bool same = FloatSameBytes(now.data() + field.at, then.data() + field.at, field.length);
            const ByteSpan& keyBytes = m_found.keySpans[0];  // mostly the whole key: its fields lie side by side
            same = same && FloatSameBytes(now.data() + keyBytes.at, then.data() + keyBytes.at, keyBytes.length);
            for (std::size_t i = 1; same && i < m_found.keySpanCount; ++i) {
                const ByteSpan& span = m_found.keySpans[i];
                same = FloatSameBytes(now.data() + span.at, then.data() + span.at, span.length);
            }
            if (same)
                return &now;
        } else if (now == then) {
            return &now;
        }
    }
    return FindRecordAgain(database, key);
}

const std::vector<unsigned char>* DBFFloatTableModel::FindRecordAgain(MnDatabase* database,
                                                                      const std::string& key) const
{
    // Both are dropped before the search, so a failed Find leaves nothing that a later read could
    // match. The row read rests on the found record and cannot outlive it.
    m_found.database = nullptr;
    m_rowRead.database = nullptr;
    if (!database->Find(key.c_str()))
        return nullptr;
    m_found.database = database;
    m_found.key = key;
    // The address stands for the key only while the string there is unchanged. Loading a unit
    // overwrites m_strKey in place, which is why each load has to forget the found record.
    m_found.keyAt = &key;
    m_found.recordNumber = database->GetCurRecordNum();
    m_found.bytes = database->Fixed();
    const KeySpans& keys = KeySpansOf(database, m_found.bytes.size());
    m_found.keySpans = keys.spans;
    m_found.keySpanCount = keys.count;
    return &database->Fixed();
}

const DBFFloatTableModel::KeySpans& DBFFloatTableModel::KeySpansOf(MnDatabase* database, std::size_t recordSize) const
{
    for (const KeySpans& known : m_keySpans)
        if (known.database == database && known.recordSize == recordSize)
            return known;
    // The key fields side by side as one run; the whole record when a key
    // field is not known.
    KeySpans& found = m_keySpans.emplace_back();
    found.database = database;
    found.recordSize = recordSize;
    found.spans[0] = {};  // compared first whatever the count
    const std::vector<std::uint32_t>& orders = database->GetKeyFieldOrders();
    for (const std::uint32_t order : orders) {
        DBASE_FIELD info{};
        // More key fields than there are spans, an unknown field or one that reaches past the
        // record make the compare fall back to the whole record. That is slower but cannot miss a
        // changed key.
        if (orders.size() > found.spans.size() || !database->GetFieldInfo(static_cast<int>(order), info)
            || std::size_t{info.displacement} + info.length > recordSize) {
            found.spans[0] = {0, recordSize};
            found.count = 1;
            break;
        }
        ByteSpan* last = found.count > 0 ? &found.spans[found.count - 1] : nullptr;
        // Neighbouring fields are merged: one at 1 with length 10 and one at 11 with length 4
        // become a single run from 1 with length 14.
        if (last && last->at + last->length == info.displacement)
            last->length += info.length;
        else
            found.spans[found.count++] = {info.displacement, info.length};
    }
    return found;
}

std::string DBFFloatTableModel::GetCellValue(int row, int col) const
{
    double number = 0;
    int decimals = 0;
    // False here only means that the short way does not apply, not that the cell is empty;
    // ReadCellValue then takes all the steps.
    if (ReadNumberOfKnownRow(row, col, number, decimals))
        return ModelNumberText(number, decimals);
    return ReadCellValue(row, col);
}

[[gnu::always_inline]] inline bool DBFFloatTableModel::ReadNumberOfKnownRow(int row, int col, double& number,
                                                                            int& decimals) const
{
    // What ReadCellValue tells of a number cell whose whole double it
    // takes from the record's bytes, in the same steps but for those the
    // row's first cell took for all: the row's place, its table, its key
    // and whether its record is the found one.
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    } else {
        const RowRead& known = m_rowRead;
        // Each thing taken from the remembered row is checked again: the table's mode, model and
        // size may have changed since. Cast to unsigned, a column of -1 becomes larger than any
        // column count, so one compare refuses both ends.
        if (!known.database || known.row != row || m_pTable->IsDesignMode() || m_pTable->GetTableModel() != this
            || m_pTable->GetInnerRowCount() != known.innerRows || m_pTable->GetColumnCount() != known.cols
            || static_cast<unsigned>(col) >= static_cast<unsigned>(known.cols)
            || static_cast<std::size_t>(col) >= known.fields->size())
            return false;
        const CellField& entry = (*known.fields)[static_cast<std::size_t>(col)];
        const CCell& cell = m_pTable->GetCellStore()[static_cast<std::size_t>(known.phyRow)
                                                         * static_cast<std::size_t>(known.cols)
                                                     + static_cast<std::size_t>(col)];
        const ZelkorTable::CellStyle* style = cell.GetStyle();
        constexpr std::uint32_t kStored = CCell::ATTR_STORE | CCell::ATTR_EFFECTIVE;
        // The masked compare asks for both stored bits to be set and the row-number bit to be
        // clear. The database is looked up again because the remembered pointer may have been
        // replaced under its key.
        if (!entry.WholeDouble() || (cell.GetAttributes() & (kStored | kFloatRowNumberCell)) != kStored || !style
            || style->GetDataType() != 1 || m_pTableDatabase->GetDatabase(known.databaseKey) != known.database)
            return false;
        // FindRecord's check of the found record, for a number field.
        MnDatabase* database = known.database;
        if (database->GetCurRecordNum() != m_found.recordNumber)
            return false;
        const std::vector<unsigned char>& now = database->Fixed();
        const std::vector<unsigned char>& then = m_found.bytes;
        const std::size_t size = now.size();
        if (size != then.size() || entry.End() > size || now.data() != database->GetRecordBuffer()
            || !FloatSameBytes(now.data() + entry.at, then.data() + entry.at, entry.length))
            return false;
        const ByteSpan& key = m_found.keySpans[0];
        if (!FloatSameBytes(now.data() + key.at, then.data() + key.at, key.length))
            return false;
        for (std::size_t i = 1; i < m_found.keySpanCount; ++i) {
            const ByteSpan& span = m_found.keySpans[i];
            if (!FloatSameBytes(now.data() + span.at, then.data() + span.at, span.length))
                return false;
        }
        std::memcpy(&number, now.data() + entry.at, sizeof number);
        // With base 1 and display 1000 a stored 2500 gives 2.5. ReadCellValue has to convert in
        // the same way, or a cell would change with the path that read it.
        if (m_pCurrency && cell.IsPrecision() && Converts())
            number = static_cast<double>(m_pCurrency->GetBaseUnit()) * number / m_pCurrency->GetDisplayUnit();
        decimals = static_cast<int>(style->GetDecimal());
        return true;
    }
}

[[gnu::noinline]] std::string DBFFloatTableModel::ReadCellValue(int row, int col) const
{
    if (!m_pTable)
        return {};
    int phyRow = 0;
    int index = 0;
    const std::string* key = nullptr;
    // Bound to this model, the table finds the cell by this model's rows:
    // the row is mapped here once for the cell and the record.
    const bool ownRows = m_bPlainTable && !m_pTable->IsDesignMode() && m_pTable->GetTableModel() == this;
    const CCell* cell = ownRows ? MappedCell(row, col, phyRow, index, key) : m_pTable->GetCellPtr(row, col);
    if (!cell)
        return {};
    // A cell that is not stored shows the template's own text, even when no unit is set; stored
    // cells stay empty until there is one.
    if (!cell->IsStore() || !cell->IsEffective())
        return cell->GetText();
    if (m_strKey.empty())
        return {};
    if (!ownRows) {  // else mapped with the unit's rows loaded
        CheckUnitLoaded();
        FloatRowToPhyRow(row, phyRow, index);
    }
    // Answered before the record search, so a row that was inserted but never written already
    // shows its number.
    if (cell->GetAttribute(kFloatRowNumberCell))
        return Format("%d", index);

    MnDatabase* database = nullptr;
    // A float row is read from its region's table by its own key, a template row from the main
    // table by the unit's key.
    if (index > 0) {
        database = m_pTableDatabase ? m_pTableDatabase->GetDatabase(phyRow) : nullptr;
        if (!database)
            return {};
    } else {
        database = m_pTableDatabase ? m_pTableDatabase->GetMainDatabase() : nullptr;
        if (!database)
            return {};
    }
    const CellField& entry = CellFieldOf(database, phyRow, index > 0, col);
    const std::vector<unsigned char>* record =
        FindRecord(database, index > 0 ? (key ? *key : GetFloatRowKey(phyRow, index)) : m_strKey, entry);
    if (!record)
        return {};
    // Set as soon as the record is found, even if this column has no field, so the other cells of
    // the row can use ReadNumberOfKnownRow. m_pLastFields is this row's entry, as CellFieldOf has
    // just run for it.
    if (ownRows && m_bOwnsRows)
        m_rowRead = {row, m_pTable->GetInnerRowCount(), m_pTable->GetColumnCount(), phyRow, index > 0 ? phyRow : -1,
                     database, m_pLastFields};
    const int field = entry.field;
    if (field < 0)
        return {};
    // A number field read without a Variant's detour: a whole double of the
    // record the setter reads is taken from its bytes, as GetFieldValue
    // does, without its calls.
    double number = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (entry.WholeDouble() && entry.End() <= record->size() && record->data() == database->GetRecordBuffer())
            std::memcpy(&number, record->data() + entry.at, sizeof number);
        else if (!database->GetFieldValue(field, number))
            return FieldText(*cell, *database, field);
    } else if (!database->GetFieldValue(field, number)) {
        return FieldText(*cell, *database, field);
    }
    // The type and decimals from the style, as CCell reads them, without a
    // call each.
    const ZelkorTable::CellStyle* style = cell->GetStyle();
    // A number in a cell of another data type shows nothing, as FieldText also answers for a
    // double in a cell that is not numeric.
    if ((style ? static_cast<int>(style->GetDataType()) : cell->GetDataType()) != 1)
        return {};
    if (m_pCurrency && cell->IsPrecision() && Converts())
        number = static_cast<double>(m_pCurrency->GetBaseUnit()) * number / m_pCurrency->GetDisplayUnit();
    return ModelNumberText(number, style ? static_cast<int>(style->GetDecimal()) : cell->GetDecimal());
}

bool DBFFloatTableModel::Converts() const
{
    // A display unit of 0 means no conversion, since the callers divide by it.
    return m_pCurrency && m_pCurrency->GetBaseUnit() != m_pCurrency->GetDisplayUnit()
           && m_pCurrency->GetDisplayUnit() != 0;
}

std::string DBFFloatTableModel::FieldText(const CCell& cell, MnDatabase& database, int field) const
{
    Variant value;
    if (!database.GetFieldValue(field, value))
        return {};
    if (cell.IsNumeric() && cell.IsPrecision() && Converts() && value.GetType() == Variant::Type::Double)
        value = Variant(static_cast<double>(m_pCurrency->GetBaseUnit()) * value.ToDouble()
                        / m_pCurrency->GetDisplayUnit());
    if (value.GetType() == Variant::Type::Double)
        return cell.IsNumeric() ? ModelNumberText(value.ToDouble(), cell.GetDecimal()) : std::string();
    if (value.GetType() != Variant::Type::String)
        return {};
    if (cell.IsText())
        return FloatTrimRight(value.GetString());
    if (cell.IsDate()) {
        const std::string trimmed(Text::Trim(value.GetString()));
        SYSTEMTIME date;
        // Text that is not a date is shown as it stands, trimmed, so the stored content remains
        // visible.
        return ParseDateText(trimmed, date) ? FormatSystemDate(date) : trimmed;
    }
    return {};
}

int DBFFloatTableModel::SetCellValue(int row, int col, const char* text)
{
    // Null counts as empty text. The call goes on to the Variant overload, so a derived class has
    // to override only that one.
    Variant value(text ? text : "");
    return SetCellValue(row, col, value);
}

// Returns the row in every case, also when nothing was written, so the result tells where the row
// stands and not whether the edit succeeded.
int DBFFloatTableModel::SetCellValue(int row, int col, Variant& value)
{
    if (IsReadOnly() || m_strKey.empty() || !m_pTable || !m_pTableDatabase)
        return row;
    CheckUnitLoaded();
    // The search and the write below move the table's current record and change its bytes.
    ForgetFoundRecord();
    const CCell* cell = m_pTable->GetCellPtr(row, col);
    if (!cell)
        return row;
    int phyRow = 0;
    int index = 0;
    FloatRowToPhyRow(row, phyRow, index);

    MnDatabase* database = nullptr;
    std::string recordKey;
    if (index > 0) {
        database = m_pTableDatabase->GetDatabase(phyRow);
        recordKey = GetFloatRowKey(phyRow, index);
    } else {
        database = m_pTableDatabase->GetMainDatabase();
        recordKey = m_strKey;
    }
    if (!database || recordKey.empty())
        return row;
    // InsertFloatRow adds only a key, so the record of a new row is created by the first write to
    // it. It must be stored under its key before the field is set; if adding or storing fails, the
    // edit ends here.
    if (!database->Find(recordKey.c_str())) {
        if (!database->AddRecord("", m_strKey))
            return row;
        // The unit's part goes through PadUnitKey for this table, and what follows m_strKey in the
        // row's key, the row number, is appended. This relies on every row key starting with
        // m_strKey.
        database->SetKeyFields(index > 0 ? PadUnitKey(*database, m_strKey) + recordKey.substr(m_strKey.size())
                                         : recordKey);
        if (!database->Update())
            return row;
    }
    const int field = FieldOf(database, phyRow, index > 0, col);
    if (field < 0 || !cell->IsStore() || !cell->IsEffective())
        return row;

    if (cell->IsNumeric()) {
        std::string text;
        // A double takes the way through text, so that typed and computed values are rounded to
        // the cell's decimals by the same routine.
        if (value.GetType() == Variant::Type::Double)
            text = ModelFixedText(value.ToDouble());
        else if (value.GetType() == Variant::Type::String)
            text = value.GetString();
        else
            return row;
        database->SetFieldValue(field, CTableUtil::ReadRoundedNumber(text, cell->GetDecimal()));
    } else {
        if (value.GetType() != Variant::Type::String)
            return row;
        if (cell->IsText()) {
            database->SetFieldValue(field, FloatTrimRight(value.GetString()).c_str());
        } else if (cell->IsDate()) {
            SYSTEMTIME date;
            // Year, month and day are stored as eight digits, month 3 as 03. Unlike on reading,
            // text that is not a date is not kept: an empty string is stored.
            const std::string stored = ParseDateText(value.GetString(), date)
                                           ? Format("%04d%02d%02d", date.wYear, date.wMonth, date.wDay)
                                           : std::string();
            database->SetFieldValue(field, stored.c_str());
        } else {
            return row;
        }
    }
    // The row-number field is written back as the other fields are; a
    // failure shows when the unit is saved.
    static_cast<void>(database->Update());
    return row;
}

int DBFFloatTableModel::InsertFloatRow(int row, int count, int after)
{
    if (count <= 0)
        return -1;
    CheckUnitLoaded();
    if (IsReadOnly() || m_strKey.empty())
        return -1;
    int phyRow = 0;
    int index = 0;
    FloatRowToPhyRow(row, phyRow, index);
    auto region = m_floatRows.find(phyRow);
    if (region == m_floatRows.end())
        return -1;
    m_bRowsHeld = true;
    // The highest number used in the region. Numbers only grow while the unit is loaded, so a
    // deleted row's key is not given to a new row in that time.
    int& last = m_lastNumbers[phyRow];
    // Added as long long, since the sum could overflow an int for a large count. The request is
    // refused whole, before any key is made.
    if (static_cast<long long>(last) + count > kFloatMaxRowNumber)
        return -1;
    ForgetFoundRecord();
    // Nothing can go above the first place from the template row, so there the new rows always go
    // below it. From index 2 the new row takes index 2, or index 3 with after set. The returned
    // row is the first new one.
    if (index == 0 || after) {
        ++index;
        ++row;
    }
    std::vector<std::string>& keys = region->second;
    auto at = keys.begin() + std::clamp(index - 1, 0, static_cast<int>(keys.size()));
    std::vector<std::string> added;
    for (int k = 0; k < count; ++k)
        added.push_back(m_strKey + Format("%09d", ++last));
    keys.insert(at, added.begin(), added.end());
    return row;
}

int DBFFloatTableModel::DeleteFloatRow(int row, int count)
{
    if (count <= 0)
        return -1;
    CheckUnitLoaded();
    if (IsReadOnly() || m_strKey.empty())
        return -1;
    int phyRow = 0;
    int index = 0;
    FloatRowToPhyRow(row, phyRow, index);
    auto region = m_floatRows.find(phyRow);
    if (region == m_floatRows.end() || index <= 0)
        return -1;
    std::vector<std::string>& keys = region->second;
    // Rows past the region's end are refused whole.
    if (static_cast<long long>(index) - 1 + count > static_cast<long long>(keys.size()))
        return -1;
    // Must come before the erase, because the remembered record may hold the address of one of
    // these keys.
    ForgetFoundRecord();
    const auto first = keys.begin() + (index - 1);
    // Copied, since the erase destroys the strings and the records still have to be deleted by
    // key. FindRec is asked first because a row never written has no record.
    const std::vector<std::string> removed(first, first + count);
    keys.erase(first, first + count);
    MnDatabase* database = m_pTableDatabase ? m_pTableDatabase->GetDatabase(phyRow) : nullptr;
    for (const std::string& key : removed)
        if (database && database->FindRec(key.c_str()))
            static_cast<void>(database->Delete(key));  // the row is gone from the model either way
    return row;
}

void DBFFloatTableModel::CheckUnitLoaded() const
{
    if (m_bLoaded || m_strKey.empty())
        return;
    // Set before the work, not after: the sorting below uses methods that call CheckUnitLoaded
    // again, and with the flag still false they would recurse without end.
    m_bLoaded = true;
    ForgetFoundRecord();
    if (!m_pTableDatabase || !m_pTable)
        return;
    m_bRowsHeld = true;
    auto* self = const_cast<DBFFloatTableModel*>(this);
    for (const auto& [g, database] : m_pTableDatabase->GetAllDatabases()) {
        if (g == -1)
            continue;
        std::vector<std::string>& keys = m_floatRows[g];
        keys.clear();  // keeps its room for the next unit's rows: the walk below is the one of the index
        int highest = 0;
        std::string found;
        const std::size_t tailWidth = UnitKeyTailWidth(*database);
        for (int more = database->FindRecFirst(m_strKey.c_str(), found); more; more = database->FindRecNext(found)) {
            // Keys that IsUnitRowKey does not accept as rows of this unit are neither shown nor
            // counted for the highest number.
            if (!IsUnitRowKey(m_strKey, found, tailWidth))
                continue;
            keys.push_back(found);
            // With rows 4 and 7 the highest is 7 and the next inserted row gets 8; gaps are not
            // filled.
            highest = std::max(highest, FloatKeyNumber(found));
        }
        m_lastNumbers[g] = highest;
    }
    // A second loop, because the displayed row of a region depends on the row counts of those
    // above it, so all keys must be in place first.
    for (const auto& [g, keys] : m_floatRows) {
        const int logicalRow = m_pTable->PhyRowToLogicRow(OriPhyRowToFloatRow(g) + 1);
        // For table "T1" and logical row 4 the columns stand under "table.T1.sort.float.4.cols",
        // for example "2, 5". The direction of column 2 is under the same name with ".2.ascend"
        // added, ascending when not set.
        const std::string sortKey = Format("table.%s.sort.float.%d.cols", m_pTable->GetTableID().c_str(), logicalRow);
        const std::string list = m_properties.GetString(sortKey, "");
        if (list.empty())
            continue;
        std::vector<int> columns;
        std::vector<bool> ascending;
        for (const std::string& piece : FloatSplitList(list)) {
            const int logical = std::atoi(piece.c_str());
            const int col = m_pTable->LogicColToPhyCol(logical) - 1;
            // A piece that leads to no column is skipped and the remaining ones still sort.
            if (col < 0)
                continue;
            columns.push_back(col);
            ascending.push_back(m_properties.GetBool(Format("%s.%d.ascend", sortKey.c_str(), logical), true));
        }
        if (!columns.empty())
            self->Sort(g, columns, ascending);
    }
}

void DBFFloatTableModel::Sort(int phyRow, const std::vector<int>& cols, const std::vector<bool>& ascending)
{
    const int m = OriPhyRowToFloatRow(phyRow);
    auto region = m_floatRows.find(phyRow);
    if (m < 0 || region == m_floatRows.end() || !m_pTable)
        return;
    std::vector<CTableSorterByCol::DATA_TYPE> types;
    for (int col : cols) {
        // The template row's cell decides for the whole column whether it compares as numbers or
        // as text.
        const CCell* cell = m_pTable->GetCellPtr(m, col);
        types.push_back(cell && cell->IsNumeric() ? CTableSorterByCol::NUMERIC : CTableSorterByCol::TEXT);
    }
    std::vector<int> rows;
    const int count = static_cast<int>(region->second.size());
    for (int r = m + 1; r <= m + count && IsFloatRow(r); ++r)
        rows.push_back(r);
    // Each row's values are read once: through the bound table every read
    // of a cell goes to the database, and a sort compares each row often.
    std::vector<std::vector<std::string>> values(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int col : cols)
            values[i].push_back(m_pTable->GetCellValue(rows[i], col));
    const CTableSorterByCol sorter(m_pTable, cols, types, ascending);
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return sorter.Less(values[a], values[b]); });
    // The old order is copied because the keys are overwritten while they are being read. With the
    // template row displayed at 8, displayed row 11 is old key 2, as the region's first row at 9
    // is key 0. Rows that compare equal may change places, as std::sort does not keep their order.
    const std::vector<std::string> old = region->second;
    for (std::size_t i = 0; i < order.size(); ++i)
        region->second[i] = old[static_cast<std::size_t>(rows[order[i]] - m - 1)];
    ForgetFoundRecord();  // the rows stand elsewhere
}
