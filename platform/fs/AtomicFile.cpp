#include "platform/fs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/fs/Path.h"

namespace AtomicFile {
namespace {

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

bool SyncFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool Save(const std::string& path, const std::function<bool(std::ostream&)>& write, std::string* error)
{
    std::string folder = Path::Folder(path);
    std::string tmpl = Path::Join(folder.empty() ? "." : folder, "." + Path::FileName(path) + ".XXXXXX");
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        SetError(error, path + ": " + std::strerror(errno));
        return false;
    }
    ::close(fd);
    // Keep the permissions of the file being replaced, else the usual ones.
    struct stat old {};
    ::chmod(tmpl.c_str(), ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    bool ok = false;
    {
        std::ofstream out(tmpl, std::ios::binary | std::ios::trunc);
        ok = out.is_open() && write(out);
        if (ok) {
            out.flush();
            ok = static_cast<bool>(out);
        }
    }
    if (ok)
        ok = SyncFile(tmpl);
    if (!ok) {
        SetError(error, path + ": cannot write");
        std::remove(tmpl.c_str());
        return false;
    }
    if (std::rename(tmpl.c_str(), path.c_str()) != 0) {
        SetError(error, path + ": " + std::strerror(errno));
        std::remove(tmpl.c_str());
        return false;
    }
    return true;
}

bool SaveBytes(const std::string& path, std::string_view bytes, std::string* error)
{
    return Save(path, [&](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }, error);
}

bool ReadBytes(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    bytes = buffer.str();
    return true;
}

}  // namespace AtomicFile
