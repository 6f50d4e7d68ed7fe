#pragma once

// The client's side of a plug-in call: finds a plug-in library in the
// plug-in folder, opens it, looks up a versioned entry of the contract
// (ZvPluginAbi.h) and closes the library again when the object goes, on
// every path. No library stays open between commands, so a plug-in may be
// replaced while the client runs.
//
// The plug-in folder is the folder of the running program, where the build
// writes the plug-ins; tests point it elsewhere with SetPluginFolder.

#include <string>

namespace ZvPlugin {

// Changes the plug-in folder (tests only); an empty text goes back to the
// program's folder.
void SetPluginFolder(const std::string& folder);
// The plug-in folder, without a trailing '/'.
std::string GetPluginFolder();
// The plug-in folder + "/" + fileName.
std::string PluginPath(const std::string& fileName);
// Whether the plug-in file is there as a regular file: what the menu rules
// of the plug-in commands test.
bool PluginExists(const std::string& fileName);

// The message shown when a plug-in does not load: the upload-format and the
// workbook plug-ins say "加在…失败", the others "加载…失败", as users have
// always read them.
std::string LoadFailureText(const std::string& fileName);
// The message shown when the library has no entry of this contract.
inline constexpr const char* kEntryFailureText = "加载接口失败";

class CPluginLibrary {
public:
    CPluginLibrary() = default;
    ~CPluginLibrary();
    CPluginLibrary(const CPluginLibrary&) = delete;
    CPluginLibrary& operator=(const CPluginLibrary&) = delete;

    // Opens the library at path (RTLD_NOW | RTLD_LOCAL). False when the file
    // is missing, is no regular file or does not open; GetError then says
    // why. An open library is closed first.
    bool Open(const std::string& path);
    // Opens fileName from the plug-in folder; on failure shows
    // LoadFailureText and writes the loader's reason to the error stream.
    bool Load(const std::string& fileName);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    const std::string& GetError() const { return m_error; }

    // The entry of that name, or null (also when no library is open).
    void* Symbol(const char* name) const;
    template <class Fn>
    Fn Entry(const char* name) const
    {
        return reinterpret_cast<Fn>(Symbol(name));
    }
    // As Entry, but shows kEntryFailureText when the entry is missing.
    template <class Fn>
    Fn RequireEntry(const char* name) const
    {
        return reinterpret_cast<Fn>(RequireSymbol(name));
    }

private:
    void* RequireSymbol(const char* name) const;

    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace ZvPlugin
