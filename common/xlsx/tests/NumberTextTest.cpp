/*
 * Checks that Xlsx::AppendNumberText gives the same text as trying printf precisions in turn.
 * ByPrintf computes the expected text, Appended collects the actual one, and the tests compare the
 * two over picked edge cases and then over random doubles.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "common/xlsx/NumberText.h"

namespace {

// What a filled cell always wrote: the C library's shortest of "%.15g" to
// "%.17g" that reads back.
std::string ByPrintf(double number)
{
    char text[32];
    // 0.1 stops at 15 digits, while 0.30000000000000004 prints as 0.3 at 15 and 16 and needs 17.
    // NaN equals nothing, so it runs through the loop and keeps the last text.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, number);
        if (std::strtod(text, nullptr) == number)
            break;
    }
    return text;
}

std::string Appended(double number)
{
    // The prefix shows that the function appends: if it cleared the string first, substr(3) would
    // cut into the number.
    std::string text = "<v>";
    Xlsx::AppendNumberText(text, number);
    return text.substr(3);
}

TEST(NumberText, WritesWhatPrintfWrites)
{
    const double cases[] = {
        0, -0.0, 1, -1, 49999, 180.25, 0.1, 0.30000000000000004, 2.5, -123.456e-10,
        999999999999999, 1e15, -1e15, 1e16, 9007199254740993.0, 1e21,  // whole numbers at and past 15 digits
        123456789012345.5, 0.125,                                      // ties at the last digit
        1e-5, 0.0001, 5e-324, 2.2250738585072014e-308,                 // exponents, subnormals
        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()};
    for (const double number : cases)
        EXPECT_EQ(Appended(number), ByPrintf(number)) << ByPrintf(number);
    EXPECT_EQ(Appended(-0.0), "-0");
    EXPECT_EQ(Appended(1e15), "1e+15");
}

TEST(NumberText, AgreesWithPrintfOnAnyDouble)
{
    // The fixed seed repeats the same doubles on each run. Raw bits also reach the exponents,
    // infinities and NaNs that money amounts do not.
    std::mt19937_64 random(20261220);
    std::uniform_real_distribution<double> money(-1e9, 1e9);
    for (int i = 0; i < 20000; ++i) {
        const double bits = std::bit_cast<double>(random());
        const double cents = std::round(money(random) * 100) / 100;
        const double whole = std::round(money(random));
        for (const double number : {bits, cents, whole})
            ASSERT_EQ(Appended(number), ByPrintf(number)) << ByPrintf(number);
    }
}

}  // namespace
