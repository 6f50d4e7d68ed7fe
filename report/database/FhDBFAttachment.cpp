// The attachments of a unit in a period: packed into a zip archive in a new
// temporary file, and unpacked from one into the unit's folder, both through
// CZipArchive (names as GBK without the UTF-8 flag; an entry whose name or
// type could lead out of the folder fails the unpack). Unpacking puts every
// file flat into the folder, by its file name alone; it first fills a new folder beside the old one and
// swaps the two only when every entry was written (FolderSwap). The names
// beside a unit's folder that the swap uses hold "..", which no unit key
// may hold, so they never meet another unit's folder.

#include "report/database/FhDBFDatabase.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/fileutil/FileUtil.h"
#include "platform/fs/FolderSwap.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipException.h"

namespace fs = std::filesystem;

namespace {

// Removes a folder with everything below it; a link is removed as a link.
void AttachmentRemoveFolder(const std::string& folder)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        dfDeleteFiles(folder);
        ::rmdir(folder.c_str());
    } else {
        ::unlink(folder.c_str());
    }
}

// Where a unit's old folder waits while the two renames of a swap run.
std::string AttachmentAside(const std::string& folder) { return folder + "..old"; }

// The name before the six characters of a new folder being filled.
std::string AttachmentFreshPrefix(const std::string& folder) { return folder + "..new"; }

// Makes the new folder beside the unit's and holds it locked while it is
// filled (TempLeftovers); -1 with errno set when it cannot be made.
int AttachmentMakeFresh(const std::string& folder, std::string& fresh)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string pattern = AttachmentFreshPrefix(folder) + "XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return -1;
        const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (TempLeftovers::Hold(fd, pattern)) {
            fresh = pattern;
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

int CFhDBFDatabase::SetUnitAttachment(const char* unit, CTaskTime* time, const char* zipFile)
{
    std::string folder = GetAttachmentFolder(unit, time);
    if (folder.empty() || !zipFile)
        return 0;
    folder.pop_back();  // the trailing '/'
    const std::string parent = getDirFromPath(folder);
    createSubdir(parent + "/");
    FolderSwap::Recover(folder, AttachmentAside(folder));

    CZipArchive archive;
    try {
        archive.Open(zipFile, CZipArchive::zipOpenReadOnly);
    } catch (const CZipException& e) {
        ShowZipFailure("解压缩文件失败： %s", e.GetErrorDescription());
        return 0;
    }

    std::string fresh;
    const int freshFd = AttachmentMakeFresh(folder, fresh);
    if (freshFd < 0) {
        ShowZipFailure("解压缩文件失败： %s", Format("%s: %s", parent.c_str(), std::strerror(errno)));
        return 0;
    }

    std::string error;
    bool ok = true;
    try {
        for (int i = 0; i < archive.GetCount(); ++i) {
            CZipFileHeader header;
            if (archive.GetFileInfo(header, i) && !header.IsDirectory())
                archive.ExtractFile(i, fresh, false);
        }
    } catch (const CZipException& e) {
        error = e.GetErrorDescription();
        ok = false;
    }
    archive.Close();

    if (ok)
        ok = FolderSwap::Replace(fresh, folder, AttachmentAside(folder), error);
    if (!ok) {
        AttachmentRemoveFolder(fresh);
        ::close(freshFd);
        ShowZipFailure("解压缩文件失败： %s", error);
        return 0;
    }
    ::close(freshFd);
    // What earlier unpacks of this unit left when they were killed.
    TempLeftovers::Remove(parent, fs::path(AttachmentFreshPrefix(folder)).filename().string());
    return 1;
}

std::string CFhDBFDatabase::GetUnitAttachment(const char* unit, CTaskTime* time)
{
    std::string folder = GetAttachmentFolder(unit, time);
    if (folder.empty())
        return {};
    folder.pop_back();
    FolderSwap::Recover(folder, AttachmentAside(folder));

    // Regular files only: a link in the folder is never followed.
    std::vector<std::string> files;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(folder, ec))) {
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (fs::is_regular_file(it->symlink_status()))
                files.push_back(fs::relative(it->path(), folder, ec).generic_string());
        }
    }
    if (files.empty())
        return {};

    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/xmlXXXXXX";
    std::vector<char> pattern(path.begin(), path.end());
    pattern.push_back('\0');
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        MessageBox(Format("产生临时文件错误，错误代码：%d", errno), {}, MB_OK | MB_ICONERROR);
        return {};
    }
    ::close(fd);
    path = pattern.data();

    // The archive replaces the empty file, keeping its mode 0600.
    try {
        CZipArchive archive;
        archive.Open(path, CZipArchive::zipCreate);
        for (const std::string& name : files)
            archive.AddNewFile(folder + "/" + name, name);
        archive.Close();
    } catch (const CZipException& e) {
        ::unlink(path.c_str());
        ShowZipFailure("压缩文件失败： %s", e.GetErrorDescription());
        return {};
    }
    ::chmod(path.c_str(), 0600);
    return path;
}
