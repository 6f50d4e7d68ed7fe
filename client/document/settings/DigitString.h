#pragma once

#include <string>

// True when every character is "0" to "9"; true for the empty text too.
bool IsDigitString(const std::string& text);
