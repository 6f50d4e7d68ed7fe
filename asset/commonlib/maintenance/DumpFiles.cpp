#include "asset/commonlib/maintenance/DumpFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/fs/TempLeftovers.h"
#include "platform/text/Format.h"

namespace Tessilon {

namespace {

constexpr const char kDumpFilesPrefix[] = ".zkdump.";

std::string DumpFilesTempFolder()
{
    const char* folder = ::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

std::string DumpFilesFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all of data; 0, or the error of the write that failed.
int DumpFilesWrite(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return wrote < 0 ? errno : ENOSPC;
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return 0;
}

}  // namespace

GzipDumpFile::GzipDumpFile() : std::ostream(static_cast<std::streambuf*>(this)) {}

GzipDumpFile::~GzipDumpFile()
{
    std::string ignored;
    Finish(false, ignored);
}

bool GzipDumpFile::Open(const std::string& target, std::string& error)
{
    m_strTarget = target;
    const std::string folder = DumpFilesFolderOf(target);
    // What a killed backup left beside its file goes first; a backup that
    // still runs holds its own.
    if (!target.empty())
        TempLeftovers::Remove(folder, kDumpFilesPrefix);
    std::string name;
    const int fd = target.empty() ? -1 : TempLeftovers::CreateFile(folder, kDumpFilesPrefix, name);
    if (fd < 0) {
        error = Format("文件不能创建：%s", target.c_str());
        return false;
    }
    m_strTemp = name;
    // The stream closes its descriptor before the rename: a copy keeps
    // the lock until the file has its name.
    m_nHeld = ::dup(fd);
    m_file = m_nHeld >= 0 ? ::gzdopen(fd, "wb") : nullptr;
    if (!m_file) {
        ::close(fd);
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
        if (m_nHeld >= 0)
            ::close(m_nHeld);
        m_nHeld = -1;
        error = Format("文件不能创建：%s", target.c_str());
        return false;
    }
    m_bFailed = false;
    clear();
    return true;
}

int GzipDumpFile::overflow(int c)
{
    if (c == std::streambuf::traits_type::eof())
        return std::streambuf::traits_type::not_eof(c);
    const char byte = static_cast<char>(c);
    return xsputn(&byte, 1) == 1 ? c : std::streambuf::traits_type::eof();
}

std::streamsize GzipDumpFile::xsputn(const char* data, std::streamsize size)
{
    if (!m_file || m_bFailed)
        return 0;
    std::streamsize done = 0;
    while (done < size) {
        const auto part = static_cast<unsigned>(std::min<std::streamsize>(size - done, 1 << 20));
        const int wrote = ::gzwrite(m_file, data + done, part);
        if (wrote <= 0) {
            m_bFailed = true;
            return done;
        }
        done += wrote;
    }
    return done;
}

bool GzipDumpFile::Finish(bool keep, std::string& error)
{
    if (!m_file && m_strTemp.empty())
        return false;
    bool ok = !m_bFailed && !fail();
    if (m_file)
        ok = ::gzclose_w(m_file) == Z_OK && ok;
    m_file = nullptr;
    if (keep && ok) {
        // A new file gets the mode a created file would have.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(m_strTemp.c_str(), 0666 & ~mask);
        ok = ::rename(m_strTemp.c_str(), m_strTarget.c_str()) == 0;
    }
    if (!keep || !ok) {
        ::unlink(m_strTemp.c_str());
        error = Format("备份文件没有写入：%s", m_strTarget.c_str());
    }
    m_strTemp.clear();
    if (m_nHeld >= 0)
        ::close(m_nHeld);
    m_nHeld = -1;
    return keep && ok;
}

PrivateWorkFolder::~PrivateWorkFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_strPath, ignored);
    if (m_nHeld >= 0)
        ::close(m_nHeld);
}

std::unique_ptr<PrivateWorkFolder> PrivateWorkFolder::Create(const char* prefix)
{
    const std::string folder = DumpFilesTempFolder();
    // Folders of a killed run of the same kind; the temporary folder is
    // shared, so only those of earlier processes.
    TempLeftovers::RemoveStale(folder, std::string(prefix) + ".XXXXXX");
    std::string name;
    const int fd = TempLeftovers::CreateFolder(folder, std::string(prefix) + ".", name);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<PrivateWorkFolder> made(new PrivateWorkFolder());
    made->m_strPath = name;
    made->m_nHeld = fd;
    return made;
}

void RemoveWorkLeftovers()
{
    for (const char* prefix : {kRestoreFolderPrefix, kReportFolderPrefix})
        TempLeftovers::RemoveStale(DumpFilesTempFolder(), std::string(prefix) + ".XXXXXX");
}

int UnpackGzipFile(const std::string& source, const std::string& target, const std::string& header,
                   std::string& error)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    gzFile zip = in >= 0 ? ::gzdopen(in, "rb") : nullptr;
    if (!zip) {
        if (in >= 0)
            ::close(in);
        error = Format("文件不能打开：%s", source.c_str());
        return 0;
    }
    // The script is the whole database as text: private as every other
    // file of the host.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::gzclose_r(zip);
        error = Format("产生临时文件错误，错误代码：%d", errno);
        return 0;
    }
    bool whole = true;
    if (!header.empty()) {
        std::string first(header.size(), '\0');
        int got = ::gzread(zip, first.data(), static_cast<unsigned>(first.size()));
        if (got > 0 && ::gzdirect(zip))
            got = -1;
        if (got != static_cast<int>(header.size()) || ::strncasecmp(first.c_str(), header.c_str(), header.size()) != 0) {
            error = got >= 0 ? Format("文件不是本系统导出的数据文件：%s", source.c_str())
                                             : Format("文件不是完整的gzip文件：%s", source.c_str());
            ::gzclose_r(zip);
            ::close(out);
            ::unlink(target.c_str());
            return 0;
        }
    }
    char buffer[65536];
    // A write that fails (a full disk, a size limit) is the unpacked file's
    // fault, not the backup's: it stops the unpacking with its own reason.
    int writeError = 0;
    for (bool first = true;; first = false) {
        const int got = ::gzread(zip, buffer, sizeof buffer);
        // zlib copies a file that is no gzip stream as it stands.
        if (got < 0 || (first && ::gzdirect(zip))) {
            whole = false;
            break;
        }
        if (got == 0)
            break;
        writeError = DumpFilesWrite(out, buffer, static_cast<std::size_t>(got));
        if (writeError != 0)
            break;
    }
    // A truncated stream ends in a read of 0; only the close tells.
    whole = ::gzclose_r(zip) == Z_OK && whole;
    if (::close(out) != 0 && writeError == 0)
        writeError = errno;
    if (writeError != 0) {
        ::unlink(target.c_str());
        error = Format("%s: %s", target.c_str(), std::strerror(writeError));
        return 0;
    }
    if (!whole) {
        ::unlink(target.c_str());
        error = Format("文件不是完整的gzip文件：%s", source.c_str());
        return 0;
    }
    return 1;
}

}  // namespace Tessilon
