/*
 * Paints small charts and probes single pixels or small regions to see that bars, pies, polar
 * areas, bubbles, legends and titles lie where the layout should put them. Many tests share the
 * chart built by BarScene, and the expected positions are worked out by hand from the plot area
 * and the data, so a change to either moves the probes too. The later tests write files and memory
 * blocks, check their format and what happens when a picture cannot be made, and feed in bad data.
 */
#include <QImageReader>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "KitTestSupport.h"
#include "platform/chartkit/Recorder.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/testsupport/TestSupport.h"

using namespace KitTest;

namespace {

// A 300 × 200 picture, plot area 40..280 × 20..170 in grey, two side-by-side
// bar sets over three categories: the places of bars and axes follow.
ChartPtr BarScene()
{
    // The caller owns the chart. The plot area, layers and data sets belong to it, so the raw
    // pointers used here need no cleanup.
    ChartPtr c(CXYChart_create(300, 200, static_cast<int>(0xFFFF0000), static_cast<int>(0xFF000000), 0));
    ChartKit::PlotArea* area = CXYChart_setPlotArea(c.get(), 40, 20, 240, 150, static_cast<int>(0xFFFFFF), -1,
                                                    static_cast<int>(0xFF000000), static_cast<int>(0xFF000000),
                                                    static_cast<int>(0xFF000000));
    // Grey replaces the white given above, so that a probe can tell the plot area from the white
    // chart around it.
    CPlotArea_setBackground(area, 0xD0D0D0, -1, -1);
    ChartKit::Layer* bars = CXYChart_addBarLayer2(c.get(), 3, 0);
    const double first[] = {10, 20, 30};
    const double second[] = {30, 20, 10};
    // The two sets mirror each other, 10, 20, 30 against 30, 20, 10, so sets drawn in the wrong
    // order change the colours and heights found.
    CDataSet_setDataColor(CLayer_addDataSet(bars, first, 3, -1, "甲"), 0xFF0000, -1, -1, -1);
    CDataSet_setDataColor(CLayer_addDataSet(bars, second, 3, -1, "乙"), 0x0000FF, -1, -1, -1);
    const char* labels[] = {"一", "二", "三"};
    CAxis_setLabels(CXYChart_xAxis(c.get()), labels, 3);
    return c;
}

}  // namespace

TEST(KitRenderTest, BarsAxesAndPlotAreaLieWhereTheLayoutPutsThem)
{
    ChartPtr c = BarScene();
    const QImage image = Picture(c.get());
    ASSERT_EQ(image.size(), QSize(300, 200));
    // Slot 80 pixels, group 64 (bar gap 0.2), two columns of 32, bars 25.6 wide;
    // values 0..30 over 150 pixels.
    const int y10 = 170 - 50, y30 = 170 - 150;
    // The group starts 8 pixels into the slot, at 48, so its columns are 48..80 and 80..112 with
    // centres 64 and 96. A value of 10 is 50 pixels high.
    EXPECT_EQ(Rgb(image, 64, 160), 0xFF0000u) << "first set, first category";
    EXPECT_EQ(Rgb(image, 96, 160), 0x0000FFu) << "second set, first category";
    EXPECT_EQ(Rgb(image, 96, y30 + 5), 0x0000FFu) << "the second bar reaches 30";
    EXPECT_EQ(Rgb(image, 64, y10 - 5), 0xD0D0D0u) << "above the first bar: the plot area";
    EXPECT_EQ(Rgb(image, 44, 160), 0xD0D0D0u) << "before the group";
    EXPECT_EQ(Rgb(image, 200, 10), 0xFFFFFFu) << "outside the plot area: the background";
    // Axis lines: the x axis along the bottom, the y axis along the left.
    EXPECT_EQ(Rgb(image, 150, 170), 0u);
    // The y axis line takes the column just left of the plot area, which itself starts at 40.
    EXPECT_EQ(Rgb(image, 39, 100), 0u);
    EXPECT_EQ(Rgb(image, 150, 171), 0xFFFFFFu) << "one pixel wide";
    // Category labels under the axis, value labels left of it.
    EXPECT_TRUE(HasInk(image, 70, 172, 90, 195, 0xFFFFFF));
    EXPECT_TRUE(HasInk(image, 5, 14, 38, 26, 0xFFFFFF)) << "the label 30 at the top";
}

TEST(KitRenderTest, SwappedAxesTurnTheBars)
{
    ChartPtr c = BarScene();
    CXYChart_swapXY(c.get(), true);
    const QImage image = Picture(c.get());
    // Categories run down the left axis (50 pixels each), values to the right.
    // Category 0: rows 20..70, group 40, first column 20..40 (bar 24..36).
    EXPECT_EQ(Rgb(image, 50, 30), 0xFF0000u);
    EXPECT_EQ(Rgb(image, 50, 50), 0x0000FFu);
    // The 240 pixels of width hold 0..30, 8 pixels to the unit: the value 30 ends at 280 and the
    // value 10 at 120, which leaves 150 grey.
    EXPECT_EQ(Rgb(image, 270, 50), 0x0000FFu) << "30 reaches the right end";
    EXPECT_EQ(Rgb(image, 150, 30), 0xD0D0D0u) << "10 ends a third of the way";
}

TEST(KitRenderTest, StackedAndPercentageBarsShareOneColumn)
{
    struct Row {
        int method;
        double top;  // the value the second set's bar reaches in the first category
    };
    // Method 1 stacks the values, 10 + 30 = 40; method 4 stacks their shares of the sum, 25 and 75
    // percent.
    for (const Row& row : {Row{1, 40}, Row{4, 100}}) {
        ChartPtr c(CXYChart_create(300, 200, -1, -1, 0));
        CXYChart_setPlotArea(c.get(), 40, 20, 240, 150, 0xFFFFFF, -1, -1, static_cast<int>(0xFF000000),
                             static_cast<int>(0xFF000000));
        ChartKit::Layer* bars = CXYChart_addBarLayer2(c.get(), 3, 0);
        CLayer_setDataCombineMethod(bars, row.method);
        const double a[] = {10, 20}, b[] = {30, 20};
        CDataSet_setDataColor(CLayer_addDataSet(bars, a, 2, -1, nullptr), 0xFF0000, -1, -1, -1);
        CDataSet_setDataColor(CLayer_addDataSet(bars, b, 2, -1, nullptr), 0x00FF00, -1, -1, -1);
        const QImage image = Picture(c.get());
        // One column per category (slot 120, bar 96), the sets one on the other.
        const double scaleTop = row.method == 1 ? 40 : 100;
        // Both methods split at the same height: 10 of 40 and 25 of 100 are each a quarter of 150
        // pixels, so the border lies at 132. The probes keep 4 pixels away from it.
        const int split = static_cast<int>(170 - 150 * (row.method == 1 ? 10 : 25) / scaleTop);
        EXPECT_EQ(Rgb(image, 100, split + 4), 0xFF0000u) << row.method;
        EXPECT_EQ(Rgb(image, 100, split - 4), 0x00FF00u) << row.method;
        EXPECT_EQ(Rgb(image, 100, static_cast<int>(170 - 150 * row.top / scaleTop) + 3), 0x00FF00u) << row.method;
    }
}

TEST(KitRenderTest, LegendKeysCarryTheirColoursWithTextBeside)
{
    ChartPtr c = BarScene();
    ChartKit::Box* legend = CBaseChart_addLegend(c.get(), 200, 30, true, "simsun.ttc", 10);
    // The size of a box is set by the layout, so this call has to come before the width and height
    // are read.
    ASSERT_EQ(CBaseChart_layoutLegend(c.get()), legend);
    const int width = CBox_getWidth(legend);
    const int height = CBox_getHeight(legend);
    EXPECT_GT(width, 20);
    EXPECT_GT(height, 2 * 13);
    const QImage image = Picture(c.get());
    // Two rows of keys from the box's top left, padding 4: key 10 pixels (13 × 0.8).
    const int row = height / 2 - 4;
    auto keyCentre = [&](int i) { return QPoint(200 + 4 + 5, 30 + 4 + row * i + row / 2); };
    // The legend lies over the third category, whose red bar starts at about 211. The key's centre
    // is at 209, left of it, so the red found here is the key's own.
    EXPECT_EQ(Rgb(image, keyCentre(0).x(), keyCentre(0).y()), 0xFF0000u);
    EXPECT_EQ(Rgb(image, keyCentre(1).x(), keyCentre(1).y()), 0x0000FFu);
    EXPECT_TRUE(HasInk(image, 200 + 16, 30 + 4, 200 + width, 30 + 4 + row, 0xD0D0D0));
}

TEST(KitRenderTest, TitlesTakeTheirAlignmentAndBand)
{
    ChartPtr c(CXYChart_create(300, 100, static_cast<int>(0xFFFF0000), -1, 0));
    // Alignment 7 puts the text at the top left. The last colour, 0xFF000000, is the kit's
    // transparent and not black, so the band gets no edge that could be taken for ink.
    CBaseChart_addTitle2(c.get(), 7, "货币资金", "simsun.ttc", 10, static_cast<int>(0xFFFF0002), 0xFFFF00,
                         static_cast<int>(0xFF000000));
    const QImage image = Picture(c.get());
    EXPECT_EQ(Rgb(image, 290, 2), 0xFFFF00u) << "the band spans the chart";
    // Four characters of 13 pixels take about 52, so the text fits into the first 70 columns and
    // the right half must show only the band.
    EXPECT_TRUE(HasInk(image, 0, 0, 70, 22, 0xFFFF00)) << "left aligned text";
    EXPECT_FALSE(HasInk(image, 150, 0, 300, 22, 0xFFFF00));
    EXPECT_EQ(Rgb(image, 150, 60), 0xFFFFFFu);
}

TEST(KitRenderTest, PieSectorsFollowTheStartAngleAndDirection)
{
    // Three sectors of 90°, 90° and 180°, clockwise from twelve o'clock.
    ChartPtr c(CPieChart_create(200, 200, static_cast<int>(0xFFFF0000), -1, 0));
    const double values[] = {1, 1, 2};
    const char* labels[] = {"甲", "乙", "丙"};
    CPieChart_setData(c.get(), values, 3, labels, 3);
    const int colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    // The colours replace the palette from the first data colour on, so sector i takes entry i.
    CBaseChart_setColors(c.get(), static_cast<int>(0xFFFF0008), colours, 3);
    CPieChart_setPieSize(c.get(), 100, 100, 60);
    CPieChart_setLabelFormat(c.get(), "");
    QImage image = Picture(c.get());
    // The probe is 30 pixels right of the centre and 30 above it, about 42 away and so inside the
    // radius of 60.
    EXPECT_EQ(Rgb(image, 130, 70), 0xFF0000u) << "upper right";
    EXPECT_EQ(Rgb(image, 130, 130), 0x00FF00u) << "lower right";
    EXPECT_EQ(Rgb(image, 70, 100), 0x0000FFu) << "left half";
    EXPECT_EQ(Rgb(image, 100, 20), 0xFFFFFFu) << "outside the radius";

    // The same chart is changed and painted again, so painting must read the current settings. The
    // first sector now runs from three to twelve o'clock, the second on to nine, and the third
    // fills the lower half.
    CPieChart_setStartAngle(c.get(), 90, false);  // from three o'clock, counter-clockwise
    image = Picture(c.get());
    EXPECT_EQ(Rgb(image, 130, 70), 0xFF0000u);
    EXPECT_EQ(Rgb(image, 70, 70), 0x00FF00u);
    EXPECT_EQ(Rgb(image, 100, 140), 0x0000FFu);

    CPieChart_setExplodeGroup(c.get(), 0, 0, 20);
    image = Picture(c.get());
    // This point is about 69 pixels from the old centre, outside the radius of 60. Moved by 20
    // along the diagonal, the sector's centre is at about (114, 86), only 49 away.
    EXPECT_EQ(Rgb(image, 149, 51), 0xFF0000u) << "the exploded sector moves out along its middle";
    EXPECT_EQ(Rgb(image, 100 - 4, 100 - 4), 0x00FF00u) << "the others stay";
}

TEST(KitRenderTest, PieLabelsAreDrawnOutsideWithJoinLines)
{
    ChartPtr c(CPieChart_create(300, 200, static_cast<int>(0xFFFF0000), -1, 0));
    const double values[] = {1, 1};
    const char* labels[] = {"东", "西"};
    CPieChart_setData(c.get(), values, 2, labels, 2);
    CPieChart_setPieSize(c.get(), 150, 100, 50);
    // Labels stand 20 pixels beyond the radius of 50, so they begin at x = 220 on the right and
    // end at x = 80 on the left.
    CPieChart_setLabelPos(c.get(), 20, -1);
    CPieChart_setLabelFormat(c.get(), "{label} {percent}%");
    const QImage image = Picture(c.get());
    // The first half's label at three o'clock, 70 pixels out; the second at nine.
    EXPECT_TRUE(HasInk(image, 222, 90, 290, 110, 0xFFFFFF));
    EXPECT_TRUE(HasInk(image, 10, 90, 78, 110, 0xFFFFFF));
    // The line bridges the gap from the pie's edge at 200 to the label at 220.
    EXPECT_TRUE(HasInk(image, 202, 99, 218, 101, 0xFFFFFF)) << "the join line";
}

TEST(KitRenderTest, PolarAreasFillTheirPolygons)
{
    ChartPtr c(CPolarChart_create(200, 200, static_cast<int>(0xFFFF0000), -1, 0));
    const double big[] = {10, 10, 10, 10};
    const double small[] = {2, 2, 2, 2};
    CPolarChart_addAreaLayer(c.get(), big, 4, 0x0000FF, "大");
    // Added second and expected on top: the small area would be hidden if the big one were painted
    // over it.
    CPolarChart_addAreaLayer(c.get(), small, 4, 0xFF0000, "小");
    const char* spokes[] = {"北", "东", "南", "西"};
    CAngularAxis_setLabels(CPolarChart_angularAxis(c.get()), spokes, 4);
    CPolarChart_setPlotArea(c.get(), 100, 100, 80, static_cast<int>(0xFF000000), static_cast<int>(0xFF000000), 1);
    const QImage image = Picture(c.get());
    // Values 0..10 over radius 80: the square of 10 has its corners on the
    // spokes at 80, the square of 2 at 16.
    EXPECT_EQ(Rgb(image, 100, 100), 0xFF0000u);
    // Forty pixels above the centre is outside the small square, whose corner is at 16, and inside
    // the big one.
    EXPECT_EQ(Rgb(image, 100, 60), 0x0000FFu);
    // The point is about 71 pixels from the centre, inside a circle of radius 80 but outside the
    // square with corners at 80. A round area would fail here.
    EXPECT_EQ(Rgb(image, 150, 150), 0xFFFFFFu) << "outside the big square";
    EXPECT_TRUE(HasInk(image, 90, 0, 110, 20, 0xFFFFFF)) << "the north label";
}

TEST(KitRenderTest, BubblesScaleAndLinesJoinTheirPoints)
{
    ChartPtr c(CXYChart_create(300, 200, static_cast<int>(0xFFFF0000), -1, 0));
    CXYChart_setPlotArea(c.get(), 50, 20, 200, 150, 0xFFFFFF, -1, -1, static_cast<int>(0xFF000000),
                         static_cast<int>(0xFF000000));
    const double x[] = {2, 8}, y[] = {2, 8}, sizes[] = {30, 10};
    ChartKit::Layer* bubbles = CXYChart_addScatterLayer(c.get(), x, 2, y, 2, "泡", 7, 9, 0x00FF00, 0x00FF00);
    // The sizes take the place of the symbol size 9 given above and are diameters in pixels.
    CLineLayer_setSymbolScale(bubbles, sizes, 2, 0, nullptr, 0);
    const QImage image = Picture(c.get());
    // Both axes 1..9, the points kept clear of the edges: (2, 2) at (75, 151)
    // with a diameter of 30, (8, 8) at (225, 39) with 10.
    EXPECT_EQ(Rgb(image, 75, 151), 0x00FF00u);
    // Twelve pixels from the centre: inside the radius of 15, but outside a symbol of the unscaled
    // size 9.
    EXPECT_EQ(Rgb(image, 87, 151), 0x00FF00u) << "inside the 30 pixel bubble";
    EXPECT_EQ(Rgb(image, 225, 39), 0x00FF00u);
    // Eight pixels from the centre, where the radius is only 5.
    EXPECT_EQ(Rgb(image, 233, 39), 0xFFFFFFu) << "outside the 10 pixel bubble";
}

TEST(KitRenderTest, AntialiasedPicturesOfEachFormatReadBack)
{
    ZkTest::TempDir dir;
    ChartPtr c = BarScene();
    struct Row {
        const char* name;
        const char* format;
    };
    // The ending of the name chooses the format, whatever its case, and both jpg and jpeg read
    // back as jpeg.
    for (const Row& row : {Row{"a.png", "png"}, Row{"b.JPG", "jpeg"}, Row{"c.jpeg", "jpeg"}, Row{"d.bmp", "bmp"}}) {
        ASSERT_TRUE(CBaseChart_makeChart(c.get(), (dir / row.name).c_str())) << row.name;
        QImageReader reader(QString::fromStdString(dir / row.name));
        EXPECT_EQ(reader.format().toStdString(), row.format) << row.name;
        EXPECT_EQ(reader.size(), QSize(300, 200)) << row.name;
    }
    const QImage png(QString::fromStdString(dir / "a.png"));
    // QImage::pixel also returns the alpha byte, which the mask removes before the comparison.
    EXPECT_EQ(png.pixel(64, 160) & 0xFFFFFFu, 0xFF0000u);
    // Antialiased: the slanted edges of text hold shades between ink and paper.
    bool shaded = false;
    // The region lies under the first category, whose centre is at x = 80, and holds black text on
    // white. One blue value strictly between 0x30 and 0xD0 is enough, and both loops stop there.
    for (int y = 172; y < 195 && !shaded; ++y)
        for (int x = 70; x < 90 && !shaded; ++x) {
            const unsigned v = png.pixel(x, y) & 0xFF;
            shaded = v > 0x30 && v < 0xD0;
        }
    EXPECT_TRUE(shaded);
}

TEST(KitRenderTest, PicturesThatCannotBeWrittenLeaveNoFileAndKeepTheOldOne)
{
    ZkTest::TempDir dir;
    ChartPtr c = BarScene();
    ZkTest::WriteFile(dir / "old.png", "old bytes");
    // Two endings the kit does not write, a name without an ending and a folder that does not
    // exist. Each must fail without creating the file.
    for (const std::string& path : {dir / "t.gif", dir / "t.wmp", dir / "noext", dir / "missing/t.png"}) {
        EXPECT_FALSE(CBaseChart_makeChart(c.get(), path.c_str())) << path;
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
    // The width is beyond kMaxSide, 16384, so the picture is refused before the existing file is
    // touched; the zero width further down is refused as well.
    ChartPtr huge(CXYChart_create(100000, 200, -1, -1, 0));
    EXPECT_FALSE(CBaseChart_makeChart(huge.get(), (dir / "old.png").c_str()));
    EXPECT_EQ(ZkTest::ReadFile(dir / "old.png"), "old bytes");
    EXPECT_EQ(CBaseChart_makeChart2(huge.get(), ChartKit::BMP).data, nullptr);
    ChartPtr empty(CXYChart_create(0, 200, -1, -1, 0));
    EXPECT_EQ(CBaseChart_makeChart2(empty.get(), ChartKit::BMP).data, nullptr);
    EXPECT_EQ(CBaseChart_makeChart2(c.get(), 3).data, nullptr) << "only the BMP block";
    // Only our own temporary files could be left: none is.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path))
        ++files;
    // Only old.png remains, so the failed attempts left no partial or temporary file behind.
    EXPECT_EQ(files, 1u);
}

TEST(KitRenderTest, BmpBlockNamesItsHeaderAndBits)
{
    ChartPtr c(CXYChart_create(5, 3, 0x123456, -1, 0));
    const ChartKit::MemBlock block = CBaseChart_makeChart2(c.get(), ChartKit::BMP);
    ASSERT_NE(block.data, nullptr);
    // Copied by length, because the bytes contain zeros that would end a C string early.
    const std::string b(block.data, static_cast<std::size_t>(block.len));
    EXPECT_EQ(b.substr(0, 2), "BM");
    // The file size stands at offset 2, the start of the pixels at 10 (14 + 40 header bytes), the
    // size of the info header at 14, width and height at 18 and 22, and the bits per pixel at 28.
    EXPECT_EQ(ZkTest::Le32(b, 2), b.size());
    EXPECT_EQ(ZkTest::Le32(b, 10), 54u);
    EXPECT_EQ(ZkTest::Le32(b, 14), 40u);
    EXPECT_EQ(ZkTest::Le32(b, 18), 5u);
    EXPECT_EQ(ZkTest::Le32(b, 22), 3u);
    EXPECT_EQ(ZkTest::Le16(b, 28), 24u);
    EXPECT_EQ(b.size(), 54u + 3 * 16) << "rows of 15 bytes padded to 16";
    // 0x123456 is stored as 56 34 12. The picture has one colour, so the order of the rows does
    // not matter here.
    EXPECT_EQ(static_cast<unsigned char>(b[54]), 0x56) << "blue first";
    EXPECT_EQ(static_cast<unsigned char>(b[56]), 0x12);
}

TEST(KitRenderTest, BadDataStillGivesAPicture)
{
    // No finite number, ten thousand categories, huge and equal values,
    // long and broken texts: a picture, never a crash or a hang.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The values ±1.7e308 are finite, but their distance is not in double; equal values leave a
    // range without any span.
    std::vector<std::vector<double>> sets = {
        {nan, inf, -inf}, {1e300, -1e300, 1}, {5, 5, 5}, {1.7e308, -1.7e308}, std::vector<double>(10000, 1)};
    const std::string longLabel(10000, 'x');
    const char* labels[] = {longLabel.c_str(), "\xff\xfe", "", nullptr};
    // Each set goes through the bar, area and line layers, fifteen charts in all, and each chart
    // carries the bad settings below together.
    for (const auto& values : sets)
        for (auto add : {CXYChart_addBarLayer2, CXYChart_addAreaLayer2, CXYChart_addLineLayer2}) {
            ChartPtr c(CXYChart_create(200, 150, -1, -1, 0));
            // The plot area has a negative height.
            CXYChart_setPlotArea(c.get(), 30, 10, 160, -40, 0xFFFFFF, -1, -1, 0, 0);
            ChartKit::Layer* l = add(c.get(), 1, 0);
            CLayer_addDataSet(l, values.data(), static_cast<int>(values.size()), -1, labels[1]);
            CLayer_setDataLabelStyle(l, nullptr, 8, -1, 0);
            // The layer has no extra fields, so {field3} has nothing to show, and the last brace
            // is never closed.
            CLayer_setDataLabelFormat(l, "{value}{percent}{field3}{");
            // Four labels are set whatever the number of values, so there are too many for some
            // sets and far too few for the ten thousand.
            CAxis_setLabels(CXYChart_xAxis(c.get()), labels, 4);
            CAxis_setLabelStyle(CXYChart_xAxis(c.get()), nullptr, 1e9, -1, 90);
            CAxis_setWidth(CXYChart_yAxis(c.get()), 1000);
            CBaseChart_addLegend(c.get(), 0, 0, false, "nosuch.ttf", -5);
            const double trend[] = {nan, 1, 2};
            CXYChart_addTrendLayer(c.get(), trend, 3, -1, nullptr, 0);
            // The picture must keep the size asked for, however large the fonts, axis widths and
            // labels inside it are.
            EXPECT_EQ(Picture(c.get()).size(), QSize(200, 150));
        }
}
