// Reading archives: entry names decoded by flag bit 11 alone, and the one
// way out of an archive, ExtractFile, which never writes outside its folder.

#include "platform/zip/ZipArchive.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/fs/TempLeftovers.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/zip/ZipArchiveImpl.h"
#include "platform/zip/ZipCallback.h"
#include "platform/zip/ZipException.h"

namespace {

zip_t* ZipReader(const CZipArchive::Impl& impl)
{
    if (!impl.reader)
        throw CZipException(CZipException::generic, "压缩文件没有打开", impl.target);
    return impl.reader;
}

// libzip gives no access to bit 11, but its strict reading converts a name
// from CP 437 unless the bit is set: equal to the raw bytes means UTF-8 (or
// plain ASCII, the same in both).
std::string ZipDecodedName(zip_t* archive, zip_uint64_t index)
{
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw)
        throw CZipException(CZipException::badArchive, ZipArchiveErrorText(archive));
    const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    if (strict && std::strcmp(strict, raw) == 0)
        return raw;
    return Text::GbkToUtf8(raw);
}

bool ZipIsLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

bool ZipEndsWithSeparator(const std::string& name)
{
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// The parts of a decoded name; throws "文件名不安全：%s" for a name that
// would leave the folder.
std::vector<std::string> ZipSafeParts(const std::string& name)
{
    auto unsafe = [&name]() {
        return CZipException(CZipException::badName, Format("文件名不安全：%s", name.c_str()), name);
    };
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        throw unsafe();
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        const char c = i < name.size() ? name[i] : '/';
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw unsafe();
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        if (part == "..")
            throw unsafe();
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
    }
    // "C:x" and "C:\x" name a drive on the archive's home system.
    if (parts.empty() || (name.size() >= 2 && name[1] == ':'))
        throw unsafe();
    return parts;
}

// Opens (making it when missing, which made tells) the folder part below
// dir, never through a link; closes dir.
int ZipEnterFolder(int dir, const std::string& part, const std::string& shown, bool& made)
{
    made = ::mkdirat(dir, part.c_str(), 0755) == 0;
    if (!made && errno != EEXIST) {
        const int error = errno;
        ::close(dir);
        throw CZipException(CZipException::ioError, Format("%s: %s", shown.c_str(), std::strerror(error)), shown);
    }
    const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(dir);
    if (next < 0)
        throw CZipException(CZipException::ioError, Format("%s: %s", shown.c_str(), std::strerror(error)), shown);
    return next;
}

// Where an entry's bytes go while they are written, and what makes them
// final: a temporary name renamed to the entry's, or (in a private folder,
// where nobody looks before the whole extraction is done) the entry's own
// name, which a failure removes.
struct ZipEntryTarget {
    int fd = -1;
    std::string temp;  // empty: written under the entry's own name
};

// Where the entry goes, or fd -1 with errno. In a private folder a name
// already there (an archive may hold one name twice) takes the temporary
// way, as everywhere else.
// A file of its own name gets mode at once (the umask that open applies is
// already in it); a temporary one is made 0600 and given mode afterwards.
ZipEntryTarget ZipOpenEntryTarget(int dir, const std::string& name, bool isPrivate, mode_t mode)
{
    ZipEntryTarget target;
    if (isPrivate) {
        target.fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (target.fd >= 0 || errno != EEXIST)
            return target;
    }
    // Held while it is written (TempLeftovers), so that another extraction
    // of the name never takes it for what a killed one left.
    target.fd = TempLeftovers::CreateFileAt(dir, "." + name + ".", target.temp);
    return target;
}

// Writes the open entry into dir under name; false (and what was written
// removed) on any failure, with text. In a folder this extraction made
// (fresh) nothing earlier can be left over.
bool ZipWriteEntryFile(zip_file_t* entry, int dir, const std::string& name, std::vector<char>& buffer,
                       mode_t mode, bool fresh, bool isPrivate, CZipActionCallback* callback, std::string& text,
                       bool& cancelled)
{
    const ZipEntryTarget target = ZipOpenEntryTarget(dir, name, isPrivate, mode & 0644);
    const int fd = target.fd;
    if (fd < 0) {
        text = std::strerror(errno);
        return false;
    }
    const bool direct = target.temp.empty();
    if (!direct)
        ::fchmod(fd, mode & 0644);
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), buffer.size());
        if (n < 0) {
            text = zip_file_strerror(entry);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (::write(fd, buffer.data(), static_cast<std::size_t>(n)) != n) {
            text = std::strerror(errno);
            ok = false;
            break;
        }
        if (callback && !(*callback)(static_cast<std::uint64_t>(n))) {
            cancelled = true;
            ok = false;
            break;
        }
    }
    // Closing reports what the file system could not write; a second
    // descriptor keeps the lock until the name is final.
    const int held = direct ? -1 : ::dup(fd);
    if (::close(fd) != 0 && ok) {
        text = std::strerror(errno);
        ok = false;
    }
    if (direct) {
        if (!ok)
            ::unlinkat(dir, name.c_str(), 0);
        return ok;
    }
    if (ok && ::renameat(dir, target.temp.c_str(), dir, name.c_str()) != 0) {
        text = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        ::unlinkat(dir, target.temp.c_str(), 0);
    if (held >= 0)
        ::close(held);
    // What earlier extractions of the name left when they were killed: a
    // look through the whole folder, which one made by this extraction
    // cannot need (a folder of thousands of entries would be read as often).
    if (ok && !fresh)
        TempLeftovers::RemoveAt(dir, "." + name + ".");
    return ok;
}

} // namespace

int CZipArchive::GetCount(bool onlyFiles) const
{
    zip_t* archive = ZipReader(*m_pImpl);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (!onlyFiles)
        return static_cast<int>(count);
    // Decided on the decoded name: a GBK name may end in the trail byte 0x5C.
    int files = 0;
    for (zip_int64_t i = 0; i < count; ++i)
        if (!ZipEndsWithSeparator(ZipDecodedName(archive, static_cast<zip_uint64_t>(i))))
            ++files;
    return files;
}

bool CZipArchive::GetFileInfo(CZipFileHeader& header, int index) const
{
    zip_t* archive = ZipReader(*m_pImpl);
    if (index < 0 || index >= zip_get_num_entries(archive, 0))
        return false;
    const auto i = static_cast<zip_uint64_t>(index);
    header.m_fileName = ZipDecodedName(archive, i);
    header.m_bDirectory = ZipEndsWithSeparator(header.m_fileName);
    header.m_bSymLink = ZipIsLink(archive, i);
    zip_stat_t st;
    if (zip_stat_index(archive, i, 0, &st) == 0) {
        header.m_uUncomprSize = st.size;
        header.m_uComprSize = st.comp_size;
    }
    return true;
}

void CZipArchive::SetPrivateFolder(const std::string& folder)
{
    m_pImpl->DropPrivateDir();
    struct stat st {};
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        m_pImpl->privateFolder = std::make_pair(st.st_dev, st.st_ino);
    else
        m_pImpl->privateFolder.reset();
}

bool CZipArchive::ExtractFile(int index, const std::string& folder, bool fullPath, const char* newName,
                              unsigned long bufferSize)
{
    zip_t* archive = ZipReader(*m_pImpl);
    CZipFileHeader header;
    if (!GetFileInfo(header, index))
        throw CZipException(CZipException::generic, Format("没有第 %d 个文件", index), m_pImpl->target);
    const std::string& name = header.GetFileName();
    std::vector<std::string> parts = ZipSafeParts(name);
    if (header.IsSymLink())
        throw CZipException(CZipException::badName, Format("文件名不安全：%s", name.c_str()), name);
    if (newName && *newName) {
        parts = ZipSafeParts(newName);
        fullPath = fullPath && parts.size() > 1;
    }
    if (!fullPath) {
        if (header.IsDirectory() && !(newName && *newName))
            return true;  // a folder entry has nothing to write by its last part
        parts.erase(parts.begin(), parts.end() - 1);
    }

    const std::size_t folders = header.IsDirectory() ? parts.size() : parts.size() - 1;
    // The folder of the file's last extraction into the private folder,
    // when this file goes there too.
    std::string key;
    if (m_pImpl->privateFolder && !header.IsDirectory()) {
        key = folder;
        for (std::size_t i = 0; i < folders; ++i)
            key += "/" + parts[i];
    }
    const bool reuse = !key.empty() && m_pImpl->privateDirFd >= 0 && key == m_pImpl->privateDirKey;
    int dir = reuse ? m_pImpl->privateDirFd : -1;
    bool isPrivate = reuse;
    bool fresh = reuse && m_pImpl->privateDirFresh;
    if (!reuse) {
        dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            throw CZipException(CZipException::ioError, Format("%s: %s", folder.c_str(), std::strerror(errno)),
                                folder);
        struct stat base {};
        isPrivate = m_pImpl->privateFolder && ::fstat(dir, &base) == 0 &&
                    *m_pImpl->privateFolder == std::make_pair(base.st_dev, base.st_ino);
        for (std::size_t i = 0; i < folders; ++i) {
            bool made = false;
            dir = ZipEnterFolder(dir, parts[i], folder + "/" + parts[i], made);
            struct stat st {};
            if (made && ::fstat(dir, &st) == 0)
                m_pImpl->madeFolders.insert({st.st_dev, st.st_ino});
        }
        if (header.IsDirectory()) {
            ::close(dir);
            return true;
        }
        struct stat here {};
        fresh = ::fstat(dir, &here) == 0 && m_pImpl->madeFolders.count({here.st_dev, here.st_ino}) != 0;
        if (isPrivate) {
            // Held for the next files of this folder instead of closed.
            m_pImpl->DropPrivateDir();
            m_pImpl->privateDirFd = dir;
            m_pImpl->privateDirKey = key;
            m_pImpl->privateDirFresh = fresh;
        }
    }
    const bool held = isPrivate;
    auto release = [dir, held] {
        if (!held)
            ::close(dir);
    };
    if (m_pImpl->newFileMode < 0)
        m_pImpl->newFileMode = static_cast<int>(ZipNewFileMode());

    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!entry) {
        release();
        throw CZipException(CZipException::badArchive, ZipArchiveErrorText(archive) + ": " + name, name);
    }
    CZipActionCallback* callback = m_pImpl->CallbackFor(CZipActionCallback::cbExtract);
    if (callback) {
        callback->m_iType = CZipActionCallback::cbExtract;
        callback->Init(name.c_str(), (folder + "/" + parts.back()).c_str());
        callback->SetTotal(header.m_uUncomprSize);
    }
    std::string text;
    bool cancelled = false;
    m_pImpl->readBuffer.resize(bufferSize ? bufferSize : 65536);
    const bool ok = ZipWriteEntryFile(entry, dir, parts.back(), m_pImpl->readBuffer,
                                      static_cast<mode_t>(m_pImpl->newFileMode), fresh, isPrivate, callback, text,
                                      cancelled);
    zip_fclose(entry);
    release();
    if (!ok)
        throw CZipException(cancelled ? CZipException::cancelled : CZipException::ioError,
                            cancelled ? std::string() : text + ": " + name, name);
    if (callback)
        callback->CallbackEnd();
    return true;
}
