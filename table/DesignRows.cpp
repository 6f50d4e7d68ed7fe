/*
 * Switches a table's design mode for a scope, and finds the first float template row from the row
 * descriptors without switching.
 */
#include "table/DesignRows.h"

#include <algorithm>

#include "table/Table.h"
#include "table/ZmRCArray.h"

DesignModeGuard::DesignModeGuard(CTable& table, bool design) : m_table(table), m_bDesign(table.IsDesignMode())
{
    m_table.SetDesignMode(design);
}

DesignModeGuard::~DesignModeGuard()
{
    m_table.SetDesignMode(m_bDesign);
}

int FirstFloatTemplRow(const CTable& table)
{
    const ZmRCArray& rows = table.GetRowArray();
    // The smaller count keeps the index within the row array.
    const int count = std::min(table.GetInnerRowCount(), rows.GetSize());
    for (int row = 0; row < count; ++row)
        if (rows.GetAt(row).IsFloatTempl())
            return row;
    return -1;
}
