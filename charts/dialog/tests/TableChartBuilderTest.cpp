/*
 * Checks how a table selection becomes data sets, labels, chart settings, images, files and
 * clipboard data. The tests build a table in memory, write the selection into the builder's public
 * fields, run BuildChart or a render method, and read the results back from the same builder.
 * GetDataSets and GetLabels reflect the latest build, so they are read after it. The fakes for
 * messages and the clipboard take effect by being in scope; they are not passed to the builder.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>

#include "BuilderTestSupport.h"
#include "charts/dialog/CellNumber.h"
#include "charts/dialog/TableChartBuilder.h"
#include "charts/model/Axis.h"
#include "charts/model/PieChart.h"
#include "charts/model/XYChart.h"
#include "platform/chartkit/Recorder.h"
#include "platform/testsupport/FakeClipboard.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"

using namespace ZelkorChart;
using ChartDialogTest::MakeTextTable;

namespace {

// Zero-based indices with both corners included: {1, 0, 5, 0} is the five cells of row 0 from
// column 1 to 5. The corners may be reversed or lie outside the table.
struct Selection {
    int firstCol, firstRow, lastCol, lastRow;
};

// Writes straight into the builder's fields. The table is kept as a raw pointer, so it has to
// outlive the builds. A test that wants a sub-style other than 3 sets it afterwards.
void Select(TableChartBuilder& b, CTable* table, Selection s, const char* kind = "bar")
{
    b.m_pTable = table;
    b.m_nFirstCol = s.firstCol;
    b.m_nFirstRow = s.firstRow;
    b.m_nLastCol = s.lastCol;
    b.m_nLastRow = s.lastRow;
    b.m_strChartType = kind;
    b.m_nSubStyle = 3;
}

std::vector<std::string> SetNames(TableChartBuilder& b)
{
    std::vector<std::string> names;
    for (int i = 0; i < b.GetDataSets().GetCount(); ++i)
        names.push_back(b.GetDataSets().GetDataSet(i)->GetName());
    return names;
}

std::vector<double> SetValues(TableChartBuilder& b, int i)
{
    return b.GetDataSets().GetDataSet(i)->GetData();
}

// A clipboard that can refuse the data as well.
class RefusingClipboard : public ZkTest::FakeClipboard {
public:
    bool SetData(const std::string& format, std::string bytes) override
    {
        return !m_bRefuseData && MemoryClipboard::SetData(format, std::move(bytes));
    }
    bool m_bRefuseData = false;
};

}  // namespace

TEST(CellNumberTest, DecimalPrefixInTheCLocale)
{
    // Reading stops at the first character that cannot continue a decimal number: "1,234" gives 1,
    // "  +7e2x" gives 7 times 100, and "0x10" gives the 0 before the x rather than 16. An exponent
    // mark without digits is dropped, so "1e" is 1. A value too small for a double becomes 0, one
    // too large becomes infinity.
    const struct {
        const char* text;
        double value;
    } rows[] = {
        {"12.5", 12.5}, {"-3", -3}, {"1,234", 1}, {"abc", 0}, {"", 0}, {"  +7e2x", 700}, {".5", 0.5},
        {"5.", 5},      {"1e", 1},  {"0x10", 0},  {"inf", 0}, {"nan", 0}, {"-", 0},    {"２００６", 0},
        {"1e-400", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CellNumber(row.text), row.value) << row.text;
    EXPECT_TRUE(std::isinf(CellNumber("1e400")));
    for (const char* digits : {"2006", ""})
        EXPECT_TRUE(IsDigitsOnly(digits)) << digits;
    for (const char* heading : {"2006年", "12.5", "-3", "２００６", " 1"})
        EXPECT_FALSE(IsDigitsOnly(heading)) << heading;
}

TEST(TableChartBuilderTest, ValuesAndHeadingsOfTheSelection)
{
    // Column 0 is the heading column; each row's name is its text there,
    // unless that text is digits only throughout.
    const struct {
        const char* heading;
        std::string name;
    } rows[] = {{"2006", ""}, {"", ""}, {"2006年", "2006年"}, {"12.5", "12.5"}, {"-3", "-3"}, {"２００６", "２００６"}};
    for (const auto& row : rows) {
        // The second argument lists the marked heading rows, the third the marked heading columns.
        // With no heading row marked, the category labels have no text to take.
        auto table = MakeTextTable({{row.heading, "12.5", "-3", "1,234", "abc", ""}}, {}, {0});
        TableChartBuilder b;
        Select(b, table.get(), {1, 0, 5, 0});
        ASSERT_TRUE(b.BuildChart(0, 0, 530, 400));
        ASSERT_EQ(b.GetDataSets().GetCount(), 1);
        EXPECT_EQ(SetNames(b), std::vector<std::string>({row.name})) << row.heading;
        EXPECT_EQ(SetValues(b, 0), std::vector<double>({12.5, -3, 1, 0, 0}));
        EXPECT_EQ(b.GetLabels(), std::vector<std::string>(5, "")) << "one empty label per category";
    }
}

TEST(TableChartBuilderTest, TwoHeadingColumnsAndRowsJoin)
{
    // Columns 0 (B) and 1 (A, nearer) head the rows; rows 0 and 1 the columns.
    auto table = MakeTextTable({{"", "", "x1", "y1"}, {"", "", "x2", "y2"}, {"B", "A", "1", "2"}, {"D", "C", "3", "4"}},
                               {0, 1}, {0, 1});
    TableChartBuilder b;
    Select(b, table.get(), {2, 2, 3, 3});
    ASSERT_TRUE(b.BuildChart(0, 0, 530, 400));
    // Headings join from the data outwards, so the nearer A comes before B. Data set names put a
    // space between the parts, category labels a line break.
    EXPECT_EQ(SetNames(b), std::vector<std::string>({"A B", "C D"}));
    EXPECT_EQ(b.GetLabels(), std::vector<std::string>({"x2\nx1", "y2\ny1"}));
    // A rebuild replaces the former data sets instead of adding to them. Columns are the sets now,
    // so the second one reads down column 3: 2, then 4.
    b.m_bSeriesInCol = true;
    ASSERT_TRUE(b.BuildChart(0, 0, 530, 400));
    EXPECT_EQ(SetNames(b), std::vector<std::string>({"x2 x1", "y2 y1"}));
    EXPECT_EQ(SetValues(b, 1), std::vector<double>({2, 4}));
    EXPECT_EQ(b.GetLabels(), std::vector<std::string>({"A\nB", "C\nD"}));
}

TEST(TableChartBuilderTest, NarrowingAndClampingTheSelection)
{
    // Headings stand in row 0 and column 0, 年初数 and 期末数 in columns 1 and 2, and 资产合计 in the last
    // row, 4.
    auto sheet = ChartDialogTest::MakeBalanceSheet();
    // T01 with a spacing row after 存货.
    auto gap = MakeTextTable({{"项目", "期末数"}, {"货币资金", "240"}, {"应收账款", "70"}, {"", ""}, {"存货", "80"}},
                             {0, 3}, {0});
    // Reversed corners {2, 3, 1, 1} become columns 1 to 2 and rows 1 to 3, and {2, 3, 40, 900} is
    // cut to column 2 and rows 3 to 4. In the gap table the blank row 3 ends the data at row 2, so
    // 存货 in row 4 is left out although it is selected.
    const struct {
        const char* what;
        CTable* table;
        Selection sel;
        std::vector<std::string> names;
        std::vector<std::string> labels;
    } rows[] = {
        {"heading rows above start at the first data row", sheet.get(), {2, 0, 2, 3},
         {"货币资金", "应收账款", "存货"}, {"期末数"}},
        {"an empty row ends the data", gap.get(), {1, 1, 1, 4}, {"货币资金", "应收账款"}, {"期末数"}},
        {"reversed corners", sheet.get(), {2, 3, 1, 1}, {"货币资金", "应收账款", "存货"}, {"年初数", "期末数"}},
        {"past the table", sheet.get(), {2, 3, 40, 900}, {"存货", "资产合计"}, {"期末数"}},
        // The kept empty column heads its own rows, the kept empty row its own
        // columns.
        {"a one-column selection keeps its empty column", sheet.get(), {0, 1, 0, 2}, {"货币资金", "应收账款"}, {"项目"}},
        {"every row empty stays as it was", sheet.get(), {1, 0, 2, 0}, {"项目"}, {"年初数", "期末数"}},
        {"one cell", sheet.get(), {1, 2, 1, 2}, {"应收账款"}, {"年初数"}},
    };
    for (const auto& row : rows) {
        TableChartBuilder b;
        Select(b, row.table, row.sel);
        ASSERT_TRUE(b.BuildChart(0, 0, 530, 400)) << row.what;
        EXPECT_EQ(SetNames(b), row.names) << row.what;
        EXPECT_EQ(b.GetLabels(), row.labels) << row.what;
    }

    // A table without cells gives no data sets, and nothing was changed.
    auto empty = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T0", "空表");
    TableChartBuilder b;
    Select(b, empty.get(), {0, 0, 3, 3});
    // The build still returns a chart here, so a non-null result does not tell a caller that there
    // is data.
    ASSERT_TRUE(b.BuildChart(0, 0, 530, 400));
    EXPECT_EQ(b.GetDataSets().GetCount(), 0);
    EXPECT_NE(b.RenderBitmap(0, 0, 530, 400, nullptr), nullptr);
    EXPECT_EQ(sheet->m_SelectedRange, CRect(0, 0, 0, 0));
}

TEST(TableChartBuilderTest, PlotAreaAndChartSettings)
{
    TableChartBuilder b;
    b.m_bShowLegend = true;
    // With a legend the right margin depends on the width: 200 - 110 = 90 in the narrow chart, 600
    // - 450 = 150 in the wide one.
    EXPECT_EQ(b.ComputePlotArea(200, 300), CRect(50, 30, 110, 270));
    EXPECT_EQ(b.ComputePlotArea(600, 300), CRect(50, 30, 450, 270));
    b.m_bShowLegend = false;
    b.m_strYTitle = "y";
    b.m_strXTitle = "x";
    // A title widens the margin on its axis's side: the y title moves the left edge from 50 to 80,
    // the x title lifts the bottom from 370 to 350.
    EXPECT_EQ(b.ComputePlotArea(600, 400), CRect(80, 30, 570, 350));
    b.m_bYAxisOnRight = b.m_bXAxisOnTop = true;
    b.m_strTitle = "t";
    EXPECT_EQ(b.ComputePlotArea(600, 400), CRect(50, 60, 570, 370));

    auto sheet = ChartDialogTest::MakeBalanceSheet();
    TableChartBuilder bar;
    Select(bar, sheet.get(), {2, 1, 2, 3});
    bar.m_bXGrid = true;
    bar.m_strXTitle = "项目";
    bar.m_nXAxisWidth = 15;
    bar.m_nYAxisWidth = 0;
    bar.m_strDataLabelFormat = "{value}";
    // The arguments are corners, not a size: 540 - 10 gives the width 530. The plot area is
    // counted from the chart's own corner, so its right edge is 530 - 30 = 500, without the offset
    // of 10.
    auto chart = bar.BuildChart(10, 10, 540, 410);
    auto* xy = dynamic_cast<CXYChart*>(chart.get());
    ASSERT_TRUE(xy);
    EXPECT_EQ(xy->GetWidth(), 530);
    EXPECT_EQ(xy->GetChartSize(), CRect(50, 30, 500, 350));
    EXPECT_EQ(xy->GetHGridColor(), 0x000000u);
    EXPECT_EQ(xy->GetVGridColor(), 0xFF000000u);
    EXPECT_EQ(xy->GetXAxis()->GetTitle(), "项目");
    EXPECT_EQ(xy->GetXAxis()->GetWidth(), 15);
    EXPECT_EQ(xy->GetYAxis()->GetWidth(), 0);
    EXPECT_EQ(xy->GetLineWidth(), 1);
    EXPECT_EQ(xy->GetBGColor(), 0xFFFFFFu);
    EXPECT_EQ(xy->GetSubStyle(), 3);
    EXPECT_EQ(xy->GetDataColorSet().size(), 11u);
    EXPECT_EQ(xy->GetTitle()->GetTitle(), "");
    // Side by side (3) and overlay (0) move the format to the aggregate labels.
    EXPECT_EQ(xy->GetAggregateLabelFormat(), "{value}");
    EXPECT_EQ(xy->GetDataLabelFormat(), " ");
    for (int subStyle : {1, 4}) {
        bar.m_strDataLabelFormat = "{value}";
        bar.m_nSubStyle = subStyle;
        // The assignment destroys the chart that xy points to, so xy must not be used from here
        // on; the loop casts the new chart instead.
        chart = bar.BuildChart(0, 0, 530, 400);
        EXPECT_EQ(chart->GetDataLabelFormat(), "{value}") << subStyle;
        EXPECT_EQ(static_cast<CXYChart*>(chart.get())->GetAggregateLabelFormat(), "") << subStyle;
    }

    TableChartBuilder pie;
    Select(pie, sheet.get(), {2, 1, 2, 3}, "pie");
    pie.m_bSeriesInCol = true;
    chart = pie.BuildChart(0, 0, 530, 400);
    auto* round = dynamic_cast<CPieChart*>(chart.get());
    ASSERT_TRUE(round);
    EXPECT_EQ(round->GetTitle()->GetTitle(), "期末数") << "the first set's name";
    EXPECT_EQ(round->GetChartSize(), CRect(60, 70, 480, 350));
    EXPECT_EQ(round->GetDataLabelFormat(), " ");
    int colour = 0, width = 0;
    round->GetJoinLine(colour, width);
    EXPECT_EQ(static_cast<unsigned>(colour), 0x80FFFFFFu);
    EXPECT_EQ(round->GetLabelPos(), 12);
    pie.m_bJoinLine = true;
    pie.m_strTitle = "标题";
    chart = pie.BuildChart(0, 0, 530, 400);
    static_cast<CPieChart*>(chart.get())->GetJoinLine(colour, width);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(chart->GetTitle()->GetTitle(), "标题");

    pie.m_strChartType = "gif";
    RecordingMessageSink sink;
    EXPECT_EQ(pie.BuildChart(0, 0, 530, 400), nullptr);
    EXPECT_EQ(pie.RenderBitmap(0, 0, 530, 400, nullptr), nullptr);
}

TEST(TableChartBuilderTest, RenderFileGivesTheChartsResult)
{
    ZkTest::TempDir dir;
    auto sheet = ChartDialogTest::MakeBalanceSheet();
    TableChartBuilder b;
    Select(b, sheet.get(), {2, 1, 2, 3});
    const std::string folder = dir.path.string();
    EXPECT_TRUE(b.RenderFile(0, 0, 530, 400, folder + "/c.png"));
    EXPECT_EQ(QImage(QString::fromStdString(folder + "/c.png")).size(), QSize(530, 400));
    // The upper-case ending must work like the lower-case one. A missing folder is not created,
    // and a refused ending leaves no file behind.
    EXPECT_TRUE(b.RenderFile(0, 0, 530, 400, folder + "/c.BMP"));
    EXPECT_FALSE(b.RenderFile(0, 0, 530, 400, folder + "/missing/c.png"));
    EXPECT_FALSE(b.RenderFile(0, 0, 530, 400, folder + "/c.gif"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/c.gif"));
}

TEST(TableChartBuilderTest, ClipboardTakesPngAndBmpOrSaysItFailed)
{
    auto sheet = ChartDialogTest::MakeBalanceSheet();
    TableChartBuilder b;
    Select(b, sheet.get(), {2, 1, 2, 3});
    {
        RefusingClipboard clipboard;
        RecordingMessageSink sink;
        ASSERT_TRUE(b.RenderClipboard(0, 0, 530, 400));
        EXPECT_TRUE(sink.Messages().empty());
        EXPECT_EQ(clipboard.Formats(), std::vector<std::string>({"image/bmp", "image/png"}));
        QImage png;
        const std::string bytes = clipboard.Get("image/png");
        ASSERT_TRUE(png.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG"));
        EXPECT_EQ(png.size(), QSize(530, 400));
        EXPECT_EQ(clipboard.Get("image/bmp").substr(0, 2), "BM");
    }
    // 0 refuses opening, 1 refuses emptying and 2 refuses the data; each must end in a false
    // result and exactly one message.
    for (int refuse = 0; refuse < 3; ++refuse) {
        RefusingClipboard clipboard;
        clipboard.Put("text/plain", "kept");
        clipboard.m_bRefuseOpen = refuse == 0;
        clipboard.m_bRefuseEmpty = refuse == 1;
        clipboard.m_bRefuseData = refuse == 2;
        RecordingMessageSink sink;
        EXPECT_FALSE(b.RenderClipboard(0, 0, 530, 400)) << refuse;
        ASSERT_EQ(sink.Messages().size(), 1u) << refuse;
        EXPECT_EQ(sink.Messages()[0].text, "复制失败");
        EXPECT_EQ(sink.Messages()[0].caption, "失败");
        EXPECT_EQ(sink.Messages()[0].type, MB_OK);
        // The refused attempt is counted in m_nOpens as well, so refuse 0 expects one close fewer.
        // In the other two cases the failure comes after opening, and the clipboard must still be
        // closed.
        EXPECT_EQ(clipboard.m_nCloses, clipboard.m_nOpens - (refuse == 0 ? 1 : 0)) << "closed when opened";
        EXPECT_FALSE(clipboard.IsOpen());
    }
}

TEST(TableChartBuilderTest, LargeAndOddSelectionsStillDraw)
{
    std::vector<std::vector<std::string>> cells(1001, std::vector<std::string>(101, "7"));
    cells[0][0] = "";
    for (int c = 1; c <= 100; ++c)
        cells[0][c] = std::string(5000, 'h');
    for (int r = 1; r <= 1000; ++r)
        cells[r][0] = "第" + std::to_string(r) + "行";
    auto big = MakeTextTable(cells, {0}, {0});
    TableChartBuilder b;
    Select(b, big.get(), {1, 1, 100, 1000});
    b.m_bShowLegend = true;
    b.m_strTitle = std::string(10000, 't');
    for (const char* kind : {"bar", "pie", "radia", "line"}) {
        b.m_strChartType = kind;
        EXPECT_NE(b.RenderBitmap(0, 0, 530, 400, nullptr), nullptr) << kind;
    }
    // These counts come from the last kind drawn. The builder keeps all 1000 rows as data sets; a
    // limit such as the area chart's ten applies later, in the chart class.
    EXPECT_EQ(b.GetDataSets().GetCount(), 1000);
    EXPECT_EQ(b.GetLabels().size(), 100u);
}

// 显示图例 draws the legend: the series' names stand right of the plot area.
TEST(TableChartBuilderTest, TheLegendIsDrawnRightOfThePlot)
{
    auto sheet = ChartDialogTest::MakeBalanceSheet();
    for (const char* kind : {"bar", "line", "pie"}) {
        TableChartBuilder b;
        Select(b, sheet.get(), {1, 1, 2, 3}, kind);
        // Counts dark pixels right of the plot. The flag must be set before ComputePlotArea,
        // because the legend moves the plot's right edge and with it the column where counting
        // starts. The loop tests image again, as EXPECT_NE reports a null but does not leave the
        // lambda.
        auto inkRight = [&](bool legend) {
            b.m_bShowLegend = legend;
            std::unique_ptr<QImage> image = b.RenderBitmap(0, 0, 530, 400, nullptr);
            EXPECT_NE(image, nullptr);
            int ink = 0;
            const int from = b.ComputePlotArea(530, 400).right + 5;
            for (int y = 0; image && y < image->height(); ++y)
                for (int x = from; x < image->width(); ++x)
                    if (qGray(image->pixel(x, y)) < 128)
                        ++ink;
            return ink;
        };
        // The surplus of 20 keeps a few stray dark pixels from passing as a legend. The two calls
        // may run in either order, since each sets the flag itself.
        EXPECT_GT(inkRight(true), inkRight(false) + 20) << kind;
    }
}

// A query's result marks its heading row but not its name column: the
// names in the selection name the data sets, as a marked column would, and
// the legend shows them; a number column stays data.
TEST(TableChartBuilderTest, ANameColumnInTheSelectionNamesTheDataSets)
{
    // Column 0 is the marked heading column but holds digits only, so it yields empty names;
    // column 1 holds the text but is not marked.
    auto result = MakeTextTable({{"", "单位名称", "营业收入", "营业成本"},
                                 {"1", "第一分公司", "500", "300"},
                                 {"2", "第二分公司", "400", "250"},
                                 {"3", "第三分公司", "-", "120"}},
                                {0}, {0});
    // In the first case heading row 0 is dropped and column 1 is taken out as names, which leaves
    // columns 2 and 3 as values. In the last case column 1 is the whole selection, so it stays as
    // data.
    const struct {
        Selection selection;
        bool seriesInCol;
        std::vector<std::string> names, labels;
    } cases[] = {
        {{1, 0, 3, 3}, false, {"第一分公司", "第二分公司", "第三分公司"}, {"营业收入", "营业成本"}},
        {{1, 0, 3, 3}, true, {"营业收入", "营业成本"}, {"第一分公司", "第二分公司", "第三分公司"}},
        // A column of "-" and numbers is data; the last column never goes.
        {{2, 1, 3, 3}, false, {"", "", ""}, {"营业收入", "营业成本"}},
        {{1, 1, 1, 3}, true, {"单位名称"}, {"", "", ""}},
    };
    for (const auto& c : cases) {
        TableChartBuilder b;
        Select(b, result.get(), c.selection);
        b.m_bSeriesInCol = c.seriesInCol;
        ASSERT_NE(b.BuildChart(0, 0, 530, 400), nullptr);
        EXPECT_EQ(SetNames(b), c.names) << c.selection.firstCol << " " << c.seriesInCol;
        EXPECT_EQ(b.GetLabels(), c.labels) << c.selection.firstCol << " " << c.seriesInCol;
    }
    EXPECT_EQ(IsLabelText("第一分公司"), true);
    // A leading digit, sign or point rules a text out, so "12元" is not a name despite its last
    // character.
    for (const char* number : {"", " ", "12元", "-3", ".5", "+1"})
        EXPECT_FALSE(IsLabelText(number)) << number;
}
