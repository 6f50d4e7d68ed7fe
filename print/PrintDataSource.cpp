/*
 * Moves a cursor over records and answers field lookups for printing. The base methods stand for
 * one record without values, and the table sources override what their table can supply. For float
 * rows, Init has to find the template row and the row count first, since the cursor's limits and
 * GetValue depend on both.
 */
#include "print/PrintDataSource.h"

#include "print/FixTablePrintDataSource.h"
#include "print/FloatTablePrintDataSource.h"
#include "table/DesignRows.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace Pelandro {

IPrintDataSource::~IPrintDataSource() = default;

int IPrintDataSource::GetCount()
{
    return 1;
}

int IPrintDataSource::GetCurIndex()
{
    return 0;
}

bool IPrintDataSource::IsBof()
{
    return false;
}

bool IPrintDataSource::IsEof()
{
    return false;
}

void IPrintDataSource::MoveFirst() {}
void IPrintDataSource::MoveNext() {}
void IPrintDataSource::MovePrev() {}
void IPrintDataSource::MoveLast() {}
void IPrintDataSource::MoveTo(int /*index*/) {}

std::string IPrintDataSource::GetValue(const char* /*field*/)
{
    return {};
}

FixTablePrintDataSource::~FixTablePrintDataSource() = default;

std::string FixTablePrintDataSource::GetValue(const char* field)
{
    int row = 0, col = 0;
    // The field name alone finds the cell; a missing table, a null name or an unknown field gives
    // an empty string.
    if (!m_pTable || !field || !m_pTable->GetCellByFieldName(field, row, col))
        return {};
    return m_pTable->GetCellValue(row, col);
}

FloatTablePrintDataSource::~FloatTablePrintDataSource() = default;

void FloatTablePrintDataSource::Init()
{
    // Each early return leaves the count and the template row as they were.
    if (!m_pTable || !m_pTable->IsFloatTable())
        return;
    ZelkorTable::TableModel* model = m_pTable->GetTableModel();
    if (!model)
        return;
    const int templ = FirstFloatTemplRow(*m_pTable);
    if (templ < 0)
        return;
    m_nFloatTemplRow = templ;
    m_nCount = model->GetFloatRowCount(templ);
}

bool FloatTablePrintDataSource::IsBof()
{
    return m_nCurIndex <= 0 && m_nCount > 0;
}

bool FloatTablePrintDataSource::IsEof()
{
    return m_nCurIndex < 0 || m_nCurIndex >= m_nCount;
}

void FloatTablePrintDataSource::MoveNext()
{
    // Past the end the index stays one behind the last row, where the
    // source is at its end; it never wraps.
    if (m_nCurIndex < m_nCount)
        ++m_nCurIndex;
}

void FloatTablePrintDataSource::MovePrev()
{
    // Stops at -1, one before the first row, where IsEof is true and GetValue gives an empty
    // string.
    if (m_nCurIndex >= 0)
        --m_nCurIndex;
}

std::string FloatTablePrintDataSource::GetValue(const char* field)
{
    if (m_nCount <= 0 || IsEof() || !m_pTable || !field)
        return {};
    int row = 0, col = 0;
    if (!m_pTable->GetCellByFieldName(field, row, col))
        return {};
    // The current record's row right below the template row, counted as
    // the model shows its rows.
    int templ = m_nFloatTemplRow;
    if (ZelkorTable::TableModel* model = m_pTable->GetTableModel(); model && !m_pTable->IsDesignMode())
        templ = model->OriPhyRowToFloatRow(m_nFloatTemplRow);
    // Only the field's column is used, as the row comes from the cursor: with templ 4 and index 2,
    // the third record is read from row 7.
    return m_pTable->GetCellValue(templ + m_nCurIndex + 1, col);
}

}  // namespace Pelandro
