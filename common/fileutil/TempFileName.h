#pragma once

// A unique file of the system's temporary folder ($TMPDIR, else /tmp),
// created empty with mode 0600 and closed: the caller writes it and removes
// it when done. When it cannot be made, "产生临时文件错误，错误代码：%d" is
// shown with errno and the name is empty; callers then write nothing.

#include <string>

std::string CreateTempFileName(const char* prefix = "xml");
