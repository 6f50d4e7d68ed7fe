#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "reportengine/FixedText.h"
#include "reportengine/JsReportEngine.h"

namespace {

std::string PrintfFixed(double value)
{
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

TEST(FixedText, WritesWhatPrintfWritesAtTheEdges)
{
    const double cases[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 12.5,
        0.0000005,               // just below the half of the last place
        0.0000015, 0.0000025,    // near ties, whose binary forms are not exact
        0.1234565, 2.5e-7, 5e-7, 1.5e-6, -5e-7, -4e-7,  // a negative that rounds to zero keeps its sign
        0.999999999, 9.9999995, 1e-300, 4.9e-324,       // a subnormal
        123456789.123456789, 1073741824.5, 4503599627370495.5, 9007199254740993.0,
        9.2233720368547748e18,   // the largest below 2^63
        9.2233720368547758e18,   // 2^63: printf's own
        1e20, -1e300, std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        // Whole numbers, up to and past the last one every integer below is exact for.
        7.0, -7.0, 10.0, 99.0, -100.0, 4294967296.0, -1e15, 9007199254740991.0, -9007199254740991.0,
        9007199254740992.0, -9007199254740992.0};
    for (double value : cases)
        EXPECT_EQ(PrintfFixed(value), FixedText(value)) << value;
}

TEST(FixedText, WritesWhatPrintfWritesForNumbersOfEveryMagnitude)
{
    std::mt19937_64 random(34);
    for (int i = 0; i < 200000; ++i) {
        // Random bits over the finite range, and short decimals of the kind
        // records hold (where ties of the sixth decimal are near).
        double value;
        if (i % 2 == 0) {
            // Every mantissa, binary exponents from 2^-40 to 2^70.
            const double mantissa = static_cast<double>(random() >> 11) / 9007199254740992.0;
            value = std::ldexp(random() % 2 ? mantissa : -mantissa, static_cast<int>(random() % 111) - 40);
        } else {
            value = static_cast<double>(static_cast<std::int64_t>(random() % 2000000000) - 1000000000) /
                    std::pow(10.0, static_cast<double>(random() % 9));
        }
        ASSERT_EQ(PrintfFixed(value), FixedText(value)) << value;
    }
}

// A script value's text: "%d" for the integers the old engine held (from
// -2^30 to 2^30-1, not -0), "%f" for any other number; written into a
// string that held a longer text before, it is replaced whole.
TEST(FixedText, NumberTextIsTheIntegerOrTheFixedText)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {{0.0, "0"},
                 {-0.0, "-0.000000"},
                 {7.0, "7"},
                 {-7.0, "-7"},
                 {-1073741824.0, "-1073741824"},
                 {1073741823.0, "1073741823"},
                 {1073741824.0, "1073741824.000000"},
                 {-1073741825.0, "-1073741825.000000"},
                 {2.5, "2.500000"},
                 // Fractions just inside the integer range are no integers.
                 {-1073741823.5, "-1073741823.500000"},
                 {1073741822.5, "1073741822.500000"},
                 {-0.0000004, "-0.000000"},
                 {std::numeric_limits<double>::infinity(), "inf"},
                 {-std::numeric_limits<double>::infinity(), "-inf"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, JsReportEngine::NumberText(c.value)) << c.value;
        std::string text = "a text longer than any number written here, kept in its own storage";
        JsReportEngine::NumberText(c.value, text);
        EXPECT_EQ(c.expected, text) << c.value;
    }
    std::string text = "x";
    JsReportEngine::NumberText(-1e300, text);
    EXPECT_EQ(PrintfFixed(-1e300), text);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    JsReportEngine::NumberText(nan, text);
    EXPECT_EQ(PrintfFixed(nan), text);
}

}  // namespace
