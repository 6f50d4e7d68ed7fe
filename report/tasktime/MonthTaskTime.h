#pragma once

// Monthly periods. The four window settings are days of the month after the
// period: settings 10 and 20 open the submission window of March on 10 April
// and close it on 20 April. A day beyond the end of that month runs over into
// the next one (day 31 after January is 3 March in a common year).

#include "report/ReportExport.h"
#include "report/tasktime/CalendarTaskTime.h"

class REPORT_API CMonthTaskTime : public CCalendarTaskTime {
public:
    CMonthTaskTime(int year, int month, int submitBegin, int submitEnd, int attentionBegin,
                   int attentionEnd);
    CMonthTaskTime(int year, int month, const TaskTimeWindow& window);
    CMonthTaskTime(const CMonthTaskTime&) = default;

    std::string toString() const override;
    std::string getDesription() const override;
    int getMonth() const override { return month; }
    int getDay() const override { return INVALID_DAY; }
    int getQuarter() const override { return (month - 1) / 3 + 1; }
    std::unique_ptr<CTaskTime> clone(int years, int months, int days, int d, int e,
                                     int f) const override;
    CTime getBeginTime() const override;
    CTime getEndTime() const override;

private:
    CTime WindowMoment(int day) const override;
    CTime DayOfNextMonth(int day) const;

    int month;
};

class REPORT_API CMonthTaskTimeManager : public CCalendarTaskTimeManager {
public:
    using CCalendarTaskTimeManager::CCalendarTaskTimeManager;

    // At least six characters: year and month as 4 and 2 digits, month 1 to
    // 12; further characters are ignored.
    std::unique_ptr<CTaskTime> getTaskTime(const char* text) override;
    std::unique_ptr<CTaskTime> getTaskTime(const COleDateTime& date) override;
    // 30 years of 12 months from January of `year`.
    void getAllTaskTimes(int year, std::list<std::unique_ptr<CTaskTime>>& times) override;
    std::unique_ptr<CTaskTime> getFirstTaskTime(int year) override;
    // The month of the day 28 days before today.
    std::unique_ptr<CTaskTime> getCurTaskTime() override;

private:
    std::unique_ptr<CTaskTime> Make(int year, int month) const;
};
