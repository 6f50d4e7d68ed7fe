#pragma once

// The history of the unit list's sort indicators in the task's option file
// (<task>.FNI), section "单位排列指标": "指标数目" (at most 50),
// "当前指标序号" (the newest slot, 0 to 49) and "指标0" to "指标49". The two
// numbers were read into three-character buffers, so only their first two
// characters count.

#include <string>
#include <vector>

namespace SortIndicatorHistory {

constexpr int kMaxIndicators = 50;

// The stored indicators, newest first, blanks trimmed, empty ones left out.
std::vector<std::string> Read(const std::string& optionFile);

// Stores the text as the newest indicator unless it is stored already.
// False after "保存文件%s失败!" when the file could not be written (or read).
bool Add(const std::string& optionFile, const std::string& text);

}  // namespace SortIndicatorHistory
