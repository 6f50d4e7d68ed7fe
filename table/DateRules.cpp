#include "table/DateRules.h"

#include <cstdlib>
#include <vector>

#include "platform/text/Format.h"
#include "platform/types/DateTime.h"

namespace ZelkorTable {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The C library's integer reading: leading digits, none gives 0. Large runs
// saturate rather than overflow.
int LeadingNumber(std::string_view text)
{
    long value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            break;
        if (value < 100000000)
            value = value * 10 + (c - '0');
    }
    return static_cast<int>(value);
}

} // namespace

bool ReadDateText(std::string_view text, int& year, int& month, int& day)
{
    year = month = day = 0;
    if (text.empty())
        return false;

    std::vector<std::string_view> runs;
    for (std::size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        runs.push_back(text.substr(i, end - i));
        i = end;
    }

    // A text without a single digit holds no year (the positional reading
    // below would otherwise make "ab" the year 2000).
    if (runs.empty())
        return false;
    if (runs.size() >= 2) {
        year = LeadingNumber(runs[0]);
        month = LeadingNumber(runs[1]);
        day = runs.size() >= 3 ? LeadingNumber(runs[2]) : 1;
    } else if (text.size() == 2) {
        year = LeadingNumber(text);
        month = 12;
        day = 1;
    } else if (text.size() >= 4) {
        year = LeadingNumber(text.substr(0, 4));
        month = text.size() > 4 ? LeadingNumber(text.substr(4, 2)) : 12;
        day = text.size() > 6 ? LeadingNumber(text.substr(6, 2)) : 1;
    } else {
        return false;
    }

    if (year < 50)
        year += 2000;
    else if (year < 100)
        year += 1900;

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
