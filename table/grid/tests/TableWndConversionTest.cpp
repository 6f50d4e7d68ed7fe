// The window converts coordinates through one context it keeps; whatever it
// converted before, each conversion and each layout must come out as through
// a context made for that conversion alone.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "platform/gdi/Dc.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"
#include "table/grid/tests/GridTestSupport.h"

namespace {

struct ConversionCase {
    const char* name;
    double xScale;
    double yScale;
    bool rowHeader;
    bool colHeader;
    CSize offset;
    int ppi;  // of the screen the window was last painted on
};

// In order: each case follows the mapping the one before left.
const ConversionCase kConversionCases[] = {
    {"zoom 1", 1.0, 1.0, true, true, CSize(0, 0), 96},
    {"zoom 1.5 with an offset", 1.5, 1.5, true, true, CSize(30, -12), 96},
    // 0.001 x 96 is no pixel: the viewport extent is ignored and stays at
    // the context's own 1 x 1, not at the last mapping's.
    {"zoom too small for a pixel", 0.001, 1.0, true, true, CSize(0, 0), 96},
    {"zoom 0.75 by 2, no headers", 0.75, 2.0, false, false, CSize(0, 0), 96},
    {"only the column headers, 120 dpi", 1.0, 1.0, false, true, CSize(5, 5), 120},
    {"both extents too small, 72 dpi", 0.001, 0.001, true, false, CSize(0, 0), 72},
    {"zoom 3 at 72 dpi", 3.0, 3.0, true, true, CSize(-40, 17), 72},
    {"back to zoom 1 at 96 dpi", 1.0, 1.0, true, true, CSize(0, 0), 96},
};

const std::array<CPoint, 7> kConversionPoints = {CPoint(0, 0), CPoint(1, 1), CPoint(37, -5), CPoint(599, 399),
                                                 CPoint(-120, -85), CPoint(1000, 2000), CPoint(-7, 13)};

// What a window must keep equal to a fresh one's after a bind.
struct ConversionBoundGeometry {
    std::vector<int> info;
    std::vector<int> scroll;
    std::vector<CPoint> screen;
    std::vector<CPoint> logic;
    QImage image;
};

ConversionBoundGeometry ConversionGeometryOf(CTableWnd& wnd)
{
    ConversionBoundGeometry g;
    const TABLE_DRAW_INFO& i = wnd.GetDrawInfo();
    g.info = {i.freezedX, i.freezedY, i.originX,   i.originY,    i.reserved1, i.reserved2,
              i.ppiX,     i.ppiY,     i.lineX,     i.lineY,      i.pageWidth, i.pageHeight};
    for (const CTableWnd::ScrollRange& r : {wnd.GetVScroll(), wnd.GetHScroll()})
        g.scroll.insert(g.scroll.end(), {r.min, r.max, r.pos, r.enabled ? 1 : 0});
    for (const CPoint& p : kConversionPoints) {
        g.screen.push_back(wnd.PtToScreen(p));
        g.logic.push_back(wnd.PtToLogic(p));
    }
    CImageDC dc(600, 400, 96);
    wnd.OnPrepareDC(&dc);
    wnd.OnDraw(&dc, CRect(0, 0, 600, 400));
    g.image = dc.ToImage();
    return g;
}

} // namespace

class ConversionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        GridTest::App();
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(600, 400);
    }
    std::unique_ptr<CTableWnd> MakeWindow()
    {
        auto wnd = std::make_unique<CTableWnd>();
        EXPECT_TRUE(wnd->Create(m_parent.get(), 100));
        wnd->GetWindow()->setGeometry(0, 0, 600, 400);
        return wnd;
    }
    std::unique_ptr<CTable> MakeTable(int rows, int cols)
    {
        auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
        table->OnNewTable(rows, cols, 0, 0);
        return table;
    }

    std::unique_ptr<QWidget> m_parent;
};

TEST_F(ConversionFixture, ConversionsMatchAFreshContextWhateverTheMappingBefore)
{
    auto wnd = MakeWindow();
    auto table = MakeTable(30, 8);
    wnd->SetTable(table.get());
    for (int pass = 0; pass < 2; ++pass) {
        for (const ConversionCase& c : kConversionCases) {
            SCOPED_TRACE(c.name);
            table->SetWndXScale(c.xScale);
            table->SetWndYScale(c.yScale);
            wnd->ShowLeftCol(c.rowHeader);
            wnd->ShowTopRow(c.colHeader);
            wnd->SetDrawingOffset(c.offset);
            CImageDC screen(1, 1, c.ppi);
            wnd->OnPrepareDC(&screen);
            for (const CPoint& p : kConversionPoints) {
                CImageDC fresh(1, 1, wnd->GetDrawInfo().ppiX);
                wnd->OnPrepareDC(&fresh);
                CPoint logical = p;
                fresh.DPtoLP(&logical);
                CPoint device = p;
                fresh.LPtoDP(&device);

                CPoint toLogical = p;
                wnd->Tbl_DPtoLP(&toLogical);
                EXPECT_EQ(toLogical, logical) << p.x << "," << p.y;
                CPoint toDevice = p;
                wnd->Tbl_LPtoDP(&toDevice);
                EXPECT_EQ(toDevice, device) << p.x << "," << p.y;
            }
            EXPECT_EQ(wnd->GetDrawInfo().ppiX, c.ppi);
            EXPECT_EQ(wnd->GetDrawInfo().ppiY, c.ppi);
        }
    }
    wnd.reset();
}

// One window bound in turn to tables of other sizes, frozen panes, zooms and
// scroll positions, and to an empty one, lays each out as a window bound to
// it alone.
TEST_F(ConversionFixture, ABoundWindowLaysOutAsAFreshWindow)
{
    std::vector<std::unique_ptr<CTable>> tables;
    tables.push_back(MakeTable(20, 6));
    tables.push_back(MakeTable(500, 30));
    tables.back()->m_FocusCell = CPoint(2, 3);  // freezes columns 0-1 and rows 0-2
    tables.back()->FreezeTableHead();
    tables.back()->SetWndXScale(1.5);
    tables.back()->SetWndYScale(1.25);
    tables.back()->m_ScrollOrigin = CPoint(4, 40);
    tables.push_back(MakeTable(0, 0));
    tables.push_back(MakeTable(4, 0));  // rows without a column
    ASSERT_EQ(tables.back()->GetRowCount(), 4);
    ASSERT_EQ(tables.back()->GetColumnCount(), 0);
    tables.push_back(MakeTable(3, 2));
    tables.back()->SetWndXScale(0.001);  // a zoom of no pixel
    tables.back()->SetRowHeight(1, 400);
    tables.back()->SetColWidth(0, 900);
    tables.push_back(MakeTable(200, 12));
    tables.back()->m_ScrollOrigin = CPoint(11, 199);
    tables.back()->m_nRowHeaderWidth = 0;

    auto bound = MakeWindow();
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t t = 0; t < tables.size(); ++t) {
            SCOPED_TRACE(t);
            bound->SetTable(tables[t].get());
            bound->InitForDisp();
            const ConversionBoundGeometry reused = ConversionGeometryOf(*bound);

            auto fresh = MakeWindow();
            fresh->SetTable(tables[t].get());
            fresh->InitForDisp();
            const ConversionBoundGeometry expected = ConversionGeometryOf(*fresh);
            fresh.reset();

            EXPECT_EQ(reused.info, expected.info);
            EXPECT_EQ(reused.scroll, expected.scroll);
            EXPECT_EQ(reused.screen, expected.screen);
            EXPECT_EQ(reused.logic, expected.logic);
            EXPECT_TRUE(reused.image == expected.image);
        }
    }
    bound.reset();
}
