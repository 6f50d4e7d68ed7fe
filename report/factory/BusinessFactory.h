#pragma once

// Where the rest of the system obtains the objects of the data store: the
// period database of a task, the model of each report table, the unit
// manager, the unit sums and the unit sorter. Every product is new and
// belongs to the caller; the factory keeps no reference to it and does no
// I/O of its own.

#include <memory>
#include <vector>

#include "report/ReportExport.h"

class CTable;
class CTaskTime;
class CFhDatabase;
class CurrencyConfiguration;
class DfCodeDef;
class IUnitManager;
class IUnitSorter;
class IUnitSum;
class IUnitTreeBuilder;
class Properties;

namespace ZelkorTable {
class TableModel;
}

class REPORT_API CBusinessFactory {
public:
    virtual ~CBusinessFactory();

    // A database of the task by its name; nothing is opened or created.
    virtual std::unique_ptr<CFhDatabase> NewFhDatabaseInstance(const char* name) = 0;
    // The model of one table in one period, initialised but not attached to
    // the table (the caller does that). Null when the table is not open in
    // the period. The properties are the task's settings.
    virtual std::unique_ptr<ZelkorTable::TableModel> CreateTableModel(CTable* table, const CTaskTime* time,
                                                                      CFhDatabase* database,
                                                                      CurrencyConfiguration* currency,
                                                                      const Properties& properties) = 0;
    virtual std::unique_ptr<IUnitSum> CreateUnitSum(std::vector<CTable*> tables, CTaskTime* time,
                                                    CFhDatabase* database, IUnitTreeBuilder* builder,
                                                    const Properties& properties) = 0;
    virtual std::unique_ptr<IUnitManager> CreateUnitManager(CTable* coverTable, CFhDatabase* database,
                                                            DfCodeDef* codeDef) = 0;
    // Orders units by a cover-table field; null while the cover table is
    // not open.
    virtual std::unique_ptr<IUnitSorter> CreateUnitSorter(CFhDatabase* database, const char* fieldName,
                                                          int ascending) = 0;

protected:
    CBusinessFactory() = default;
    CBusinessFactory(const CBusinessFactory&) = default;
    CBusinessFactory& operator=(const CBusinessFactory&) = default;
};
