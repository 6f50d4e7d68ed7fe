/*
 * Checks how temporary unit codes are numbered within a key length, and how a unit key is made
 * from such a code. A code already in the set is passed over, and an empty code stands for
 * failure.
 */
#include <gtest/gtest.h>

#include "client/units/TempUnitCodes.h"

TEST(TempUnitCodes, CodesFitTheKeyLengthAndContinueTheSequence)
{
    std::set<std::string> handed;
    // Length 10 leaves one place for the report type: "##" and seven digits make nine characters.
    // Length 6 leaves three digits, length 3 none.
    EXPECT_EQ("##0000001", NewTempUnitCode(handed, 10));
    EXPECT_EQ("##0000002", NewTempUnitCode(handed, 10));
    handed.insert("##0000003");  // taken elsewhere: passed over
    EXPECT_EQ("##0000004", NewTempUnitCode(handed, 10));

    std::set<std::string> small;
    EXPECT_EQ("##001", NewTempUnitCode(small, 6));
    for (int i = 2; i <= 999; ++i)
        ASSERT_FALSE(NewTempUnitCode(small, 6).empty()) << i;
    EXPECT_EQ("", NewTempUnitCode(small, 6));  // the three digits are used up
    std::set<std::string> none;
    EXPECT_EQ("", NewTempUnitCode(none, 3));
}

TEST(TempUnitCodes, TheKeyEndsInTheMainCodesReportType)
{
    struct Case {
        const char *temp, *main, *key;
    } cases[] = {
        {"##0000001", "123456789X", "##0000001X"},
        {"##001", "110000", "##0010"},
        {"", "110000", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, TempUnitKey(c.temp, c.main)) << c.main;
}
