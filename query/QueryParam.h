#pragma once

// The query module's environment: what its documents, views and dialogs
// need to know about the one task they work on. A plain holder: it owns
// none of the objects it points to (the task loader of the design document
// that loaded last does, or the client), computes and checks nothing.
// Getters give null, empty texts or an empty list before a task is loaded,
// and again after the loader that owned an object let it go (the loader
// resets what pointed at it).

#include <string>
#include <vector>

#include "query/QueryExport.h"
#include "table/xml/TaskScript.h"

class CBusinessFactory;
class CFhDatabase;
class CTable;
class CTaskTime;
class CTaskTimeManager;
class DfFhTaskInfo;
class IScript;
class IUnitManager;
class QMainWindow;

namespace ZelkorTable {
class DictionFactory;
}

namespace Query {
class IQueryHost;
}

class QUERY_API CQueryParam {
public:
    CQueryParam();
    CQueryParam(const CQueryParam& other);
    CQueryParam& operator=(const CQueryParam& other);
    virtual ~CQueryParam();

    // The template root with its trailing "/".
    virtual void SetRootDir(const char* dir);
    virtual std::string GetRootDir() const;
    // A copy: changing it leaves the environment as it was.
    virtual std::vector<CTable*> GetTables() const;
    virtual void SetTables(const std::vector<CTable*>& tables);
    virtual ZelkorTable::DictionFactory* GetDictFactory() const;
    virtual void SetDictFactory(ZelkorTable::DictionFactory* factory);
    // Copy a suite into the held one, and the held one into the given one.
    virtual void SetScript(IScript* script);
    virtual void GetScript(IScript* script);
    virtual IUnitManager* GetUnitManager() const;
    virtual void SetUnitManager(IUnitManager* units);
    virtual CBusinessFactory* GetBusinessFactory() const;
    virtual void SetBusinessFactory(CBusinessFactory* factory);
    virtual CFhDatabase* GetFhDatabase() const;
    virtual void SetFhDatabase(CFhDatabase* database);
    virtual void SetCurTaskTime(CTaskTime* time);
    virtual CTaskTime* GetCurTaskTime() const;
    virtual void SetTaskTimeManager(CTaskTimeManager* manager);
    virtual CTaskTimeManager* GetTaskTimeManager() const;
    // The client's main window stands for the toolkit's command bars: the
    // module finds its toolbars and controls there.
    virtual QMainWindow* GetCommandBars() const;
    virtual void SetCommandBars(QMainWindow* bars);
    virtual void SetTaskInfo(DfFhTaskInfo* info);
    virtual DfFhTaskInfo* GetTaskInfo();
    virtual void SetTaskPath(const char* path);
    virtual std::string GetTaskPath();
    virtual void SetDBName(const char* name);
    virtual std::string GetDBName();
    // The program's main frame, through which a run gets its result window
    // (not owned; null lets go).
    virtual void SetHost(Query::IQueryHost* host);
    virtual Query::IQueryHost* GetHost() const;

private:
    std::string m_strRootDir;
    std::string m_strTaskPath;
    std::string m_strDBName;
    ZelkorTable::DictionFactory* m_pDictFactory = nullptr;
    IUnitManager* m_pUnitManager = nullptr;
    CBusinessFactory* m_pBusinessFactory = nullptr;
    CFhDatabase* m_pDatabase = nullptr;
    QMainWindow* m_pCommandBars = nullptr;
    std::vector<CTable*> m_tables;
    CTaskScript m_script;
    CTaskTime* m_pCurTaskTime = nullptr;
    CTaskTimeManager* m_pTaskTimeManager = nullptr;
    DfFhTaskInfo* m_pTaskInfo = nullptr;
    Query::IQueryHost* m_pHost = nullptr;
};

// The one environment of the process, made before any entry point can be
// called and freed when the module's statics go.
extern QUERY_API CQueryParam* g_pQueryParam;
