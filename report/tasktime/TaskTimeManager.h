#pragma once

// The manager of one period kind: parses string forms, maps a date to its
// period, lists the periods of a span of years and names the current period.
// Every period it hands out is new and belongs to the caller; parsing and
// date conversion give null rather than failing.

#include <list>
#include <memory>

#include "report/ReportExport.h"
#include "report/tasktime/TaskTime.h"

class COleDateTime;

class REPORT_API CTaskTimeManager {
public:
    virtual ~CTaskTimeManager();

    // The period that contains the date; null for an invalid date.
    virtual std::unique_ptr<CTaskTime> getTaskTime(const COleDateTime& date) = 0;
    // The period of a string form; null when the text names none.
    virtual std::unique_ptr<CTaskTime> getTaskTime(const char* text) = 0;
    // Appends the periods of the kind's span of years from `year`, in order;
    // what the list held before stays.
    virtual void getAllTaskTimes(int year, std::list<std::unique_ptr<CTaskTime>>& times) = 0;
    virtual std::unique_ptr<CTaskTime> getFirstTaskTime(int year) = 0;
    virtual std::unique_ptr<CTaskTime> getCurTaskTime() = 0;
    // Whether the kind has more than one period.
    virtual bool isMultiTimes() const;

protected:
    CTaskTimeManager() = default;
};
