#pragma once

// Daily periods. The four window settings count hours from the start of the
// day: the submission window of a day with settings 8 and 20 runs from 08:00
// to 20:00 of that day.

#include "report/ReportExport.h"
#include "report/tasktime/CalendarTaskTime.h"

class REPORT_API CDailyTaskTime : public CCalendarTaskTime {
public:
    CDailyTaskTime(int year, int month, int day, int submitBegin, int submitEnd, int attentionBegin,
                   int attentionEnd);
    CDailyTaskTime(int year, int month, int day, const TaskTimeWindow& window);
    CDailyTaskTime(const CDailyTaskTime&) = default;

    std::string toString() const override;
    std::string getDesription() const override;
    int getMonth() const override { return month; }
    int getDay() const override { return day; }
    int getQuarter() const override { return (month - 1) / 3 + 1; }
    std::unique_ptr<CTaskTime> clone(int years, int months, int days, int d, int e,
                                     int f) const override;
    CTime getBeginTime() const override;
    CTime getEndTime() const override;

private:
    CTime WindowMoment(int hours) const override;

    int month;
    int day;
};

class REPORT_API CDailyTaskTimeManager : public CCalendarTaskTimeManager {
public:
    using CCalendarTaskTimeManager::CCalendarTaskTimeManager;

    // At least eight characters: year, month and day as 4, 2 and 2 digits;
    // any day is taken (31 February begins on 3 March), the month must be 1
    // to 12.
    std::unique_ptr<CTaskTime> getTaskTime(const char* text) override;
    std::unique_ptr<CTaskTime> getTaskTime(const COleDateTime& date) override;
    // Every day of `year`, one year only. Throws std::invalid_argument for a
    // year whose moments cannot be represented.
    void getAllTaskTimes(int year, std::list<std::unique_ptr<CTaskTime>>& times) override;
    std::unique_ptr<CTaskTime> getFirstTaskTime(int year) override;
    // The day before today.
    std::unique_ptr<CTaskTime> getCurTaskTime() override;

private:
    std::unique_ptr<CTaskTime> Make(int year, int month, int day) const;
};
