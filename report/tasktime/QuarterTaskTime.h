#pragma once

// Quarterly periods. The four window settings are days of the month after
// the quarter (January of the next year after the 4th quarter); a day beyond
// the end of that month runs over into the next one.

#include "report/ReportExport.h"
#include "report/tasktime/CalendarTaskTime.h"

class REPORT_API CQuarterTaskTime : public CCalendarTaskTime {
public:
    CQuarterTaskTime(int year, int quarter, int submitBegin, int submitEnd, int attentionBegin,
                     int attentionEnd);
    CQuarterTaskTime(int year, int quarter, const TaskTimeWindow& window);
    CQuarterTaskTime(const CQuarterTaskTime&) = default;

    std::string toString() const override;
    std::string getDesription() const override;
    int getMonth() const override { return INVALID_MONTH; }
    int getDay() const override { return INVALID_DAY; }
    int getQuarter() const override { return quarter; }
    // The month offset counts from the last month of the quarter: +3 is the
    // next quarter, -3 of the 1st quarter stays the 1st (the division
    // truncates toward zero). The year does not follow the quarter.
    std::unique_ptr<CTaskTime> clone(int years, int months, int days, int d, int e,
                                     int f) const override;
    CTime getBeginTime() const override;
    CTime getEndTime() const override;

private:
    CTime WindowMoment(int day) const override;
    CTime DayOfNextMonth(int day) const;

    int quarter;
};

class REPORT_API CQuarterTaskTimeManager : public CCalendarTaskTimeManager {
public:
    using CCalendarTaskTimeManager::CCalendarTaskTimeManager;

    // Exactly five characters: the year as 4 digits and the quarter 1 to 4.
    std::unique_ptr<CTaskTime> getTaskTime(const char* text) override;
    std::unique_ptr<CTaskTime> getTaskTime(const COleDateTime& date) override;
    // 30 years of 4 quarters from the 1st quarter of `year`.
    void getAllTaskTimes(int year, std::list<std::unique_ptr<CTaskTime>>& times) override;
    std::unique_ptr<CTaskTime> getFirstTaskTime(int year) override;
    // The quarter of today.
    std::unique_ptr<CTaskTime> getCurTaskTime() override;

private:
    std::unique_ptr<CTaskTime> Make(int year, int quarter) const;
};
