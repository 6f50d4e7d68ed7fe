#pragma once

// A reporting period of a task: a day, month, quarter, year or the one-off
// period. Its string form names the period's data folder in the period
// database and identifies the period in exchanged data; its description is
// what the user sees. Six moments follow from the period and the task's
// settings: begin and end, and the submission and attention windows.
//
// Periods are plain values. Whatever an operation hands out is new and
// belongs to the caller.

#include <memory>
#include <string>

#include "platform/types/Time.h"
#include "report/ReportExport.h"

class REPORT_API CTaskTime {
public:
    // A calendar field that a period kind does not have.
    static constexpr int INVALID_MONTH = -1;
    static constexpr int INVALID_WEEK = -1;
    static constexpr int INVALID_DAY = -1;
    static constexpr int INVALID_QUARTER = -1;

    virtual ~CTaskTime();

    virtual std::string toString() const = 0;
    // The description for display (the name is spelt so).
    virtual std::string getDesription() const = 0;

    virtual int getYear() const = 0;
    virtual int getMonth() const = 0;
    virtual int getWeek() const = 0;
    virtual int getDay() const = 0;
    virtual int getQuarter() const = 0;

    // A new period of the same kind and settings, shifted by the offsets
    // without normalising (December plus one month is month 13). The first
    // three count years, months and days; the last three have no effect.
    virtual std::unique_ptr<CTaskTime> clone(int years, int months, int days, int d, int e,
                                             int f) const = 0;

    // Periods are equal when their string forms are, whatever their kinds
    // and settings; never equal to null.
    virtual bool equalTo(const CTaskTime* other) const;

    // Moments from local calendar time. Those of a calendar date the local
    // conversion cannot represent throw std::invalid_argument.
    virtual CTime getBeginTime() const = 0;
    virtual CTime getEndTime() const = 0;
    virtual CTime getSubmitTime() const = 0;
    virtual CTime getSubmitEndTime() const = 0;
    virtual CTime getAttentionTime() const = 0;
    virtual CTime getAttentionEndTime() const = 0;

protected:
    CTaskTime() = default;
    CTaskTime(const CTaskTime&) = default;
    CTaskTime& operator=(const CTaskTime&) = default;
};
