/*
 * Switches one descriptor bit, with execution and undo both going through Apply. The descriptor is
 * looked up anew each time instead of being kept as a pointer.
 */
#include "table/CommandRCFlag.h"

#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace ZelkorTable {

namespace {

ZmRC* FlagDescriptor(CTable* table, bool row, int line)
{
    if (!table)
        return nullptr;
    ZmRCArray& lines = row ? table->GetRowArray() : table->GetColArray();
    // A valid line runs from 0 to size - 1; others give null, which callers test.
    return line >= 0 && line < lines.GetSize() ? &lines[line] : nullptr;
}

} // namespace

CommandRCFlag::CommandRCFlag(CTable* table, bool row, int line, std::uint32_t flag, bool on)
    : m_pTable(table), m_bRow(row), m_nLine(line), m_nFlag(flag), m_bOn(on)
{
    // Without a descriptor the old bit stays false.
    if (const ZmRC* rc = FlagDescriptor(m_pTable, m_bRow, m_nLine))
        m_bOld = rc->GetAttribute(m_nFlag) != 0;
}

void CommandRCFlag::Execute()
{
    Apply(m_bOn);
}

void CommandRCFlag::Unexecute()
{
    Apply(m_bOld);
}

void CommandRCFlag::Apply(bool on)
{
    if (ZmRC* rc = FlagDescriptor(m_pTable, m_bRow, m_nLine))
        rc->SetAttribute(m_nFlag, on);
}

} // namespace ZelkorTable
