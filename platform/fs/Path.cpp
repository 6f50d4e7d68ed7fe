/*
 * Builds and takes apart path texts, finds existing entries whatever their case, and checks names
 * before they are joined. Resolve relies on FindNoCase, first for the last component alone and
 * then, if the parent is not a folder as spelled, for each component from the top. The two checks
 * work on the text only and do not touch the disk.
 */
#include "platform/fs/Path.h"

#include <algorithm>
#include <system_error>

#include "platform/text/Text.h"

namespace fs = std::filesystem;

namespace Path {

// An empty folder gives the name unchanged, leading '/' included; otherwise "a/" and "/b" give
// "a/b", and "a" with an empty name gives "a/".
std::string Join(std::string_view folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string out(folder);
    while (!name.empty() && (name.front() == '/'))
        name.remove_prefix(1);
    if (out.back() != '/')
        out.push_back('/');
    out.append(name);
    return out;
}

std::string FromStored(std::string_view stored)
{
    std::string out(stored);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string ToStored(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::string FileName(std::string_view path)
{
    std::size_t pos = path.find_last_of("/\\");
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string Folder(std::string_view path)
{
    std::size_t pos = path.find_last_of("/\\");
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos));
}

std::optional<fs::path> FindNoCase(const fs::path& folder, std::string_view name)
{
    // symlink_status does not follow a link, so a link whose target is gone still counts as an
    // existing entry.
    std::error_code ec;
    fs::path exact = folder / std::string(name);
    if (fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    // An empty folder is scanned as "." but the result is built on the folder as given, so no "./"
    // appears in it. Of several entries that differ only in case, the first one listed is taken.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec)
        return std::nullopt;
    for (const auto& entry : it) {
        std::string entryName = entry.path().filename().string();
        if (Text::EqualsNoCase(entryName, name))
            return folder / entryName;
    }
    return std::nullopt;
}

fs::path Resolve(const fs::path& path)
{
    std::error_code ec;
    if (fs::exists(path, ec))
        return path;
    // A missing path is mostly a file not yet made in a folder spelled as it
    // is (a program's start looks for several): only the name needs a look
    // through the folder then, not each folder above it in turn.
    const fs::path name = path.filename();
    if (!name.empty() && name != "." && name != ".." && path.has_parent_path() &&
        fs::is_directory(path.parent_path(), ec)) {
        auto found = FindNoCase(path.parent_path(), name.string());
        return found ? *found : path;
    }
    // A relative path starts from an empty path, which FindNoCase scans as the current folder. "."
    // and ".." are appended unsearched below, because a directory listing leaves them out.
    fs::path current = path.is_absolute() ? path.root_path() : fs::path();
    for (const auto& part : path.relative_path()) {
        if (part == "." || part == "..") {
            current /= part;
            continue;
        }
        auto found = FindNoCase(current, part.string());
        if (!found)
            return path;
        current = *found;
    }
    return current;
}

bool IsSafeName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length 3 keeps the NUL in the set; built from the literal alone, the view would
    // end before it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsSafeRelativePath(std::string_view relative)
{
    if (relative.empty() || relative.front() == '/' || relative.front() == '\\')
        return false;
    std::size_t start = 0;
    // Running up to start == size makes a trailing separator count: "a/" has an empty last
    // component and fails, as "a//b" does in the middle.
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = relative.size();
        if (!IsSafeName(relative.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace Path
