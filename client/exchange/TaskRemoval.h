#pragma once

// Removing a task's folder from disk, for the task manager's "删除任务":
// only a folder that is plainly one task's folder goes, never a folder the
// system or the user lives in.

#include <string>

// True when folder may be removed as the folder of taskFile: it holds that
// file, DfFhTaskInfo::IsValidFhTaskDir accepts it, and it is not "/", the
// home folder, the settings or program folder, a folder above any of them,
// or openTaskFolder (the open task's folder, may be empty).
bool CanRemoveTaskFolder(const std::string& folder, const std::string& taskFile, const std::string& openTaskFolder);

// Removes the folder with everything in it (links removed as links, never
// followed); false when something stays.
bool RemoveTaskFolder(const std::string& folder);
