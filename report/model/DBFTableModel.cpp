#include "report/model/DBFTableModel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "report/model/CurrencyConfiguration.h"
#include "report/model/DateText.h"
#include "report/model/ModelText.h"
#include "report/tables/TableUtil.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/Table.h"

namespace {

constexpr std::uint32_t kFixedRowNumberCell = 0x10000;

std::size_t FixedTrimmedSize(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return end;
}

std::string FixedTrimRight(const std::string& text)
{
    return text.substr(0, FixedTrimmedSize(text));
}

void FixedTrimRightInPlace(std::string& text)
{
    text.resize(FixedTrimmedSize(text));
}

// The number of millionths a number's "%f" text stands for (its magnitude
// rounded to six decimals); the number must be below 10^9. The product by 10^6 is
// exact as its rounded part and error (fma); a product too near a half for
// that to tell the rounding is left to the text (false).
bool SixDecimalUnits(double value, double& units)
{
    const double magnitude = std::fabs(value);
    const double product = magnitude * 1e6;
    const double error = std::fma(magnitude, 1e6, -product);
    // Below 10^15 and not negative: the cast is the floor, without a call.
    const double whole = static_cast<double>(static_cast<long long>(product));
    const double fraction = product - whole;
    if (!(std::fabs(fraction - 0.5) > std::fabs(error)))
        return false;
    units = fraction < 0.5 ? whole : whole + 1;
    return true;
}

// The digit pairs 00 to 99, for writing two digits a division.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The fixed text of a count of units of the last of the decimals (0 to 4),
// written backwards to `at` from the last digit: the decimals, the point,
// the whole part; gives where the text starts. The decimals are a constant
// of each instance, so that no division is one of the processor's slow
// ones.
template <int Decimals, class Count>
[[gnu::always_inline]] inline char* WriteUnits(char* at, Count units)
{
    const auto two = [&at](Count pair) {
        at -= 2;
        std::memcpy(at, &kDigitPairs[static_cast<std::size_t>(2 * pair)], 2);
    };
    for (int left = Decimals; left >= 2; left -= 2) {
        two(units % 100);
        units /= 100;
    }
    if constexpr (Decimals % 2 == 1) {
        *--at = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if constexpr (Decimals > 0)
        *--at = '.';
    for (; units >= 100; units /= 100)
        two(units % 100);
    if (units >= 10)
        two(units);
    else
        *--at = static_cast<char>('0' + units);
    return at;
}

// A long text into a string, apart from the short texts' way.
[[gnu::noinline]] void AssignText(std::string& text, const char* at, std::size_t length)
{
    text.assign(at, length);
}

// The text of WriteUnits with the sign. A count of 32 bits, as that of a
// cell's number mostly is, is divided in 32-bit arithmetic, which takes
// fewer instructions. A text that fits the string's own room (all below
// 10^9 but a few that round up to it) is copied there by a fixed length and
// cut to its own, and the string's parts are inlined (flatten): a copy of
// the text's length and the making of the string were each a call.
template <int Decimals>
[[gnu::flatten]] std::string UnitsText(unsigned long long units, bool negative)
{
    constexpr std::size_t kRoom = 15;  // a string's own room
    char text[40 + kRoom];
    char* const end = text + 40;
    std::memset(end, 0, kRoom);  // copied behind a short text, then cut off
    char* at = units <= 0xffffffffULL ? WriteUnits<Decimals>(end, static_cast<std::uint32_t>(units))
                                      : WriteUnits<Decimals>(end, units);
    if (negative)
        *--at = '-';
    const auto length = static_cast<std::size_t>(end - at);
    std::string result(kRoom, '\0');  // the one string returned: made in the caller's place
    if (length > kRoom) {
        AssignText(result, at, length);
    } else {
        std::memcpy(result.data(), at, kRoom);
        result.resize(length);
    }
    return result;
}

constexpr unsigned long long kTenPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The fixed text with the decimals of a rounded value below 10^9: its
// digits are those of the whole number of units of its last decimal it
// stands for, as the scaling by tenths errs by far less than half a unit.
template <int Decimals>
std::string ScaledText(double rounded)
{
    const auto units = static_cast<unsigned long long>(
        std::llround(std::fabs(rounded) * static_cast<double>(kTenPowers[Decimals])));
    return UnitsText<Decimals>(units, std::signbit(rounded));
}

// ModelNumberText of a number below 10^9: a function of its own, which
// ModelNumberText passes the call on to, and which passes it on to
// UnitsText in turn when the scaled number is away from a half.
template <int Decimals>
[[gnu::noinline]] std::string SmallNumberText(double value)
{
    // Zero, what most cells of a unit hold, comes out of the formatting
    // round trip as "0" with the decimals whatever its sign.
    if (value == 0)
        return UnitsText<Decimals>(0, false);
    // The number scaled to the decimals errs by under 0.002 of their last
    // unit below 10^9 (a whole number not at all), and the "%f" text's six
    // decimals move it by at most 0.01: away from a half by more than 0.05,
    // the scaled number rounds as that text's rounding does (see below), and
    // so does its sign but for a negative number that shows as zero.
    const double scaled = std::fabs(value) * static_cast<double>(kTenPowers[Decimals]);
    const auto near = static_cast<unsigned long long>(scaled);
    const double fraction = scaled - static_cast<double>(near);
    if (std::fabs(fraction - 0.5) > 0.05) {
        const unsigned long long units = near + (fraction > 0.5 ? 1 : 0);
        if (units > 0 || value > 0)
            return UnitsText<Decimals>(units, value < 0);
    }
    double millionths = 0;
    if (!SixDecimalUnits(value, millionths))
        return CTableUtil::GetDoubleString(ModelFixedText(value), 0, Decimals);
    // The rounding (CTableUtil::RoundDecimals of the millionths' value)
    // scales by tenths with an error under 10^-2 of the last decimal's unit
    // below 10^9; away from a half by more than that, it rounds as the exact
    // count does: half up, the sign kept unless there is nothing to round.
    constexpr unsigned long long kStep = kTenPowers[6 - Decimals];
    constexpr unsigned long long kMargin = kStep / 16;
    const auto count = static_cast<unsigned long long>(millionths);
    const unsigned long long twice = 2 * (count % kStep);
    if (twice + kMargin < kStep || twice > kStep + kMargin)
        return UnitsText<Decimals>(count / kStep + (twice > kStep ? 1 : 0), value < 0 && count > 0);
    const double read = std::copysign(millionths / 1e6, value);
    return ScaledText<Decimals>(CTableUtil::RoundDecimals(read, Decimals));
}

} // namespace

namespace {

// ModelNumberText of a number of 10^9 or more, or of more than four
// decimals.
[[gnu::noinline]] std::string OtherNumberText(double value, int decimals)
{
    if (value == 0 && decimals >= 0 && decimals <= 100)  // as SmallNumberText's
        return decimals == 0 ? std::string("0") : "0." + std::string(static_cast<std::size_t>(decimals), '0');
    return CTableUtil::GetDoubleString(ModelFixedText(value), 0, decimals);
}

} // namespace

// Each way is a function of its own: the call passes on to it.
std::string ModelNumberText(double value, int decimals)
{
    if (std::fabs(value) < 1e9) {
        switch (decimals) {
        case 0:
            return SmallNumberText<0>(value);
        case 1:
            return SmallNumberText<1>(value);
        case 2:
            return SmallNumberText<2>(value);
        case 3:
            return SmallNumberText<3>(value);
        case 4:
            return SmallNumberText<4>(value);
        default:
            break;
        }
    }
    return OtherNumberText(value, decimals);
}

namespace {

// The number ModelNumberText's text reads as (CCell::TextToNumber): where
// that text is a whole number's, the number itself (a zero as +0).
double ModelNumberRead(double value, int decimals)
{
    if (value == 0 && decimals >= 0 && decimals <= 100)
        return 0.0;
    if (decimals >= 0 && decimals <= 4 && std::fabs(value) < 1e9 && value == std::floor(value))
        return value;
    return CCell::TextToNumber(ModelNumberText(value, decimals));
}

} // namespace

double ModelSavedNumber(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // A number of no more decimals than the cell's, as a sum of amounts
    // mostly is: where its product by their power lies within 10^-8 of the
    // power of a whole number (the product errs by at most 1.2 * 10^-12 of
    // it below 10^9), the number lies within 1.2 * 10^-7 of that number of
    // units of the last decimal, which its "%f" text and that text's
    // rounding (see below) therefore stand for; nothing but +0 reads as 0.
    if (decimals <= 4 && std::fabs(value) < 1e9) {
        const double power = static_cast<double>(kTenPowers[decimals]);
        const double scaled = std::fabs(value) * power;
        const double whole = static_cast<double>(static_cast<long long>(scaled + 0.5));
        if (std::fabs(scaled - whole) <= 1e-8 * power)
            return whole == 0 ? 0.0 : std::copysign(whole / power, value);
    }
    // Below 10^9 with up to four decimals: the text stands for a whole
    // number of millionths, told exactly where it is not near a half, and
    // reads as that number over 10^6 (a division rounds as the read of the
    // decimal does). The rounding to the decimals is the same arithmetic;
    // its fixed text stands for the whole number of units of the last
    // decimal it lies within a hundredth of a unit of, and reads as that
    // number over their power of ten. The signs are the texts' ("-0.00"
    // reads as -0).
    double millionths = 0;
    if (decimals > 4 || !(std::fabs(value) < 1e9) || !SixDecimalUnits(value, millionths))
        return CTableUtil::ReadRoundedNumber(ModelFixedText(value), decimals);
    const double scale = static_cast<double>(kTenPowers[decimals]);
    // A text with no more decimals than the cell's, as a sum of amounts
    // mostly is, rounds to itself: the read of k units of the last decimal
    // is k / 10^decimals (its quotient by 10^6 is the same fraction, and
    // so rounds to the same double), and it comes back from the rounding's
    // scalings within far less than half a unit; nothing but +0 reads as 0.
    const auto count = static_cast<unsigned long long>(millionths);
    const unsigned long long step = kTenPowers[6 - decimals];
    if (count % step == 0)
        return count == 0 ? 0.0 : std::copysign(static_cast<double>(count / step) / scale, value);
    const double read = std::copysign(millionths / 1e6, value);
    const double rounded = CTableUtil::RoundDecimals(read, decimals);
    return std::copysign(std::round(std::fabs(rounded) * scale) / scale, rounded);
}

void DBFTableModel::Init(CTable* table, MnDatabase* database, CurrencyConfiguration* currency, const Properties&)
{
    m_pTable = table;
    m_pDatabase = database;
    m_pCurrency = currency;
    DropWalk();
    m_strKey.clear();
    m_bLoaded = true;
    m_cellFields.clear();
    m_nFieldRows = m_nFieldCols = 0;
    m_bOnlyReadCells = false;
}

const DBFTableModel::CellField& DBFTableModel::FieldEntry(int row, int col, const CCell& cell) const
{
    return FieldEntryIn(m_pTable->GetInnerRowCount(), m_pTable->GetColumnCount(), row, col, cell);
}

// Every value read asks; almost always the entry is there and the cell's
// name unchanged, which needs no call (and none of the lookup's saving and
// restoring of registers).
inline const DBFTableModel::CellField& DBFTableModel::FieldEntryIn(int rows, int cols, int row, int col,
                                                                   const CCell& cell) const
{
    if (rows == m_nFieldRows && cols == m_nFieldCols) {
        const CellField& known = m_cellFields[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + col];
        if (known.field != -2 && cell.GetNameRef() == known.name)
            return known;
    }
    return LookUpField(rows, cols, row, col, cell);
}

const DBFTableModel::CellField& DBFTableModel::LookUpField(int rows, int cols, int row, int col,
                                                           const CCell& cell) const
{
    if (rows != m_nFieldRows || cols != m_nFieldCols) {
        m_cellFields.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), CellField());
        m_nFieldRows = rows;
        m_nFieldCols = cols;
    }
    CellField& known = m_cellFields[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + col];
    // Read for every value: the name is compared where it lies.
    const std::string& name = cell.GetNameRef();
    if (known.field == -2 || name != known.name) {
        known.field = m_pDatabase->GetFieldOrderFromName(m_pTable->GetCellDBFieldName(row, col));
        DBASE_FIELD info;
        known.type = known.field >= 0 && m_pDatabase->GetFieldInfo(known.field, info) ? info.type : 0;
        known.name = name;
    }
    return known;
}

inline void DBFTableModel::MoneyUnits(double& base, double& display) const
{
    base = m_pCurrency ? m_pCurrency->GetBaseUnit() : 1;
    display = m_pCurrency ? m_pCurrency->GetDisplayUnit() : 1;
}

inline void DBFTableModel::EmptyForLoad()
{
    // A reader of a few cells of many units: only the cells it read hold
    // the last unit's values, and only they are emptied (none when it read
    // every value without filling its cell).
    if (!m_bCellsOnRead || !m_bOnlyReadCells || m_bLoaded || !m_readCells.empty()
        || m_cellsRead.size()
            != static_cast<std::size_t>(m_pTable->GetInnerRowCount())
                * static_cast<std::size_t>(m_pTable->GetColumnCount()))
        EmptyLoadedCells();
    m_bOnlyReadCells = m_bCellsOnRead && m_pTable;
}

bool DBFTableModel::Load(const char* unit)
{
    EmptyForLoad();
    ModelAssignKey(m_strKey, unit);
    m_bLoaded = false;
    m_nUnitFound = -1;
    return true;
}

bool DBFTableModel::LoadKey(const std::string& unit)
{
    // As Load, the key's length taken from the string (read after the
    // emptying, as Load measures it).
    EmptyForLoad();
    ModelAssignKey(m_strKey, std::string_view(unit));
    m_bLoaded = false;
    m_nUnitFound = -1;
    return true;
}

void DBFTableModel::EmptyLoadedCells()
{
    const std::size_t cells = m_pTable ? static_cast<std::size_t>(m_pTable->GetInnerRowCount())
            * static_cast<std::size_t>(m_pTable->GetColumnCount())
                                       : 0;
    if (m_bCellsOnRead && m_bOnlyReadCells && !m_bLoaded && m_cellsRead.size() == cells) {
        const std::size_t cols = static_cast<std::size_t>(m_pTable->GetColumnCount());
        for (const std::size_t index : m_readCells) {
            m_cellsRead[index] = 0;
            CCell& cell = m_pTable->GetCell(static_cast<int>(index / cols), static_cast<int>(index % cols));
            if (cell.IsEffective() && cell.IsStore())
                cell.SetText("");
        }
    } else {
        Clear();
        if (m_bCellsOnRead && m_pTable)
            m_cellsRead.assign(cells, 0);
    }
    m_readCells.clear();
}

void DBFTableModel::Clear()
{
    m_strKey.clear();
    m_bLoaded = false;
    m_bOnlyReadCells = false;
    if (!m_pTable)
        return;
    CCell* const store = StoreCells();
    const int cols = m_pTable->GetColumnCount();
    for (int r = 0; r < m_pTable->GetInnerRowCount(); ++r) {
        for (int c = 0; c < cols; ++c) {
            CCell& cell = store ? store[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + c]
                                : m_pTable->GetCell(r, c);
            if (cell.IsEffective() && cell.IsStore())
                cell.SetText("");
        }
    }
}

CCell* DBFTableModel::StoreCells() const
{
    // GetCell maps a row through the model the table is bound to: this one
    // keeps it, as an unbound table does.
    const ZelkorTable::TableModel* bound = m_pTable->GetTableModel();
    if (bound && bound != this)
        return nullptr;
    // The table's own cells, which it lets this model change.
    return const_cast<CCell*>(m_pTable->GetCellStore());
}

int DBFTableModel::GetRowCount() const
{
    return m_pTable ? m_pTable->GetInnerRowCount() : 0;
}

bool DBFTableModel::IsReadOnly() const
{
    if (m_bReadOnly)
        return true;
    if (!m_pCurrency)
        return false;
    return m_pCurrency->GetBaseUnit() != m_pCurrency->GetDisplayUnit();
}

bool DBFTableModel::IsCellEditable(int row, int col) const
{
    if (IsReadOnly() || !m_pTable)
        return false;
    const CCell* cell = m_pTable->GetCellPtr(row, col);
    return cell && cell->IsEffective() && cell->IsStore() && !cell->GetAttribute(kFixedRowNumberCell);
}

int DBFTableModel::SetCellValue(int row, int col, const char* text)
{
    CheckUnitLoaded();
    m_bOnlyReadCells = false;
    if (!m_pTable || !m_pTable->GetCellPtr(row, col))
        return row;
    const CPoint owner = m_pTable->GetMappingBox(CPoint(col, row));
    m_pTable->GetCell(owner.y, owner.x).SetText(FixedTrimRight(text ? text : ""));
    return row;
}

int DBFTableModel::SetCellValue(int row, int col, Variant& value)
{
    CheckUnitLoaded();
    m_bOnlyReadCells = false;
    if (!m_pTable || !m_pTable->GetCellPtr(row, col))
        return row;
    const CPoint owner = m_pTable->GetMappingBox(CPoint(col, row));
    StoreValue(m_pTable->GetCell(owner.y, owner.x), value);
    return row;
}

void DBFTableModel::StoreValue(CCell& cell, const Variant& value)
{
    cell.SetText("");
    if (value.GetType() == Variant::Type::Double) {
        if (cell.IsNumeric())
            cell.SetText(ModelNumberText(value.ToDouble(), cell.GetDecimal()));
    } else if (value.GetType() == Variant::Type::String) {
        if (cell.IsText()) {
            cell.SetText(FixedTrimRight(value.GetString()));
        } else if (cell.IsDate()) {
            SYSTEMTIME date;
            if (ParseDateText(std::string(Text::Trim(value.GetString())), date))
                cell.SetText(FormatSystemDate(date));
        }
    }
}

std::string DBFTableModel::GetCellValue(int row, int col) const
{
    if (m_bCellsOnRead && !m_bLoaded && !m_strKey.empty() && m_pTable && m_pDatabase)
        return ReadCellOnly(row, col);
    CheckUnitLoaded();
    if (!m_pTable || !m_pTable->GetCellPtr(row, col))
        return {};
    const CPoint owner = m_pTable->GetMappingBox(CPoint(col, row));
    const CCell* cell = m_pTable->GetCellPtr(owner.y, owner.x);
    return cell ? cell->GetText() : std::string();
}

void DBFTableModel::CheckUnitLoaded() const
{
    if (m_bLoaded || m_strKey.empty())
        return;
    m_bLoaded = true;
    m_bOnlyReadCells = false;
    if (!m_pTable || !m_pDatabase || !FindUnit())
        return;
    double base = 1;
    double display = 1;
    MoneyUnits(base, display);
    for (int r = 0; r < m_pTable->GetInnerRowCount(); ++r) {
        for (int c = 0; c < m_pTable->GetColumnCount(); ++c) {
            CCell& cell = m_pTable->GetCell(r, c);
            // An effective cell is its own owner.
            if (cell.IsStore() && cell.IsEffective())
                LoadCell(r, c, cell, base, display);
        }
    }
}

void DBFTableModel::LoadCell(int row, int col, CCell& cell, double base, double display) const
{
    const int field = FieldOf(row, col, cell);
    Variant value;
    if (field < 0 || !m_pDatabase->GetFieldValue(field, value))
        return;
    if (base != display && cell.IsNumeric() && cell.IsPrecision() && value.GetType() == Variant::Type::Double
        && display != 0)
        value = Variant(base * value.ToDouble() / display);
    StoreValue(cell, value);
}

bool DBFTableModel::AtUnitRecord() const
{
    // Another reader of the same database (the unit list, a unit's
    // properties) may have moved it between two cells.
    if (m_nUnitFound == 1 && m_pDatabase->GetCurRecordNum() == m_nUnitRecord)
        return true;
    if (m_nUnitFound == 0)
        return false;
    m_nUnitFound = FindUnit() ? 1 : 0;
    m_nUnitRecord = m_pDatabase->GetCurRecordNum();
    return m_nUnitFound == 1;
}

std::string DBFTableModel::ReadCellOnly(int row, int col) const
{
    if (!m_pTable->GetCellPtr(row, col))
        return {};
    const CPoint owner = m_pTable->GetMappingBox(CPoint(col, row));
    CCell& cell = m_pTable->GetCell(owner.y, owner.x);
    const std::size_t index = static_cast<std::size_t>(owner.y) * static_cast<std::size_t>(m_pTable->GetColumnCount())
        + static_cast<std::size_t>(owner.x);
    if (!cell.IsStore() || !cell.IsEffective() || owner.y >= m_pTable->GetInnerRowCount()
        || index >= m_cellsRead.size() || m_cellsRead[index])
        return cell.GetText();
    m_cellsRead[index] = 1;
    m_readCells.push_back(index);
    if (AtUnitRecord()) {
        double base = 1;
        double display = 1;
        MoneyUnits(base, display);
        LoadCell(owner.y, owner.x, cell, base, display);
    }
    return cell.GetText();
}

DBFTableModel::CellRead DBFTableModel::ReadCellValue(int row, int col, double& number, std::string& text) const
{
    if (!m_bCellsOnRead || m_bLoaded || m_strKey.empty() || !m_pTable || !m_pDatabase)
        return CellRead::Unread;
    // The cell GetCellPtr finds while the table is bound to this model (it
    // has no float rows) or to none: the store's at the position. An
    // effective cell is its own owner; a covered one is left to
    // GetCellValue, which reads its owner.
    const ZelkorTable::TableModel* bound = m_pTable->GetTableModel();
    const int rows = m_pTable->GetInnerRowCount();
    const int cols = m_pTable->GetColumnCount();
    const CCell* store = m_pTable->GetCellStore();
    if ((bound && bound != this && !m_pTable->IsDesignMode()) || !store || row < 0 || col < 0 || row >= rows
        || col >= cols)
        return CellRead::Unread;
    const std::size_t index =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col);
    const CCell* cell = store + index;
    if (!cell->IsStore() || !cell->IsEffective() || index >= m_cellsRead.size() || m_cellsRead[index])
        return CellRead::Unread;
    // The style's type and decimals without a call each (CCell reads them
    // from its style, or the defaults when it has none).
    const ZelkorTable::CellStyle* style = cell->GetStyle();
    const int type = style ? static_cast<int>(style->GetDataType()) : cell->GetDataType();
    const bool numeric = type == 1;
    if (!numeric && type != 0)
        return CellRead::Unread;
    // No record: the cell reads empty.
    if (!AtUnitRecord()) {
        number = 0;
        text.clear();
        return numeric ? CellRead::Number : CellRead::Text;
    }
    // The table's size as read above: finding the record leaves the table
    // as it is.
    const CellField& known = FieldEntryIn(rows, cols, row, col, *cell);
    if (known.field < 0) {
        number = 0;
        text.clear();
        return numeric ? CellRead::Number : CellRead::Text;
    }
    if (numeric) {
        // What LoadCell stores and the cell's text reads back as.
        double value = 0;
        if (known.type != 'B')
            return CellRead::Unread;
        if (!m_pDatabase->GetFieldValue(known.field, value)) {
            number = 0;
            return CellRead::Number;
        }
        double base = 1;
        double display = 1;
        MoneyUnits(base, display);
        if (base != display && cell->IsPrecision() && display != 0)
            value = base * value / display;
        number = ModelNumberRead(value, style ? static_cast<int>(style->GetDecimal()) : cell->GetDecimal());
        return CellRead::Number;
    }
    if (known.type != 'C' && known.type != 'D' && known.type != 'M')
        return CellRead::Unread;
    if (!m_pDatabase->GetFieldValue(known.field, text))
        text.clear();
    FixedTrimRightInPlace(text);
    return CellRead::Text;
}

bool DBFTableModel::Save(const char* unit)
{
    return SaveCells(unit, nullptr);
}

bool DBFTableModel::SaveNumbers(const char* unit, const std::vector<CellNumber>& numbers, bool& textsSet,
                                SavePlan* plan)
{
    // A unit still to be loaded fills the cells before they are saved, and
    // what it leaves of the texts is what is saved.
    textsSet = !m_bLoaded && !m_strKey.empty() && m_pTable;
    if (textsSet) {
        for (const CellNumber& number : numbers)
            if (number.row >= 0 && number.row < m_pTable->GetInnerRowCount() && number.col >= 0
                && number.col < m_pTable->GetColumnCount())
                m_pTable->GetCell(number.row, number.col).SetText(ModelFixedText(number.value));
        return Save(unit);
    }
    return SaveCells(unit, &numbers, plan);
}

namespace {

// How a stored cell is saved: 'N' as a number, 'T' as a text, 'D' as a
// date, 0 not at all.
char FixedSaveKind(const CCell& cell)
{
    if (cell.IsNumeric())
        return 'N';
    if (cell.IsText())
        return 'T';
    return cell.IsDate() ? 'D' : 0;
}

} // namespace

void DBFTableModel::MakeSavePlan(SavePlan& plan) const
{
    plan.model = this;
    plan.rows = m_pTable->GetInnerRowCount();
    plan.cols = m_pTable->GetColumnCount();
    plan.cells.clear();
    const CCell* const store = StoreCells();
    for (int r = 0; r < plan.rows; ++r) {
        for (int c = 0; c < plan.cols; ++c) {
            const std::size_t index = static_cast<std::size_t>(r) * static_cast<std::size_t>(plan.cols)
                + static_cast<std::size_t>(c);
            const CCell& cell = store ? store[index] : m_pTable->GetCell(r, c);
            if (!cell.IsStore() || !cell.IsEffective())
                continue;
            // Resolved as the load resolves it, once per cell and name.
            const int field = FieldOf(r, c, cell);
            const char kind = FixedSaveKind(cell);
            if (field >= 0 && kind)
                plan.cells.push_back({index, field, kind == 'N' ? cell.GetDecimal() : 0, kind});
        }
    }
}

bool DBFTableModel::SaveCells(const char* unit, const std::vector<CellNumber>* numbers, SavePlan* plan)
{
    if (IsReadOnly())
        return true;
    const std::string target = unit ? unit : "";
    if (target == m_strKey && !m_bLoaded)
        return true;
    CheckUnitLoaded();
    if (!m_pTable || !m_pDatabase || target.empty())
        return false;
    if (!m_pDatabase->Find(target.c_str())) {
        if (!m_pDatabase->AddRecord("", target))
            return false;
        m_pDatabase->SetKeyFields(target);
        if (!m_pDatabase->Update())
            return false;
    }
    const int rows = m_pTable->GetInnerRowCount();
    const int cols = m_pTable->GetColumnCount();
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    if (numbers) {
        m_saveNumbers.resize(cells);
        m_saveHasNumber.assign(cells, 0);
        for (const CellNumber& number : *numbers) {
            if (number.row < 0 || number.row >= rows || number.col < 0 || number.col >= cols)
                continue;
            const std::size_t index = static_cast<std::size_t>(number.row) * static_cast<std::size_t>(cols)
                + static_cast<std::size_t>(number.col);
            m_saveNumbers[index] = number.value;
            m_saveHasNumber[index] = 1;
        }
    }
    std::string numberText;
    // The cell's number where one was given, else its text, into its field.
    const auto write = [&](const CCell& cell, std::size_t index, int field, char kind, int decimals) {
        const bool given = numbers && m_saveHasNumber[index];
        if (given && kind == 'N') {
            m_pDatabase->SetFieldValue(field, ModelSavedNumber(m_saveNumbers[index], decimals));
            return;
        }
        if (given)
            numberText = ModelFixedText(m_saveNumbers[index]);
        const std::string& text = given ? numberText : cell.GetTextRef();
        if (kind == 'N') {
            m_pDatabase->SetFieldValue(field, CTableUtil::ReadRoundedNumber(text, decimals));
        } else if (kind == 'T') {
            m_pDatabase->SetFieldValue(field, text.c_str());
        } else {
            SYSTEMTIME date;
            const std::string stored = ParseDateText(text, date)
                                           ? Format("%04d%02d%02d", date.wYear, date.wMonth, date.wDay)
                                           : std::string();
            m_pDatabase->SetFieldValue(field, stored.c_str());
        }
    };
    // Without a plan of its caller's, the save makes its own.
    SavePlan own;
    if (!plan || plan->model != this || plan->rows != rows || plan->cols != cols)
        MakeSavePlan(plan ? *plan : own);
    const CCell* const store = StoreCells();
    for (const SavePlan::Cell& at : (plan ? *plan : own).cells)
        write(store ? store[at.index]
                    : m_pTable->GetCell(static_cast<int>(at.index / static_cast<std::size_t>(cols)),
                                        static_cast<int>(at.index % static_cast<std::size_t>(cols))),
              at.index, at.field, at.kind, at.decimals);
    if (!m_pDatabase->Update())
        return false;
    m_strKey = target;
    m_pTable->SetTableDataModified(false);
    return true;
}
