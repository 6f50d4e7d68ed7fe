#include "table/Table.h"

#include <gtest/gtest.h>

#include "platform/gdi/Dc.h"
#include "platform/gdi/PdfDc.h"
#include "table/CellStyle.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/TextWidthMemo.h"
#include "table/CellRenderer.h"
#include "table/print/AffineTransform.h"
#include "table/tests/PrintTestSupport.h"

namespace {

using PrintTest::SizedTable;

TEST(TableGeometry, OffsetsSkipHiddenRowsAndColumns)
{
    auto table = SizedTable({100, 200, 300}, {10, 20, 30});
    table->SetShowHiddenRowCol(false);
    table->SetColHidden(1, true);
    table->SetRowHidden(0, true);
    EXPECT_EQ(table->GetHDisOfCol(2), 100);
    EXPECT_EQ(table->GetTotalWidth(), 400);
    EXPECT_EQ(table->GetVDisOfRow(2), 20);
    EXPECT_EQ(table->GetTotalHeight(), 50);
    EXPECT_EQ(table->GetHDisOfCol(99), 100);  // clamped to the last column
    EXPECT_EQ(table->GetHDisOfCol(-4), 0);
    table->SetShowHiddenRowCol(true);
    EXPECT_EQ(table->GetHDisOfCol(2), 300);
    EXPECT_EQ(table->GetRectOnCells(CRect(1, 1, 2, 2)), CRect(100, 10, 600, 60));
    EXPECT_EQ(table->GetRectOnCell(CPoint(2, 0)), CRect(300, 0, 600, 10));
}

TEST(TableGeometry, FloatRowsRepeatTheTemplateHeight)
{
    auto table = SizedTable({100}, {10, 20, 30, 40});
    table->SetFloatTemplateRow(1, true);
    TableTest::FloatModel model(*table, {{1, 3}});
    table->SetTableModel(&model);
    table->SetDesignMode(false);
    // Rows: 0, template 1, three float rows 2 to 4, then physical 2 and 3.
    EXPECT_EQ(table->GetVDisOfRow(5), table->GetVDisOfRow(1) + 4 * 20);
    EXPECT_EQ(table->GetVDisOfRow(3), 10 + 2 * 20);
    EXPECT_EQ(table->GetTotalHeight(), 10 + 4 * 20 + 30 + 40);
    table->SetTableModel(nullptr);
}

// A model of a multi-row float layout: the design rows, then each record as
// a repeat of the band, then the design rows after the band.
class BandModel : public TableTest::FloatModel {
public:
    BandModel(const CTable& table, std::vector<std::pair<int, int>> rows, int records)
        : FloatModel(table, {}), m_band(std::move(rows)), m_nRecords(records)
    {
    }
    int GetRowCount() const override { return static_cast<int>(m_band.size()); }
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override
    {
        phyRow = m_band.at(static_cast<std::size_t>(row)).first;
        floatIndex = m_band.at(static_cast<std::size_t>(row)).second;
    }
    int GetFloatRowCount(int) const override { return m_nRecords; }

private:
    std::vector<std::pair<int, int>> m_band;
    int m_nRecords;
};

TEST(TableGeometry, MultiRowFloatPlacesDesignRowsAroundTheRepeatedBand)
{
    auto table = SizedTable({100}, {10, 20, 30, 40, 50});
    Properties layout;
    layout.SetBool("MultiRowFloat", true);
    layout.SetInt("StartFloatRow", 1);
    layout.SetInt("FloatRowDown", 2);
    table->SetProperties(layout);
    // Design rows 0 to 2 (the band is 1 and 2), two records of the band, then
    // design rows 3 and 4; a row of the design has float index 0.
    BandModel model(*table, {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 2}, {1, 3}, {2, 4}, {3, 0}, {4, 0}}, 2);
    table->SetTableModel(&model);
    table->SetDesignMode(false);
    const int tops[] = {0, 10, 30, 60, 80, 110, 130, 60 + 2 * 20 + 2 * 30, 200};
    for (int row = 0; row < 9; ++row)
        EXPECT_EQ(table->GetVDisOfRow(row), tops[row]) << row;
    table->SetTableModel(nullptr);
}

TEST(TableGeometry, PointsFindRowsColumnsAndBorders)
{
    auto table = SizedTable({100, 100, 100}, {50, 50, 50});
    struct Case {
        int y;
        int on;  // OnWhichRow
        int at;  // AtWhichRow
    } cases[] = {
        {50, 0, 1}, {64, 0, 1}, {36, 0, 0}, {65, -1, 1}, {35, -1, 0}, {86, 1, 1}, {149, 2, 2}, {150, 2, -1},
        {200, -1, -1}, {-20, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table->OnWhichRow(CPoint(0, c.y)), c.on) << c.y;
        EXPECT_EQ(table->AtWhichRow(c.y), c.at) << c.y;
    }
    EXPECT_EQ(table->OnWhichCol(CPoint(114, 0)), 0);
    EXPECT_EQ(table->OnWhichCol(CPoint(115, 0)), -1);
    EXPECT_EQ(table->CellAtPoint(CPoint(1000, 60)), CPoint(2, 1));  // right of the grid: last column
    table->CreateMergedArea(CRect(0, 0, 1, 1));
    EXPECT_EQ(table->CellAtPoint(CPoint(150, 60)), CPoint(0, 0));
    EXPECT_EQ(table->GetRectOnBox(CPoint(1, 1)), CRect(0, 0, 200, 100));
    CRect rect(150, 60, 250, 140);
    EXPECT_EQ(table->GetCellsOnRect(rect), CRect(1, 1, 2, 2));
}

TEST(TableGeometry, FitSizesMeasureTheCellTexts)
{
    auto table = SizedTable({100, 100, 100}, {50, 50});
    CImageDC dc(100, 100);
    table->CreateMergedArea(CRect(0, 0, 1, 0));
    table->CreateMergedArea(CRect(0, 1, 1, 1));
    table->SetCellValue(0, 0, "很长的文字很长的文字");
    EXPECT_EQ(table->GetFitWidth(0, &dc), 40);  // owners spanning columns measure nothing
    table->SetCellValue(0, 2, "很长的文字");
    const int width = table->GetFitWidth(2, &dc);
    EXPECT_EQ(width, 40 + table->GetCell(0, 2).GetExtent(&dc).cx);
    EXPECT_GT(width, 40);
    table->SetCellValue(1, 2, "a//b");
    EXPECT_EQ(table->GetCell(1, 2).GetExtent(&dc).cx, 0);
    EXPECT_EQ(table->GetFitWidth(3, &dc), 0);
    EXPECT_EQ(table->GetFitWidth(-1, &dc), 0);
    EXPECT_GT(table->GetFitHeight(0, &dc), 40);
    EXPECT_EQ(table->GetFitHeight(9, &dc), 0);
}

// A fit through a memo kept between runs gives the direct fit's width: for
// numbers as shown, split texts, owners spanning columns, kerned Latin, a
// second font in the column; then from the memo alone, after a text grows,
// and on a printing context, whose faces differ.
TEST(TableGeometry, FitThroughAMemoEqualsTheDirectFit)
{
    auto table = SizedTable({100, 100, 100, 100}, {50, 50, 50, 50, 50});
    const char* texts[4][5] = {
        {"AVATAR To", "很长的文字", "a//b", "fi ffi ", "100009"},
        {"1234567.891", "-0.5", "", "12", "abc"},
        {"第一分公司", "第一分公司", "单位12", "W.A.V.", "x"},
        {"被合并的很长的文字", "", "", "", ""},
    };
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 5; ++r)
            table->SetCellValue(r, c, texts[c][r]);
    Properties numeric;
    numeric.SetString(ZelkorTable::CommandCellsProperty::PROP_dataType, "numeric");
    numeric.SetString(ZelkorTable::CommandCellsProperty::PROP_floatCount, "2");
    numeric.SetString(ZelkorTable::CommandCellsProperty::PROP_thousandMark, "true");
    table->Execute(new ZelkorTable::CommandCellsProperty(table.get(), CRect(1, 0, 1, 4), numeric, nullptr));
    LOGFONTA big;
    ZelkorTable::CellStyle::GetDefaultLogFont(&big);
    big.lfHeight = 14;
    big.lfWeight = FW_BOLD;
    Properties none;
    table->Execute(new ZelkorTable::CommandCellsProperty(table.get(), CRect(2, 3, 2, 4), none, &big));
    table->CreateMergedArea(CRect(3, 0, 3, 1));
    table->ClearCommandQueue();

    CImageDC dc(100, 100);
    ZelkorTable::TextWidthMemo memo;
    std::size_t measured = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(table->GetFitWidth(c, &dc, memo), table->GetFitWidth(c, &dc)) << "column " << c << " pass " << pass;
        if (pass == 0)
            measured = memo.GetCount();
    }
    // Each distinct text of a font once, the second pass from the memo.
    EXPECT_EQ(memo.GetCount(), measured);
    EXPECT_LT(measured, 16u);
    EXPECT_GT(table->GetFitWidth(1, &dc, memo), 40);
    table->SetCellValue(2, 2, "单位12单位12单位12");
    EXPECT_EQ(table->GetFitWidth(2, &dc, memo), table->GetFitWidth(2, &dc));
    // A number fitted again is formatted again once its own text or its
    // format changed: another number, one that shows as the last did, more
    // decimals without thousands marks.
    table->SetCellValue(1, 1, "-98765432.1");
    EXPECT_EQ(table->GetFitWidth(1, &dc, memo), table->GetFitWidth(1, &dc));
    table->SetCellValue(1, 1, "-98765432.10");
    EXPECT_EQ(table->GetFitWidth(1, &dc, memo), table->GetFitWidth(1, &dc));
    Properties moreDecimals;
    moreDecimals.SetString(ZelkorTable::CommandCellsProperty::PROP_floatCount, "6");
    moreDecimals.SetString(ZelkorTable::CommandCellsProperty::PROP_thousandMark, "false");
    table->Execute(new ZelkorTable::CommandCellsProperty(table.get(), CRect(1, 0, 1, 4), moreDecimals, nullptr));
    EXPECT_EQ(table->GetFitWidth(1, &dc, memo), table->GetFitWidth(1, &dc));
    table->SetCellValue(1, 1, "");
    EXPECT_EQ(table->GetFitWidth(1, &dc, memo), table->GetFitWidth(1, &dc));

    CPdfDC printer("", 9, 1);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(table->GetFitWidth(c, &printer, memo), table->GetFitWidth(c, &printer)) << "column " << c;
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(table->GetFitWidth(c, &dc, memo), table->GetFitWidth(c, &dc)) << "back on the screen, column " << c;
    EXPECT_EQ(table->GetFitWidth(4, &dc, memo), 0);
    EXPECT_EQ(table->GetFitWidth(0, nullptr, memo), 0);
}

// The cells' default font, and a bold one of another height.
struct TwoFonts {
    LOGFONTA plain;
    LOGFONTA bold;
};
TwoFonts PlainAndBoldFonts()
{
    TwoFonts fonts;
    ZelkorTable::CellStyle::GetDefaultLogFont(&fonts.plain);
    fonts.bold = fonts.plain;
    fonts.bold.lfWeight = FW_BOLD;
    fonts.bold.lfHeight = 16;
    return fonts;
}

// A row's width comes from its last text only while both its text and its
// font are those it was last asked with, on the same kind of context: a
// fresh memo measures every step again and must agree.
TEST(TableGeometry, MemoRowsAnswerOnlyForTheirLastTextAndFont)
{
    auto [plain, bold] = PlainAndBoldFonts();
    CImageDC screen(100, 100);
    CPdfDC printer("", 9, 1);
    struct Step {
        CDC* dc;
        int column, row;
        const LOGFONTA* font;
        const char* text;
    } steps[] = {
        {&screen, 0, 0, &plain, "第一分公司"},
        {&screen, 0, 1, &plain, "100009"},
        {&screen, 0, 0, &plain, "第一分公司"},  // the row's last text
        {&screen, 0, 0, &bold, "第一分公司"},   // the same text in another font
        {&screen, 0, 1, &plain, "W.A.V."},      // the row's text changed
        {&screen, 1, 1, &plain, "100009"},      // another column's row
        {&screen, 0, 1, &plain, "100009"},      // back to a text measured before
        {&printer, 0, 0, &bold, "第一分公司"},  // a printing context after the screen
        {&screen, 0, 0, &bold, "第一分公司"},
        {&screen, -1, 7, &plain, "abc"},        // no row to keep
        {&screen, 3, 200000, &plain, "abc"},    // past the memo's bound
    };
    ZelkorTable::TextWidthMemo memo;
    int i = 0;
    for (const Step& s : steps) {
        ZelkorTable::TextWidthMemo fresh;
        EXPECT_EQ(memo.RowWidth(s.dc, *s.font, s.text, s.column, s.row), fresh.Width(s.dc, *s.font, s.text))
            << "step " << i;
        ++i;
    }
    EXPECT_EQ(memo.RowWidth(nullptr, plain, "abc", 0, 0), 0);
}

// A column's fit trusts a font met again at the same address: it must still
// see a font of another address with other content, the same content at
// another address, a memo that started over and was asked again between two
// rows, and a font changed in place between two fits.
TEST(TableGeometry, ColumnFitFindsEachRowsFontAgain)
{
    auto [plain, bold] = PlainAndBoldFonts();
    LOGFONTA big = plain;
    big.lfHeight = 24;
    LOGFONTA plainAgain = plain;
    CImageDC screen(100, 100);
    auto fresh = [&](const LOGFONTA& font, const char* text) {
        ZelkorTable::TextWidthMemo none;
        return none.Width(&screen, font, text);
    };
    ZelkorTable::TextWidthMemo memo;
    {
        ZelkorTable::TextWidthMemo::ColumnFit fit(memo, screen, 0);
        struct Step {
            const LOGFONTA* font;
            int row;
            const char* text;
        } steps[] = {
            {&plain, 0, "第一分公司"}, {&plain, 1, "100009"}, {&bold, 2, "第一分公司"},
            {&plainAgain, 3, "第一分公司"}, {&bold, 0, "第一分公司"},
        };
        int i = 0;
        for (const Step& s : steps) {
            EXPECT_EQ(fit.RowWidth(*s.font, s.text, s.row), fresh(*s.font, s.text)) << "step " << i;
            ++i;
        }
        // Started over, the memo numbers its fonts anew: the bold entry the
        // fit found before is now another font's, whose width row 2 holds.
        memo.Clear();
        EXPECT_EQ(memo.RowWidth(&screen, plain, "x", 0, 9), fresh(plain, "x"));
        EXPECT_EQ(memo.RowWidth(&screen, big, "第一分公司", 0, 2), fresh(big, "第一分公司"));
        EXPECT_EQ(fit.RowWidth(bold, "第一分公司", 2), fresh(bold, "第一分公司"));
        EXPECT_NE(fresh(big, "第一分公司"), fresh(bold, "第一分公司"));
    }
    // The same object, bold now, in the next fit of the column.
    plain = bold;
    ZelkorTable::TextWidthMemo::ColumnFit next(memo, screen, 0);
    EXPECT_EQ(next.RowWidth(plain, "100009", 1), fresh(bold, "100009"));
    EXPECT_EQ(next.RowWidth(plainAgain, "100009", 1), fresh(plainAgain, "100009"));
    EXPECT_NE(fresh(bold, "100009"), fresh(plainAgain, "100009"));
}

// Writes down which cells are drawn into which rectangles.
class RecordingRenderer : public ZelkorTable::CellRenderer, public ZelkorTable::CellRendererFactory {
public:
    void Draw(const CTable*, int row, int col, CRect rect, CDC*, bool printing) override
    {
        m_calls.push_back({row, col, rect, printing});
    }
    CellRenderer* GetCellRenderer(const CTable*, int, int) override { return this; }
    struct Call {
        int row;
        int col;
        CRect rect;
        bool printing;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> m_calls;
};

TEST(TableGeometry, PrintCellsDrawsEachOwnerOnceScaledAndOffset)
{
    auto table = SizedTable({100, 100, 100}, {50, 50, 50});
    table->CreateMergedArea(CRect(0, 0, 1, 1));
    auto* recorder = new RecordingRenderer;
    table->SetCellRendererFactory(recorder);
    CImageDC dc(1000, 1000);
    const AffineTransform half(0.5, 2.0);
    const CRect printed = table->PrintCells(CSize(100, 0), &half, CRect(2, 2, 1, 0), &dc);  // reversed range
    EXPECT_EQ(printed, CRect(0, 0, 100, 300));
    const std::vector<RecordingRenderer::Call> expected{
        {0, 0, CRect(0, 0, 50, 200), true},     // the merge cut to the range's column 1
        {0, 2, CRect(50, 0, 100, 100), true},
        {1, 2, CRect(50, 100, 100, 200), true},
        {2, 1, CRect(0, 200, 50, 300), true},
        {2, 2, CRect(50, 200, 100, 300), true},
    };
    EXPECT_EQ(recorder->m_calls, expected);

    // Only what the clip reaches is drawn; ranges beyond the grid are cut.
    recorder->m_calls.clear();
    dc.IntersectClipRect(CRect(0, 0, 40, 90));
    table->PrintCells(CSize(0, 0), nullptr, CRect(-5, -5, 50, 50), &dc);
    ASSERT_EQ(recorder->m_calls.size(), 1u);  // column 0, rows 0 and 1: the merge alone
    EXPECT_EQ(recorder->m_calls[0].rect, CRect(0, 0, 200, 100));

    table->SetCellRendererFactory(nullptr);
    EXPECT_EQ(table->PrintCells(CSize(), nullptr, CRect(0, 0, 0, 0), &dc), CRect(0, 0, 100, 50));
}

} // namespace
