/*
 * Saves a settings file and, when that fails, shows an error box before returning false to the
 * caller.
 */
#include "client/document/settings/SettingsFile.h"

#include "common/config/Config.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

bool SaveSettingsFile(const Config& settings)
{
    if (settings.SavePrivate())
        return true;
    MessageBox(Format("保存文件%s失败!", settings.GetFileName().c_str()), {}, MB_OK | MB_ICONERROR);
    return false;
}
