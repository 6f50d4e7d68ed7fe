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

// An index that disagreed with its table's records and was rebuilt on
// opening: how many keys it refused, and whether the new index reached its
// file.
inline std::string DbfIndexRebuiltText(const std::string& indexPath, int refused, bool saved)
{
    std::string text = "索引文件" + indexPath + "与数据不一致, 已重建索引.";
    if (refused > 0)
        text += " " + std::to_string(refused) + "个关键字未能加入索引.";
    if (!saved)
        text += " 新索引未能保存.";
    return text;
}

DBF_CORE_END
