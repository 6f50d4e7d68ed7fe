#pragma once

// The file-system root takes the place that a drive root ("C:\") had in the
// original: no task lies there and nothing empties it.

#include <string_view>

#include "platform/Export.h"

namespace Path {

// True when the folder is the root "/", however it is written ("//",
// "/tmp/..", a relative path or a link that leads there). An empty text is
// no folder and gives false.
PLATFORM_API bool IsRootFolder(std::string_view folder);

}  // namespace Path
