// The attachments of a unit in a period: packed into a zip archive in a new
// temporary file, and unpacked from one into the unit's folder. Entry names
// are written as GBK without the UTF-8 flag, as the old archives hold them;
// both forms are read. Unpacking puts every file flat into the folder, by
// its file name alone; it first fills a new folder beside the old one and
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
#include <zip.h>

#include "common/fileutil/FileUtil.h"
#include "platform/fs/FolderSwap.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace fs = std::filesystem;

namespace {

std::string ZipErrorText(zip_t* archive)
{
    zip_error_t* error = zip_get_error(archive);
    const char* text = error ? zip_error_strerror(error) : nullptr;
    return text ? text : "";
}

// The UTF-8 name of an entry: flagged or valid UTF-8 is taken as it is,
// anything else is GBK.
std::string ZipEntryName(zip_t* archive, zip_uint64_t index)
{
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    const char* guessed = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (!raw)
        return {};
    if (guessed && std::string(guessed) == raw)
        return raw;
    return Text::GbkToUtf8(raw);
}

// The last part of an entry's path; "" for a folder entry.
std::string ZipFileNamePart(const std::string& name)
{
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

bool ZipWriteEntry(zip_t* archive, zip_uint64_t index, const std::string& path, std::string& error)
{
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (!entry) {
        error = ZipErrorText(archive);
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Format("%s: %s", path.c_str(), std::strerror(errno));
        zip_fclose(entry);
        return false;
    }
    std::vector<char> buffer(65536);
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), buffer.size());
        if (n < 0) {
            error = zip_file_strerror(entry);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (::write(fd, buffer.data(), static_cast<std::size_t>(n)) != n) {
            error = Format("%s: %s", path.c_str(), std::strerror(errno));
            ok = false;
            break;
        }
    }
    if (::close(fd) != 0 && ok) {
        error = Format("%s: %s", path.c_str(), std::strerror(errno));
        ok = false;
    }
    zip_fclose(entry);
    return ok;
}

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

    int zipError = 0;
    zip_t* archive = zip_open(zipFile, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, zipError);
        ShowZipFailure("解压缩文件失败： %s", zip_error_strerror(&error));
        zip_error_fini(&error);
        return 0;
    }

    std::string fresh;
    const int freshFd = AttachmentMakeFresh(folder, fresh);
    if (freshFd < 0) {
        zip_discard(archive);
        ShowZipFailure("解压缩文件失败： %s", Format("%s: %s", parent.c_str(), std::strerror(errno)));
        return 0;
    }

    std::string error;
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        const std::string fileName = ZipFileNamePart(ZipEntryName(archive, static_cast<zip_uint64_t>(i)));
        // Folder entries and names that are no plain file name are passed over.
        if (fileName.empty() || fileName == "." || fileName == "..")
            continue;
        ok = ZipWriteEntry(archive, static_cast<zip_uint64_t>(i), fresh + "/" + fileName, error);
    }
    zip_discard(archive);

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

    int zipError = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_TRUNCATE, &zipError);
    std::string error;
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, zipError);
        error = zip_error_strerror(&e);
        zip_error_fini(&e);
    } else {
        for (const std::string& name : files) {
            zip_source_t* source = zip_source_file(archive, (folder + "/" + name).c_str(), 0, -1);
            if (!source
                || zip_file_add(archive, Text::Utf8ToGbk(name).c_str(), source, ZIP_FL_ENC_CP437 | ZIP_FL_OVERWRITE) < 0) {
                if (source)
                    zip_source_free(source);
                error = ZipErrorText(archive);
                break;
            }
        }
        if (error.empty() && zip_close(archive) != 0) {
            error = ZipErrorText(archive);
            zip_discard(archive);
        } else if (!error.empty()) {
            zip_discard(archive);
        }
    }
    if (!error.empty()) {
        ::unlink(path.c_str());
        ShowZipFailure("压缩文件失败： %s", error);
        return {};
    }
    ::chmod(path.c_str(), 0600);
    return path;
}
