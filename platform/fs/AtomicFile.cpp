#include "platform/fs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/fs/Path.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/fs/WriteAll.h"

namespace AtomicFile {
namespace {

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// The steps every save shares: a held temporary file beside the target,
// filled by fill (given its descriptor and path), flushed, renamed over the
// target; the leftovers of killed saves of the target removed.
bool SaveThrough(const std::string& path, const std::function<bool(int fd, const std::string& temp)>& fill,
                 std::string* error)
{
    const std::string folder = Path::Folder(path);
    const std::string prefix = "." + Path::FileName(path) + ".";
    std::string tmpl;
    // The temporary file is held locked while it is written, so that another
    // save of the target never takes it for a leftover of a killed one.
    const int fd = TempLeftovers::CreateFile(folder.empty() ? "." : folder, prefix, tmpl);
    if (fd < 0) {
        SetError(error, path + ": " + std::strerror(errno));
        return false;
    }
    // Keep the permissions of the file being replaced, else the usual ones.
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    bool ok = fill(fd, tmpl);
    if (ok)
        ok = ::fsync(fd) == 0;
    if (!ok) {
        SetError(error, path + ": cannot write");
        std::remove(tmpl.c_str());
        ::close(fd);
        return false;
    }
    if (std::rename(tmpl.c_str(), path.c_str()) != 0) {
        SetError(error, path + ": " + std::strerror(errno));
        std::remove(tmpl.c_str());
        ::close(fd);
        return false;
    }
    ::close(fd);
    TempLeftovers::Remove(folder.empty() ? "." : folder, prefix);
    return true;
}

// Copies the rest of in to out: copy_file_range, where the file systems do
// not support it a read and write loop.
bool CopyRest(int in, int out)
{
    bool inKernel = true;
    std::vector<char> buffer;
    for (;;) {
        if (inKernel) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0)
                continue;
            if (n == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return false;
            inKernel = false;  // nothing was copied by the failed call
            buffer.resize(1 << 16);
        }
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n)))
            return false;
    }
}

}  // namespace

bool Save(const std::string& path, const std::function<bool(std::ostream&)>& write, std::string* error)
{
    return SaveThrough(path, [&](int, const std::string& temp) {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        bool ok = out.is_open() && write(out);
        if (ok) {
            out.flush();
            ok = static_cast<bool>(out);
        }
        return ok;
    }, error);
}

bool SaveCopy(const std::string& path, const std::string& source, std::string* error)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetError(error, source + ": " + std::strerror(errno));
        return false;
    }
    const bool saved = SaveThrough(path, [in](int fd, const std::string&) { return CopyRest(in, fd); }, error);
    ::close(in);
    return saved;
}

bool SaveBytes(const std::string& path, std::string_view bytes, std::string* error)
{
    // The bytes go through the held descriptor: a stream would open the
    // temporary file a second time by its name.
    return SaveThrough(
        path, [bytes](int fd, const std::string&) { return WriteAll(fd, bytes.data(), bytes.size()); }, error);
}

bool ReadBytes(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One read into a buffer of the file's size where the size is known;
    // a file that grows meanwhile is read to its end all the same.
    struct stat st {};
    std::string read;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        bytes.clear();
        return true;
    }
    std::size_t size = 0;
    read.resize(S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 1 << 16);
    for (;;) {
        if (size == read.size())
            read.resize(read.size() * 2);
        const ssize_t n = ::read(fd, read.data() + size, read.size() - size);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    read.resize(size);
    bytes = std::move(read);
    return true;
}

}  // namespace AtomicFile
