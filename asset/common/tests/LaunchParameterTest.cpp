// The launch parameter: where it is found among the arguments, how it is
// split, and which dates and field counts are refused.

#include <gtest/gtest.h>

#include "asset/common/CommonApp.h"
#include "asset/common/LaunchParameter.h"

namespace {

using Result = CLaunchParameter::Result;

// Each pair of backslashes in a literal is one separator. Runs of separators count as one, and
// those at either end are ignored, so the text must yield exactly four fields. Text made only of
// separators is invalid, while empty text counts as missing.
TEST(LaunchParameterTest, SplitsFieldsAndReadsTheModuleAsAtoi)
{
    struct Case {
        std::string parameter;
        Result result;
        const char* user;
        const char* password;
        int module;
    };
    // NULL as password means an empty one, but a user called null in lower case is kept. The
    // module follows atoi, with "7x" giving 7 and "abc" giving 0, and a number too large stops at
    // 2147483647.
    const Case cases[] = {
        {"u\\NULL\\20050115\\0", Result::Ok, "u", "", 0},
        // Doubled separators separate nothing more.
        {"u\\\\p\\\\\\\\20050115\\3", Result::Ok, "u", "p", 3},
        {"\\u\\p\\20050115\\3\\", Result::Ok, "u", "p", 3},
        {"null\\p\\20050115\\abc", Result::Ok, "null", "p", 0},
        {"u\\p\\20050115\\NULL", Result::Ok, "u", "p", 0},
        {"u\\p\\20050115\\8", Result::Ok, "u", "p", 8},
        {"u\\p\\20050115\\-1", Result::Ok, "u", "p", -1},
        {"u\\p\\20050115\\99999999999", Result::Ok, "u", "p", 2147483647},
        {"u\\p\\20050115\\7x", Result::Ok, "u", "p", 7},
        {"u\\p\\20050115", Result::Invalid, "", "", 0},
        {"a\\b\\c\\d\\e", Result::Invalid, "", "", 0},
        {"\\\\\\\\", Result::Invalid, "", "", 0},
        {"", Result::Missing, "", "", 0},
        {std::string(100000, 'x'), Result::Invalid, "", "", 0},
    };
    for (const Case& c : cases) {
        CLaunchParameter launch;
        // Cut to 40 characters so that a failure in the case of 100000 characters stays readable.
        EXPECT_EQ(launch.Parse(c.parameter), c.result) << c.parameter.substr(0, 40);
        if (c.result != Result::Ok)
            continue;
        EXPECT_EQ(launch.user, c.user);
        EXPECT_EQ(launch.password, c.password);
        EXPECT_EQ(launch.module, c.module) << c.parameter;
        EXPECT_EQ(launch.EngineDate(), "2005-01-15");
    }
}

TEST(LaunchParameterTest, RefusesDatesThatAreNoRealDay)
{
    // Some of these have the right length and fail for another reason: month 13, 30 February,
    // month and day zero, year zero, and a letter O in place of a digit. Full-width digits are
    // refused as well.
    for (const char* date : {"2005011", "200501150", "2005-1-15", "20051315", "20050230", "20050000",
                             "00000115", "2005O115", "２００５0115"}) {
        CLaunchParameter launch;
        EXPECT_EQ(launch.Parse(std::string("u\\p\\") + date + "\\0"), Result::Invalid) << date;
    }
    CLaunchParameter leap;
    // 2000 is divisible by 400 and so a leap year; 1900 is divisible by 100 only and is not.
    ASSERT_EQ(leap.Parse("u\\p\\20000229\\0"), Result::Ok);
    EXPECT_EQ(leap.EngineDate(), "2000-02-29");
    CLaunchParameter notLeap;
    EXPECT_EQ(notLeap.Parse("u\\p\\19000229\\0"), Result::Invalid);
}

TEST(LaunchParameterTest, IsTheFirstArgumentNotAnOption)
{
    // Arguments starting with '-' or '/' are skipped, and whatever follows the first match is
    // ignored.
    EXPECT_EQ(CLaunchParameter::Find({"prog", "-x", "/y", "u\\p\\20050115\\0", "later"}), "u\\p\\20050115\\0");
    EXPECT_EQ(CLaunchParameter::Find({"u\\p\\20050115\\0"}), "") << "the program name is no parameter";
    EXPECT_EQ(CLaunchParameter::Find({"prog", "-x"}), "");
}

TEST(LaunchParameterTest, ModuleTableGivesCategoryCatalogueAndRight)
{
    // Catalogue and right do not follow from the module number: module 3 has catalogue 6 and right
    // 9, module 7 has catalogue 5.
    ASSERT_NE(CCommonApp::FindModule(0), nullptr);
    EXPECT_STREQ(CCommonApp::FindModule(0)->file, "equip.properties");
    EXPECT_EQ(CCommonApp::FindModule(0)->catalog, 0);
    EXPECT_EQ(CCommonApp::FindModule(0)->right, 2);
    ASSERT_NE(CCommonApp::FindModule(3), nullptr);
    EXPECT_STREQ(CCommonApp::FindModule(3)->file, "Relics.properties");
    EXPECT_EQ(CCommonApp::FindModule(3)->catalog, 6);
    EXPECT_EQ(CCommonApp::FindModule(3)->right, 9);
    EXPECT_EQ(CCommonApp::FindModule(7)->catalog, 5);
    // Parse accepts 8 and -1 as modules, so the range is checked only here and callers have to
    // expect null.
    EXPECT_EQ(CCommonApp::FindModule(8), nullptr);
    EXPECT_EQ(CCommonApp::FindModule(-1), nullptr);
}

}  // namespace
