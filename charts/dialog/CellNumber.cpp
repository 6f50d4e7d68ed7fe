/*
 * Reads numbers out of cell texts and tells digit texts and label texts apart. CellNumber first
 * marks out the longest decimal prefix by hand and only then passes that range to from_chars, so
 * trailing text such as a unit never reaches the conversion. The three functions share the
 * character tests below and keep no state.
 */
#include "charts/dialog/CellNumber.h"

#include <charconv>
#include <cmath>

namespace ZelkorChart {

namespace {

// Plain comparisons accept bytes of UTF-8 text, which may be negative as char and would be
// undefined input for std::isspace, and they ignore the locale.
bool CellIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool CellIsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double CellNumber(const std::string& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && CellIsSpace(text[i]))
        ++i;
    // The sign is taken here because from_chars accepts no leading '+'; it is applied again on
    // return.
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The longest prefix that is a decimal number; from_chars reads it
    // without the locale and without hexadecimal or infinity forms.
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < n && CellIsDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && CellIsDigit(text[i]))
            ++i, ++digits;
    }
    // Texts such as "-", "." and "abc" end here, so the range given to from_chars holds at least
    // one digit.
    if (digits == 0)
        return 0;
    // An exponent counts only if a digit follows it: "2e3" reads 2000, while "2e" and "2e+" read
    // 2.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < n && CellIsDigit(text[j])) {
            while (j < n && CellIsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // As strtod: an underflow reads 0, an overflow the largest value.
        const std::string read = text.substr(start, i - start);
        const std::size_t e = read.find_first_of("eE");
        value = e != std::string::npos && e + 1 < read.size() && read[e + 1] == '-' ? 0 : HUGE_VAL;
    } else if (error != std::errc())
        return 0;
    return negative ? -value : value;
}

bool IsDigitsOnly(const std::string& text)
{
    for (char c : text)
        if (!CellIsDigit(c))
            return false;
    return true;
}

bool IsLabelText(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && CellIsSpace(text[i]))
        ++i;
    if (i == text.size())
        return false;
    // "+.5" passes both skips and stops at the 5, so it is no label; a lone "-" runs to the end
    // and is one.
    if (text[i] == '+' || text[i] == '-')
        ++i;
    if (i < text.size() && text[i] == '.')
        ++i;
    return i >= text.size() || !CellIsDigit(text[i]);
}

}  // namespace ZelkorChart
