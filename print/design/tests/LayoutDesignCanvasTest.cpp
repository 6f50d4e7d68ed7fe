// The design surface offscreen: the mouse by QTest at logical points, the
// commands through the router, the keys, and the grid dialog.

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "platform/ui/qt/CommandRouter.h"
#include "print/design/tests/DesignTestApp.h"
#include "print/design/view/LayoutDesignCanvas.h"
#include "table/print/DrawRect.h"
#include "table/print/TablePrintSetup.h"

namespace {

// Each test gets its own setup, canvas and router. The setup is declared before the canvas and so
// outlives it, which matters because ending a tool in the canvas's destructor can still add an
// object to the setup.
class DesignCanvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas = std::make_unique<ZelkorPrint::LayoutDesignCanvas>(&setup);
        // At zoom 1 the page takes 3600 * 96 / 360 = 960 pixels; with the margin of 20 on both
        // sides it just fits the widget of 1000, so the mouse can reach the whole page.
        canvas->SetPageSize(CSize(3600, 3600));
        canvas->GetWidget()->resize(1000, 1000);
        // CaptureMouse grabs the mouse only for a visible widget, so the widget is shown before a
        // test drags.
        canvas->GetWidget()->show();
        router.SetRouteProvider([this] {
            CommandRoute route;
            route.view = canvas.get();
            return route;
        });
    }
    void TearDown() override { canvas.reset(); }
    QPoint At(CPoint logical)
    {
        canvas->LPtoDP(logical);
        return QPoint(logical.x, logical.y);
    }
    void Drag(CPoint from, CPoint to, Qt::KeyboardModifiers keys = {})
    {
        QWidget* w = canvas->GetWidget();
        QTest::mousePress(w, Qt::LeftButton, keys, At(from));
        QTest::mouseMove(w, At(CPoint((from.x + to.x) / 2, (from.y + to.y) / 2)));
        QTest::mouseMove(w, At(to));
        QTest::mouseRelease(w, Qt::LeftButton, keys, At(to));
    }
    // The event is built by hand because the auto-repeat flag has to be set, and sendEvent
    // delivers it at once, whether or not the widget has the focus.
    void Key(int key, bool repeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(canvas->GetWidget(), &press);
    }

    CTablePrintSetup setup;
    std::unique_ptr<ZelkorPrint::LayoutDesignCanvas> canvas;
    CommandRouter router;
};

TEST_F(DesignCanvas, LogicalPointsSurviveTheRoundTrip)
{
    // Both conversions cut off fractions, so a point may come back up to 4 units lower: 1001 gives
    // 266 pixels and returns as 997, 37 gives 9 and returns as 33.
    for (CPoint p : {CPoint(0, 0), CPoint(360, 720), CPoint(1001, 37), CPoint(3599, 3599)}) {
        CPoint q = p;
        canvas->LPtoDP(q);
        canvas->DPtoLP(q);
        EXPECT_LE(std::abs(q.x - p.x), 4) << p.x;
        EXPECT_LE(std::abs(q.y - p.y), 4) << p.y;
    }
}

TEST_F(DesignCanvas, RectangleByMouseUndoneAndRedoneByCommand)
{
    EXPECT_FALSE(router.Query(57643).enabled);
    ASSERT_TRUE(router.Execute(40605));
    EXPECT_TRUE(router.Query(40605).checked.value_or(false));
    // The coordinates are multiples of 360 units, that is of 96 pixels, so the round trip is exact
    // and the position can be compared without a tolerance.
    Drag(CPoint(360, 360), CPoint(1080, 720));
    ASSERT_EQ(setup.GetObjects()->size(), 1u);
    EXPECT_EQ(setup.GetObjects()->front()->GetPosition(), CRect(360, 360, 1080, 720));
    EXPECT_EQ(setup.m_selection.size(), 1u);
    EXPECT_TRUE(canvas->Overlay().empty());
    ASSERT_TRUE(router.Query(57643).enabled);
    router.Execute(57643);
    EXPECT_TRUE(setup.GetObjects()->empty());
    router.Execute(57644);
    EXPECT_EQ(setup.GetObjects()->front()->GetPosition(), CRect(360, 360, 1080, 720));

    // A click draws nothing and gives the select tool back.
    router.Execute(40605);
    QTest::mouseClick(canvas->GetWidget(), Qt::LeftButton, {}, At(CPoint(2000, 2000)));
    EXPECT_EQ(setup.GetObjects()->size(), 1u);
    EXPECT_TRUE(router.Query(40601).checked.value_or(false));
}

TEST_F(DesignCanvas, KeysActWithoutModifiersAndSelectAllOnlyOnAFirstPress)
{
    for (int i = 0; i < 3; ++i)
        setup.Add(new CDrawRect(CRect(400 + 400 * i, 400, 700 + 400 * i, 700), CDrawRect::rectangle));
    Key(Qt::Key_A, true);
    EXPECT_TRUE(setup.m_selection.empty());
    Key(Qt::Key_A);
    EXPECT_EQ(setup.m_selection.size(), 3u);
    EXPECT_TRUE(router.Query(178).enabled);
    // One pixel is 3.75 units, and the whole-number width depends on where the fractions are cut:
    // with the margin of 20 the edges 0 and 1 become -75 and -71, a width of 4.
    CRect pixel(0, 0, 1, 0);
    canvas->DPtoLP(pixel);
    Key(Qt::Key_Right);
    EXPECT_EQ(setup.GetObjects()->front()->GetPosition().left, 400 + pixel.Width());  // one pixel
    EXPECT_GE(pixel.Width(), 3);
    Key(Qt::Key_Delete);
    EXPECT_TRUE(setup.GetObjects()->empty());
    // The steps are undone in reverse: the first Z brings the three deleted objects back, the
    // second takes back the move by one pixel, and the two Y below repeat both.
    Key(Qt::Key_Z);
    EXPECT_EQ(setup.GetObjects()->size(), 3u);
    Key(Qt::Key_Z);
    EXPECT_EQ(setup.GetObjects()->front()->GetPosition().left, 400);
    Key(Qt::Key_Y);
    Key(Qt::Key_Y);
    EXPECT_TRUE(setup.GetObjects()->empty());
    EXPECT_FALSE(router.Query(172).enabled);  // nothing selected
}

TEST_F(DesignCanvas, GridSizeDialogOnlyWithTheGrid)
{
    EXPECT_FALSE(router.Query(184).enabled);
    router.Execute(183);
    EXPECT_TRUE(canvas->IsGridShown());
    ASSERT_TRUE(router.Query(184).enabled);
    // The handler has to be set before the command runs, since the dialog is modal and Execute
    // does not return until it is closed.
    WhenDialogOpens([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("改变网格大小"));
        Child<QComboBox>(d, 1004)->setCurrentText(QStringLiteral("50%"));
        // The button with id 1 ends the dialog with IDOK, without which the new size is not taken.
        Child<QAbstractButton>(d, 1)->click();
    });
    router.Execute(184);
    EXPECT_EQ(canvas->GetGridSize(), 30);
}

// While the selection is dragged each object shows the outline of where it
// started and of where it is; the outlines of the steps between cancel out,
// and the release takes them all away.
TEST_F(DesignCanvas, MovingTheSelectionOutlinesWhereItStartedAndWhereItIs)
{
    for (int i = 0; i < 2; ++i) {
        auto* rect = new CDrawRect(CRect(400 + 800 * i, 400, 700 + 800 * i, 700), CDrawRect::rectangle);
        rect->SetAreaGraph(1);  // filled: a press inside grabs it
        setup.Add(rect);
    }
    Key(Qt::Key_A);
    ASSERT_EQ(setup.m_selection.size(), 2u);
    std::multiset<std::tuple<int, int, int, int>> expected;
    for (const CDrawBase* object : setup.m_selection) {
        const CRect r = object->GetPosition();
        expected.insert({r.left, r.top, r.right, r.bottom});
    }
    QWidget* w = canvas->GetWidget();
    QTest::mousePress(w, Qt::LeftButton, {}, At(CPoint(500, 500)));
    QTest::mouseMove(w, At(CPoint(600, 560)));
    QTest::mouseMove(w, At(CPoint(700, 620)));
    ASSERT_EQ(setup.m_selection.size(), 2u);
    for (const CDrawBase* object : setup.m_selection) {
        const CRect r = object->GetPosition();
        // Left and right are taken from the object itself, so only a change of top or bottom makes
        // the two rectangles differ.
        EXPECT_NE(r, CRect(r.left, 400, r.right, 700));  // it has moved
        expected.insert({r.left, r.top, r.right, r.bottom});
    }
    EXPECT_EQ(canvas->Overlay(), expected);
    QTest::mouseRelease(w, Qt::LeftButton, {}, At(CPoint(700, 620)));
    EXPECT_TRUE(canvas->Overlay().empty());  // no outline outlives the drag
}

TEST_F(DesignCanvas, EscapeAndClosingDuringADragLeaveNothingBehind)
{
    router.Execute(40605);
    QWidget* w = canvas->GetWidget();
    QTest::mousePress(w, Qt::LeftButton, {}, At(CPoint(400, 400)));
    QTest::mouseMove(w, At(CPoint(900, 900)));
    Key(Qt::Key_Escape);
    EXPECT_TRUE(setup.GetObjects()->empty());
    EXPECT_FALSE(canvas->IsMouseCaptured());
    // This release comes after the drag has been cancelled and must not create the rectangle late.
    QTest::mouseRelease(w, Qt::LeftButton, {}, At(CPoint(900, 900)));
    EXPECT_TRUE(setup.GetObjects()->empty());

    // Delete while a polygon is drawn: the polygon is finished first, then
    // deleted as one more step; undoing both leaves nothing, freed once.
    router.Execute(40607);
    QTest::mouseClick(w, Qt::LeftButton, {}, At(CPoint(400, 400)));
    QTest::mouseClick(w, Qt::LeftButton, {}, At(CPoint(900, 400)));
    Key(Qt::Key_Delete);
    EXPECT_TRUE(setup.GetObjects()->empty());
    Key(Qt::Key_Z);
    EXPECT_EQ(setup.GetObjects()->size(), 1u);
    Key(Qt::Key_Z);
    EXPECT_TRUE(setup.GetObjects()->empty());
    // The queue is emptied so that CanUndo at the end can only be true through the polygon that
    // closing finishes.
    setup.ClearCommandQueue();

    router.Execute(40607);
    QTest::mouseClick(w, Qt::LeftButton, {}, At(CPoint(400, 400)));
    QTest::mouseClick(w, Qt::LeftButton, {}, At(CPoint(900, 400)));
    // The destructor cancels the tool, which completes the polygon into the setup. The widget goes
    // too, so nothing below may use w.
    canvas.reset();  // the window goes with a polygon in progress
    ASSERT_EQ(setup.GetObjects()->size(), 1u);
    EXPECT_TRUE(setup.CanUndo());
}

} // namespace
