// Labels and logical addressing of CTable: logical row and column numbers,
// spreadsheet labels ("B12", "AB", "#15"), database field names, the data
// area and the formula rows of tables printed in several column blocks.
//
// Formulas, audits, scripts and the task model's database fields rely on
// these exact conversions; a field name must stay the same on every call.

#include "table/Table.h"

#include <charconv>
#include <climits>
#include <stdexcept>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace {

bool IsLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool AllOf(std::string_view text, bool (*test)(char))
{
    for (char c : text) {
        if (!test(c))
            return false;
    }
    return !text.empty();
}

// A run of digits as a number; -1 when it does not fit an int.
int DigitsToNumber(std::string_view digits)
{
    long long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return -1;
    }
    return static_cast<int>(value);
}

std::string Normalized(const char* label)
{
    return Text::AsciiUpper(Text::Trim(label ? label : ""));
}

} // namespace

// --- Logical numbering ----------------------------------------------------------

void CTable::CreateRefTable()
{
    RowArray().CreateLogicRC();
    ColArray().CreateLogicRC();
}

int CTable::GetMaxDataRow() const
{
    return RowArray().GetLogicCount();
}

int CTable::GetMaxDataCol() const
{
    return ColArray().GetLogicCount();
}

int CTable::LogicRowToPhyRow(int n) const
{
    if (n < 1 || n > RowArray().GetLogicCount())
        return -1;
    return RowArray().GetLogicIndex(n - 1) + 1;
}

int CTable::LogicColToPhyCol(int n) const
{
    if (n < 1 || n > ColArray().GetLogicCount())
        return -1;
    return ColArray().GetLogicIndex(n - 1) + 1;
}

int CTable::PhyRowToLogicRow(int n) const
{
    const ZmRC& rc = RowArray().GetAt(MapRow(n - 1));
    return rc.IsEmpty() ? 0 : rc.GetOrder();
}

int CTable::PhyColToLogicCol(int n) const
{
    const ZmRC& rc = ColArray().GetAt(n - 1);
    return rc.IsEmpty() ? 0 : rc.GetOrder();
}

// --- Labels ---------------------------------------------------------------------------

std::string CTable::ConvertColToColLabel(int n)
{
    std::string letters;
    while (n > 0) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return letters;
}

int CTable::ConvertColLabelToCol(const char* label)
{
    const std::string text = Normalized(label);
    if (!AllOf(text, IsLetter))
        return -1;
    long long value = 0;
    for (char c : text) {
        value = value * 26 + (c - 'A' + 1);
        if (value > INT_MAX)
            return -1;
    }
    return static_cast<int>(value);
}

std::string CTable::ConvertRowColToLabel(int row, int col)
{
    if (row <= 0 || col <= 0)
        return {};
    // Built in place: labels are made for every stored cell a model reads
    // or writes.
    char text[32];
    char* start = text + 16;
    char* end = start;
    for (int n = col; n > 0; n = (n - 1) / 26)
        *--start = static_cast<char>('A' + (n - 1) % 26);
    end = std::to_chars(end, text + sizeof text, row).ptr;
    return std::string(start, end);
}

bool CTable::ConvertLabelToRowCol(const char* label, int* row, int* col)
{
    int dummyRow = 0, dummyCol = 0;
    int& r = row ? *row : dummyRow;
    int& c = col ? *col : dummyCol;
    r = c = -1;

    const std::string text = Normalized(label);
    if (text.empty())
        return false;

    // A whole column: letters alone.
    if (AllOf(text, IsLetter)) {
        c = ConvertColLabelToCol(text.c_str());
        return c > 0;
    }

    // A whole row: "#" and digits. Digits alone are no label.
    if (text[0] == '#') {
        const std::string_view digits = std::string_view(text).substr(1);
        if (!AllOf(digits, Text::IsAsciiDigit))
            return false;
        const int number = DigitsToNumber(digits);
        if (number <= 0)
            return false;
        r = number;
        return true;
    }

    // A cell: one or more letters, then one or more digits.
    std::size_t split = 0;
    while (split < text.size() && IsLetter(text[split]))
        ++split;
    const std::string_view letters = std::string_view(text).substr(0, split);
    const std::string_view digits = std::string_view(text).substr(split);
    if (letters.empty() || !AllOf(digits, Text::IsAsciiDigit))
        return false;
    const int number = DigitsToNumber(digits);
    const int column = ConvertColLabelToCol(std::string(letters).c_str());
    if (number <= 0 || column <= 0)
        return false;
    r = number;
    c = column;
    return true;
}

bool CTable::IsValidTableID(const std::string& id, std::string& message)
{
    message = "表标识必须：1、必须是字符(A-Z)开始; 2、后跟 (0--9), (A--Z) ,_";
    if (id.empty() || !IsLetter(id[0]))
        return false;
    for (char ch : id) {
        if (!IsLetter(ch) && !Text::IsAsciiDigit(ch) && ch != '_')
            return false;
    }
    return true;
}

// --- Cell labels and field names --------------------------------------------------------

std::string CTable::GetCellLabel(int row, int col) const
{
    const int logicRow = PhyRowToLogicRow(row + 1);
    const int logicCol = PhyColToLogicCol(col + 1);
    if (logicRow > 0 && logicCol > 0)
        return ConvertRowColToLabel(logicRow, logicCol);
    const CCell* cell = GetCellPtr(row, col);
    if (cell && cell->IsEffective() && cell->IsStore())
        return cell->GetName();
    return {};
}

std::string CTable::GetCellDBFieldName(int row, int col) const
{
    const CCell* cell = GetCellPtr(row, col);
    if (!cell || !cell->IsStore() || !cell->IsEffective())
        return {};
    std::string name = cell->GetName();
    if (name.empty()) {
        // A label is upper-case letters and digits already.
        name = GetCellLabel(row, col);
        if (!name.empty())
            return name;
    }
    if (name.empty()) {
        // A stored cell of a heading row or column without a name: its
        // physical position makes it unique and stable.
        name = Format("FLD%d_%d", MapRow(row) + 1, col + 1);
    }
    return std::string(Text::Trim(Text::AsciiUpper(name)));
}

bool CTable::GetCellByFieldName(const char* name, int& row, int& col) const
{
    // Called once per database field, so it avoids building every cell's
    // field name: a named cell compares its name, a nameless cell with a
    // logical position compares that position with the label parsed from
    // the wanted name, and only heading cells build their generated name.
    const std::string wanted = Text::AsciiUpper(name ? name : "");
    int labelRow = -1, labelCol = -1;
    // Only the label's own spelling matches ("C3", not "C03" or " C3").
    const bool isLabel = ConvertLabelToRowCol(wanted.c_str(), &labelRow, &labelCol) && labelRow > 0
        && labelCol > 0 && ConvertRowColToLabel(labelRow, labelCol) == wanted;
    const bool maybeGenerated = wanted.compare(0, 3, "FLD") == 0;

    std::vector<int> logicCols(static_cast<std::size_t>(m_nColCount));
    for (int c = 0; c < m_nColCount; ++c)
        logicCols[static_cast<std::size_t>(c)] = PhyColToLogicCol(c + 1);

    const int rows = GetRowCount();
    for (int r = 0; r < rows; ++r) {
        const int logicRow = PhyRowToLogicRow(r + 1);
        for (int c = 0; c < m_nColCount; ++c) {
            const CCell* cell = GetCellPtr(r, c);
            if (!cell || !cell->IsEffective())
                continue;
            bool found;
            if (!cell->IsStore())
                found = wanted.empty();  // its field name is empty
            else if (!cell->GetNameRef().empty())
                found = Text::EqualsNoCase(Text::Trim(cell->GetNameRef()), wanted);
            else if (logicRow > 0 && logicCols[static_cast<std::size_t>(c)] > 0)
                found = isLabel && logicRow == labelRow && logicCols[static_cast<std::size_t>(c)] == labelCol;
            else
                found = maybeGenerated && GetCellDBFieldName(r, c) == wanted;
            if (found) {
                row = r;
                col = c;
                return true;
            }
        }
    }
    return false;
}

// --- Areas -------------------------------------------------------------------------------

CRect CTable::GetDataAreaRect() const
{
    int logicRow = -1, logicCol = -1;
    ConvertLabelToRowCol("A1", &logicRow, &logicCol);
    const int phyCol = LogicColToPhyCol(logicCol);
    const int phyRow = LogicRowToPhyRow(logicRow);
    // Without a logical column (row) the area is empty: it starts beyond the
    // last column (row).
    const int left = phyCol > 0 ? phyCol - 1 : m_nColCount;
    const int top = phyRow > 0 ? phyRow - 1 : GetRowCount();
    return CRect(left, top, m_nColCount - 1, GetRowCount() - 1);
}

bool CTable::GetFormulaLogicRowArea(int n, CRect& area) const
{
    if (n < 1)
        return false;
    const int rows = GetRowCount();
    int count = 0;
    CRect block(-1, 0, -1, 0);
    for (int from = 0; from < ColArray().GetSize(); from = block.right + 1) {
        ColArray().GetArea(from, block);
        if (block.left < 0 || block.right < block.left)
            break;
        for (int row = 0; row < rows; ++row) {
            if (IsEmptyRow(row))
                continue;
            if (++count == n) {
                area = CRect(block.left, row, block.right, row);
                return true;
            }
        }
    }
    return false;
}
