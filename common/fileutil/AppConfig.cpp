/*
 * Loads the application settings into the caller's Config, dropping the entries it held; null is
 * ignored.
 */
#include "common/fileutil/FileUtil.h"

#include "common/config/Config.h"
#include "platform/fs/SettingsFolder.h"

void GetAppConfig(Config* settings)
{
    if (!settings)
        return;
    settings->Attach((Path::SettingsFolder() + "/config.properties").c_str());
}
