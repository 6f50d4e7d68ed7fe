#include "table/editor/DateText.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/text/Text.h"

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

std::uint16_t DateTextField(int value)
{
    return static_cast<std::uint16_t>(std::clamp(value, 0, 65535));
}

int DateTextDaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

bool ZkIsCalendarDate(int year, int month, int day)
{
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
           && day <= DateTextDaysInMonth(year, month);
}

bool ZkReadDateText(const std::string& text, SYSTEMTIME* date)
{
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
    // A text without a digit ("不详") names no year at all.
    if (runs.empty() || tooLong)
        return false;
    int year = 0;
    int month = 12;
    int day = 1;
    if (runs.size() >= 2) {
        year = runs[0];
        month = runs[1];
        day = runs.size() > 2 ? runs[2] : 1;
    } else if (gbk.size() == 2) {
        year = DateTextAtoi(gbk, 0, 2);
    } else if (gbk.size() >= 4) {
        year = DateTextAtoi(gbk, 0, 4);
        month = gbk.size() > 4 ? DateTextAtoi(gbk, 4, 2) : 12;
        day = gbk.size() > 6 ? DateTextAtoi(gbk, 6, 2) : 1;
    } else {
        return false;
    }
    if (year < 50)
        year += 2000;
    else if (year < 100)
        year += 1900;
    if (date) {
        date->wYear = DateTextField(year);
        date->wMonth = DateTextField(month);
        date->wDay = DateTextField(day);
    }
    return ZkIsCalendarDate(year, month, day);
}

std::string ZkFormatCellDate(const SYSTEMTIME& date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.wYear, date.wMonth, date.wDay);
    return text;
}

} // namespace ZelkorTable
