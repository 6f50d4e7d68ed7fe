#pragma once

// A task table as a script object: everything of CScriptTable, and
//
//   month(n)     the table object of the same table n months from this
//                object's period, filled with the current unit's data of
//                that period (the object itself for the same period)
//   exist()      whether the database holds the current unit's data of this
//                table in this object's period
//   unitid       on the cover table: the current unit's key
//   parentunit   on the cover table: that unit's parent key
//
// Objects that month hands out are made once per period and kept by the
// object that made them, with their copy of the table; both go with the
// engine's context. A copy reads through the handle sets of the task table
// it was copied from (CFhDBFDatabase::SetReadThrough; opened for the period
// when missing), never through sets of its own, so no handle set of the
// database is keyed by a table that dies with the context.
//
// The data source and the database must outlive the engine's context:
// dropping a copy lets the data source drop the copy's model (LoadData
// without a period) and ends the copy's reading through.

#include <map>
#include <memory>
#include <string>

#include "report/ReportExport.h"
#include "script/ScriptTable.h"

class CFhDatabase;
class CFhDBFDatabase;
class CScriptDataSource;
class CTaskTime;
class IUnitManager;

class REPORT_API CScriptFhTable : public CScriptTable {
public:
    // The period is taken over (may be null); the data source is not owned.
    CScriptFhTable(CTable* table, std::unique_ptr<CTaskTime> period, CScriptDataSource* dataSource);
    ~CScriptFhTable() override;

    void setUnitManger(IUnitManager* manager) { m_pUnitManager = manager; }
    void setFhDatabase(CFhDatabase* database) { m_pDatabase = database; }
    CScriptDataSource* getScriptDS() const { return m_pDataSource; }
    IUnitManager* getUnitManager() const { return m_pUnitManager; }
    CFhDatabase* getFhDatabase() const { return m_pDatabase; }
    CTaskTime* getTaskTime() const { return m_pTaskTime.get(); }

    bool declareMethods(JSContext* cx, JSObject* obj) override;

    virtual int month(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int exist(JSContext* cx, JSObject* obj, ScriptArgs& args);

    static int stub_month(JSContext* cx, JSObject* obj, ScriptArgs& args);
    static int stub_exist(JSContext* cx, JSObject* obj, ScriptArgs& args);

private:
    // The period n months from this object's; null after reporting a
    // period out of range.
    std::unique_ptr<CTaskTime> MonthTarget(JSContext* cx, int n) const;
    // Makes, registers and keeps the table object of the period.
    bool MakeMonthObject(JSContext* cx, JSObject* obj, const std::string& key, std::unique_ptr<CTaskTime> period);

    // The task table and the database a copy for another period is read
    // through: this object's own for a task table, the maker's for a copy.
    CTable* m_pSourceTable;
    CFhDatabase* m_pSourceDatabase = nullptr;

    // A copy of the table for another period, and the database it reads
    // through (null: none).
    struct MonthCopy {
        std::unique_ptr<CTable> table;
        CFhDBFDatabase* database = nullptr;
    };

    // The copies, by the period's string form.
    std::map<std::string, MonthCopy> m_tables;
    CScriptDataSource* m_pDataSource;
    std::unique_ptr<CTaskTime> m_pTaskTime;
    // Their table objects, by the same key; the engine's.
    std::map<std::string, CScriptFhTable*> m_objects;
    IUnitManager* m_pUnitManager = nullptr;
    CFhDatabase* m_pDatabase = nullptr;
    // Offsets month was called with, to the key of their period ("" for
    // this object's own period).
    std::map<int, std::string> m_offsets;
};
