/*
 * Re-indexes the tables of a period database one after another, each followed by its float-row
 * DBFs in the same folder. ReIndexTables chooses the folder and ReIndexOneTable does the file
 * work. The caller is told of no failure.
 */
#include "client/document/DBFPackup.h"

#include <string>

#include "dbf/Database.h"
#include "platform/fs/FileException.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/FloatRegions.h"
#include "table/Table.h"

namespace {

// Opens, re-indexes and closes one keyed table; false when it does not open.
bool ReIndexOneTable(const std::string& folder, const std::string& name)
{
    // Open fails either by returning false or by throwing FileException; both end as false here.
    // True only says that the table opened, since the results of ReIndex and Close are dropped.
    MnDatabase file;
    try {
        if (!file.Open(folder.c_str(), name.c_str()))
            return false;
    } catch (const FileException&) {
        return false;
    }
    (void)file.ReIndex();
    (void)file.Close();
    return true;
}

}  // namespace

CDBFPackup::CDBFPackup(CFhDBFDatabase* database, const std::vector<CTable*>& tables)
    : m_pDatabase(database), m_tables(tables)
{
}

void CDBFPackup::ReIndexTables(const CTaskTime* time)
{
    if (!m_pDatabase || !m_pDatabase->IsInsideTaskFolder(time))
        return;
    const std::string root = m_pDatabase->GetDBRootPath();
    const std::string period = time ? m_pDatabase->GetDBPathWithTime(time) : root;
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        CTable* table = m_tables[i];
        const std::string& folder = i == 0 ? root : period;
        if (!ReIndexOneTable(folder, table->GetTableID()))
            continue;
        // A float-row DBF that does not open is passed over and the rest still get their turn.
        for (const FloatRegion& region : FloatRegions(table))
            (void)ReIndexOneTable(folder, region.name);
    }
}
