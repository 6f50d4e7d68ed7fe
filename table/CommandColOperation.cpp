/*
 * Undoable change of one column attribute, made through the column form of TableAxis. The
 * constructor reads the old value, so a command must be built before the change it describes.
 * Execution and undo share one path, Apply, and differ only in the value they hand it.
 */
#include "table/CommandColOperation.h"

#include "platform/types/Geometry.h"
#include "table/Table.h"
#include "table/TableAxis.h"

namespace ZelkorTable {

namespace {

TableAxis::Attribute ColAttribute(CommandColOperation::ACTION kind)
{
    switch (kind) {
    case CommandColOperation::WIDTH: return TableAxis::SIZE;
    case CommandColOperation::EMPTY: return TableAxis::EMPTY;
    case CommandColOperation::HIDE: return TableAxis::HIDE;
    case CommandColOperation::SPLIT_PAGE: return TableAxis::SPLIT_PAGE;
    case CommandColOperation::JOIN_PAGE: return TableAxis::JOIN_PAGE;
    }
    // Reached only by a value outside the enum.
    return TableAxis::NO_ATTRIBUTE;
}

} // namespace

CommandColOperation::CommandColOperation(CTable* table, int col, int value, ACTION kind)
    : m_pTable(table), m_nCol(col), m_nNewValue(value), m_kind(kind)
{
    const TableAxis columns = TableAxis::Columns();
    m_nOldValue = columns.Get(*m_pTable, col, ColAttribute(kind));
    // Read now, because the first execution already overwrites these bits.
    if (m_kind == EMPTY)
        m_storeBits = columns.StoreBits(*m_pTable, col);
}

std::string CommandColOperation::Name() const
{
    switch (m_kind) {
    case WIDTH: return "设置列宽";
    case EMPTY: return "设置逻辑列";
    case HIDE: return "隐藏列";
    // The two page marks end here and have an empty name.
    default: return {};
    }
}

void CommandColOperation::Execute()
{
    Apply(m_nNewValue);
}

void CommandColOperation::Unexecute()
{
    // The toggle has to run first, since it would overwrite store bits restored before it.
    Apply(m_nOldValue);
    // The toggle stores every cell of a column made non-empty (in a
    // non-empty row) and unstores every cell of a column made empty; give
    // each cell the store bit it had.
    if (m_kind == EMPTY)
        TableAxis::Columns().RestoreStoreBits(*m_pTable, m_nCol, m_storeBits);
}

void CommandColOperation::Apply(int value)
{
    const TableAxis columns = TableAxis::Columns();
    const TableAxis::Attribute attribute = ColAttribute(m_kind);
    // Listeners hear nothing when Set reports false.
    if (columns.Set(*m_pTable, m_nCol, attribute, value))
        m_pTable->FireEventMiscTableDesign(columns.DesignEvent(attribute), m_nCol, CRect());
}

} // namespace ZelkorTable
