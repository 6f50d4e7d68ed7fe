#include "common/config/Config.h"

void Config::Attach(const char* name)
{
    m_strFileName = name ? name : "";
    Load();
}

bool Config::Load()
{
    RemoveAll();
    return !m_strFileName.empty() && Properties::Load(m_strFileName.c_str());
}

bool Config::Save() const
{
    return !m_strFileName.empty() && Properties::Save(m_strFileName.c_str());
}
