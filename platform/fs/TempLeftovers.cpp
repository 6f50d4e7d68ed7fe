#include "platform/fs/TempLeftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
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
    const int copy = ::dup(dirFd);
    if (copy < 0)
        return;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return;
    }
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

// When this process started, as file times count: taken when the library
// is loaded, and again in a child after fork, which is a process of its own.
timespec g_leftoverProcessStart{};

void LeftoverMarkStart()
{
    ::clock_gettime(CLOCK_REALTIME, &g_leftoverProcessStart);
}

const bool g_leftoverStartMarked = [] {
    LeftoverMarkStart();
    ::pthread_atfork(nullptr, nullptr, LeftoverMarkStart);
    return true;
}();

bool LeftoverBeforeStart(const struct stat& st)
{
    const timespec& start = g_leftoverProcessStart;
    return st.st_mtim.tv_sec < start.tv_sec ||
           (st.st_mtim.tv_sec == start.tv_sec && st.st_mtim.tv_nsec < start.tv_nsec);
}

// Names of a prefix and six characters, or of a template.
struct LeftoverNames {
    std::string text;
    bool isTemplate;
    bool Match(const std::string& name) const { return isTemplate ? MatchesTemplate(name, text) : IsTempName(name, text); }
};

void LeftoverRemoveIn(int dirFd, const LeftoverNames& names, bool staleOnly)
{
    std::vector<std::string> candidates;
    if (const int copy = ::dup(dirFd); copy >= 0) {
        if (DIR* dir = ::fdopendir(copy)) {
            while (const dirent* entry = ::readdir(dir))
                if (names.Match(entry->d_name))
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
        // A save that still runs holds its lock; the name must still be the
        // entry that was locked.
        if (::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
            && (!staleOnly || LeftoverBeforeStart(st)) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev
            && named.st_ino == st.st_ino) {
            if (S_ISDIR(st.st_mode)) {
                LeftoverRemoveBelow(fd);
                ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
            } else {
                ::unlinkat(dirFd, name.c_str(), 0);
            }
        }
        ::close(fd);
    }
}

void LeftoverRemoveFolder(const std::string& folder, const LeftoverNames& names, bool staleOnly)
{
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    LeftoverRemoveIn(dirFd, names, staleOnly);
    ::close(dirFd);
}

// Six characters of mkstemp's alphabet.
std::string LeftoverRandomTail()
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 2);
    std::string tail;
    for (int i = 0; i < 6; ++i)
        tail += kAlphabet[pick(random)];
    return tail;
}

std::string LeftoverJoin(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

bool IsTempName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!LeftoverIsAlnum(name[i]))
            return false;
    return true;
}

bool Hold(int fd, const std::string& path)
{
    if (::flock(fd, LOCK_EX) != 0)
        return false;
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

bool MatchesTemplate(const std::string& name, const std::string& pattern)
{
    static const std::string kRun = "XXXXXX";
    if (name.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, kRun.size(), kRun) == 0) {
            for (std::size_t j = i; j < i + kRun.size(); ++j)
                if (!LeftoverIsAlnum(name[j]))
                    return false;
            i += kRun.size();
        } else if (name[i] != pattern[i]) {
            return false;
        } else {
            ++i;
        }
    }
    return true;
}

void Remove(const std::string& folder, const std::string& prefix)
{
    LeftoverRemoveFolder(folder, {prefix, false}, false);
}

void RemoveAt(int dirFd, const std::string& prefix)
{
    LeftoverRemoveIn(dirFd, {prefix, false}, false);
}

void RemoveStale(const std::string& folder, const std::string& pattern)
{
    LeftoverRemoveFolder(folder, {pattern, true}, true);
}

int CreateFile(const std::string& folder, const std::string& prefix, std::string& path)
{
    // A remover of another process may take the new name before it is
    // held; Hold tells, and a new one is made.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string pattern = LeftoverJoin(folder.empty() ? "." : folder, prefix + "XXXXXX");
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (Hold(fd, pattern)) {
            path = pattern;
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

int CreateFolder(const std::string& folder, const std::string& prefix, std::string& path)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string pattern = LeftoverJoin(folder.empty() ? "." : folder, prefix + "XXXXXX");
        if (!::mkdtemp(pattern.data()))
            return -1;
        const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (Hold(fd, pattern)) {
            path = pattern;
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

int CreateFileAt(int dirFd, const std::string& prefix, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = prefix + LeftoverRandomTail();
        const int fd = ::openat(dirFd, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0
            && ::fstatat(dirFd, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            name = candidate;
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

void Discard(int fd, const std::string& path)
{
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        LeftoverRemoveBelow(fd);
        ::rmdir(path.c_str());
    } else if (!path.empty()) {
        ::unlink(path.c_str());
    }
    if (fd >= 0)
        ::close(fd);
}

bool HasTempEnding(const std::string& name, const std::string& ending)
{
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
