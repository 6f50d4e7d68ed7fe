/*
 * Lays the records of one query over a fixed design by pure row arithmetic. SetTable measures the
 * template block, Load runs the query and looks up each template cell's field, and GetCellValue
 * then maps a displayed row to a design row and a record to pick the text. SetTable has to come
 * before Load, since the field table is sized by the measured block.
 */
#include "asset/print/PrintFixTableModel.h"

#include <mysql++/mysql++.h>

#include "asset/print/PrintQuery.h"
#include "print/FixTablePrintDataSource.h"
#include "table/Cell.h"
#include "table/DesignRows.h"
#include "table/Table.h"

namespace Pelandro {

CPrintFixTableModel::CPrintFixTableModel() = default;
CPrintFixTableModel::~CPrintFixTableModel() = default;

void CPrintFixTableModel::SetTable(CTable* table, IProperties* params)
{
    m_pTable = table;
    m_pParams = params;
    m_pResult.reset();
    m_nBlockHeight = 0;
    m_nFirstTemplRow = 0;
    if (!table)
        return;
    // The block: the float template rows from the first one on. Measured on
    // the design's own rows, since a bound table would ask this model.
    const int first = FirstFloatTemplRow(*table);
    if (first < 0)
        return;
    DesignModeGuard design(*table);
    int height = 0;
    while (first + height < table->GetInnerRowCount() && table->IsFloatTemplRow(first + height))
        ++height;
    m_nFirstTemplRow = first;
    m_nBlockHeight = height;
}

std::unique_ptr<IPrintDataSource> CPrintFixTableModel::NewDataSource() const
{
    return std::make_unique<FixTablePrintDataSource>(m_pTable);
}

bool CPrintFixTableModel::Load(const char* condition)
{
    if (!condition || !*condition || !m_pTable)
        return false;
    m_pResult = RunPrintQuery(*m_pTable, m_pParams, condition);
    // Field numbers belong to one result, so they are looked up anew after each query; with a
    // failed query this just empties them.
    FindFields();
    return true;
}

void CPrintFixTableModel::FindFields()
{
    m_fields.clear();
    if (!m_pResult || !m_pTable)
        return;
    const int cols = m_pTable->GetColumnCount();
    // Row by row, one entry per template cell: with 5 columns, column 1 of the block's second row
    // is entry 1 * 5 + 1 = 6.
    m_fields.assign(static_cast<std::size_t>(m_nBlockHeight) * cols, -1);
    const CCell* cells = m_pTable->GetCellStore();
    for (int t = 0; t < m_nBlockHeight && cells; ++t) {
        for (int col = 0; col < cols; ++col) {
            const std::string& name = cells[static_cast<std::size_t>(m_nFirstTemplRow + t) * cols + col].GetNameRef();
            if (name.empty())
                continue;
            // A column the statement lacks shows the design's text.
            int field = -1;
            try {
                field = m_pResult->field_num(name);
            } catch (const mysqlpp::Exception&) {
            }
            if (field >= 0 && static_cast<std::size_t>(field) < m_pResult->num_fields())
                m_fields[static_cast<std::size_t>(t) * cols + col] = field;
        }
    }
}

int CPrintFixTableModel::Records() const
{
    // The single record assumed without a result keeps the row count and the row mapping in step;
    // a result with no rows gives 0 and no repeated block at all.
    return m_pResult ? static_cast<int>(m_pResult->num_rows()) : 1;
}

int CPrintFixTableModel::RecordRows() const
{
    return Records() * m_nBlockHeight;
}

int CPrintFixTableModel::GetRowCount() const
{
    return m_pTable ? m_pTable->GetInnerRowCount() + RecordRows() : 0;
}

// With T = 2, H = 3 and two records, rows 0 to 4 are the design's own and rows 5 to 10 repeat the
// block. Row 8 gives k = 4, so design row 2 with float index 4; row 11 gives k = 7, beyond the 6
// record rows, so design row 11 - 6 = 5.
void CPrintFixTableModel::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    const int h = m_nBlockHeight;
    const int t = m_nFirstTemplRow;
    if (h == 0 || row < t + h) {
        phyRow = row;
        floatIndex = 0;
        return;
    }
    const int k = row - t - h + 1;
    if (k <= RecordRows()) {
        phyRow = t + (k - 1) % h;
        floatIndex = k;
    } else {
        phyRow = row - RecordRows();
        floatIndex = 0;
    }
}

bool CPrintFixTableModel::IsFloatRow(int row) const
{
    int phyRow = 0;
    int floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    return floatIndex > 0;
}

// The way back for design rows: up to the end of the block they stay put, later ones move down by
// the record rows, so in the example above design row 5 is displayed at row 11.
int CPrintFixTableModel::OriPhyRowToFloatRow(int phyRow) const
{
    if (m_nBlockHeight == 0 || phyRow < m_nFirstTemplRow + m_nBlockHeight)
        return phyRow;
    return phyRow + RecordRows();
}

int CPrintFixTableModel::GetFloatRowCount(int) const
{
    // Counts records, not displayed rows; a block of several rows counts once per record.
    return Records();
}

std::string CPrintFixTableModel::GetCellValue(int row, int col) const
{
    bool own = false;
    int phyRow = 0;
    int floatIndex = 0;
    const CCell* cell = ShownCell(row, col, own, phyRow, floatIndex);
    if (!cell)
        return {};
    if (own)
        return cell->GetText();
    if (floatIndex <= 0)
        return cell->GetText();
    if (!m_pResult)
        return {};
    const std::size_t at = static_cast<std::size_t>(phyRow - m_nFirstTemplRow) * m_pTable->GetColumnCount() + col;
    const int field = at < m_fields.size() ? m_fields[at] : -1;
    if (field < 0)
        return cell->GetText();
    // The float index counts rows from 1, not records: with H = 3, indexes 1 to 3 are record 0 and
    // index 4 is record 1.
    const std::size_t record = static_cast<std::size_t>((floatIndex - 1) / m_nBlockHeight);
    return PrintValue((*m_pResult)[record][static_cast<std::size_t>(field)], cell->GetTextRef());
}

}  // namespace Pelandro
