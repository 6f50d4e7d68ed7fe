#include "common/xlsx/WorkbookFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/fileutil/FileUtil.h"
#include "platform/fs/Path.h"
#include "platform/fs/TempLeftovers.h"

namespace Xlsx {

namespace {

std::string TempPrefix(const std::string& target)
{
    return "." + Path::FileName(target) + ".";
}

std::string FolderOf(const std::string& target)
{
    const std::string folder = Path::Folder(target);
    return folder.empty() ? "." : folder;
}

}  // namespace

bool IsFileInUse(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    if (!locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

WorkbookFile::WorkbookFile(std::string target) : m_target(std::move(target)) {}

WorkbookFile::~WorkbookFile()
{
    Discard();
}

bool WorkbookFile::Begin(std::string& error)
{
    // The temporary file stays locked while it is written, so that another
    // save never takes it for the leftover of a killed one.
    for (int attempt = 0; attempt < 8 && m_fd < 0; ++attempt) {
        std::string name = Path::Join(FolderOf(m_target), TempPrefix(m_target) + "XXXXXX");
        m_fd = ::mkstemp(name.data());
        if (m_fd < 0) {
            error = m_target + ": " + std::strerror(errno);
            return false;
        }
        if (!TempLeftovers::Hold(m_fd, name)) {
            ::close(m_fd);
            m_fd = -1;
            continue;
        }
        m_temp = name;
    }
    if (m_fd < 0) {
        error = m_target + ": cannot write";
        return false;
    }
    struct stat old {};
    ::fchmod(m_fd, ::stat(m_target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    return true;
}

bool WorkbookFile::Commit(std::string& error)
{
    if (m_fd < 0) {
        error = m_target + ": cannot write";
        return false;
    }
    struct stat written {};
    if (::fsync(m_fd) != 0 || ::fstat(m_fd, &written) != 0 || written.st_size == 0) {
        error = m_target + ": cannot write";
        Discard();
        return false;
    }
    struct stat old {};
    if (::stat(m_target.c_str(), &old) == 0) {
        // A folder in the way is never replaced.
        if (S_ISDIR(old.st_mode)) {
            error = m_target + ": " + std::strerror(EISDIR);
            Discard();
            return false;
        }
        // The old file goes to the trash only now, when its successor is
        // complete; if it cannot, it is replaced by the rename alone.
        (void)DeleteFileSafely(m_target.c_str());
    }
    if (std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        error = m_target + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    ::close(m_fd);
    m_fd = -1;
    m_temp.clear();
    TempLeftovers::Remove(FolderOf(m_target), TempPrefix(m_target));
    return true;
}

void WorkbookFile::Discard()
{
    if (!m_temp.empty())
        std::remove(m_temp.c_str());
    m_temp.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

}  // namespace Xlsx
