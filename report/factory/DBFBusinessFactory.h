#pragma once

// The business factory over DBF files in a task folder. The databases it
// takes must be CFhDBFDatabase objects; any other gives no product.
//
// A table with float rows gets the LKX model when the task allows it (its
// setting "lkx.allowed", default true) and the table asks for it (its own
// "lkx.checked", default false), the plain float model otherwise; a table
// without float rows gets the fixed model over its own data table.

#include <string>

#include "report/factory/BusinessFactory.h"

class REPORT_API CDBFBusinessFactory : public CBusinessFactory {
public:
    explicit CDBFBusinessFactory(const char* taskFolder);

    std::unique_ptr<CFhDatabase> NewFhDatabaseInstance(const char* name) override;
    std::unique_ptr<ZelkorTable::TableModel> CreateTableModel(CTable* table, const CTaskTime* time,
                                                              CFhDatabase* database,
                                                              CurrencyConfiguration* currency,
                                                              const Properties& properties) override;
    std::unique_ptr<IUnitSum> CreateUnitSum(std::vector<CTable*> tables, CTaskTime* time, CFhDatabase* database,
                                            IUnitTreeBuilder* builder, const Properties& properties) override;
    std::unique_ptr<IUnitManager> CreateUnitManager(CTable* coverTable, CFhDatabase* database,
                                                    DfCodeDef* codeDef) override;
    std::unique_ptr<IUnitSorter> CreateUnitSorter(CFhDatabase* database, const char* fieldName,
                                                  int ascending) override;

    const std::string& GetTaskFolder() const { return m_strTaskFolder; }

private:
    std::string m_strTaskFolder;
};
