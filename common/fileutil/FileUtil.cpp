#include "common/fileutil/FileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/fs/RootFolder.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace {

bool IsFolderEntry(int dirFd, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat st {};
    return ::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Deletes everything inside the open folder and closes it. Every step goes
// through the descriptor of the folder it works in and opens a sub-folder
// with O_NOFOLLOW, so a link (or a folder swapped for one meanwhile) is never
// entered, only unlinked.
void EmptyFolder(int dirFd)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> files;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        (IsFolderEntry(dirFd, *entry) ? folders : files).emplace_back(name);
    }
    for (const std::string& name : folders) {
        int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            // Not a folder any more (or not ours to open): at most a link.
            ::unlinkat(dirFd, name.c_str(), 0);
            continue;
        }
        // A folder without write permission keeps its entries: clear that
        // first, as the read-only attribute of a file is cleared.
        struct stat st {};
        if (::fstat(sub, &st) == 0 && !(st.st_mode & S_IWUSR))
            ::fchmod(sub, (st.st_mode & 07777) | S_IWUSR);
        EmptyFolder(sub);
        ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    }
    for (const std::string& name : files)
        ::unlinkat(dirFd, name.c_str(), 0);
    ::closedir(dir);
}

}  // namespace

int dfDeleteFiles(const std::string& folder)
{
    if (folder.empty() || folder == "\\") {
        MessageBox("指定路径不能为空或\\!!!", {}, MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    if (Path::IsRootFolder(folder)) {
        MessageBox("不能删除根目录下的文件!!!!!", {}, MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    // The folder itself is the caller's choice and may be reached through a
    // link; nothing below it is.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    EmptyFolder(fd);
    return 1;
}

void createSubdir(const std::string& path)
{
    for (std::size_t pos = path.find('/'); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        if (pos == 0)
            continue;
        ::mkdir(path.substr(0, pos).c_str(), 0777);
    }
}

std::string getDirFromPath(const std::string& path)
{
    std::size_t pos = path.rfind('/');
    if (pos == std::string::npos)
        return path;
    if (pos == 0)
        return "/";
    return path.substr(0, pos);
}

std::string ConvertFloatNumber(int number)
{
    return Format("%09d", number);
}
