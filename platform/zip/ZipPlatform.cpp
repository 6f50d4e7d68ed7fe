/*
 * Deletes single files for the archive code, reporting a failed system call as false or as a
 * CZipException.
 */
#include "platform/zip/ZipPlatform.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/Format.h"
#include "platform/zip/ZipException.h"

namespace ZipPlatform {

bool IsDriveRemovable(const std::string& /*path*/) { return false; }

bool RemoveFile(const std::string& path, bool throwException)
{
    // lstat does not follow links, so a link to a folder passes the folder test and is itself
    // unlinked.
    struct stat st {};
    int error = 0;
    if (::lstat(path.c_str(), &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (::unlink(path.c_str()) != 0)
        error = errno;
    if (error && throwException)
        throw CZipException(CZipException::ioError, Format("%s: %s", path.c_str(), std::strerror(error)), path);
    return error == 0;
}

} // namespace ZipPlatform
