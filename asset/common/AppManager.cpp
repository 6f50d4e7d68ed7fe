/*
 * Keeps one manager for the whole process, made on first use, which resolves the program folder
 * and answers lookups from the settings that Init attached.
 */
#include "asset/common/AppManager.h"

#include "platform/fs/SettingsFolder.h"

std::unique_ptr<CAppManager> CAppManager::_instance;

CAppManager::CAppManager() = default;
CAppManager::~CAppManager() = default;

CAppManager* CAppManager::GetInstance()
{
    if (!_instance)
        _instance.reset(new CAppManager());
    return _instance.get();
}

void CAppManager::Init(const std::string& fileName, int module)
{
    m_strFileName = fileName;
    m_nModule = module;
    // Asked afresh: the settings folder may have been named since.
    m_strAppPath.clear();
    // GetAppPath refills the cache just cleared, so the folder found here is kept until the next
    // Init.
    m_config.Attach((GetAppPath() + "config/" + fileName).c_str());
}

std::string CAppManager::GetAppPath()
{
    if (m_strAppPath.empty())
        m_strAppPath = Path::SettingsFolder() + "/";
    return m_strAppPath;
}

std::string CAppManager::GetString(const std::string& key) const
{
    return m_config.GetString(key, "");
}
