// The designer's commands and the alignment helper on a bare layout.

#include <gtest/gtest.h>

#include <vector>

#include "print/design/MoveCommands.h"
#include "print/design/ObjectCommands.h"
#include "print/design/PrintObjHelper.h"
#include "print/design/PropCommands.h"
#include "table/CommandMacro.h"
#include "table/CommandQueue.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawTable.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"

namespace {

using namespace ZelkorTable;
using ZelkorPrint::PrintObjHelper;

// Copies the object list into a vector, so the drawing order can be compared with == against the
// order of creation.
std::vector<CDrawBase*> ObjectsOf(CTablePrintSetup& setup)
{
    return {setup.GetObjects()->begin(), setup.GetObjects()->end()};
}

// The layout takes over the new rectangles through Add. The returned pointers are only for looking
// at them and keep the order of the input.
std::vector<CDrawBase*> AddRects(CTablePrintSetup& setup, const std::vector<CRect>& rects)
{
    std::vector<CDrawBase*> made;
    for (const CRect& r : rects) {
        made.push_back(new CDrawRect(r, CDrawRect::rectangle));
        setup.Add(made.back());
    }
    return made;
}

// Deleting any object, or several in one step, and undoing puts each back
// at its former place in the drawing order.
TEST(DesignCommands, DeleteAndUndoKeepTheDrawingOrder)
{
    // Covers the first, middle and last place, and groups deleted in both rising and falling
    // order, where an index remembered at deletion depends on what had gone before.
    const std::vector<std::vector<int>> deletions = {{0}, {1}, {2}, {0, 1}, {1, 0}, {0, 2}, {2, 1, 0}};
    for (const auto& which : deletions) {
        CTablePrintSetup setup;
        const auto three = AddRects(setup, {CRect(0, 0, 10, 10), CRect(20, 0, 30, 10), CRect(40, 0, 50, 10)});
        // The macro bundles the deletions, so a single Undo has to bring all of them back.
        auto* macro = new CommandMacro("删除选中对象");
        for (int i : which)
            macro->Add(new CommandDeleteObject(&setup, three[static_cast<std::size_t>(i)]));
        setup.Execute(macro);
        EXPECT_EQ(setup.GetObjects()->size(), 3 - which.size());
        setup.Undo();
        EXPECT_EQ(ObjectsOf(setup), three) << which.size();
        // Ends with the objects deleted again, so the teardown meets both owners: the queue for
        // the deleted ones and the layout for those left.
        setup.Redo();
    }  // the queue frees the deleted objects, the layout the rest
}

// The table object belongs to the layout but is not in its object list. Both commands must
// therefore leave the list empty in each direction, and the table must keep its owner.
TEST(DesignCommands, TheTableObjectIsNeverAddedOrDeleted)
{
    CTablePrintSetup setup;
    CDrawTable* table = setup.GetTableDrawObj();
    setup.Execute(new CommandDeleteObject(&setup, table));
    setup.Execute(new CommandAddObject(&setup, table));
    EXPECT_TRUE(setup.GetObjects()->empty());
    // Two undos for the two executed commands, then a redo of the deletion alone.
    setup.Undo();
    setup.Undo();
    setup.Redo();
    EXPECT_TRUE(setup.GetObjects()->empty());
    EXPECT_EQ(table->GetOwner(), &setup);
}  // the layout alone frees its table object

// Whoever holds a removed object frees it: an undone creation and a done
// deletion, when the queue goes; a done creation stays the layout's.
TEST(DesignCommands, QueuesFreeOnlyWhatIsOutOfTheLayout)
{
    // Held by pointer so that the test can destroy the layout at a chosen moment, while the
    // deletion is still in its queue.
    auto setup = std::make_unique<CTablePrintSetup>();
    auto* kept = new CDrawRect(CRect(0, 0, 5, 5), CDrawRect::line);
    auto* undone = new CDrawRect(CRect(0, 0, 5, 5), CDrawRect::ellipse);
    setup->Execute(new CommandAddObject(setup.get(), kept));
    setup->Execute(new CommandAddObject(setup.get(), undone));
    setup->Undo();
    setup->ClearCommandQueue();  // frees `undone`
    EXPECT_EQ(ObjectsOf(*setup), std::vector<CDrawBase*>{kept});
    setup->Execute(new CommandDeleteObject(setup.get(), kept));
    setup.reset();  // the queue frees `kept`; LeakSanitizer watches both
    SUCCEED();

    // A never-run command frees nothing.
    CTablePrintSetup other;
    // The rectangle lives on the stack, so a command that deleted it on destruction would break
    // the test at once.
    CDrawRect rect(CRect(0, 0, 5, 5), CDrawRect::rectangle);
    { CommandAddObject unused(&other, &rect); }
}

// Runs the selection, pen and brush, and text commands in turn on one layout, comparing the state
// after Undo with the one before.
TEST(DesignCommands, SelectionAndPropertyStepsRestoreTheirState)
{
    CTablePrintSetup setup;
    const auto rects = AddRects(setup, {CRect(0, 0, 10, 10), CRect(20, 0, 30, 10)});
    setup.m_selection = {rects[0]};
    auto* select = new CommandSelectObject(&setup, true);
    select->AddObject(rects[1]);
    // The repeated object and the null pointer must leave no trace: the selection checked below
    // holds exactly two entries, the old one first.
    select->AddObject(rects[1]);
    select->AddObject(nullptr);
    setup.Execute(select);
    EXPECT_EQ(setup.m_selection, (std::list<CDrawBase*>{rects[0], rects[1]}));
    setup.Undo();
    EXPECT_EQ(setup.m_selection, std::list<CDrawBase*>{rects[0]});

    // Taken before the command runs, because Undo must bring back the whole pen and brush, not
    // only the members checked after Execute.
    const LOGPEN oldPen = rects[0]->GetLogPen();
    const LOGBRUSH oldBrush = rects[0]->GetLogBrush();
    // Every argument differs from the rectangle's start state where it is checked: the width
    // becomes 7, the bind position 4 instead of 0, and the binding goes to the table.
    setup.Execute(new CommandDrawProp(rects[0], LOGPEN{PS_DASH, CPoint(7, 0), RGB(255, 0, 0)},
                                      LOGBRUSH{BS_HATCHED, RGB(0, 0, 255), 2}, 4, true));
    EXPECT_EQ(rects[0]->GetLogPen().lopnWidth.x, 7);
    EXPECT_TRUE(rects[0]->IsBindToTable());
    EXPECT_EQ(rects[0]->GetBindPosition(), 4);
    setup.Undo();
    EXPECT_EQ(rects[0]->GetLogPen(), oldPen);
    EXPECT_EQ(rects[0]->GetLogBrush(), oldBrush);
    EXPECT_FALSE(rects[0]->IsBindToTable());
    EXPECT_EQ(rects[0]->GetBindPosition(), 0);

    LogFont font;
    font.lfHeight = 12;
    font.lfFaceName = "宋体";
    auto* text = new CDrawText(CPoint(0, 0), "旧", font);
    setup.Add(text);
    LogFont bigger = font;
    bigger.lfHeight = 20;
    // Changes text, font height and binding together; one Undo must return all three.
    setup.Execute(new CommandTextProp(text, "新的文本", bigger, 2, true));
    EXPECT_EQ(text->GetText(), "新的文本");
    setup.Undo();
    EXPECT_EQ(text->GetText(), "旧");
    EXPECT_EQ(text->GetLogFont(), font);
    EXPECT_FALSE(text->IsBindToTable());
}

// Runs each alignment on a fresh layout through a table of member function pointers, then checks
// Undo and the case of a single selected object.
TEST(DesignCommands, AlignmentsUseTheFirstSelectedAsReference)
{
    struct Case {
        const char* name;
        void (PrintObjHelper::*align)();
        CRect expected;  // of the second object
    };
    // The reference was drawn from right to left.
    const CRect reference(300, 100, 100, 200);
    const CRect other(500, 400, 560, 480);
    // The reference normalises to 100..300 across and 100..200 down, so it is 200 wide and 100
    // high. Aligning right puts the 60 wide object at 300 - 60 = 240, aligning bottom puts the 80
    // high one at 200 - 80 = 120, and the same width makes it reach from 500 to 700.
    const std::vector<Case> cases = {
        {"left", &PrintObjHelper::AlignLeft, CRect(100, 400, 160, 480)},
        {"right", &PrintObjHelper::AlignRight, CRect(240, 400, 300, 480)},
        {"top", &PrintObjHelper::AlignTop, CRect(500, 100, 560, 180)},
        {"bottom", &PrintObjHelper::AlignBottom, CRect(500, 120, 560, 200)},
        {"width", &PrintObjHelper::SameWidth, CRect(500, 400, 700, 480)},
        {"height", &PrintObjHelper::SameHeight, CRect(500, 400, 560, 500)},
        {"size", &PrintObjHelper::SameSize, CRect(500, 400, 700, 500)},
    };
    for (const Case& c : cases) {
        CTablePrintSetup setup;
        const auto rects = AddRects(setup, {other, reference});
        // The selection runs against the drawing order on purpose: the reference is second in the
        // layout but first here, which shows that the selection decides.
        setup.m_selection = {rects[1], rects[0]};
        PrintObjHelper helper(&setup);
        (helper.*c.align)();
        EXPECT_EQ(rects[0]->GetPosition(), c.expected) << c.name;
        EXPECT_EQ(rects[1]->GetPosition(), CRect(100, 100, 300, 200)) << c.name;  // normalised
        setup.Undo();
        EXPECT_EQ(rects[0]->GetPosition(), other) << c.name;
        // Undo must return the reference to its right-to-left corners too, not just move the other
        // object back.
        EXPECT_EQ(rects[1]->GetPosition(), reference) << c.name;
        setup.m_selection = {rects[0]};
        (helper.*c.align)();  // one object is not enough
        EXPECT_TRUE(setup.CanRedo()) << c.name;  // no new step discarded the redo
        EXPECT_EQ(rects[0]->GetPosition(), other) << c.name;
    }
}

// Both objects move by the same distance, so their places relative to each other stay as they
// were: here +250 across, then +800 down.
TEST(DesignCommands, CentringMovesTheGroupAsAWhole)
{
    CTablePrintSetup setup;
    const auto rects = AddRects(setup, {CRect(100, 100, 200, 200), CRect(300, 150, 400, 300)});
    setup.m_selection = {rects[0], rects[1]};
    PrintObjHelper helper(&setup);
    helper.CenterHorizontally(CRect(0, 0, 1000, 2000));  // union 100..400, middle 250 -> 500
    EXPECT_EQ(rects[0]->GetPosition(), CRect(350, 100, 450, 200));
    EXPECT_EQ(rects[1]->GetPosition(), CRect(550, 150, 650, 300));
    helper.CenterVertically(CRect(0, 0, 1000, 2000));  // union 100..300, middle 200 -> 1000
    EXPECT_EQ(rects[0]->GetPosition(), CRect(350, 900, 450, 1000));
    // Each centring is its own step, so two undos are needed to reach the start.
    setup.Undo();
    setup.Undo();
    EXPECT_EQ(rects[1]->GetPosition(), CRect(300, 150, 400, 300));
}

TEST(DesignCommands, SpacingEvenlyByRowsAndItsEmptyStep)
{
    {
        // Four objects, two share a top: three rows, two gaps of
        // (1000 - 350) / 2 = 325; the rows stack from the union's top.
        CTablePrintSetup setup;
        // The 350 is the sum of all four heights, 100 + 100 + 100 + 50, not of the three rows. The
        // second row starts at 0 + 100 + 325 = 425 and, being 100 high, puts the third at 525 +
        // 325 = 850. That row therefore ends at 950, short of the union's bottom at 1000.
        const auto rects = AddRects(setup, {CRect(0, 0, 50, 100), CRect(0, 900, 50, 1000), CRect(100, 300, 150, 400),
                                            CRect(200, 300, 250, 350)});
        setup.m_selection.assign(rects.begin(), rects.end());
        PrintObjHelper(&setup).SpaceVertically();
        EXPECT_EQ(rects[0]->GetPosition(), CRect(0, 0, 50, 100));
        EXPECT_EQ(rects[2]->GetPosition(), CRect(100, 425, 150, 525));
        EXPECT_EQ(rects[3]->GetPosition(), CRect(200, 425, 250, 475));
        EXPECT_EQ(rects[1]->GetPosition(), CRect(0, 850, 50, 950));
        setup.Undo();
        EXPECT_EQ(rects[1]->GetPosition(), CRect(0, 900, 50, 1000));
    }
    {
        // A union narrower than the widths moves nothing, one step all the same.
        CTablePrintSetup setup;
        // The union is 500 wide but the widths add up to 900, so there is no room to share out.
        const auto rects = AddRects(setup, {CRect(0, 0, 300, 10), CRect(100, 50, 400, 60), CRect(200, 90, 500, 100)});
        setup.m_selection.assign(rects.begin(), rects.end());
        PrintObjHelper(&setup).SpaceHorizontally();
        EXPECT_EQ(rects[1]->GetPosition(), CRect(100, 50, 400, 60));
        EXPECT_TRUE(setup.CanUndo());
        setup.Undo();
        // After one Undo nothing is left, which shows that the call added exactly one step.
        EXPECT_FALSE(setup.CanUndo());
        setup.m_selection.pop_back();
        PrintObjHelper(&setup).SpaceHorizontally();  // two are not enough
        EXPECT_FALSE(setup.CanUndo());
    }
}

// Checks the helper on a long selection with numbers that can be worked out by hand.
TEST(DesignCommands, ThousandObjectsAlignedAndSpaced)
{
    CTablePrintSetup setup;
    std::vector<CRect> rects;
    // Tops lie 10 apart with heights of 5, while the lefts are scattered. The first object has
    // left 0, which becomes the common left edge.
    for (int i = 0; i < 1000; ++i)
        rects.emplace_back(i * 37 % 5000, i * 10, i * 37 % 5000 + 20, i * 10 + 5);
    const auto made = AddRects(setup, rects);
    setup.m_selection.assign(made.begin(), made.end());
    PrintObjHelper helper(&setup);
    helper.AlignLeft();
    helper.SpaceVertically();  // union 9995 high, 5000 of objects: gap 5
    EXPECT_EQ(made.back()->GetPosition().left, 0);
    // With the gap of (9995 - 5000) / 999 = 5 each top is the previous one plus 5 + 5, so the
    // spacing leaves the objects where they already were.
    EXPECT_EQ(made[1]->GetPosition().top, 10);
    EXPECT_EQ(made.back()->GetPosition().top, 9990);
    helper.SpaceHorizontally();  // all lefts equal: one column, nothing moves
    EXPECT_EQ(made.back()->GetPosition().left, 0);
    // Three undos for three helper calls, back to the scattered lefts of the start.
    setup.Undo();
    setup.Undo();
    setup.Undo();
    EXPECT_EQ(made[999]->GetPosition(), rects[999]);
}

TEST(DesignCommands, DuplicatesAreAddedUnselectedAsOneStep)
{
    CTablePrintSetup setup;
    const auto rects = AddRects(setup, {CRect(0, 0, 10, 10), CRect(20, 0, 30, 10)});
    // The table object is selected as well but must not be copied, so the list grows from two to
    // three, not four.
    setup.m_selection = {rects[1], setup.GetTableDrawObj()};
    PrintObjHelper(&setup).DuplicateSelection();
    ASSERT_EQ(setup.GetObjects()->size(), 3u);
    CDrawBase* copy = setup.GetObjects()->back();
    EXPECT_NE(copy, rects[1]);
    EXPECT_EQ(copy->GetPosition(), rects[1]->GetPosition());
    EXPECT_EQ(copy->GetOwner(), &setup);
    // The selection still has its two old entries; the copy has not joined it.
    EXPECT_EQ(setup.m_selection.size(), 2u);
    setup.Undo();
    EXPECT_EQ(ObjectsOf(setup), rects);
}

} // namespace
