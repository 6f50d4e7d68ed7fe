#pragma once

// The host's side of the query module: libKestrune.so opened with dlopen
// from the program's folder (or the library folder beside it), its contract
// version compared before any other call, the host parameter handed over,
// and query windows opened in a main window of the host.
//
// The parameter carries the shared connection of MysqlppConnectionManager,
// the core engine's dictionaries and units, a query-template factory over
// QUERY_TEMPLATE, and the context values "query" (true), "querytype" (the
// type asked for) and "Units" (the ids of every unit the user may see; none,
// after the error is shown, when the unit table cannot be read).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/query/KestruneHost.h"

class MySqlQueryTableFactory;
class QMainWindow;

namespace AssetHost {

// Where the host looks for a module's library: the program's folder, else
// the library folder beside it.
std::string ModuleLibraryPath(const std::string& fileName);
// Opens a module's library and compares the contract version its entry
// gives before anything else is called; null after "加载%s失败" (the
// library does not open, lacks the entry or was built for another
// version). The caller keeps the handle.
void* OpenModuleLibrary(const std::string& path, const char* versionEntry, int version);

class CAssetQueryParam : public MysqlKestruneParam {
public:
    CAssetQueryParam();
    ~CAssetQueryParam() override;
    CAssetQueryParam(const CAssetQueryParam&) = delete;
    CAssetQueryParam& operator=(const CAssetQueryParam&) = delete;

    // The context values, then every query parameter's value kept so far
    // under its name (except names of the three above).
    void GetContextProperties(IProperties* properties) override;
    IUnit* GetUnitManager() override;

    // A query was chosen: its parameters are read (in the order of the
    // module's grid) and each one not kept yet is kept with the value its
    // item shows first.
    void ChooseQuery(int queryId);
    // The user changed the parameter at `index` of the chosen query; an
    // index outside the list is ignored.
    void SetParameterValue(std::size_t index, const std::string& value);
    const std::map<std::string, std::string>& GetParameterValues() const { return m_values; }

    std::string m_strQueryType = "0";

private:
    std::unique_ptr<MySqlQueryTableFactory> m_pTemplates;
    std::vector<std::string> m_names;  // of the chosen query, by position
    std::map<std::string, std::string> m_values;
};

class CQueryModuleHost {
public:
    // The parameter's connection is the shared one: the connection manager
    // must be able to connect.
    explicit CQueryModuleHost(QMainWindow* mainWindow);
    ~CQueryModuleHost();
    CQueryModuleHost(const CQueryModuleHost&) = delete;
    CQueryModuleHost& operator=(const CQueryModuleHost&) = delete;

    // Where the host looks for the module.
    static std::string DefaultLibraryPath();

    // Opens the library and takes its template; false after "加载%s失败"
    // (a library that does not open, lacks an entry or was built for
    // another contract than `version`) or after the module's own message.
    bool Load(const std::string& path, int version = KESTRUNE_HOST_VERSION);
    // A query window for the query-setting type; false when none opened.
    bool OpenQueryWindow(const std::string& type);
    bool IsLoaded() const { return m_pTemplate != nullptr; }
    CAssetQueryParam& GetParam() { return m_param; }

private:
    CAssetQueryParam m_param;
    void* m_pLibrary = nullptr;
    IKestruneDocTemplate* m_pTemplate = nullptr;  // owned
};

}  // namespace AssetHost
