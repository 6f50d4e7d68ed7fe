#include "table/CommandColOperation.h"

#include "platform/types/Geometry.h"
#include "table/Table.h"

namespace ZelkorTable {

CommandColOperation::CommandColOperation(CTable* table, int col, int value, ACTION kind)
    : m_pTable(table), m_nCol(col), m_nNewValue(value), m_kind(kind)
{
    switch (m_kind) {
    case WIDTH: m_nOldValue = m_pTable->GetColWidth(col, 1); break;
    case EMPTY:
        m_nOldValue = m_pTable->IsEmptyCol(col);
        for (int row = 0; row < m_pTable->GetInnerRowCount(); ++row) {
            const CCell* cell = m_pTable->GetCellPtr(row, col);
            if (!cell) {
                m_storeBits.clear();  // a column beyond the grid: nothing to give back
                break;
            }
            m_storeBits.push_back(cell->IsStore() != 0);
        }
        break;
    case HIDE: m_nOldValue = m_pTable->IsColHidden(col); break;
    case SPLIT_PAGE: m_nOldValue = m_pTable->IsColSplitPage(col); break;
    case JOIN_PAGE: m_nOldValue = m_pTable->IsColJoinPage(col); break;
    }
}

std::string CommandColOperation::Name() const
{
    switch (m_kind) {
    case WIDTH: return "设置列宽";
    case EMPTY: return "设置逻辑列";
    case HIDE: return "隐藏列";
    default: return {};
    }
}

void CommandColOperation::Execute()
{
    Apply(m_nNewValue);
}

void CommandColOperation::Unexecute()
{
    Apply(m_nOldValue);
    // The toggle stores every cell of a column made non-empty (in a
    // non-empty row) and unstores every cell of a column made empty; give
    // each cell the store bit it had.
    if (m_kind == EMPTY && !m_storeBits.empty()
        && static_cast<int>(m_storeBits.size()) == m_pTable->GetInnerRowCount()) {
        for (int row = 0; row < m_pTable->GetInnerRowCount(); ++row)
            m_pTable->GetCell(row, m_nCol).SetAttribute(CCell::ATTR_STORE, m_storeBits[std::size_t(row)]);
    }
}

void CommandColOperation::Apply(int value)
{
    const bool on = value != 0;
    int event = -1;
    switch (m_kind) {
    case WIDTH:
        m_pTable->SetColWidth(m_nCol, value);
        event = 1;
        break;
    case EMPTY:
        if (on != m_pTable->IsEmptyCol(m_nCol)) {
            m_pTable->SetEmptyCol(m_nCol);
            event = 3;
        }
        break;
    case HIDE:
        m_pTable->SetColHidden(m_nCol, on);
        event = 7;
        break;
    case SPLIT_PAGE:
        m_pTable->SetColSplitPage(m_nCol, on);
        event = 10;
        break;
    case JOIN_PAGE:
        m_pTable->SetColJoinPage(m_nCol, on);
        event = 12;
        break;
    }
    if (event >= 0)
        m_pTable->FireEventMiscTableDesign(event, m_nCol, CRect());
}

} // namespace ZelkorTable
