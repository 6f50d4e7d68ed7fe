#include "table/CommandRowOperation.h"

#include "platform/types/Geometry.h"
#include "table/Table.h"

namespace ZelkorTable {

CommandRowOperation::CommandRowOperation(CTable* table, int row, int value, ACTION kind)
    : m_pTable(table), m_nRow(row), m_nNewValue(value), m_kind(kind)
{
    switch (m_kind) {
    case HEIGHT: m_nOldValue = m_pTable->GetRowHeight(row, 0); break;
    case EMPTY: m_nOldValue = m_pTable->IsEmptyRow(row); break;
    case HIDE: m_nOldValue = m_pTable->IsRowHidden(row); break;
    case FLOAT_TEMPLATE: m_nOldValue = m_pTable->IsFloatTemplRow(row); break;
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
        if (on != m_pTable->IsFloatTemplRow(m_nRow)) {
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
