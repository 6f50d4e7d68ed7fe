/*
 * Builds month periods, whose end and window moments are all counted from the month that follows.
 * getEndTime and WindowMoment share DayOfNextMonth for this, so a change there moves both. The
 * manager's lookups and listing go through Make, which hands its window to each period.
 */
#include "report/tasktime/MonthTaskTime.h"

#include "platform/text/Format.h"
#include "report/tasktime/TaskTimeSupport.h"

using namespace TaskTimeSupport;

CMonthTaskTime::CMonthTaskTime(int year, int month, int submitBegin, int submitEnd,
                               int attentionBegin, int attentionEnd)
    : CMonthTaskTime(year, month, TaskTimeWindow{submitBegin, submitEnd, attentionBegin, attentionEnd})
{
}

CMonthTaskTime::CMonthTaskTime(int year, int month, const TaskTimeWindow& window)
    : CCalendarTaskTime(year, window), month(month)
{
}

std::string CMonthTaskTime::toString() const
{
    return Format("%d%02d", year, month);
}

std::string CMonthTaskTime::getDesription() const
{
    return Format("%d年%d月", year, month);
}

std::unique_ptr<CTaskTime> CMonthTaskTime::clone(int years, int months, int, int, int, int) const
{
    // December 2024 plus one month is stored as month 13: toString gives 202413, while
    // getBeginTime gives 1 January 2025.
    return std::make_unique<CMonthTaskTime>(year + years, month + months, window);
}

CTime CMonthTaskTime::getBeginTime() const
{
    return CTime(year, month, 1, 0, 0, 0);
}

// The conversion normalises month 13 to January of the next year, so the
// month after December needs no case of its own.
CTime CMonthTaskTime::getEndTime() const
{
    // The result is the start of the last day, not its last second: for February 2024, 1 March
    // less 86400 seconds is 29 February at 00:00.
    return DayOfNextMonth(1) - CTimeSpan(86400);
}

CTime CMonthTaskTime::DayOfNextMonth(int day) const
{
    return CTime(year, month + 1, day, 0, 0, 0);
}

CTime CMonthTaskTime::WindowMoment(int day) const
{
    return DayOfNextMonth(day);
}

std::unique_ptr<CTaskTime> CMonthTaskTimeManager::Make(int year, int month) const
{
    return std::make_unique<CMonthTaskTime>(year, month, window);
}

std::unique_ptr<CTaskTime> CMonthTaskTimeManager::getTaskTime(const char* text)
{
    std::string_view form = text ? text : "";
    if (form.size() < 6)
        return nullptr;
    int month = LeadingNumber(Part(form, 4, 2));
    if (month < 1 || month > 12)
        return nullptr;
    return Make(LeadingNumber(Part(form, 0, 4)), month);
}

std::unique_ptr<CTaskTime> CMonthTaskTimeManager::getTaskTime(const COleDateTime& date)
{
    int year, month, day;
    if (!DateFields(date, year, month, day))
        return nullptr;
    return Make(year, month);
}

void CMonthTaskTimeManager::getAllTaskTimes(int year, std::list<std::unique_ptr<CTaskTime>>& times)
{
    // From 2024 this runs through 2053 and appends 360 periods. No moment is computed here, so a
    // year that CTime cannot represent shows only when a period is asked for one.
    for (int y = year; y < year + 30; ++y)
        for (int month = 1; month <= 12; ++month)
            times.push_back(Make(y, month));
}

std::unique_ptr<CTaskTime> CMonthTaskTimeManager::getFirstTaskTime(int year)
{
    return Make(year, 1);
}

std::unique_ptr<CTaskTime> CMonthTaskTimeManager::getCurTaskTime()
{
    int year, month, day;
    // Up to the 28th this lands in the previous month, from the 29th in the current one: 28 March
    // 2024 gives 29 February, 29 March gives 1 March.
    LocalDateBefore(28, year, month, day);
    return Make(year, month);
}
