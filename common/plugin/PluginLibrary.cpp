/*
 * Resolves plug-in names against one process-wide folder and ties a dlopen handle to the life of
 * its object. Load builds the path and goes through Open, which leaves a reason in m_error on
 * failure; Load then reports the details on stderr and a short text to the user. Pointers got from
 * Symbol must not be used after the next Open, Close or destruction.
 */
#include "common/plugin/PluginLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/fs/SettingsFolder.h"
#include "platform/ui/MessageSink.h"

namespace ZvPlugin {

namespace {

std::string& FolderOverride()
{
    static std::string folder;
    return folder;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void SetPluginFolder(const std::string& folder)
{
    std::string value = folder;
    // The size test keeps a lone "/" as the root folder; "/opt/x//" becomes "/opt/x".
    while (value.size() > 1 && value.back() == '/')
        value.pop_back();
    FolderOverride() = value;
}

std::string GetPluginFolder()
{
    return FolderOverride().empty() ? Path::ProgramFolder() : FolderOverride();
}

std::string PluginPath(const std::string& fileName)
{
    return GetPluginFolder() + "/" + fileName;
}

bool PluginExists(const std::string& fileName)
{
    return IsRegularFile(PluginPath(fileName));
}

std::string LoadFailureText(const std::string& fileName)
{
    const bool oldWording = fileName == "libRavmuth.so" || fileName == "libBrackmere.so";
    return (oldWording ? "加在" : "加载") + fileName + "失败";
}

CPluginLibrary::~CPluginLibrary()
{
    Close();
}

bool CPluginLibrary::Open(const std::string& path)
{
    // Closing first means that a failed Open leaves no library open, not the previous one.
    Close();
    m_error.clear();
    // dlopen would take a folder or a missing file only to fail with a
    // reason about ELF headers; say what it is instead.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        m_error = path + ": no such file";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        m_error = path + ": not a regular file";
        return false;
    }
    ::dlerror();
    // RTLD_NOW makes unresolved functions fail here and not in the middle of a plug-in call. The
    // dlerror call before it drops an older message, so the reason read below belongs to this
    // dlopen.
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = ::dlerror();
        m_error = reason ? reason : path + ": cannot be opened";
        return false;
    }
    return true;
}

bool CPluginLibrary::Load(const std::string& fileName)
{
    if (Open(PluginPath(fileName)))
        return true;
    std::fprintf(stderr, "%s\n", m_error.c_str());
    MessageBox(LoadFailureText(fileName));
    return false;
}

void CPluginLibrary::Close()
{
    if (m_handle) {
        ::dlclose(m_handle);
        // Clearing the handle lets the destructor run after an explicit Close without a second
        // dlclose.
        m_handle = nullptr;
    }
}

void* CPluginLibrary::Symbol(const char* name) const
{
    if (!m_handle || !name)
        return nullptr;
    return ::dlsym(m_handle, name);
}

void* CPluginLibrary::RequireSymbol(const char* name) const
{
    void* symbol = Symbol(name);
    if (!symbol)
        MessageBox(kEntryFailureText);
    return symbol;
}

}  // namespace ZvPlugin
