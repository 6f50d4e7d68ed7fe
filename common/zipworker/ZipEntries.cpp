#include "common/zipworker/ZipEntries.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace ZipWorker {

namespace {

bool EndsWithSeparator(const std::string& text) { return !text.empty() && (text.back() == '/' || text.back() == '\\'); }

std::string LastPart(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string JoinName(const std::string& prefix, const std::string& name)
{
    return prefix.empty() ? name : prefix + "/" + name;
}

// Names sort by their GBK bytes, as the old archives were ordered; a name
// without a GBK form sorts by its own bytes.
struct SortKeyed {
    std::string key;
    ZipEntry entry;
};

std::string GbkSortKey(const std::string& name)
{
    std::string gbk;
    return Text::Utf8ToGbkStrict(name, gbk) ? gbk : name;
}

void SortByName(std::vector<SortKeyed>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const SortKeyed& a, const SortKeyed& b) { return a.key < b.key; });
}

// The real path of a link's target when it is a regular file inside the
// folder (itself a real path); empty otherwise. A link to a folder stays
// out whatever it points to, so no walk can loop or double a folder.
std::string LinkedFileInside(const std::string& link, const std::string& inside)
{
    if (inside.empty())
        return {};
    char* resolved = ::realpath(link.c_str(), nullptr);
    if (!resolved)
        return {};
    const std::string target = resolved;
    std::free(resolved);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return target.size() > inside.size() && target.compare(0, inside.size(), inside) == 0 &&
                   target[inside.size()] == '/'
               ? target
               : std::string();
}

// Appends the content of folder entry parent, depth first.
bool ExpandFolder(const ZipEntry& parent, bool recurse, const std::atomic<bool>& abort, const std::string& inside,
                  std::vector<ZipEntry>& out, std::string& error)
{
    DIR* dir = ::opendir(parent.path.c_str());
    if (!dir) {
        error = Format("%s: %s", parent.path.c_str(), std::strerror(errno));
        return false;
    }
    std::vector<SortKeyed> files, folders;
    // errno tells a failed read from the end only when it is cleared
    // before each read: the looks at the entries set it too.
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (!item)
            break;
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        ZipEntry entry;
        entry.name = JoinName(parent.name, name);
        entry.path = parent.path + "/" + name;
        struct stat st {};
        if (::lstat(entry.path.c_str(), &st) != 0)
            continue;  // gone meanwhile
        if (S_ISLNK(st.st_mode)) {
            // Stored only as a file of the folder it points to, read there.
            entry.path = LinkedFileInside(entry.path, inside);
            if (entry.path.empty() || ::stat(entry.path.c_str(), &st) != 0)
                continue;
        }
        entry.folder = S_ISDIR(st.st_mode);
        if (!entry.folder && !S_ISREG(st.st_mode))
            continue;
        entry.size = entry.folder ? 0 : static_cast<std::uint64_t>(st.st_size);
        (entry.folder ? folders : files).push_back({GbkSortKey(name), std::move(entry)});
        if (abort.load()) {
            ::closedir(dir);
            return false;
        }
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError) {
        error = Format("%s: %s", parent.path.c_str(), std::strerror(readError));
        return false;
    }
    SortByName(files);
    SortByName(folders);
    for (SortKeyed& file : files)
        out.push_back(std::move(file.entry));
    for (SortKeyed& folder : folders) {
        out.push_back(folder.entry);
        if (recurse && !ExpandFolder(folder.entry, recurse, abort, inside, out, error))
            return false;
        if (abort.load())
            return false;
    }
    return true;
}

} // namespace

bool CollectZipEntries(const std::vector<std::string>& sources, bool recurse, const std::atomic<bool>& abort,
                       ZipEntryList& list, std::string& error, const std::string& linkedFilesInside)
{
    list = {};
    error.clear();
    if (sources.empty())
        return true;
    // Links are compared with the folder as the system resolves it.
    std::string inside;
    if (!linkedFilesInside.empty()) {
        if (char* resolved = ::realpath(linkedFilesInside.c_str(), nullptr)) {
            inside = resolved;
            std::free(resolved);
        }
    }
    std::string root = sources[0];
    while (EndsWithSeparator(root))
        root.pop_back();
    list.rootName = LastPart(root);
    list.rootPath = root;

    std::vector<SortKeyed> direct, expanded;
    for (std::size_t i = 1; i < sources.size(); ++i) {
        std::string path = sources[i];
        const bool expand = EndsWithSeparator(path);
        while (EndsWithSeparator(path) && path.size() > 1)
            path.pop_back();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
            continue;
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
            continue;
        ZipEntry entry;
        const std::string name = LastPart(path);
        entry.name = JoinName(list.rootName, name);
        entry.path = path;
        entry.folder = S_ISDIR(st.st_mode);
        entry.size = entry.folder ? 0 : static_cast<std::uint64_t>(st.st_size);
        (entry.folder && expand ? expanded : direct).push_back({GbkSortKey(name), std::move(entry)});
    }
    if (abort.load())
        return false;
    SortByName(direct);
    SortByName(expanded);
    for (SortKeyed& item : direct)
        list.entries.push_back(std::move(item.entry));
    for (SortKeyed& item : expanded) {
        list.entries.push_back(item.entry);
        if (!ExpandFolder(item.entry, recurse, abort, inside, list.entries, error))
            return false;
    }
    for (const ZipEntry& entry : list.entries)
        list.total += entry.size;
    return true;
}

} // namespace ZipWorker
