/*
 * Makes the folder absolute, resolves links and "..", and compares the result with its own root;
 * if resolving fails, ".." is folded in the text alone.
 */
#include "platform/fs/RootFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Path {

bool IsRootFolder(std::string_view folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(folder), ec);
    if (ec)
        return false;
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec)
        resolved = absolute.lexically_normal();
    return resolved == resolved.root_path();
}

}  // namespace Path
