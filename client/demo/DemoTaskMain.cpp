// Makes the demo task of a settings folder (QUARNE_HOME) for scripts/run:
// what is missing of "<settings folder>/demo/", and the recent-file entry
// that reopens it after the login.

#include <cstdio>
#include <string>

#include "client/demo/DemoTask.h"
#include "platform/fs/SettingsFolder.h"

int main()
{
    const std::string folder = Path::SettingsFolder();
    if (folder.empty() || !Path::CreateSettingsFolder(folder)) {
        std::fprintf(stderr, "cannot make the settings folder %s\n", folder.c_str());
        return 1;
    }
    std::string error;
    if (!QuarneDemo::MakeDemoTask(folder, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
