#include "common/zipworker/ZipEntries.h"

#include <algorithm>
#include <cerrno>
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

// Appends the content of folder entry parent, depth first.
bool ExpandFolder(const ZipEntry& parent, bool recurse, const std::atomic<bool>& abort, std::vector<ZipEntry>& out,
                  std::string& error)
{
    DIR* dir = ::opendir(parent.path.c_str());
    if (!dir) {
        error = Format("%s: %s", parent.path.c_str(), std::strerror(errno));
        return false;
    }
    std::vector<SortKeyed> files, folders;
    errno = 0;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        ZipEntry entry;
        entry.name = JoinName(parent.name, name);
        entry.path = parent.path + "/" + name;
        struct stat st {};
        if (::lstat(entry.path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
            continue;  // gone meanwhile, or a link: never stored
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
        if (recurse && !ExpandFolder(folder.entry, recurse, abort, out, error))
            return false;
        if (abort.load())
            return false;
    }
    return true;
}

} // namespace

bool CollectZipEntries(const std::vector<std::string>& sources, bool recurse, const std::atomic<bool>& abort,
                       ZipEntryList& list, std::string& error)
{
    list = {};
    error.clear();
    if (sources.empty())
        return true;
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
        if (!ExpandFolder(item.entry, recurse, abort, list.entries, error))
            return false;
    }
    for (const ZipEntry& entry : list.entries)
        list.total += entry.size;
    return true;
}

} // namespace ZipWorker
