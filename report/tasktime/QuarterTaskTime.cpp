/*
 * Builds quarter periods, turning the quarter number into months whenever a moment is needed. The
 * quarter starts in month 3 * quarter - 2, and its end and windows are counted from month 3 *
 * quarter + 1 through DayOfNextMonth. The manager maps text and dates to a quarter number and
 * creates each period in Make with its own window.
 */
#include "report/tasktime/QuarterTaskTime.h"

#include "platform/text/Format.h"
#include "report/tasktime/TaskTimeSupport.h"

using namespace TaskTimeSupport;

CQuarterTaskTime::CQuarterTaskTime(int year, int quarter, int submitBegin, int submitEnd,
                                   int attentionBegin, int attentionEnd)
    : CQuarterTaskTime(year, quarter, TaskTimeWindow{submitBegin, submitEnd, attentionBegin, attentionEnd})
{
}

CQuarterTaskTime::CQuarterTaskTime(int year, int quarter, const TaskTimeWindow& window)
    : CCalendarTaskTime(year, window), quarter(quarter)
{
}

std::string CQuarterTaskTime::toString() const
{
    return Format("%d%d", year, quarter);
}

std::string CQuarterTaskTime::getDesription() const
{
    return Format("%d年%d季度", year, quarter);
}

std::unique_ptr<CTaskTime> CQuarterTaskTime::clone(int years, int months, int, int, int, int) const
{
    // 3 * quarter is the quarter's last month, and the rest maps a month to its quarter. From the
    // 2nd quarter, +1 gives (6 + 1 - 1) / 3 + 1 = 3 and -1 gives 4 / 3 + 1 = 2. From the 4th, +3
    // gives 5, whose begin is normalised to January of the next year.
    int shifted = (3 * quarter + months - 1) / 3 + 1;
    return std::make_unique<CQuarterTaskTime>(year + years, shifted, window);
}

CTime CQuarterTaskTime::getBeginTime() const
{
    // Quarter 2 gives month 4, so it begins on 1 April.
    return CTime(year, 3 * quarter - 2, 1, 0, 0, 0);
}

// Month 13 after the 4th quarter is normalised to January of the next year.
CTime CQuarterTaskTime::getEndTime() const
{
    return DayOfNextMonth(1) - CTimeSpan(86400);
}

CTime CQuarterTaskTime::DayOfNextMonth(int day) const
{
    return CTime(year, 3 * quarter + 1, day, 0, 0, 0);
}

CTime CQuarterTaskTime::WindowMoment(int day) const
{
    return DayOfNextMonth(day);
}

std::unique_ptr<CTaskTime> CQuarterTaskTimeManager::Make(int year, int quarter) const
{
    return std::make_unique<CQuarterTaskTime>(year, quarter, window);
}

std::unique_ptr<CTaskTime> CQuarterTaskTimeManager::getTaskTime(const char* text)
{
    std::string_view form = text ? text : "";
    // The exact length keeps a month form such as 202403 from being read as a quarter.
    if (form.size() != 5)
        return nullptr;
    int quarter = LeadingNumber(Part(form, 4, 1));
    if (quarter < 1 || quarter > 4)
        return nullptr;
    return Make(LeadingNumber(Part(form, 0, 4)), quarter);
}

std::unique_ptr<CTaskTime> CQuarterTaskTimeManager::getTaskTime(const COleDateTime& date)
{
    int year, month, day;
    if (!DateFields(date, year, month, day))
        return nullptr;
    // Integer division groups the months in threes: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 =
    // 2.
    return Make(year, (month - 1) / 3 + 1);
}

void CQuarterTaskTimeManager::getAllTaskTimes(int year, std::list<std::unique_ptr<CTaskTime>>& times)
{
    for (int y = year; y < year + 30; ++y)
        for (int quarter = 1; quarter <= 4; ++quarter)
            times.push_back(Make(y, quarter));
}

std::unique_ptr<CTaskTime> CQuarterTaskTimeManager::getFirstTaskTime(int year)
{
    return Make(year, 1);
}

std::unique_ptr<CTaskTime> CQuarterTaskTimeManager::getCurTaskTime()
{
    int year, month, day;
    // An offset of 0 picks the quarter still in progress, whereas the daily and monthly managers
    // look back 1 and 28 days.
    LocalDateBefore(0, year, month, day);
    return Make(year, (month - 1) / 3 + 1);
}
