#pragma once

// How the book reader reads attribute values: texts trimmed, numbers as
// their leading decimal integer (a number that does not fit an int reads as
// absent), flags as "true"/"false" in any letter case or a number, colours
// in the style and border forms of the book, and the list splits.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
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

// The values of a reader's names found in one walk over the element's
// attributes, read as the functions above read them (an element read for
// some twenty names, most of them absent, would else search its attributes
// once for each). Names are asked by their place in the list given.
class GRIVANE_API Picked {
public:
    static constexpr std::size_t kMaxNames = 32;
    // The names must outlive the object (literals are used); names past
    // kMaxNames are not read.
    Picked(const IProperties& attributes, std::span<const std::string_view> names);
    Picked(const IProperties& attributes, std::initializer_list<std::string_view> names)
        : Picked(attributes, std::span<const std::string_view>(names.begin(), names.size()))
    {
    }
    Picked(const Picked&) = delete;
    Picked& operator=(const Picked&) = delete;

    bool Has(std::size_t name) const { return m_present[name]; }
    std::string Text(std::size_t name, const char* def = "") const;
    int Int(std::size_t name, int def) const;
    bool Flag(std::size_t name, bool def) const;

private:
    std::array<std::string_view, kMaxNames> m_values{};
    std::array<bool, kMaxNames> m_present{};
    // The values of a bag that is not the parser's, copied.
    std::vector<std::string> m_holders;
};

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
