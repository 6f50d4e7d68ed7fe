#pragma once

// How the chart reads the cells of a selection: a value is the number a
// text begins with, read in the C locale as decimal only (leading white
// space, sign, digits, point, exponent; "0x10", "inf", "abc" and the empty
// text give 0, "1,234" gives 1); a heading candidate is a text that is not
// ASCII digits only (the empty text counts as digits); a label text is one
// that holds something and does not begin with a number ("第一分公司",
// "单位名称"; not "", " ", "12元", "-3", ".5").

#include <string>

#include "charts/dialog/LisserandExport.h"

namespace ZelkorChart {

LISSERAND_API double CellNumber(const std::string& text);
LISSERAND_API bool IsDigitsOnly(const std::string& text);
LISSERAND_API bool IsLabelText(const std::string& text);

}  // namespace ZelkorChart
