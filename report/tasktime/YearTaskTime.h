#pragma once

// Yearly periods. The four window settings count days from 1 January of the
// year: settings 31 and 59 give a submission window from 1 February to 1
// March.

#include "report/ReportExport.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "report/tasktime/TaskTimeWindow.h"

class REPORT_API CYearTaskTime : public CTaskTime {
public:
    CYearTaskTime(int year, int submitBegin, int submitEnd, int attentionBegin, int attentionEnd);
    CYearTaskTime(int year, const TaskTimeWindow& window);
    CYearTaskTime(const CYearTaskTime&) = default;

    std::string toString() const override;
    std::string getDesription() const override;
    int getYear() const override { return year; }
    int getMonth() const override { return INVALID_MONTH; }
    int getWeek() const override { return INVALID_WEEK; }
    int getDay() const override { return INVALID_DAY; }
    int getQuarter() const override { return INVALID_QUARTER; }
    std::unique_ptr<CTaskTime> clone(int years, int months, int days, int d, int e,
                                     int f) const override;
    CTime getBeginTime() const override;
    CTime getEndTime() const override;
    CTime getSubmitTime() const override;
    CTime getSubmitEndTime() const override;
    CTime getAttentionTime() const override;
    CTime getAttentionEndTime() const override;

private:
    CTime DaysAfterBegin(int days) const;

    int year;
    TaskTimeWindow window;
};

class REPORT_API CYearTaskTimeManager : public CTaskTimeManager {
public:
    CYearTaskTimeManager(int submitBegin, int submitEnd, int attentionBegin, int attentionEnd);
    explicit CYearTaskTimeManager(const TaskTimeWindow& window);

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

    TaskTimeWindow window;
};
