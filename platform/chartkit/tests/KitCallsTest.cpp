/*
 * Checks the parts of the kit that can be tested mostly without pictures: the call recorder, font
 * lookup and sizes, axis scales, label formats and curve fitting. Most tests walk a table of
 * inputs and expected results and name the failing row in the message. The recorder is
 * process-wide, so the recorder tests depend on the order in which logs and charts are created and
 * destroyed. The last test paints a chart to see a fitted line.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KitTestSupport.h"
#include "platform/chartkit/Fonts.h"
#include "platform/chartkit/Recorder.h"
#include "platform/chartkit/Scale.h"

#include <QFontInfo>
#include <QRawFont>
#include <QFont>

using namespace KitTest;

TEST(KitRecorderTest, LogsEveryCallWithItsArgumentsAndHandles)
{
    // Declared before the chart, so that the log is installed when the create call runs.
    ChartKit::CallLog log;
    ChartPtr c(CXYChart_create(600, 400, static_cast<int>(0xFFFF0000), static_cast<int>(0xFF000000), 0));
    ChartKit::Layer* l = CXYChart_addBarLayer2(c.get(), 3, 0);
    const double values[] = {1.5, 2};
    ChartKit::DataSet* d = CLayer_addDataSet(l, values, 2, -1, "货币资金");
    CDataSet_setDataColor(d, static_cast<int>(0x8000FF00), -1, -1, -1);
    CLayer_setDataLabelStyle(l, nullptr, 8, static_cast<int>(0xFFFF0002), 0);
    const char* labels[] = {"a", nullptr};
    CAxis_setLabels(CXYChart_xAxis(c.get()), labels, 2);
    CBarLayer_setBarGap(l, 0.5, 0.2);
    // Destroying the chart now puts its destroy call into the log before the comparison. Fetching
    // the x axis above adds no line of its own to the expected list.
    c.reset();
    EXPECT_EQ(log.Calls(), (std::vector<std::string>{
                               "CXYChart_create(600, 400, 0xFFFF0000, 0xFF000000, 0) -> k",
                               "CXYChart_addBarLayer2(k, 3, 0) -> L1",
                               "CLayer_addDataSet(L1, [1.5, 2], 2, -1, \"货币资金\") -> d1",
                               "CDataSet_setDataColor(d1, 0x8000FF00, -1, -1, -1)",
                               "CLayer_setDataLabelStyle(L1, null, 8, 0xFFFF0002, 0)",
                               "CAxis_setLabels(xAxis, [\"a\", null], 2)",
                               "CBarLayer_setBarGap(L1, 0.5, 0.2)",
                               "CBaseChart_destroy(k)",
                           }));
    EXPECT_EQ(log.Named("CBarLayer_setBarGap").size(), 1u);
}

TEST(KitRecorderTest, PutsTheRecorderBeforeItBack)
{
    ChartKit::CallLog outer;
    {
        ChartKit::CallLog inner;
        // Goes out of scope before inner does, so both its create and its destroy call reach inner
        // and not outer.
        ChartPtr c(CPieChart_create(10, 10, -1, -1, 0));
    }
    ChartPtr c(CPolarChart_create(10, 10, -1, -1, 0));
    // Only the polar chart's create call counts: that chart is still alive here, and inner kept
    // the pie chart's calls to itself.
    EXPECT_EQ(outer.Calls().size(), 1u);
}

TEST(KitFontTest, ChartFontNamesResolveToInstalledCjkFaces)
{
    // Either face may be installed, so the one found here becomes the expected value for the other
    // names that mean the serif face, among them null and the empty name.
    const std::string serif = ChartKit::ResolveFace("simsun.ttc");
    EXPECT_TRUE(serif == "Noto Serif CJK SC" || serif == "WenQuanYi Micro Hei") << serif;
    struct Row {
        const char* name;
        std::string face;
    };
    for (const Row& row : {Row{"SimSun.TTC", serif}, Row{"nsimsun.ttf", serif}, Row{nullptr, serif}, Row{"", serif},
                           Row{"宋体", serif}, Row{"no such face", "WenQuanYi Micro Hei"}})
        EXPECT_EQ(ChartKit::ResolveFace(row.name), row.face) << (row.name ? row.name : "null");
    const std::string sans = ChartKit::ResolveFace("simhei.ttf");
    EXPECT_TRUE(sans == "Noto Sans CJK SC" || sans == "WenQuanYi Micro Hei") << sans;
    EXPECT_EQ(ChartKit::ResolveFace("MSYH.TTC"), sans);

    QFont font(QString::fromStdString(serif));
    font.setPixelSize(ChartKit::FontPixelSize(10));
    const QRawFont raw = QRawFont::fromFont(font);
    for (char32_t ch : std::u32string(U"货币资金期末数"))
        EXPECT_TRUE(raw.supportsCharacter(static_cast<uint>(ch))) << static_cast<unsigned>(ch);
    // QFontInfo reports the font really matched, so a face that is not installed would show up
    // here as a substitute.
    EXPECT_EQ(QFontInfo(font).family().toStdString(), serif);
    EXPECT_EQ(QFontInfo(font).pixelSize(), 13);
}

TEST(KitFontTest, SizesArePointsAtNinetySixDotsPerInch)
{
    struct Row {
        double size;
        int pixels;
    };
    // Pixels are size * 96 / 72, rounded: 10 gives 13.33 and so 13, 14 gives 18.67 and so 19.
    // Zero, negative and NaN sizes end at one pixel.
    for (const Row& row : {Row{9, 12}, Row{10, 13}, Row{14, 19}, Row{12, 16}, Row{0, 1}, Row{-3, 1}, Row{NAN, 1}})
        EXPECT_EQ(ChartKit::FontPixelSize(row.size), row.pixels) << row.size;
}

TEST(KitScaleTest, AxesTakeRoundStepsOfOneTwoOrFive)
{
    struct Row {
        double min, max;
        bool zero;
        double lo, hi, step;
    };
    // For 3..7 the span of 4 makes steps of 0.1 and 0.2 too many, while 0.5 gives exactly eight,
    // the most allowed. For -4.5..4.5 a step of 1 needs ten, so 2 is taken and the limits move out
    // to ±6.
    for (const Row& row : {
             Row{0, 30, true, 0, 30, 5},
             Row{10, 180, true, 0, 200, 50},   // 0..180 by 20 is nine steps: too many
             Row{3, 7, false, 3, 7, 0.5},
             Row{-4.5, 4.5, false, -6, 6, 2},
             Row{5, 5, false, 0, 5, 1},        // one value: from zero to it
             Row{0, 0, true, 0, 1, 0.2},
             Row{-1e300, 1e300, false, -1e300, 1e300, 5e299},
         }) {
        const ChartKit::Scale s = ChartKit::RoundScale(row.min, row.max, row.zero);
        EXPECT_DOUBLE_EQ(s.lo, row.lo) << row.min << ".." << row.max;
        EXPECT_DOUBLE_EQ(s.hi, row.hi) << row.min << ".." << row.max;
        EXPECT_DOUBLE_EQ(s.step, row.step) << row.min << ".." << row.max;
        const std::size_t ticks = s.Ticks().size();
        EXPECT_TRUE(ticks >= 3 && ticks <= 9) << ticks;
    }
    // Whole steps would end at ±2e308, which double cannot hold, so the limits must be cut back to
    // stay finite.
    const ChartKit::Scale wide = ChartKit::RoundScale(-1.7e308, 1.7e308, false);
    EXPECT_TRUE(std::isfinite(wide.lo) && std::isfinite(wide.hi) && wide.step > 0);
}

TEST(KitScaleTest, LabelFormatsExpandTheirFields)
{
    const std::vector<std::vector<std::string>> fields = {{"a0", "a1"}, {"b0", "b1"}};
    ChartKit::LabelFields f{12.5, 33.333333, "存货", "第一分公司", &fields, 1};
    struct Row {
        const char* format;
        const char* text;
    };
    // With index 1, {field1} takes the second entry of the second list, "b1", and {field0} takes
    // "a1"; {field7} has no list and vanishes, while an unknown name stays with its braces.
    for (const Row& row : {
             Row{"{value}", "12.5"},
             Row{"{percent}%", "33.33%"},
             Row{"{label}/{xLabel}", "存货/存货"},
             Row{"{dataSetName}<*br*>{value}", "第一分公司\n12.5"},
             Row{"{field1}{field0}{field7}", "b1a1"},
             Row{"{unknown} {", "{unknown} {"},
             Row{" ", " "},
         })
        EXPECT_EQ(ChartKit::ExpandLabel(row.format, f), row.text) << row.format;
    struct Number {
        double v;
        const char* text;
    };
    // The third number lies below 1e-6, where six decimals would show only zeros, so it takes the
    // exponent form.
    for (const Number& n : {Number{100, "100"}, Number{0.1234567, "0.123457"}, Number{-0.0000001, "-1e-07"},
                            Number{-2.50, "-2.5"}, Number{1e300, "1e+300"}, Number{NAN, ""}})
        EXPECT_EQ(ChartKit::FormatNumber(n.v), n.text) << n.v;
}

TEST(KitCurveTest, LowessFollowsALineAndSmoothsANotch)
{
    // Local straight-line fits must give a straight line back unchanged, whatever their width.
    std::vector<double> line;
    for (int i = 0; i < 20; ++i)
        line.push_back(3 + 2 * i);
    ChartKit::ArrayMath* m = CArrayMath_create(line.data(), 20);
    CArrayMath_lowess(m, 0.25, 0);
    ChartKit::DoubleArray r = CArrayMath_result(m);
    ASSERT_EQ(r.len, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(r.data[i], line[static_cast<std::size_t>(i)], 1e-9) << i;
    CArrayMath_destroy(m);

    std::vector<double> notch(21, 1.0);
    notch[10] = 11;
    notch[3] = NAN;
    m = CArrayMath_create(notch.data(), 21);
    CArrayMath_lowess(m, 0.5, 0);
    // The results are read before the destroy call below, while the object that gave them still
    // exists.
    r = CArrayMath_result(m);
    EXPECT_LT(r.data[10], 6) << "the notch is smoothed";
    EXPECT_GT(r.data[10], 1);
    EXPECT_TRUE(std::isnan(r.data[3])) << "what is no number stays so";
    CArrayMath_destroy(m);
}

TEST(KitCurveTest, TrendLayerDrawsTheFittedLine)
{
    ChartPtr c(CXYChart_create(220, 120, static_cast<int>(0xFFFF0000), -1, 0));
    CXYChart_setPlotArea(c.get(), 10, 10, 200, 100, 0xFFFFFF, -1, -1, static_cast<int>(0xFF000000),
                         static_cast<int>(0xFF000000));
    CAxis_setWidth(CXYChart_xAxis(c.get()), 0);
    CAxis_setWidth(CXYChart_yAxis(c.get()), 0);
    // Points around y = x over x = 0..4 with noise that the fit averages out.
    const double x[] = {0, 1, 2, 3, 4}, y[] = {1, 0, 3, 2, 4};
    ChartKit::Layer* t = CXYChart_addTrendLayer2(c.get(), x, 5, y, 5, 0xFF0000, nullptr, 0);
    // Three pixels wide, so that the probed pixel lies well inside the stroke.
    CLayer_setLineWidth(t, 3);
    const QImage image = Picture(c.get());
    // Fit y = 0.2 + 0.9 x; both axes 0..5 (a margin added, not below zero):
    // x = 2 at 90, y = 2 at 70.
    EXPECT_EQ(Rgb(image, 90, 70), 0xFF0000u);
    // A least-squares line passes through the mean point, here (2, 2). The data point at x = 2 has
    // y = 3, so a line that merely joined the points would miss the pixel probed above.
    EXPECT_EQ(Rgb(image, 90, 40), 0xFFFFFFu);
}
