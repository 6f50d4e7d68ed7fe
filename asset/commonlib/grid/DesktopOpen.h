#pragma once

// Opens a file with the program the desktop associates with it
// (QDesktopServices), never through a shell or a command line: what the
// asset line's "open" of an exported file does. Tests put in an opener of
// their own, so that nothing is started.

#include <functional>
#include <string>

#include "asset/commonlib/TessilonExport.h"

namespace Tessilon {

// True when the desktop took the file.
TESSILON_API bool OpenWithDesktop(const std::string& path);

// Replaces the opener (null restores the desktop's) and gives back the one
// installed before.
using DesktopOpener = std::function<bool(const std::string& path)>;
TESSILON_API DesktopOpener SetDesktopOpener(DesktopOpener opener);

}  // namespace Tessilon
