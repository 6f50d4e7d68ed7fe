/*
 * Turns configured paths into usable ones and tests where they end up. ResolveRelative and
 * WithSeparator work on the text alone, so their paths need not exist; IsInsideFolder asks the
 * file system, since links can lead elsewhere.
 */
#include "plugins/ravmuth/JioPaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Ravmuth {

namespace {

std::string JioTrimmed(std::string folder)
{
    // A lone "/" is kept, so the root folder does not become an empty string.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

}  // namespace

std::string WithSeparator(const std::string& folder) { return JioTrimmed(folder) + "/"; }

std::string ResolveRelative(const std::string& base, const std::string& path)
{
    std::string result;
    const std::string trimmed = JioTrimmed(base);
    auto starts = [&](const char* a, const char* b) { return path.rfind(a, 0) == 0 || path.rfind(b, 0) == 0; };
    if (starts(".\\", "./")) {
        result = trimmed + "/" + path.substr(2);
    } else if (starts("..\\", "../")) {
        // Base "/a/b/" with "..\x\y" cuts at 2 and gives "/a/x\y", then "/a/x/y" after the
        // replacement below.
        const std::size_t cut = trimmed.find_last_of("/\\");
        result = (cut == std::string::npos ? std::string() : trimmed.substr(0, cut)) + "/" + path.substr(3);
    } else {
        result = path;
    }
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path inner = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        return false;
    const fs::path outer = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec)
        return false;
    // Whole components are compared: "/a/bc" is not inside "/a/b", though a text prefix test would
    // accept it.
    auto a = inner.begin();
    for (auto b = outer.begin(); b != outer.end(); ++b, ++a) {
        if (b->empty())
            continue;  // the trailing separator of a folder
        if (a == inner.end() || *a != *b)
            return false;
    }
    return true;
}

}  // namespace Ravmuth
