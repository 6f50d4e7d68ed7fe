/*
 * Decides whether a task folder may be deleted, and deletes it. RemoveTaskFolder makes no checks
 * of its own, so CanRemoveTaskFolder must have agreed to the same folder first. Its comparisons
 * use resolved paths, so links and ".." cannot disguise a folder.
 */
#include "client/exchange/TaskRemoval.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/fs/SettingsFolder.h"
#include "report/task/DfFhTaskInfo.h"

namespace fs = std::filesystem;

namespace {

// An empty result stands for both an empty input and a failed lookup.
fs::path TaskRemovalCanonical(const std::string& path)
{
    std::error_code ec;
    if (path.empty())
        return {};
    fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? fs::path() : canonical;
}

// True when folder is protected itself or lies above it.
bool TaskRemovalIsAtOrAbove(const fs::path& folder, const fs::path& protectedPath)
{
    if (protectedPath.empty())
        return false;
    auto f = folder.begin();
    auto p = protectedPath.begin();
    for (; f != folder.end(); ++f, ++p) {
        // Whole parts are compared, so "/home/u" is above "/home/u/x" but not "/home/user". A
        // trailing slash yields an empty part, skipped here.
        if (f->empty())
            continue;
        if (p == protectedPath.end() || *f != *p)
            return false;
    }
    return true;
}

}  // namespace

bool CanRemoveTaskFolder(const std::string& folder, const std::string& taskFile, const std::string& openTaskFolder)
{
    if (!DfFhTaskInfo::IsValidFhTaskDir(folder))
        return false;
    const fs::path target = TaskRemovalCanonical(folder);
    std::error_code ec;
    // The link test needs the path as given, since target is already resolved.
    if (target.empty() || target == target.root_path() || fs::is_symlink(folder, ec) ||
        !fs::is_directory(target, ec))
        return false;
    const fs::path task = TaskRemovalCanonical(taskFile);
    if (task.empty() || !fs::is_regular_file(task, ec) || task.parent_path() != target)
        return false;
    const char* home = std::getenv("HOME");
    // An unset HOME becomes an empty path, which protects nothing.
    for (const std::string& kept : {std::string(home ? home : ""), Path::SettingsFolder(), Path::ProgramFolder()})
        if (TaskRemovalIsAtOrAbove(target, TaskRemovalCanonical(kept)))
            return false;
    const fs::path open = TaskRemovalCanonical(openTaskFolder);
    return open.empty() || open != target;
}

bool RemoveTaskFolder(const std::string& folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    // Looks at the link itself, so a dangling link left behind still counts as remaining.
    return !ec && !fs::exists(fs::symlink_status(folder));
}
