/*
 * Checks the print layout: its page lines, its drawing objects and the table object that stands
 * for the table on the page. Edits to a table move the page lines, and a change of page size
 * scales the objects by the measures chosen in CDrawBase::m_sizeOption. Objects bound to the table
 * keep a distance to it, which has to be calculated before the table object moves and applied
 * afterwards. Objects are created with new and handed to the layout by Add; Remove gives them back
 * to the caller. Copies of a layout or a table get their own clones with owners set anew.
 */
#include "table/print/TablePrintSetup.h"

#include <gtest/gtest.h>

#include "platform/gdi/Dc.h"
#include "table/Command.h"
#include "table/Table.h"
#include "table/print/DrawPoly.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawTable.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrinter.h"
#include "table/tests/PrintTestSupport.h"

namespace {

using TableTest::MakeTable;

// Drops the row lines, so that tests can compare the columns alone.
std::vector<int> LayoutColLines(const CTablePrintSetup& layout)
{
    std::vector<int> cols, rows;
    layout.GetPageLines(cols, rows);
    return cols;
}

// The table object exists from the start and already names the layout as its owner.
TEST(PrintLayout, FreshLayoutHoldsTheDefaults)
{
    CTablePrintSetup layout;
    EXPECT_EQ(layout.Left, 19);
    EXPECT_EQ(layout.Top, 30);
    EXPECT_EQ(layout.Right, 19);
    EXPECT_EQ(layout.Bottom, 25);
    EXPECT_FLOAT_EQ(layout.HoriScale, 0.2f);
    EXPECT_TRUE(layout.CenterHorizontal);
    EXPECT_FALSE(layout.CenterVertical);
    EXPECT_FALSE(layout.GetTableDrawObj()->IsAreaGraph());
    EXPECT_EQ(layout.GetTableDrawObj()->GetOwner(), &layout);
}

TEST(PrintLayout, PageLinesFollowColumnAndRowEdits)
{
    auto table = MakeTable(10, 10);
    CTablePrintSetup& layout = *table->GetPrintSetup();
    // x gives a column line and y a row line, with 0 meaning none. The second 5 adds nothing, and
    // the lines come back in ascending order.
    for (int c : {5, 2, 7, 5})
        layout.InsertPageLine(CPoint(c, 0));
    EXPECT_EQ(LayoutColLines(layout), (std::vector<int>{2, 5, 7}));
    EXPECT_FALSE(layout.IsRowPageLine(0));

    // A column inserted at 5 pushes the lines at 5 and 7 to 6 and 8, while 2 stays. Deleting
    // column 6 takes its line away and pulls 8 back to 7.
    table->InsertCol(5);
    EXPECT_EQ(LayoutColLines(layout), (std::vector<int>{2, 6, 8}));
    table->DeleteCol(6);
    EXPECT_EQ(LayoutColLines(layout), (std::vector<int>{2, 7}));

    layout.InsertPageLine(CPoint(0, 4));
    // The line at row 4 moves to 5. Deleting row 5 then removes the line itself; it must not slip
    // back to 4.
    table->InsertRow(0);
    EXPECT_TRUE(layout.IsRowPageLine(5));
    table->DeleteRow(5);
    EXPECT_FALSE(layout.IsRowPageLine(5));
    EXPECT_FALSE(layout.IsRowPageLine(4));
    layout.DeletePageLine(CPoint(7, 0));
    EXPECT_EQ(LayoutColLines(layout), std::vector<int>{2});
}

TEST(PrintLayout, ObjectAtPrefersTheFirstAddedAndSkipsTheTableInFreeLayout)
{
    CTablePrintSetup layout;
    auto* first = new CDrawRect(CRect(0, 0, 100, 100), CDrawRect::rectangle);
    auto* second = new CDrawRect(CRect(50, 50, 150, 150), CDrawRect::rectangle);
    // Without this a rectangle is hit on its outline only, and the points tested below lie inside.
    first->SetAreaGraph(1);
    second->SetAreaGraph(1);
    layout.Add(first);
    layout.Add(second);
    // (60,60) lies in both boxes, so the order of adding decides; (120,120) lies in the second
    // alone.
    EXPECT_EQ(layout.ObjectAt(CPoint(60, 60)), first);
    EXPECT_EQ(layout.ObjectAt(CPoint(120, 120)), second);

    layout.GetTableDrawObj()->SetPosition(CRect(500, 500, 900, 900));
    EXPECT_EQ(layout.ObjectAt(CPoint(600, 600)), layout.GetTableDrawObj());
    // In free layout the table object can no longer be hit, though its position is unchanged.
    layout.m_bUserDefine = true;
    EXPECT_EQ(layout.ObjectAt(CPoint(600, 600)), nullptr);

    // Remove must also take the object out of the selection, or the selection would keep a pointer
    // to it after the delete below.
    layout.m_selection.push_back(second);
    layout.Remove(second);
    EXPECT_TRUE(layout.m_selection.empty());
    EXPECT_EQ(layout.GetObjects()->size(), 1u);
    delete second;  // Remove hands the object back
}

// The copy must share no object with its source: the polygon is a new one owned by the copy, while
// the settings of the table object are carried over by value.
TEST(PrintLayout, AssignmentClonesObjectsAndCopiesSettings)
{
    CTablePrintSetup source;
    source.PageType = 2;
    source.ColWidth = 3;
    source.RowHeight = 4;
    source.InsertPageLine(CPoint(3, 6));
    source.GetTableDrawObj()->tableXPos = 77;
    auto* poly = new CDrawPoly(CRect());
    poly->AddPoint(CPoint(0, 0));
    poly->AddPoint(CPoint(10, 0));
    poly->AddPoint(CPoint(10, 0));  // the same point twice is kept once
    poly->AddPoint(CPoint(0, 10));
    source.Add(poly);

    CTablePrintSetup copy;
    copy = source;
    EXPECT_EQ(copy.PageType, 2);
    EXPECT_EQ(copy.ColWidth, 3);
    EXPECT_EQ(copy.RowHeight, 4);
    EXPECT_TRUE(copy.IsColPageLine(3));
    EXPECT_TRUE(copy.IsRowPageLine(6));
    EXPECT_EQ(copy.GetTableDrawObj()->tableXPos, 77);
    ASSERT_EQ(copy.GetObjects()->size(), 1u);
    auto* cloned = dynamic_cast<CDrawPoly*>(copy.GetObjects()->front());
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, poly);
    EXPECT_EQ(cloned->GetOwner(), &copy);
    EXPECT_EQ(cloned->GetPointCount(), 3);
    // The box follows from the three points that were kept, not from the empty rectangle given at
    // construction.
    EXPECT_EQ(cloned->GetPosition(), CRect(0, 0, 10, 10));
}

TEST(PrintLayout, DrawShowsObjectsOfTheirPagesOnly)
{
    CTablePrintSetup layout;
    auto addBox = [&](int x, int bindPage, int page) {
        auto* box = new CDrawRect(CRect(x, 0, x + 20, 20), CDrawRect::rectangle);
        // Filled and without a pen, each box is plain blue at its middle, where the pixel is read.
        // Boxes start every 40 units, so box i is sampled at x = i * 40 + 10.
        box->SetAreaGraph(1);
        box->SetPenOn(false);
        box->SetFillColor(RGB(0, 0, 255));
        box->SetBindPage(bindPage);
        box->m_nPage = page;
        layout.Add(box);
    };
    addBox(0, CDrawBase::OwnPage, 0);
    addBox(40, CDrawBase::EveryPage, 0);
    addBox(80, CDrawBase::LastPage, 0);
    addBox(120, 7, 0);  // any other value: every page
    // The object's m_nPage counts from 0 and the page given to Draw from 1, so the first box
    // appears on page 1 only. The third depends on the last-page flag, not on a number.
    struct Case {
        int page;
        bool last;
        bool shown[4];
    } cases[] = {{1, false, {true, true, false, true}}, {2, false, {false, true, false, true}},
                 {2, true, {false, true, true, true}}};
    for (const Case& c : cases) {
        CImageDC dc(200, 40);
        layout.Draw(&dc, 0, c.page, c.last);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dc.GetPixel(i * 40 + 10, 10) == RGB(0, 0, 255), c.shown[i]) << c.page << " " << i;
    }
}

TEST(PrintLayout, ModifyPageSizeScalesByTheChosenMeasures)
{
    CTablePrintSetup layout;
    auto* text = new CDrawText(CPoint(100, 100), "x", LogFont{});
    LogFont font;
    font.lfHeight = 10;
    text->SetLogFont(font);
    layout.Add(text);
    // Bit 1 scales widths, 2 heights, 4 the font by the width and 8 the font by the height.
    CDrawBase::m_sizeOption = 1 | 4;
    layout.ModifyPageSize(CSize(100, 200), CSize(200, 100));
    // The width doubles, so left goes from 100 to 200 and the font from 10 to 20. The page height
    // halves, but without bit 2 top and bottom keep 100 and 150.
    EXPECT_EQ(text->GetPosition(), CRect(200, 100, 1000, 150));
    EXPECT_EQ(text->GetLogFont().lfHeight, 20);
    // An old paper of no size leaves that direction as it is.
    CDrawBase::m_sizeOption = 1 | 2;
    layout.ModifyPageSize(CSize(0, 100), CSize(300, 200));
    // Only the vertical measure can be scaled here, by 200/100: 100 and 150 become 200 and 300.
    // Dividing by the old width of 0 has to be avoided.
    EXPECT_EQ(text->GetPosition(), CRect(200, 200, 1000, 300));
    CDrawBase::m_sizeOption = 0;
}

TEST(DrawObjects, HandlesAndBindStates)
{
    // A rounded rectangle has one handle more than the usual eight, a line has only its two ends,
    // and a polygon has one for each point.
    EXPECT_EQ(CDrawRect(CRect(0, 0, 100, 50), CDrawRect::roundRectangle).GetHandleCount(), 9);
    EXPECT_EQ(CDrawRect(CRect(0, 0, 100, 50), CDrawRect::line).GetHandleCount(), 2);
    EXPECT_EQ(CDrawRect(CRect(0, 0, 100, 50), CDrawRect::ellipse).GetHandleCount(), 8);
    CDrawPoly poly{CRect()};
    for (int i = 0; i < 5; ++i)
        poly.AddPoint(CPoint(i * 10, i % 2));
    EXPECT_EQ(poly.GetHandleCount(), 5);
    // Added in one go: the same points, a repeated one kept once, one box.
    CDrawPoly many{CRect()};
    many.AddPoints({CPoint(0, 1), CPoint(10, 0), CPoint(10, 1), CPoint(20, 1), CPoint(20, 1), CPoint(30, 0)});
    // The first point repeats the last one of the previous call and is dropped too, so 5 + 1 = 6
    // points remain.
    many.AddPoints({CPoint(30, 0), CPoint(40, 1)});
    ASSERT_EQ(many.GetPointCount(), 6);
    EXPECT_EQ(many.GetPoints()[4], CPoint(30, 0));
    EXPECT_EQ(many.GetPosition(), CRect(0, 0, 40, 1));
    EXPECT_EQ(CDrawRect(CRect(0, 0, 100, 50), CDrawRect::line).GetHandle(2), CPoint(100, 50));

    CDrawBase object(CRect(0, 0, 100, 50));
    // For a selected object the result is the number of the handle, here 3 at the top right corner
    // (100,0), which reaches 19 units to the side but not 20.
    EXPECT_EQ(object.HitTest(CPoint(119, 0), true), 3);
    EXPECT_EQ(object.HitTest(CPoint(120, 0), true), 0);
    // Unselected, the result is just 1 for inside. The right edge does not belong to the box, so
    // 99 hits and 100 misses.
    EXPECT_EQ(object.HitTest(CPoint(99, 49), false), 1);
    EXPECT_EQ(object.HitTest(CPoint(100, 49), false), 0);

    struct Case {
        const char* text;
        int position;
    } cases[] = {{"topleft", 0}, {"centertop", 1}, {"righttop", 2}, {"leftbottom", 3}, {"centerbottom", 4},
                 {"rightbottom", 5}, {"", 0}, {"TopLeft", 0}, {"middle", 0}};
    for (const Case& c : cases) {
        // Starting from 3 shows that an unknown or empty word sets position 0 rather than leaving
        // the old value.
        object.SetBindPosition(3);
        object.PutBindState(c.text);
        EXPECT_EQ(object.GetBindPosition(), c.position) << c.text;
    }
}

TEST(DrawObjects, BoundObjectsFollowTheTable)
{
    CTablePrintSetup layout;
    layout.GetTableDrawObj()->SetPosition(CRect(100, 100, 500, 300));
    auto* below = new CDrawRect(CRect(150, 320, 250, 360), CDrawRect::rectangle);
    below->SetBindToTable(true);
    below->SetBindPosition(3);
    layout.Add(below);
    // The distance is measured from the owner's table object, so Add has to come first. From the
    // table's bottom left corner (100,300) to (150,320) it is (50,20).
    below->CalcDistance();
    EXPECT_EQ(below->GetDistanceToTable(), CPoint(50, 20));
    auto* above = new CDrawRect(CRect(250, 40, 350, 90), CDrawRect::rectangle);
    above->SetBindToTable(true);
    above->SetBindPosition(1);
    layout.Add(above);
    above->CalcDistance();

    // Moving the table does not move the bound objects; their positions merely become invalid
    // until AdjustPosition is called.
    layout.GetTableDrawObj()->MoveTo(CRect(200, 150, 600, 350));
    EXPECT_FALSE(below->IsPositionValid());
    below->AdjustPosition();
    above->AdjustPosition();
    EXPECT_TRUE(below->IsPositionValid());
    // The table's bottom left corner is now (200,350). Adding (50,20) gives (250,370), and the
    // size of 100 x 40 is kept.
    EXPECT_EQ(below->GetPosition(), CRect(250, 370, 350, 410));
    EXPECT_EQ(above->GetPosition(), CRect(350, 90, 450, 140));
    EXPECT_EQ(layout.GetTableDrawObj()->tableXPos, 100);
}

TEST(DrawObjects, TextBoxesShowAHintAndKeepTheirSizeWhenMoved)
{
    CImageDC dc(2000, 400);
    LogFont font;
    font.lfFaceName = "宋体";
    font.lfHeight = 12;
    CDrawText text(CPoint(10, 10), "", font);
    // Drawing is what measures the text and sets the box, so it has to come before the check. An
    // empty text is measured by its hint.
    text.Draw(&dc);
    CImageDC reference(2000, 400);
    LogFont units = font;
    // A font height of 12 is drawn as 60 units, five per point, so the reference font must be that
    // tall to measure the same extent. The box adds 5 units each way.
    units.lfHeight = 60;
    reference.SelectObject(CFont(units));
    const CSize hint = reference.GetTextExtent(CDrawText::kEmptyHint);
    EXPECT_EQ(text.GetPosition(), CRect(10, 10, 10 + hint.cx + 5, 10 + hint.cy + 5));

    const CSize size = text.GetPosition().Size();
    // Only the top left corner of the target counts, because the size of a text box comes from its
    // text. Dragging a handle does not change it either.
    text.MoveTo(CRect(300, 300, 301, 301));
    EXPECT_EQ(text.GetPosition(), CRect(CPoint(300, 300), size));
    text.MoveHandleTo(5, CPoint(1000, 1000));
    EXPECT_EQ(text.GetPosition().Size(), size);
}

TEST(DrawObjects, ResizingTheTableObjectScalesTheZoom)
{
    auto table = MakeTable(3, 3);
    CTablePrintSetup& layout = *table->GetPrintSetup();
    CTablePager& pager = table->GetTablePrinter()->GetPager();
    pager.SetXZoomRatio(0.2);
    pager.SetYZoomRatio(0.2);
    CDrawTable& tableObj = *layout.GetTableDrawObj();
    tableObj.SetPosition(CRect(0, 0, 400, 300));
    // Handle 4 sits in the middle of the right edge, so the y of 150 is ignored. The width goes
    // from 400 to 800 and the zoom from 0.2 to 0.2 * 800 / 400 = 0.4, in the pager and the layout
    // alike.
    tableObj.MoveHandleTo(4, CPoint(800, 150));
    EXPECT_DOUBLE_EQ(pager.GetXZoomRatio(), 0.4);
    EXPECT_DOUBLE_EQ(pager.GetYZoomRatio(), 0.2);
    EXPECT_FLOAT_EQ(layout.HoriScale, 0.4f);
    EXPECT_FLOAT_EQ(layout.VertScale, 0.2f);
    tableObj.MoveHandleTo(4, CPoint(-5, 0));  // inverted: nothing happens
    EXPECT_EQ(tableObj.GetPosition(), CRect(0, 0, 800, 300));
    // The table object cannot be cloned; assigning a layout copies its settings instead.
    EXPECT_EQ(tableObj.Clone(), nullptr);
}

TEST(DrawObjects, HitRegionsFollowTheShape)
{
    CDrawRect ellipse(CRect(0, 0, 200, 100), CDrawRect::ellipse);
    EXPECT_TRUE(ellipse.Intersects(CRect(100, 50, 101, 51)));
    // (5,5) is inside the bounding box but outside the curve, so the test must use the shape and
    // not the box.
    EXPECT_FALSE(ellipse.Intersects(CRect(5, 5, 6, 6)));
    CDrawRect frame(CRect(0, 0, 400, 400), CDrawRect::rectangle);  // outline only
    EXPECT_TRUE(frame.Intersects(CRect(2, 200, 3, 201)));
    EXPECT_FALSE(frame.Intersects(CRect(200, 200, 201, 201)));
    CDrawRect line(CRect(0, 0, 1000, 0), CDrawRect::line);
    // A line has no thickness of its own, so a point 10 units away still counts as a hit while one
    // 300 away does not.
    EXPECT_TRUE(line.Intersects(CRect(500, 10, 501, 11)));
    EXPECT_FALSE(line.Intersects(CRect(500, 300, 501, 301)));
    CDrawPoly none(CRect(0, 0, 100, 100));
    // The point lies within the polygon's box, yet without points there is no shape to hit, and
    // drawing it must cope with that as well.
    EXPECT_FALSE(none.Intersects(CRect(10, 10, 11, 11)));  // a polygon without points
    CImageDC dc(10, 10);
    none.Draw(&dc);
}

} // namespace

namespace {

TEST(DrawObjects, BindValuesOutOfRangeMoveNothing)
{
    CTablePrintSetup layout;
    layout.GetTableDrawObj()->SetPosition(CRect(0, 0, 100, 100));
    auto* box = new CDrawRect(CRect(10, 200, 50, 240), CDrawRect::rectangle);
    box->SetBindToTable(true);
    layout.Add(box);
    // Valid positions run from 0 to 5. The values are one below, one above and one far beyond,
    // which would reach well outside a table indexed by position. They count as valid with no
    // distance applied, and read as "topleft".
    for (int position : {-1, 6, 1 << 30}) {
        box->SetBindPosition(position);
        box->CalcDistance();
        box->AdjustPosition();
        EXPECT_EQ(box->GetPosition(), CRect(10, 200, 50, 240)) << position;
        EXPECT_TRUE(box->IsPositionValid());
        EXPECT_EQ(box->GetBindState(), "topleft");
    }
    box->SetBindPage(-3);  // neither own nor last page: every page
    CImageDC dc(10, 10);
    layout.Draw(&dc, 0, 99, false);
    // A null device context must be tolerated. Below, handle 0, which is not a real handle since
    // they count from 1, answers with the top left corner.
    layout.Draw(nullptr, 0, 1, true);
    EXPECT_EQ(box->GetHandle(0), CPoint(10, 200));
}

TEST(PrintLayout, TableCopyTakesTheLayoutAndThePaper)
{
    auto source = MakeTable(3, 3);
    source->GetPrintSetup()->PageType = 3;
    source->GetPrintSetup()->InsertPageLine(CPoint(2, 1));
    source->GetPrintSetup()->Add(new CDrawRect(CRect(0, 0, 10, 10), CDrawRect::ellipse));
    source->GetTablePrinter()->GetPageSetup().m_nPaperSize = 9;
    source->GetTablePrinter()->GetPageSetup().m_strDevice = "P";
    auto target = MakeTable(1, 1);
    target->Copy(source.get());
    EXPECT_EQ(target->GetPrintSetup()->PageType, 3);
    EXPECT_TRUE(target->GetPrintSetup()->IsColPageLine(2));
    ASSERT_EQ(target->GetPrintSetup()->GetObjects()->size(), 1u);
    // The cloned object and the layout must point to the target. If the pointers back were copied
    // along with the settings, they would still lead to the source table and dangle once it is
    // gone.
    EXPECT_EQ(target->GetPrintSetup()->GetObjects()->front()->GetOwner(), target->GetPrintSetup());
    EXPECT_EQ(target->GetPrintSetup()->GetOwnerTable(), target.get());
    EXPECT_EQ(target->GetTablePrinter()->GetPageSetup().m_nPaperSize, 9);
    EXPECT_EQ(target->GetTablePrinter()->GetPageSetup().m_strDevice, "P");
    // The paper and the printer name are taken over, but the printer keeps serving its own table.
    EXPECT_EQ(target->GetTablePrinter()->GetTable(), target.get());
}

} // namespace
