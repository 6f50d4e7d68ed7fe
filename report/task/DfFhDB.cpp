#include "report/task/DfFhDB.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/fileutil/FileUtil.h"
#include "platform/fs/Path.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace {

constexpr const char* kForbidden = "<>|\\/:*?\"";

// The name as a folder name: trimmed and upper-cased; empty when it is not
// a legal database name, so that no caller can reach outside the task.
std::string FolderName(const std::string& name)
{
    std::string upper = Text::AsciiUpper(Text::Trim(name));
    if (!Path::IsSafeName(upper) || upper.find_first_of(kForbidden) != std::string::npos)
        return {};
    return upper;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

DfFhDB::DfFhDB(const char* folder, const char* name)
    : m_strFolder(folder ? folder : ""), m_strName(name ? name : "")
{
}

std::string DfFhDB::GetDBName() const
{
    return Text::AsciiUpper(Text::Trim(m_strName));
}

std::string DfFhDB::GetDBPath() const
{
    std::string path = m_strFolder;
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    return path + GetDBName();
}

// A database lies in its task folder: without one, GetDBPath would name a
// folder at the file-system root.
bool DfFhDB::Create()
{
    if (m_strFolder.empty() || FolderName(m_strName).empty())
        return false;
    return ::mkdir(GetDBPath().c_str(), 0777) == 0;
}

int DfFhDB::Delete()
{
    if (m_strFolder.empty() || FolderName(m_strName).empty())
        return 0;
    std::string path = GetDBPath();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? 1 : 0;
    if (S_ISLNK(st.st_mode))
        return ::unlink(path.c_str()) == 0 ? 1 : 0;
    if (!S_ISDIR(st.st_mode))
        return 0;
    dfDeleteFiles(path);
    ::rmdir(path.c_str());
    return Exists(path) ? 0 : 1;
}

bool DfFhDB::IsLegalDBName(const std::string& name)
{
    std::string upper = Text::AsciiUpper(Text::Trim(name));
    if (upper.empty()) {
        MessageBox(" 数据库名不能为空！", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // "." and ".." would name the task folder or its parent.
    if (upper.find_first_of(kForbidden) != std::string::npos || !Path::IsSafeName(upper)) {
        MessageBox(" 数据库名中不能含有字符:\n\n < > |\\/:*?\" .", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}
