// The draw tools against a recording view: what a drag, a click, a
// double click or Escape leaves in the layout and in its undo queue.

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "print/design/DesignerActions.h"
#include "print/design/PrintTools.h"
#include "print/design/tests/FakeDesignView.h"
#include "table/print/DrawPoly.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawTable.h"
#include "table/print/DrawText.h"

namespace {

// Drives the draw tools with mouse input through FakeDesignView and checks the objects, the
// selection, the current tool and the undo queue afterwards. The view hands its calls to the
// shared tool manager of kind 0, whose current tool changes the layout in setup and calls back
// into the view for capture, drawing and scrolling. The manager outlives a test, so SetUp selects
// tool 0 and the view's destructor cancels any drag. A gesture that changes the layout must leave
// undo steps, and one that is cancelled or changes nothing must leave none.
class DrawTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setup = &setup;
        // The table covers the top left; the tests draw below it.
        setup.GetTableDrawObj()->SetPosition(CRect(0, 0, 3000, 300));
        FakeDesignView::Tools()->SetToolID(0);
    }
    void Use(int tool) { FakeDesignView::Tools()->SetToolID(tool); }
    int Current() const { return FakeDesignView::Tools()->GetToolID(); }
    // Copies the object list in layout order, so a comparison checks order as well as content. The
    // table is not part of this list, though it can be selected.
    std::vector<CDrawBase*> Objects() { return {setup.GetObjects()->begin(), setup.GetObjects()->end()}; }
    // Adds straight to the layout, past the undo queue, so CanUndo stays false until a tool or
    // command does something. The returned pointer is for comparison; the caller does not delete
    // it.
    CDrawRect* AddRect(CRect r)
    {
        // Filled, so that a click inside finds it (an open one answers on
        // its outline only).
        auto* rect = new CDrawRect(r, CDrawRect::rectangle);
        rect->SetAreaGraph(1);
        setup.Add(rect);
        return rect;
    }
    // Empties the undo side of the queue and returns how many steps it held, which is how the
    // tests prove that a gesture counts as one step.
    int UndoAll()
    {
        int steps = 0;
        while (setup.CanUndo()) {
            setup.Undo();
            ++steps;
        }
        return steps;
    }

    // setup must stay declared before view: members are destroyed in reverse order, and the view's
    // destructor still cancels the current tool, which may have to touch the layout.
    CTablePrintSetup setup;
    FakeDesignView view;
};

TEST_F(DrawTools, RegistryHoldsTheElevenToolsInOrder)
{
    DrawToolManager* tools = FakeDesignView::Tools();
    EXPECT_EQ(tools, DrawToolMgrFactory::GetInstance()->GetToolManager(0));
    for (int id = 0; id <= 9; ++id)
        EXPECT_NE(tools->FindTool(id), nullptr) << id;
    EXPECT_EQ(tools->FindTool(42), nullptr);
    // An unknown number is not ignored: it leaves the manager without a current tool, and input
    // then has to pass without effect.
    tools->SetToolID(42);
    EXPECT_EQ(tools->GetCurrentTool(), nullptr);
    view.Click(CPoint(500, 500));  // no current tool: ignored
    EXPECT_TRUE(setup.GetObjects()->empty());
    DrawToolManager* other = DrawToolMgrFactory::GetInstance()->GetToolManager(7);
    EXPECT_EQ(other->FindTool(0), nullptr);  // other kinds start empty
}

TEST_F(DrawTools, RectangleDragMakesOneSelectedObjectAndOneStep)
{
    Use(4);
    view.Drag(CPoint(360, 360), CPoint(1080, 720));
    ASSERT_EQ(setup.GetObjects()->size(), 1u);
    CDrawBase* rect = setup.GetObjects()->front();
    EXPECT_EQ(rect->GetPosition(), CRect(360, 360, 1080, 720));
    EXPECT_EQ(setup.m_selection, std::list<CDrawBase*>{rect});
    EXPECT_EQ(Current(), 4);  // a creating tool stays current
    EXPECT_FALSE(view.IsMouseCaptured());

    // Undoing the creation must also take the object out of the selection, or the selection would
    // point to an object that is no longer in the layout.
    setup.Undo();
    EXPECT_TRUE(setup.GetObjects()->empty());
    EXPECT_TRUE(setup.m_selection.empty());
    EXPECT_FALSE(setup.CanUndo());
    setup.Redo();
    ASSERT_EQ(setup.GetObjects()->size(), 1u);
    EXPECT_EQ(setup.GetObjects()->front()->GetPosition(), CRect(360, 360, 1080, 720));
}

TEST_F(DrawTools, ClickWithACreatingToolDrawsNothingAndSelectsWhatLiesThere)
{
    CDrawRect* existing = AddRect(CRect(1000, 1000, 1400, 1400));
    // A press and release at the same point is no drag, so these tools fall back to selecting and
    // hand over to tool 0. That is why the tool is chosen again in each pass.
    for (int tool : {3, 4, 7, 9}) {
        Use(tool);
        view.Click(CPoint(1200, 1200));
        EXPECT_EQ(Objects(), std::vector<CDrawBase*>{existing}) << tool;
        EXPECT_EQ(setup.m_selection, std::list<CDrawBase*>{existing});
        EXPECT_EQ(Current(), 0);
        EXPECT_FALSE(setup.CanUndo());
    }
}

TEST_F(DrawTools, EscapeOrDoubleClickDuringACreationLeavesNothing)
{
    Use(4);
    view.Down(CPoint(400, 400));
    view.Move(CPoint(900, 900));
    // The object is in the layout while the drag still runs, so cancelling has to remove it and
    // not merely stop the drag.
    ASSERT_EQ(setup.GetObjects()->size(), 1u);
    FakeDesignView::Tools()->OnCancel();
    EXPECT_TRUE(setup.GetObjects()->empty());
    EXPECT_FALSE(setup.CanUndo());
    EXPECT_FALSE(view.IsMouseCaptured());
    EXPECT_EQ(Current(), 0);

    Use(9);
    view.Down(CPoint(400, 400));
    view.DblClk(CPoint(400, 400));
    view.Up(CPoint(400, 400));
    EXPECT_TRUE(setup.GetObjects()->empty());
    EXPECT_EQ(Current(), 0);
}

TEST_F(DrawTools, PolygonEndsOnItsFirstVertexWithTheMovingVertexDropped)
{
    const CPoint a(400, 400), b(1200, 400), c(800, 1000);
    Use(6);
    // The moves come without a button, as between real clicks, and carry the loose vertex along
    // with the mouse. The fourth click lands on a again and closes the polygon, so three points
    // remain, not four.
    for (CPoint p : {a, b, c, a}) {
        view.Move(p, 0);
        view.Click(p);
    }
    ASSERT_EQ(setup.GetObjects()->size(), 1u);
    auto* poly = dynamic_cast<CDrawPoly*>(setup.GetObjects()->front());
    ASSERT_NE(poly, nullptr);
    EXPECT_FALSE(poly->m_bOpen);
    ASSERT_EQ(poly->GetPointCount(), 3);
    EXPECT_EQ(poly->GetPoints()[0], a);
    EXPECT_EQ(poly->GetPoints()[1], b);
    EXPECT_EQ(poly->GetPoints()[2], c);
    EXPECT_EQ(Current(), 0);
    EXPECT_FALSE(view.IsMouseCaptured());
    // Four clicks built the polygon, yet it is queued as a whole and one undo removes it.
    EXPECT_EQ(UndoAll(), 1);
    EXPECT_TRUE(setup.GetObjects()->empty());
}

// Clicks without a mouse move in between still put each vertex where it
// was clicked.
TEST_F(DrawTools, PolylineEndsByDoubleClickWithoutADuplicateVertex)
{
    Use(5);
    view.Click(CPoint(400, 400));
    view.Click(CPoint(900, 400));
    // This is the order in which a real double click arrives: press, release, double click,
    // release. The first press already placed the vertex at (900, 900), so the double click may
    // only end the line.
    view.Down(CPoint(900, 900));
    view.Up(CPoint(900, 900));
    view.DblClk(CPoint(900, 900));
    view.Up(CPoint(900, 900));
    ASSERT_EQ(setup.GetObjects()->size(), 1u);
    auto* poly = dynamic_cast<CDrawPoly*>(setup.GetObjects()->front());
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(poly->m_bOpen);
    ASSERT_EQ(poly->GetPointCount(), 3);
    EXPECT_EQ(poly->GetPoints()[2], CPoint(900, 900));
    EXPECT_EQ(UndoAll(), 1);
}

// Every way of ending a polygon leaves it in the undo queue, or takes it
// away when fewer than two vertices remain: none stays outside the queue.
TEST_F(DrawTools, EveryEndingOfAPolygonQueuesItOrTakesItAway)
{
    struct Case {
        const char* ending;
        std::vector<CPoint> clicks;
        int vertices;  // 0: no object
    };
    const std::vector<Case> cases = {
        {"first vertex again", {CPoint(500, 500), CPoint(500, 500)}, 0},
        {"escape", {CPoint(500, 500)}, 0},
        {"escape", {CPoint(500, 500), CPoint(900, 500)}, 2},
        {"other tool", {CPoint(500, 500), CPoint(900, 500), CPoint(900, 900)}, 3},
        {"double click", {CPoint(500, 500)}, 0},
    };
    for (const Case& c : cases) {
        Use(6);
        for (CPoint p : c.clicks)
            view.Click(p);
        // Held as std::string so that == compares the text; two const char pointers would be
        // compared by address.
        const std::string ending = c.ending;
        if (ending == "escape") {
            FakeDesignView::Tools()->OnCancel();
        } else if (ending == "other tool") {
            FakeDesignView::Tools()->OnCancel();  // as the view does before switching
            Use(4);
        } else if (ending == "double click") {
            view.DblClk(c.clicks.back());
        }
        // One vertex is too few to keep: the polygon goes away and no step is queued. With two or
        // more it stays, and one undo must take it out.
        if (c.vertices == 0) {
            EXPECT_TRUE(setup.GetObjects()->empty()) << ending;
            EXPECT_FALSE(setup.CanUndo()) << ending;
        } else {
            ASSERT_EQ(setup.GetObjects()->size(), 1u) << ending;
            EXPECT_EQ(static_cast<CDrawPoly*>(setup.GetObjects()->front())->GetPointCount(), c.vertices);
            EXPECT_EQ(UndoAll(), 1) << ending;
            EXPECT_TRUE(setup.GetObjects()->empty());
        }
        EXPECT_FALSE(view.IsMouseCaptured()) << ending;
        // After UndoAll the polygon can still be redone. Clearing the queue drops that step, so
        // the next case starts with an empty layout and an empty queue.
        setup.ClearCommandQueue();
    }
}

TEST_F(DrawTools, PolygonOfTenThousandVertices)
{
    // The points zigzag between y = 400 and 500 while x grows by 1. The third one, (402, 400),
    // lies 2 units from the first, less than a pixel, and must not end the line. The double click
    // repeats the last point, (10399, 500), without adding to the count.
    Use(5);
    for (int i = 0; i < 10000; ++i)
        view.Click(CPoint(400 + i, 400 + (i % 2) * 100));
    view.DblClk(CPoint(400 + 9999, 400 + 100));
    ASSERT_EQ(setup.GetObjects()->size(), 1u);
    EXPECT_EQ(static_cast<CDrawPoly*>(setup.GetObjects()->front())->GetPointCount(), 10000);
    setup.Undo();
    EXPECT_TRUE(setup.GetObjects()->empty());
}  // the queue frees the undone polygon

TEST_F(DrawTools, ControlDragDuplicatesBeforeMoving)
{
    std::vector<CDrawBase*> three = {AddRect(CRect(400, 400, 600, 600)), AddRect(CRect(800, 400, 1000, 600)),
                                     AddRect(CRect(1200, 400, 1400, 600))};
    setup.m_selection.assign(three.begin(), three.end());
    // The drag goes 360 to the right, so the first original moves from 400 to 760 and the three
    // copies bring the layout to six objects.
    view.Drag(CPoint(500, 500), CPoint(860, 500), MK_CONTROL);
    ASSERT_EQ(setup.GetObjects()->size(), 6u);
    EXPECT_EQ(three[0]->GetPosition(), CRect(760, 400, 960, 600));
    // Copying and moving are two steps. The first undo takes back the move and keeps the copies;
    // the second removes the copies and leaves the same three originals in their old order.
    setup.Undo();
    EXPECT_EQ(setup.GetObjects()->size(), 6u);
    EXPECT_EQ(three[0]->GetPosition(), CRect(400, 400, 600, 600));
    EXPECT_EQ(three[2]->GetPosition(), CRect(1200, 400, 1400, 600));
    setup.Undo();
    EXPECT_EQ(Objects(), three);
    setup.Redo();
    setup.Redo();
    EXPECT_EQ(setup.GetObjects()->size(), 6u);
    EXPECT_EQ(three[1]->GetPosition(), CRect(1160, 400, 1360, 600));
}

TEST_F(DrawTools, ShiftClickAddsAndShiftDoubleClickRemoves)
{
    CDrawRect* a = AddRect(CRect(400, 400, 600, 600));
    CDrawRect* b = AddRect(CRect(800, 400, 1000, 600));
    view.Click(CPoint(500, 500));
    view.Click(CPoint(900, 500), MK_SHIFT);
    EXPECT_EQ(setup.m_selection, (std::list<CDrawBase*>{a, b}));
    // With Shift the double click takes the object out of the selection and does not open it for
    // editing: the list of edited objects further down holds just the one entry from the plain
    // double click.
    view.DblClk(CPoint(500, 500), MK_SHIFT | MK_LBUTTON);
    EXPECT_EQ(setup.m_selection, std::list<CDrawBase*>{b});
    view.Click(CPoint(500, 500));
    EXPECT_EQ(setup.m_selection, std::list<CDrawBase*>{a});
    EXPECT_FALSE(setup.CanUndo());  // clicks that move nothing queue nothing
    view.DblClk(CPoint(500, 500));
    EXPECT_EQ(view.edited, std::vector<CDrawBase*>{a});
}

TEST_F(DrawTools, RubberBandSelectsTheSameInEitherDirection)
{
    CDrawRect* a = AddRect(CRect(400, 400, 600, 600));
    CDrawRect* b = AddRect(CRect(800, 800, 1000, 1000));
    AddRect(CRect(2000, 2000, 2200, 2200));
    // The corners come in three orders, so the band has to be normalised before it is compared.
    // The start points lie below the table and on no rectangle, since a press on an object would
    // move it instead.
    for (auto [from, to] : {std::pair{CPoint(350, 350), CPoint(1100, 1100)}, std::pair{CPoint(1100, 1100), CPoint(350, 350)},
                            std::pair{CPoint(1100, 350), CPoint(350, 1100)}}) {
        setup.m_selection.clear();
        view.Drag(from, to);
        EXPECT_EQ(setup.m_selection, (std::list<CDrawBase*>{a, b}));
        // The view adds one for a drawn band and takes one off for an erased band, so 0 means that
        // the calls balance.
        EXPECT_EQ(view.netRects, 0);  // the band was taken away
    }
}

TEST_F(DrawTools, MoveAndResizeAreOneStepEachAndEscapeTakesADragBack)
{
    CDrawRect* a = AddRect(CRect(400, 400, 600, 600));
    CDrawRect* b = AddRect(CRect(800, 400, 1000, 600));
    setup.m_selection = {a, b};
    // Both selected objects shift by (40, 200), from (400, 400) to (440, 600) for the first, and a
    // single undo puts both back.
    view.Drag(CPoint(500, 500), CPoint(540, 700));
    EXPECT_EQ(a->GetPosition(), CRect(440, 600, 640, 800));
    EXPECT_EQ(b->GetPosition(), CRect(840, 600, 1040, 800));
    setup.Undo();
    EXPECT_EQ(a->GetPosition(), CRect(400, 400, 600, 600));
    EXPECT_EQ(b->GetPosition(), CRect(800, 400, 1000, 600));
    setup.Redo();
    EXPECT_EQ(b->GetPosition(), CRect(840, 600, 1040, 800));

    setup.m_selection = {a};
    // The press is on the bottom right corner of the selected rectangle, so it resizes: left and
    // top stay, while right and bottom follow the mouse.
    view.Drag(CPoint(640, 800), CPoint(900, 1000));  // handle 5
    EXPECT_EQ(a->GetPosition(), CRect(440, 600, 900, 1000));
    setup.Undo();
    EXPECT_EQ(a->GetPosition(), CRect(440, 600, 640, 800));

    // The queue is emptied first so that CanUndo below speaks for the cancelled drag alone.
    setup.ClearCommandQueue();
    view.Down(CPoint(500, 700));
    view.Move(CPoint(1500, 1500));
    FakeDesignView::Tools()->OnCancel();
    EXPECT_EQ(a->GetPosition(), CRect(440, 600, 640, 800));
    EXPECT_FALSE(setup.CanUndo());
    EXPECT_FALSE(view.IsMouseCaptured());
}

TEST_F(DrawTools, TextAndScrollTools)
{
    Use(2);
    view.Click(CPoint(500, 500));
    ASSERT_EQ(setup.GetObjects()->size(), 1u);
    auto* text = dynamic_cast<CDrawText*>(setup.GetObjects()->front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLogFont().lfHeight, 12);
    EXPECT_EQ(text->GetLogFont().lfFaceName, "宋体");
    EXPECT_EQ(Current(), 0);
    setup.Undo();
    EXPECT_TRUE(setup.GetObjects()->empty());

    Use(1);
    view.Down(CPoint(500, 500));
    view.Move(CPoint(520, 530), MK_LBUTTON);
    view.Move(CPoint(600, 600), MK_LBUTTON | MK_SHIFT);  // not only the left button: no scroll
    view.Up(CPoint(520, 530));
    // One scroll by (520, 530) - (500, 500) = (20, 30) is recorded. The scroll tool stays current
    // after a drag, while the click without a move below returns to tool 0.
    EXPECT_EQ(view.scrolled, std::vector<CPoint>{CPoint(20, 30)});
    EXPECT_EQ(Current(), 1);
    view.Click(CPoint(700, 700));
    EXPECT_EQ(Current(), 0);
}

TEST_F(DrawTools, DeleteSkipsTheTableAndOneUndoRestoresOrderAndSelection)
{
    std::vector<CDrawBase*> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(AddRect(CRect(400 + 400 * i, 400, 600 + 400 * i, 600)));
    setup.m_selection = {five[1], five[2], five[3]};
    // Three objects from the middle go in one step, so undo has to put them back at their old
    // places in the order, not at the end, and select them again.
    ZelkorPrint::DeleteSelection(&setup, &view);
    EXPECT_EQ(Objects(), (std::vector<CDrawBase*>{five[0], five[4]}));
    setup.Undo();
    EXPECT_EQ(Objects(), five);
    EXPECT_EQ(setup.m_selection, (std::list<CDrawBase*>{five[1], five[2], five[3]}));

    // Clicking beside every object finds the table: deleting it changes
    // nothing and queues no step; the table with others deletes the others.
    setup.ClearCommandQueue();
    view.Click(CPoint(100, 100));
    ASSERT_EQ(setup.m_selection, std::list<CDrawBase*>{setup.GetTableDrawObj()});
    ZelkorPrint::DeleteSelection(&setup, &view);
    EXPECT_EQ(Objects(), five);
    EXPECT_FALSE(setup.CanUndo());
    // The table is skipped even in a mixed selection: five[0] goes and four objects remain.
    setup.m_selection.push_back(five[0]);
    ZelkorPrint::DeleteSelection(&setup, &view);
    EXPECT_EQ(setup.GetObjects()->size(), 4u);
    setup.Undo();
    EXPECT_EQ(Objects(), five);

    // Duplicating the table alone queues nothing either; moving it is fine.
    setup.ClearCommandQueue();
    setup.m_selection = {setup.GetTableDrawObj()};
    // With the table alone selected, the Control drag makes no copy but still moves it by (100,
    // 50), so the queue holds one step, the move.
    view.Drag(CPoint(100, 100), CPoint(200, 150), MK_CONTROL);
    EXPECT_EQ(Objects(), five);
    EXPECT_EQ(setup.GetTableDrawObj()->GetPosition(), CRect(100, 50, 3100, 350));
    EXPECT_EQ(UndoAll(), 1);
}

TEST_F(DrawTools, NudgeAndSelectAll)
{
    CDrawRect* a = AddRect(CRect(400, 400, 600, 600));
    CDrawRect* b = AddRect(CRect(800, 400, 1000, 600));
    ZelkorPrint::NudgeSelection(&setup, &view, 1, 0);
    EXPECT_FALSE(setup.CanUndo());  // nothing selected: no step
    ZelkorPrint::SelectAllObjects(&setup);
    EXPECT_EQ(setup.m_selection, (std::list<CDrawBase*>{a, b}));
    // The offsets are in window pixels and the view turns them into layout units: -1 pixel takes
    // the top from 400 to 396. Each nudge is a step of its own, hence the two undos below.
    ZelkorPrint::NudgeSelection(&setup, &view, 0, -1);  // one pixel is four units here
    EXPECT_EQ(a->GetPosition(), CRect(400, 396, 600, 596));
    ZelkorPrint::NudgeSelection(&setup, &view, -1, 0);
    EXPECT_EQ(b->GetPosition(), CRect(796, 396, 996, 596));
    EXPECT_EQ(UndoAll(), 2);
    EXPECT_EQ(b->GetPosition(), CRect(800, 400, 1000, 600));
}

TEST_F(DrawTools, ThousandStepsUndoneAndRedone)
{
    Use(4);
    for (int i = 0; i < 1000; ++i) {
        Use(4);
        // Each drag starts 1 unit beside the corner of the rectangle just drawn and selected, yet
        // it must make a new object and not resize the old one. The last one starts at 400 + 999 =
        // 1399.
        view.Drag(CPoint(400 + i, 400), CPoint(600 + i, 600));
    }
    ASSERT_EQ(setup.GetObjects()->size(), 1000u);
    EXPECT_EQ(UndoAll(), 1000);
    EXPECT_TRUE(setup.GetObjects()->empty());
    for (int i = 0; i < 1000; ++i)
        setup.Redo();
    EXPECT_EQ(setup.GetObjects()->size(), 1000u);
    EXPECT_EQ(setup.GetObjects()->back()->GetPosition(), CRect(1399, 400, 1599, 600));
    // Stopping halfway leaves 500 rectangles in the layout and 500 in the queue when the fixture
    // is destroyed, so both owners have objects to free, and none may be freed twice.
    for (int i = 0; i < 500; ++i)
        setup.Undo();
}  // half undone: the queue frees those, the layout the others

} // namespace
