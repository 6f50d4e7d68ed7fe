#pragma once

// What the task script engine asks of the data store while scripts run: the
// current unit, loading and saving it in the task's tables, and filling any
// table with the current unit's data of another period. The engine never
// owns its data source.

#include <string>
#include <vector>

#include "report/ReportExport.h"

class CTable;
class CTaskTime;
class CFhDatabase;
class CBusinessFactory;
class CurrencyConfiguration;
class Properties;

class REPORT_API CScriptDataSource {
public:
    virtual ~CScriptDataSource();

    // Closes first; keeps the list, the pointers (not owned), a copy of the
    // settings and a copy of the period.
    virtual void Init(const std::vector<CTable*>& tables, CBusinessFactory* factory, CFhDatabase* database,
                      CurrencyConfiguration* currency, const Properties& properties, const CTaskTime* time) = 0;
    // The current unit's code, valid until the unit changes: read per unit
    // by a query's fill.
    virtual const std::string& GetUnit() const = 0;
    // The data source's own copy; null before Init.
    virtual CTaskTime* GetTaskTime() const = 0;
    // Records the unit; nothing is loaded.
    virtual void SetUnit(const char* unit) = 0;
    // Records the unit and loads it into every table of the list that has a
    // model.
    virtual int LoadUnit(const char* unit) = 0;
    // A fill is about to load the units of the list one after the other
    // with LoadUnit (null: that walk is over). The list must stay as it is
    // until the walk is over; a walker that ends before its last unit ends
    // the walk itself. Loading other units meanwhile is allowed. Nothing by
    // default.
    virtual void SetUnitWalk(const std::vector<std::string>* units);
    // Gives the table the current unit's data of the period.
    virtual void LoadData(CTable* table, const CTaskTime* time) = 0;
    // Saves the current unit from every table of the list that has a model.
    virtual int Update() = 0;
    // Detaches and deletes the models LoadData made; forgets the tables, the
    // settings and the period. The unit stays.
    virtual void Close() = 0;

protected:
    CScriptDataSource() = default;
    CScriptDataSource(const CScriptDataSource&) = default;
    CScriptDataSource& operator=(const CScriptDataSource&) = default;
};
