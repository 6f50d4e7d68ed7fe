#pragma once

// How the book reader reads attribute values: texts trimmed, numbers as
// their leading decimal integer (a number that does not fit an int reads as
// absent), flags as "true"/"false" in any letter case or a number, colours
// in the style and border forms of the book, and the list splits.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types/Color.h"

#include "table/GrivaneExport.h"

class IProperties;

namespace BookValues {

bool Has(const IProperties& attributes, const char* key);
GRIVANE_API std::string Text(const IProperties& attributes, const char* key, const char* def = "");
GRIVANE_API int Int(const IProperties& attributes, const char* key, int def);
GRIVANE_API bool Flag(const IProperties& attributes, const char* key, bool def);
double Real(const IProperties& attributes, const char* key, double def);

// The leading decimal integer of a text (blanks skipped, a sign allowed);
// false when there are no digits or the number does not fit an int.
bool ParseInt(std::string_view text, int& value);

// A style ID: empty or "Default" is 0; leading "s" characters are skipped.
int StyleID(const std::string& text);
// "#" and six hexadecimal digits red first (the "#" may be missing); fewer
// than six digits give def; any other character counts as 0.
COLORREF StyleColor(const std::string& text, COLORREF def);
// "#" and hexadecimal digits of 0x00BBGGRR, or its decimal value.
COLORREF BorderColor(const std::string& text);

// Pieces between separators: white space and ASCII punctuation (Levels).
std::vector<std::string> SplitAtPunctuation(std::string_view text);
// Pieces between commas and white space (CalcSequence): table IDs may hold
// other punctuation.
std::vector<std::string> SplitAtCommas(std::string_view text);

}  // namespace BookValues
