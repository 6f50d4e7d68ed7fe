#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "common/progress/ProgressControls.h"

namespace {

struct ControlsApp {
    int argc = 1;
    char name[32] = "progress_controls_tests";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};

// Each case set on a kept control and on the plain one it derives from, of one
// size, one above the other in one window, and their pixels compared as the
// window paints them: over all the cases, then again over the same cases,
// whose pixmaps the cache now holds.
template <class Kept, class Case, std::size_t N, class Apply, class Describe>
void ExpectPaintedAsPlain(const Case (&cases)[N], QSize size, Apply apply, Describe describe)
{
    using Plain = typename Kept::Base;
    QDialog window;
    window.resize(size.width() + 20, 2 * size.height() + 30);
    auto* kept = new Kept(&window);
    auto* plain = new Plain(&window);
    kept->setGeometry(QRect(QPoint(10, 10), size));
    plain->setGeometry(QRect(QPoint(10, size.height() + 20), size));
    window.show();
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            apply(static_cast<Plain&>(*kept), c);
            apply(*plain, c);
            const QImage shown = window.grab().toImage();
            EXPECT_EQ(shown.copy(kept->geometry()), shown.copy(plain->geometry()))
                << "round " << round << ": " << describe(c);
        }
    }
}

struct KeptText : ProgressTextControl {
    using Base = QLabel;
    using ProgressTextControl::ProgressTextControl;
};

struct KeptBar : ProgressBarControl {
    using Base = QProgressBar;
    using ProgressBarControl::ProgressBarControl;
};

}  // namespace

// The status and percent texts a run shows, a long text that wraps, tabs and
// an ampersand, a right-to-left text, texts the label takes for rich text or
// not, other alignments, a disabled label, no text.
TEST(ProgressControls, TextsPaintAsTheLabelPaints)
{
    ControlsApp app;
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
    ExpectPaintedAsPlain<KeptText>(
        cases, QSize(300, 60),
        [](QLabel& label, const Case& c) {
            label.setTextFormat(c.format);
            label.setWordWrap(c.wrap);
            label.setAlignment(c.align);
            label.setEnabled(c.enabled);
            label.setText(QString::fromUtf8(c.text));
        },
        [](const Case& c) { return std::string(c.text); });
}

// The same for the bar, at the positions a run shows: its start, a step into
// a long range, the middle, the end, with and without its text, disabled,
// and an empty range. (A busy bar, which the style animates, is the bar's own
// painting: two of them show two moments of the animation.)
TEST(ProgressControls, BarsPaintAsTheBarPaints)
{
    ControlsApp app;
    struct Case {
        int lower, upper, value;
        bool text, enabled;
    } cases[] = {
        {0, 100, 0, false, true}, {0, 2003, 1, false, true},   {0, 2003, 1002, false, true}, {0, 100, 100, false, true},
        {0, 100, 37, true, true}, {-50, 50, 10, false, false}, {5, 5, 5, false, true},
    };
    ExpectPaintedAsPlain<KeptBar>(
        cases, QSize(303, 23),
        [](QProgressBar& bar, const Case& c) {
            bar.setRange(c.lower, c.upper);
            bar.setValue(c.value);
            bar.setTextVisible(c.text);
            bar.setEnabled(c.enabled);
        },
        [](const Case& c) {
            return std::to_string(c.lower) + ".." + std::to_string(c.upper) + " at " + std::to_string(c.value);
        });
}
