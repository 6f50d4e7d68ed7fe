#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "common/progress/ProgressDialogCoreImpl.h"

// A front-end of this test's own, as each line's library makes one.
class StepTestDlg : public ProgressDialogCore<StepTestDlg> {
public:
    using ProgressDialogCore::ProgressDialogCore;
    static constexpr unsigned kDefaultCaption = 1;
    static constexpr int kHeightDlu = 105;
    static const char* CaptionText(unsigned) { return "step"; }
};

template class ProgressDialogCore<StepTestDlg>;

// Runs of steps that mostly only count, against what every step shows when
// taken one by one: the previous position it returns, the percentage of the
// position it steps to, and the bar's position once the window is read.
// The ranges put the changes of the percentage at uneven positions, the
// steps jump over them and past the upper bound, and the spans reach the
// limits of int.
TEST(ProgressDialogSteps, QuickStepsShowWhatEachStepShows)
{
    int argc = 1;
    char name[] = "progress_step_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    struct Case {
        int lower, upper, step, steps;
    } cases[] = {
        {0, 1000, 1, 2500},                // wraps twice
        {0, 10004, 1, 10100},              // the query's 10,004 units
        {7, 130, 3, 300},                  // a span of 123: uneven percent edges
        {0, 99, 1, 250},                   // fewer positions than percentages
        {5, 5, 1, 5},                      // an empty range
        {0, 100, 0, 5},                    // a step of nothing
        {0, 100, -3, 50},                  // steps down stay at the lower bound
        {0, 100, 250, 5},                  // a step longer than the range
        {-50, 50, 7, 100},                 // below zero
        {0, 3, 1, 10},                     // four positions
        {INT_MIN, INT_MAX, 1 << 30, 20},   // the widest span
        {INT_MAX - 300, INT_MAX, 1, 700},  // at the top of int
    };
    for (const Case& c : cases) {
        StepTestDlg dlg(0);
        ASSERT_TRUE(dlg.Create(nullptr));
        dlg.SetRange(c.lower, c.upper);
        dlg.SetStep(c.step);
        QLabel* percent = dlg.GetSafeHwnd()->findChild<QLabel*>(QStringLiteral("1004"));
        QProgressBar* bar = dlg.GetSafeHwnd()->findChild<QProgressBar*>(QStringLiteral("1003"));
        int position = bar->value();
        for (int i = 0; i < c.steps; ++i) {
            const int previous = std::max(position, c.lower);
            const std::int64_t next = std::clamp<std::int64_t>(std::int64_t(previous) + c.step, INT_MIN, INT_MAX);
            position = SteppedProgressPosition(position, c.lower, c.upper, c.step);
            ASSERT_EQ(dlg.StepIt(), previous) << c.lower << ".." << c.upper << " step " << i;
            ASSERT_EQ(percent->text().toStdString(), std::to_string(ProgressPercent(next, c.lower, c.upper)) + "%")
                << c.lower << ".." << c.upper << " step " << i;
        }
        dlg.GetSafeHwnd();
        EXPECT_EQ(bar->value(), position) << c.lower << ".." << c.upper;
    }
}

// A run of quick SetPos paints the bar once an interval of the dispatches,
// not once a call, and the latest position reaches the screen at the next
// dispatch; the first position set paints at once (as the bar does: when its
// fill grows by a chunk's width).
TEST(ProgressDialogSteps, QuickPositionsPaintOnceAnInterval)
{
    int argc = 1;
    char name[] = "progress_step_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    StepTestDlg dlg(0);
    ASSERT_TRUE(dlg.Create(nullptr));
    QProgressBar* bar = dlg.GetSafeHwnd()->findChild<QProgressBar*>(QStringLiteral("1003"));
    QLabel* percent = dlg.GetSafeHwnd()->findChild<QLabel*>(QStringLiteral("1004"));
    struct PaintCounter : QObject {
        QProgressBar* bar = nullptr;
        int paints = 0;
        int painted = -1;  // the position of the last paint
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                ++paints;
                painted = bar->value();
            }
            return false;
        }
    } counter;
    counter.bar = bar;
    dlg.SetRange(0, 200);
    dlg.PumpMessages();  // the window's first paint
    bar->installEventFilter(&counter);

    const std::int64_t start = ProgressPump::NowNs();
    EXPECT_EQ(dlg.SetPos(100), 0);  // half the bar: a fill the bar paints at once
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(counter.painted, 100);
    for (int i = 101; i <= 200; ++i) {
        ASSERT_EQ(dlg.OffsetPos(1), i - 1);
        ASSERT_EQ(bar->value(), i);
        ASSERT_EQ(percent->text().toStdString(), std::to_string(ProgressPercent(i, 0, 200)) + "%");
    }
    const std::int64_t intervals = (ProgressPump::NowNs() - start) / ProgressPump::kIntervalNs;
    // At most one painted at once and one dispatched an interval.
    EXPECT_LE(counter.paints, 2 * (intervals + 1));
    dlg.PumpMessages();
    EXPECT_EQ(counter.painted, 200);
}
