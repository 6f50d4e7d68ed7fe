#pragma once

// Temporary files and folders of saves that were killed part way. A save
// names its temporary file or folder by a prefix of its target and six
// characters of mkstemp's alphabet, and holds an exclusive flock on it while
// it writes; a killed save leaves the name behind and its lock goes with the
// process. The next successful save of the same target removes such names.
// A pack in place stages each new file of a table as the file's own name
// with an ending (PackEnding), which the next open of the folder removes
// unless the pack had committed.

#include <string>

#include "platform/Export.h"

namespace TempLeftovers {

// Whether the name is the prefix followed by exactly six letters or digits.
PLATFORM_API bool IsTempName(const std::string& name, const std::string& prefix);

// Removes from the folder every file or folder named IsTempName of the
// prefix that no running save holds locked. Links and other kinds of entry
// are left alone.
PLATFORM_API void Remove(const std::string& folder, const std::string& prefix);

// Takes the lock a save holds on its temporary file or folder (an open
// descriptor of it), and checks that the path still names that descriptor:
// false when another remover took the name away meanwhile, and the caller
// makes a new one.
PLATFORM_API bool Hold(int fd, const std::string& path);

// The ending of the files a pack in place stages: "T01_0.dbf.packnew".
inline constexpr const char* PackEnding = ".packnew";

// Whether the name is a file's name (not empty) followed by the ending.
PLATFORM_API bool HasTempEnding(const std::string& name, const std::string& ending);

// Removes from the folder every file named HasTempEnding of the ending that
// no running save holds locked; links, folders and other kinds of entry are
// left alone.
PLATFORM_API void RemoveEnding(const std::string& folder, const std::string& ending);

}  // namespace TempLeftovers
