#include "plugins/template/PercentProgressBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>

using ZvTemplate::CPercentProgressBar;

namespace {

QApplication& BarApp()
{
    static int argc = 1;
    static char name[] = "bar";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Pixels in the column band [from, to) of the colour.
int CountColour(const QImage& image, int from, int to, QRgb colour)
{
    int n = 0;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            n += image.pixel(x, y) == colour;
    return n;
}

// Pixels in the band that are not of the colour (text, antialiased).
int CountOther(const QImage& image, int from, int to, QRgb colour)
{
    return (to - from) * image.height() - CountColour(image, from, to, colour);
}

}  // namespace

TEST(PercentProgressBarTest, PaintsTheBarAndTheCentredPercentage)
{
    BarApp();
    CPercentProgressBar bar;
    bar.resize(300, 24);
    bar.SetRange(0, 10);
    bar.SetPos(3);
    QRgb highlight = bar.palette().color(QPalette::Highlight).rgb();
    QRgb base = bar.palette().color(QPalette::Base).rgb();
    QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.width(), 300);
    EXPECT_EQ(CountColour(image, 0, 90, highlight), 90 * 24);
    EXPECT_EQ(CountColour(image, 90, 120, base), 30 * 24);
    // "30%" in the middle, over the background only.
    EXPECT_GT(CountOther(image, 120, 180, base), 10);
    EXPECT_EQ(CountOther(image, 180, 300, base), 0);

    // At half the split runs through the text: window colour left of it.
    bar.SetPos(5);
    image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(CountOther(image, 0, 120, highlight), 0);
    EXPECT_GT(CountOther(image, 120, 150, highlight), 10);
    EXPECT_GT(CountOther(image, 150, 180, base), 10);

    bar.setText("装入");
    EXPECT_EQ(bar.text(), "装入");
    EXPECT_EQ(bar.StepIt(), 5);
    EXPECT_EQ(bar.GetPos(), 6);
}

TEST(PercentProgressBarTest, AnEmptyRangePaintsNothing)
{
    BarApp();
    CPercentProgressBar bar;
    bar.resize(50, 10);
    bar.SetRange(5, 5);
    bar.SetPos(5);
    bar.grab();  // no division by zero
}
