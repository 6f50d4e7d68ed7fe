// The print window without a program's services: the table view's empty
// table and its table sets, and the window "打印预览" over a main window
// with its bars, the designer on the previewed page, printing to a PDF
// file from the preview and a cancelled print.

#include <filesystem>
#include <functional>
#include <iterator>

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QApplication>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "print/PrintFrame.h"
#include "print/PrintView.h"
#include "print/design/view/MyPreviewView.h"
#include "print/tests/PelandroTestSupport.h"
#include "table/CellRenderer.h"
#include "table/grid/TableEditWnd.h"
#include "table/print/DrawBase.h"

namespace {

using GdiTest::PdfPageCount;
using GdiTest::PdfText;
using Pelandro::CPrintFrame;

// A table of one column whose rows print one to a page, "<name><row>".
std::unique_ptr<CTable> RowsTable(int rows, const std::string& name)
{
    auto table = TableTest::MakeTable(rows, 1);
    for (int row = 0; row < rows; ++row)
        table->SetCellValue(row, 0, (name + std::to_string(row + 1)).c_str());
    table->SetColWidth(0, 900);
    CTablePrintSetup& setup = *table->GetPrintSetup();
    // Page type 1 with a row count of 1 breaks the page after each row, so the table has as many
    // pages as rows. The column count of 10 is more than the single column, so no page is added
    // across.
    setup.PageType = 1;
    setup.RowCount = 1;
    setup.ColCount = 10;
    return table;
}

// Without a running event loop processEvents does not carry out deleteLater, so the pending
// deletions are sent first. The second call handles the events that follow from them. Until this
// has run, a closed window may still be listed by OpenFrames.
void DropClosedWindows()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// FromWindow gives null for top-level widgets that are no print window, such as the fixture's main
// window. The result is a separate list, so frames can be closed while going through it.
std::vector<CPrintFrame*> OpenFrames()
{
    std::vector<CPrintFrame*> frames;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (CPrintFrame* frame = CPrintFrame::FromWindow(widget))
            frames.push_back(frame);
    return frames;
}

// Gives each test a visible, active main window and a catalog whose only printer writes PDF files.
// The tests expect the main window to be disabled while a print window is open and enabled again
// once it has gone.
class PrintWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.setWindowTitle(QStringLiteral("主窗口"));
        main.resize(400, 300);
        main.show();
        main.activateWindow();
        // Makes the window active for Qt at once, without waiting for the window system to answer
        // activateWindow.
        QApplication::setActiveWindow(&main);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early with its window still open. Such windows are closed
        // and deleted here, while the main window and the printer catalog still exist.
        for (CPrintFrame* frame : OpenFrames())
            frame->Close();
        DropClosedWindows();
        // Does nothing for tests that never created the folder.
        std::filesystem::remove_all(dir);
    }
    // Triggers a command through its action, whose object name is the command number. The ASSERTs
    // leave only this helper, not the calling test, but they do mark the test as failed.
    static void Run(CPrintFrame& frame, unsigned id)
    {
        // Refreshes the enabled states for the current page and zoom before they are checked.
        // Nothing is refreshed after the trigger, so a test that looks at an action's state or
        // text afterwards calls UpdateAll itself.
        frame.GetRouter().UpdateAll();
        auto* action = frame.GetWindow()->findChild<QAction*>(QString::number(id));
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    // Turns logical page units into window pixels for the mouse events. LPtoDP changes its
    // argument, which is why the point is taken by value.
    static QPoint At(ZelkorPrint::CMyPreviewView& preview, CPoint logical)
    {
        preview.LPtoDP(logical);
        return {logical.x, logical.y};
    }

    QWidget main;
    // The process number keeps test programs running side by side apart. The folder is only named
    // here; a test that writes files creates it.
    std::string dir = std::filesystem::temp_directory_path() / ("zkprintwin" + std::to_string(getpid()));
    FixedPrinterCatalog catalog{{PdfPrinterEntry()}, PdfPrinterEntry().name};
    // Declared after catalog, so it is destroyed first and never refers to a catalog that is
    // already gone.
    ScopedPrinterCatalog scope{&catalog};
};

TEST_F(PrintWindowTest, ViewWithoutServicesShowsTheEmptyTableAndPrintsSetsAsOneJob)
{
    Pelandro::CPrintView view;
    ASSERT_NE(view.GetTable(), nullptr);
    EXPECT_EQ(view.GetTable()->GetTableName(), "Empty Table");
    EXPECT_EQ(view.GetTable()->GetTableID(), "NULLTABLE");

    // 2 + 1 + 3 rows make 6 pages in one job: A on pages 1 and 2, B on page 3, C on pages 4 to 6.
    auto a = RowsTable(2, "A"), b = RowsTable(1, "B"), c = RowsTable(3, "C");
    std::vector<CTable*> set{a.get(), b.get(), c.get()};
    view.SetTableSet(set, true);
    EXPECT_TRUE(view.IsTableSet());
    EXPECT_EQ(view.GetTable(), a.get());
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/set.pdf";
    {
        PrintTest::ScriptedDialogs dialogs;
        // Answers the print dialog with the PDF printer and this file, so the job runs without a
        // user.
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(file)};
        EXPECT_EQ(view.RunPrint(), 6);
    }
    ASSERT_EQ(PdfPageCount(file), 6);
    EXPECT_NE(PdfText(file, 4).find("C1"), std::string::npos) << PdfText(file, 4);
    EXPECT_NE(PdfText(file, 3).find("B1"), std::string::npos);

    // The library's editing window; a prepared table gets the library's
    // renderers in place of whatever it had.
    EXPECT_NE(dynamic_cast<CTableEditWnd*>(view.GetTableWnd()), nullptr);
    // Derived from the default factory, so a cast to the default type succeeds for this one too.
    // Only the failing cast to OtherRenderers shows that it was replaced.
    struct OtherRenderers : ZelkorTable::DefaultCellRendererFactory {};
    a->SetCellRendererFactory(new OtherRenderers());
    view.SetTable(a.get(), true);
    auto* renderers = a->GetCellRendererFactory();
    EXPECT_NE(dynamic_cast<ZelkorTable::DefaultCellRendererFactory*>(renderers), nullptr);
    EXPECT_EQ(dynamic_cast<OtherRenderers*>(renderers), nullptr);

    // A table again, then an empty set: the empty table.
    view.SetTable(b.get(), false);
    EXPECT_FALSE(view.IsTableSet());
    std::vector<CTable*> none;
    view.SetTableSet(none, false);
    // An empty set does not count as a set, and the view falls back to its own empty table instead
    // of keeping b.
    EXPECT_FALSE(view.IsTableSet());
    EXPECT_EQ(view.GetTable(), view.GetEmptyTable());
}

TEST_F(PrintWindowTest, PreviewWindowHasItsBarsAndGivesTheMainWindowBack)
{
    auto table = RowsTable(3, "R");
    // With true the window opens in the preview; with false the table is printed at once.
    CPrintFrame* frame = Pelandro::OpenPrintWindow(table.get(), nullptr, true);
    ASSERT_NE(frame, nullptr);
    QMainWindow* window = frame->GetWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("打印预览"));
    EXPECT_TRUE(window->isMaximized());
    EXPECT_FALSE(main.isEnabled());
    QStringList bar;
    // Joining the names in child order checks the sequence of the buttons as well as which ones
    // exist.
    for (auto* button : window->findChild<QWidget*>(QStringLiteral("274"))->findChildren<QAbstractButton*>())
        bar << button->objectName();
    EXPECT_EQ(bar.join(","), QStringLiteral("58116,58115,58114,58113,58117,58118,58112,40624,40623,40620"));
    EXPECT_EQ(window->toolBarArea(window->findChild<QToolBar*>(QStringLiteral("153"))), Qt::LeftToolBarArea);
    EXPECT_EQ(window->toolBarArea(window->findChild<QToolBar*>(QStringLiteral("146"))), Qt::BottomToolBarArea);
    for (QToolBar* toolbar : window->findChildren<QToolBar*>())
        for (QAction* action : toolbar->actions())
            EXPECT_TRUE(action->isSeparator() || !action->icon().isNull()) << action->objectName().toStdString();

    // Pages: three, the first shown; zoom within its three states.
    ZelkorPrint::CMyPreviewView* preview = frame->GetPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetPageCount(), 3);
    EXPECT_EQ(preview->GetPage(), 0);
    // Run also asserts that the command is enabled, so each call checks the button's state before
    // using it.
    Run(*frame, 58114);
    EXPECT_EQ(preview->GetPage(), 1);
    frame->GetRouter().UpdateAll();
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("58118"))->isEnabled()) << "whole page";
    // From the whole page, state 0, two steps reach state 2, the largest of the three, where
    // zooming in is disabled.
    Run(*frame, 58117);
    Run(*frame, 58117);
    frame->GetRouter().UpdateAll();
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("58117"))->isEnabled()) << "largest";
    EXPECT_EQ(preview->GetZoomState(), 2);

    // 40620 switches formulas and says what it switches to.
    const int before = CTablePrintSetup::m_bExpInput;
    CTablePrintSetup::m_bExpInput = 0;
    Run(*frame, 40620);
    frame->GetRouter().UpdateAll();
    EXPECT_EQ(CTablePrintSetup::m_bExpInput, 1);
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("40620"))->text(), QStringLiteral("显示内容"));
    Run(*frame, 40620);
    frame->GetRouter().UpdateAll();
    EXPECT_EQ(CTablePrintSetup::m_bExpInput, 0);
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("40620"))->text(), QStringLiteral("显示公式"));
    CTablePrintSetup::m_bExpInput = before;

    // Closes the preview and the print window with it; the main window must then take input again.
    Run(*frame, 58112);
    DropClosedWindows();
    EXPECT_TRUE(OpenFrames().empty());
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(PrintWindowTest, DesignerDrawsUndoesAndNudgesOnThePreviewedPage)
{
    auto table = RowsTable(1, "R");
    CPrintFrame* frame = Pelandro::OpenPrintWindow(table.get(), nullptr, true);
    ASSERT_NE(frame, nullptr);
    ZelkorPrint::CMyPreviewView& preview = *frame->GetPreview();
    QWidget* page = preview.GetWidget();
    CTablePrintSetup& setup = *table->GetPrintSetup();
    // Taken as a starting count, so the checks hold whatever objects a new page setup already has.
    const std::size_t before = setup.GetObjects()->size();

    // Chooses the drawing tool: the next drag on the page adds one object that spans from the
    // press to the release.
    Run(*frame, 40605);
    QTest::mousePress(page, Qt::LeftButton, {}, At(preview, CPoint(360, 360)));
    // The stop halfway must leave no trace; only the press at (360, 360) and the release at (1080,
    // 720) decide the rectangle.
    QTest::mouseMove(page, At(preview, CPoint(720, 540)));
    QTest::mouseMove(page, At(preview, CPoint(1080, 720)));
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(preview, CPoint(1080, 720)));
    ASSERT_EQ(setup.GetObjects()->size(), before + 1);
    CDrawBase* rect = setup.GetObjects()->back();
    EXPECT_EQ(rect->GetPosition(), CRect(360, 360, 1080, 720));

    // Z alone undoes and Y alone redoes, with no modifier key.
    QTest::keyClick(page, Qt::Key_Z);
    EXPECT_EQ(setup.GetObjects()->size(), before);
    QTest::keyClick(page, Qt::Key_Y);
    ASSERT_EQ(setup.GetObjects()->size(), before + 1);
    // The object is fetched from the list again, as the earlier pointer need not be valid after an
    // undo and a redo.
    EXPECT_EQ(setup.GetObjects()->back()->GetPosition(), CRect(360, 360, 1080, 720));

    // One step right: one window pixel in logical units.
    CRect pixel(0, 0, 1, 0);
    preview.DPtoLP(pixel);
    // Taking the difference of the two edges drops the origin's offset and leaves the width of one
    // pixel.
    const int step = pixel.right - pixel.left;
    // With a step of 0 the check after the key press would pass without any movement.
    ASSERT_GT(step, 0);
    // Selected directly in the setup, so no click can move the object or add an undo step before
    // the arrow key.
    setup.m_selection.clear();
    setup.m_selection.push_back(setup.GetObjects()->back());
    QTest::keyClick(page, Qt::Key_Right);
    EXPECT_EQ(setup.GetObjects()->back()->GetPosition(), CRect(360 + step, 360, 1080 + step, 720));
    QTest::keyClick(page, Qt::Key_Z);
    EXPECT_EQ(setup.GetObjects()->back()->GetPosition(), CRect(360, 360, 1080, 720)) << "one step";

    // Closed by its close button while the designer is shown.
    frame->GetWindow()->close();
    DropClosedWindows();
    EXPECT_TRUE(OpenFrames().empty());
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(PrintWindowTest, DesignerPagesByKeysScrollBarAndToolbarKeys)
{
    auto table = RowsTable(25, "K");
    CPrintFrame* frame = Pelandro::OpenPrintWindow(table.get(), nullptr, true);
    ASSERT_NE(frame, nullptr);
    ZelkorPrint::CMyPreviewView& preview = *frame->GetPreview();
    QWidget* page = preview.GetWidget();
    ASSERT_EQ(preview.GetPageCount(), 25);
    QScrollBar* vertical = nullptr;
    QScrollBar* horizontal = nullptr;
    // The conditional picks which of the two pointers is assigned, by the bar's orientation.
    for (QScrollBar* bar : preview.GetScrollArea()->findChildren<QScrollBar*>())
        (bar->orientation() == Qt::Vertical ? vertical : horizontal) = bar;
    ASSERT_TRUE(vertical && horizontal);

    // A tenth of the pages a step, within the job; Home and End do nothing
    // on the whole page. The bar pages by one, a step, to its thumb's page
    // and to the ends.
    const struct {
        std::function<void()> input;
        // Each step starts from the page the one before it left. Pages count from 0 but the scroll
        // bar from 1, so setValue(20) shows page 19. A tenth of 25 pages is 2.5 and the step is 3:
        // from 0 to 3, from 4 to 7, from 24 back to 21.
        int page;
    } steps[] = {
        {[&] { QTest::keyClick(page, Qt::Key_PageUp); }, 0},
        {[&] { QTest::keyClick(page, Qt::Key_PageDown); }, 3},
        {[&] { QTest::keyClick(page, Qt::Key_End); }, 3},
        {[&] { QTest::keyClick(page, Qt::Key_Home); }, 3},
        {[&] { vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 4},
        {[&] { vertical->triggerAction(QAbstractSlider::SliderPageStepAdd); }, 7},
        {[&] { vertical->setValue(20); }, 19},
        {[&] { vertical->triggerAction(QAbstractSlider::SliderToMaximum); }, 24},
        {[&] { QTest::keyClick(page, Qt::Key_PageDown); }, 24},
        {[&] { vertical->triggerAction(QAbstractSlider::SliderPageStepSub); }, 21},
        {[&] { vertical->triggerAction(QAbstractSlider::SliderToMinimum); }, 0},
        // A key pressed on a toolbar reaches the designer.
        {[&] { QTest::keyClick(frame->GetWindow()->findChild<QToolBar*>(QStringLiteral("153")), Qt::Key_PageDown); }, 3},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].input();
        // Checked along with the bar after each input, so keys and scroll bar cannot drift apart
        // unnoticed.
        EXPECT_EQ(preview.GetPage(), steps[i].page) << "step " << i;
        EXPECT_EQ(vertical->value(), steps[i].page + 1) << "step " << i;
    }
    EXPECT_EQ(preview.GetScrollPosition(), CPoint(0, 0));

    // Counted again with fewer pages: the page shown stays, within them.
    preview.SetPage(20);
    // 25 rows at 12 to a page give 12 + 12 + 1, so 3 pages. Page 20 no longer exists and the last
    // one, index 2, is shown.
    table->GetPrintSetup()->RowCount = 12;
    preview.Recount();
    EXPECT_EQ(preview.GetPageCount(), 3);
    EXPECT_EQ(preview.GetPage(), 2);
    EXPECT_EQ(vertical->maximum(), 3);
    preview.SetPage(0);
    // Back to 25 pages, since index 3 set below would lie outside a job of 3 pages.
    table->GetPrintSetup()->RowCount = 1;
    preview.Recount();
    preview.SetPage(3);

    frame->GetRouter().UpdateAll();
    EXPECT_FALSE(frame->GetWindow()->findChild<QAction*>(QStringLiteral("58113"))->isEnabled())
        << "the designer shows one page";

    // Zoomed in, Home and End scroll to the far left and right.
    Run(*frame, 58117);
    Run(*frame, 58117);
    // Without room to scroll, End and Home would both leave the position at 0 and the checks would
    // prove nothing.
    ASSERT_GT(horizontal->maximum(), 0);
    QTest::keyClick(page, Qt::Key_End);
    EXPECT_EQ(preview.GetScrollPosition().x, horizontal->maximum());
    QTest::keyClick(page, Qt::Key_Home);
    EXPECT_EQ(preview.GetScrollPosition().x, 0);
    // Zoomed in, the two keys scroll sideways only; the page must not change.
    EXPECT_EQ(preview.GetPage(), 3);
    Run(*frame, 58112);
}

TEST_F(PrintWindowTest, PrinterSetupShowsThePagesOnTheNewPaper)
{
    auto table = RowsTable(3, "L");
    CPrintFrame* frame = Pelandro::OpenPrintWindow(table.get(), nullptr, true);
    ASSERT_NE(frame, nullptr);
    ZelkorPrint::CMyPreviewView& preview = *frame->GetPreview();
    // Leaves the first page, so the check that the page stays can tell that from a return to page
    // 0.
    Run(*frame, 58114);
    const CRect landscape = preview.GetPageInfo(0).rectScreen;
    ASSERT_GT(landscape.Width(), landscape.Height()) << "a new table's paper lies across";
    {
        PrintTest::ScriptedDialogs dialogs;
        PrintTest::ScriptedDialogs::Answer portrait;
        // Changes the dialog's data as a user would. Orientation 1 stands the paper upright, which
        // the comparison of height and width below confirms.
        portrait.pick = [](PrintDialogData& data) {
            data.dev.paperSize = 9;
            data.dev.orientation = 1;
        };
        dialogs.m_setupAnswers = {portrait};
        Run(*frame, 40623);
        // The new paper brings up the scale dialog, and exactly once.
        EXPECT_EQ(dialogs.m_nScaleDialogs, 1) << "the paper changed";
    }
    const CRect portrait = preview.GetPageInfo(0).rectScreen;
    EXPECT_GT(portrait.Height(), portrait.Width());
    EXPECT_EQ(preview.GetPage(), 1) << "the page shown stays";
    Run(*frame, 58112);
}

TEST_F(PrintWindowTest, GridLinesCrossThePageFromItsCentre)
{
    auto table = RowsTable(1, "G");
    CPrintFrame* frame = Pelandro::OpenPrintWindow(table.get(), nullptr, true);
    ASSERT_NE(frame, nullptr);
    ZelkorPrint::CMyPreviewView& preview = *frame->GetPreview();
    const CRect page = preview.GetPageInfo(0).rectScreen;
    const int x = (page.left + page.right) / 2;
    // Along the page's vertical centre line, low on the page (no table).
    auto inked = [&] {
        // Draws the widget into an image, so the count does not depend on what covers the window
        // on the screen.
        const QImage shot = preview.GetWidget()->grab().toImage();
        int count = 0;
        // Covers the lowest quarter of the page and stops 4 pixels short of its edge. For a page
        // from 0 to 800 that is rows 600 to 795.
        for (int y = page.top + page.Height() * 3 / 4; y < page.bottom - 4; ++y)
            count += shot.pixel(x, y) != qRgb(255, 255, 255);
        return count;
    };
    // Counted before the grid is shown, so that only the pixels the grid adds are compared.
    const int plain = inked();  // the margin's line
    Run(*frame, 183);
    EXPECT_TRUE(preview.IsGridShown());
    EXPECT_GT(inked(), plain + 5) << "a dotted line";
    // The same command hides the grid again, and the count must return exactly to the first one.
    Run(*frame, 183);
    EXPECT_EQ(inked(), plain);
    Run(*frame, 58112);
}

TEST_F(PrintWindowTest, PreviewThatCannotStartSaysSoAndKeepsTheWindow)
{
    // No printer at all: the preview has no job to show.
    FixedPrinterCatalog none{{}, ""};
    // Takes the place of the fixture's catalog for this test.
    ScopedPrinterCatalog noPrinters{&none};
    auto table = RowsTable(2, "N");
    RecordingMessageSink sink;
    CPrintFrame* frame = Pelandro::OpenPrintWindow(table.get(), nullptr, true);
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(sink.Texts().empty());
    EXPECT_EQ(sink.Texts().back(), "命令失败。");
    EXPECT_EQ(frame->GetPreview(), nullptr);
    // Carries out any pending deletion first, so the checks below show that the window really
    // stays and is not just waiting to be deleted.
    DropClosedWindows();
    ASSERT_EQ(OpenFrames(), std::vector<CPrintFrame*>{frame});
    EXPECT_TRUE(frame->GetWindow()->isVisible());
    EXPECT_EQ(frame->GetView().GetTable(), table.get());
    EXPECT_FALSE(main.isEnabled());

    // Asked again from the window: the same, and the window stays.
    const std::size_t said = sink.Texts().size();
    // Sent straight to the router rather than through Run, which would need an enabled action for
    // it.
    frame->GetRouter().Execute(57609);
    // The second attempt must report just as many messages as the first, so the total doubles.
    EXPECT_EQ(sink.Texts().size(), said * 2);
    EXPECT_EQ(sink.Texts().back(), "命令失败。");
    DropClosedWindows();
    EXPECT_EQ(OpenFrames().size(), 1u);
    frame->Close();
    DropClosedWindows();
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(PrintWindowTest, PrintFromThePreviewWritesThePdfAndClosesTheWindow)
{
    std::filesystem::create_directories(dir);
    auto table = RowsTable(2, "P");
    CPrintFrame* frame = Pelandro::OpenPrintWindow(table.get(), nullptr, true);
    ASSERT_NE(frame, nullptr);
    const std::string file = dir + "/preview.pdf";
    {
        PrintTest::ScriptedDialogs dialogs;
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(file)};
        // Prints from the preview while the scripted answer is in force; the window closes itself
        // afterwards.
        Run(*frame, 58116);
    }
    DropClosedWindows();
    EXPECT_TRUE(OpenFrames().empty());
    EXPECT_TRUE(main.isEnabled());
    ASSERT_EQ(PdfPageCount(file), 2);
    EXPECT_NE(PdfText(file, 2).find("P2"), std::string::npos);

    // Printed at once, the dialog cancelled: no file, no window.
    const std::string cancelled = dir + "/cancelled.pdf";
    {
        PrintTest::ScriptedDialogs dialogs;
        PrintTest::ScriptedDialogs::Answer cancel;
        cancel.result = IDCANCEL;
        dialogs.m_printAnswers = {cancel};
        // A null result means that no window is left for the caller to use.
        EXPECT_EQ(Pelandro::OpenPrintWindow(table.get(), nullptr, false), nullptr);
    }
    DropClosedWindows();
    EXPECT_TRUE(OpenFrames().empty());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(std::filesystem::exists(cancelled));

    // A file in a missing folder: nothing written, the window gone.
    {
        // Takes the messages the failed print may give; their wording is not checked.
        RecordingMessageSink sink;
        PrintTest::ScriptedDialogs dialogs;
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(dir + "/missing/x.pdf")};
        EXPECT_EQ(Pelandro::OpenPrintWindow(table.get(), nullptr, false), nullptr);
    }
    DropClosedWindows();
    EXPECT_TRUE(OpenFrames().empty());
    // Printing must not create the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

}  // namespace
