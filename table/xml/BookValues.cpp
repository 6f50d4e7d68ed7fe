/*
 * Turns the attribute texts of one element into strings, integers, flags, reals and colours. A
 * value is reached in two ways: BookLookup fetches a single key for the free functions, while
 * Picked collects the values of a prepared name list when it is built. Both hand a presence flag
 * and a raw view to TextOf, IntOf and FlagOf, so the two ways give the same answer for the same
 * text. The default stands in for an absent attribute; one that is present but empty is still
 * read. Where the bag is a SAXAttributes the values are views into it, so they must be used before
 * the bag is cleared.
 */
#include "table/xml/BookValues.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "platform/text/Text.h"
#include "table/IProperties.h"
#include "table/xml/SAXAttributes.h"

namespace BookValues {

namespace {

// No attribute value holds U+0001 (XML 1.0 forbids it), so this default
// tells an absent attribute from any present one.
constexpr const char* kBookAbsent = "\x01";

bool BookIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int BookHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

template <class Word>
Word BookWordAt(const char* p)
{
    Word w;
    // Copying through memcpy allows p to have any alignment, which a cast to Word* would not.
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Attribute names are a few bytes long: a call to memcmp costs more than
// comparing them as two words that overlap (the first and the last bytes of
// the name), and a byte loop more again.
bool SameBytes(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8) {
        // The loop stops short of the last word, which the return compares. With n = 20 it covers
        // bytes 0 to 15 and the return bytes 12 to 19; with n = 8 it does not run at all.
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (BookWordAt<std::uint64_t>(x + i) != BookWordAt<std::uint64_t>(y + i))
                return false;
        return BookWordAt<std::uint64_t>(x + n - 8) == BookWordAt<std::uint64_t>(y + n - 8);
    }
    // For n = 6 the two words are bytes 0 to 3 and 2 to 5, so no read passes the end.
    if (n >= 4)
        return BookWordAt<std::uint32_t>(x) == BookWordAt<std::uint32_t>(y) &&
               BookWordAt<std::uint32_t>(x + n - 4) == BookWordAt<std::uint32_t>(y + n - 4);
    // One to three bytes: the first, the middle and the last cover them all.
    return n == 0 || (x[0] == y[0] && x[n / 2] == y[n / 2] && x[n - 1] == y[n - 1]);
}

// The raw value: straight from the element's attributes when the bag is
// theirs (the common case, without a copy), else through GetString.
struct BookRaw {
    bool present = false;
    std::string_view value;
    std::string holder;
};

BookRaw BookLookup(const IProperties& attributes, const char* key)
{
    BookRaw raw;
    // An exact type test: it costs less than a cast, and it runs for every
    // attribute of every cell.
    if (typeid(attributes) == typeid(SAXAttributes)) {
        // Find gives the value untrimmed, so the callers trim or skip blanks themselves.
        const auto* a = static_cast<const SAXAttributes*>(&attributes);
        if (const std::string_view* v = a->Find(key)) {
            raw.present = true;
            raw.value = *v;
        }
        return raw;
    }
    raw.holder = attributes.GetString(key, kBookAbsent);
    raw.present = raw.holder != kBookAbsent;
    raw.value = raw.holder;
    return raw;
}

}  // namespace

bool Has(const IProperties& attributes, const char* key) { return BookLookup(attributes, key).present; }

// Stops at the first character that is no digit, so " -7px" gives -7. On false, value is left as
// it was.
bool ParseInt(std::string_view text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && BookIsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long v = 0;
    std::size_t digits = 0;
    for (; i < text.size() && ::Text::IsAsciiDigit(text[i]); ++i, ++digits) {
        v = v * 10 + (text[i] - '0');
        // The bound is one above INT_MAX so that the digits of "-2147483648" get through; the same
        // digits without the minus are refused after the sign is applied. Testing after each digit
        // also keeps v far from overflowing, however long the text is.
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (digits == 0)
        return false;
    v = negative ? -v : v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    value = static_cast<int>(v);
    return true;
}

namespace {

// A null def gives an empty string. A present value of blanks gives an empty string too, not def.
std::string TextOf(bool present, std::string_view value, const char* def)
{
    if (!present)
        return def ? std::string(def) : std::string();
    return std::string(::Text::Trim(value));
}

int IntOf(bool present, std::string_view text, int def)
{
    if (!present)
        return def;
    int value = 0;
    if (ParseInt(text, value))
        return value;
    // No digits read as 0, as the leading-integer rule does; an overflow
    // reads as absent.
    std::size_t i = 0;
    while (i < text.size() && BookIsSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // ParseInt has already failed, so a digit here can only mean a number too large: "99999999999"
    // gives def, while "px" and "" give 0.
    return i < text.size() && ::Text::IsAsciiDigit(text[i]) ? def : 0;
}

// Here def serves only an absent attribute. A present text that is neither word goes by its
// leading integer: "2" is true, while "yes" and a number too large for an int are false.
bool FlagOf(bool present, std::string_view value, bool def)
{
    if (!present)
        return def;
    const std::string_view text = ::Text::Trim(value);
    if (::Text::EqualsNoCase(text, "true"))
        return true;
    if (::Text::EqualsNoCase(text, "false"))
        return false;
    return IntOf(true, value, 0) != 0;
}

}  // namespace

std::string Text(const IProperties& attributes, const char* key, const char* def)
{
    const BookRaw raw = BookLookup(attributes, key);
    return TextOf(raw.present, raw.value, def);
}

int Int(const IProperties& attributes, const char* key, int def)
{
    const BookRaw raw = BookLookup(attributes, key);
    return IntOf(raw.present, raw.value, def);
}

bool Flag(const IProperties& attributes, const char* key, bool def)
{
    const BookRaw raw = BookLookup(attributes, key);
    return FlagOf(raw.present, raw.value, def);
}

PickNames::PickNames(std::span<const std::string_view> names) : m_count(std::min(names.size(), kMaxPickedNames))
{
    for (std::size_t n = 0; n < m_count; ++n) {
        m_names[n] = names[n];
        // Each name sets the bit of its place in its bucket. For "ID" the bucket is (2 * 3 + 73 +
        // 68 * 6) % 64 = 39, so at place 3 it sets bit 3 of m_buckets[39]. The 32 bits of a bucket
        // are why kMaxPickedNames cannot grow on its own.
        m_buckets[Bucket(names[n])] |= std::uint32_t(1) << n;
    }
}

Picked::Picked(const IProperties& attributes, const PickNames& names)
{
    const std::size_t count = names.Count();
    if (typeid(attributes) == typeid(SAXAttributes)) {
        const auto& a = static_cast<const SAXAttributes&>(attributes);
        // In document order, so that the last of equal names wins.
        for (std::size_t e = 0; e < a.GetCount(); ++e) {
            const std::string_view key = a.KeyAt(e);
            // Walks the set bits from the lowest up, as bits & (bits - 1) clears the lowest one:
            // 0b1010 tries name 1, then name 3. Different names can share a bucket, so the bytes
            // still have to be compared.
            for (std::uint32_t bits = names.Candidates(key); bits != 0; bits &= bits - 1) {
                const auto n = static_cast<std::size_t>(std::countr_zero(bits));
                if (SameBytes(names.Name(n), key)) {
                    m_present[n] = true;
                    m_values[n] = a.ValueAt(e);
                    // At most one place is filled for a key, so the names of a list should differ:
                    // of two equal ones, the later would stay absent here.
                    break;
                }
            }
        }
        return;
    }
    // Reserved, so that the views into the copies stay valid.
    m_holders.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        // A name is a view that need not end in a null character, which BookLookup's key must.
        BookRaw raw = BookLookup(attributes, std::string(names.Name(n)).c_str());
        m_present[n] = raw.present;
        // The view has to be taken from the stored copy, since raw ends with this pass of the
        // loop.
        m_values[n] = m_holders.emplace_back(std::move(raw.holder));
    }
}

// The place is used as an index without a check, so it must be below kMaxNames. A place below that
// but past the names given reads as absent.
std::string Picked::Text(std::size_t name, const char* def) const { return TextOf(m_present[name], m_values[name], def); }
// Reached from Int for texts that PlainInt turns down, such as "+5", " 12" or ten digits.
int Picked::OtherInt(std::size_t name, int def) const { return IntOf(m_present[name], m_values[name], def); }
bool Picked::OtherFlag(std::size_t name, bool def) const { return FlagOf(m_present[name], m_values[name], def); }

double Real(const IProperties& attributes, const char* key, double def)
{
    const BookRaw raw = BookLookup(attributes, key);
    if (!raw.present)
        return def;
    const std::string text(::Text::Trim(raw.value));
    char* end = nullptr;
    // strtod sets errno on a range error but does not reset it on success, so an older ERANGE
    // would otherwise turn a good number into def. Trailing text is ignored: "12.5pt" gives 12.5.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE || !std::isfinite(v))
        return def;
    return v;
}

// "s21" and "ss21" both give 21. A text without a leading number, or with one too large, gives 0,
// the same as "Default".
int StyleID(const std::string& raw)
{
    std::string_view text = ::Text::Trim(raw);
    if (text.empty() || text == "Default")
        return 0;
    while (!text.empty() && text.front() == 's')
        text.remove_prefix(1);
    int value = 0;
    return ParseInt(text, value) ? value : 0;
}

COLORREF StyleColor(const std::string& raw, COLORREF def)
{
    std::string_view text = ::Text::Trim(raw);
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() < 6)
        return def;
    auto component = [&](std::size_t i) {
        return static_cast<unsigned>(BookHexDigit(text[i]) * 16 + BookHexDigit(text[i + 1]));
    };
    // "#1A2B3C" gives red 0x1A, green 0x2B and blue 0x3C. Characters after the sixth are ignored.
    return RGB(component(0), component(2), component(4));
}

// The digits are taken as the COLORREF itself, whose low byte is red: "#0000FF" is red here but
// blue in StyleColor, so the two must not be swapped. The decimal text "255" is the same red, and
// "-1" is masked to 0xFFFFFF.
COLORREF BorderColor(const std::string& raw)
{
    const std::string text(::Text::Trim(raw));
    if (!text.empty() && text.front() == '#')
        return static_cast<COLORREF>(std::strtoul(text.c_str() + 1, nullptr, 16) & 0xFFFFFF);
    int value = 0;
    if (!ParseInt(text, value))
        return 0;
    return static_cast<COLORREF>(value) & 0xFFFFFF;
}

namespace {

// Runs of separators count as one, and no piece is empty: "A,,B" gives "A" and "B", and a text of
// separators alone gives an empty list.
template <class IsSeparator>
std::vector<std::string> BookSplit(std::string_view text, IsSeparator separator)
{
    std::vector<std::string> pieces;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separator(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !separator(text[i]))
            ++i;
        if (i > start)
            pieces.emplace_back(text.substr(start, i - start));
    }
    return pieces;
}

}  // namespace

std::vector<std::string> SplitAtPunctuation(std::string_view text)
{
    return BookSplit(text, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // The ranges include '_' and '-', so "A_1-2" gives "A", "1" and "2". Bytes from 0x80 up
        // are in none of them, which keeps multibyte UTF-8 characters whole.
        return BookIsSpace(c) || (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
               (u >= 0x7B && u <= 0x7E);
    });
}

std::vector<std::string> SplitAtCommas(std::string_view text)
{
    // "T-1, T_2" gives "T-1" and "T_2".
    return BookSplit(text, [](char c) { return c == ',' || BookIsSpace(c); });
}

}  // namespace BookValues
