#pragma once

// The search for task files (".kvt") of the task manager, without windows:
// it runs on the search thread and hands each file found to a callback.
//
// Folders are read without following symbolic links, each folder once (by
// device and inode), folders that cannot be read are passed over, and the
// stop flag is checked on entering each folder, so a stop ends the search
// within one folder. Directly under a root (a mount point or the home
// folder) "RECYCLED", "FHTRANSFER" and "FHCOMPRESS" are skipped, compared
// without ASCII case; the system folders of Linux are never entered.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace TaskSearch {

using Found = std::function<void(const std::string& taskFile)>;

// The roots of the search of every disk: the home folder, then the mount
// points of mountTable whose type is a disk or network file system.
std::vector<std::string> DiskRoots(const std::string& home, const std::string& mountTable = "/proc/self/mounts");

// Searches the folders below each root. With sameDevice a root's search
// stays on the root's file system.
void Search(const std::vector<std::string>& roots, bool sameDevice, const std::atomic<bool>& stop, const Found& found);

// Scope 1: one folder, which counts as a root when it is a mount point.
void SearchFolder(const std::string& folder, const std::atomic<bool>& stop, const Found& found);

}  // namespace TaskSearch
