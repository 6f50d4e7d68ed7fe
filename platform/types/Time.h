#pragma once

// Moments in the manner of the ATL CTime: whole seconds since 1970-01-01
// 00:00:00 UTC, built from and shown as local calendar time (TZ applies).
// Building a moment normalises the calendar fields as mktime does (day 31 of
// February is 3 March) and refuses a moment outside 1970-01-01 00:00:00 UTC
// to 3000-12-31 23:59:59 UTC, the range the original's conversion covers.

#include <compare>
#include <cstdint>
#include <string>

#include "platform/Export.h"

class PLATFORM_API CTimeSpan {
public:
    CTimeSpan() = default;
    explicit CTimeSpan(std::int64_t seconds) : m_span(seconds) {}
    CTimeSpan(std::int64_t days, int hours, int minutes, int seconds)
        : m_span(((days * 24 + hours) * 60 + minutes) * 60 + seconds) {}

    std::int64_t GetTotalSeconds() const { return m_span; }
    auto operator<=>(const CTimeSpan&) const = default;

private:
    std::int64_t m_span = 0;
};

class PLATFORM_API CTime {
public:
    // The latest moment that can be built from calendar fields.
    static constexpr std::int64_t kMaxTime = 32535215999;

    CTime() = default;
    explicit CTime(std::int64_t time) : m_time(time) {}
    // From local calendar fields; dst -1 lets the conversion decide daylight
    // saving. Throws std::invalid_argument outside the range above.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    static CTime GetCurrentTime();

    std::int64_t GetTime() const { return m_time; }

    // Local calendar fields.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday

    // strftime-style format of the local time.
    std::string Format(const char* format) const;

    CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTotalSeconds()); }
    CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTotalSeconds()); }
    CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
    auto operator<=>(const CTime&) const = default;

private:
    std::int64_t m_time = 0;
};
