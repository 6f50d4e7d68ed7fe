/*
 * Picks the settings folder from the environment and the executable's place, and creates it on
 * request. SettingsFolder tries its sources in a fixed order and returns the first that fits,
 * without creating anything.
 */
#include "platform/fs/SettingsFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Path {
namespace {

std::string ExecutablePath()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string WithoutTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}  // namespace

std::string ProgramFolder()
{
    const std::string exe = ExecutablePath();
    const std::size_t slash = exe.rfind('/');
    // "/opt/app/prog" gives "/opt/app", while "/prog" gives "/" rather than an empty text, which
    // would mean not found.
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string SettingsFolder()
{
    if (const char* home = std::getenv("QUARNE_HOME"); home && *home)
        return WithoutTrailingSlash(home);
    const std::string program = ProgramFolder();
    if (!program.empty() && ::access(program.c_str(), W_OK) == 0)
        return program;
    std::string base;
    // A relative value is ignored and HOME is tried next.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = "/tmp";
    const std::string exe = ExecutablePath();
    // With an empty exe, rfind gives npos and adding 1 wraps to 0, so the name is empty and the
    // fixed one is used.
    const std::string name = exe.substr(exe.rfind('/') + 1);
    return WithoutTrailingSlash(base) + "/" + (name.empty() ? std::string("quarne") : name);
}

bool CreateSettingsFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    fs::create_directories(folder, ec);
    if (ec)
        return false;
    // Only the last folder gets this mode, and only when it was missing.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return fs::is_directory(folder, ec);
}

}  // namespace Path
