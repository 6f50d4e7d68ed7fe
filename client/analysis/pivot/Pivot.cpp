/*
 * Builds a table with one row per unit and one column per database field found in the source's
 * selection, and holds helpers for the classification pivot too. Build first scans the selection
 * for fields, then sizes and styles the table, and last writes the unit names, captions and record
 * values. The scan leaves the field names and their positions in members that the later steps
 * read, so it has to run first. Column 0 holds the unit name, column 1 its key, and field k goes
 * to column 2 + k throughout.
 */
#include "client/analysis/pivot/Pivot.h"

#include <cmath>
#include <cstdio>

#include "dbf/Database.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Table.h"

namespace Quarne {

CPivot::~CPivot() = default;

// The list has one entry, which is null if there was no successful build. Ownership moves to the
// caller, so a second call without a new Build also gives null.
std::vector<std::unique_ptr<CTable>> CPivot::TakeResult()
{
    std::vector<std::unique_ptr<CTable>> list;
    list.push_back(std::move(m_pResult));
    return list;
}

// The selection is copied at this moment; selecting other cells in the table later does not change
// the pivot. A null table leaves the earlier selection as it was.
void CPivot::SetSourceTable(CTable* table)
{
    m_pSource = table;
    if (table)
        m_rcSelection = table->m_SelectedRange;
}

// Reads m_pSource without a test, so callers check it first, as Build does. The result uses the
// source's style manager, which lets TakeCellLook hand over styles as they are.
std::unique_ptr<CTable> CPivot::NewResultTable() const
{
    auto result = std::make_unique<CTable>(m_pSource->GetStyleManager(), "A", "");
    result->SetDictionFactory(m_pDictionFactory);
    return result;
}

std::unique_ptr<CTable> CPivot::NewResult(int units, int cols, int headRows, int headCols) const
{
    std::unique_ptr<CTable> result = NewResultTable();
    result->OnNewTable(units, cols, headRows, headCols);
    return result;
}

// Rows follow the key order of m_units. WriteValues numbers its rows in the same order, so the two
// must change together.
void CPivot::WriteUnitRows(CTable& result, int first) const
{
    int row = first;
    for (const auto& [key, name] : m_units) {
        result.SetCellValue(row, 0, name.c_str());
        result.SetCellValue(row, 1, key.c_str());
        ++row;
    }
}

void CPivot::FormatUnitColumns(CTable& result, int firstRow)
{
    using ZelkorTable::CommandCellsProperty;
    // With no units there are no rows below the heads, and the range would end above its start.
    if (result.GetRowCount() <= firstRow)
        return;
    Properties keys;
    UnitColumnKeys(keys);
    CommandCellsProperty(&result, CRect(0, firstRow, 1, result.GetRowCount() - 1), keys, nullptr).Execute();
}

// Kept apart from FormatUnitColumns because the classification pivot puts the same look on single
// new cells and on its heads.
void CPivot::UnitColumnKeys(Properties& keys)
{
    using ZelkorTable::CommandCellsProperty;
    keys.SetString(CommandCellsProperty::PROP_dataType, "text");
    keys.SetString(CommandCellsProperty::PROP_length, "40");
    keys.SetString(CommandCellsProperty::PROP_halign, "left");
}

void CPivot::TakeCellLook(CTable& result, int row, int col, int sourceRow, int sourceCol) const
{
    if (const CCell* source = m_pSource->GetCellPtr(sourceRow, sourceCol))
        TakeCellLook(result.GetCell(row, col), *source);
}

// The dictionary name is not part of what SetStyle passes on here, so it is copied separately for
// cells with dictionary input.
void CPivot::TakeCellLook(CCell& cell, const CCell& source)
{
    cell.SetStyle(source.GetStyle());
    if (source.IsDictionInputType())
        cell.SetDictName(source.GetDictName());
}

// Cuts trailing spaces so that the code can equal a unit key: "0101  " gives "0101", and a code of
// spaces alone gives an empty string.
std::string CPivot::RecordUnit(MnDatabase& table)
{
    const std::string& code = table.Unit();
    const std::size_t end = code.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : code.substr(0, end + 1);
}

// --- the field pivot ----------------------------------------------------------

void CDefaultPivot::ScanFields()
{
    m_fieldNames.clear();
    m_fieldPositions.clear();
    m_nFoundAt = -1;
    const CRect& s = m_rcSelection;
    // Outer lines are rows when the columns are the series, else columns.
    const int outerFirst = m_bColumnsAsSeries ? s.top : s.left;
    const int outerLast = m_bColumnsAsSeries ? s.bottom : s.right;
    const int innerFirst = m_bColumnsAsSeries ? s.left : s.top;
    const int innerLast = m_bColumnsAsSeries ? s.right : s.bottom;
    // Stops after the first outer line that names a field. If row 5 names A, nothing, A and B in
    // columns 4 to 7, the result is the names A and B, positions 4 and 7, and m_nFoundAt 5.
    for (int outer = outerFirst; outer <= outerLast && m_nFoundAt < 0; ++outer) {
        for (int inner = innerFirst; inner <= innerLast; ++inner) {
            const std::string name = m_bColumnsAsSeries ? m_pSource->GetCellDBFieldName(outer, inner)
                                                        : m_pSource->GetCellDBFieldName(inner, outer);
            if (name.empty())
                continue;
            bool known = false;
            for (const std::string& have : m_fieldNames)
                known = known || have == name;
            if (!known) {
                m_fieldNames.push_back(name);
                m_fieldPositions.push_back(inner);
                m_nFoundAt = outer;
            }
        }
    }
}

bool CDefaultPivot::Build()
{
    m_pResult.reset();
    if (!m_pSource)
        return false;
    ScanFields();
    const int fields = static_cast<int>(m_fieldNames.size());
    // One head column plus fields + 1 others: three fields make five columns, two for the unit and
    // three for the values.
    std::unique_ptr<CTable> result = NewResult(static_cast<int>(m_units.size()), fields + 1, 1, 1);
    result->SetTableName("数据透视表");
    result->SetColWidth(0, 600);
    for (int c = 1; c < result->GetColumnCount(); ++c)
        result->SetColWidth(c, 400);

    const int rows = result->GetRowCount();
    for (int k = 0; k < fields; ++k) {
        // The scan's two coordinates swap with the orientation: m_nFoundAt is a row when the
        // columns are the series, otherwise a column.
        const int sourceRow = m_bColumnsAsSeries ? m_nFoundAt : m_fieldPositions[k];
        const int sourceCol = m_bColumnsAsSeries ? m_fieldPositions[k] : m_nFoundAt;
        result->SetColWidth(2 + k, m_pSource->GetColWidth(sourceCol, 1));
        for (int r = 1; r < rows; ++r) {
            TakeCellLook(*result, r, 2 + k, sourceRow, sourceCol);
            result->SetRowHeight(r, m_pSource->GetRowHeight(sourceRow, 1));
        }
    }
    FormatUnitColumns(*result, 1);
    result->SetCellValue(0, 0, "单位名称");
    result->SetCellValue(0, 1, "单位代码");
    // The field names serve as captions until WriteCaptions finds better ones in the source, so
    // this must come before that call.
    for (int k = 0; k < fields; ++k)
        result->SetCellValue(0, 2 + k, m_fieldNames[k].c_str());
    WriteUnitRows(*result, 1);
    WriteCaptions(*result);
    WriteValues(*result);
    m_pResult = std::move(result);
    // A selection without fields still succeeds and gives a table with the two unit columns alone.
    return true;
}

namespace {

// An empty text counts as digits only, so a blank caption is not taken for words; "1.5" is not
// digits only because of the point.
bool PivotDigitsOnly(const std::string& text)
{
    for (const char ch : text)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}

}  // namespace

void CDefaultPivot::WriteCaptions(CTable& result) const
{
    const int fields = static_cast<int>(m_fieldNames.size());
    if (fields == 0)
        return;
    const CRect& s = m_rcSelection;
    const int start = (m_bColumnsAsSeries ? s.top : s.left) - 1;
    for (int n = start; n >= 0; --n) {
        if (m_bColumnsAsSeries ? !m_pSource->IsEmptyRow(n) : !m_pSource->IsEmptyCol(n))
            continue;
        bool anyWords = false;
        std::string last;
        for (int k = 0; k < fields; ++k) {
            const int row = m_bColumnsAsSeries ? n : s.top + k;
            const int col = m_bColumnsAsSeries ? s.left + k : n;
            const CCell* cell = m_pSource->GetCellPtr(row, col);
            last = cell ? m_pSource->GetCellValue(row, col) : std::string();
            result.SetCellValue(0, 2 + k, last.c_str());
            if (cell)
                result.GetCell(0, 2 + k).SetStyle(cell->GetStyle());
            anyWords = anyWords || !PivotDigitsOnly(last);
        }
        if (!last.empty() && anyWords)
            break;
    }
}

void CDefaultPivot::WriteValues(CTable& result) const
{
    if (!m_pDataTable)
        return;
    MnDatabase& data = *m_pDataTable;
    std::vector<int> orders;
    std::vector<char> types;
    for (const std::string& name : m_fieldNames) {
        const int order = data.GetFieldOrderFromName(name);
        DBASE_FIELD field{};
        orders.push_back(order);
        // A field that the data lacks gets type '\0', which the loop below skips, so its cells
        // stay empty.
        types.push_back(order >= 0 && data.GetFieldInfo(order, field) ? field.type : '\0');
    }
    std::map<std::string, int> rowOfUnit;
    int row = 1;
    for (const auto& unit : m_units)
        rowOfUnit[unit.first] = row++;
    // Each record writes its cells anew, without summing: when a unit has several records, the
    // last one read stays.
    for (bool on = data.MoveFirst(); on && !data.IsEOF(); on = data.MoveNext()) {
        const auto found = rowOfUnit.find(RecordUnit(data));
        if (found == rowOfUnit.end())
            continue;
        for (std::size_t k = 0; k < orders.size(); ++k) {
            std::string text;
            if (types[k] == 'B') {
                double value = 0;
                data.GetFieldValue(orders[k], value);
                // Drops the decimals towards zero, so 12.9 becomes 12 and -3.7 becomes -3; NaN
                // becomes 0. The range is tested before the cast because casting a double that
                // does not fit is undefined.
                const double whole = std::isnan(value) ? 0.0 : std::trunc(value);
                // The longest text, the smallest 64-bit number, has 20 characters and fits with
                // its end mark.
                char buffer[32];
                // A value beyond the 64-bit range is shown as the nearest end.
                const long long shown = whole >= 9.2e18 ? INT64_MAX : whole <= -9.2e18 ? INT64_MIN : static_cast<long long>(whole);
                std::snprintf(buffer, sizeof buffer, "%lld", shown);
                text = buffer;
            } else if (types[k] == 'C' || types[k] == 'D') {
                data.GetFieldValue(orders[k], text);
            } else {
                continue;
            }
            result.SetCellValue(found->second, 2 + static_cast<int>(k), text.c_str());
        }
    }
}

}  // namespace Quarne
