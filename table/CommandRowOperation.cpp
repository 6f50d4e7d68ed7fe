/*
 * Undoable change of one row attribute, made through the row form of TableAxis. The constructor
 * reads the old value, so a command must be built before the change it describes. Execution and
 * undo share one path, Apply, and differ only in the value they hand it.
 */
#include "table/CommandRowOperation.h"

#include "platform/types/Geometry.h"
#include "table/Table.h"
#include "table/TableAxis.h"

namespace ZelkorTable {

namespace {

TableAxis::Attribute RowAttribute(CommandRowOperation::ACTION kind)
{
    switch (kind) {
    case CommandRowOperation::HEIGHT: return TableAxis::SIZE;
    case CommandRowOperation::EMPTY: return TableAxis::EMPTY;
    case CommandRowOperation::HIDE: return TableAxis::HIDE;
    case CommandRowOperation::FLOAT_TEMPLATE: return TableAxis::FLOAT_TEMPLATE;
    case CommandRowOperation::SPLIT_PAGE: return TableAxis::SPLIT_PAGE;
    case CommandRowOperation::JOIN_PAGE: return TableAxis::JOIN_PAGE;
    }
    // Reached only by a value outside the enum.
    return TableAxis::NO_ATTRIBUTE;
}

} // namespace

CommandRowOperation::CommandRowOperation(CTable* table, int row, int value, ACTION kind)
    : m_pTable(table), m_nRow(row), m_nNewValue(value), m_kind(kind)
{
    const TableAxis rows = TableAxis::Rows();
    m_nOldValue = rows.Get(*m_pTable, row, RowAttribute(kind));
    // Read now, because the first execution already overwrites these bits; the other kinds leave
    // the vector empty.
    if (m_kind == EMPTY)
        m_storeBits = rows.StoreBits(*m_pTable, row);
}

std::string CommandRowOperation::Name() const
{
    switch (m_kind) {
    case HEIGHT: return "设置行高";
    case EMPTY: return "设置逻辑行";
    case HIDE: return "隐藏行";
    case FLOAT_TEMPLATE: return "设置浮动模板行";
    // The two page marks end here and have an empty name.
    default: return {};
    }
}

void CommandRowOperation::Execute()
{
    Apply(m_nNewValue);
}

void CommandRowOperation::Unexecute()
{
    // The toggle has to run first, since it would overwrite store bits restored before it.
    Apply(m_nOldValue);
    // The toggle stores every cell of a row made non-empty (in a non-empty
    // column) and unstores every cell of a row made empty; give each cell
    // the store bit it had.
    if (m_kind == EMPTY)
        TableAxis::Rows().RestoreStoreBits(*m_pTable, m_nRow, m_storeBits);
}

void CommandRowOperation::Apply(int value)
{
    const TableAxis rows = TableAxis::Rows();
    const TableAxis::Attribute attribute = RowAttribute(m_kind);
    // Listeners hear nothing when Set reports false.
    if (rows.Set(*m_pTable, m_nRow, attribute, value))
        m_pTable->FireEventMiscTableDesign(rows.DesignEvent(attribute), m_nRow, CRect());
}

} // namespace ZelkorTable
