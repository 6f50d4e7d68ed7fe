#include "asset/print/PrintFixTableModel.h"

#include <mysql++/mysql++.h>

#include "asset/print/PrintQuery.h"
#include "table/Cell.h"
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
    // The design's own rows: a bound table would ask this model.
    table->SetDesignMode(true);
    int last = -1;
    for (int row = 0; row < table->GetInnerRowCount(); ++row) {
        if (table->IsFloatTemplRow(row)) {
            ++m_nBlockHeight;
            last = row;
        }
    }
    table->SetDesignMode(false);
    m_nFirstTemplRow = last + 1 - m_nBlockHeight;
}

bool CPrintFixTableModel::Load(const char* condition)
{
    if (!condition || !*condition || !m_pTable)
        return false;
    m_pResult = RunPrintQuery(*m_pTable, m_pParams, condition);
    return true;
}

int CPrintFixTableModel::Records() const
{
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

void CPrintFixTableModel::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    const int h = m_nBlockHeight;
    const int t = m_nFirstTemplRow;
    if (h == 0 || row < t + h) {
        phyRow = row;
        floatIndex = -1;
        return;
    }
    const int k = row - t - h + 1;
    if (k <= RecordRows()) {
        phyRow = t + (k - 1) % h;
        floatIndex = k;
    } else {
        phyRow = row - RecordRows();
        floatIndex = -1;
    }
}

bool CPrintFixTableModel::IsFloatRow(int row) const
{
    int phyRow = 0;
    int floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    return floatIndex >= 0;
}

int CPrintFixTableModel::OriPhyRowToFloatRow(int phyRow) const
{
    if (m_nBlockHeight == 0 || phyRow < m_nFirstTemplRow + m_nBlockHeight)
        return phyRow;
    return phyRow + RecordRows();
}

int CPrintFixTableModel::GetFloatRowCount(int) const
{
    return Records();
}

std::string CPrintFixTableModel::GetCellValue(int row, int col) const
{
    bool own = false;
    const CCell* cell = ShownCell(row, col, own);
    if (!cell)
        return {};
    if (own)
        return cell->GetText();
    int phyRow = 0;
    int floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    if (floatIndex <= 0)
        return cell->GetText();
    if (!m_pResult)
        return {};
    const std::string& name = cell->GetNameRef();
    if (name.empty())
        return cell->GetText();
    const std::size_t record = static_cast<std::size_t>((floatIndex - 1) / m_nBlockHeight);
    try {
        return PrintValue((*m_pResult)[record][name.c_str()], cell->GetTextRef());
    } catch (...) {
        // A column the statement lacks shows the design's text.
        return cell->GetText();
    }
}

}  // namespace Pelandro
