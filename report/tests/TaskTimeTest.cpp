/*
 * Checks reporting periods of five kinds: day, month, quarter, year and a single period without
 * dates. Managers turn strings, dates and years into period objects and pass their four submission
 * and attention settings on to them; a period then yields its string form, calendar fields, six
 * moments and shifted copies. Most tests run a table of cases, with a letter picking the manager
 * or a ready-made period in the row. Expected moments are local times and hold in the time zone
 * this test program sets at start-up.
 */
#include <ctime>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/types/DateTime.h"
#include "report/tasktime/DailyTaskTime.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/tasktime/OnceTaskTime.h"
#include "report/tasktime/QuarterTaskTime.h"
#include "report/tasktime/YearTaskTime.h"

namespace {

// Moments are compared as text, so a failing case prints a readable date instead of a count of
// seconds.
std::string Moment(const CTime& t)
{
    return t.Format("%Y-%m-%d %H:%M:%S");
}

// One manager of each kind, with settings in the order submission begin, submission end, attention
// begin, attention end. They are hours for days, days of the following month for months and
// quarters, and days after 1 January for years. The values within each manager differ, so two
// settings swapped on the way to a period would show.
struct Managers {
    CDailyTaskTimeManager daily{8, 20, 9, 18};
    CMonthTaskTimeManager month{10, 20, 5, 25};
    CQuarterTaskTimeManager quarter{10, 20, 5, 25};
    CYearTaskTimeManager year{31, 59, 1, 365};
    COnceTaskTimeManager once;

    // The pointer refers to a member, so it is good only as long as this object lives. Any letter
    // other than D, M, Q or Y gives the single-period manager.
    CTaskTimeManager* ByKind(char kind)
    {
        switch (kind) {
        case 'D': return &daily;
        case 'M': return &month;
        case 'Q': return &quarter;
        case 'Y': return &year;
        default: return &once;
        }
    }
};

}  // namespace

// String forms: what parses, what it parses to, and its description.
TEST(TaskTimeParsing, StringForms)
{
    struct Case {
        char kind;
        const char* text;
        const char* form;  // null: no period
        const char* description;
    };
    // The kinds differ in how strict they are. A month is read from the first six characters and
    // must be 1 to 12, a quarter needs exactly five characters ending in 1 to 4, and a year is
    // read from the first four and may not lie before 1900. A day's month is checked, but 31
    // February passes unchanged. The single period ignores its text.
    const Case cases[] = {
        {'M', "200512", "200512", "2005年12月"},
        {'M', "2005123", "200512", "2005年12月"},  // extra characters are ignored
        {'M', "200503", "200503", "2005年3月"},
        {'M', "200513", nullptr, nullptr},
        {'M', "200500", nullptr, nullptr},
        {'M', "2005", nullptr, nullptr},
        {'M', "2005ab", nullptr, nullptr},
        {'Q', "20054", "20054", "2005年4季度"},
        {'Q', "20052", "20052", "2005年2季度"},
        {'Q', "200505", nullptr, nullptr},  // exactly five characters
        {'Q', "20055", nullptr, nullptr},
        {'Q', "2005", nullptr, nullptr},
        {'Q', "", nullptr, nullptr},
        {'Y', "2005abc", "2005", "2005年"},
        {'Y', "1900", "1900", "1900年"},
        {'Y', "1899", nullptr, nullptr},
        {'Y', "", nullptr, nullptr},
        {'Y', "abc", nullptr, nullptr},
        {'D', "20050305", "20050305", "2005年3月5日"},
        {'D', "20050231", "20050231", "2005年2月31日"},  // any day is taken
        {'D', "20051305", nullptr, nullptr},
        {'D', "2005030", nullptr, nullptr},
        {'O', "", "data", "一次性时间任务"},
        {'O', "200512", "data", "一次性时间任务"},
    };
    Managers managers;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " \"" + c.text + "\"");
        std::unique_ptr<CTaskTime> time = managers.ByKind(c.kind)->getTaskTime(c.text);
        // Text that does not parse gives a null period, not an exception, so callers have to test
        // the result before using it.
        if (!c.form) {
            EXPECT_EQ(time, nullptr);
            continue;
        }
        ASSERT_NE(time, nullptr);
        EXPECT_EQ(time->toString(), c.form);
        EXPECT_EQ(time->getDesription(), c.description);
    }
    // getTaskTime() also takes a date, so the cast makes sure the string form is the one called
    // with null.
    EXPECT_EQ(managers.month.getTaskTime(static_cast<const char*>(nullptr)), nullptr);
}

TEST(TaskTimeParsing, DatesGiveTheirPeriod)
{
    struct Case {
        char kind;
        int year, month, day;
        const char* form;  // null: no period
    };
    // The quarter rows sit on the boundaries: 31 March still belongs to quarter 1 and 1 April
    // already to quarter 2. The year limit matches the string form, with 1899 giving no period.
    const Case cases[] = {
        {'D', 2005, 3, 5, "20050305"},  {'M', 2005, 12, 31, "200512"}, {'Q', 2005, 3, 31, "20051"},
        {'Q', 2005, 4, 1, "20052"},     {'Q', 2005, 12, 1, "20054"},   {'Y', 2005, 7, 1, "2005"},
        {'Y', 1899, 12, 31, nullptr},  {'O', 2005, 7, 1, "data"},
    };
    Managers managers;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " " + std::to_string(c.year));
        // Noon keeps the date well away from either midnight, so a small rounding of the time
        // cannot move it to a neighbouring day.
        auto time = managers.ByKind(c.kind)->getTaskTime(COleDateTime(c.year, c.month, c.day, 12, 0, 0));
        if (c.form) {
            ASSERT_NE(time, nullptr);
            EXPECT_EQ(time->toString(), c.form);
        } else {
            EXPECT_EQ(time, nullptr);
        }
    }

    // Two different ways to be unusable: a date whose status is marked invalid, and 1e12 days,
    // which is far beyond the few million an OLE date can hold.
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    COleDateTime outOfRange(1e12);
    // Even the single period, which accepts any text, refuses an unusable date.
    for (char kind : {'D', 'M', 'Q', 'Y', 'O'}) {
        EXPECT_EQ(managers.ByKind(kind)->getTaskTime(invalid), nullptr) << kind;
        EXPECT_EQ(managers.ByKind(kind)->getTaskTime(outOfRange), nullptr) << kind;
    }
}

TEST(TaskTimeFields, CalendarFieldsOfEveryKind)
{
    // The owning pointer makes a row movable but not copyable, so the table is walked by
    // reference.
    struct Case {
        std::unique_ptr<CTaskTime> time;
        int year, month, week, day, quarter;
    };
    // -1 means that the kind has no such field. A day or a month still knows its quarter, so
    // December gives 4 and 1 April gives 2, while a quarter names no month. No kind here has a
    // week.
    Case cases[] = {
        {std::make_unique<CDailyTaskTime>(2005, 3, 5, 1, 1, 1, 1), 2005, 3, -1, 5, 1},
        {std::make_unique<CDailyTaskTime>(2005, 4, 1, 1, 1, 1, 1), 2005, 4, -1, 1, 2},
        {std::make_unique<CMonthTaskTime>(2005, 12, 1, 1, 1, 1), 2005, 12, -1, -1, 4},
        {std::make_unique<CQuarterTaskTime>(2005, 2, 1, 1, 1, 1), 2005, -1, -1, -1, 2},
        {std::make_unique<CYearTaskTime>(2005, 1, 1, 1, 1), 2005, -1, -1, -1, -1},
        {std::make_unique<COnceTaskTime>(), -1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time->toString());
        EXPECT_EQ(c.time->getYear(), c.year);
        EXPECT_EQ(c.time->getMonth(), c.month);
        EXPECT_EQ(c.time->getWeek(), c.week);
        EXPECT_EQ(c.time->getDay(), c.day);
        EXPECT_EQ(c.time->getQuarter(), c.quarter);
    }
}

TEST(TaskTimeShift, CloneShiftsWithoutNormalising)
{
    struct Case {
        std::unique_ptr<CTaskTime> time;
        int years, months, days;
        const char* form;
    };
    // Shifting adds to the fields without carrying: December plus one month is 200513, and day 31
    // plus one is 32. Parts finer than the period are dropped, so nine days do nothing to a month
    // and five months do nothing to a year. Quarters take their shift in months: three move
    // quarter 2 to 3, four back move quarter 3 to 2, but three back leave quarter 1 where it is.
    Case cases[] = {
        {std::make_unique<CMonthTaskTime>(2005, 12, 1, 1, 1, 1), 0, 1, 0, "200513"},
        {std::make_unique<CMonthTaskTime>(2005, 3, 1, 1, 1, 1), -1, -2, 9, "200401"},
        {std::make_unique<CDailyTaskTime>(2005, 12, 31, 1, 1, 1, 1), 0, 0, 1, "20051232"},
        {std::make_unique<CDailyTaskTime>(2005, 3, 5, 1, 1, 1, 1), 1, 1, -1, "20060404"},
        {std::make_unique<CQuarterTaskTime>(2005, 2, 1, 1, 1, 1), 0, 3, 0, "20053"},
        {std::make_unique<CQuarterTaskTime>(2005, 1, 1, 1, 1, 1), 0, -3, 0, "20051"},  // truncates toward 0
        {std::make_unique<CQuarterTaskTime>(2005, 3, 1, 1, 1, 1), 0, -4, 0, "20052"},
        {std::make_unique<CQuarterTaskTime>(2005, 4, 1, 1, 1, 1), 1, 0, 0, "20064"},
        {std::make_unique<CYearTaskTime>(2005, 1, 1, 1, 1), -1, 5, 5, "2004"},
        {std::make_unique<COnceTaskTime>(), 1, 1, 1, "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time->toString());
        // The last three shifts are 7 throughout and must not show in any of the string forms.
        std::unique_ptr<CTaskTime> shifted = c.time->clone(c.years, c.months, c.days, 7, 7, 7);
        ASSERT_NE(shifted, nullptr);
        EXPECT_EQ(shifted->toString(), c.form);
        // The string form cannot tell the kinds apart, so the dynamic type is compared as well.
        // Both pointers are dereferenced for this, which the null check above makes possible.
        EXPECT_EQ(typeid(*shifted), typeid(*c.time));
    }
    // The settings travel with the copy.
    CMonthTaskTime december(2005, 12, 10, 20, 5, 25);
    // Month 13 of 2005 is only resolved when a moment is asked for: it means January 2006, whose
    // submission opens on day 10 of the next month, 10 February.
    EXPECT_EQ(Moment(december.clone(0, 1, 0, 0, 0, 0)->getSubmitTime()), "2006-02-10 00:00:00");
}

TEST(TaskTimeCompare, EqualByStringFormAlone)
{
    CMonthTaskTime a(2005, 3, 1, 2, 3, 4);
    // Same month as the first, but every setting differs; the settings take no part in the
    // comparison.
    CMonthTaskTime b(2005, 3, 9, 9, 9, 9);
    CMonthTaskTime c(2005, 4, 1, 2, 3, 4);
    // Year 200503 prints as 200503, exactly like March 2005, so a month and a year count as equal
    // here. Code that needs the same kind has to check that separately.
    CYearTaskTime sameForm(200503, 1, 1, 1, 1);
    COnceTaskTime once1, once2;
    EXPECT_TRUE(a.equalTo(&b));
    EXPECT_FALSE(a.equalTo(&c));
    EXPECT_FALSE(a.equalTo(nullptr));
    EXPECT_TRUE(a.equalTo(&sameForm));
    EXPECT_TRUE(once1.equalTo(&once2));
}

// The six moments of every kind, local time of the test's zone.
TEST(TaskTimeMoments, SixMomentsOfEveryKind)
{
    struct Case {
        const char* name;
        std::unique_ptr<CTaskTime> time;
        const char* begin;
        // For a day the end is its last second. For the longer kinds it is midnight at the start
        // of the last day, so a time later on that day is already past it.
        const char* end;
        const char* submit;
        // Nothing puts the moments in order. For January 2005 with days 31 and 28, submission
        // begins on 3 March and ends on 28 February.
        const char* submitEnd;
        const char* attention;
        const char* attentionEnd;
    };
    // Fields that overflow roll on into the calendar. 31 February 2005 becomes 3 March, and in the
    // leap year 2004 it becomes 2 March; hour 25 is 01:00 of the next day and hour 48 is midnight
    // two days on. Quarter 1 with day 31 asks for 31 April and gets 1 May. For the year, 31 days
    // after 1 January is 1 February, and 365 days after it is 1 January 2006.
    Case cases[] = {
        {"day", std::make_unique<CDailyTaskTime>(2005, 3, 5, 8, 20, 9, 18), "2005-03-05 00:00:00",
         "2005-03-05 23:59:59", "2005-03-05 08:00:00", "2005-03-05 20:00:00", "2005-03-05 09:00:00",
         "2005-03-05 18:00:00"},
        {"31 February", std::make_unique<CDailyTaskTime>(2005, 2, 31, 1, 25, 0, 48), "2005-03-03 00:00:00",
         "2005-03-03 23:59:59", "2005-03-03 01:00:00", "2005-03-04 01:00:00", "2005-03-03 00:00:00",
         "2005-03-05 00:00:00"},
        {"December", std::make_unique<CMonthTaskTime>(2005, 12, 10, 20, 5, 25), "2005-12-01 00:00:00",
         "2005-12-31 00:00:00", "2006-01-10 00:00:00", "2006-01-20 00:00:00", "2006-01-05 00:00:00",
         "2006-01-25 00:00:00"},
        {"January, day 31", std::make_unique<CMonthTaskTime>(2005, 1, 31, 28, 29, 30), "2005-01-01 00:00:00",
         "2005-01-31 00:00:00", "2005-03-03 00:00:00", "2005-02-28 00:00:00", "2005-03-01 00:00:00",
         "2005-03-02 00:00:00"},
        {"January of a leap year", std::make_unique<CMonthTaskTime>(2004, 1, 31, 29, 1, 1),
         "2004-01-01 00:00:00", "2004-01-31 00:00:00", "2004-03-02 00:00:00", "2004-02-29 00:00:00",
         "2004-02-01 00:00:00", "2004-02-01 00:00:00"},
        {"month 13", std::make_unique<CMonthTaskTime>(2005, 13, 1, 1, 1, 1), "2006-01-01 00:00:00",
         "2006-01-31 00:00:00", "2006-02-01 00:00:00", "2006-02-01 00:00:00", "2006-02-01 00:00:00",
         "2006-02-01 00:00:00"},
        {"4th quarter", std::make_unique<CQuarterTaskTime>(2005, 4, 10, 20, 5, 25), "2005-10-01 00:00:00",
         "2005-12-31 00:00:00", "2006-01-10 00:00:00", "2006-01-20 00:00:00", "2006-01-05 00:00:00",
         "2006-01-25 00:00:00"},
        {"2nd quarter", std::make_unique<CQuarterTaskTime>(2005, 2, 10, 20, 5, 25), "2005-04-01 00:00:00",
         "2005-06-30 00:00:00", "2005-07-10 00:00:00", "2005-07-20 00:00:00", "2005-07-05 00:00:00",
         "2005-07-25 00:00:00"},
        {"1st quarter, day 31", std::make_unique<CQuarterTaskTime>(2005, 1, 31, 31, 31, 31),
         "2005-01-01 00:00:00", "2005-03-31 00:00:00", "2005-05-01 00:00:00", "2005-05-01 00:00:00",
         "2005-05-01 00:00:00", "2005-05-01 00:00:00"},
        {"year", std::make_unique<CYearTaskTime>(2005, 31, 59, 1, 365), "2005-01-01 00:00:00",
         "2005-12-31 00:00:00", "2005-02-01 00:00:00", "2005-03-01 00:00:00", "2005-01-02 00:00:00",
         "2006-01-01 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Moment(c.time->getBeginTime()), c.begin);
        EXPECT_EQ(Moment(c.time->getEndTime()), c.end);
        EXPECT_EQ(Moment(c.time->getSubmitTime()), c.submit);
        EXPECT_EQ(Moment(c.time->getSubmitEndTime()), c.submitEnd);
        EXPECT_EQ(Moment(c.time->getAttentionTime()), c.attention);
        EXPECT_EQ(Moment(c.time->getAttentionEndTime()), c.attentionEnd);
    }

    COnceTaskTime once;
    // A period without dates answers time 0 for all six moments. The raw value is compared because
    // its text would depend on the time zone.
    for (CTime t : {once.getBeginTime(), once.getEndTime(), once.getSubmitTime(), once.getSubmitEndTime(),
                    once.getAttentionTime(), once.getAttentionEndTime()})
        EXPECT_EQ(t.GetTime(), 0);
}

TEST(TaskTimeMoments, UnrepresentableDatesThrow)
{
    // The period itself can be built with any year; the exception comes only when a moment is
    // computed.
    EXPECT_THROW(CMonthTaskTime(1969, 12, 1, 1, 1, 1).getBeginTime(), std::invalid_argument);
    // Local midnight of 1 January 1970 lies before the epoch east of Greenwich.
    EXPECT_THROW(CYearTaskTime(1970, 1, 1, 1, 1).getBeginTime(), std::invalid_argument);
    // 2 January is used because midnight of 1 January 3001 in this zone is still 31 December 3000
    // in UTC.
    EXPECT_THROW(CDailyTaskTime(3001, 1, 2, 1, 1, 1, 1).getBeginTime(), std::invalid_argument);
    // At eight hours ahead, this midnight is 16:00 UTC on 1 January 1970, or 57600 seconds, so it
    // is the first local midnight that can be represented.
    EXPECT_NO_THROW(CDailyTaskTime(1970, 1, 2, 1, 1, 1, 1).getBeginTime());

    std::list<std::unique_ptr<CTaskTime>> times;
    CDailyTaskTimeManager daily(1, 1, 1, 1);
    // Listing the days of a year has to work with real dates, so years outside the range fail here
    // as well, unlike the mere construction of a period.
    EXPECT_THROW(daily.getAllTaskTimes(1969, times), std::invalid_argument);
    EXPECT_THROW(daily.getAllTaskTimes(3001, times), std::invalid_argument);
}

TEST(TaskTimeManagers, AllTaskTimesSpanTheirYears)
{
    struct Case {
        char kind;
        std::size_t count;
        const char* first;
        const char* last;
    };
    // The span depends on the kind: days cover the one year asked for, months and quarters 30
    // years, and years 10. That makes 30 * 12 = 360 months up to 203412 and 30 * 4 = 120 quarters
    // up to 20344. The single period appears once, whatever the year.
    const Case cases[] = {
        {'D', 365, "20050101", "20051231"}, {'M', 360, "200501", "203412"}, {'Q', 120, "20051", "20344"},
        {'Y', 10, "2005", "2014"},          {'O', 1, "data", "data"},
    };
    Managers managers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::list<std::unique_ptr<CTaskTime>> times;
        times.push_back(std::make_unique<COnceTaskTime>());  // kept
        managers.ByKind(c.kind)->getAllTaskTimes(2005, times);
        // One more than the manager adds, for the entry placed in the list beforehand: new periods
        // are appended and the list is not cleared.
        ASSERT_EQ(times.size(), c.count + 1);
        EXPECT_EQ(times.front()->toString(), "data");
        EXPECT_EQ((*std::next(times.begin()))->toString(), c.first);
        EXPECT_EQ(times.back()->toString(), c.last);
    }
    std::list<std::unique_ptr<CTaskTime>> leap;
    managers.daily.getAllTaskTimes(2004, leap);
    // 2004 has a 29 February, so the number of days follows the calendar and is not fixed at 365.
    EXPECT_EQ(leap.size(), 366u);

    // In calendar order, one month after the other.
    std::list<std::unique_ptr<CTaskTime>> months;
    managers.month.getAllTaskTimes(2005, months);
    auto it = months.begin();
    // Counted from 0, entry 11 is December of the first year and entry 12 the January after it.
    // All months of a year come before the next year starts.
    EXPECT_EQ((*std::next(it, 11))->toString(), "200512");
    EXPECT_EQ((*std::next(it, 12))->toString(), "200601");
}

TEST(TaskTimeManagers, FirstAndCurrentPeriods)
{
    Managers managers;
    EXPECT_EQ(managers.daily.getFirstTaskTime(2005)->toString(), "20050101");
    EXPECT_EQ(managers.month.getFirstTaskTime(2005)->toString(), "200501");
    EXPECT_EQ(managers.quarter.getFirstTaskTime(2005)->toString(), "20051");
    EXPECT_EQ(managers.year.getFirstTaskTime(2005)->toString(), "2005");
    // The single period has no year, so the argument makes no difference.
    EXPECT_EQ(managers.once.getFirstTaskTime(2005)->toString(), "data");

    EXPECT_TRUE(managers.daily.isMultiTimes());
    EXPECT_TRUE(managers.month.isMultiTimes());
    EXPECT_TRUE(managers.quarter.isMultiTimes());
    EXPECT_TRUE(managers.year.isMultiTimes());
    // Only the single period answers false here, since it never comes round again.
    EXPECT_FALSE(managers.once.isMultiTimes());

    // The current period is that of a day some way back from today.
    struct Case {
        char kind;
        int daysBack;
    };
    // A report is usually due after its period is over, so the current period can lie behind
    // today. The day looked at is yesterday for days, 28 days ago for months and 300 days ago for
    // years: on 20 March the current month is still February, and in a common year the current
    // year changes on 28 October, day 301. Quarters use today itself.
    for (const Case& c : {Case{'D', 1}, Case{'M', 28}, Case{'Q', 0}, Case{'Y', 300}, Case{'O', 0}}) {
        SCOPED_TRACE(c.kind);
        COleDateTime day = COleDateTime::FromTimeT(std::time(nullptr) - c.daysBack * 86400);
        // The expected period comes from the date overload, which the parsing tests check on its
        // own.
        std::unique_ptr<CTaskTime> expected = managers.ByKind(c.kind)->getTaskTime(day);
        std::unique_ptr<CTaskTime> current = managers.ByKind(c.kind)->getCurTaskTime();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->toString(), expected->toString());
    }
}

TEST(TaskTimeManagers, PeriodsCarryTheManagersSettings)
{
    Managers managers;
    // A period has to carry its manager's settings whichever way it was made, so these lines use
    // both parsed and first periods. Hour 20 gives 20:00 the same day, day 25 falls in the month
    // after March, and 365 days after 1 January 2005 is 1 January 2006.
    EXPECT_EQ(Moment(managers.daily.getTaskTime("20050305")->getSubmitEndTime()), "2005-03-05 20:00:00");
    EXPECT_EQ(Moment(managers.month.getTaskTime("200503")->getAttentionEndTime()), "2005-04-25 00:00:00");
    EXPECT_EQ(Moment(managers.quarter.getFirstTaskTime(2005)->getSubmitTime()), "2005-04-10 00:00:00");
    EXPECT_EQ(Moment(managers.year.getTaskTime("2005")->getAttentionEndTime()), "2006-01-01 00:00:00");
}
