/*
 * Builds the objects of a data store kept in DBF files, either from the stored task folder or from
 * the database the caller passes in. Apart from creating the database itself, each method first
 * casts the generic database pointer to CFhDBFDatabase and gives null when that fails, so callers
 * must test the result. The task folder is the only state and goes into new databases; the other
 * methods work from their arguments alone.
 */
#include "report/factory/DBFBusinessFactory.h"

#include "report/database/FhDBFDatabase.h"
#include "report/model/DBFFloatTableLKXModel.h"
#include "report/model/DBFFloatTableModel.h"
#include "report/model/DBFTableModel.h"
#include "report/unit/DBFUnitManager.h"
#include "report/unit/DBFUnitSum.h"
#include "report/unit/UnitSorter.h"
#include "table/Properties.h"
#include "table/Table.h"

CBusinessFactory::~CBusinessFactory() = default;

// A std::string cannot be built from a null pointer, so a null folder becomes the empty string.
CDBFBusinessFactory::CDBFBusinessFactory(const char* taskFolder) : m_strTaskFolder(taskFolder ? taskFolder : "") {}

std::unique_ptr<CFhDatabase> CDBFBusinessFactory::NewFhDatabaseInstance(const char* name)
{
    return std::make_unique<CFhDBFDatabase>(m_strTaskFolder.c_str(), name ? name : "");
}

std::unique_ptr<ZelkorTable::TableModel> CDBFBusinessFactory::CreateTableModel(CTable* table, const CTaskTime* time,
                                                                               CFhDatabase* database,
                                                                               CurrencyConfiguration* currency,
                                                                               const Properties& properties)
{
    // The cast gives null for a null database as well as for one of another type. Both cases, and
    // a null table, therefore leave by the same null return before the table is used.
    auto* dbf = dynamic_cast<CFhDBFDatabase*>(database);
    TableDBFDatabase* set = dbf && table ? dbf->GetTableDatabase(table, time) : nullptr;
    if (!set)
        return nullptr;
    if (table->IsFloatTable()) {
        const Properties* own = table->GetProperties();
        // Both settings must agree, and their defaults differ: with neither set, the first counts
        // as true and the second as false, so the plain float model is chosen. A table without
        // properties also gets the plain model.
        const bool lkx = properties.GetBool("lkx.allowed", true) && own && own->GetBool("lkx.checked", false);
        std::unique_ptr<DBFFloatTableModel> model;
        if (lkx)
            model = std::make_unique<DBFFloatTableLKXModel>();
        else
            model = std::make_unique<DBFFloatTableModel>();
        // The float models take the whole file set, because they are initialised with more than
        // the main database that the fixed model below receives.
        model->Init(table, set, currency, properties);
        return model;
    }
    auto model = std::make_unique<DBFTableModel>();
    model->Init(table, set->GetMainDatabase(), currency, properties);
    return model;
}

std::unique_ptr<IUnitSum> CDBFBusinessFactory::CreateUnitSum(std::vector<CTable*> tables, CTaskTime* time,
                                                             CFhDatabase* database, IUnitTreeBuilder* builder,
                                                             const Properties& properties)
{
    auto* dbf = dynamic_cast<CFhDBFDatabase*>(database);
    if (!dbf)
        return nullptr;
    return std::make_unique<CDBFUnitSum>(std::move(tables), time, dbf, builder, properties);
}

std::unique_ptr<IUnitManager> CDBFBusinessFactory::CreateUnitManager(CTable* coverTable, CFhDatabase* database,
                                                                     DfCodeDef* codeDef)
{
    auto* dbf = dynamic_cast<CFhDBFDatabase*>(database);
    if (!dbf)
        return nullptr;
    return std::make_unique<CDBFUnitManager>(coverTable, dbf, codeDef);
}

std::unique_ptr<IUnitSorter> CDBFBusinessFactory::CreateUnitSorter(CFhDatabase* database, const char* fieldName,
                                                                   int ascending)
{
    auto* dbf = dynamic_cast<CFhDBFDatabase*>(database);
    // Each step passes null on to the next, so a wrong database type, a cover table that is not
    // open and a missing main file all end in the one test below.
    TableDBFDatabase* cover = dbf ? dbf->GetCoverTableDatabase() : nullptr;
    MnDatabase* file = cover ? cover->GetMainDatabase() : nullptr;
    if (!file)
        return nullptr;
    return std::make_unique<CDBFUnitSorter>(file, fieldName ? fieldName : "", ascending);
}
