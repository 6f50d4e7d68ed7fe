#include "table/CommandRowOperation.h"

#include "platform/types/Geometry.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace ZelkorTable {

CommandRowOperation::CommandRowOperation(CTable* table, int row, int value, ACTION kind)
    : m_pTable(table), m_nRow(row), m_nNewValue(value), m_kind(kind)
{
    switch (m_kind) {
    case HEIGHT: m_nOldValue = m_pTable->GetRowHeight(row, 1); break;
    case EMPTY:
        m_nOldValue = m_pTable->IsEmptyRow(row);
        for (int col = 0; col < m_pTable->GetColumnCount(); ++col) {
            const CCell* cell = m_pTable->GetCellPtr(row, col);
            if (!cell) {
                m_storeBits.clear();  // a row beyond the grid: nothing to give back
                break;
            }
            m_storeBits.push_back(cell->IsStore() != 0);
        }
        break;
    case HIDE: m_nOldValue = m_pTable->IsRowHidden(row); break;
    case FLOAT_TEMPLATE: m_nOldValue = FloatTemplateBit(); break;
    case SPLIT_PAGE: m_nOldValue = m_pTable->IsRowSplitPage(row); break;
    case JOIN_PAGE: m_nOldValue = m_pTable->IsRowJoinPage(row); break;
    }
}

std::string CommandRowOperation::Name() const
{
    switch (m_kind) {
    case HEIGHT: return "设置行高";
    case EMPTY: return "设置逻辑行";
    case HIDE: return "隐藏行";
    case FLOAT_TEMPLATE: return "设置浮动模板行";
    default: return {};
    }
}

void CommandRowOperation::Execute()
{
    Apply(m_nNewValue);
}

void CommandRowOperation::Unexecute()
{
    Apply(m_nOldValue);
    // The toggle stores every cell of a row made non-empty (in a non-empty
    // column) and unstores every cell of a row made empty; give each cell
    // the store bit it had.
    if (m_kind == EMPTY && !m_storeBits.empty()
        && static_cast<int>(m_storeBits.size()) == m_pTable->GetColumnCount()) {
        for (int col = 0; col < m_pTable->GetColumnCount(); ++col)
            m_pTable->GetCell(m_nRow, col).SetAttribute(CCell::ATTR_STORE, m_storeBits[std::size_t(col)]);
    }
}

bool CommandRowOperation::FloatTemplateBit() const
{
    // The descriptor's bit itself: IsFloatTemplRow reads false on an empty
    // row whatever the bit, so it cannot tell an undo what to restore.
    const ZmRCArray& rows = m_pTable->GetRowArray();
    if (m_nRow < 0 || m_nRow >= rows.GetSize())
        return false;
    return rows.GetAt(m_nRow).GetAttribute(ZmRC::RC_FLOAT_TEMPL) != 0;
}

void CommandRowOperation::Apply(int value)
{
    const bool on = value != 0;
    int event = -1;
    switch (m_kind) {
    case HEIGHT:
        m_pTable->SetRowHeight(m_nRow, value);
        event = 0;
        break;
    case EMPTY:
        if (on != m_pTable->IsEmptyRow(m_nRow)) {
            m_pTable->SetEmptyRow(m_nRow, 0);
            event = 2;
        }
        break;
    case HIDE:
        m_pTable->SetRowHidden(m_nRow, on);
        event = 6;
        break;
    case FLOAT_TEMPLATE:
        if (on != FloatTemplateBit()) {
            m_pTable->SetFloatTemplateRow(m_nRow, on);
            event = 8;
        }
        break;
    case SPLIT_PAGE:
        m_pTable->SetRowSplitPage(m_nRow, on);
        event = 9;
        break;
    case JOIN_PAGE:
        m_pTable->SetRowJoinPage(m_nRow, on);
        event = 11;
        break;
    }
    if (event >= 0)
        m_pTable->FireEventMiscTableDesign(event, m_nRow, CRect());
}

} // namespace ZelkorTable
