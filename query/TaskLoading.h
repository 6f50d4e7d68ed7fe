#pragma once

// A query design document's own copy of the task: the definition, the
// table book with its dictionaries, the code definition, the folder's
// settings, the current formula set and period, and, once the database of
// that period is open, a model per table, the unit manager, the script data
// source and the task script engine over them. Loading fills the query
// environment (g_pQueryParam) and makes the query folders.
//
// Every object the loader holds is its own. Before it deletes or replaces
// one, it clears the environment's members that point at it, so the
// environment never hands out a freed object. A loader moves, never copies.

#include <memory>
#include <string>
#include <vector>

#include "query/QueryExport.h"
#include "report/ui/LoadTableData.h"

class CBusinessFactory;
class Config;
class DfCodeDef;
class DfFhTaskInfo;
class CFhDatabase;
class CScriptDataSource;
class CScriptEngine;
class CScriptFhHelper;
class CTable;
class CTaskScript;
class CTaskTime;
class CTaskTimeManager;
class IUnitManager;

namespace ZelkorTable {
class DictionFactory;
class TableModel;
} // namespace ZelkorTable

class QUERY_API CTaskLoading : public ILoadTableData {
public:
    CTaskLoading();
    ~CTaskLoading() override;
    CTaskLoading(const CTaskLoading&) = delete;
    CTaskLoading& operator=(const CTaskLoading&) = delete;
    // Everything the loader owns lives on the heap, so the objects that the
    // environment and the engine point at stay where they are.
    CTaskLoading(CTaskLoading&& other) noexcept;
    CTaskLoading& operator=(CTaskLoading&& other) noexcept;

    // Opens the database of the current period and everything built on it;
    // true when open. False, with nothing opened or created, for a task
    // without tables or without a period.
    bool OpenDatabase() override;
    // The result of closing the database, or true when there is none.
    bool CloseDatabase() override;
    // False when the database is not open; else every table's model loads
    // the unit and the tables are marked unmodified.
    bool LoadAllTableData(const char* unitCode) override;
    bool ClearAllTableData() override;

    // Loads the task of the task file (the definition and the book beside
    // it are found ignoring case) and prepares, unopened, the database of
    // that name; a book that does not parse leaves the task without tables.
    // Creates the query folder and the template root. True.
    virtual bool LoadTask(const char* taskPath, const char* dbName);
    // Makes the period current and reopens the database. The loader takes
    // ownership of the period unless it is the current one already.
    virtual void SwitchTaskTime(CTaskTime* time);
    virtual bool IsDBOpened() const { return m_bOpened; }

    // The task script engine; null before the first open.
    CScriptEngine* GetScriptEngine() const;
    CScriptDataSource* GetDataSource() const { return m_pDataSource.get(); }
    const std::vector<CTable*>& GetTables() const { return m_tables; }
    IUnitManager* GetUnitManager() const { return m_pUnitManager.get(); }
    CTaskTime* GetCurTaskTime() const { return m_pCurTaskTime.get(); }
    CTaskScript* GetTaskScript() const { return m_pScript.get(); }
    CFhDatabase* GetFhDatabase() const { return m_pDatabase.get(); }
    CTaskTimeManager* GetTaskTimeManager() const { return m_pTimeManager.get(); }
    DfFhTaskInfo* GetTaskInfo() const { return m_pTaskInfo.get(); }
    ZelkorTable::DictionFactory* GetDictFactory() const { return m_pDictFactory.get(); }
    // The template root made by the last LoadTask, with its trailing "/".
    const std::string& GetRootDir() const { return m_strRootDir; }

    // Points the environment at this loader's objects again (task info,
    // business factory, period and manager, tables, dictionaries, a copy of
    // the suite, database, unit manager and root dir), as a design window
    // does when it becomes active after another one.
    void StoreInEnvironment() const;

    static const char* const DF_FTK_EXT;  // ".kvt", the task definition
    static const char* const DF_TSK_EXT;  // ".tsk", the table book
    static const char* const DF_ATK_EXT;  // ".atk", the code definition

protected:
    // Reads the table book; 1.
    int LoadTaskParam(const std::string& bookPath);
    // The path with the extension of its file name replaced (a name without
    // a dot gets it appended; a dot in a folder name is no extension).
    static std::string GetFileName(const std::string& path, const std::string& extension);

private:
    void DeleteTables();
    // The destructor's work: everything closed and freed.
    void Release();
    void MoveFrom(CTaskLoading& other) noexcept;
    // Clears the environment's members that point at the object.
    static void ForgetInEnvironment(const void* object);

    std::unique_ptr<DfCodeDef> m_pCodeDef;
    std::unique_ptr<ZelkorTable::DictionFactory> m_pDictFactory;
    std::unique_ptr<IUnitManager> m_pUnitManager;
    std::unique_ptr<CBusinessFactory> m_pBusinessFactory;
    std::unique_ptr<CFhDatabase> m_pDatabase;
    std::vector<std::unique_ptr<CTable>> m_ownedTables;
    std::vector<CTable*> m_tables;  // the same tables, in book order
    std::unique_ptr<CTaskScript> m_pScript;
    std::unique_ptr<CTaskTimeManager> m_pTimeManager;
    std::unique_ptr<CTaskTime> m_pCurTaskTime;
    std::unique_ptr<Config> m_pConfig;
    std::unique_ptr<DfFhTaskInfo> m_pTaskInfo;
    std::vector<std::unique_ptr<ZelkorTable::TableModel>> m_models;
    std::unique_ptr<CScriptFhHelper> m_pHelper;
    std::unique_ptr<CScriptDataSource> m_pDataSource;
    std::string m_strRootDir;
    bool m_bOpened = false;
};
