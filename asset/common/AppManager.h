#pragma once

// The application manager of an asset program: the program folder, the
// settings of the asset category the program was started for and its
// module number. The program folder is the settings folder beside the
// program (Path::SettingsFolder, which QUARNE_HOME overrides), so a whole
// asset program runs in a folder of its own: the category files are
// "config/<file>" there, the per-user settings "user/<user>.properties".

#include <memory>
#include <string>

#include "asset/common/CorvasseExport.h"
#include "common/config/Config.h"

class CORVASSE_API CAppManager {
public:
    ~CAppManager();
    CAppManager(const CAppManager&) = default;
    CAppManager& operator=(const CAppManager&) = default;

    static CAppManager* GetInstance();

    // Binds the category settings to "config/<fileName>" in the program
    // folder and loads them; a missing file leaves them empty.
    void Init(const std::string& fileName, int module);
    // The program folder, ending in "/".
    std::string GetAppPath();
    // The category settings themselves.
    Config* GetDBConfig() { return &m_config; }
    // The key's value; empty when the key is absent.
    std::string GetString(const std::string& key) const;
    int GetCurModule() const { return m_nModule; }

private:
    CAppManager();
    static std::unique_ptr<CAppManager> _instance;

    std::string m_strFileName;
    Config m_config;
    std::string m_strAppPath;
    int m_nModule = 0;
};
