#pragma once

// The folder chooser of the file utilities: a dialog titled "请选择目录"
// over the active window, offering folders only.

#include <string>

// 1 and the chosen folder (UTF-8, '/'-separated) in path; 0 when the user
// cancels, path then unchanged. Needs a QApplication. Paths have no length
// limit, so the result is a string rather than a caller's buffer.
int getDirectory(std::string& path);
