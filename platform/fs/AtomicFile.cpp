#include "platform/fs/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/fs/Path.h"
#include "platform/fs/TempLeftovers.h"

namespace AtomicFile {
namespace {

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

}  // namespace

bool Save(const std::string& path, const std::function<bool(std::ostream&)>& write, std::string* error)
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
