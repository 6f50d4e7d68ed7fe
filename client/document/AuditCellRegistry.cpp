/*
 * Keeps the marks of all tables in one map that marking, unmarking and lookup share, with CellKey
 * turning a position into the number stored.
 */
#include "client/document/AuditCellRegistry.h"

#include "table/Table.h"

AuditCellRegistry& AuditCellRegistry::GetInstance()
{
    static AuditCellRegistry registry;
    return registry;
}

// In a table of 10 columns, row 2 and column 3 give 23.
int AuditCellRegistry::CellKey(const CTable* table, int row, int col)
{
    const long long key = static_cast<long long>(row) * table->GetColumnCount() + col;
    return static_cast<int>(key);
}

void AuditCellRegistry::MarkCell(const CTable* table, int row, int col)
{
    if (table)
        m_marks[table].insert(CellKey(table, row, col));
}

void AuditCellRegistry::UnmarkCell(const CTable* table, int row, int col)
{
    const auto found = m_marks.find(table);
    if (found != m_marks.end())
        found->second.erase(CellKey(table, row, col));
}

bool AuditCellRegistry::IsCellMarked(const CTable* table, int row, int col) const
{
    const auto found = m_marks.find(table);
    // A null table is never found, since MarkCell refuses it, so CellKey, which reads the table,
    // is not reached.
    return found != m_marks.end() && found->second.count(CellKey(table, row, col)) != 0;
}

void AuditCellRegistry::RemoveTable(const CTable* table)
{
    m_marks.erase(table);
}
