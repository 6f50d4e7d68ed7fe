/*
 * Builds day periods and derives their moments from the stored year, month and day. Text parsing,
 * date conversion, listing and the current-day lookup all end in Make, which passes on the
 * manager's window. The fields are kept as given; only the conversion to CTime normalises them, so
 * the string form shows raw fields while the moments fall on real dates.
 */
#include "report/tasktime/DailyTaskTime.h"

#include "platform/text/Format.h"
#include "platform/types/DateTime.h"
#include "report/tasktime/TaskTimeSupport.h"

using namespace TaskTimeSupport;

CDailyTaskTime::CDailyTaskTime(int year, int month, int day, int submitBegin, int submitEnd,
                               int attentionBegin, int attentionEnd)
    : CDailyTaskTime(year, month, day, TaskTimeWindow{submitBegin, submitEnd, attentionBegin, attentionEnd})
{
}

CDailyTaskTime::CDailyTaskTime(int year, int month, int day, const TaskTimeWindow& window)
    : CCalendarTaskTime(year, window), month(month), day(day)
{
}

std::string CDailyTaskTime::toString() const
{
    return Format("%d%02d%02d", year, month, day);
}

std::string CDailyTaskTime::getDesription() const
{
    return Format("%d年%d月%d日", year, month, day);
}

std::unique_ptr<CTaskTime> CDailyTaskTime::clone(int years, int months, int days, int, int, int) const
{
    // 31 January 2024 plus one day is stored as day 32: toString gives 20240132, while
    // getBeginTime lands on 1 February.
    return std::make_unique<CDailyTaskTime>(year + years, month + months, day + days, window);
}

CTime CDailyTaskTime::getBeginTime() const
{
    return CTime(year, month, day, 0, 0, 0);
}

CTime CDailyTaskTime::getEndTime() const
{
    // 86399 is one second less than 24 hours, so an ordinary day ends at 23:59:59.
    return getBeginTime() + CTimeSpan(86399);
}

CTime CDailyTaskTime::WindowMoment(int hours) const
{
    // The cast widens before the multiplication, so the product is not computed in int. Settings
    // above 24 reach into later days: 32 is 08:00 on the day after.
    return getBeginTime() + CTimeSpan(static_cast<std::int64_t>(hours) * 3600);
}

std::unique_ptr<CTaskTime> CDailyTaskTimeManager::Make(int year, int month, int day) const
{
    return std::make_unique<CDailyTaskTime>(year, month, day, window);
}

std::unique_ptr<CTaskTime> CDailyTaskTimeManager::getTaskTime(const char* text)
{
    std::string_view form = text ? text : "";
    if (form.size() < 8)
        return nullptr;
    // Text that does not start with a digit reads as 0, so the range check refuses it along with
    // real out-of-range months.
    int month = LeadingNumber(Part(form, 4, 2));
    if (month < 1 || month > 12)
        return nullptr;
    return Make(LeadingNumber(Part(form, 0, 4)), month, LeadingNumber(Part(form, 6, 2)));
}

std::unique_ptr<CTaskTime> CDailyTaskTimeManager::getTaskTime(const COleDateTime& date)
{
    int year, month, day;
    if (!DateFields(date, year, month, day))
        return nullptr;
    return Make(year, month, day);
}

// Make computes no moment, so an unusable year would go unnoticed in the loop. Building both end
// dates first makes it throw while the list is still unchanged.
void CDailyTaskTimeManager::getAllTaskTimes(int year, std::list<std::unique_ptr<CTaskTime>>& times)
{
    // The first and last day of the year must be representable; the days
    // between them then are too.
    static_cast<void>(CTime(year, 1, 1, 0, 0, 0));
    static_cast<void>(CTime(year, 12, 31, 0, 0, 0));
    for (int month = 1; month <= 12; ++month) {
        int days = COleDateTime::DaysInMonth(year, month);
        for (int day = 1; day <= days; ++day)
            times.push_back(Make(year, month, day));
    }
}

std::unique_ptr<CTaskTime> CDailyTaskTimeManager::getFirstTaskTime(int year)
{
    return Make(year, 1, 1);
}

std::unique_ptr<CTaskTime> CDailyTaskTimeManager::getCurTaskTime()
{
    int year, month, day;
    LocalDateBefore(1, year, month, day);
    return Make(year, month, day);
}
