#pragma once

// Keeps the tables of a period database in order: ReIndexTables rebuilds the
// index of every table's DBF and of its float-row DBFs. The task document
// runs it for the current period after an unclean end.

#include <vector>

class CFhDBFDatabase;
class CTable;
class CTaskTime;

class CDBFPackup {
public:
    // The database is not owned; the list is copied, its first table the
    // cover table.
    CDBFPackup(CFhDBFDatabase* database, const std::vector<CTable*>& tables);
    virtual ~CDBFPackup() = default;

    // The cover table in the database root, the others in the period's
    // folder (every table in the root without a period). A table whose own
    // DBF does not open is skipped with its float-row DBFs.
    void ReIndexTables(const CTaskTime* time);

private:
    CFhDBFDatabase* m_pDatabase;
    std::vector<CTable*> m_tables;
};
