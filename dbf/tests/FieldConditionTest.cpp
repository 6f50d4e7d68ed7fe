// Field conditions: the byte pattern Like and Compare on texts and numbers.

#include "dbf/FieldCondition.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldConditionLike, MatchesBytePatterns)
{
    struct Case {
        const char* text;
        const char* pattern;
        int result;
    } cases[] = {
        {"abc", "a*c", 1}, {"abc", "a?c", 1}, {"abc", "*", 1},   {"abc", "a*", 1},  {"abc", "*?c", 1},
        {"b", "*?b", 1},   {"ab", "a*?", 1},  {"a", "a*?", 0},   {"abc", "a?", 0},  {"abc", "ab", 0},
        {"abc", "", 0},    {"", "", 1},       {"", "*", 1},      {"abc", "A*", 0},  // case-sensitive
        {"aXbXc", "*X*c", 1}, {"abcabd", "*abd", 1}, {"", "?", 0},
        {"中文", "??\xCE\xC4", 1},  // '?' is one GBK byte: two stand for one character
        {"中文", "?\xCE\xC4", 0},
        {"中文", "*文", 1},
        // Many stars over a long text that almost matches: answered at once.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", 0},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab",
         "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DfFieldCondition::Like(c.text, c.pattern), c.result) << c.text << " ~ " << c.pattern;
}

// op is a plain int, so a row can also pass a bare number such as 7. The second value is the upper
// bound for between, and negate 1 turns the result round.
DfFieldCondition Make(int op, const char* a, const char* b = "", int negate = 0)
{
    DfFieldCondition c;
    c.m_nOperator = op;
    c.m_strValue1 = a;
    c.m_strValue2 = b;
    c.m_bNegate = negate;
    return c;
}

// The rows bracket the tolerance: 1.000004 still equals 1, but 1.00002 does not. The strict
// greater already holds at 1.000004, so equal and greater overlap there. On a number, like gives 0
// even where the digits would fit the pattern.
TEST(FieldConditionCompare, NumbersWithinTheTolerance)
{
    using C = DfFieldCondition;
    struct Case {
        DfFieldCondition condition;
        double value;
        int result;
    } cases[] = {
        {Make(C::equal, "1"), 1.000004, 1},
        {Make(C::equal, "1"), 1.00002, 0},
        {Make(C::equal, "1", "", 1), 1.00002, 1},
        {Make(C::greater, "1"), 1.000004, 1},
        {Make(C::greaterEqual, "1"), 0.999995, 1},
        {Make(C::lessEqual, "1"), 1.000004, 1},
        {Make(C::less, "1"), 1.0, 0},
        {Make(C::between, "1", "2"), 2.000001, 1},
        {Make(C::between, "1", "2"), 2.1, 0},
        {Make(C::equal, "abc"), 0.0, 1},  // a value that is no number is 0
        {Make(C::like, "1*"), 1.0, 0},
        {Make(7, "1"), 1.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.condition.Compare(Variant(c.value)), c.result)
            << c.condition.m_nOperator << " " << c.condition.m_strValue1 << " " << c.value;
}

// Case must be folded before ordering: as raw bytes 'a' (61) sorts after 'B' (42), and the less
// and between rows would fail.
TEST(FieldConditionCompare, TextsIgnoringCaseInGbkOrder)
{
    using C = DfFieldCondition;
    struct Case {
        DfFieldCondition condition;
        const char* value;
        int result;
    } cases[] = {
        {Make(C::equal, "abc"), "ABC", 1},
        {Make(C::greater, "abc"), "ABD", 1},
        {Make(C::less, "B"), "a", 1},
        {Make(C::between, "a", "c"), "B", 1},
        {Make(C::like, "A*"), "abc", 0},  // Like keeps the case
        {Make(C::greater, "中"), "文", 0},  // GBK CE C4 sorts before D6 D0; UTF-8 would not
        {Make(C::equal, "\xE4\xB8\x80"), "\xE4\xB8\x80", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.condition.Compare(Variant(c.value)), c.result) << c.condition.m_strValue1 << " " << c.value;

    EXPECT_EQ(Make(C::equal, "1").Compare(Variant(true)), 0) << "neither text nor number";
    // A Variant made from an int is not compared as a number, unlike the doubles above, so even 1
    // against "1" gives 0.
    EXPECT_EQ(Make(C::equal, "1").Compare(Variant(1)), 0);
}

}  // namespace
