#pragma once

// What every plug-in entry does around its work: its GBK arguments are
// converted once into copies (the contract lends them for the call only),
// and no exception leaves the entry: one is shown as "插件内部错误：%s" and
// the entry gives 0.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ZvTemplate {

// The UTF-8 copy of a GBK argument; empty for null.
std::string EntryText(const char* gbk);
std::vector<std::string> EntryTexts(const char* const* gbk, std::size_t count);

// The work's result, or 0 after an exception.
int GuardEntry(const std::function<int()>& work);

// Splits "<task folder>/<task file>" at its last separator (not when that is
// the first character): the folder keeps the separator, the name loses its
// extension. Without such a separator the folder is the whole path and the
// name is empty.
void SplitTaskFilePath(const std::string& path, std::string& folder, std::string& name);

}  // namespace ZvTemplate
