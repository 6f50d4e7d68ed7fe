#include "reportengine/RecordCells.h"

#include <langinfo.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <system_error>
#include <typeinfo>

#include "table/Cell.h"
#include "table/Table.h"

namespace {

// C atof itself, of the text up to its first NUL.
double RecordCAtof(std::string_view text)
{
    return std::atof(std::string(text).c_str());
}

// atof of the text. Plain decimals ("-12.5", "7", ".5"), which is what the
// fill writes for numbers, are read by from_chars, which rounds as the C
// library does at a fraction of the cost; anything else (blanks, a "+",
// exponents, hexadecimal, "inf", trailing text) goes to atof itself.
double RecordAtof(std::string_view text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // A text cell's words (a name in a numeric column) start with a byte
    // of a multibyte character. In a multibyte locale such a byte is no
    // blank, sign, digit or letter of "inf" or "nan", and no decimal point
    // where that is ASCII: atof reads nothing of it and gives 0.
    if (first != last && static_cast<unsigned char>(*first) >= 0x80 && MB_CUR_MAX > 1 &&
        static_cast<unsigned char>(*nl_langinfo(RADIXCHAR)) < 0x80)
        return 0.0;
    const bool negative = first != last && *first == '-';
    const char* at = negative ? first + 1 : first;
    bool digits = false;
    bool point = false;
    // The digits as an integer while it stays below 2^53, and the count of
    // decimals: both are then exact doubles, and their quotient is the
    // correctly rounded value, as from_chars gives it.
    constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    std::uint64_t whole = 0;
    int decimals = 0;
    bool exact = true;
    for (; at != last; ++at) {
        if (*at >= '0' && *at <= '9') {
            digits = true;
            whole = whole * 10 + static_cast<std::uint64_t>(*at - '0');
            exact = exact && whole < kExactLimit;
            decimals += point;
        } else if (*at == '.' && !point) {
            point = true;
        } else {
            return RecordCAtof(text);
        }
    }
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits && exact && decimals < static_cast<int>(std::size(kTens))) {
        // A whole number (most amounts the fill writes) is its integer: the
        // division by 1, the slowest step of the read, changes nothing.
        const double magnitude =
            decimals == 0 ? static_cast<double>(whole) : static_cast<double>(whole) / kTens[decimals];
        return negative ? -magnitude : magnitude;
    }
    double value = 0;
    const std::from_chars_result read = std::from_chars(first, last, value);
    if (!digits || read.ec != std::errc() || read.ptr != last)
        return RecordCAtof(text);
    return value;
}

// Whether the record's values are its unmerged cells' own texts: what
// CTable::GetCellValue finds, after its merge lookups, for an effective cell
// of an unbound table (or one in design mode) in the plain display.
bool RecordShowsOwnTexts(const CTable* record)
{
    return record && (!record->GetTableModel() || record->IsDesignMode()) && CCell::m_nDispContent == 0;
}

}  // namespace

void RecordCells::Reset(const CTable* record, CRect area)
{
    m_pRecord = record;
    m_area = area;
    m_nWidth = std::max(0, area.right - area.left + 1);
    m_nHeight = std::max(0, area.bottom - area.top + 1);
    const std::size_t count = static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight);
    if (m_texts.size() < count) {
        m_text.resize(count);
        m_texts.resize(count);
        m_numbers.resize(count);
        m_textRead.resize(count);
        m_numberRead.resize(count);
    }
    // Stamp 0 is never current: cells grown above read as unread, and when
    // the stamps wrap, every cell is made so again.
    if (++m_nStamp == 0) {
        std::fill(m_textRead.begin(), m_textRead.end(), 0);
        std::fill(m_numberRead.begin(), m_numberRead.end(), 0);
        m_nStamp = 1;
    }
    m_bOwnTexts = RecordShowsOwnTexts(record);
    // A plain table keeps its cells row by row in one run: the cell at
    // (row, col) is col + row * columns from the first.
    m_pCellRun = m_bOwnTexts && typeid(*record) == typeid(CTable) ? record->GetCellStore() : nullptr;
    m_nRunRows = m_pCellRun ? record->GetInnerRowCount() : 0;
    m_nRunCols = m_pCellRun ? record->GetColumnCount() : 0;
}

const CCell* RecordCells::CellOf(int row, int col) const
{
    if (m_pCellRun && row >= 0 && row < m_nRunRows && col >= 0 && col < m_nRunCols)
        return m_pCellRun + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_nRunCols) + col;
    return m_pRecord->GetCellPtr(row, col);
}

std::string_view RecordCells::ReadInside(int row, int col, std::size_t index)
{
    const CCell* cell = m_bOwnTexts ? CellOf(row, col) : nullptr;
    m_text[index] = cell && cell->IsEffective() ? std::string_view(cell->GetTextRef())
                                                : std::string_view(ReadCopy(row, col, index));
    m_textRead[index] = m_nStamp;
    return m_text[index];
}

std::string_view RecordCells::ReadOutside(int row, int col)
{
    m_outside = m_pRecord ? m_pRecord->GetCellValue(row, col) : std::string();
    return m_outside;
}

const std::string& RecordCells::ReadCopy(int row, int col, std::size_t index)
{
    m_texts[index] = m_pRecord ? m_pRecord->GetCellValue(row, col) : std::string();
    return m_texts[index];
}

double RecordCells::ReadNumber(int row, int col, std::size_t index)
{
    // The text as Get reads it, the cell's place already found.
    const std::string_view text = index == kOutside                  ? ReadOutside(row, col)
                                  : m_textRead[index] == m_nStamp ? m_text[index]
                                                                  : ReadInside(row, col, index);
    const double number = RecordAtof(text);
    if (index != kOutside) {
        m_numbers[index] = number;
        m_numberRead[index] = m_nStamp;
    }
    return number;
}
