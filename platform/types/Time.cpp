/*
 * Turns local calendar fields into a count of seconds through mktime, and the count back into
 * fields through localtime_r. Just the count is stored, so each getter and Format converts afresh
 * through LocalFields and follows the time zone in force at that call.
 */
#include "platform/types/Time.h"

#include <ctime>
#include <stdexcept>

#include "platform/text/Format.h"

namespace {

std::tm LocalFields(std::int64_t time)
{
    std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    // The constructor from a plain count checks no range, so a count whose year does not fit
    // tm_year gets this far and makes the getters and Format throw.
    if (!localtime_r(&t, &tm))
        throw std::invalid_argument(::Format("CTime: %lld cannot be shown as local time",
                                           static_cast<long long>(time)));
    return tm;
}

}  // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = dst;
    // The year test below looks at the argument, not at the normalised result: year 1899 with
    // month 865 is refused although it means January 1971.
    std::time_t t = std::mktime(&tm);
    // mktime gives -1 both for failure and for one second before the epoch;
    // neither lies in range.
    if (year < 1900 || t < 0 || static_cast<std::int64_t>(t) > kMaxTime)
        throw std::invalid_argument(::Format("CTime: %04d-%02d-%02d %02d:%02d:%02d is out of range",
                                           year, month, day, hour, minute, second));
    m_time = static_cast<std::int64_t>(t);
}

CTime CTime::GetCurrentTime()
{
    return CTime(static_cast<std::int64_t>(std::time(nullptr)));
}

int CTime::GetYear() const { return LocalFields(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return LocalFields(m_time).tm_mon + 1; }
int CTime::GetDay() const { return LocalFields(m_time).tm_mday; }
int CTime::GetHour() const { return LocalFields(m_time).tm_hour; }
int CTime::GetMinute() const { return LocalFields(m_time).tm_min; }
int CTime::GetSecond() const { return LocalFields(m_time).tm_sec; }
int CTime::GetDayOfWeek() const { return LocalFields(m_time).tm_wday + 1; }

std::string CTime::Format(const char* format) const
{
    std::tm tm = LocalFields(m_time);
    char buffer[256];
    // strftime returns 0 when the text does not fit the buffer, which gives an empty string.
    std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}
