#pragma once

// The text a filled cell gives its number: the shortest of printf's "%.15g",
// "%.16g" and "%.17g" that strtod reads back as the same double.

#include <string>

namespace Xlsx {

// Appends the number's text to out.
void AppendNumberText(std::string& out, double number);

}  // namespace Xlsx
