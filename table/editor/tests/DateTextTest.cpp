/*
 * Checks the reader that turns typed text into a date, first with a list of texts and expected
 * fields, then with thousands of damaged variants. Both tests rest on the same split: the return
 * value says whether the date is real, and the fields can be filled even when it is not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/editor/DateText.h"

using ZelkorTable::ZkFormatCellDate;
using ZelkorTable::ZkReadDateText;

struct DateTextCase {
    const char* text;
    bool valid;
    const char* shown;  // the fields found, "" when none
};

TEST(DateText, ReadsTypedDatesByTheCellRules)
{
    // Missing parts are filled in: "2004" gets month 12 and day 1, "200405" gets day 1. Two-digit
    // years fall into two centuries, 49 giving 2049 and 99 giving 1999. "2004-13-45" is refused
    // but keeps its fields; "123" yields none.
    const std::vector<DateTextCase> cases = {
        {"2004-5-1", true, "2004-05-01"},
        {"20040501", true, "2004-05-01"},
        {"200405", true, "2004-05-01"},
        {"2004", true, "2004-12-01"},
        {"04", true, "2004-12-01"},
        {"99", true, "1999-12-01"},
        {"49/3/2", true, "2049-03-02"},
        {"2004年5月1日", true, "2004-05-01"},
        {"2004年5月", true, "2004-05-01"},
        {"2000-2-29", true, "2000-02-29"},
        {"123", false, ""},
        {"", false, ""},
        {"不详", false, ""},
        {"年", false, ""},
        {"2004-13-45", false, "2004-13-45"},
        {"2004-2-30", false, "2004-02-30"},
        {"1900-2-29", false, "1900-02-29"},
        {"99999999999-1-1", false, ""},
        {"2004-1-99999999999", false, ""},
        {"0", false, ""},
    };
    for (const DateTextCase& c : cases) {
        SYSTEMTIME date;
        EXPECT_EQ(ZkReadDateText(c.text, &date), c.valid) << c.text;
        EXPECT_EQ(date.wYear == 0 ? std::string() : ZkFormatCellDate(date), c.shown) << c.text;
    }
}

TEST(DateText, TruncatedAndFlippedTextsGiveOnlyRealDates)
{
    // Lengths count bytes, so some cuts fall inside a Chinese character. Each probe has one bit
    // flipped; the empty one still gets its turn because the inner loop runs at least once.
    // Refusal is fine, but an accepted date must exist.
    for (const std::string text : {"2004年5月1日", "2004-05-01", "20040501", "49/3/2"}) {
        for (std::size_t n = 0; n <= text.size(); ++n) {
            for (std::size_t i = 0; i < std::max<std::size_t>(n, 1); ++i) {
                for (int bit = 0; bit < 8; ++bit) {
                    std::string probe = text.substr(0, n);
                    if (i < probe.size())
                        probe[i] = static_cast<char>(probe[i] ^ (1 << bit));
                    SYSTEMTIME date;
                    if (ZkReadDateText(probe, &date)) {
                        EXPECT_TRUE(ZelkorTable::ZkIsCalendarDate(date.wYear, date.wMonth, date.wDay)) << probe;
                    }
                }
            }
        }
    }
}
