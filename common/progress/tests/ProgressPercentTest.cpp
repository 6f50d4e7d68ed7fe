#include <QApplication>
#include <QProgressBar>

#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

#include "common/progress/ProgressDialogCore.h"

TEST(ProgressPercent, WrapsAtTheRangeAndComputesWithoutOverflow)
{
    struct Case {
        std::int64_t position, lower, upper;
        int percent;
    } cases[] = {
        {150, 0, 200, 75},
        {200, 0, 200, 100},
        {300, 0, 200, 50},  // one and a half times the range
        {400, 0, 200, 0},
        {120, 0, 100, 20},
        {5, 0, 0, 0},       // 500: the divisor of an empty range is 1
        {7, 5, 5, 0},       // 200
        {1, 0, 0, 100},
        {60, 50, 150, 10},
        // (position - lower) x 100 leaves int far behind here
        {30000000, 0, 40000000, 75},
        {INT_MAX, INT_MIN, INT_MAX, 100},
        {0, INT_MIN, INT_MAX, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.position, c.lower, c.upper), c.percent)
            << c.position << " in " << c.lower << ".." << c.upper;
}

TEST(ProgressBarStep, StartsOverPastTheUpperBound)
{
    int argc = 1;
    char name[] = "progress_dialog_core_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QProgressBar bar;
    bar.setRange(0, 10);
    EXPECT_EQ(StepProgressBar(&bar, 4), 0);  // a fresh bar counts from its lower bound
    EXPECT_EQ(bar.value(), 4);
    EXPECT_EQ(StepProgressBar(&bar, 4), 4);
    EXPECT_EQ(StepProgressBar(&bar, 4), 8);
    EXPECT_EQ(bar.value(), 1);  // 12 wraps to 1 of the 11 positions 0..10
    bar.setRange(0, 2000000000);
    bar.setValue(1999999999);
    StepProgressBar(&bar, 2000000000);
    EXPECT_GE(bar.value(), 0);
    EXPECT_EQ(StepProgressBar(nullptr, 1), 0);
}
