#pragma once

// Yearly periods. The four window settings count days from 1 January of the
// year: settings 31 and 59 give a submission window from 1 February to 1
// March.

#include "report/ReportExport.h"
#include "report/tasktime/CalendarTaskTime.h"

class REPORT_API CYearTaskTime : public CCalendarTaskTime {
public:
    CYearTaskTime(int year, int submitBegin, int submitEnd, int attentionBegin, int attentionEnd);
    CYearTaskTime(int year, const TaskTimeWindow& window);
    CYearTaskTime(const CYearTaskTime&) = default;

    std::string toString() const override;
    std::string getDesription() const override;
    int getMonth() const override { return INVALID_MONTH; }
    int getDay() const override { return INVALID_DAY; }
    int getQuarter() const override { return INVALID_QUARTER; }
    std::unique_ptr<CTaskTime> clone(int years, int months, int days, int d, int e,
                                     int f) const override;
    CTime getBeginTime() const override;
    CTime getEndTime() const override;

private:
    CTime WindowMoment(int days) const override;
};

class REPORT_API CYearTaskTimeManager : public CCalendarTaskTimeManager {
public:
    using CCalendarTaskTimeManager::CCalendarTaskTimeManager;

    // Not empty, and its leading decimal number at least 1900; what follows
    // the number is ignored.
    std::unique_ptr<CTaskTime> getTaskTime(const char* text) override;
    // The year of the date when it is at least 1900.
    std::unique_ptr<CTaskTime> getTaskTime(const COleDateTime& date) override;
    // 10 years from `year`.
    void getAllTaskTimes(int year, std::list<std::unique_ptr<CTaskTime>>& times) override;
    std::unique_ptr<CTaskTime> getFirstTaskTime(int year) override;
    // The year of the day 300 days before today.
    std::unique_ptr<CTaskTime> getCurTaskTime() override;

private:
    std::unique_ptr<CTaskTime> Make(int year) const;
};
