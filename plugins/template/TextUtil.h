#pragma once

// Small text helpers of the plug-ins. The patterns use the white space of the
// "C" locale, so no byte of a multi-byte character counts as a blank.

#include <string>

namespace ZvTemplate {

// The text without leading and trailing white space.
std::string TrimText(const std::string& text);
// A formula without a leading label "<digits>-<digits>-<digits>:".
std::string StripFormulaLabel(const std::string& text);
// "12.500000" -> "12.5", "3.000000" -> "3"; a text without "." unchanged.
std::string TrimZeroDecimals(const std::string& text);
// The number in 9 digits with leading zeros.
std::string FormatFloatKey(int number);
// Reads a key suffix: fixed row from its first 3 characters, float row from
// its last 9. A fixed row outside 1..9999 or a negative float row becomes -1
// and gives 0; otherwise 1.
int ParseRowKey(const std::string& suffix, int& fixedRow, int& floatRow);

}  // namespace ZvTemplate
