// The binding of CTable to a TableModel: cell access through the model's row
// mapping, values, editability, float rows and the script-engine factory.
//
// Unbound, a table shows and edits its own cells; what a stored cell shows
// outside data mode depends on CCell::m_nDispContent (texts, names, zeros,
// descriptions, field definitions, types). Bound, values live in the model
// only, and every float row shares its template row's cells.

#include "table/Table.h"

#include <cctype>
#include <stdexcept>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "table/CommandDeleteFloatRow.h"
#include "table/CommandInsertFloatRow.h"
#include "table/DateRules.h"
#include "table/Diction.h"
#include "table/NumericText.h"
#include "table/ScriptEngine.h"
#include "table/TableModel.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

using namespace ZelkorTable;

namespace {

// The cast matters because std::isspace is undefined for negative values, which bytes of non-ASCII
// text can be where char is signed.
std::string TrimRight(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(0, end));
}

// SetCellValue applies this to names and descriptions only; a cell's text keeps its leading
// blanks.
std::string TrimLeft(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    return std::string(text.substr(begin));
}

// What an unbound table's cell shows (see GetCellValue).
[[gnu::noinline]] std::string OwnCellValue(const CTable& table, int row, int col)
{
    if (!table.GetCellPtr(row, col))
        return {};

    // A position covered by a merged area shows the content of the area's owner. Points carry the
    // column in x and the row in y, hence the swapped order here and in the next call.
    const CPoint owner = table.GetMappingBox(CPoint(col, row));
    const CCell* cell = table.GetCellPtr(owner.y, owner.x);
    if (!cell)
        return {};
    // The display modes concern stored cells only; any other cell shows its text in every mode.
    if (!cell->IsStore())
        return cell->GetText();

    switch (CCell::m_nDispContent) {
    case 1:
        return cell->GetName();
    case 2:
        return "0";
    case 3:
        return cell->GetDescription();
    case 4: {
        // The parts are the name or else the cell's label, a slash, the marks, and the type with
        // its length. A summed, converted cell named qty reads "qty/+%" followed by the type
        // string.
        std::string definition = cell->GetName();
        if (definition.empty())
            definition = table.GetCellLabel(owner.y, owner.x);
        definition += "/";
        if (cell->IsSum())
            definition += "+";
        if (cell->GetAttribute(CCell::ATTR_CONVERT))
            definition += "%";
        return definition + cell->GetCellTypeLenString();
    }
    case 5:
        return cell->GetCellTypeLenString();
    default:
        return cell->GetText();
    }
}

} // namespace

// --- Mode, model and read-only -------------------------------------------------

void CTable::SetTableModel(TableModel* model)
{
    // Only the pointer is kept, and a former model is not freed here. The table's own flag is
    // pushed into the new model at once, so a read-only state set before binding still holds.
    m_pModel = model;
    if (m_pModel)
        m_pModel->SetReadOnly(m_bReadOnly);
}

bool CTable::IsReadOnly() const
{
    // Either side is enough: a model that is read-only by itself makes the table read-only
    // although m_bReadOnly is false.
    return m_bReadOnly || (m_pModel && m_pModel->IsReadOnly());
}

void CTable::SetReadOnly(bool readOnly)
{
    m_bReadOnly = readOnly;
    if (m_pModel)
        m_pModel->SetReadOnly(readOnly);
}

std::string CTable::GetRowProperty(int row, const char* name) const
{
    return m_pModel ? m_pModel->GetRowProperty(row, name) : std::string();
}

// --- Cell access -----------------------------------------------------------------

int CTable::MapRow(int row) const
{
    int phyRow = row;
    int floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    return phyRow;
}

// Makes no range check of its own, so callers test with GetCellPtr first. On a bound table,
// changing the returned cell of a float row changes it for all rows mapped to the same physical
// row.
CCell& CTable::GetCell(int row, int col)
{
    return PhyCell(MapRow(row), col);
}

const CCell* CTable::GetCellPtr(int row, int col) const
{
    if (row < 0 || col < 0 || col >= m_nColCount)
        return nullptr;
    // The row is checked twice, in different numberings: here against the model's rows before
    // mapping, and below against the physical rows that m_cells really holds.
    if (IsBound() && row >= m_pModel->GetRowCount())
        return nullptr;
    const int phyRow = MapRow(row);
    if (phyRow < 0 || phyRow >= m_nRowCount)
        return nullptr;
    // Cells lie row by row: with 5 columns, physical row 2 and column 3 is index 13. The cast
    // widens the row before the multiplication.
    return &m_cells[static_cast<std::size_t>(phyRow) * m_nColCount + col];
}

// --- Values -----------------------------------------------------------------------

std::string CTable::GetCellValue(int row, int col) const
{
    // Bound, the value is the model's: the call passes straight on, the
    // work of an unbound table in a function of its own.
    if (IsBound())
        return m_pModel->GetCellValue(row, col);
    return OwnCellValue(*this, row, col);
}

std::string CTable::GetCellDisplayValue(int row, int col) const
{
    std::string value = GetCellValue(row, col);
    // A dictionary translates values, so it is left out when the display mode asks for something
    // else, such as names or types.
    if (CCell::m_nDispContent != 0 || !m_pDictionFactory)
        return value;

    const CPoint owner = GetMappingBox(CPoint(col, row));
    const CCell* cell = GetCellPtr(owner.y, owner.x);
    if (!cell || cell->GetDictName().empty() || cell->GetInputType() != 2 || cell->GetDisplayType() == 0)
        return value;
    const Diction* diction = m_pDictionFactory->GetDictionByID(cell->GetDictName().c_str());
    if (!diction)
        return value;
    std::string name = diction->GetItemName(value.c_str());
    // Display type 1 shows the item name alone; other nonzero types show both, so value "01" with
    // item name "Cash" reads "01 Cash".
    if (cell->GetDisplayType() == 1)
        return name;
    return value + " " + name;
}

// Unbound, the row comes back unchanged whether or not anything was written; bound, the result is
// the model's. A null value counts as an empty string.
int CTable::SetCellValue(int row, int col, const char* value)
{
    if (IsBound())
        return m_pModel->SetCellValue(row, col, value ? value : "");
    if (!GetCellPtr(row, col))
        return row;

    const std::string text = TrimRight(value ? value : "");
    // The write goes to the owner of a merged area, the same cell from which OwnCellValue reads.
    const CPoint owner = GetMappingBox(CPoint(col, row));
    CCell& cell = GetCell(owner.y, owner.x);
    // Input goes to whatever the mode displays: the name in mode 1, the description in mode 3, but
    // the text for cells that are not stored.
    switch (CCell::m_nDispContent) {
    case 1:
        if (cell.IsStore())
            cell.SetName(TrimLeft(text));
        else
            cell.SetText(text);
        break;
    case 3:
        if (cell.IsStore())
            cell.SetDescription(TrimLeft(text));
        else
            cell.SetText(text);
        break;
    // Zeros, definitions and types are put together for display and have no field to write back
    // to, so the input is dropped.
    case 2:
    case 4:
    case 5:
        break;
    default:
        cell.SetText(text);
        break;
    }
    return row;
}

int CTable::SetCellValue(int row, int col, Variant& value)
{
    if (IsBound())
        return m_pModel->SetCellValue(row, col, value);
    if (!GetCellPtr(row, col))
        return row;

    CCell& cell = GetCell(row, col);
    // Clearing comes first, so a value whose type does not suit the cell, such as a string for a
    // numeric cell, leaves it empty.
    cell.SetText(std::string());
    if (value.IsNumber() && cell.IsNumeric()) {
        // The number passes through a text with six decimals, 2.5 as "2.500000", before it is
        // fitted to the cell's decimal count.
        cell.SetText(FormatNumericText(Format("%f", value.ToDouble()), false, cell.GetDecimal()));
    } else if (value.GetType() == Variant::Type::String) {
        if (cell.IsText() || cell.IsVarText())
            cell.SetText(TrimRight(value.GetString()));
        else if (cell.IsDate())
            cell.SetText(DateTextToCellText(Text::Trim(value.GetString())));
    }
    return row;
}

bool CTable::IsCellEditable(int row, int col) const
{
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= m_nColCount)
        return false;
    if (!m_bShowHiddenRowCol && (IsRowHidden(row) || IsColHidden(col)))
        return false;
    // The template row only serves as the pattern for float rows and takes no values; for other
    // rows the model decides, and design mode plays no part.
    if (IsBound())
        return !IsFloatTemplRow(row) && m_pModel->IsCellEditable(row, col);

    const CCell* cell = GetCellPtr(row, col);
    // Cells covered by a merged area are refused even in design mode; only the area's effective
    // cell can be edited.
    if (!cell || !cell->IsEffective())
        return false;
    if (m_bDesignMode)
        return true;
    return cell->IsStore() && !cell->IsReadOnly();
}

void CTable::ClearDataArea()
{
    const bool bound = IsBound();
    if (bound)
        m_pModel->Clear();

    // A row is mapped once for all its cells, which lie together.
    const int rows = GetRowCount();
    for (int row = 0; row < rows && m_nColCount > 0; ++row) {
        // Taking a reference to column 0 needs at least one column, which the loop condition
        // ensures.
        CCell* const line = &PhyCell(MapRow(row), 0);
        for (int col = 0; col < m_nColCount; ++col) {
            CCell& cell = line[col];
            if (!cell.IsEffective() || !cell.IsStore())
                continue;
            // The audit mark lives in the table's cell and is reset in both cases, while a bound
            // table's values have already gone with the model's Clear.
            cell.SetAuditErrorFlag(0);
            if (!bound)
                cell.SetText(std::string());
        }
    }

    // The recorded commands refer to the data just cleared, so they go with it. The focus is then
    // set before the selection, which is computed from it.
    ClearCommandQueue();
    m_FocusCell = GetFirstStoreCell();
    m_SelectedRange = CellsOfCell(m_FocusCell);
    m_bDataModified = false;
}

// --- Float rows -------------------------------------------------------------------

bool CTable::IsFloatRow(int row) const
{
    return IsBound() && m_pModel->IsFloatRow(row);
}

void CTable::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    if (IsBound()) {
        m_pModel->FloatRowToPhyRow(row, phyRow, floatIndex);
        return;
    }
    // Unbound, displayed and physical rows are the same and no row counts as generated.
    phyRow = row;
    floatIndex = 0;
}

int CTable::OriPhyRowToFloatRow(int phyRow) const
{
    return IsBound() ? m_pModel->OriPhyRowToFloatRow(phyRow) : phyRow;
}

bool CTable::IsFloatTemplRow(int row) const
{
    int phyRow = row;
    int floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    // A generated row maps to the physical row of its template, whose descriptor carries the mark.
    // Without this test every generated row would pass for the template itself.
    if (floatIndex > 0)
        return false;
    if (phyRow < 0 || phyRow >= RowArray().GetSize())
        return false;
    return RowArray().GetAt(phyRow).IsFloatTempl() != 0;
}

bool CTable::IsRecordFloatRow(int row) const
{
    int phyRow = row;
    int floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    return floatIndex > 0;
}

// The scan's answer is cached until the revision of the row array moves. Any change to a float
// template mark must therefore raise the revision, or the old answer stays.
bool CTable::IsFloatTable() const
{
    const ZmRCArray& rows = *m_pRows;
    if (m_nFloatRevision != rows.GetRevision()) {
        bool found = false;
        for (int row = 0; row < rows.GetSize() && !found; ++row)
            found = rows.GetAt(row).IsFloatTempl();
        m_bFloatTable = found;
        m_nFloatRevision = rows.GetRevision();
    }
    return m_bFloatTable;
}

bool CTable::IsLastFloatRow(int row) const
{
    const bool generated = IsFloatRow(row);
    // The table's last row is settled first, so the checks below never ask about a row past the
    // end.
    if (row == GetRowCount() - 1)
        return generated || IsFloatTemplRow(row);
    if (generated)
        return !IsFloatRow(row + 1);
    // A template without generated rows ends its own group. If row 4 is a template and the model
    // reports 5 and 6 as float rows but not 7, only row 6 is the last.
    if (IsFloatTemplRow(row))
        return !IsBound() || !IsFloatRow(row + 1);
    return false;
}

int CTable::InsertFloatRow(int row, int count, int after)
{
    if (m_bDesignMode || IsReadOnly() || !m_pModel)
        return -1;
    if (!IsFloatTemplRow(row) && !IsFloatRow(row))
        return -1;

    // The command tells the listeners of the new rows.
    auto* command = new CommandInsertFloatRow(this, row, count, after);
    // The result exists only once the command has run, so the command must outlive Execute for the
    // read that follows.
    Execute(command);
    return command->GetResult();
}

// Pulls the selection and focus back after rows have gone: with 8 rows left, a selection of rows 6
// to 9 becomes 6 to 7. Columns are not touched.
void CTable::ClampSelectionToRows()
{
    const int last = GetRowCount() - 1;
    if (m_SelectedRange.bottom > last)
        m_SelectedRange.bottom = last;
    if (m_SelectedRange.top > last)
        m_SelectedRange.top = last;
    if (m_FocusCell.y > last)
        m_FocusCell.y = last;
}

int CTable::DeleteFloatRow(int row, int count)
{
    // Only the first row is checked here; for the later ones the loop relies on the command's
    // result.
    if (m_bDesignMode || IsReadOnly() || !m_pModel || !m_pModel->IsFloatRow(row))
        return -1;

    // One command per row, so that each can be undone alone; each command
    // tells the listeners of the row it deleted, with the row's values. The
    // following float rows move up into the same place.
    int result = -1;
    for (int i = 0; i < count; ++i) {
        auto* command = new CommandDeleteFloatRow(this, row, 1);
        Execute(command);
        const int deleted = command->GetResult();
        // A failed deletion ends the loop but keeps the earlier result. If the third of five
        // fails, the second's result is returned; -1 means that no row was deleted.
        if (deleted == -1)
            break;
        result = deleted;
    }

    ClampSelectionToRows();
    return result;
}

// --- Scripts ------------------------------------------------------------------------

ScriptEngine* CTable::GetDefaultScriptEngine() const
{
    // Without a factory there is no engine, and callers get null.
    return m_pScriptEngineFactory ? m_pScriptEngineFactory->GetDefaultScriptEngine() : nullptr;
}
