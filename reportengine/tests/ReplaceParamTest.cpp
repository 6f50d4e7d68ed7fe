/*
 * Checks how ReportUtil::ReplaceParam fills ${name} placeholders from a Properties object. A
 * well-formed name is replaced by its value, or by nothing if it has none, while malformed
 * placeholders stay in the text as written. An optional escape function is given each value before
 * it is inserted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reportengine/ReportUtil.h"
#include "table/Properties.h"

namespace {

struct ReplaceCase {
    const char* text;
    const char* expected;
};

class ReplaceParamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The blanks around X appear in none of the expected results.
        params.SetString("Region", " X ");
        params.SetString("a", "${Region}");  // a value is never scanned again
        params.SetString("_n1", "N");
        // Set although the name is not accepted, so that ${名} staying as written cannot be put
        // down to a missing value.
        params.SetString("名", "不用");
    }

    Properties params;
};

TEST_F(ReplaceParamTest, PlaceholdersAndWhatIsCopiedAsWritten)
{
    // In the first case ${region} vanishes because names are case-sensitive and it has no value,
    // $${Region} keeps its first dollar, and ${1a} stays because a name may not start with a
    // digit.
    const ReplaceCase cases[] = {
        {"${ Region }|${region}|$${Region}|${1a}|${}|${a b}|${a", "X||$X|${1a}|${}|${a b}|${a"},
        {"", ""},
        {"no dollar here, {a} too", "no dollar here, {a} too"},
        {"${\tRegion \t}", "X"},          // tabs are blanks too
        {"${ Region", "${ Region"},       // no closing brace
        {"${Region }}", "X}"},
        {"${a}", "${Region}"},
        {"${_n1}${_n1}", "NN"},
        {"${a.b}${a-b}${名}", "${a.b}${a-b}${名}"},
        {"$", "$"},
        {"${", "${"},
        {"地区：${Region}\r\n", "地区：X\r\n"},
        {"${missing}", ""},
    };
    for (const ReplaceCase& c : cases)
        EXPECT_EQ(c.expected, ReportUtil::ReplaceParam(c.text, &params)) << c.text;
}

TEST_F(ReplaceParamTest, NullArgumentsGiveNoValues)
{
    EXPECT_EQ("", ReportUtil::ReplaceParam(nullptr, &params));
    // Without properties a well-formed placeholder counts as missing and leaves nothing.
    EXPECT_EQ("[]", ReportUtil::ReplaceParam("[${Region}]", nullptr));
}

std::string DoubleQuotes(std::string_view value)
{
    std::string out;
    for (char c : value) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

TEST_F(ReplaceParamTest, EscapingFormEscapesEachValueOnceAndNothingElse)
{
    params.SetString("n", "O'Neil");
    // Only the quote inside the value is doubled; those of the surrounding text, as in "It's",
    // stay single.
    EXPECT_EQ("It's 'O''Neil'", ReportUtil::ReplaceParam("It's '${n}'", &params, DoubleQuotes));
    // The plain form keeps the value as it is.
    EXPECT_EQ("It's 'O'Neil'", ReportUtil::ReplaceParam("It's '${n}'", &params));

    std::vector<std::string> seen;
    auto bracket = [&](std::string_view value) {
        seen.emplace_back(value);
        return "[" + std::string(value) + "]";
    };
    // A missing value still goes through the escape as an empty string, hence "[]", whereas the
    // malformed ${1a} never reaches it.
    EXPECT_EQ("[X] [] [${Region}] ${1a}", ReportUtil::ReplaceParam("${Region} ${missing} ${a} ${1a}", &params, bracket));
    EXPECT_EQ((std::vector<std::string>{"X", "", "${Region}"}), seen);

    // An empty escape inserts values unchanged.
    EXPECT_EQ("X", ReportUtil::ReplaceParam("${Region}", &params, ReportUtil::Escape()));
}

}  // namespace
