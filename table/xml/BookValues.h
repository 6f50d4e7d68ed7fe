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

constexpr std::size_t kMaxPickedNames = 32;

// A reader's names made ready once for Picked (a static of the reader): a
// key's length and first and last bytes tell which of the names it can be,
// so that a key is compared with one name or none.
class GRIVANE_API PickNames {
public:
    // The names must outlive the object (literals are used); names past
    // kMaxPickedNames are not read.
    explicit PickNames(std::span<const std::string_view> names);
    PickNames(std::initializer_list<std::string_view> names)
        : PickNames(std::span<const std::string_view>(names.begin(), names.size()))
    {
    }

    std::size_t Count() const { return m_count; }
    std::string_view Name(std::size_t n) const { return m_names[n]; }
    // The names a key can be, as bits of their places.
    std::uint32_t Candidates(std::string_view key) const { return m_buckets[Bucket(key)]; }

private:
    static constexpr std::size_t kBuckets = 64;
    static std::size_t Bucket(std::string_view key)
    {
        if (key.empty())
            return 0;
        return (key.size() * 3 + static_cast<unsigned char>(key.front()) +
                static_cast<std::size_t>(static_cast<unsigned char>(key.back())) * 6) %
               kBuckets;
    }

    std::array<std::string_view, kMaxPickedNames> m_names{};
    std::size_t m_count = 0;
    std::array<std::uint32_t, kBuckets> m_buckets{};
};

// The values of a reader's names found in one walk over the element's
// attributes, read as the functions above read them (an element read for
// some twenty names, most of them absent, would else search its attributes
// once for each). Names are asked by their place in the list given.
class GRIVANE_API Picked {
public:
    static constexpr std::size_t kMaxNames = kMaxPickedNames;
    Picked(const IProperties& attributes, const PickNames& names);
    // The names must outlive the object (literals are used); names past
    // kMaxNames are not read.
    Picked(const IProperties& attributes, std::span<const std::string_view> names)
        : Picked(attributes, PickNames(names))
    {
    }
    Picked(const IProperties& attributes, std::initializer_list<std::string_view> names)
        : Picked(attributes, std::span<const std::string_view>(names.begin(), names.size()))
    {
    }
    Picked(const Picked&) = delete;
    Picked& operator=(const Picked&) = delete;

    bool Has(std::size_t name) const { return m_present[name]; }
    std::string Text(std::size_t name, const char* def = "") const;
    // The plain forms a writer gives (a few digits, a minus sign, "true",
    // "false") are read here; every other text as the functions above do.
    int Int(std::size_t name, int def) const
    {
        if (!m_present[name])
            return def;
        int value = 0;
        return PlainInt(m_values[name], value) ? value : OtherInt(name, def);
    }
    bool Flag(std::size_t name, bool def) const
    {
        if (!m_present[name])
            return def;
        const std::string_view v = m_values[name];
        if (v == "true")
            return true;
        if (v == "false")
            return false;
        return OtherFlag(name, def);
    }

private:
    // An optional minus and one to nine digits: no other text reads as a
    // number that way, and nine digits always fit an int.
    static bool PlainInt(std::string_view text, int& value)
    {
        std::size_t i = !text.empty() && text.front() == '-' ? 1 : 0;
        if (text.size() == i || text.size() - i > 9)
            return false;
        int v = 0;
        for (std::size_t k = i; k < text.size(); ++k) {
            const unsigned digit = static_cast<unsigned char>(text[k]) - static_cast<unsigned>('0');
            if (digit > 9)
                return false;
            v = v * 10 + static_cast<int>(digit);
        }
        value = i ? -v : v;
        return true;
    }
    int OtherInt(std::size_t name, int def) const;
    bool OtherFlag(std::size_t name, bool def) const;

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
