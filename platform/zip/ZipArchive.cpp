// Writing archives. libzip reads the entries' bytes only in zip_close, so
// the entries are kept as a list and handed to libzip at Close through a
// source of our own, which tells the action callback about each entry and
// lets it stop the write. libzip writes into the temporary file made at
// Open in a fresh folder beside the target (its own temporary beside that
// file, renamed onto it); only a complete file is renamed over the target,
// and the folder goes whatever happened.

#include "platform/zip/ZipArchive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/Path.h"
#include "platform/fs/SaveSteps.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/zip/ZipArchiveImpl.h"
#include "platform/zip/ZipCallback.h"
#include "platform/zip/ZipException.h"
#include "platform/zip/ZipMemFile.h"

namespace {

// zlib's default deflate level, what "level -1" of an entry asks for.
constexpr zip_uint32_t kDefaultLevel = 6;

// The end record of an archive without entries: libzip removes the file
// instead of writing one.
constexpr unsigned char kEmptyZip[22] = {0x50, 0x4B, 0x05, 0x06};

std::string ZipSystemText(const std::string& path, int error)
{
    return Format("%s: %s", path.c_str(), std::strerror(error));
}

// The name of the fresh folders of writes of the archive, before their six
// characters: "pkg.fdt.zip" for "pkg.fdt".
std::string ZipTempPrefix(const std::string& target)
{
    return Path::FileName(target) + ".zip";
}

// The libzip source of one entry: a file opened at its turn, or memory.
struct ZipEntrySource {
    const CZipArchive::Impl::Pending* entry;
    CZipActionCallback* callback;
    std::string displayName;  // UTF-8, for the callback
    int fd = -1;
    std::size_t offset = 0;
    bool atEnd = false;
    zip_error_t error{};
};

zip_int64_t ZipSourceFail(ZipEntrySource* source, int zipError, int systemError)
{
    zip_error_set(&source->error, zipError, systemError);
    return -1;
}

zip_int64_t ZipEntryCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<ZipEntrySource*>(state);
    const auto& entry = *source->entry;
    switch (command) {
    case ZIP_SOURCE_OPEN:
        if (!entry.memory) {
            source->fd = ::open(entry.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (source->fd < 0)
                return ZipSourceFail(source, ZIP_ER_OPEN, errno);
        }
        source->offset = 0;
        source->atEnd = false;
        if (source->callback) {
            source->callback->m_iType = CZipActionCallback::cbAdd;
            source->callback->Init(source->displayName.c_str(), entry.path.c_str());
            std::uint64_t total = entry.data.size();
            struct stat st {};
            if (!entry.memory && ::fstat(source->fd, &st) == 0)
                total = static_cast<std::uint64_t>(st.st_size);
            source->callback->SetTotal(total);
        }
        return 0;
    case ZIP_SOURCE_READ: {
        zip_int64_t n = 0;
        if (entry.memory) {
            const std::size_t left = entry.data.size() - source->offset;
            const std::size_t count = length < left ? static_cast<std::size_t>(length) : left;
            std::memcpy(data, entry.data.data() + source->offset, count);
            source->offset += count;
            n = static_cast<zip_int64_t>(count);
        } else {
            const ssize_t got = ::read(source->fd, data, length);
            if (got < 0)
                return ZipSourceFail(source, ZIP_ER_READ, errno);
            n = got;
        }
        if (n == 0)
            source->atEnd = true;
        else if (source->callback && !(*source->callback)(static_cast<std::uint64_t>(n)))
            return ZipSourceFail(source, ZIP_ER_CANCELLED, 0);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        if (source->fd >= 0)
            ::close(source->fd);
        source->fd = -1;
        if (source->atEnd && source->callback)
            source->callback->CallbackEnd();
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        struct stat file {};
        if (entry.memory) {
            st->size = entry.data.size();
            st->mtime = ::time(nullptr);
        } else if (::stat(entry.path.c_str(), &file) == 0) {
            st->size = static_cast<zip_uint64_t>(file.st_size);
            st->mtime = file.st_mtime;
        } else {
            return ZipSourceFail(source, ZIP_ER_READ, errno);
        }
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        if (source->fd >= 0)
            ::close(source->fd);
        zip_error_fini(&source->error);
        delete source;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return ZipSourceFail(source, ZIP_ER_OPNOTSUPP, 0);
    }
}

// The stored form of a UTF-8 name: GBK bytes, refused when a reader would
// cut it at a "\" or when it has no GBK form.
std::string ZipStoredName(const std::string& name)
{
    std::string gbk;
    if (name.empty() || name.find('\\') != std::string::npos || !Text::Utf8ToGbkStrict(name, gbk))
        throw CZipException(CZipException::badName, Format("文件名不能写入压缩文件：%s", name.c_str()), name);
    return gbk;
}

} // namespace

std::string ZipCodeText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string ZipArchiveErrorText(zip_t* archive)
{
    const char* text = archive ? zip_error_strerror(zip_get_error(archive)) : nullptr;
    return text ? text : "";
}

// The mode a new file gets from the process's umask (mkstemp made 0600).
// Read from /proc: setting the umask to learn it races with other threads.
mode_t ZipNewFileMode()
{
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &value) == 1)
                mask = static_cast<mode_t>(value);
        std::fclose(status);
    }
    return 0666 & ~mask;
}

CZipArchive::CZipArchive() : m_pImpl(std::make_unique<Impl>()) {}

CZipArchive::~CZipArchive()
{
    // An archive never closed is dropped, as after an exception.
    try {
        Close(1);
    } catch (const CZipException&) {
    }
}

bool CZipArchive::IsClosed() const { return !m_pImpl->reader && !m_pImpl->writing; }

void CZipArchive::Open(const std::string& path, int mode, int /*volumeSize*/)
{
    if (!IsClosed())
        throw CZipException(CZipException::generic, "压缩文件已经打开", path);
    if (mode == zipOpenReadOnly) {
        int code = 0;
        m_pImpl->reader = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!m_pImpl->reader)
            throw CZipException(CZipException::badArchive, ZipCodeText(code) + ": " + path, path);
        m_pImpl->target = path;
        m_pImpl->madeFolders.clear();
        m_pImpl->newFileMode = -1;
        m_pImpl->privateFolder.reset();
        m_pImpl->DropPrivateDir();
        return;
    }
    struct stat st {};
    m_pImpl->mode = -1;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw CZipException(CZipException::ioError, ZipSystemText(path, EISDIR), path);
        m_pImpl->mode = static_cast<int>(st.st_mode & 07777);
    }
    std::string folder;
    const int folderFd = TempLeftovers::CreateFolder(Path::Folder(path), ZipTempPrefix(path), folder);
    if (folderFd < 0)
        throw CZipException(CZipException::ioError, ZipSystemText(path, errno), path);
    const std::string temp = folder + "/" + Path::FileName(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        TempLeftovers::Discard(folderFd, folder);
        throw CZipException(CZipException::ioError, ZipSystemText(path, error), path);
    }
    ::close(fd);
    m_pImpl->writing = true;
    m_pImpl->target = path;
    m_pImpl->tempFolder = folder;
    m_pImpl->tempFolderFd = folderFd;
    m_pImpl->temp = temp;
    m_pImpl->entries.clear();
}

namespace {

// The entry of a file or folder on disk, its name still to be set; links
// and other kinds of files are refused.
CZipArchive::Impl::Pending ZipPendingFile(bool writing, const std::string& path, int level)
{
    if (!writing)
        throw CZipException(CZipException::generic, "压缩文件没有打开", path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        throw CZipException(CZipException::ioError, ZipSystemText(path, errno), path);
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        throw CZipException(CZipException::ioError, ZipSystemText(path, EINVAL), path);
    CZipArchive::Impl::Pending entry;
    entry.folder = S_ISDIR(st.st_mode);
    entry.path = path;
    entry.level = level;
    return entry;
}

}  // namespace

bool CZipArchive::AddNewFile(const std::string& path, const std::string& nameInZip, int level, int, unsigned long)
{
    Impl::Pending entry = ZipPendingFile(m_pImpl->writing, path, level);
    std::string name = nameInZip;
    if (entry.folder && (name.empty() || name.back() != '/'))
        name += '/';
    entry.name = ZipStoredName(name);
    m_pImpl->entries.push_back(std::move(entry));
    return true;
}

bool CZipArchive::AddNewFileAsGiven(const std::string& path, const std::string& nameInZip, int level)
{
    Impl::Pending entry = ZipPendingFile(m_pImpl->writing, path, level);
    entry.asGiven = true;
    if (nameInZip.empty() || !Text::Utf8ToGbkStrict(nameInZip, entry.name))
        throw CZipException(CZipException::badName, Format("文件名不能写入压缩文件：%s", nameInZip.c_str()), nameInZip);
    m_pImpl->entries.push_back(std::move(entry));
    return true;
}

bool CZipArchive::AddNewFile(const CZipMemFile& file, const std::string& nameInZip, int level, int, unsigned long)
{
    if (!m_pImpl->writing)
        throw CZipException(CZipException::generic, "压缩文件没有打开", nameInZip);
    Impl::Pending entry;
    entry.name = ZipStoredName(nameInZip);
    entry.memory = true;
    entry.data = file.Data();
    entry.level = level;
    m_pImpl->entries.push_back(std::move(entry));
    return true;
}

void CZipArchive::CloseNewFile(bool afterException)
{
    if (afterException && m_pImpl->writing && !m_pImpl->entries.empty())
        m_pImpl->entries.pop_back();
}

void CZipArchive::SetCallback(CZipActionCallback* callback, int mask)
{
    m_pImpl->callback = callback;
    m_pImpl->mask = callback ? mask : 0;
}

namespace {

// Hands the entries to libzip and writes the archive into impl.temp.
void ZipWriteTemp(CZipArchive::Impl& impl)
{
    int code = 0;
    zip_t* archive = zip_open(impl.temp.c_str(), ZIP_TRUNCATE, &code);
    if (!archive)
        throw CZipException(CZipException::ioError, ZipCodeText(code) + ": " + impl.temp, impl.target);
    CZipActionCallback* callback = impl.CallbackFor(CZipActionCallback::cbAdd);
    for (const auto& entry : impl.entries) {
        zip_int64_t index = -1;
        if (entry.folder && entry.asGiven) {
            // An empty entry under the bare name, marked a folder by its
            // attributes (the Unix mode and the DOS folder bit), as the
            // peer's own writer stored folders without a trailing "/".
            zip_source_t* empty = zip_source_buffer(archive, nullptr, 0, 0);
            index = empty ? zip_file_add(archive, entry.name.c_str(), empty, ZIP_FL_ENC_GUESS) : -1;
            if (index < 0 && empty)
                zip_source_free(empty);
            else if (index >= 0)
                zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                 (static_cast<zip_uint32_t>(S_IFDIR | 0755) << 16) | 0x10);
        } else if (entry.folder) {
            std::string name = entry.name;
            name.pop_back();
            index = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_GUESS);
        } else {
            auto* state = new ZipEntrySource{&entry, callback, Text::GbkToUtf8(entry.name)};
            zip_error_init(&state->error);
            zip_source_t* source = zip_source_function(archive, ZipEntryCallback, state);
            if (!source) {
                zip_error_fini(&state->error);
                delete state;
            } else {
                index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_GUESS);
                if (index < 0)
                    zip_source_free(source);
                else if (entry.level == 0)
                    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
                else if (entry.level > 0)
                    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                             static_cast<zip_uint32_t>(entry.level));
                else  // libzip's own default is level 9: four times zlib's default for 2 % smaller packages
                    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                             kDefaultLevel);
            }
        }
        if (index < 0) {
            const std::string text = ZipArchiveErrorText(archive);
            zip_discard(archive);
            throw CZipException(CZipException::generic, text, Text::GbkToUtf8(entry.name));
        }
    }
    if (impl.entries.empty()) {
        zip_discard(archive);
        const int fd = ::open(impl.temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        const bool ok = fd >= 0 && ::write(fd, kEmptyZip, sizeof kEmptyZip) == sizeof kEmptyZip;
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (!ok)
            throw CZipException(CZipException::ioError, ZipSystemText(impl.target, error), impl.target);
        return;
    }
    if (zip_close(archive) != 0) {
        zip_error_t* error = zip_get_error(archive);
        const bool cancelled = zip_error_code_zip(error) == ZIP_ER_CANCELLED;
        const std::string text = ZipArchiveErrorText(archive);
        zip_discard(archive);
        throw CZipException(cancelled ? CZipException::cancelled : CZipException::ioError, text, impl.target);
    }
    if (!ZipClearUtf8Flags(impl.temp))
        throw CZipException(CZipException::ioError, ZipSystemText(impl.temp, errno ? errno : EIO), impl.target);
}

} // namespace

void CZipArchive::Close(int afterException, bool)
{
    Impl& impl = *m_pImpl;
    if (impl.reader) {
        impl.DropPrivateDir();
        zip_discard(impl.reader);
        impl.reader = nullptr;
        return;
    }
    if (!impl.writing)
        return;
    impl.writing = false;
    const std::string temp = impl.temp;
    // The fresh folder goes on every path, with whatever libzip left in it.
    auto dropFolder = [&impl] {
        TempLeftovers::Discard(impl.tempFolderFd, impl.tempFolder);
        impl.tempFolderFd = -1;
        impl.tempFolder.clear();
        impl.entries.clear();
    };
    try {
        if (afterException)
            throw CZipException(CZipException::cancelled, "", impl.target);
        ZipWriteTemp(impl);
        // A file replaced keeps its mode (a private one stays private).
        ::chmod(temp.c_str(), impl.mode >= 0 ? static_cast<mode_t>(impl.mode) : ZipNewFileMode());
        SaveSteps::Reached("zip.rename");
        if (::rename(temp.c_str(), impl.target.c_str()) != 0)
            throw CZipException(CZipException::ioError, ZipSystemText(impl.target, errno), impl.target);
    } catch (const CZipException&) {
        dropFolder();
        if (afterException)
            return;
        throw;
    }
    dropFolder();
    // What earlier writes of this archive left when they were killed.
    TempLeftovers::Remove(Path::Folder(impl.target), ZipTempPrefix(impl.target));
}
