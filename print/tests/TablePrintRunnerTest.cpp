// The print loop and preview that stand in for the table view's: the job
// through the print dialog into a PDF file, page ranges, a cancelled dialog
// and jobs without pages, Qt's own dialog printing to a file on a machine
// without printers, and the preview's bar.

#include <filesystem>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/printui/QtPrintDialogHost.h"
#include "platform/ui/MessageSink.h"
#include "print/TablePrintRunner.h"
#include "print/tests/PelandroTestSupport.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrinter.h"
#include "table/tests/PrintTestSupport.h"

using GdiTest::PdfPageCount;
using GdiTest::PdfText;
using Pelandro::CPrintTable;
using Pelandro::CTablePrintRunner;
using PelandroTest::CardForm;
using PelandroTest::Numbered;
using PelandroTest::PdfAnswer;
using PelandroTest::RecordSource;
using PelandroTest::SetCards;

namespace {

// A scratch folder for one test. The destructor also runs when an ASSERT leaves the test early, so
// the PDFs are removed then too.
struct RunnerFolder {
    std::string path;
    RunnerFolder()
    {
        char name[] = "/tmp/zkrunnerXXXXXX";
        // mkdtemp writes the real name over the XXXXXX in place, so the buffer must be a writable
        // array and not a string literal.
        path = mkdtemp(name) ? name : "";
    }
    ~RunnerFolder() { std::filesystem::remove_all(path); }
};

// The member order matters: job points at table and records, and scope at catalog, so each is
// built after what it uses and destroyed before it.
struct Job {
    std::unique_ptr<CTable> table = CardForm();
    RecordSource records{Numbered(3)};
    CPrintTable job{table.get(), nullptr, &records};
    FixedPrinterCatalog catalog{{PdfPrinterEntry()}, PdfPrinterEntry().name};
    ScopedPrinterCatalog scope{&catalog};

    Job()
    {
        CPageSetup& setup = table->GetTablePrinter()->GetPageSetup();
        setup.m_nPaperSize = 9;
        setup.m_nOrientation = 1;
    }
};

}  // namespace

TEST(TablePrintRunner, PrintsTheChosenPagesIntoTheFile)
{
    RunnerFolder folder;
    Job j;
    SetCards(*j.table, 1, 1, 2);  // 6 pages
    PrintTest::ScriptedDialogs dialogs;
    const std::string all = folder.path + "/all.pdf";
    const std::string some = folder.path + "/some.pdf";
    dialogs.m_printAnswers = {PdfAnswer(all), PdfAnswer(some, 3, 4)};
    CTablePrintRunner runner;
    EXPECT_EQ(runner.Print(j.job, *j.table), 6);
    EXPECT_EQ(PdfPageCount(all), 6);
    EXPECT_EQ(runner.Print(j.job, *j.table), 2);
    ASSERT_EQ(PdfPageCount(some), 2);
    // Copies of a record follow one another: the six pages hold records 1, 1, 2, 2, 3, 3, so pages
    // 3 and 4 both carry SB0002. Printing the whole set twice would put record 3 on page 3.
    EXPECT_NE(PdfText(some, 1).find("SB0002"), std::string::npos);
    EXPECT_EQ(PdfText(some, 1).find("SB0001"), std::string::npos);
}

TEST(TablePrintRunner, NothingIsWrittenWithoutAPageOrAnAnswer)
{
    RunnerFolder folder;
    Job j;
    // With no answer scripted, the dialog counts as cancelled.
    PrintTest::ScriptedDialogs dialogs;
    CTablePrintRunner runner;
    RecordingMessageSink sink;
    // The dialog cancelled: no file, no message.
    EXPECT_EQ(runner.Print(j.job, *j.table), 0);
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));

    // Margins of 150 mm each side: the message and no file.
    const std::string file = folder.path + "/noroom.pdf";
    dialogs.m_printAnswers = {PdfAnswer(file)};
    j.table->GetPrintSetup()->Left = j.table->GetPrintSetup()->Right = 150;
    EXPECT_EQ(runner.Print(j.job, *j.table), 0);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"页边距或卡片设置超出了纸张范围!"}));
    EXPECT_FALSE(std::filesystem::exists(file));

    // A page range past the job's end writes nothing either.
    j.table->GetPrintSetup()->Left = j.table->GetPrintSetup()->Right = 0;
    // This job has one page, so 9 to 12 selects nothing. The path is that of the refused job, just
    // shown not to exist.
    dialogs.m_printAnswers = {PdfAnswer(file, 9, 12)};
    EXPECT_EQ(runner.Print(j.job, *j.table), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(TablePrintRunner, QtsDialogPrintsToAFileWithoutAnyPrinter)
{
    RunnerFolder folder;
    // getenv may return null, and setenv may invalidate its pointer, so the value is copied for
    // putting HOME back at the end.
    const char* home = std::getenv("HOME");
    const std::string oldHome = home ? home : "";
    ::setenv("HOME", folder.path.c_str(), 1);
    Job j;
    QtPrintDialogHost host;
    // The call hands back the host that was active. It must be set again before host goes out of
    // scope, or the global would point to a dead object.
    PrintDialogHost* previous = SetPrintDialogHost(&host);
    std::string proposed;
    // Queued before Print so that it fires in the dialog's event loop. The proposed name is read
    // before accept() closes the dialog.
    QTimer::singleShot(0, [&proposed] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->printer()->outputFileName().toStdString();
        dialog->accept();
    });
    CTablePrintRunner runner;
    runner.SetJobName("设备/卡片");
    EXPECT_EQ(runner.Print(j.job, *j.table), 1);
    SetPrintDialogHost(previous);
    // The slash in the job name becomes an underscore, since in a path it would split the name
    // into a folder and a file.
    const std::string file = folder.path + "/设备_卡片.pdf";
    EXPECT_EQ(proposed, file);
    ::setenv("HOME", oldHome.c_str(), 1);
    EXPECT_EQ(PdfPageCount(file), 1);
    EXPECT_NE(PdfText(file).find("原编号"), std::string::npos);
}

TEST(TablePrintRunner, PreviewShowsThePagesAndItsBar)
{
    Job j;
    SetCards(*j.table, 1, 1, 1);
    CTablePrintRunner runner;
    int setups = 0;
    // Stands in for the page-setup dialog. Returning true reports a change, and the open preview
    // goes from 3 pages to 1.
    runner.m_pageSetup = [&setups](CTable& table) {
        ++setups;
        SetCards(table, 1, 3, 1);  // all three records on one page now
        return true;
    };
    QStringList buttons;
    int before = 0, after = 0, shown = 0;
    // This hook is static and the lambda refers to locals of the test, so it must be reset to null
    // once Preview returns.
    CTablePrintRunner::s_pPreviewRunner = [&](QWidget& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("打印预览"));
        QWidget* bar = window.findChild<QWidget*>(QStringLiteral("274"));
        ASSERT_NE(bar, nullptr);
        for (auto* button : bar->findChildren<QToolButton*>())
            buttons << button->objectName() + button->text();
        auto* pages = window.findChild<QPrintPreviewWidget*>();
        before = pages->pageCount();
        // Two steps forward from page 1 reach page 3. Page setup then leaves a single page, so the
        // current page has to fall back to 1.
        window.findChild<QToolButton*>(QStringLiteral("58114"))->click();
        window.findChild<QToolButton*>(QStringLiteral("58114"))->click();
        window.findChild<QToolButton*>(QStringLiteral("40624"))->click();
        after = pages->pageCount();
        shown = pages->currentPage();
    };
    runner.Preview(j.job, *j.table);
    CTablePrintRunner::s_pPreviewRunner = nullptr;
    EXPECT_EQ(buttons.join(","), QStringLiteral("58116打印(&P),58115上一页(&V),58114下一页(&N),58117放大(&O),"
                                                "58118缩小(&M),58112关闭(&C),40624页面设置"));
    EXPECT_EQ(before, 3);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(shown, 1);

    // A job without room shows no preview at all.
    j.table->GetPrintSetup()->Top = 400;
    RecordingMessageSink sink;
    bool opened = false;
    // The hook must stay uncalled here: the missing room is reported by one message before a
    // window opens.
    CTablePrintRunner::s_pPreviewRunner = [&opened](QWidget&) { opened = true; };
    runner.Preview(j.job, *j.table);
    CTablePrintRunner::s_pPreviewRunner = nullptr;
    EXPECT_FALSE(opened);
    EXPECT_EQ(sink.Texts().size(), 1u);
}
