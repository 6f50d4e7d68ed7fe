/*
 * Makes a folder with one empty file for the run's statements and removes both again. Create first
 * removes what an earlier call left and records a path only once it exists, so Remove deletes just
 * what this object made.
 */
#include "asset/finance/ZheJiuStatementFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Finance {

CZheJiuStatementFile::~CZheJiuStatementFile()
{
    Remove();
}

bool CZheJiuStatementFile::Create(std::string& error)
{
    Remove();
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zhejiu.XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        error = std::strerror(errno);
        return false;
    }
    m_strFolder = name.data();
    const std::string path = m_strFolder + "/" + kFileName;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        Remove();
        return false;
    }
    ::close(fd);
    m_strPath = path;
    return true;
}

void CZheJiuStatementFile::Remove()
{
    // The file goes first, because rmdir takes only an empty folder.
    if (!m_strPath.empty())
        ::unlink(m_strPath.c_str());
    if (!m_strFolder.empty())
        ::rmdir(m_strFolder.c_str());
    m_strPath.clear();
    m_strFolder.clear();
}

}  // namespace Finance
