#pragma once

// Calendar dates in the manner of COleDateTime: a date is a count of days
// since 1899-12-30 with the time of day as the fraction. Used where stored
// formats count days (DBF date-time fields) or the system computes with
// dates; local wall-clock times come from the C library (TZ applies).

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/Export.h"

class PLATFORM_API COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    explicit COleDateTime(double oleDate) : m_dt(oleDate) {}
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    static COleDateTime GetCurrentTime();
    // From a C time_t, as local time.
    static COleDateTime FromTimeT(std::time_t t);

    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus s) { m_status = s; }
    double m_dt = 0.0;

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    int GetDayOfYear() const;  // 1-based

    // strftime-style format ("%Y%m%d"); empty for an invalid date.
    std::string Format(const char* format) const;
    // As local time; -1 when the date cannot be represented.
    std::time_t ToTimeT() const;

    bool operator==(const COleDateTime& o) const { return m_dt == o.m_dt && m_status == o.m_status; }
    bool operator<(const COleDateTime& o) const { return m_dt < o.m_dt; }

    // Days from 1899-12-30 of a proleptic Gregorian date, and back.
    static std::int64_t DaysFromCivil(int year, int month, int day);
    static void CivilFromDays(std::int64_t days, int& year, int& month, int& day);
    static bool IsValidDate(int year, int month, int day);
    static int DaysInMonth(int year, int month);

private:
    struct Parts { int year, month, day, hour, minute, second; };
    Parts Split() const;

    DateTimeStatus m_status = valid;
};
