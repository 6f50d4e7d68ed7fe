#pragma once

// Paths of the system. Folders are joined with '/'; paths read from stored
// files may hold '\' and are converted on reading. Task folders come from
// Windows, so an existing file is found case-insensitively inside its folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Export.h"

namespace Path {

// Joins two parts with exactly one '/' between them.
PLATFORM_API std::string Join(std::string_view folder, std::string_view name);

// A path as stored by the Windows original ("a\b\c.dbf") in this system's form
// ("a/b/c.dbf"), and back (for files that a Windows peer reads).
PLATFORM_API std::string FromStored(std::string_view stored);
PLATFORM_API std::string ToStored(std::string_view path);

// The name part and the folder part of a path ('/' or '\' separated).
PLATFORM_API std::string FileName(std::string_view path);
PLATFORM_API std::string Folder(std::string_view path);

// The existing entry of the folder whose name equals name ignoring ASCII
// case; an exact match wins. Empty when there is none.
PLATFORM_API std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder,
                                                             std::string_view name);

// Finds path itself, else the entry of its folder that differs only in case
// (each component is looked up in turn). Gives path unchanged when nothing
// matches, so that a caller creating the file uses the given spelling.
PLATFORM_API std::filesystem::path Resolve(const std::filesystem::path& path);

// True for a name that stays inside its folder: not empty, not "." or "..",
// no '/' or '\' and no NUL byte. Names from outside (databases, unit keys,
// templates, archive entries) must pass this before they are joined.
PLATFORM_API bool IsSafeName(std::string_view name);

// True for a relative path each of whose components is a safe name, so that
// joining it to a folder stays inside the folder.
PLATFORM_API bool IsSafeRelativePath(std::string_view relative);

}  // namespace Path
