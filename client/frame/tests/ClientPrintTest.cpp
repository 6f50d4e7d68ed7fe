// Printing in the client without a printer: the unit-tree print window, the
// result window and a query's result print through Qt's print dialog into
// a PDF file; a cancelled dialog prints nothing. The designer of a table
// runs in the main frame's preview mode.

#include <filesystem>
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/analysis/printing/ClientPrintDesigner.h"
#include "client/analysis/results/QueryChildFrame.h"
#include "client/analysis/printing/QueryPrint.h"
#include "client/analysis/results/QueryResultDoc.h"
#include "client/analysis/results/QueryView.h"
#include "client/frame/tests/InputWindowSupport.h"
#include "client/frame/tests/QueryDesignPick.h"
#include "client/frame/tests/WindowTestSupport.h"
#include "client/tableviews/BaseView.h"
#include "client/tableviews/DirectPrintPreviewView.h"
#include "client/units/views/UnitTreePrintFrameWnd.h"
#include "client/units/views/UnitTreePrintView.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/printui/tests/QtPrintDialogScript.h"
#include "platform/ui/qt/CommandRouter.h"
#include "print/design/view/MyPreviewView.h"
#include "query/QueryResultDoc.h"
#include "query/design/QueryDesignDoc.h"
#include "query/ui/QueryFrames.h"
#include "table/Table.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrinter.h"

namespace {

bool Holds(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Finds the window among the application's top-level widgets, since the command that opens it
// returns no pointer. A closed window can stay in that list until it is deleted, so hidden ones
// are passed over. Gives null when none is open.
CUnitTreePrintFrameWnd* OpenTreeWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<CUnitTreePrintFrameWnd*>(widget); frame && frame->isVisible())
            return frame;
    return nullptr;
}

TEST(ClientPrint, TheUnitTreeAndAResultPrintToAPdfFileWithoutAPrinter)
{
    AnalysisTest::RunningClient client;
    ASSERT_NE(client.frame, nullptr);
    FixedPrinterCatalog pdfOnly({PdfPrinterEntry()}, PdfPrinterEntry().name);
    // The scope is given the catalog's address, so the catalog is declared first and outlives it.
    // The PDF entry is both the only printer and the default.
    ScopedPrinterCatalog scope(&pdfOnly);
    PrintUiTest::QtPrintDialogScript dialogs;

    // 打印单位树: the window prints, and its preview opens.
    ASSERT_TRUE(client.Run(145));
    CUnitTreePrintFrameWnd* tree = OpenTreeWindow();
    ASSERT_NE(tree, nullptr);
    const std::string treeFile = dialogs.Home() + "/demo演示数据单位树.pdf";
    // The answer is arranged before the command, because the modal dialog holds up RunCommand
    // until it is closed. Passing false cancels it; the command still returns true, and only the
    // missing file shows that nothing was printed.
    dialogs.AnswerNext(false);
    ASSERT_TRUE(tree->RunCommand(57607));
    EXPECT_EQ(dialogs.Seen(), 1);
    EXPECT_FALSE(std::filesystem::exists(treeFile)) << "a cancelled dialog prints nothing";
    dialogs.AnswerNext();
    ASSERT_TRUE(tree->RunCommand(57607));
    EXPECT_EQ(GdiTest::PdfPageCount(treeFile), 1);
    const std::string treeText = GdiTest::PdfText(treeFile);
    EXPECT_TRUE(Holds(treeText, "demo演示数据单位树")) << treeText;
    EXPECT_TRUE(Holds(treeText, "页数 1/1")) << treeText;
    // The preview is opened and closed again before the window itself is closed by 57602.
    ASSERT_TRUE(tree->RunCommand(57609));
    ASSERT_NE(tree->GetView().GetPreview(), nullptr);
    tree->GetView().GetPreview()->OnPreviewClose();
    ASSERT_TRUE(tree->RunCommand(57602));
    // processEvents does not carry out deleteLater, so pending deletions are forced here and
    // closed windows are really gone before the result is printed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // 各单位资产合计 in 查询结果: 打印, then with 打印全部 on.
    ASSERT_TRUE(client.Run(40441));
    Quarne::CQueryChildFrame* window = client.ResultWindow();
    ASSERT_NE(window, nullptr);
    auto* templates = client.PaneWindow<Quarne::CTemplateTreeStandIn>(236);
    ASSERT_NE(templates, nullptr);
    ASSERT_TRUE(templates->RunTemplate(templates->FindFile("各单位资产合计", nullptr)));
    QCoreApplication::processEvents();
    const std::string resultFile = dialogs.Home() + "/资产合计.pdf";
    dialogs.AnswerNext();
    ASSERT_TRUE(client.Run(57607));
    // The count runs on from the tree window: one cancelled dialog, one accepted and this one make
    // 3. The tree's preview therefore asked for no printer.
    EXPECT_EQ(dialogs.Seen(), 3);
    ASSERT_GE(GdiTest::PdfPageCount(resultFile), 1);
    const std::string resultText = GdiTest::PdfText(resultFile);
    for (const char* part : {"演示集团", "第一分公司", "第三分公司", "390.00", "180.00"})
        EXPECT_TRUE(Holds(resultText, part)) << part << "\n" << resultText;
    ASSERT_TRUE(client.Run(40426));
    EXPECT_TRUE(window->GetQueryView()->IsPrintAll());
    // Without the removal, the file of the first print could satisfy the check below even if the
    // second print wrote nothing.
    std::filesystem::remove(resultFile);
    dialogs.AnswerNext();
    ASSERT_TRUE(client.Run(57607));
    EXPECT_TRUE(Holds(GdiTest::PdfText(resultFile), "第三分公司"));
    // The streamed part of a gtest check is evaluated only when the check fails, so front() is
    // never called on an empty list.
    EXPECT_TRUE(client.sink.Texts().empty()) << client.sink.Texts().front();
}

// Matches the object name first and then the type by dynamic_cast, which needs no Qt meta-object
// for the window class. The search covers all descendants of the frame, and the result is null
// when no widget fits both.
template <class Window>
Window* ClientPrintWindow(QWidget* frame, const char* name)
{
    for (QWidget* widget : frame->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (auto* window = dynamic_cast<Window*>(widget))
            return window;
    return nullptr;
}

// The demo's 利润清单, run over the three branches in the query design
// window: its result prints through Qt's print dialog into a PDF file.
TEST(ClientPrint, TheProfitListRunInTheDesignWindowPrintsToAPdfFile)
{
    AnalysisTest::RunningClient client;
    ASSERT_NE(client.frame, nullptr);
    CMainFrame* frame = client.frame;
    FixedPrinterCatalog pdfOnly({PdfPrinterEntry()}, PdfPrinterEntry().name);
    ScopedPrinterCatalog scope(&pdfOnly);
    PrintUiTest::QtPrintDialogScript dialogs;
    ASSERT_TRUE(frame->GetRouter().Execute(40572));
    QCoreApplication::processEvents();
    auto* design = ClientPrintWindow<Query::CQueryDesignFrame>(frame, "Query.509");
    ASSERT_NE(design, nullptr);
    Query::CQueryDesignDoc* designDoc = design->GetDesignDocument();
    ASSERT_TRUE(PickDesignTemplate(*design, "财务分析", "利润清单"));
    ASSERT_NE(designDoc->GetCurNode(), nullptr);
    EXPECT_EQ(designDoc->GetCurNode()->name, "利润清单");
    // The units are set after the template is picked and before 40494 runs the query. Each of the
    // three branches is later looked for by name in the PDF.
    designDoc->SetUnits({"110000", "120000", "130000"});
    ASSERT_TRUE(frame->GetRouter().Execute(40494));
    QCoreApplication::processEvents();
    // The run's result opens in the client's result window.
    Quarne::CQueryChildFrame* result = nullptr;
    // Windows without a document or without tables are passed over, so an empty result window is
    // not taken for the run's result. If several qualify, the last one found is kept.
    for (QWidget* widget : frame->findChildren<QWidget*>())
        if (auto* window = dynamic_cast<Quarne::CQueryChildFrame*>(widget))
            if (window->GetDocument() != nullptr && window->GetDocument()->GetTableCount() > 0)
                result = window;
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetDocument()->GetTableCount(), 1);
    CTable* table = result->GetDocument()->GetTable(0);

    PrintDialogData data;
    data.flags = PD_NOSELECTION;
    // The path offered to the dialog is built from the table's name. Accepted unchanged, it comes
    // back in data.dev.outputFile, which is compared below with 利润清单.pdf in the script's folder.
    data.outputFile = DefaultPdfPath(table->GetTableName());
    dialogs.AnswerNext();
    std::unique_ptr<CDC> dc = ChoosePrinterDC(data);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(data.dev.device, "PDF文件");
    ASSERT_EQ(Quarne::PrintQueryTables(*dc, {table}, data.dev.paperSize, data.dev.orientation), 1);
    // The document is ended before the file is read, since a PDF is complete only once its closing
    // part has been written.
    ASSERT_TRUE(dc->EndDoc());
    const std::string file = dialogs.Home() + "/利润清单.pdf";
    EXPECT_EQ(data.dev.outputFile, file);
    const std::string text = GdiTest::PdfText(file);
    for (const char* part : {"第一分公司", "第二分公司", "第三分公司", "200.00", "260.00", "-30.00"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

// 打印预览 of 资产负债表: the designer's window gets its bars from the frame,
// which is in preview while it is open and afterwards has the task's mode
// back and the flag cleared, also when the preview ends in an exception.
TEST(ClientPrint, TheDesignerRunsInThePreviewModeOfTheMainFrame)
{
    AnalysisTest::RunningClient client;
    ASSERT_NE(client.frame, nullptr);
    CMainFrame* frame = client.frame;
    FixedPrinterCatalog pdfOnly({PdfPrinterEntry()}, PdfPrinterEntry().name);
    ScopedPrinterCatalog scope(&pdfOnly);
    CQuorbinDoc* task = client.app.GetTaskDocument();
    Quarne::CInputChildFrame* input = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->SelectTable(task->FindTable("T01")), 1);
    Quarne::CBaseView* view = input->GetActiveView();
    ASSERT_NE(view, nullptr);
    const int mode = task->GetMode();
    // The runner below sets the mode to 0, so the restored mode can be told from the changed one
    // only if it was not 0 to begin with.
    ASSERT_NE(mode, 0);

    int ran = 0;
    // Takes the place of the interactive designer and is called before OnCommand returns, which is
    // why ran can be checked straight afterwards. It captures this test's locals by reference, so
    // it must be cleared before the test ends.
    Quarne::g_printDesignerRunner = [&](QMainWindow& window, ZelkorPrint::CMyPreviewView&, CommandRouter& router) {
        ++ran;
        EXPECT_TRUE(frame->IsInPrintPreview());
        EXPECT_NE(window.findChild<QToolBar*>(QStringLiteral("130")), nullptr);
        EXPECT_NE(window.findChild<QToolBar*>(QStringLiteral("146")), nullptr);
        // Changes the mode while the preview is open, so that the checks after each run prove it
        // was put back and not merely left alone.
        task->SetMode(0);
        // The second run leaves by an exception before the window is closed, so the frame's flag
        // and the task's mode have to be restored while the stack unwinds.
        if (ran == 2)
            throw std::runtime_error("the preview failed");
        // QAction::trigger() does nothing on a disabled action, so the states are refreshed before
        // 58112 is triggered.
        router.UpdateAll();
        if (auto* close = window.findChild<QAction*>(QStringLiteral("58112")))
            close->trigger();
        else
            ADD_FAILURE() << "no 58112";
    };
    EXPECT_TRUE(view->OnCommand(57609));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(frame->IsInPrintPreview());
    EXPECT_EQ(task->GetMode(), mode);

    // Calls the designer directly instead of through the view's command, so that the exception
    // reaches this check.
    EXPECT_THROW(Quarne::RunPrintDesigner(*view), std::runtime_error);
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(frame->IsInPrintPreview());
    EXPECT_EQ(task->GetMode(), mode);
    Quarne::g_printDesignerRunner = nullptr;
    EXPECT_TRUE(client.sink.Texts().empty()) << client.sink.Texts().front();
}

// 打印预览 of the balance sheet: the page is the table's landscape paper
// and carries the table's ink, as the printed page does.
TEST(ClientPrint, ThePreviewShowsTheTableOnItsOwnPaper)
{
    AnalysisTest::RunningClient client;
    ASSERT_NE(client.frame, nullptr);
    FixedPrinterCatalog pdfOnly({PdfPrinterEntry()}, PdfPrinterEntry().name);
    ScopedPrinterCatalog scope(&pdfOnly);
    CQuorbinDoc* task = client.app.GetTaskDocument();
    Quarne::CInputChildFrame* input = InputWindowTest::FindInputWindow(client.frame);
    ASSERT_NE(input, nullptr);
    CTable* balance = task->FindTable("T01");
    ASSERT_EQ(input->SelectTable(balance), 1);
    // Orientation 2 is landscape. It is checked first because the width and height comparison at
    // the end depends on it.
    ASSERT_EQ(balance->GetTablePrinter()->GetPageSetup().m_nOrientation, 2);
    Quarne::CBaseView* view = input->GetActiveView();
    ASSERT_NE(view, nullptr);
    CRect page;
    // Both start at 0, so the checks after the command fail if the runner is never called.
    int ink = 0, pages = 0;
    Quarne::g_printDesignerRunner = [&](QMainWindow& window, ZelkorPrint::CMyPreviewView& preview, CommandRouter&) {
        window.resize(1000, 760);
        // The resize has to be laid out before the page rectangle is read, otherwise the rectangle
        // could belong to the old window size.
        QCoreApplication::processEvents();
        pages = static_cast<int>(preview.GetLastPage());
        page = preview.GetPageInfo(0).rectScreen;
        QWidget* area = preview.GetPagesWidget();
        ASSERT_NE(area, nullptr);
        const QImage shot = area->grab().toImage();
        // QPixmap::save creates no folders, so the directory is made first. An existing one is no
        // error.
        std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
        (void)window.grab().save(QStringLiteral(ZK_SCREENSHOT_DIR "/table-preview.png"));
        // Four pixels are cut from each side so that the page's own edge does not count as ink. A
        // page of 400 by 300 leaves 392 by 292 to scan. The page rectangle is used directly as
        // pixels of the grabbed pages widget, and points outside the shot are skipped.
        const QRect inside = QRect(page.left, page.top, page.Width(), page.Height()).adjusted(4, 4, -4, -4);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (shot.rect().contains(x, y) && shot.pixelColor(x, y).lightness() < 128)
                    ++ink;
        // Closes the window through its own action if it has one and hides it otherwise.
        if (auto* close = window.findChild<QAction*>(QStringLiteral("58112")))
            close->trigger();
        else
            window.hide();
    };
    EXPECT_TRUE(view->OnCommand(57609));
    // Cleared before the locals it refers to go out of scope, so no later test can call it.
    Quarne::g_printDesignerRunner = nullptr;
    EXPECT_GE(pages, 1);
    EXPECT_GT(page.Width(), page.Height()) << "landscape, as the table prints";
    EXPECT_GT(ink, 200) << "the table's lines and figures on the page";
    EXPECT_TRUE(client.sink.Texts().empty()) << client.sink.Texts().front();
}

}  // namespace
