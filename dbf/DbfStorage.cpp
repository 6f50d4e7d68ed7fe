#include "dbf/DbfStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileLock.h"
#include "platform/fs/Path.h"

DBF_CORE_BEGIN

DfStream::~DfStream() = default;
DfStorage::~DfStorage() = default;

namespace {

FileException::Cause CauseOf(int error)
{
    switch (error) {
    case ENOENT: return FileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EISDIR: return FileException::badPath;
    case EACCES:
    case EPERM:
    case EROFS: return FileException::accessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileException::diskFull;
    default: return FileException::genericException;
    }
}

class PosixStream : public DfStream {
public:
    PosixStream(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~PosixStream() override
    {
        FileLock::Unlock(m_fd);
        ::close(m_fd);
    }

    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override
    {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::pread(m_fd, out + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                Throw("read");
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override
    {
        const auto* in = static_cast<const char*>(data);
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::pwrite(m_fd, in + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                Throw("write");
            done += static_cast<std::size_t>(n);
        }
    }

    std::uint64_t GetLength() override
    {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            Throw("stat");
        return static_cast<std::uint64_t>(st.st_size);
    }

    void SetLength(std::uint64_t length) override
    {
        int rc;
        do {
            rc = ::ftruncate(m_fd, static_cast<off_t>(length));
        } while (rc != 0 && errno == EINTR);
        if (rc != 0)
            Throw("resize");
    }

    void Flush() override
    {
        if (::fdatasync(m_fd) != 0 && errno != EINVAL)
            Throw("flush");
    }

private:
    [[noreturn]] void Throw(const char* what)
    {
        int error = errno == 0 ? EIO : errno;
        throw FileException(CauseOf(error), m_path, m_path + ": cannot " + what + ": " + std::strerror(error));
    }

    int m_fd;
    std::string m_path;
};

class FileStorage : public DfStorage {
public:
    std::unique_ptr<DfStream> OpenExclusive(const std::string& path, FileException::Cause& cause) override
    {
        std::string found = Find(path);
        const std::string& name = found.empty() ? path : found;
        int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            cause = CauseOf(errno);
            return nullptr;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            cause = FileException::badPath;
            return nullptr;
        }
        if (!FileLock::TryLockExclusive(fd)) {
            ::close(fd);
            cause = FileException::sharingViolation;
            return nullptr;
        }
        return std::make_unique<PosixStream>(fd, name);
    }

    // Writes the bytes to a new temporary file beside the target and flushes
    // it; its name, or empty on failure.
    static std::string WriteTemporary(const Image& file, std::string& error)
    {
        std::string folder = Path::Folder(file.path);
        std::string hidden(1, '.');
        hidden += Path::FileName(file.path);
        hidden += ".XXXXXX";
        std::string name = Path::Join(folder.empty() ? "." : folder, hidden);
        int fd = ::mkstemp(name.data());
        if (fd < 0) {
            error = file.path + ": " + std::strerror(errno);
            return {};
        }
        struct stat old {};
        ::fchmod(fd, ::stat(file.path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
        std::size_t done = 0;
        bool ok = true;
        while (ok && done < file.bytes.size()) {
            ssize_t n = ::write(fd, file.bytes.data() + done, file.bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += static_cast<std::size_t>(n);
        }
        ok = ok && ::fsync(fd) == 0;
        if (!ok)
            error = file.path + ": " + std::strerror(errno == 0 ? EIO : errno);
        ::close(fd);
        if (!ok) {
            std::remove(name.c_str());
            return {};
        }
        return name;
    }

    // Keeps the old file under a temporary name beside it (a second link to
    // it, or a copy where the file system has no links) while the new one
    // takes its place; its name, or empty on failure.
    static std::string KeepOld(const std::string& path, std::string& error)
    {
        std::string folder = Path::Folder(path);
        std::string hidden(1, '.');
        hidden += Path::FileName(path);
        hidden += ".XXXXXX";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = Path::Join(folder.empty() ? "." : folder, hidden);
            int fd = ::mkstemp(name.data());
            if (fd < 0)
                break;
            ::close(fd);
            // mkstemp reserved the name; the link takes it over.
            std::remove(name.c_str());
            if (::link(path.c_str(), name.c_str()) == 0)
                return name;
            if (errno == EEXIST)
                continue;
            std::string bytes;
            if (!AtomicFile::ReadBytes(path, bytes))
                break;
            return WriteTemporary(Image {path, bytes}, error);
        }
        error = path + ": " + std::strerror(errno == 0 ? EIO : errno);
        return {};
    }

    // Removes what saves of the file that were killed left beside it: the
    // temporary files ".<name>.XXXXXX". Called after a successful save,
    // while the target is still locked, so that no other save of it runs.
    static void RemoveStaleTemporaries(const std::string& path)
    {
        const std::string name = Path::FileName(path);
        const std::string folder = Path::Folder(path);
        std::error_code ec;
        std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            if (entry.size() != name.size() + 8 || entry[0] != '.' || entry.compare(1, name.size(), name) != 0 ||
                entry[1 + name.size()] != '.')
                continue;
            bool random = std::all_of(entry.end() - 6, entry.end(),
                                      [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
            std::error_code kind;
            if (random && it->is_regular_file(kind))
                std::filesystem::remove(it->path(), kind);
        }
    }

    std::string Find(const std::string& path) override
    {
        std::error_code ec;
        std::filesystem::path resolved = Path::Resolve(path);
        if (std::filesystem::is_regular_file(resolved, ec))
            return resolved.string();
        return {};
    }

    bool ReplaceTogether(const std::vector<Image>& files, std::string& failed, std::string& error) override
    {
        // Every target is locked first, as Replace does, and every new file
        // is written and flushed under a temporary name before the first
        // rename, so that a failure on one of them changes none. The old
        // files are kept under temporary names until the last rename is
        // done: a rename that fails puts back what the earlier ones
        // replaced, so that a failed save changes no file.
        std::vector<int> locks;
        std::vector<std::string> temporaries;
        std::vector<std::string> keeps(files.size());
        std::vector<bool> existed(files.size(), false);
        auto release = [&] {
            for (const std::string& temporary : temporaries)
                if (!temporary.empty())
                    std::remove(temporary.c_str());
            for (const std::string& keep : keeps)
                if (!keep.empty())
                    std::remove(keep.c_str());
            for (int fd : locks) {
                FileLock::Unlock(fd);
                ::close(fd);
            }
        };
        bool ok = true;
        for (std::size_t i = 0; ok && i < files.size(); ++i) {
            const Image& file = files[i];
            struct stat st {};
            existed[i] = ::lstat(file.path.c_str(), &st) == 0;
            int fd = ::open(file.path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd >= 0 && !FileLock::TryLockExclusive(fd)) {
                ::close(fd);
                error = file.path + ": " + std::strerror(EWOULDBLOCK);
                failed = file.path;
                ok = false;
                break;
            }
            if (fd >= 0)
                locks.push_back(fd);
        }
        for (std::size_t i = 0; ok && i < files.size(); ++i) {
            temporaries.push_back(WriteTemporary(files[i], error));
            ok = !temporaries.back().empty();
            if (!ok)
                failed = files[i].path;
        }
        // Nothing comes after the last rename, so its old file needs no keep.
        for (std::size_t i = 0; ok && i + 1 < files.size(); ++i) {
            if (!existed[i])
                continue;
            keeps[i] = KeepOld(files[i].path, error);
            ok = !keeps[i].empty();
            if (!ok)
                failed = files[i].path;
        }
        std::size_t renamed = 0;
        for (; ok && renamed < files.size(); ++renamed) {
            if (std::rename(temporaries[renamed].c_str(), files[renamed].path.c_str()) != 0) {
                error = files[renamed].path + ": " + std::strerror(errno);
                failed = files[renamed].path;
                ok = false;
                break;
            }
            temporaries[renamed].clear();
        }
        if (!ok) {
            for (std::size_t j = renamed; j-- > 0;) {
                if (!existed[j]) {
                    std::remove(files[j].path.c_str());
                } else if (std::rename(keeps[j].c_str(), files[j].path.c_str()) != 0) {
                    // The old file stays under its temporary name rather
                    // than being removed with the others.
                    error += "; " + files[j].path + " is kept as " + keeps[j];
                }
                keeps[j].clear();
            }
        } else {
            for (const Image& file : files)
                RemoveStaleTemporaries(file.path);
        }
        release();
        return ok;
    }

    bool Replace(const std::string& path, std::string_view bytes, std::string& error) override
    {
        // A file that another opener holds is not replaced, as a file opened
        // without sharing cannot be created anew. The lock is held over the
        // rename so that nobody opens the old file in between.
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 && !FileLock::TryLockExclusive(fd)) {
            ::close(fd);
            error = path + ": " + std::strerror(EWOULDBLOCK);
            return false;
        }
        bool ok = AtomicFile::SaveBytes(path, bytes, &error);
        if (ok)
            RemoveStaleTemporaries(path);
        if (fd >= 0) {
            FileLock::Unlock(fd);
            ::close(fd);
        }
        return ok;
    }
};

}  // namespace

DfStorage& DfStorage::Files()
{
    static FileStorage storage;
    return storage;
}

DBF_CORE_END
