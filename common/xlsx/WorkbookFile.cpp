#include "common/xlsx/WorkbookFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/fileutil/FileUtil.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSteps.h"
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
    m_fd = TempLeftovers::CreateFile(FolderOf(m_target), TempPrefix(m_target), m_temp);
    if (m_fd < 0) {
        error = m_target + ": " + std::strerror(errno);
        m_temp.clear();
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
    // The old file keeps a second name in a held folder beside it, taken
    // before the new file is renamed over it: a kill at any moment leaves
    // the old or the new workbook at the path (and the folder for the next
    // save to remove), never nothing.
    std::string kept, keptFolder;
    int keptFd = -1;
    struct stat old {};
    if (::stat(m_target.c_str(), &old) == 0) {
        // A folder in the way is never replaced.
        if (S_ISDIR(old.st_mode)) {
            error = m_target + ": " + std::strerror(EISDIR);
            Discard();
            return false;
        }
        keptFd = TempLeftovers::CreateFolder(FolderOf(m_target), TempPrefix(m_target), keptFolder);
        if (keptFd >= 0) {
            kept = keptFolder + "/" + Path::FileName(m_target);
            std::error_code ec;
            // Where the file system has no hard links, a copy.
            if (::link(m_target.c_str(), kept.c_str()) != 0 &&
                !std::filesystem::copy_file(m_target, kept, ec))
                kept.clear();
        }
    }
    SaveSteps::Reached("xlsx.linked");
    if (std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        error = m_target + ": " + std::strerror(errno);
        TempLeftovers::Discard(keptFd, keptFolder);
        Discard();
        return false;
    }
    SaveSteps::Reached("xlsx.renamed");
    // The old workbook goes to the trash now that its successor is in
    // place; if it cannot, it is gone with the folder.
    if (!kept.empty())
        (void)DeleteFileSafely(kept.c_str());
    TempLeftovers::Discard(keptFd, keptFolder);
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
