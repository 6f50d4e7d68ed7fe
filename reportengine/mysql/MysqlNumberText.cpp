#include "reportengine/mysql/MysqlNumberText.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace {

bool MysqlDecimalDigit(char c) { return c >= '0' && c <= '9'; }

template <typename Number>
bool MysqlReadWhole(std::string_view text, Number& out)
{
    const char* last = text.data() + text.size();
    Number value{};
    const std::from_chars_result read = std::from_chars(text.data(), last, value);
    if (read.ec != std::errc() || read.ptr != last)
        return false;
    out = value;
    return true;
}

}  // namespace

bool MysqlReadDouble(std::string_view text, double& out)
{
    // from_chars also reads "inf", "nan" and their spellings, which conv
    // refuses: a number starts with a digit or a point, after its sign.
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (start >= text.size() || !(MysqlDecimalDigit(text[start]) || text[start] == '.'))
        return false;
    return MysqlReadWhole(text, out);
}

bool MysqlReadSigned(std::string_view text, long long& out) { return !text.empty() && MysqlReadWhole(text, out); }

bool MysqlReadUnsigned(std::string_view text, unsigned long long& out)
{
    return !text.empty() && MysqlReadWhole(text, out);
}

bool MysqlWholeNumberText(std::string_view bytes, bool negative, std::string_view& text, long& value)
{
    const std::size_t first = negative && !bytes.empty() && bytes[0] == '-' ? 1 : 0;
    std::size_t at = first;
    // The integer of the digits, counted as they are checked; it wraps
    // harmlessly past nine digits, where the text is refused.
    std::uint64_t whole = 0;
    while (at < bytes.size() && MysqlDecimalDigit(bytes[at]))
        whole = whole * 10 + static_cast<unsigned char>(bytes[at++] - '0');
    const std::size_t digits = at - first;
    // Nine digits stay within the integers a fill writes with "%d".
    if (digits == 0 || digits > 9 || (bytes[first] == '0' && (digits > 1 || first == 1)))
        return false;
    const std::size_t end = at;
    if (at < bytes.size()) {
        if (bytes[at] != '.' || at + 1 == bytes.size())
            return false;
        for (++at; at < bytes.size(); ++at)
            if (bytes[at] != '0')
                return false;
    }
    text = bytes.substr(0, end);
    value = first == 1 ? -static_cast<long>(whole) : static_cast<long>(whole);
    return true;
}
