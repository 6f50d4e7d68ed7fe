/*
 * Does the percentage and wrap-around arithmetic on plain numbers, widened to 64 bits, and applies
 * the stepping to a Qt bar.
 */
#include "common/progress/ProgressDialogCore.h"

#include <QApplication>
#include <QProgressBar>
#include <QWidget>

int ProgressPercent(std::int64_t position, std::int64_t lower, std::int64_t upper)
{
    std::int64_t divisor = upper - lower;
    if (divisor == 0)
        divisor = 1;
    std::int64_t percent = (position - lower) * 100 / divisor;
    // Keeps the end of a run at 100 rather than 0; a position of 300 in 0 to 200 gives 150 and
    // becomes 50.
    if (percent != 100)
        percent %= 100;
    return static_cast<int>(percent);
}

int SteppedProgressPosition(int value, int lower, int upper, int step)
{
    // A bar that was never set shows lower - 1 ("no progress").
    const int previous = value < lower ? lower : value;
    std::int64_t next = std::int64_t(previous) + step;
    if (next > upper) {
        const std::int64_t span = std::int64_t(upper) - lower;
        // The bounds are both positions, hence span + 1: in 0 to 10, a step of 3 from 9 gives 12 %
        // 11 = 1.
        next = span > 0 ? lower + (next - lower) % (span + 1) : lower;
    } else if (next < lower) {
        next = lower;
    }
    return static_cast<int>(next);
}

int StepProgressBar(QProgressBar* bar, int step)
{
    if (!bar)
        return 0;
    const int lower = bar->minimum();
    const int previous = bar->value() < lower ? lower : bar->value();
    bar->setValue(SteppedProgressPosition(bar->value(), lower, bar->maximum(), step));
    return previous;
}

QWidget* FindProgressMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QMainWindow"))
            return widget;
    return nullptr;
}
