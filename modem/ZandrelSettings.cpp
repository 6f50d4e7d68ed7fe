/*
 * Turns config.properties into a save folder and four device paths, putting a default in place of
 * values that are missing or cannot be used. LoadZandrelSettings reads the values and lets
 * SaveFolderOf settle the folder; creating it is a separate step, MakeSaveFolder.
 */
#include "modem/ZandrelSettings.h"

#include <cerrno>
#include <sys/stat.h>

#include "common/config/Config.h"

namespace {

const char kDefaultSaveDir[] = "传输文件目录";

bool PlainRelative(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return false;
    std::size_t from = 0;
    // Runs while from <= size so that the empty part after a trailing slash is seen too: "a/" is
    // refused at its second part, as "a//b" and "a/../b" are.
    while (from <= path.size()) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos)
            to = path.size();
        const std::string part = path.substr(from, to - from);
        if (part.empty() || part == "." || part == "..")
            return false;
        from = to + 1;
    }
    return true;
}

}  // namespace

std::string SaveFolderOf(const std::string& settingsFolder, const std::string& savedir)
{
    if (!savedir.empty() && savedir[0] == '/')
        return savedir;
    return settingsFolder + "/" + (PlainRelative(savedir) ? savedir : std::string(kDefaultSaveDir));
}

ZandrelSettings LoadZandrelSettings(const std::string& settingsFolder)
{
    Config config;
    config.Attach((settingsFolder + "/config.properties").c_str());
    ZandrelSettings settings;
    settings.saveFolder = SaveFolderOf(settingsFolder, config.GetString("savedir", kDefaultSaveDir));
    for (int i = 0; i < 4; ++i) {
        const std::string fallback = "/dev/ttyS" + std::to_string(i);
        settings.devices[i] = config.GetString("port.COM" + std::to_string(i + 1), fallback.c_str());
        // A key that is present but empty gets the default as well, so COM1 falls back to
        // /dev/ttyS0 and COM4 to /dev/ttyS3.
        if (settings.devices[i].empty())
            settings.devices[i] = fallback;
    }
    return settings;
}

bool MakeSaveFolder(const std::string& folder)
{
    // Starts at 1 to pass over a leading slash: "/a/b" makes "/a", then "/a/b".
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string step = folder.substr(0, at);
        if (mkdir(step.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info {};
    // EEXIST is also what mkdir reports for a plain file of that name, so the end result is
    // checked to be a directory.
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
