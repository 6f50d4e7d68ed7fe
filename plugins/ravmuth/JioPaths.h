#pragma once

// Paths of the upload-format plug-in: the relative-path rule of its
// arguments and settings, and the test that a resolved path stays inside
// the task folder or the folder above it.

#include <string>

namespace Ravmuth {

// base without its trailing separators; ".\x" or "./x" becomes base/x,
// "..\x" or "../x" the base's parent/x; any other path is kept. Only one
// leading part is resolved. Backslashes of the result become "/".
std::string ResolveRelative(const std::string& base, const std::string& path);

// The path lies inside folder (or is it), compared after resolving ".",
// ".." and symbolic links.
bool IsInsideFolder(const std::string& path, const std::string& folder);

// The folder without its trailing separators, then one "/".
std::string WithSeparator(const std::string& folder);

}  // namespace Ravmuth
