#include "table/DateRules.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/types/DateTime.h"

namespace ZelkorTable {

namespace {

// The C library's integer reading of at most `length` bytes: blanks, a sign,
// then digits; none gives 0. Only short pieces are read this way.
int DateTextAtoi(const std::string& text, std::size_t from, std::size_t length)
{
    const std::size_t end = std::min(text.size(), from + length);
    std::size_t i = from;
    while (i < end && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < end && Text::IsAsciiDigit(text[i]); ++i)
        value = value * 10 + (text[i] - '0');
    return static_cast<int>(negative ? -value : value);
}

} // namespace

bool ReadDateText(std::string_view text, int& year, int& month, int& day)
{
    year = month = day = 0;
    // Lengths count the GBK form's bytes.
    const std::string gbk = Text::Utf8ToGbk(text);
    if (gbk.empty())
        return false;
    // Runs of digits; the bytes of a Chinese character separate them (the
    // four-byte form holds digit bytes, so it is stepped over whole).
    std::vector<int> runs;
    bool tooLong = false;
    for (std::size_t i = 0; i < gbk.size();) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (Text::IsAsciiDigit(static_cast<char>(c))) {
            std::int64_t value = 0;
            for (; i < gbk.size() && Text::IsAsciiDigit(gbk[i]); ++i) {
                value = value * 10 + (gbk[i] - '0');
                if (value > INT_MAX) {
                    tooLong = true;
                    value = INT_MAX;
                }
            }
            runs.push_back(static_cast<int>(value));
        } else if (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) {
            const auto next = static_cast<unsigned char>(gbk[i + 1]);
            i += next >= 0x30 && next <= 0x39 ? 4 : 2;
        } else {
            ++i;
        }
    }
    // A text without a digit ("不详") names no year at all (the positional
    // reading below would otherwise make "ab" the year 2000); a digit run
    // too long for a number is no date either.
    if (runs.empty() || tooLong)
        return false;
    int y = 0;
    int m = 12;
    int d = 1;
    if (runs.size() >= 2) {
        y = runs[0];
        m = runs[1];
        d = runs.size() > 2 ? runs[2] : 1;
    } else if (gbk.size() == 2) {
        y = DateTextAtoi(gbk, 0, 2);
    } else if (gbk.size() >= 4) {
        y = DateTextAtoi(gbk, 0, 4);
        m = gbk.size() > 4 ? DateTextAtoi(gbk, 4, 2) : 12;
        d = gbk.size() > 6 ? DateTextAtoi(gbk, 6, 2) : 1;
    } else {
        return false;
    }
    if (y < 50)
        y += 2000;
    else if (y < 100)
        y += 1900;
    year = y;
    month = m;
    day = d;
    // The calendar's own range: years 100 to 9999.
    return year >= 100 && year <= 9999 && COleDateTime::IsValidDate(year, month, day);
}

std::string DateTextToCellText(std::string_view text)
{
    int year = 0, month = 0, day = 0;
    if (!ReadDateText(text, year, month, day))
        return {};
    return Format("%04d-%02d-%02d", year, month, day);
}

} // namespace ZelkorTable
