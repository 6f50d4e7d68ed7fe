#include "asset/print/PrintFloatTableModel.h"

#include <mysql++/mysql++.h>

#include "asset/print/PrintQuery.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Pelandro {

CPrintFloatTableModel::CPrintFloatTableModel() = default;
CPrintFloatTableModel::~CPrintFloatTableModel() = default;

void CPrintFloatTableModel::SetTable(CTable* table, IProperties* params)
{
    m_pTable = table;
    m_pParams = params;
    m_pResult.reset();
    m_nTemplRow = 1;
    if (!table)
        return;
    // The design's own rows: a bound table would ask this model.
    const bool design = table->IsDesignMode();
    table->SetDesignMode(true);
    for (int row = 0; row < table->GetInnerRowCount(); ++row) {
        if (table->IsFloatTemplRow(row)) {
            m_nTemplRow = row;
            break;
        }
    }
    table->SetDesignMode(design);
}

bool CPrintFloatTableModel::Load(const char* condition)
{
    m_pResult.reset();
    if (!m_pTable || !m_pTable->IsFloatTable())
        return false;
    m_pResult = RunPrintQuery(*m_pTable, m_pParams, condition);
    return true;
}

int CPrintFloatTableModel::Records() const
{
    return m_pResult ? static_cast<int>(m_pResult->num_rows()) : 0;
}

int CPrintFloatTableModel::GetRowCount() const
{
    return m_pTable ? m_pTable->GetInnerRowCount() + Records() : 0;
}

// The records stand right below the template row. (Counting every row from
// the design's row count on as a record would take a design row after the
// template for one and map it before the first row; and a design with more
// than one heading row has its template further down than row 1.)
bool CPrintFloatTableModel::IsFloatRow(int row) const
{
    return row > m_nTemplRow && row <= m_nTemplRow + Records();
}

void CPrintFloatTableModel::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    if (IsFloatRow(row)) {
        phyRow = m_nTemplRow;
        floatIndex = row - m_nTemplRow;
        return;
    }
    phyRow = row > m_nTemplRow ? row - Records() : row;
    floatIndex = 0;
}

int CPrintFloatTableModel::OriPhyRowToFloatRow(int phyRow) const
{
    return phyRow <= m_nTemplRow ? phyRow : phyRow + Records();
}

std::string CPrintFloatTableModel::GetCellValue(int row, int col) const
{
    bool own = false;
    int phyRow = 0;
    int floatIndex = 0;
    const CCell* cell = ShownCell(row, col, own, phyRow, floatIndex);
    if (!cell)
        return {};
    if (own)
        return cell->GetText();
    if (floatIndex <= 0 || floatIndex > Records())
        return cell->GetText();
    const std::string& name = cell->GetNameRef();
    if (name.empty())
        return cell->GetText();
    try {
        return PrintValue((*m_pResult)[static_cast<std::size_t>(floatIndex - 1)][name.c_str()], cell->GetTextRef());
    } catch (...) {
        return cell->GetText();
    }
}

}  // namespace Pelandro
