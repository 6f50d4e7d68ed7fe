#pragma once

// The failure texts of the DBF library, kept on the failing object for its
// caller to show. Internal to the library.

#include <string>

#include "dbf/DbfExport.h"

DBF_CORE_BEGIN

// "打开文件" + path + "失败!": a table or memo file that cannot be opened,
// created or read.
inline std::string DbfOpenFailedText(const std::string& path) { return "打开文件" + path + "失败!"; }

inline const char* DbfEmptyNameText() { return "文件名为空"; }

DBF_CORE_END
