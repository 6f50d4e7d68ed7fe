// The data-entry window's 打印预览 as the print-layout designer: its window
// and bars, drawing with undo and redo, objects carried from 资产负债表 to
// 利润表 through the clipboard, the client's page setup, and a screenshot.

#include <filesystem>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "client/analysis/printing/ClientPrintDesigner.h"
#include "client/analysis/printing/PrintDirectView.h"
#include "client/tableviews/tests/InputEntrySupport.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/testsupport/FakeClipboard.h"
#include "platform/ui/qt/CommandRouter.h"
#include "print/design/view/MyPreviewView.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"

namespace {

using DesignerRunner = std::function<void(QMainWindow&, ZelkorPrint::CMyPreviewView&, CommandRouter&)>;

// Puts the designer under a test's control: the constructor installs it and picks 100009, and
// Preview swaps the global runner for one that hands the designer's window, preview and command
// router to the test's steps. The steps act through Run and Drag as a user would, then check the
// CTablePrintSetup that Setup returns, which is the same object the designer edits.
struct DesignerEntry : InputEntryTest::Entry {
    DesignerEntry()
    {
        Quarne::InstallPrintDesigner();
        Pick("100009");
    }
    // Both hooks are globals, and the runners capture locals of a test or of Preview by reference,
    // so they must not stay installed once the fixture goes.
    ~DesignerEntry()
    {
        Quarne::g_printDesignerRunner = nullptr;
        Quarne::CBaseView::s_pPrintDesigner = nullptr;
    }
    // 57609 on the table, the steps run in the open designer, which then
    // closes with 58112.
    void Preview(const char* table, DesignerRunner steps)
    {
        // 57609 carries no table, so the one to preview has to be selected first.
        EXPECT_EQ(frame->SelectTable(Table(table)), 1);
        // The checks of a test sit inside its steps, so without this flag a command that opened no
        // designer would pass unnoticed.
        bool ran = false;
        Quarne::g_printDesignerRunner = [&](QMainWindow& w, ZelkorPrint::CMyPreviewView& p, CommandRouter& r) {
            ran = true;
            steps(w, p, r);
            // An ASSERT that fails inside the steps returns from the steps alone, so the closing
            // command still runs.
            Run(w, r, 58112);
        };
        EXPECT_TRUE(View().OnCommand(57609));
        EXPECT_TRUE(ran) << table;
    }
    // Finds the action by its object name, which is the command ID in decimal, and triggers it. A
    // failed ASSERT leaves just this function; the calling steps go on.
    static void Run(QMainWindow& window, CommandRouter& router, unsigned id)
    {
        // The enabled check below reads the state of the action, so the router brings it up to
        // date first.
        router.UpdateAll();
        auto* action = window.findChild<QAction*>(QString::number(id));
        ASSERT_NE(action, nullptr) << id;
        // A disabled QAction ignores trigger(), so without this check the steps would go on as if
        // the command had run.
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    // LPtoDP converts in place, and logical is a copy, so the caller's point stays in logical
    // units while QTest gets widget pixels.
    static QPoint At(ZelkorPrint::CMyPreviewView& preview, CPoint logical)
    {
        preview.LPtoDP(logical);
        return {logical.x, logical.y};
    }
    // Takes logical points and passes through the middle of the way, as a real drag does: from
    // (360, 360) to (1080, 720) the first move goes to (720, 540).
    static void Drag(ZelkorPrint::CMyPreviewView& preview, CPoint from, CPoint to)
    {
        QWidget* page = preview.GetWidget();
        QTest::mousePress(page, Qt::LeftButton, {}, At(preview, from));
        QTest::mouseMove(page, At(preview, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2)));
        QTest::mouseMove(page, At(preview, to));
        QTest::mouseRelease(page, Qt::LeftButton, {}, At(preview, to));
    }
    CTablePrintSetup& Setup(const char* table) { return *Table(table)->GetPrintSetup(); }
};

}  // namespace

// Follows one object through three previews: drawn, undone, redone and copied on T01, pasted on
// T02, then cut on T01. The clipboard and the drawn position outlive the single designer windows
// and link the steps.
TEST(ClientPrintDesigner, DrawsCopiesAndPastesBetweenTables)
{
    DesignerEntry d;
    ZkTest::FakeClipboard clipboard;
    CTablePrintSetup& balance = d.Setup("T01");
    CTablePrintSetup& profit = d.Setup("T02");
    // The table may already carry print objects, so the checks count from this number and not from
    // zero.
    const std::size_t before = balance.GetObjects()->size();
    CRect drawn;
    d.Preview("T01", [&](QMainWindow& window, ZelkorPrint::CMyPreviewView& preview, CommandRouter& router) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("打印预览"));
        EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("274")), nullptr);
        auto* shapes = window.findChild<QToolBar*>(QStringLiteral("130"));
        ASSERT_NE(shapes, nullptr);
        EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("40611")), nullptr) << "no barcode tool";
        EXPECT_EQ(window.toolBarArea(shapes), Qt::LeftToolBarArea);
        EXPECT_EQ(window.toolBarArea(window.findChild<QToolBar*>(QStringLiteral("146"))), Qt::BottomToolBarArea);

        // The tool has to be chosen before the drag, which then adds one object at the back of the
        // list.
        DesignerEntry::Run(window, router, 40605);
        DesignerEntry::Drag(preview, CPoint(360, 360), CPoint(1080, 720));
        // Fatal, because back() on the next line needs a list that is not empty.
        ASSERT_EQ(balance.GetObjects()->size(), before + 1);
        drawn = balance.GetObjects()->back()->GetPosition();
        QWidget* page = preview.GetWidget();
        // Plain Z and Y, without Ctrl, undo and redo when the page widget receives them.
        QTest::keyClick(page, Qt::Key_Z);
        EXPECT_EQ(balance.GetObjects()->size(), before);
        QTest::keyClick(page, Qt::Key_Y);
        ASSERT_EQ(balance.GetObjects()->size(), before + 1);
        // C copies the selection, so the object is selected by hand. Its pointer is taken anew
        // after the redo, not carried over from before the undo.
        balance.m_selection = {balance.GetObjects()->back()};
        QTest::keyClick(page, Qt::Key_C);
    });
    // The streamed front() is evaluated just when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(d.sink.Texts().empty()) << d.sink.Texts().front();

    d.Preview("T02", [&](QMainWindow&, ZelkorPrint::CMyPreviewView& preview, CommandRouter&) {
        QWidget* page = preview.GetWidget();
        const std::size_t had = profit.GetObjects()->size();
        QTest::keyClick(page, Qt::Key_V);
        ASSERT_EQ(profit.GetObjects()->size(), had + 1);
        // A paste lands 50 units right of and below the original: a corner at (360, 360) goes to
        // (410, 410).
        CRect expected = drawn;
        expected.OffsetRect(50, 50);
        EXPECT_EQ(profit.GetObjects()->back()->GetPosition(), expected);
        EXPECT_EQ(profit.m_selection, std::list<CDrawBase*>{profit.GetObjects()->back()});
        QTest::keyClick(page, Qt::Key_Z);
        EXPECT_EQ(profit.GetObjects()->size(), had);
        // One Z empties the history of T02, so the paste was a single step and the drawing done on
        // T01 does not count here.
        EXPECT_FALSE(profit.CanUndo());

        // Emptied by another program: V queues nothing.
        clipboard.Put("text/plain", "x");
        QTest::keyClick(page, Qt::Key_V);
        EXPECT_FALSE(profit.CanUndo());
    });

    // Plain X cuts in one undo step.
    d.Preview("T01", [&](QMainWindow&, ZelkorPrint::CMyPreviewView& preview, CommandRouter&) {
        // The object drawn in the first preview belongs to the setup, not to the closed window, so
        // it is still at the back of the list.
        balance.m_selection = {balance.GetObjects()->back()};
        QTest::keyClick(preview.GetWidget(), Qt::Key_X);
        EXPECT_EQ(balance.GetObjects()->size(), before);
        EXPECT_FALSE(clipboard.Get("PrintObjectsV1.0").empty());
        // One Z brings the cut object back: the cut was one step.
        QTest::keyClick(preview.GetWidget(), Qt::Key_Z);
        EXPECT_EQ(balance.GetObjects()->size(), before + 1);
    });
}

TEST(ClientPrintDesigner, PageSetupShowsAndKeepsTheRoundedScale)
{
    DesignerEntry d;
    // Stopped so that the handler below is the one to answer the modal sheet.
    d.closer.stop();
    CTablePrintSetup& balance = d.Setup("T01");
    // The float nearest to 0.29 is slightly smaller, so 500 times it falls just short of 145. The
    // field has to round, since cutting off would show 144.
    balance.HoriScale = 0.29f;
    QString shown;
    d.Preview("T01", [&](QMainWindow& window, ZelkorPrint::CMyPreviewView&, CommandRouter& router) {
        // Queued before the command, because the command does not return while the sheet is open;
        // the timer fires inside the sheet's own event loop.
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            auto* scale = sheet->findChild<QLineEdit*>(QStringLiteral("1510"));
            ASSERT_NE(scale, nullptr);
            shown = scale->text();
            auto* ok = sheet->findChild<QPushButton*>(QStringLiteral("1"));
            ASSERT_NE(ok, nullptr);
            ok->click();
            // If OK was refused the sheet is still open, and rejecting it ends the modal loop that
            // would otherwise hold the test.
            if (sheet->isVisible())
                sheet->reject();
        });
        DesignerEntry::Run(window, router, 40624);
    });
    EXPECT_EQ(shown, QStringLiteral("145"));
    // OK without an edit must not shift the scale: 145 / 500 is 0.29 again, where a shown 144
    // would have come back as 0.288.
    EXPECT_FLOAT_EQ(balance.HoriScale, 0.29f);
}

TEST(ClientPrintDesigner, Screenshot)
{
    DesignerEntry d;
    CTablePrintSetup& balance = d.Setup("T01");
    d.Preview("T01", [&](QMainWindow& window, ZelkorPrint::CMyPreviewView& preview, CommandRouter& router) {
        // Resized before the drag, so that the points are converted in the final layout and the
        // picture is 1280 wide.
        window.resize(1280, 800);
        DesignerEntry::Run(window, router, 40605);
        DesignerEntry::Drag(preview, CPoint(360, 360), CPoint(1400, 900));
        CDrawBase* rect = balance.GetObjects()->back();
        LogFont font;
        font.lfFaceName = "宋体";
        font.lfHeight = 12;
        auto* text = new CDrawText(CPoint(400, 1000), "报送单位盖章", font);
        balance.Add(text);
        balance.m_selection = {rect, text};
        // The text and the selection were set directly in the setup, so the actions are refreshed
        // and pending events handled before the window is grabbed.
        router.UpdateAll();
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        EXPECT_EQ(shot.width(), 1280);
        // QImage::save does not create folders.
        std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(ZK_SCREENSHOT_DIR) + "/print-designer.png")));
    });
}

TEST(ClientPrintDesigner, TheCoverCommandOpensTheDesignerOnTheFirstCoverTable)
{
    DesignerEntry d;
    Quarne::InstallDirectPrint();
    auto* cover = new CTable(d.Table("T01")->GetStyleManager(), "COVER", "汇总封面");
    cover->OnNewTable(2, 2, 0, 0);
    cover->GetCell(0, 0).SetText("封面");
    d.doc.AddDirectPrintTable(cover);
    // Stays null if no designer opens, so the comparison with the cover table fails then too.
    CTable* shown = nullptr;
    Quarne::g_printDesignerRunner = [&](QMainWindow& window, ZelkorPrint::CMyPreviewView& preview, CommandRouter& router) {
        shown = preview.GetTable();
        DesignerEntry::Run(window, router, 58112);
    };
    d.doc.OnPrintSummaryCover();
    EXPECT_EQ(shown, cover);
    EXPECT_EQ(d.doc.m_nDirectPrintFlag, 0);
    // This hook is not among those the fixture's destructor clears.
    CQuorbinDoc::s_pDirectPrintOpener = nullptr;
}

namespace {

// The print dialog says OK, and the printer is a PDF file.
struct DesignerPdfPrinter : PrintDialogHost {
    GdiTest::TempPdf pdf{"designer"};
    int dialogs = 0;
    // Installing happens in the member's initialiser, which also keeps the former host for the
    // destructor to put back.
    PrintDialogHost* before = SetPrintDialogHost(this);
    ~DesignerPdfPrinter() override { SetPrintDialogHost(before); }
    int RunPrintDialog(PrintDialogData&, unsigned*) override { return ++dialogs, IDOK; }
    std::unique_ptr<CDC> CreatePrinterDC(const DevSettings&) override
    {
        return std::make_unique<CPdfDC>(pdf.Path(), 9, 1);
    }
};

}  // namespace

// 58116 closes the designer first and prints afterwards, once the runner has returned.
TEST(ClientPrintDesigner, PrintFromThePreviewPrintsTheTableAfterItCloses)
{
    DesignerEntry d;
    DesignerPdfPrinter printer;
    EXPECT_EQ(d.frame->SelectTable(d.Table("T01")), 1);
    bool closedFirst = false;
    // Set directly and not through Preview, which would send the closing command to a window that
    // 58116 has already closed.
    Quarne::g_printDesignerRunner = [&](QMainWindow& window, ZelkorPrint::CMyPreviewView&, CommandRouter& router) {
        DesignerEntry::Run(window, router, 58116);
        // Read while the runner is still active: the window is hidden and no print dialog has come
        // up. The count reaches 1 by the time OnCommand returns.
        closedFirst = !window.isVisible() && printer.dialogs == 0;
    };
    EXPECT_TRUE(d.View().OnCommand(57609));
    EXPECT_TRUE(closedFirst);
    EXPECT_EQ(printer.dialogs, 1);
    EXPECT_GE(GdiTest::PdfPageCount(printer.pdf.Path()), 1);
    EXPECT_NE(GdiTest::PdfText(printer.pdf.Path()).find("货币资金"), std::string::npos);
}
