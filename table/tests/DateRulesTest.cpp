// The date rules by which typed and pasted dates are read into cells.

#include <gtest/gtest.h>

#include "table/DateRules.h"

using ZelkorTable::DateTextToCellText;

namespace {

TEST(DateRulesTest, CellFormOfDateTexts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2024-3-5", "2024-03-05"},
        {"2024年3月5日", "2024-03-05"},  // any non-digit separates
        {"2024.3", "2024-03-01"},        // year and month: the first
        {"05/7/1", "2005-07-01"},        // years below 50 are this century
        {"75-7-1", "1975-07-01"},
        {"99", "1999-12-01"},            // a year alone: 1 December
        {"2024", "2024-12-01"},
        {"202402", "2024-02-01"},
        {"20240229", "2024-02-29"},
        {"20230229", ""},                // no such day
        {"2024-13-1", ""},
        {"123", ""},                     // three characters give no year
        {"ab", ""},                      // no digit at all
        {"", ""},
    };
    for (const auto& [text, cell] : cases)
        EXPECT_EQ(DateTextToCellText(text), cell) << text;
}

} // namespace
