#pragma once

// Opens a file or a URL with the program the desktop associates with it
// (QDesktopServices): never through a shell or a command line. Tests put in
// an opener of their own, so that nothing is started.

#include <functional>
#include <string>

#include "report/ReportExport.h"

namespace Report {

// True when the desktop took the file or URL. A local path is opened as a
// file; any text with a scheme ("https:", "mailto:") as that URL.
REPORT_API bool OpenWithDesktop(const std::string& target);

// True when the desktop has a program for the file's type: an application
// of the XDG data folders lists the type (mimeinfo.cache, a desktop entry's
// MimeType) or a mimeapps.list associates it. A question that offers to
// open a file is asked only then.
REPORT_API bool HasDesktopProgram(const std::string& path);

// Replaces the opener (null restores the desktop's) and gives back the one
// installed before.
using DesktopOpener = std::function<bool(const std::string& target)>;
REPORT_API DesktopOpener SetDesktopOpener(DesktopOpener opener);

}  // namespace Report
