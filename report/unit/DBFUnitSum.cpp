#include "report/unit/DBFUnitSum.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <strings.h>
#include <utility>

#include "dbf/DatabaseWalk.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/types/Variant.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/UnitKey.h"
#include "report/model/DBFTableModel.h"
#include "report/unit/UnitFieldBytes.h"
#include "report/database/UnitRecordFinder.h"
#include "report/unit/UnitSumDoubles.h"
#include "reportengine/ProgressCallback.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace {

constexpr unsigned long kUnitSumTableAttribute = 8;

// A sum as the cell's text: what printf's "%f" writes, without its cost per
// cell.
std::string UnitSumText(double value)
{
    return FormatFixed(value, 6);
}

// Whether a record's unit text (its code without trailing blanks) is one of
// the units, without a copy of the code.
bool UnitSumIsOneOf(std::string_view code, const CDBFUnitSum::UnitSet& units)
{
    return units.find(code.substr(0, code.find_last_not_of(' ') + 1)) != units.end();
}

// Visits the records of the units in file order, each as the current
// record, in one walk: a record is read once, not found again afterwards,
// and the other units' records only for their unit. A unit's records lie
// together: the answer for the last code met holds for those that follow.
template <typename Visit>
void UnitSumEachRecord(MnDatabase* file, const CDBFUnitSum::UnitSet& units, Visit&& visit)
{
    std::string last;
    bool lastWanted = false;
    bool met = false;
    file->WalkRecordsOf(
        [&](std::string_view code) {
            if (!met || code != last) {
                met = true;
                last.assign(code);
                lastWanted = UnitSumIsOneOf(code, units);
            }
            return lastWanted;
        },
        visit);
}

// A run of row writes into one file: its record count is written once, when
// the run ends, and its new rows in large blocks (MnDatabase::BeginAppends
// with write-behind: the sum stops at its first failure, which is where the
// table then ends).
class UnitSumAppends {
public:
    explicit UnitSumAppends(MnDatabase* file) : m_file(file) { m_file->BeginAppends(true); }
    ~UnitSumAppends()
    {
        if (m_file)
            static_cast<void>(m_file->EndAppends());
    }
    UnitSumAppends(const UnitSumAppends&) = delete;
    UnitSumAppends& operator=(const UnitSumAppends&) = delete;
    [[nodiscard]] bool End() { return std::exchange(m_file, nullptr)->EndAppends(); }

private:
    MnDatabase* m_file;
};

// The values of a detail sum's rows, in room kept from the last detail sum
// of the thread: a sum of many units needs tens of megabytes for them, which
// would otherwise be mapped and touched afresh by every sum (the allocator
// hands blocks that large back to the system when they are freed).
struct UnitSumKeptRows {
    UnitSumKeptRows() : rows(std::move(Room())) { rows.clear(); }
    ~UnitSumKeptRows()
    {
        rows.clear();
        Room() = std::move(rows);
    }
    UnitSumKeptRows(const UnitSumKeptRows&) = delete;
    UnitSumKeptRows& operator=(const UnitSumKeptRows&) = delete;

    std::vector<double, UnitSumUnsetValues<double>> rows;

private:
    static std::vector<double, UnitSumUnsetValues<double>>& Room()
    {
        thread_local std::vector<double, UnitSumUnsetValues<double>> room;
        return room;
    }
};

bool UnitSumDropRows(MnDatabase* region, const std::string& target)
{
    return !HasUnitRows(*region, target) || DeleteUnitRows(*region, target);
}

// The key of the unit's row number: the unit and "%09d" of the number,
// without printf's cost per row.
std::string UnitSumRowKey(const std::string& target, int number)
{
    if (number < 0 || number > 999999999)
        return target + Format("%09d", number);
    std::string key(target.size() + 9, '0');
    std::memcpy(key.data(), target.data(), target.size());
    for (std::size_t at = key.size(); number > 0; number /= 10)
        key[--at] = static_cast<char>('0' + number % 10);
    return key;
}

// The keys of the unit's rows 1, 2, ... in turn, each made from the one
// before by counting up its digits.
class UnitSumRowKeys {
public:
    explicit UnitSumRowKeys(const std::string& target) : m_target(target), m_key(UnitSumRowKey(target, 0)) {}
    const std::string& Next()
    {
        if (++m_number > 999999999) {
            m_key = UnitSumRowKey(m_target, m_number);
            return m_key;
        }
        for (std::size_t at = m_key.size(); at-- > m_target.size();) {
            if (m_key[at] != '9') {
                ++m_key[at];
                break;
            }
            m_key[at] = '0';
        }
        return m_key;
    }
    int Number() const { return m_number; }

private:
    const std::string& m_target;
    std::string m_key;
    int m_number = 0;
};

bool UnitSumAddRow(MnDatabase* region, const std::string& target, const std::string& key)
{
    if (!region->AddRecord("", target))
        return false;
    region->SetKeyFields(key);
    return true;
}

bool UnitSumAddRow(MnDatabase* region, const std::string& target, int number)
{
    return UnitSumAddRow(region, target, UnitSumRowKey(target, number));
}

// Adds the values of the units' records (by unit; 0: none) to sums in the
// units' order, the records read in one walk of the file in place of a move
// to each: false, with nothing read, when the records are too few for the
// file. A record the walk does not meet (one that cannot be read ends the
// walk, one that is gone is passed over) is read by a move, as a move to
// each reads it, and adds nothing when the move fails. found is set when a
// record adds its values.
//
// A unit's values are added as soon as those of every unit before it are:
// only a record met before its turn keeps its values until then, in rows
// used again once added. Units in file order (the usual case) keep one row
// at a time, so the memory of a sum does not grow with the units.
bool UnitSumAddByWalk(MnDatabase& file, const UnitSumDoubles& fields, const std::vector<long>& records,
                      std::vector<double>& sums, bool& found)
{
    long last = 0;
    for (long record : records)
        last = std::max(last, record);
    if (last <= 0 || static_cast<std::size_t>(last) > 8 * records.size() + 4096)
        return false;
    // By record: how many units still want its values (0: none), and where
    // its values wait (1 + their row, 0 until read; kFailed for a record
    // whose move failed, which adds nothing).
    constexpr std::uint32_t kFailed = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> wanted(static_cast<std::size_t>(last) + 1, 0);
    std::vector<std::uint32_t> rowOf(wanted.size(), 0);
    for (long record : records)
        if (record > 0)
            ++wanted[static_cast<std::size_t>(record)];
    const std::size_t width = sums.size();
    std::vector<double> rows;
    std::uint32_t rowCount = 0;
    std::vector<std::uint32_t> freeRows;
    const bool readsEvery = fields.ReadsEvery();
    std::size_t next = 0;  // the first unit whose values are not added yet
    const auto addInTurn = [&] {
        for (; next < records.size(); ++next) {
            const long record = records[next];
            if (record <= 0)
                continue;
            const std::uint32_t row = rowOf[static_cast<std::size_t>(record)];
            if (row == 0)
                return;  // not read yet: the units after it wait
            if (row == kFailed)
                continue;
            found = true;
            const double* values = rows.data() + std::size_t{row - 1} * width;
            for (std::size_t i = 0; i < width; ++i)
                sums[i] += values[i];
            if (--wanted[static_cast<std::size_t>(record)] == 0)
                freeRows.push_back(row);
        }
    };
    const auto take = [&](std::size_t record) {
        std::uint32_t row = 0;
        if (!freeRows.empty()) {
            row = freeRows.back();
            freeRows.pop_back();
        } else {
            row = ++rowCount;
            rows.resize(std::size_t{rowCount} * width);
        }
        double* values = rows.data() + std::size_t{row - 1} * width;
        if (!readsEvery)
            std::fill_n(values, width, 0.0);
        fields.Read(file, values);
        rowOf[record] = row;
        addInTurn();
    };
    (void)file.WalkRecordsOf([](std::string_view) { return true; },
                             [&] {
                                 const unsigned long record = file.GetCurRecordNum();
                                 if (record < wanted.size() && wanted[record] && !rowOf[record])
                                     take(record);
                             });
    for (std::size_t record = 1; record < wanted.size(); ++record) {
        if (!wanted[record] || rowOf[record])
            continue;
        if (file.Move(static_cast<long>(record))) {
            take(record);
        } else {
            rowOf[record] = kFailed;
            addInTurn();
        }
    }
    addInTurn();
    return true;
}

template <typename Cell>
std::vector<int> SummedCellOrders(const std::vector<Cell>& cells)
{
    std::vector<int> orders;
    orders.reserve(cells.size());
    for (const Cell& cell : cells)
        orders.push_back(cell.order);
    return orders;
}

// The field orders of a row's effective cells with a field in the file.
std::vector<std::pair<int, int>> UnitSumRowFields(CTable* table, int row, MnDatabase* file, bool summableOnly)
{
    std::vector<std::pair<int, int>> fields;  // column, field order
    for (int c = 0; c < table->GetColumnCount(); ++c) {
        const CCell* cell = table->GetCellPtr(row, c);
        if (!cell || !cell->IsEffective() || (summableOnly && (!cell->IsStore() || !cell->IsSumable())))
            continue;
        const std::string name = table->GetCellDBFieldName(row, c);
        const int order = name.empty() ? -1 : file->GetFieldOrderFromName(name);
        if (order >= 0)
            fields.emplace_back(c, order);
    }
    return fields;
}

}  // namespace

CDBFUnitSum::CDBFUnitSum(std::vector<CTable*> tables, CTaskTime* time, CFhDBFDatabase* database,
                         IUnitTreeBuilder* builder, const Properties& settings)
    : m_tables(std::move(tables)), m_pDatabase(database), m_pTime(time), m_pBuilder(builder), m_settings(settings)
{
}

int CDBFUnitSum::IsSummableReportType(const std::string& type)
{
    return type.size() == 1 && type[0] >= '0' && type[0] <= '4' ? 1 : 0;
}

bool CDBFUnitSum::TakesPartInSums(const CTable* table) const
{
    return table && table->GetAttribute(kUnitSumTableAttribute) && !table->IsFaceTable();
}

bool CDBFUnitSum::ReadBool(const std::string& key, bool def) const
{
    if (!m_settings.Contains(key))
        return def;
    const std::string text(Text::Trim(m_settings.GetString(key, "")));
    if (::strcasecmp(text.c_str(), "true") == 0)
        return true;
    if (::strcasecmp(text.c_str(), "false") == 0)
        return false;
    return std::atoi(text.c_str()) != 0;
}

bool CDBFUnitSum::RefuseInDisplayMoneyUnit() const
{
    for (CTable* table : m_tables) {
        if (!TakesPartInSums(table) || table->IsFloatTable() || !m_pDatabase->GetTableDatabase(table, m_pTime))
            continue;
        const ZelkorTable::TableModel* model = table->GetTableModel();
        if (model && model->IsReadOnly()) {
            MessageBox("当前金额单位不是基本单位，不能汇总!", {}, MB_OK | MB_ICONWARNING);
            return true;
        }
    }
    return false;
}

void CDBFUnitSum::GetAllSummableUnits(std::list<std::string>& units)
{
    TableDBFDatabase* cover = m_pDatabase ? m_pDatabase->GetCoverTableDatabase() : nullptr;
    MnDatabase* file = cover ? cover->GetMainDatabase() : nullptr;
    if (!file)
        return;
    const std::string name = m_settings.GetString("inner.field.reporttype", "");
    const int order = name.empty() ? -1 : file->GetFieldOrderFromName(name);
    if (order < 0)
        return;
    // The walk of moves, without a key made for each record: the unit text
    // the walk hands over is what Unit() would hold there.
    // A type of one byte "0" to "4" is told from the field's bytes.
    std::string_view unit;
    std::string type;
    const UnitFieldBytes typeBytes(*file, order);
    (void)file->ForEachRecordOf(
        [&](std::string_view text) {
            unit = text;
            return true;
        },
        [&] {
            bool summable = false;
            if (typeBytes.FromBytes()) {
                const std::string_view bytes = typeBytes.Of(*file);
                summable = bytes.size() == 1 && bytes[0] >= '0' && bytes[0] <= '4';
            } else {
                file->GetFieldValue(order, type);
                summable = IsSummableReportType(type) != 0;
            }
            if (summable)
                units.emplace_back(unit.substr(0, unit.find_last_not_of(' ') + 1));
        });
}

int CDBFUnitSum::CompleteSum(const char* target)
{
    std::list<std::string> units;
    GetAllSummableUnits(units);
    return SelSum(target, std::move(units), nullptr);
}

int CDBFUnitSum::SelSum(const char* target, std::list<std::string> units, ProgressCallback* progress)
{
    const std::string key = target ? target : "";
    if (!m_pDatabase || key.empty())
        return 0;
    units.remove(key);
    if (RefuseInDisplayMoneyUnit())
        return 0;
    std::vector<std::pair<CTable*, TableDBFDatabase*>> tables;
    for (CTable* table : m_tables) {
        if (!TakesPartInSums(table))
            continue;
        if (TableDBFDatabase* set = m_pDatabase->GetTableDatabase(table, m_pTime))
            tables.emplace_back(table, set);
    }
    if (progress) {
        progress->SetMessage("正在进行汇总...");
        progress->SetRange(static_cast<int>(units.size() * tables.size()));
    }
    // The units as a set, for the float tables' walks: made for the first.
    UnitSet unitSet;
    bool unitSetMade = false;
    bool written = true;
    for (const auto& [table, set] : tables) {
        MnDatabase* main = set->GetMainDatabase();
        if (!main)
            continue;
        if (!table->IsFloatTable()) {
            written = SumTable(table, main, key, units, progress, 0) && written;
            continue;
        }
        if (!std::exchange(unitSetMade, true)) {
            unitSet.reserve(units.size());
            unitSet.insert(units.begin(), units.end());
        }
        table->ClearDataArea();
        written = SumFloatTableTempl(table, main, key, unitSet) && written;
        for (const auto& [phyRow, region] : set->GetAllDatabases()) {
            if (phyRow < 0)
                continue;
            const int row = table->OriPhyRowToFloatRow(phyRow);
            const int n = table->PhyRowToLogicRow(row + 1);
            const std::string prefix = Format("table.%s.template%d.", table->GetTableID().c_str(), n);
            const std::string cols = m_settings.GetString(prefix + "col", "");
            if (!ReadBool(prefix + "isSum", true) && m_settings.GetString(prefix + "isDetial", "") == "0") {
                written = SumFloatTemplToOneRow(main, region, key) && written;
            } else if (!cols.empty() && ReadBool(prefix + "isSum", false)) {
                std::vector<int> columns;
                std::vector<int> widths;
                std::size_t start = 0;
                while (start <= cols.size()) {
                    std::size_t comma = cols.find(',', start);
                    if (comma == std::string::npos)
                        comma = cols.size();
                    const std::string piece(Text::Trim(std::string_view(cols).substr(start, comma - start)));
                    start = comma + 1;
                    const int column = std::atoi(piece.c_str()) - 1;
                    if (piece.empty() || column < 0 || column >= table->GetColumnCount())
                        continue;
                    columns.push_back(column);
                    const int width = m_settings.GetInt(prefix + "col" + piece, 0);
                    widths.push_back(width > 0 ? width : 0);
                }
                written = SumFloatTemplByFields(table, n, columns, widths, region, key, unitSet) && written;
            } else {
                written = SumFloatTemplByDetail(table, n, region, key, unitSet) && written;
            }
        }
    }
    return written ? 1 : 0;
}

const std::vector<CDBFUnitSum::SummedCell>& CDBFUnitSum::GetSummedCells(CTable* table, MnDatabase* database,
                                                                        std::vector<SummedCell>& local)
{
    if (m_pSummedCells) {
        auto found = m_pSummedCells->find({table, database});
        if (found != m_pSummedCells->end())
            return found->second;
    }
    std::vector<SummedCell> cells;
    for (int r = 0; r < table->GetInnerRowCount(); ++r) {
        for (int c = 0; c < table->GetColumnCount(); ++c) {
            const CCell* cell = table->GetCellPtr(r, c);
            if (!cell || !cell->IsSumable() || !cell->IsEffective())
                continue;
            cells.push_back({r, c, database->GetFieldOrderFromName(table->GetCellDBFieldName(r, c))});
        }
    }
    if (m_pSummedCells)
        return (*m_pSummedCells)[{table, database}] = std::move(cells);
    local = std::move(cells);
    return local;
}

CDBFUnitSum::LeafRows* CDBFUnitSum::GetLeafValues(CTable* table, MnDatabase* database,
                                                  const std::vector<SummedCell>& cells)
{
    if (!m_pLeafValues || cells.empty())
        return nullptr;
    const std::pair<const CTable*, const MnDatabase*> key(table, database);
    auto found = m_pLeafValues->read.find(key);
    if (found != m_pLeafValues->read.end())
        return &found->second;
    if (m_pLeafValues->refused.count(key))
        return nullptr;
    // Worth a walk of the whole file only when the leaves are a good part
    // of it, and some 64 MB of values at most; otherwise each record is read
    // where it is needed. A file of little but the leaves is read whole: its
    // other records cost less to read than each record's unit to be told.
    constexpr std::size_t kMostValues = std::size_t{8} << 20;
    const std::size_t leaves = m_pLeafValues->count;
    const auto units = static_cast<std::size_t>(std::max(database->GetUnitCount(), 0));
    if (std::max(leaves, units) * cells.size() > kMostValues || leaves * 4 < units) {
        m_pLeafValues->refused.insert(key);
        return nullptr;
    }
    const bool everyRecord = units <= leaves + leaves / 8;
    const UnitSet* wanted = everyRecord ? nullptr : &m_pLeafValues->Units();
    LeafRows& rows = m_pLeafValues->read[key];
    rows.width = cells.size();
    if (m_pLeafValues->nodes && m_pLeafValues->sums)
        rows.PlanWalkedSums(*database, *m_pLeafValues->nodes, *m_pLeafValues->sums, cells.size());
    // Room for a record a unit (those summed in the walk leave theirs
    // untouched), grown when the file has more; a record's values start as
    // zeros unless every one reads, and a record met again is read over its
    // first values.
    const std::size_t expected = everyRecord ? units : leaves;
    const std::size_t records = std::max<std::size_t>(expected, 1);
    rows.slot.reserve(expected + 1);
    rows.room = records * cells.size();
    rows.values = std::make_unique_for_overwrite<double[]>(rows.room);
    std::size_t used = 0;
    const UnitSumDoubles fields(*database, SummedCellOrders(cells));
    const bool readsEvery = fields.ReadsEvery();
    std::vector<double> read(cells.size(), 0.0);
    database->WalkRecordsOf(
        [&](std::string_view code) { return !wanted || UnitSumIsOneOf(code, *wanted); },
        [&] {
            const unsigned long record = database->GetCurRecordNum();
            if (record == 0 || record >= std::numeric_limits<std::uint32_t>::max())
                return;
            if (!readsEvery)
                std::fill(read.begin(), read.end(), 0.0);
            fields.Read(*database, read.data());
            if (rows.AddToWalkedSum(static_cast<long>(record), read.data()))
                return;
            if (record >= rows.slot.size())
                rows.slot.resize(std::max<std::size_t>(record + 1, 2 * rows.slot.size()), 0);
            std::uint32_t& slot = rows.slot[record];
            if (!slot) {
                if (used + cells.size() > rows.room) {
                    std::unique_ptr<double[]> grown = std::make_unique_for_overwrite<double[]>(2 * rows.room);
                    std::copy_n(rows.values.get(), used, grown.get());
                    rows.values = std::move(grown);
                    rows.room *= 2;
                }
                slot = static_cast<std::uint32_t>(used / cells.size() + 1);
                used += cells.size();
            }
            std::copy(read.begin(), read.end(), rows.values.get() + (slot - 1) * cells.size());
        });
    return &rows;
}

bool CDBFUnitSum::SumTable(CTable* table, MnDatabase* database, const std::string& target,
                           const std::list<std::string>& units, ProgressCallback* progress, int noSave)
{
    table->ClearDataArea();
    if (m_pPendingTexts)
        m_pPendingTexts->erase(table);
    // The summed cells and their fields are found once; the sums are carried
    // as doubles and written as text when all units are read.
    std::vector<SummedCell> local;
    const std::vector<SummedCell>& cells = GetSummedCells(table, database, local);
    std::vector<double> sums(cells.size(), 0.0);
    LeafRows* leaves = GetLeafValues(table, database, cells);
    // A node summed in the walk of its leaves has its sums: nothing is read;
    // one planned for it has its children's records.
    const LeafRows::WalkedSum* planned = leaves ? leaves->WalkedFor(target, units) : nullptr;
    const bool walked = planned && planned->Whole();
    const UnitSumDoubles fields(*database, walked ? std::vector<int>() : SummedCellOrders(cells));
    const bool readsEvery = fields.ReadsEvery();
    bool found = false;
    // The units' records are read in file order, a run of units at a time,
    // so that units spread over the file (the children of one node) do not
    // each load a window of records; the values are then added in the units'
    // order, as the sums always were. A value that cannot be read adds 0,
    // which changes no sum.
    constexpr std::size_t kRun = 64;
    std::vector<long> records;
    std::vector<std::size_t> byRecord;
    // Room for a run's values read from their records, filled a record at
    // a time where one is read (not all at once for every run).
    const std::size_t runUnits = walked ? 0 : std::min(units.size(), kRun);
    const std::unique_ptr<double[]> values = std::make_unique_for_overwrite<double[]>(runUnits * cells.size());
    std::vector<const double*> rowOf;  // by unit of the run: its values
    // A long list of units (a complete sum) finds its records in one walk of
    // the index, as FindRec finds each.
    const std::vector<long> indexed = !walked && !planned && !cells.empty() &&
                                              UnitRecordFinder::WorthAWalk(*database, units.size())
                                          ? UnitRecordFinder::FindAll(*database, units)
                                          : std::vector<long>();
    auto it = units.begin();
    std::size_t unit = 0;
    if (walked) {
        for (; progress && it != units.end(); ++it)
            progress->StepIt();
        it = units.end();
        sums = planned->sums;
        found = planned->met > 0;
    }
    if (!indexed.empty() && !leaves && UnitSumAddByWalk(*database, fields, indexed, sums, found)) {
        for (; progress && it != units.end(); ++it)
            progress->StepIt();
        it = units.end();
    }
    while (it != units.end()) {
        records.clear();
        for (; it != units.end() && records.size() < kRun; ++it) {
            if (progress)
                progress->StepIt();
            records.push_back(cells.empty()     ? 0
                              : planned         ? planned->childRecords[unit++]
                              : !indexed.empty() ? indexed[unit++]
                                                : database->FindRec(it->c_str()));
        }
        byRecord.clear();
        for (std::size_t u = 0; u < records.size(); ++u)
            if (records[u] > 0)
                byRecord.push_back(u);
        if (byRecord.empty())
            continue;
        std::stable_sort(byRecord.begin(), byRecord.end(),
                         [&](std::size_t x, std::size_t y) { return records[x] < records[y]; });
        // A leaf's values are added where they are kept.
        rowOf.assign(records.size(), nullptr);
        for (std::size_t u : byRecord) {
            if (const double* known = leaves ? leaves->Of(records[u]) : nullptr) {
                rowOf[u] = known;
                continue;
            }
            if (!database->Move(records[u])) {
                records[u] = 0;
                continue;
            }
            double* row = values.get() + u * cells.size();
            if (!readsEvery)
                std::fill_n(row, cells.size(), 0.0);
            fields.Read(*database, row);
            rowOf[u] = row;
        }
        for (std::size_t u = 0; u < records.size(); ++u) {
            if (records[u] <= 0)
                continue;
            found = true;
            const double* row = rowOf[u];
            for (std::size_t i = 0; i < cells.size(); ++i)
                sums[i] += row[i];
        }
    }
    // The text itself: a model would round it to the cell's decimals.
    std::vector<DBFTableModel::CellNumber> numbers;
    if (found) {
        numbers.reserve(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            numbers.push_back({cells[i].row, cells[i].col, sums[i]});
    }
    ZelkorTable::TableModel* model = noSave ? nullptr : table->GetTableModel();
    auto* fixed = dynamic_cast<DBFTableModel*>(model);
    if (!fixed) {
        SetSumTexts(table, numbers);
        if (noSave)
            return true;
        // Which records another model writes is not known: the leaves'
        // values are read again where needed.
        if (leaves) {
            m_pLeafValues->read.erase({table, database});
            m_pLeafValues->refused.insert({table, database});
        }
        return model && model->Save(target.c_str());
    }
    // The fixed model saves the numbers as their texts would be saved; a
    // node sum makes the texts once it has summed its last node, as the
    // next node's sum clears them.
    bool textsSet = false;
    const bool saved = fixed->SaveNumbers(target.c_str(), numbers, textsSet,
                                          m_pLeafValues ? &m_pLeafValues->savePlans[table] : nullptr);
    // The record written (the target's) holds other values than were read.
    if (leaves) {
        leaves->Forget(static_cast<long>(database->GetCurRecordNum()));
        leaves->Forget(database->FindRec(target.c_str()));
    }
    if (m_pPendingTexts) {
        if (textsSet)
            m_pPendingTexts->erase(table);
        else
            (*m_pPendingTexts)[table] = std::move(numbers);
    } else if (!textsSet) {
        SetSumTexts(table, numbers);
    }
    return saved;
}

void CDBFUnitSum::SetSumTexts(CTable* table, const std::vector<DBFTableModel::CellNumber>& numbers)
{
    for (const DBFTableModel::CellNumber& number : numbers)
        table->GetCell(number.row, number.col).SetText(UnitSumText(number.value));
}

bool CDBFUnitSum::SumFloatTableTempl(CTable* table, MnDatabase* database, const std::string& target,
                                     const UnitSet& units)
{
    database->CancelUpdate();
    std::vector<int> fields;
    for (int r = 0; r < table->GetInnerRowCount(); ++r)
        for (const auto& [col, order] : UnitSumRowFields(table, table->OriPhyRowToFloatRow(r), database, true))
            fields.push_back(order);
    std::vector<double> sums(fields.size(), 0.0);
    std::vector<double> row(fields.size());
    const UnitSumDoubles reads(*database, fields);
    UnitSumEachRecord(database, units, [&] {
        std::fill(row.begin(), row.end(), 0.0);
        reads.Read(*database, row.data());
        for (std::size_t i = 0; i < fields.size(); ++i)
            sums[i] += row[i];
    });
    if (database->Find(target.c_str())) {
        if (!database->Edit())
            return false;
    } else {
        if (!database->AddRecord("", target))
            return false;
        database->SetKeyFields(target);
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        database->SetFieldValue(fields[i], sums[i]);
    return database->Update();
}

bool CDBFUnitSum::SumFloatTemplToOneRow(MnDatabase* database, MnDatabase* region, const std::string& target)
{
    if (!UnitSumDropRows(region, target))
        return false;
    std::vector<std::pair<int, Variant>> values;
    if (database->Find(target.c_str())) {
        for (int f = 0; f < region->GetFieldCount(); ++f) {
            DBASE_FIELD field;
            if (!region->GetFieldInfo(f, field))
                continue;
            const std::string name(field.Name());
            if (::strcasecmp(name.c_str(), "P_MAINCODE") == 0 || ::strcasecmp(name.c_str(), "P_FLOAT") == 0)
                continue;
            const int order = database->GetFieldOrderFromName(name);
            Variant value;
            if (order >= 0 && database->GetFieldValue(order, value))
                values.emplace_back(f, value);
        }
    }
    if (!UnitSumAddRow(region, target, 1))
        return false;
    for (const auto& [order, value] : values)
        region->SetFieldValue(order, value);
    return region->Update();
}

bool CDBFUnitSum::SumFloatTemplByDetail(CTable* table, int n, MnDatabase* region, const std::string& target,
                                        const UnitSet& units)
{
    const int row = table->OriPhyRowToFloatRow(table->LogicRowToPhyRow(n) - 1);
    const std::vector<std::pair<int, int>> fields = UnitSumRowFields(table, row, region, false);
    // The rows are read before any is written, so the walk never meets them:
    // one pass in file order takes the values of the summed units' rows.
    // The values of every row, one row after the other.
    // A region of number fields only (the usual one) keeps them as doubles,
    // which read and write as the variants of the others do, at less cost.
    const bool numbers = std::all_of(fields.begin(), fields.end(), [&](const std::pair<int, int>& field) {
        DBASE_FIELD info;
        return region->GetFieldInfo(field.second, info) && info.type == 'B';
    });
    std::vector<Variant> values;
    UnitSumKeptRows kept;
    std::vector<double, UnitSumUnsetValues<double>>& doubles = kept.rows;
    std::vector<int> orders;
    for (const auto& field : fields)
        orders.push_back(field.second);
    const UnitSumDoubles numberFields(*region, orders);
    const bool readsEvery = numberFields.ReadsEvery();
    std::size_t rows = 0;
    UnitSumEachRecord(region, units, [&] {
        ++rows;
        if (numbers) {
            // Grown by doubling, not by a row at a time: each row's values
            // start as zeros, unless every one reads, and are read once.
            const std::size_t used = (rows - 1) * fields.size();
            if (doubles.size() < used + fields.size())
                doubles.resize(std::max(2 * doubles.size(), used + fields.size()));
            if (!readsEvery)
                std::fill_n(doubles.data() + used, fields.size(), 0.0);
            numberFields.Read(*region, doubles.data() + used);
            return;
        }
        values.resize(values.size() + fields.size());
        Variant* row = values.data() + values.size() - fields.size();
        for (std::size_t i = 0; i < fields.size(); ++i)
            region->GetFieldValue(fields[i].second, row[i]);
    });
    if (numbers)
        doubles.resize(rows * fields.size());
    // The target's rows 1..n are written over where they exist, so a sum
    // made again rewrites its records instead of leaving deleted ones behind
    // and growing the file; rows past the new count go.
    // One walk over the target's keys finds the record of each row number
    // the sum writes and the rows it does not write, which go at the end.
    const int count = static_cast<int>(std::min<std::size_t>(rows, 999999999));
    std::vector<long> records(static_cast<std::size_t>(count) + 1, 0);
    std::vector<std::string> stale;
    std::string found;
    const std::size_t tailWidth = UnitKeyTailWidth(*region);
    for (int record = region->FindRecFirst(target.c_str(), found); record; record = region->FindRecNext(found)) {
        if (!IsUnitRowKey(target, found, tailWidth))
            continue;
        const std::string_view suffix = std::string_view(found).substr(target.size());
        int row = suffix.size() == 9 ? 0 : -1;
        for (std::size_t d = 0; row >= 0 && d < suffix.size(); ++d)
            row = suffix[d] >= '0' && suffix[d] <= '9' ? row * 10 + (suffix[d] - '0') : -1;
        if (row >= 1 && row <= count)
            records[static_cast<std::size_t>(row)] = record;
        else
            stale.push_back(found);
    }
    const bool walkSeesRows = IsUnitRowKey(*region, target, UnitSumRowKey(target, 1));
    UnitSumAppends appends(region);
    // Once a row has come out as it was, the others are compared with their
    // records before anything is read into the table or built: a row that
    // would come out as it is too is left alone. The last row is always
    // rewritten, so that the table is left where the rewrites leave it.
    MnDatabase::RewritePattern pattern;
    bool patternKept = false;
    std::vector<unsigned char> scratch;
    UnitSumRowKeys keys(target);
    for (std::size_t at = 0; at < rows; ++at) {
        const std::size_t first = at * fields.size();
        const std::string& key = keys.Next();
        const int number = keys.Number();
        const long record = number <= count ? records[static_cast<std::size_t>(number)] : 0;
        if (numbers && record && at + 1 < rows &&
            region->RewriteLeavesAsIs(record, key, doubles.data() + first, pattern, scratch))
            continue;
        // The walk above saw every row of the target whose key has this
        // form: a row number up to the count that it did not see has no
        // record to find.
        bool existing = record && region->MoveToEdit(record);
        if (!existing && (record || number > count || !walkSeesRows) && region->Find(key.c_str())) {
            if (!region->Edit())
                return false;
            existing = true;
        }
        if (existing) {
            if (!region->BackupRecord())
                return false;
            region->ClearData();
            region->SetKeyFields(key);
        } else if (!UnitSumAddRow(region, target, key)) {
            return false;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (numbers)
                region->SetFieldValue(fields[i].second, doubles[first + i]);
            else
                region->SetFieldValue(fields[i].second, values[first + i]);
        }
        // A row that comes out as it was is not written again.
        bool written = false;
        if (!(existing ? region->UpdateIfChanged(written) : region->Update()))
            return false;
        if (numbers && existing && !written && !patternKept) {
            region->KeepRewritePattern(key, orders, pattern);
            patternKept = true;
        }
    }
    for (const std::string& key : stale)
        if (!region->Delete(key))
            return false;
    return appends.End();
}

bool CDBFUnitSum::SumFloatTemplByFields(CTable* table, int n, const std::vector<int>& cols,
                                        const std::vector<int>& widths, MnDatabase* region,
                                        const std::string& target, const UnitSet& units)
{
    const int row = table->OriPhyRowToFloatRow(table->LogicRowToPhyRow(n) - 1);
    const std::vector<std::pair<int, int>> sumFields = UnitSumRowFields(table, row, region, true);
    std::vector<int> groupFields;
    for (int col : cols) {
        const std::string name = table->GetCellDBFieldName(row, col);
        groupFields.push_back(name.empty() ? -1 : region->GetFieldOrderFromName(name));
    }
    // Groups in the order they first appear: their key parts and sums.
    struct Group {
        std::vector<std::string> parts;
        std::vector<double> sums;
    };
    std::vector<Group> groups;
    std::map<std::string, std::size_t> index;
    UnitSumEachRecord(region, units, [&] {
        std::vector<std::string> parts;
        std::string key;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            std::string text;
            if (groupFields[i] >= 0)
                region->GetFieldValue(groupFields[i], text);
            std::string part = Text::GbkTruncate(text, static_cast<std::size_t>(widths[i]));
            part.append(static_cast<std::size_t>(widths[i]) - Text::GbkLength(part), ' ');
            key += part;
            parts.push_back(std::move(part));
        }
        auto [at, added] = index.emplace(key, groups.size());
        if (added)
            groups.push_back({std::move(parts), std::vector<double>(sumFields.size(), 0.0)});
        Group& group = groups[at->second];
        for (std::size_t i = 0; i < sumFields.size(); ++i) {
            double value = 0;
            region->GetFieldValue(sumFields[i].second, value);
            group.sums[i] += value;
        }
    });
    if (!UnitSumDropRows(region, target))
        return false;
    int number = 0;
    for (const Group& group : groups) {
        if (!UnitSumAddRow(region, target, ++number))
            return false;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (groupFields[i] < 0)
                continue;
            const CCell* cell = table->GetCellPtr(row, cols[i]);
            std::string text = group.parts[i];
            const std::size_t width = cell ? static_cast<std::size_t>(std::max(cell->GetTextWidth(), 0)) : 0;
            const std::size_t length = Text::GbkLength(text);
            if (length < width)
                text.append(width - length, cell->IsDictionInputType() ? '0' : ' ');
            region->SetFieldValue(groupFields[i], text);
        }
        for (std::size_t i = 0; i < sumFields.size(); ++i)
            region->SetFieldValue(sumFields[i].second, group.sums[i]);
        if (!region->Update())
            return false;
    }
    return true;
}
