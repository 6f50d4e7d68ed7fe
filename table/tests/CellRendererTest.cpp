/*
 * Draws single cells through DefaultCellRenderer into image device contexts and judges the result
 * by its pixels: background colours, the size and place of the ink, diagonals and borders. The
 * fixture holds a one-cell table; a test may give the cell a style, Paint stores a text and draws
 * it, and then Ink, Dark or GetPixel read the picture. The expected sizes mostly come from other
 * pictures drawn in the same test, not from fixed font measures. The draw mode is a static of
 * CCell shared by the whole program, so the fixture saves it before a test and puts it back
 * afterwards.
 */
#include "table/CellRenderer.h"

#include <gtest/gtest.h>

#include "platform/gdi/Dc.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/StyleManager.h"
#include "table/tests/PrintTestSupport.h"

namespace {

using ZelkorTable::CommandCellsProperty;

// Every row is an "isLKX" row of the given level.
class LkxModel : public TableTest::FloatModel {
public:
    LkxModel(const CTable& table, std::string level) : FloatModel(table, {}), m_level(std::move(level)) {}
    // The row number is ignored. Comparing through a std::string compares characters, not
    // pointers, and needs a name that is not null. Names other than the two known ones answer with
    // an empty string.
    std::string GetRowProperty(int, const char* name) const override
    {
        const std::string key = name;
        return key == "isLKX" ? "true" : key == "lks.level" ? m_level : std::string();
    }
    std::string m_level;
};

// One cell of the given style keys, drawn at (100, 100) - (700, 400).
class RendererFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new table drops the style, flags and text of the one before, which lets
        // BackgroundColours call SetUp again for each of its cases.
        m_table = TableTest::MakeTable(1, 1);
        m_oldMode = CCell::m_nDrawMode;
    }
    void TearDown() override { CCell::m_nDrawMode = m_oldMode; }

    // Replaces the style of the only cell. The new style is made from the cell's current one by
    // the table's own manager; the null last argument is where a font would go, as in
    // HugeFontsAndTinyCellsDrawWithoutHarm.
    void Style(std::map<std::string, std::string> keys)
    {
        Properties bag;
        for (const auto& [key, value] : keys)
            bag.SetString(key, value.c_str());
        m_table->GetCell(0, 0).SetStyle(m_table->GetStyleManager()->NewStyle(m_table->GetCell(0, 0).GetStyle(), bag, nullptr));
    }
    // The text is stored in the cell before drawing and stays there afterwards. The renderer lives
    // for one call, so nothing it might hold passes from one picture to the next.
    void Paint(CImageDC& dc, bool printing, const std::string& text)
    {
        m_table->SetCellValue(0, 0, text.c_str());
        ZelkorTable::DefaultCellRenderer renderer;
        renderer.Draw(m_table.get(), 0, 0, kRect, &dc, printing);
    }
    // The three channels are added up: white is 765 and black 0, so greys up to 99 a channel (297)
    // count as ink. Strong single colours do too, such as RGB(0, 0, 200), so the test only makes
    // sense on a light background.
    static bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 300; }
    // Ink within two pixels of the point (thin lines land a pixel off).
    static bool DarkNear(const CImageDC& dc, int x, int y)
    {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                if (Dark(dc.GetPixel(x + dx, y + dy)))
                    return true;
            }
        }
        return false;
    }
    // The ink's bounding box inside the text area (the cell less 15 a side).
    static CRect Ink(const CImageDC& dc)
    {
        // The box starts inside out, so the first dark pixel sets all four sides. With no ink at
        // all right stays -1, which is how a caller recognises an empty picture.
        CRect box(100000, 100000, -1, -1);
        // One pixel further in than the 15 of the margin: rows 116 to 383 and columns 116 to 683.
        // The sides found are the last dark pixels themselves, so Width and Height are one less
        // than the number of pixels covered.
        for (int y = kRect.top + 16; y < kRect.bottom - 16; ++y) {
            for (int x = kRect.left + 16; x < kRect.right - 16; ++x) {
                if (Dark(dc.GetPixel(x, y))) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        }
        return box;
    }

    // 600 by 300, which leaves a text area of 570 by 270 from (115, 115) to (685, 385).
    static constexpr CRect kRect{100, 100, 700, 400};
    std::unique_ptr<CTable> m_table;
    int m_oldMode = 0;
};

TEST_F(RendererFixture, BackgroundColours)
{
    const COLORREF blue = RGB(0, 0, 200);
    struct Case {
        const char* what;
        int mode;
        bool printing;
        COLORREF expected;
    } cases[] = {
        {"template", 0, false, RGB(255, 255, 128)},
        {"audit", 0, false, RGB(255, 0, 0)},
        {"reason", 0, false, RGB(255, 128, 128)},
        {"lkx2", 0, false, RGB(200, 220, 220)},
        {"lkx9", 0, false, RGB(200, 190, 190)},
        {"audit", 0, true, RGB(255, 255, 255)},  // printing: white
        {"audit", 2, true, blue},                // unless draw mode 2: the cell's own colour
        {"plain", 0, false, blue},
        {"plain", 1, false, RGB(255, 120, 255)},  // colour by type: a stored number
    };
    for (const Case& c : cases) {
        // Runs once more for each case, on top of the call by the test framework. It has to come
        // before the mode is changed, or the case's mode would be saved as the old one; the
        // TearDown at the end of the loop restores it for the next round.
        SetUp();
        // Colours are stored as decimal text: RGB(0, 0, 200) is 200 * 65536, so "13107200".
        Style({{CommandCellsProperty::PROP_bgcolor, std::to_string(blue)}, {CommandCellsProperty::PROP_dataType, "numeric"}});
        CCell::m_nDrawMode = c.mode;
        const std::string what = c.what;
        // Declared outside the branch because the table is given a bare pointer and the model must
        // still exist when Paint runs.
        std::unique_ptr<LkxModel> model;
        if (what == "template")
            m_table->SetFloatTemplateRow(0, true);
        if (what == "audit")
            m_table->GetCell(0, 0).SetAuditErrorFlag(1);
        if (what == "reason")
            m_table->GetCell(0, 0).SetAuditErrorFlag(2);
        // A prefix test; the rest of the name is the level, so "lkx9" gives "9".
        if (what.rfind("lkx", 0) == 0) {
            model = std::make_unique<LkxModel>(*m_table, what.substr(3));
            m_table->SetTableModel(model.get());
        }
        CImageDC dc(800, 500);
        Paint(dc, c.printing, "");
        // Eight pixels in from the corner is past the border line and still within the 15 pixel
        // margin, so neither lines nor text can colour the sample.
        EXPECT_EQ(dc.GetPixel(kRect.left + 8, kRect.top + 8), c.expected) << c.what << " mode " << c.mode;
        // The table outlives the model, which is destroyed at the end of this round, so the
        // pointer is taken back first.
        m_table->SetTableModel(nullptr);
        TearDown();
    }
}

TEST_F(RendererFixture, OverflowingNumbersShrinkToTheLeastSizeThenShowHashes)
{
    Style({{CommandCellsProperty::PROP_dataType, "numeric"}, {CommandCellsProperty::PROP_fillCell, "false"}});
    CImageDC hashes(800, 500);
    LogFont font = m_table->GetCell(0, 0).GetFont();
    // The reference picture is drawn by hand at five times the height of the cell's font, in the
    // same text area and vertical alignment that the renderer's hashes are compared with.
    font.lfHeight *= 5;
    hashes.SelectObject(CFont(font));
    CRect textRect = kRect;
    textRect.DeflateRect(15, 15);
    hashes.DrawText(std::string(255, '#'), textRect, DT_SINGLELINE | m_table->GetCell(0, 0).GetVertAlign());
    CImageDC fitting(800, 500);
    Paint(fitting, false, "12");  // the natural height of the digits

    // A number of 40 digits needs far more than 80 % of its font would
    // give: "#"s on screen and in print alike, never a four-pixel number.
    const std::string number = "1234567890123456789012345678901234567890";
    for (bool printing : {false, true}) {
        CImageDC dc(800, 500);
        Paint(dc, printing, number);
        EXPECT_EQ(Ink(dc), Ink(hashes)) << printing;
    }

    // One a little too wide prints at a narrower font, not below 80 %.
    CImageDC wide(4000, 500);
    m_table->SetCellValue(0, 0, "123456789012");
    ZelkorTable::DefaultCellRenderer().Draw(m_table.get(), 0, 0, CRect(100, 100, 3000, 400), &wide, false);
    const int natural = Ink(wide).Width();
    ASSERT_GT(natural, 0);
    // Nine tenths of the natural width plus the two margins of 15. With a natural width of 200 the
    // cell is 210 wide and leaves 180 for the text, a shrink that stays above the 80 % limit.
    const int width = static_cast<int>(natural * 0.9) + 30;
    CImageDC printed(800, 500);
    m_table->SetCellValue(0, 0, "123456789012");
    ZelkorTable::DefaultCellRenderer().Draw(m_table.get(), 0, 0, CRect(100, 100, 100 + width, 400), &printed, true);
    // The same search as Ink, written out because Ink is tied to kRect and this cell has another
    // right edge.
    CRect narrow(100000, 100000, -1, -1);
    for (int y = 0; y < 500; ++y)
        for (int x = 116; x < 100 + width - 16; ++x)
            if (Dark(printed.GetPixel(x, y)) && y > 116 && y < 384) {
                narrow.left = std::min(narrow.left, x);
                narrow.top = std::min(narrow.top, y);
                narrow.right = std::max(narrow.right, x);
                narrow.bottom = std::max(narrow.bottom, y);
            }
    EXPECT_LT(narrow.Height(), Ink(fitting).Height());
    // The two pixels allow for rounding of glyph heights: a natural height of 40 lets the shrunken
    // one go down to 30.
    EXPECT_GE(narrow.Height(), Ink(fitting).Height() * 0.8 - 2);

    // A zero draws no text unless the cell shows zeros.
    CImageDC zero(800, 500);
    Paint(zero, false, "0");
    // Ink leaves right at -1 when it finds nothing dark.
    EXPECT_LT(Ink(zero).right, 0);
}

TEST_F(RendererFixture, TextShrinksToEightyPercentAndThenWraps)
{
    // Names of a narrow column: the text in full, at 80 % and over lines.
    CImageDC one(800, 500);
    Paint(one, false, "第一");
    const int full = Ink(one).Height();
    // The limits below allow three pixels of slack, which would leave little to check if the
    // glyphs were tiny.
    ASSERT_GT(full, 8);
    struct Case {
        const char* text;
        bool wraps;
    } cases[] = {
        {"第一分公司第一分公司第一", false},  // about 90 % of the width it needs: a smaller font
        {"第一分公司第一分公司第一分公司第一分公司第一分公司", true},
    };
    for (const Case& c : cases) {
        CImageDC dc(800, 500);
        Paint(dc, false, c.text);
        const CRect ink = Ink(dc);
        ASSERT_GT(ink.Width(), 0) << c.text;
        if (c.wraps) {
            // Half as much again as one line: with a full height of 40 the ink must be taller than
            // 60, which a single line cannot reach.
            EXPECT_GT(ink.Height(), full * 3 / 2) << "more than one line";
        } else {
            EXPECT_LT(ink.Height(), full) << c.text;
        }
        // Never drawn at a glyph height below 80 % of the font's.
        int tallest = 0;
        for (int x = ink.left; x <= ink.right; ++x) {
            int top = -1, bottom = -1;
            for (int y = ink.top; y <= std::min(ink.bottom, ink.top + full * 2); ++y)
                if (Dark(dc.GetPixel(x, y))) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            tallest = std::max(tallest, top < 0 ? 0 : bottom - top);
        }
        EXPECT_GE(tallest, full * 0.8 - 3) << c.text;
    }

    // A row with room for one line only: the line at 80 %, cut at the edge.
    CImageDC low(800, 500);
    m_table->SetCellValue(0, 0, cases[1].text);
    // The cell is only 100 high, so its text area is 70 high and the ink is searched in rows 116
    // to 183.
    ZelkorTable::DefaultCellRenderer().Draw(m_table.get(), 0, 0, CRect(100, 100, 700, 200), &low, false);
    CRect cut(100000, 100000, -1, -1);
    for (int y = 116; y < 184; ++y)
        for (int x = 116; x < 684; ++x)
            if (Dark(low.GetPixel(x, y))) {
                cut.left = std::min(cut.left, x);
                cut.top = std::min(cut.top, y);
                cut.right = std::max(cut.right, x);
                cut.bottom = std::max(cut.bottom, y);
            }
    EXPECT_GE(cut.Height(), full * 0.8 - 3);
    EXPECT_LT(cut.Height(), full * 3 / 2) << "one line";
    EXPECT_GT(cut.right, 684 - 40) << "as far as the cell goes";
}

TEST_F(RendererFixture, SplitTextDrawsOneDiagonal)
{
    CRect t = kRect;
    t.DeflateRect(15, 15);
    // The middle of the text area, (400, 250). A diagonal from corner to corner passes here
    // whichever way it runs, and crosses this column nowhere else.
    const CPoint middle((t.left + t.right) / 2, (t.top + t.bottom) / 2);
    CImageDC split(800, 500);
    Paint(split, false, "a//b");
    EXPECT_TRUE(DarkNear(split, middle.x, middle.y));
    EXPECT_FALSE(DarkNear(split, middle.x, t.top + 30));     // no second line above it
    EXPECT_FALSE(DarkNear(split, middle.x, t.bottom - 30));

    CImageDC plain(800, 500);
    Paint(plain, false, "//ab");  // a leading separator: ordinary text
    EXPECT_FALSE(DarkNear(plain, middle.x, middle.y));

    CImageDC three(1200, 500);
    Paint(three, false, "x//y//z");  // wider than tall: the first line ends on the right edge
    // The first line's far end: 2A / width down the right edge, A = area / 3.
    EXPECT_TRUE(DarkNear(three, t.right - 3, t.top + static_cast<int>(2 * (t.Width() * t.Height() / 3.0f) / t.Width())));
}

TEST_F(RendererFixture, BordersPrintAtLeastFiveUnitsWide)
{
    Style({{CommandCellsProperty::PROP_leftBorderWidth, "0"}});
    CImageDC screen(800, 500);
    Paint(screen, false, "");
    CImageDC printed(800, 500);
    Paint(printed, true, "");
    // A line five wide centred on x = 100 covers 98 to 102, so both samples are dark in print,
    // while the screen line does not reach 98.
    EXPECT_TRUE(Dark(printed.GetPixel(kRect.left - 2, 250)));
    EXPECT_TRUE(Dark(printed.GetPixel(kRect.left + 1, 250)));
    EXPECT_FALSE(Dark(screen.GetPixel(kRect.left - 2, 250)));
    // Indexes -1 and 4 still yield a pen, of width 5, where index 3 yields 20.
    EXPECT_EQ(CCell::m_FixedPen[-1].GetLogPen().lopnWidth.x, 5);
    EXPECT_EQ(CCell::m_FixedPen[3].GetLogPen().lopnWidth.x, 20);
    EXPECT_EQ(CCell::m_FixedPen[4].GetLogPen().lopnWidth.x, 5);
}

TEST_F(RendererFixture, SkipsCoveredCellsEmptyRectanglesAndMissingCells)
{
    ZelkorTable::DefaultCellRenderer renderer;
    CImageDC dc(800, 500);
    // A rectangle without width, a cell outside the table, no table and no device context: each
    // call must return without drawing, so the middle of kRect is still white at the end.
    renderer.Draw(m_table.get(), 0, 0, CRect(100, 100, 100, 400), &dc, false);
    renderer.Draw(m_table.get(), 5, 5, kRect, &dc, false);
    renderer.Draw(nullptr, 0, 0, kRect, &dc, false);
    renderer.Draw(m_table.get(), 0, 0, kRect, nullptr, false);
    EXPECT_EQ(dc.GetPixel(400, 250), RGB(255, 255, 255));
}

} // namespace

namespace {

TEST(CellRendererBadInput, HugeFontsAndTinyCellsDrawWithoutHarm)
{
    auto table = TableTest::MakeTable(1, 1);
    Properties bag;
    bag.SetString(ZelkorTable::CommandCellsProperty::PROP_dataType, "numeric");
    LogFont font = table->GetCell(0, 0).GetFont();
    // Close to the largest 32-bit value, 2147483647, so even doubling it in int arithmetic would
    // overflow.
    font.lfHeight = 2000000000;
    table->GetCell(0, 0).SetStyle(table->GetStyleManager()->NewStyle(table->GetCell(0, 0).GetStyle(), bag, &font));
    table->SetCellValue(0, 0, "12345");
    ZelkorTable::DefaultCellRenderer renderer;
    CImageDC dc(50, 50);
    renderer.Draw(table.get(), 0, 0, CRect(0, 0, 40, 40), &dc, true);
    renderer.Draw(table.get(), 0, 0, CRect(0, 0, 3, 3), &dc, false);   // smaller than its margins
    renderer.Draw(table.get(), 0, 0, CRect(40, 40, 0, 0), &dc, true);  // inverted
    // Measuring uses the same huge font; a width that wrapped round would show up as negative.
    EXPECT_GE(table->GetCell(0, 0).GetExtent(&dc).cx, 0);
}

} // namespace
