#include "asset/print/PrintFloatTableModel.h"

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/TableModelBase.h"
#include "asset/print/PrintQuery.h"
#include "print/FloatTablePrintDataSource.h"
#include "table/Cell.h"
#include "table/DesignRows.h"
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
    // A design without a float template row keeps the usual row 1.
    const int templ = FirstFloatTemplRow(*table);
    if (templ >= 0)
        m_nTemplRow = templ;
}

std::unique_ptr<IPrintDataSource> CPrintFloatTableModel::NewDataSource() const
{
    // One card per loaded row.
    auto rows = std::make_unique<FloatTablePrintDataSource>(m_pTable);
    rows->Init();
    return rows;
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
    int phyRow = 0;
    int floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    return floatIndex > 0;
}

void CPrintFloatTableModel::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    TableModelBase::RecordRowToDesignRow(row, m_nTemplRow, Records(), phyRow, floatIndex);
}

int CPrintFloatTableModel::OriPhyRowToFloatRow(int phyRow) const
{
    return TableModelBase::DesignRowToRecordRow(phyRow, m_nTemplRow, Records());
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
