#pragma once

// A named database of a task: the cover table once, and per period the data
// and float tables of the other report tables and the units' attachments.

#include <list>
#include <set>
#include <string>
#include <vector>

#include "report/ReportExport.h"

class CTable;
class CTaskTime;
class Properties;

class REPORT_API CFhDatabase {
public:
    virtual ~CFhDatabase();

    virtual std::string GetDBName() const = 0;
    // Makes the folders and tables of the period; tables[0] is the cover
    // table. 1 on success, 0 at the first failure.
    virtual int Create(const std::vector<CTable*>& tables, CTaskTime* time) = 0;
    // Removes the database folder with everything in it; 1 when it is gone,
    // 0 when something stays or the name would reach outside the task folder.
    virtual int Delete() = 0;
    virtual int OpenDatabase(const Properties& properties, std::vector<CTable*>& tables,
                             const CTaskTime* time) = 0;
    virtual int CloseDatabase() = 0;
    virtual int MakeSureDBCreated(std::vector<CTable*>& tables, CTaskTime* time) = 0;
    virtual void DeleteTableData(const char* unit, CTable* table, CTaskTime* time) = 0;
    virtual int SetUnitAttachment(const char* unit, CTaskTime* time, const char* zipFile) = 0;
    virtual std::set<CTable*> GetTablesHasData(const char* unit, CTaskTime* time,
                                               const std::vector<CTable*>& tables) = 0;
    virtual std::string GetUnitAttachment(const char* unit, CTaskTime* time) = 0;
    virtual void AppendFloatTable(CTable* table, const CTaskTime* time, const char* unit,
                                  const std::list<std::string>& sources) = 0;
    // The folder of the period's data; empty for a database that keeps no
    // folder per period.
    virtual std::string GetDBPathWithTime(const CTaskTime* /*time*/) const { return {}; }

protected:
    CFhDatabase() = default;
};
