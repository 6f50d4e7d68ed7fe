/*
 * Implements periods of one calendar year and the manager that makes them. Text, dates and today's
 * date are each reduced to a year number and passed to Make, which adds the manager's window
 * settings. Text or a date that gives no year from 1900 on yields a null pointer.
 */
#include "report/tasktime/YearTaskTime.h"

#include "platform/text/Format.h"
#include "report/tasktime/TaskTimeSupport.h"

using namespace TaskTimeSupport;

namespace {
constexpr int kFirstYear = 1900;
}

CYearTaskTime::CYearTaskTime(int year, int submitBegin, int submitEnd, int attentionBegin, int attentionEnd)
    : CYearTaskTime(year, TaskTimeWindow{submitBegin, submitEnd, attentionBegin, attentionEnd})
{
}

CYearTaskTime::CYearTaskTime(int year, const TaskTimeWindow& window)
    : CCalendarTaskTime(year, window)
{
}

std::string CYearTaskTime::toString() const
{
    return Format("%d", year);
}

std::string CYearTaskTime::getDesription() const
{
    return Format("%d年", year);
}

std::unique_ptr<CTaskTime> CYearTaskTime::clone(int years, int, int, int, int, int) const
{
    // Only the year offset counts; the other five are ignored.
    return std::make_unique<CYearTaskTime>(year + years, window);
}

CTime CYearTaskTime::getBeginTime() const
{
    return CTime(year, 1, 1, 0, 0, 0);
}

CTime CYearTaskTime::getEndTime() const
{
    // Midnight at the start of 31 December: for 2005, 1 January 2006 less one day.
    return CTime(year + 1, 1, 1, 0, 0, 0) - CTimeSpan(86400);
}

CTime CYearTaskTime::WindowMoment(int days) const
{
    // Widened before multiplying, since 24856 days in seconds already overflow a 32-bit int.
    return getBeginTime() + CTimeSpan(static_cast<std::int64_t>(days) * 86400);
}

std::unique_ptr<CTaskTime> CYearTaskTimeManager::Make(int year) const
{
    return std::make_unique<CYearTaskTime>(year, window);
}

std::unique_ptr<CTaskTime> CYearTaskTimeManager::getTaskTime(const char* text)
{
    std::string_view form = text ? text : "";
    if (form.empty())
        return nullptr;
    int year = LeadingNumber(form);
    if (year < kFirstYear)
        return nullptr;
    return Make(year);
}

std::unique_ptr<CTaskTime> CYearTaskTimeManager::getTaskTime(const COleDateTime& date)
{
    int year, month, day;
    // The year is unset until DateFields succeeds, so it must be tested second.
    if (!DateFields(date, year, month, day) || year < kFirstYear)
        return nullptr;
    return Make(year);
}

void CYearTaskTimeManager::getAllTaskTimes(int year, std::list<std::unique_ptr<CTaskTime>>& times)
{
    for (int y = year; y < year + 10; ++y)
        times.push_back(Make(y));
}

std::unique_ptr<CTaskTime> CYearTaskTimeManager::getFirstTaskTime(int year)
{
    return Make(year);
}

std::unique_ptr<CTaskTime> CYearTaskTimeManager::getCurTaskTime()
{
    int year, month, day;
    // In a common year the previous year stays current through 27 October; 28 October is day 301,
    // and 300 days back is 1 January.
    LocalDateBefore(300, year, month, day);
    return Make(year);
}
