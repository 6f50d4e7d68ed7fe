#pragma once

// Whether the desktop has a program for a file's type, as xdg-open would
// find one: an application of the XDG data folders lists the type
// (mimeinfo.cache, a desktop entry's MimeType) or a mimeapps.list
// associates it. A question that offers to open a file is asked only then,
// since on a desktop without such a program the answer 是 would do nothing.

#include <string>

#include "platform/ui/qt/UiQtExport.h"

PLATFORM_UIQT_API bool HasDesktopProgram(const std::string& path);
