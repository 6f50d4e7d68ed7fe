#pragma once

// The folders a benchmark writes its files into. A benchmark leaves by
// BenchStats::Stop (which skips every destructor, since widgets kept in
// statics may not outlive the application), by std::exit from a check, or
// by returning from main; each of them must take its folders along, some of
// them tens of megabytes. A ScratchFolder removes its folder when it goes,
// and while it lives its folder is on a list that Stop and the end of the
// process (std::exit included) empty. A child process the benchmark forks
// inherits the list but never removes its parent's folders.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace BenchStats {

namespace ScratchDetail {

struct Registry {
    pid_t owner = ::getpid();
    std::set<std::string> folders;
};

// Never destroyed: an exit handler may still need it after the statics go.
inline Registry& Folders()
{
    static Registry* registry = new Registry;
    return *registry;
}

inline void RemoveAll()
{
    Registry& registry = Folders();
    if (registry.owner != ::getpid())
        return;
    std::error_code ec;
    for (const std::string& folder : registry.folders)
        std::filesystem::remove_all(folder, ec);
    registry.folders.clear();
}

inline void Register(const std::filesystem::path& folder)
{
    static const bool atExit = [] { return std::atexit(RemoveAll) == 0; }();
    (void)atExit;
    Folders().folders.insert(folder.string());
}

inline void Unregister(const std::filesystem::path& folder) { Folders().folders.erase(folder.string()); }

}  // namespace ScratchDetail

// What every way out of a benchmark calls: the folders still listed go.
inline void RemoveScratchFolders() { ScratchDetail::RemoveAll(); }

class ScratchFolder {
public:
    // The folder at path, emptied of what an earlier run left there; made
    // unless the caller makes it itself (create false).
    explicit ScratchFolder(std::filesystem::path path, bool create = true)
        : m_path(std::move(path)), m_owner(::getpid())
    {
        ScratchDetail::Register(m_path);
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        if (create)
            std::filesystem::create_directories(m_path);
    }
    // "<name>-<pid>" in the temporary folder.
    static std::filesystem::path InTemp(const std::string& name)
    {
        return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    }
    ~ScratchFolder()
    {
        if (m_owner != ::getpid())
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        ScratchDetail::Unregister(m_path);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string String() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
    pid_t m_owner;
};

}  // namespace BenchStats
