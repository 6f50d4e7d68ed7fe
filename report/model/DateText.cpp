#include "report/model/DateText.h"

#include <charconv>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/types/DateTime.h"

namespace {

// The leading decimal digits of the piece as a number (none reads as 0);
// false when they do not fit an int.
bool ReadDateNumber(std::string_view piece, int& value)
{
    std::size_t digits = 0;
    while (digits < piece.size() && Text::IsAsciiDigit(piece[digits]))
        ++digits;
    value = 0;
    if (digits == 0)
        return true;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + digits, value);
    (void)end;
    return ec == std::errc();
}

} // namespace

int ParseDateText(const std::string& text, SYSTEMTIME& date)
{
    if (text.empty())
        return 0;
    // Positions and runs count the bytes of the stored form.
    const std::string bytes = Text::Utf8ToGbk(text);
    std::vector<std::string_view> runs;
    for (std::size_t i = 0; i < bytes.size();) {
        if (!Text::IsAsciiDigit(bytes[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < bytes.size() && Text::IsAsciiDigit(bytes[end]))
            ++end;
        runs.emplace_back(bytes.data() + i, end - i);
        i = end;
    }

    int year = -1;
    int month = 12;
    int day = 1;
    const std::string_view whole(bytes);
    if (runs.size() >= 2) {
        if (!ReadDateNumber(runs[0], year) || !ReadDateNumber(runs[1], month)
            || (runs.size() > 2 && !ReadDateNumber(runs[2], day)))
            return 0;
    } else if (whole.size() == 2) {
        if (!ReadDateNumber(whole, year))
            return 0;
    } else if (whole.size() >= 4) {
        if (!ReadDateNumber(whole.substr(0, 4), year))
            return 0;
        if (whole.size() > 4 && !ReadDateNumber(whole.substr(4, 2), month))
            return 0;
        if (whole.size() >= 7 && !ReadDateNumber(whole.substr(6, 2), day))
            return 0;
    } else {
        return 0;
    }

    if (year >= 0 && year < 50)
        year += 2000;
    else if (year >= 50 && year < 100)
        year += 1900;
    // The OLE date range, months of the calendar and days 1 to 31; a day past
    // the month's end moves on with the day count.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return 0;
    const COleDateTime moment(static_cast<double>(COleDateTime::DaysFromCivil(year, month, 1) + day - 1));
    if (moment.GetYear() > 9999)
        return 0;
    date = SYSTEMTIME{};
    date.wYear = static_cast<std::uint16_t>(moment.GetYear());
    date.wMonth = static_cast<std::uint16_t>(moment.GetMonth());
    date.wDay = static_cast<std::uint16_t>(moment.GetDay());
    date.wDayOfWeek = static_cast<std::uint16_t>(moment.GetDayOfWeek() - 1);
    return 1;
}

std::string FormatSystemDate(const SYSTEMTIME& date)
{
    return Format("%04d-%02d-%02d", date.wYear, date.wMonth, date.wDay);
}
