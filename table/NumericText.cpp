#include "table/NumericText.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/text/Text.h"

namespace {

// strtod's reading of a text, without its dependence on the C locale (a Qt
// program runs with the user's locale, whose decimal mark may be a comma).
double ReadDouble(std::string_view text)
{
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string_view::npos)
        return 0.0;
    text.remove_prefix(i);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return 0.0;  // one sign only
    }
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        value = HUGE_VAL;  // the magnitude overflowed (an underflow reads as 0 anyway)
    else if (ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

std::string FixedText(double value, int decimals)
{
    // The 309 digits of the largest double, its sign, the point and the
    // decimals. A cell's few decimals are written on the stack: a column's
    // fit formats every number of it.
    constexpr std::size_t kWhole = 400;
    constexpr int kStackDecimals = 64;
    char stack[kWhole + kStackDecimals];
    std::vector<char> heap;
    char* buffer = stack;
    std::size_t room = sizeof stack;
    if (decimals > kStackDecimals) {
        heap.resize(static_cast<std::size_t>(decimals) + kWhole);
        buffer = heap.data();
        room = heap.size();
    }
    auto [end, ec] = std::to_chars(buffer, buffer + room, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return {};
    return std::string(buffer, end);
}

bool IsLeadChar(char c)
{
    return c == '.' || c == '+' || c == '-' || (c >= '0' && c <= '9');
}

}  // namespace

std::string FormatNumericText(const std::string& value, bool thousands, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // Thousands separators are read past; most texts have none to drop.
    double v = 0;
    if (value.find(',') == std::string::npos) {
        v = ReadDouble(value);
    } else {
        std::string plain;
        plain.reserve(value.size());
        for (char c : value)
            if (c != ',')
                plain += c;
        v = ReadDouble(plain);
    }
    // The stored texts were rounded this way, step by step; keep it so that
    // the same value shows the same digits.
    for (int i = 0; i < decimals; ++i)
        v *= 10;
    v = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    for (int i = 0; i < decimals; ++i)
        v *= 0.1;
    std::string text = FixedText(v, decimals);
    if (!thousands)
        return text;

    std::size_t start = !text.empty() && text.front() == '-' ? 1 : 0;
    std::size_t point = text.find('.', start);
    std::size_t intEnd = point == std::string::npos ? text.size() : point;
    std::string out(text, 0, start);
    for (std::size_t i = start; i < intEnd; ++i) {
        out += text[i];
        std::size_t left = intEnd - i - 1;
        if (left > 0 && left % 3 == 0)
            out += ',';
    }
    out.append(text, intEnd, std::string::npos);
    return out;
}

bool IsNumericText(const std::string& text)
{
    const std::size_t n = text.size();
    if (n == 0)
        return true;
    if (!IsLeadChar(text[0]))
        return false;
    if (n == 1)
        return true;
    if (!Text::IsAsciiDigit(text[n - 1]))
        return false;
    int points = text[0] == '.' ? 1 : 0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (text[i] == '.')
            ++points;
        else if (!Text::IsAsciiDigit(text[i]))
            return false;
    }
    return points <= 1;
}
