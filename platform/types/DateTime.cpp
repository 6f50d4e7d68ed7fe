/*
 * Converts between calendar fields and m_dt, a double whose whole part counts days and whose
 * fraction is the time of day. SetDateTime checks the fields and composes them; Split takes the
 * number apart again for the field getters, Format and ToTimeT. Validity travels beside the number
 * in m_status: Format and ToTimeT consult it, while the getters read m_dt whatever the status
 * says.
 */
#include "platform/types/DateTime.h"

#include <cmath>

namespace {
// Days from 1970-01-01 to 1899-12-30.
constexpr std::int64_t kOleEpochFromUnix = -25569;

// Howard Hinnant's days-from-civil, on days since 1970-01-01.
std::int64_t UnixDays(int y, unsigned m, unsigned d)
{
    // Starting the year in March puts the leap day last, where it shifts no later month; January
    // and February therefore count with the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are moved down first: year -1 gives -400 /
    // 400 = -1, which keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
}  // namespace

std::int64_t COleDateTime::DaysFromCivil(int year, int month, int day)
{
    return UnixDays(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kOleEpochFromUnix;
}

void COleDateTime::CivilFromDays(std::int64_t days, int& year, int& month, int& day)
{
    std::int64_t z = days + kOleEpochFromUnix + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March: doy 306 gives 1532 / 153 = 10, and from that 1 January, whose
    // year then goes up by one.
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

int COleDateTime::DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool COleDateTime::IsValidDate(int year, int month, int day)
{
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // Refused fields overwrite the former value with 0.0, which the getters read as 1899-12-30
    // 00:00:00, so callers need the return code or GetStatus().
    if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        m_status = invalid;
        m_dt = 0.0;
        return 1;
    }
    double date = static_cast<double>(DaysFromCivil(year, month, day));
    double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the epoch the fraction counts forward from the day, as OLE dates do.
    m_dt = date >= 0 ? date + time : date - time;
    m_status = valid;
    return 0;
}

COleDateTime COleDateTime::FromTimeT(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return COleDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return FromTimeT(std::time(nullptr));
}

COleDateTime::Parts COleDateTime::Split() const
{
    double whole = std::trunc(m_dt);
    // The magnitude undoes the sign that SetDateTime gave the fraction: 1899-12-29 06:00:00 is
    // stored as -1.25 and splits into day -1 and 0.25.
    double frac = std::fabs(m_dt - whole);
    // Many seconds have no exact binary fraction of a day, so truncating here could show a time
    // one second early.
    auto seconds = static_cast<std::int64_t>(std::llround(frac * 86400.0));
    auto days = static_cast<std::int64_t>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += m_dt >= 0 ? 1 : -1;
    }
    Parts p{};
    CivilFromDays(days, p.year, p.month, p.day);
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

int COleDateTime::GetYear() const { return Split().year; }
int COleDateTime::GetMonth() const { return Split().month; }
int COleDateTime::GetDay() const { return Split().day; }
int COleDateTime::GetHour() const { return Split().hour; }
int COleDateTime::GetMinute() const { return Split().minute; }
int COleDateTime::GetSecond() const { return Split().second; }

int COleDateTime::GetDayOfWeek() const
{
    // 1899-12-30 was a Saturday (7).
    auto days = static_cast<std::int64_t>(std::trunc(m_dt));
    // Day 0 gives 6 and returns 7; day 1 gives 0 and returns 1, a Sunday. The remainder of a
    // negative count can be negative, hence the correction.
    std::int64_t w = (days + 6) % 7;
    if (w < 0)
        w += 7;
    return static_cast<int>(w) + 1;
}

int COleDateTime::GetDayOfYear() const
{
    Parts p = Split();
    return static_cast<int>(DaysFromCivil(p.year, p.month, p.day) - DaysFromCivil(p.year, 1, 1)) + 1;
}

std::string COleDateTime::Format(const char* format) const
{
    if (m_status != valid)
        return {};
    Parts p = Split();
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // strftime derives neither the weekday nor the day of the year from the date, so %a and %j
    // depend on these two fields.
    tm.tm_wday = GetDayOfWeek() - 1;
    tm.tm_yday = GetDayOfYear() - 1;
    tm.tm_isdst = -1;
    char buf[256];
    std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

std::time_t COleDateTime::ToTimeT() const
{
    if (m_status != valid)
        return -1;
    Parts p = Split();
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // Leaves the daylight saving decision to mktime.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
