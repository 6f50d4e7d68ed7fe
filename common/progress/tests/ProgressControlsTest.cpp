#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/progress/ProgressControls.h"

namespace {

struct ControlsApp {
    int argc = 1;
    char name[32] = "progress_controls_tests";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};

// Two controls side by side in one window, the kept one above the plain one,
// compared pixel for pixel as the window paints them.
QImage Half(const QImage& window, int top, QSize size)
{
    return window.copy(QRect(QPoint(10, top), size));
}

}  // namespace

// A text painted from the cache is what the label paints: over each case,
// then again over the same cases, whose pixmaps the cache now holds.
TEST(ProgressControls, TextsPaintAsTheLabelPaints)
{
    ControlsApp app;
    QDialog window;
    window.resize(340, 200);
    auto* kept = new ProgressTextControl(&window);
    auto* plain = new QLabel(&window);
    struct Case {
        const char* text;
        bool wrap;
        Qt::Alignment align;
        Qt::TextFormat format;
        bool enabled;
    } cases[] = {
        {"生成报表...", true, Qt::AlignLeft | Qt::AlignTop, Qt::AutoText, true},
        {"生成报表...", false, Qt::AlignCenter, Qt::AutoText, true},
        {" 0 %", false, Qt::AlignLeft | Qt::AlignVCenter, Qt::PlainText, true},
        {"57%", false, Qt::AlignLeft | Qt::AlignVCenter, Qt::PlainText, true},
        {"正在查询单位，共 2000 个单位，已完成其中的一部分，请稍候再看结果表和它的列宽...", true,
         Qt::AlignLeft | Qt::AlignTop, Qt::AutoText, true},
        {"制表\t前\t后 & 其他", false, Qt::AlignCenter, Qt::AutoText, true},
        {"مرحبا بالعالم", true, Qt::AlignLeft | Qt::AlignTop, Qt::AutoText, true},
        {"<b>粗体</b> 的状态", true, Qt::AlignLeft | Qt::AlignTop, Qt::AutoText, true},
        {"<b>as typed</b>", false, Qt::AlignRight | Qt::AlignBottom, Qt::PlainText, false},
        {"", true, Qt::AlignLeft | Qt::AlignTop, Qt::AutoText, true},
    };
    window.show();
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            for (QLabel* label : {static_cast<QLabel*>(kept), plain}) {
                label->setTextFormat(c.format);
                label->setWordWrap(c.wrap);
                label->setAlignment(c.align);
                label->setEnabled(c.enabled);
                label->setText(QString::fromUtf8(c.text));
            }
            kept->setGeometry(10, 10, 300, 60);
            plain->setGeometry(10, 100, 300, 60);
            const QImage shown = window.grab().toImage();
            EXPECT_EQ(Half(shown, 10, kept->size()), Half(shown, 100, plain->size()))
                << "round " << round << ": " << c.text;
        }
    }
}

// The same for the bar, at the positions a run shows: its start, a step into
// a long range, the middle, the end, with and without its text, disabled,
// and an empty range. (A busy bar, which the style animates, is the bar's own
// painting: two of them show two moments of the animation.)
TEST(ProgressControls, BarsPaintAsTheBarPaints)
{
    ControlsApp app;
    QDialog window;
    window.resize(340, 120);
    auto* kept = new ProgressBarControl(&window);
    auto* plain = new QProgressBar(&window);
    struct Case {
        int lower, upper, value;
        bool text, enabled;
    } cases[] = {
        {0, 100, 0, false, true}, {0, 2003, 1, false, true},   {0, 2003, 1002, false, true}, {0, 100, 100, false, true},
        {0, 100, 37, true, true}, {-50, 50, 10, false, false}, {5, 5, 5, false, true},
    };
    window.show();
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            for (QProgressBar* bar : {static_cast<QProgressBar*>(kept), plain}) {
                bar->setRange(c.lower, c.upper);
                bar->setValue(c.value);
                bar->setTextVisible(c.text);
                bar->setEnabled(c.enabled);
            }
            kept->setGeometry(10, 10, 303, 23);
            plain->setGeometry(10, 60, 303, 23);
            const QImage shown = window.grab().toImage();
            EXPECT_EQ(Half(shown, 10, kept->size()), Half(shown, 60, plain->size()))
                << "round " << round << ": " << c.lower << ".." << c.upper << " at " << c.value;
        }
    }
}
