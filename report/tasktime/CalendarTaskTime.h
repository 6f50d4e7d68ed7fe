#pragma once

// What the four calendar period kinds (day, month, quarter, year) share: a
// year and the four window settings, which each kind turns into moments by
// a rule of its own (WindowMoment), and a manager that gives its settings to
// every period it makes.

#include "report/ReportExport.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "report/tasktime/TaskTimeWindow.h"

class REPORT_API CCalendarTaskTime : public CTaskTime {
public:
    int getYear() const override { return year; }
    int getWeek() const override { return INVALID_WEEK; }
    CTime getSubmitTime() const override { return WindowMoment(window.submitBegin); }
    CTime getSubmitEndTime() const override { return WindowMoment(window.submitEnd); }
    CTime getAttentionTime() const override { return WindowMoment(window.attentionBegin); }
    CTime getAttentionEndTime() const override { return WindowMoment(window.attentionEnd); }

protected:
    CCalendarTaskTime(int year, const TaskTimeWindow& window) : year(year), window(window) {}
    CCalendarTaskTime(const CCalendarTaskTime&) = default;

    // The moment one window setting names, by the kind's rule.
    virtual CTime WindowMoment(int setting) const = 0;

    int year;
    TaskTimeWindow window;
};

class REPORT_API CCalendarTaskTimeManager : public CTaskTimeManager {
public:
    CCalendarTaskTimeManager(int submitBegin, int submitEnd, int attentionBegin, int attentionEnd)
        : window{submitBegin, submitEnd, attentionBegin, attentionEnd}
    {
    }
    explicit CCalendarTaskTimeManager(const TaskTimeWindow& window) : window(window) {}

protected:
    TaskTimeWindow window;
};
