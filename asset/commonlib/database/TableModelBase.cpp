/*
 * Maps the rows a table displays to the rows of its design when records are inserted after a
 * template row, and supplies neutral defaults for a model without records. SetTable binds the
 * table and sets the row count and template row; the count in excess of the table's inner rows is
 * then the number of records. Cell access and the virtual mapping methods rest on these values,
 * and the two static functions hold the bare arithmetic.
 */
#include "asset/commonlib/database/TableModelBase.h"

#include <mysql++/mysql++.h>

#include "table/Cell.h"
#include "table/DesignRows.h"
#include "table/Table.h"

namespace {

constexpr std::uint32_t kSequenceNumberCell = 0x10000;
constexpr std::uint16_t kRunNoEdit = 4;

}  // namespace

TableModelBase::TableModelBase() = default;
TableModelBase::~TableModelBase() = default;

bool TableModelBase::Load(const char*)
{
    return true;
}

bool TableModelBase::Save(const char*)
{
    return true;
}

void TableModelBase::Clear() {}

int TableModelBase::GetRowCount() const
{
    return m_nRowCount;
}

bool TableModelBase::IsCellEditable(int row, int col) const
{
    // Without a table or a cell nothing can be edited; after that a single locking attribute,
    // run-time or design, is enough to refuse.
    if (IsReadOnly() || !m_pTable)
        return false;
    const CCell* cell = m_pTable->GetCellPtr(row, col);
    if (!cell)
        return false;
    return cell->IsEffective() && cell->IsStore() && !cell->GetRunAttribute(kRunNoEdit) &&
           !cell->GetAttribute(kSequenceNumberCell) && !cell->GetAttribute(CCell::ATTR_READONLY);
}

int TableModelBase::SetCellValue(int row, int col, const char* value)
{
    // Null counts as empty text. The call goes on to the virtual Variant overload, so a derived
    // model that stores values there receives text as well.
    Variant text(std::string(value ? value : ""));
    return SetCellValue(row, col, text);
}

int TableModelBase::SetCellValue(int, int, Variant&)
{
    return 0;
}

std::string TableModelBase::GetCellValue(int row, int col) const
{
    if (!m_pTable)
        return {};
    int phyRow = 0;
    int floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    // The base has no records to read from, so a float row shows empty text.
    if (floatIndex > 0)
        return {};
    const CPoint owner = m_pTable->GetMappingBox(CPoint(col, row));
    const CCell* cell = m_pTable->GetCellPtr(owner.y, owner.x);
    return cell ? cell->GetText() : std::string();
}

bool TableModelBase::IsFloatRow(int) const
{
    return false;
}

void TableModelBase::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    // With equal counts no record is presented, and 0 makes each row map to itself. Otherwise the
    // virtual GetFloatRowCount supplies the number, so a derived model can give its own.
    const bool presented = m_pTable && m_nRowCount != m_pTable->GetInnerRowCount();
    RecordRowToPhyRow(row, presented ? GetFloatRowCount(m_nFloatTemplRow) : 0, phyRow, floatIndex);
}

int TableModelBase::OriPhyRowToFloatRow(int phyRow) const
{
    return phyRow;
}

bool TableModelBase::IsRecordRow(int row, int records) const
{
    if (!m_pTable || m_nRowCount == m_pTable->GetInnerRowCount())
        return false;
    // With template row 3 and 2 records, rows 4 and 5 are records; 3 and 6 are not.
    return m_nFloatTemplRow >= 0 && m_nFloatTemplRow < row && row <= m_nFloatTemplRow + records;
}

void TableModelBase::RecordRowToPhyRow(int row, int records, int& phyRow, int& floatIndex) const
{
    // A row the derived model does not show as a record is a design row.
    const bool shown = IsFloatRow(row) || row > m_nFloatTemplRow + records;
    RecordRowToDesignRow(row, m_nFloatTemplRow, shown ? records : 0, phyRow, floatIndex);
}

int TableModelBase::PhyRowToRecordRow(int phyRow, int records) const
{
    return DesignRowToRecordRow(phyRow, m_nFloatTemplRow, records);
}

// With template row 2 and 3 records, row 2 stays design row 2 with index 0, row 4 becomes the
// template row 2 with index 2, and row 6 becomes design row 3 with index 0.
void TableModelBase::RecordRowToDesignRow(int row, int templ, int records, int& phyRow, int& floatIndex)
{
    floatIndex = 0;
    phyRow = row;
    if (templ < 0 || row <= templ)
        return;
    if (row <= templ + records) {
        phyRow = templ;
        floatIndex = row - templ;
    } else {
        phyRow = row - records;
    }
}

// The way back for design rows: with template row 2 and 3 records, design row 3 is displayed at 6,
// while row 2 stays.
int TableModelBase::DesignRowToRecordRow(int phyRow, int templ, int records)
{
    return templ < 0 || phyRow <= templ ? phyRow : phyRow + records;
}

int TableModelBase::InsertFloatRow(int, int, int)
{
    return 0;
}

int TableModelBase::DeleteFloatRow(int, int)
{
    return 0;
}

int TableModelBase::GetFloatRowCount(int) const
{
    // A table of 10 inner rows and a row count of 12 give 2 float rows.
    return m_pTable ? m_nRowCount - m_pTable->GetInnerRowCount() : 0;
}

bool TableModelBase::IsReadOnly() const
{
    return m_bReadOnly;
}

void TableModelBase::SetReadOnly(bool readOnly)
{
    m_bReadOnly = readOnly;
}

void TableModelBase::ResetProperties(const IProperties*) {}

std::string TableModelBase::GetRowProperty(int, const char*) const
{
    return {};
}

void TableModelBase::SetTable(CTable* table)
{
    m_pTable = table;
    // Runs with the new table already bound and before the counts are set, so for a table the
    // values below replace whatever a derived Clear leaves in them.
    Clear();
    if (!m_pTable)
        return;
    m_nRowCount = m_pTable->GetInnerRowCount();
    m_nFloatTemplRow = FirstFloatTemplRow(*m_pTable);
}

std::string TableModelBase::GetFieldValue(const mysqlpp::Row& row, const char* field)
{
    const mysqlpp::String& value = row[field];
    if (value.is_null())
        return {};
    // Copied by length, so the text may contain zero bytes.
    return std::string(value.data(), value.length());
}
