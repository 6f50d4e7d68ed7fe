#pragma once

// The recent-file list of the profile: section "Recent File List" with
// "File1" (the newest) to "File10". A path enters first; an entry equal to
// it ignoring case goes; past ten the oldest drops.

#include <string>
#include <vector>

namespace RecentFileList {

constexpr int kMaxEntries = 10;

std::vector<std::string> Read(const std::string& profilePath);
void Add(const std::string& profilePath, const std::string& path);
void Remove(const std::string& profilePath, const std::string& path);

}  // namespace RecentFileList
