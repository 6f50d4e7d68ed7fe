#pragma once

// The script data source over a period database and the business factory.
// A table given to LoadData gets a model of its own for the asked period;
// asked again for another period, that model is replaced by one of the new
// period. The models it made live until Close, so the tables that carry them
// must outlive that call.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/factory/ScriptDataSource.h"
#include "table/Properties.h"

namespace ZelkorTable {
class TableModel;
}
struct ModelUnitWalk;

class REPORT_API CDBFScriptDataSource : public CScriptDataSource {
public:
    CDBFScriptDataSource();
    ~CDBFScriptDataSource() override;
    // The models belong to one data source only.
    CDBFScriptDataSource(const CDBFScriptDataSource&) = delete;
    CDBFScriptDataSource& operator=(const CDBFScriptDataSource&) = delete;

    void Init(const std::vector<CTable*>& tables, CBusinessFactory* factory, CFhDatabase* database,
              CurrencyConfiguration* currency, const Properties& properties, const CTaskTime* time) override;
    const std::string& GetUnit() const override { return m_strUnit; }
    CTaskTime* GetTaskTime() const override { return m_pTime.get(); }
    void SetUnit(const char* unit) override;
    // The models of the list's tables are given the walk (ModelUnitWalk),
    // and each LoadUnit tells them where the unit stands in it. Close ends
    // the walk.
    void SetUnitWalk(const std::vector<std::string>* units) override;
    // Returns 1.
    int LoadUnit(const char* unit) override;
    // A period not open is opened for this one table; when it cannot be, the
    // table is left without a model and with an empty data area.
    void LoadData(CTable* table, const CTaskTime* time) override;
    // Every model saves; 1 when all did, 0 when any failed.
    int Update() override;
    void Close() override;

private:
    struct LoadedModel {
        std::unique_ptr<ZelkorTable::TableModel> model;
        std::string period;  // the string form of the period it reads
    };

    void DropModel(CTable* table);
    void EndUnitWalk();

    std::vector<CTable*> m_tables;
    CBusinessFactory* m_pFactory = nullptr;
    CFhDatabase* m_pDatabase = nullptr;
    CurrencyConfiguration* m_pCurrency = nullptr;
    Properties m_properties;
    std::string m_strUnit;
    std::unique_ptr<CTaskTime> m_pTime;
    std::map<CTable*, LoadedModel> m_models;
    // SetUnitWalk: the walk, and the place of the unit the list has next.
    std::shared_ptr<ModelUnitWalk> m_walk;
    std::size_t m_nWalkNext = 0;
};
