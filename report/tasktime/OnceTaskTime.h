#pragma once

// The one-off period of a task that reports once: its data folder is "data"
// and all its moments are 0.

#include "report/ReportExport.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"

class REPORT_API COnceTaskTime : public CTaskTime {
public:
    COnceTaskTime() = default;
    COnceTaskTime(const COnceTaskTime&) = default;

    std::string toString() const override;
    std::string getDesription() const override;
    int getYear() const override { return -1; }
    int getMonth() const override { return INVALID_MONTH; }
    int getWeek() const override { return INVALID_WEEK; }
    int getDay() const override { return INVALID_DAY; }
    int getQuarter() const override { return INVALID_QUARTER; }
    std::unique_ptr<CTaskTime> clone(int years, int months, int days, int d, int e,
                                     int f) const override;
    CTime getBeginTime() const override { return CTime(); }
    CTime getEndTime() const override { return CTime(); }
    CTime getSubmitTime() const override { return CTime(); }
    CTime getSubmitEndTime() const override { return CTime(); }
    CTime getAttentionTime() const override { return CTime(); }
    CTime getAttentionEndTime() const override { return CTime(); }
};

// Every question gets the one-off period, there being only one; only an
// invalid date gets none.
class REPORT_API COnceTaskTimeManager : public CTaskTimeManager {
public:
    COnceTaskTimeManager() = default;

    std::unique_ptr<CTaskTime> getTaskTime(const char* text) override;
    std::unique_ptr<CTaskTime> getTaskTime(const COleDateTime& date) override;
    void getAllTaskTimes(int year, std::list<std::unique_ptr<CTaskTime>>& times) override;
    std::unique_ptr<CTaskTime> getFirstTaskTime(int year) override;
    std::unique_ptr<CTaskTime> getCurTaskTime() override;
    bool isMultiTimes() const override;
};
