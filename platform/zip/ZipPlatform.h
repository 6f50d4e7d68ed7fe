#pragma once

// What the archive code asks of the system.

#include <string>

#include "platform/Export.h"

namespace ZipPlatform {

// Archives are never spanned over disks: false for every path, a USB stick
// included, so every writer writes one whole archive.
PLATFORM_API bool IsDriveRemovable(const std::string& path);

// Removes the file (not a folder, and a link as the link itself). With
// throwException a failure throws CZipException naming the file, else it
// returns false.
PLATFORM_API bool RemoveFile(const std::string& path, bool throwException = true);

} // namespace ZipPlatform
