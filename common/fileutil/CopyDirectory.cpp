// Folder copies. The walk uses the entries' own types (symlink_status), so a
// link inside the source is recreated as a link and never entered.

#include "common/fileutil/FileUtil.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The file reaches its name complete or not at all; false when it did not.
bool CopyDirectoryFile(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::path temp = to;
    temp += ".copy" + std::to_string(::getpid());
    fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(temp, to, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
    }
    return !ec;
}

bool CopyDirectoryLink(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    const fs::path link = fs::read_symlink(from, ec);
    if (ec)
        return false;
    if (fs::is_symlink(fs::symlink_status(to, ec)) || fs::is_regular_file(fs::symlink_status(to, ec)))
        fs::remove(to, ec);
    fs::create_symlink(link, to, ec);
    return !ec;
}

// The number of entries below source that did not reach target; a folder
// that cannot be made or listed counts as one.
int CopyDirectoryContents(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec || !fs::is_directory(target, ec))
        return 1;
    int failed = 0;
    fs::directory_iterator it(source, ec);
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path to = target / it->path().filename();
        std::error_code typeError;
        const fs::file_status status = it->symlink_status(typeError);
        if (typeError)
            ++failed;
        else if (fs::is_symlink(status))
            failed += CopyDirectoryLink(it->path(), to) ? 0 : 1;
        else if (fs::is_directory(status))
            failed += CopyDirectoryContents(it->path(), to);
        else if (fs::is_regular_file(status))
            failed += CopyDirectoryFile(it->path(), to) ? 0 : 1;
    }
    return ec ? failed + 1 : failed;
}

// True when target is source or a folder below it, however either is spelt.
bool IsInsideSource(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    const fs::path from = fs::weakly_canonical(fs::absolute(source, ec), ec);
    const fs::path to = fs::weakly_canonical(fs::absolute(target, ec), ec);
    if (ec)
        return true;
    auto f = from.begin();
    auto t = to.begin();
    for (; f != from.end() && !f->empty(); ++f, ++t)
        if (t == to.end() || *f != *t)
            return false;
    return true;
}

}  // namespace

int CopyDirectory(const char* target, const char* source, const char* /*title*/, int /*silent*/)
{
    if (!target || !*target || !source || !*source)
        return 1;
    std::error_code ec;
    if (!fs::is_directory(source, ec))
        return 1;
    if (IsInsideSource(source, target))
        return 1;
    return CopyDirectoryContents(source, target);
}
