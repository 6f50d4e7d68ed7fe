/*
 * Answers two questions about floppy targets: which configured mount folder holds a path, and
 * whether a disk is mounted there and with how much room.
 */
#include "common/config/FloppyDrive.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>

#include "common/config/Config.h"

namespace fs = std::filesystem;

bool CMountedFloppyDrive::IsPresent(const std::string& root)
{
    struct stat self {}, parent {};
    const std::string above = (fs::path(root) / "..").string();
    // A mounted folder has another device number than its parent. The file-system root is its own
    // parent, so "/" counts as not present.
    return ::stat(root.c_str(), &self) == 0 && S_ISDIR(self.st_mode) && ::stat(above.c_str(), &parent) == 0 &&
           self.st_dev != parent.st_dev;
}

std::uint64_t CMountedFloppyDrive::FreeBytes(const std::string& root)
{
    struct statvfs info {};
    if (::statvfs(root.c_str(), &info) != 0)
        return 0;
    // Widened before the multiplication so that the byte count is formed in 64 bits; f_bavail
    // counts blocks of f_frsize bytes.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string FloppyRoot(const Config* global, const std::string& target)
{
    if (!global)
        return {};
    std::error_code ec;
    // Resolves links and ".." but accepts a target that does not exist yet, as an output file may
    // not.
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (ec)
        return {};
    for (const char* key : {"tb.floppy.a", "tb.floppy.b"}) {
        const std::string setting = global->GetString(key, "");
        if (setting.empty())
            continue;
        const fs::path root = fs::weakly_canonical(setting, ec);
        if (ec)
            continue;
        // Inside the root: the root's components lead the target's.
        auto r = root.begin(), t = resolved.begin();
        for (; r != root.end() && t != resolved.end() && *r == *t; ++r, ++t) {
        }
        // A setting with a trailing slash ends in an empty component. For root "/m/b/" and target
        // "/m/b/y" the walk stops at "" against "y", and the second test still accepts it.
        if (r == root.end() || (std::next(r) == root.end() && r->empty()))
            return root.string();
    }
    return {};
}
