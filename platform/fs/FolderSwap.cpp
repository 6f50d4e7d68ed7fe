/*
 * Puts the folder fresh in the place of target by a plain rename when target is absent, else by an
 * atomic exchange, else by two renames through aside. Recover closes the gap between those two
 * renames, so it needs the same aside path.
 */
#include "platform/fs/FolderSwap.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace FolderSwap {
namespace {

void (*g_testHook)() = nullptr;
bool g_exchange = true;

bool SwapExists(const std::string& path)
{
    // lstat makes a dangling link count as present.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Removes a folder with everything below it; a link is removed as a link.
void SwapRemove(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void SwapStep()
{
    if (g_testHook)
        g_testHook();
}

std::string SwapError(const std::string& path) { return path + ": " + std::strerror(errno); }

}  // namespace

bool Replace(const std::string& fresh, const std::string& target, const std::string& aside, std::string& error)
{
    if (!SwapExists(target)) {
        if (::rename(fresh.c_str(), target.c_str()) != 0) {
            error = SwapError(target);
            return false;
        }
        return true;
    }
    if (g_exchange) {
        if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            SwapStep();
            // After the exchange, fresh names the old folder.
            SwapRemove(fresh);
            return true;
        }
        // These errors mean the exchange is unsupported, so the two renames follow; others end the
        // call with target untouched.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            error = SwapError(target);
            return false;
        }
    }
    // A non-empty folder left at aside would make the next rename fail.
    SwapRemove(aside);
    if (::rename(target.c_str(), aside.c_str()) != 0) {
        error = SwapError(target);
        return false;
    }
    SwapStep();
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        // The message is built before renaming back, which could overwrite errno.
        error = SwapError(target);
        ::rename(aside.c_str(), target.c_str());
        return false;
    }
    SwapRemove(aside);
    return true;
}

void Recover(const std::string& target, const std::string& aside)
{
    // When target exists, aside stays until a later Replace clears it.
    if (!SwapExists(target) && SwapExists(aside))
        ::rename(aside.c_str(), target.c_str());
}

void SetTestHook(void (*hook)(), bool exchange)
{
    g_testHook = hook;
    g_exchange = exchange;
}

}  // namespace FolderSwap
