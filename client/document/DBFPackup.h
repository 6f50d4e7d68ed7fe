#pragma once

// Keeps the tables of a period database in order: ReIndexTables rebuilds the
// index of every table's DBF and of its float-row DBFs (the task document
// runs it for the current period after an unclean end); PackTo rebuilds
// every table without the records of units that are gone from the cover
// table.

#include <set>
#include <string>
#include <vector>

#include "dbf/DbfExport.h"

DBF_NAMESPACE_BEGIN
class MnDatabase;
DBF_NAMESPACE_END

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

    // Table by table: the table's set is rebuilt in the work folder (which
    // is emptied first) with the records of the cover table's units, and
    // only when the whole set was written are its files put in place of the
    // old ones, as one step (FileSetSwap), so a table is never left half old
    // and half new, not even by a kill (the next open of the database
    // completes or rolls back what the kill cut short). 1 when every
    // table was packed; 0 at the first table that could not be, whose ID
    // GetFailedTableID then gives (the tables before it are packed).
    int PackTo(const CTaskTime* time, const std::string& workFolder);
    const std::string& GetFailedTableID() const { return m_strFailedTable; }

    // The unit codes of the cover table's records; false when it does not
    // open.
    bool CollectUnits(std::set<std::string>& units);
    // The records of the units from the table's set and its float-row sets
    // in source into those in target; false when a set does not open.
    bool CopyTable(CTable* table, const std::string& source, const std::string& target,
                   const std::set<std::string>& units);
    // Every record of the units, field by position.
    bool CopyUnitRecords(MnDatabase& source, MnDatabase& target, const std::set<std::string>& units);

private:
    CFhDBFDatabase* m_pDatabase;
    std::vector<CTable*> m_tables;
    std::string m_strFailedTable;
};
