#include "common/config/Config.h"

#include <fcntl.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/Path.h"

void Config::Attach(const char* name)
{
    m_strFileName = name ? name : "";
    Load();
}

bool Config::Load()
{
    RemoveAll();
    return !m_strFileName.empty() && Properties::Load(m_strFileName.c_str());
}

bool Config::Save() const
{
    return !m_strFileName.empty() && Properties::Save(m_strFileName.c_str());
}

bool Config::SavePrivate() const
{
    if (m_strFileName.empty())
        return false;
    // The save keeps the mode of the file it replaces, so the mode is set
    // first: on the old file, or on an empty new one.
    const std::string path = Path::Resolve(m_strFileName).string();
    const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
    bool created = true;
    int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), flags);
    }
    if (fd < 0)
        return false;
    const bool privateNow = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    if (privateNow && Properties::Save(m_strFileName.c_str()))
        return true;
    if (created)
        ::unlink(path.c_str());  // no empty file left behind
    return false;
}
