#include "platform/fs/FileSetSwap.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/fs/TempLeftovers.h"
#include "platform/fs/WriteAll.h"

namespace FileSetSwap {
namespace {

void (*g_setSwapHook)() = nullptr;

void SetSwapStep()
{
    if (g_setSwapHook)
        g_setSwapHook();
}

std::string SetSwapError(const std::string& path, int error) { return path + ": " + std::strerror(error); }

std::string SetSwapFileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder's entries are on disk, not only in memory.
void SetSwapSyncFolder(int dirFd) { (void)::fsync(dirFd); }

bool SetSwapIsMarkerThere(int dirFd)
{
    struct stat st {};
    return ::fstatat(dirFd, CommitMarker, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// The staged files of the folder, by their names.
std::vector<std::string> SetSwapStagedNames(int dirFd)
{
    std::vector<std::string> names;
    const int copy = ::dup(dirFd);
    if (copy < 0)
        return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir))
        if (TempLeftovers::HasTempEnding(entry->d_name, TempLeftovers::PackEnding))
            names.push_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// Renames every staged regular file over the file it stands for; false when
// one could not be renamed.
bool SetSwapRollForward(int dirFd)
{
    bool whole = true;
    const std::size_t ending = std::strlen(TempLeftovers::PackEnding);
    for (const std::string& staged : SetSwapStagedNames(dirFd)) {
        struct stat st {};
        if (::fstatat(dirFd, staged.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const std::string name = staged.substr(0, staged.size() - ending);
        if (::renameat(dirFd, staged.c_str(), dirFd, name.c_str()) != 0)
            whole = false;
    }
    return whole;
}

// The names the marker lists, which the new set leaves out.
std::vector<std::string> SetSwapMarkerNames(int dirFd)
{
    std::vector<std::string> names;
    const int fd = ::openat(dirFd, CommitMarker, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return names;
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    for (std::size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
        names.push_back(bytes.substr(at, end - at));
    return names;
}

// Removes the files of the old set that the new one leaves out.
void SetSwapRemoveLeftOut(int dirFd, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        struct stat st {};
        if (name.find('/') == std::string::npos && ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            ::unlinkat(dirFd, name.c_str(), 0);
    }
}

// Copies the source into a new file of the folder (open as dirFd), flushed,
// and keeps it open and locked (the descriptor goes to fd).
bool SetSwapStage(int dirFd, const std::string& folder, const std::string& source, const std::string& staged, int& fd,
                  std::string& error)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) {
        error = SetSwapError(source, errno);
        if (in >= 0)
            ::close(in);
        return false;
    }
    fd = ::openat(dirFd, staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
    if (fd < 0) {
        error = SetSwapError(folder + "/" + staged, errno);
        ::close(in);
        return false;
    }
    bool ok = ::flock(fd, LOCK_EX) == 0;
    char buffer[64 * 1024];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = SetSwapError(source, errno);
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (!WriteAll(fd, buffer, static_cast<std::size_t>(got))) {
            error = SetSwapError(folder + "/" + staged, errno);
            ok = false;
        }
    }
    if (ok && ::fsync(fd) != 0) {
        error = SetSwapError(folder + "/" + staged, errno);
        ok = false;
    }
    ::close(in);
    return ok;
}

// Moves the source (a file of the same file system) into the folder under
// the staged name and holds it as a copy is held: locked, flushed, the
// descriptor in fd. False with copyInstead set, the source untouched, when
// the move cannot be made in one rename and the caller copies instead.
bool SetSwapMoveIn(int dirFd, const std::string& folder, const std::string& source, const std::string& staged, int& fd,
                   bool& copyInstead, std::string& error)
{
    fd = -1;
    copyInstead = false;
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) {
        error = SetSwapError(source, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = SetSwapError(source, EINVAL);
        return false;
    }
    // Never over a staged file of the same name that a running pack holds.
    if (::renameat2(AT_FDCWD, source.c_str(), dirFd, staged.c_str(), RENAME_NOREPLACE) != 0) {
        // EINVAL: the file system cannot refuse to replace; copying can.
        copyInstead = errno == EXDEV || errno == EINVAL;
        if (!copyInstead)
            error = SetSwapError(folder + "/" + staged, errno);
        return false;
    }
    fd = ::openat(dirFd, staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = SetSwapError(folder + "/" + staged, errno);
        return false;
    }
    // Between the rename and the lock another open of the folder may have
    // taken the file for a leftover: the name is no longer ours then, and
    // what it names now stays.
    if (!TempLeftovers::Hold(fd, folder + "/" + staged)) {
        error = SetSwapError(folder + "/" + staged, ENOENT);
        ::close(fd);
        fd = -1;
        return false;
    }
    if (::fsync(fd) != 0) {
        error = SetSwapError(folder + "/" + staged, errno);
        return false;
    }
    return true;
}

bool SetSwapReplace(const std::string& folder, const std::vector<std::string>& files, std::string& error,
                    const std::vector<std::string>& removed, bool moving)
{
    Recover(folder);
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        error = SetSwapError(folder, errno);
        return false;
    }
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const std::string& file : files) {
        const std::string name = SetSwapFileName(file);
        if (name.empty() || name == "." || name == ".." || name == CommitMarker || !seen.insert(name).second) {
            error = SetSwapError(file, EINVAL);
            ::close(dirFd);
            return false;
        }
        names.push_back(name);
    }
    std::string leftOut;
    for (const std::string& name : removed) {
        if (name.empty() || name == "." || name == ".." || name == CommitMarker ||
            name.find_first_of(std::string("/\0", 2)) != std::string::npos || seen.count(name)) {
            error = SetSwapError(folder + "/" + name, EINVAL);
            ::close(dirFd);
            return false;
        }
        leftOut += name;
        leftOut += '\0';
    }

    // Staged files stay open, so that their locks keep another open of the
    // folder from taking them for leftovers.
    std::vector<int> held;
    bool ok = true;
    for (std::size_t i = 0; ok && i < files.size(); ++i) {
        int fd = -1;
        const std::string staged = names[i] + TempLeftovers::PackEnding;
        bool copyInstead = !moving;
        if (moving)
            ok = SetSwapMoveIn(dirFd, folder, files[i], staged, fd, copyInstead, error);
        if (copyInstead)
            ok = SetSwapStage(dirFd, folder, files[i], staged, fd, error);
        if (moving && ok)
            SetSwapStep();
        if (fd >= 0) {
            held.push_back(fd);
            if (!ok)
                ::unlinkat(dirFd, staged.c_str(), 0);
        }
    }
    auto release = [&held] {
        for (const int fd : held)
            ::close(fd);
    };
    auto unstage = [&] {
        for (std::size_t i = 0; i < held.size(); ++i)
            ::unlinkat(dirFd, (names[i] + TempLeftovers::PackEnding).c_str(), 0);
    };
    if (!ok) {
        unstage();
        release();
        ::close(dirFd);
        return false;
    }
    SetSwapSyncFolder(dirFd);

    SetSwapStep();
    const int marker = ::openat(dirFd, CommitMarker, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (marker < 0 || !WriteAll(marker, leftOut.data(), leftOut.size()) || ::fsync(marker) != 0) {
        error = SetSwapError(folder + "/" + CommitMarker, errno);
        if (marker >= 0) {
            ::close(marker);
            ::unlinkat(dirFd, CommitMarker, 0);
        }
        unstage();
        release();
        ::close(dirFd);
        return false;
    }
    ::close(marker);
    SetSwapSyncFolder(dirFd);

    // Committed: from here on only forward.
    for (const std::string& name : names) {
        SetSwapStep();
        if (::renameat(dirFd, (name + TempLeftovers::PackEnding).c_str(), dirFd, name.c_str()) != 0) {
            error = SetSwapError(folder + "/" + name, errno);
            ok = false;
            break;
        }
    }
    SetSwapSyncFolder(dirFd);
    if (ok) {
        SetSwapStep();
        SetSwapRemoveLeftOut(dirFd, removed);
        SetSwapSyncFolder(dirFd);
        SetSwapStep();
        ::unlinkat(dirFd, CommitMarker, 0);
        SetSwapSyncFolder(dirFd);
    }
    release();
    ::close(dirFd);
    return ok;
}

}  // namespace

bool Replace(const std::string& folder, const std::vector<std::string>& files, std::string& error,
             const std::vector<std::string>& removed)
{
    return SetSwapReplace(folder, files, error, removed, false);
}

bool ReplaceMoving(const std::string& folder, const std::vector<std::string>& files, std::string& error,
                   const std::vector<std::string>& removed)
{
    return SetSwapReplace(folder, files, error, removed, true);
}

void Recover(const std::string& folder)
{
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    if (SetSwapIsMarkerThere(dirFd)) {
        const bool whole = SetSwapRollForward(dirFd);
        if (whole)
            SetSwapRemoveLeftOut(dirFd, SetSwapMarkerNames(dirFd));
        SetSwapSyncFolder(dirFd);
        if (whole) {
            ::unlinkat(dirFd, CommitMarker, 0);
            SetSwapSyncFolder(dirFd);
        }
    } else {
        TempLeftovers::RemoveEnding(folder, TempLeftovers::PackEnding);
    }
    ::close(dirFd);
}

void SetTestHook(void (*hook)()) { g_setSwapHook = hook; }

}  // namespace FileSetSwap
