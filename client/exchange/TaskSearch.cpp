/*
 * Walks folder trees and reports files ending in ".kvt" through a callback. DiskRoots builds the
 * list of starting folders from the home folder and the mount table, Search walks such a list, and
 * SearchFolder walks one folder chosen by itself. Both run TaskSearchRoot with a state that holds
 * the stop flag, the callback and the folders already visited. The callback runs on the searching
 * thread, in the middle of a listing.
 */
#include "client/exchange/TaskSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace {

// Compared as whole paths, so "/usr" is skipped together with what lies below it, while
// "/home/usr" is not. A starting folder is not checked against this list during the walk.
const char* const kSystemFolders[] = {"/proc", "/sys",  "/dev",  "/run", "/boot", "/usr",  "/lib",
                                      "/lib64", "/bin", "/sbin", "/etc", "/snap", "/var/lib"};
// Matched without ASCII case, and only directly below a folder treated as a root.
const char* const kRootExclusions[] = {"RECYCLED", "FHTRANSFER", "FHCOMPRESS"};
// Mounts of other types are left out of the roots; the names must match exactly.
const char* const kSearchedTypes[] = {"ext2", "ext3", "ext4", "xfs",     "btrfs", "vfat", "exfat",
                                      "ntfs", "ntfs3", "fuseblk", "nfs", "nfs4", "cifs", "smb3"};

// The flag and the callback are references and must outlive the search. The set is shared by all
// roots of one search, so a folder reachable from two of them is listed once.
struct TaskSearchState {
    const std::atomic<bool>& stop;
    const TaskSearch::Found& found;
    std::set<std::pair<dev_t, ino_t>> seen;
};

bool IsTaskSearchSystemFolder(const std::string& path)
{
    for (const char* folder : kSystemFolders)
        if (path == folder)
            return true;
    return false;
}

// The ending is matched in either letter case, and a name of just ".kvt" counts.
bool IsTaskSearchFileName(const char* name)
{
    const std::size_t length = std::char_traits<char>::length(name);
    return length >= 4 && ::strcasecmp(name + length - 4, ".kvt") == 0;
}

std::string TaskSearchJoin(const std::string& folder, const char* name)
{
    // Below "/" this gives "/proc" and not "//proc", which the comparison with the system folders
    // would miss.
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The kind of an entry: the listing's own where the file system gives it,
// else lstat's (a link is never a folder or a file here).
unsigned char TaskSearchEntryType(int dir, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type;
    struct stat st {};
    if (::fstatat(dir, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    return S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
}

// An iterative walk: a deep tree cannot exhaust the thread's stack. Each
// folder is opened once, without following a link, and known by the
// descriptor's device and inode; the entries' kinds come from the listing,
// so a walk costs what a plain directory iteration does.
void TaskSearchRoot(const std::string& root, bool sameDevice, bool skipsBelow, TaskSearchState& state)
{
    struct stat rootStat{};
    // A root that is missing, a link or not a folder is passed over silently.
    if (::lstat(root.c_str(), &rootStat) != 0 || !S_ISDIR(rootStat.st_mode))
        return;
    std::vector<std::pair<std::string, bool>> pending{{root, skipsBelow}};  // folder, a root
    std::vector<std::pair<std::string, bool>> below;
    while (!pending.empty()) {
        // The flag is read once per folder, so a stop takes effect after the current listing is
        // finished.
        if (state.stop.load())
            return;
        auto [folder, isRoot] = std::move(pending.back());
        pending.pop_back();
        // O_NOFOLLOW covers a folder replaced by a link after it was listed. A folder that cannot
        // be opened is skipped and the walk goes on.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat folderStat{};
        // With sameDevice, file systems mounted below the root are not entered. A failed insert
        // means the folder was visited before, which also ends loops made by mounts.
        if (::fstat(fd, &folderStat) != 0 || (sameDevice && folderStat.st_dev != rootStat.st_dev) ||
            !state.seen.insert({folderStat.st_dev, folderStat.st_ino}).second) {
            ::close(fd);
            continue;
        }
        // From here the stream owns the descriptor and closedir closes it; only the failure branch
        // has to close it by hand. It remains usable for the type lookups during the listing.
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        below.clear();
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            const unsigned char type = TaskSearchEntryType(fd, *entry);
            if (type == DT_DIR) {
                const std::string path = TaskSearchJoin(folder, name);
                // The folder is dropped before it is queued, so nothing below it is opened.
                if (IsTaskSearchSystemFolder(path))
                    continue;
                bool excluded = false;
                if (isRoot)
                    for (const char* skipped : kRootExclusions)
                        excluded = excluded || ::strcasecmp(name, skipped) == 0;
                if (!excluded)
                    below.emplace_back(path, false);
            } else if (type == DT_REG && IsTaskSearchFileName(name)) {
                state.found(TaskSearchJoin(folder, name));
            }
        }
        ::closedir(dir);
        // Last pushed is searched first: keep the listing's order.
        pending.insert(pending.end(), std::make_move_iterator(below.rbegin()), std::make_move_iterator(below.rend()));
    }
}

}  // namespace

namespace TaskSearch {

std::vector<std::string> DiskRoots(const std::string& home, const std::string& mountTable)
{
    std::vector<std::string> roots;
    // Home comes first and is therefore searched first. When "/" is walked later in the same
    // search, the visited set keeps home from being listed again.
    if (!home.empty())
        roots.push_back(home);
    std::ifstream in(mountTable);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        // Only the first three fields are read; a line with fewer is ignored.
        if (!(fields >> device >> point >> type))
            continue;
        bool searched = false;
        for (const char* kind : kSearchedTypes)
            searched = searched || type == kind;
        // The mount table writes a blank in a path as "\040".
        std::string decoded;
        for (std::size_t i = 0; i < point.size(); ++i) {
            // "/media/My\040Disk" becomes "/media/My Disk", as octal 40 is 32, the blank. The
            // digit check keeps stoi from throwing, and a backslash without three octal digits
            // behind it is kept as it stands.
            if (point[i] == '\\' && i + 3 < point.size()) {
                const std::string octal = point.substr(i + 1, 3);
                if (octal.find_first_not_of("01234567") == std::string::npos) {
                    decoded += static_cast<char>(std::stoi(octal, nullptr, 8));
                    i += 3;
                    continue;
                }
            }
            decoded += point[i];
        }
        // The decoded path is the one compared and stored, since that is the name the folder has
        // on disk.
        if (searched && !IsTaskSearchSystemFolder(decoded))
            roots.push_back(decoded);
    }
    return roots;
}

void Search(const std::vector<std::string>& roots, bool sameDevice, const std::atomic<bool>& stop, const Found& found)
{
    // One state for the whole list, so overlapping roots do not report a file's folder twice.
    TaskSearchState state{stop, found, {}};
    for (const std::string& root : roots) {
        if (stop.load())
            return;
        TaskSearchRoot(root, sameDevice, true, state);
    }
}

void SearchFolder(const std::string& folder, const std::atomic<bool>& stop, const Found& found)
{
    // A state of its own: folders seen in earlier searches are searched again.
    TaskSearchState state{stop, found, {}};
    struct stat here{}, parent{};
    // A mount point lies on another device than its parent. The inode test catches the top folder
    // under another spelling, because its ".." is itself. Only for a mount point do the root
    // exclusions apply.
    const bool mountPoint = folder == "/" || (::stat(folder.c_str(), &here) == 0 &&
                                              ::stat((folder + "/..").c_str(), &parent) == 0 &&
                                              (here.st_dev != parent.st_dev || here.st_ino == parent.st_ino));
    // Passing false for sameDevice lets the walk enter file systems mounted below the chosen
    // folder.
    TaskSearchRoot(folder, false, mountPoint, state);
}

}  // namespace TaskSearch
