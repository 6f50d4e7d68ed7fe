#pragma once

// The cells that the audit message picked last names, per table, painted red
// on the screen by AuditCellRenderer. One registry per process; it never
// owns or reads a table it records: tables are compared by identity and
// each keeps an ordered set of cell keys (row x column count + column, the
// column count taken at the call, so a key follows the table's width).
//
// The task document empties the registry whenever its tables go (closing
// the task, reloading the book), since a new table at a reused address
// would otherwise inherit the old marks.

#include <map>
#include <set>

class CTable;

class AuditCellRegistry {
public:
    static AuditCellRegistry& GetInstance();

    AuditCellRegistry(const AuditCellRegistry&) = delete;
    AuditCellRegistry& operator=(const AuditCellRegistry&) = delete;
    ~AuditCellRegistry() { Clear(); }

    // Creates the table's entry when it has none; a key marked twice is
    // kept once.
    void MarkCell(const CTable* table, int row, int col);
    // Erases the key; the entry stays, even empty. No entry is created.
    void UnmarkCell(const CTable* table, int row, int col);
    bool IsCellMarked(const CTable* table, int row, int col) const;
    void RemoveTable(const CTable* table);
    void Clear() { m_marks.clear(); }

    bool HasEntry(const CTable* table) const { return m_marks.count(table) != 0; }
    bool IsEmpty() const { return m_marks.empty(); }
    static int CellKey(const CTable* table, int row, int col);

private:
    AuditCellRegistry() = default;
    std::map<const CTable*, std::set<int>> m_marks;
};
