/*
 * Clears away what killed saves and packs left in a folder. Both removers list the matching names
 * first, then open each one, try its lock without waiting, and compare device and inode of the
 * descriptor with those of the name before unlinking. Hold is the saver's side of the same
 * agreement: it takes the lock that the removers test. Entries are reached through the folder's
 * open descriptor, so renaming the folder meanwhile does not lead the removal elsewhere.
 */
#include "platform/fs/TempLeftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace TempLeftovers {
namespace {

bool LeftoverIsAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Empties and removes a folder below an open descriptor, never following a
// link.
void LeftoverRemoveBelow(int dirFd)
{
    // closedir also closes the descriptor given to fdopendir, so the listing gets a duplicate and
    // dirFd stays open for the calls below. The two share one read position, which does not matter
    // to calls that go by name.
    const int copy = ::dup(dirFd);
    if (copy < 0)
        return;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return;
    }
    // The names are collected before anything is unlinked, since changing a folder while readdir
    // walks it leaves open which entries are still returned.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // Should the name have become a link since the check above, O_NOFOLLOW makes the open
            // fail and nothing behind the link is touched.
            const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                LeftoverRemoveBelow(sub);
                ::close(sub);
            }
            ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dirFd, name.c_str(), 0);
        }
    }
}

}  // namespace

bool IsTempName(const std::string& name, const std::string& prefix)
{
    // With the prefix "a.dbf." a name must have 6 + 6 = 12 characters: "a.dbf.x7Kq2Z" passes,
    // "a.dbf.bak" does not.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!LeftoverIsAlnum(name[i]))
            return false;
    return true;
}

bool Hold(int fd, const std::string& path)
{
    // This waits while another process holds the lock. That may be a remover which unlinks the
    // name before letting go, so the identity check has to come after the lock. A false result
    // leaves the descriptor open, and with it any lock taken.
    if (::flock(fd, LOCK_EX) != 0)
        return false;
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

void Remove(const std::string& folder, const std::string& prefix)
{
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    std::vector<std::string> candidates;
    if (const int copy = ::dup(dirFd); copy >= 0) {
        if (DIR* dir = ::fdopendir(copy)) {
            while (const dirent* entry = ::readdir(dir))
                if (IsTempName(entry->d_name, prefix))
                    candidates.push_back(entry->d_name);
            ::closedir(dir);
        } else {
            ::close(copy);
        }
    }
    for (const std::string& name : candidates) {
        // O_NOFOLLOW refuses links, and O_NONBLOCK keeps the open from hanging on a FIFO that has
        // no writer. Reading rights are enough for flock.
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat named {};
        // A save that still runs holds its lock; the name must still be the
        // entry that was locked.
        if (::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev
            && named.st_ino == st.st_ino) {
            // The lock lasts until fd is closed below, so the removal happens under it; closing
            // the duplicate made in LeftoverRemoveBelow does not release it. The content goes
            // first because AT_REMOVEDIR takes only an empty folder.
            if (S_ISDIR(st.st_mode)) {
                LeftoverRemoveBelow(fd);
                ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
            } else {
                ::unlinkat(dirFd, name.c_str(), 0);
            }
        }
        ::close(fd);
    }
    ::close(dirFd);
}

bool HasTempEnding(const std::string& name, const std::string& ending)
{
    // An empty ending would match every name, so it matches none; a name that is just the ending
    // fails the size test.
    return !ending.empty() && name.size() > ending.size()
           && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

void RemoveEnding(const std::string& folder, const std::string& ending)
{
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    std::vector<std::string> candidates;
    if (const int copy = ::dup(dirFd); copy >= 0) {
        if (DIR* dir = ::fdopendir(copy)) {
            while (const dirent* entry = ::readdir(dir))
                if (HasTempEnding(entry->d_name, ending))
                    candidates.push_back(entry->d_name);
            ::closedir(dir);
        } else {
            ::close(copy);
        }
    }
    for (const std::string& name : candidates) {
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat named {};
        // A running pack holds its staged files locked.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev
            && named.st_ino == st.st_ino)
            ::unlinkat(dirFd, name.c_str(), 0);
        ::close(fd);
    }
    ::close(dirFd);
}

}  // namespace TempLeftovers
