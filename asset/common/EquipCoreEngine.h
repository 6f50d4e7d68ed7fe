#pragma once

// The core engine of an asset program: the login user and date, the MySQL
// dictionaries, the script-engine factory of the asset tables, the unit
// manager and the per-user settings; Open also registers the table-form
// factories 0 (Table_TEMPLATE) and 3 (QUERY_TEMPLATE) and points the ID
// allocator at the one connection. Objects handed out by the getters stay
// the engine's.
//
// Per-user settings live in "user/<user>.properties" in the program folder.
// A user name that cannot be a file name there ("/", "\", "..", a control
// character, or empty) gets settings in memory only, so no name reaches
// outside that folder.

#include <memory>
#include <string>

#include "asset/common/CorvasseExport.h"

class CGetUniqueID;
class Config;
class IUnit;
class TableScriptEngineFactory;

namespace mysqlpp {
class Connection;
}

namespace ZelkorTable {
class Diction;
class DictionFactory;
}  // namespace ZelkorTable

namespace COMMON {

class CORVASSE_API CEquipCoreEngine {
public:
    ~CEquipCoreEngine();
    // The engine owns what it holds; nothing copies it.
    CEquipCoreEngine(const CEquipCoreEngine&) = delete;
    CEquipCoreEngine& operator=(const CEquipCoreEngine&) = delete;

    static CEquipCoreEngine* GetInstance();

    // 1 on success; 0 after a message when a step fails (the dictionaries
    // of an earlier Open stay when the new ones cannot be loaded).
    int Open(const char* user, const char* date);
    // Frees the dictionaries; 1.
    int Close();

    // The module's connection; throws mysqlpp::BadQuery when it cannot be
    // opened.
    mysqlpp::Connection* GetConnection();
    CGetUniqueID* GetUniqueIDCreator();
    // Null before Open and after Close.
    ZelkorTable::DictionFactory* GetDictFactory() const { return m_pDictFactory.get(); }
    // Only while the dictionaries are loaded.
    ZelkorTable::Diction* GetDiction(const char* name);
    TableScriptEngineFactory* GetScriptEngine() const { return m_pScriptFactory.get(); }
    // Null before Open.
    IUnit* GetUnitManager() const { return m_pUnitManager.get(); }
    std::string GetCurrentLoginUser() const { return m_strLoginUser; }
    std::string GetCurrentLoginDate() const { return m_strLoginDate; }

    // Empty when the key is absent or there are no per-user settings.
    std::string GetConfingString(const char* key) const;
    // Nothing without per-user settings. Otherwise the value is set and
    // the file written; when it cannot be written "保存文件%s失败!" is shown
    // with its path and the value is kept in memory.
    void SetConfingString(const char* key, const char* value);

    // Whether a user name can name a per-user settings file.
    static bool IsFileSafeUserName(const std::string& user);

private:
    CEquipCoreEngine();
    int OpenSteps(const char* user, const char* date);

    static std::unique_ptr<CEquipCoreEngine> _instance;

    std::unique_ptr<ZelkorTable::DictionFactory> m_pDictFactory;
    std::unique_ptr<TableScriptEngineFactory> m_pScriptFactory;
    std::unique_ptr<IUnit> m_pUnitManager;
    std::string m_strLoginUser;
    std::string m_strLoginDate;
    std::unique_ptr<Config> m_pUserConfig;
};

}  // namespace COMMON
