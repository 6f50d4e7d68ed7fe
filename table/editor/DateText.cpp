#include "table/editor/DateText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/types/DateTime.h"
#include "table/DateRules.h"

namespace ZelkorTable {

namespace {

std::uint16_t DateTextField(int value)
{
    return static_cast<std::uint16_t>(std::clamp(value, 0, 65535));
}

} // namespace

bool ZkIsCalendarDate(int year, int month, int day)
{
    return year >= 100 && year <= 9999 && COleDateTime::IsValidDate(year, month, day);
}

bool ZkReadDateText(const std::string& text, SYSTEMTIME* date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    const bool valid = ReadDateText(text, year, month, day);
    // What was found is kept even when it is no date, so that an impossible
    // "2004-13-45" can be shown as it was typed.
    if (date && year != 0) {
        date->wYear = DateTextField(year);
        date->wMonth = DateTextField(month);
        date->wDay = DateTextField(day);
    }
    return valid;
}

std::string ZkFormatCellDate(const SYSTEMTIME& date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.wYear, date.wMonth, date.wDay);
    return text;
}

} // namespace ZelkorTable
