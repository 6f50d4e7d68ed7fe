/*
 * Drives QtPrintDialogHost through real modal Qt dialogs. A Run call blocks until its dialog
 * closes, so each test that makes one first queues a zero-delay timer, which fires inside the
 * dialog's own event loop and answers it. The paper-change dialog is also built without being run,
 * so its boxes can be clicked directly. Tests that print keep their files in a temporary folder of
 * their own.
 */
#include "platform/printui/QtPrintDialogHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "platform/gdi/Dc.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/ui/MessageSink.h"

#include "platform/gdi/tests/FontLeakSuppression.h"

namespace {

QApplication& PrintUiApp()
{
    // QApplication keeps references to argc and argv, so both must outlive this call. Qt allows
    // one application per process; the first caller creates it and it is never deleted.
    static int argc = 1;
    static char name[] = "printui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

TEST(QtPrintDialogHost, ScaleOptionsShowThePapersAndKeepOneFontOption)
{
    PrintUiApp();
    ScaleOptionData data;
    data.m_strOldPaper = "(纵向) 210*297mm";
    data.m_strNewPaper = "A3 (纵向) 297*420mm";
    auto dialog = QtPrintDialogHost::MakeScaleOptionDialog(data);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("切换纸张选项"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("1513")->text(), QString::fromUtf8("(纵向) 210*297mm"));
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("1514")->isReadOnly());
    auto* byWidth = dialog->findChild<QCheckBox*>("1515");
    auto* byHeight = dialog->findChild<QCheckBox*>("1516");
    ASSERT_TRUE(byWidth && byHeight);
    // The font boxes exclude each other: the second click checks 1516 and has to clear 1515.
    byWidth->click();
    byHeight->click();
    EXPECT_FALSE(byWidth->isChecked());
    // A click toggles, so this box starts checked and ends clear. It reads back as m_bScaleVert
    // false, while the unclicked position box still gives m_bScaleHorz true.
    dialog->findChild<QCheckBox*>("1342")->click();
    ScaleOptionData answer;
    QtPrintDialogHost::ReadScaleOptionDialog(*dialog, answer);
    EXPECT_TRUE(answer.m_bScaleHorz);
    EXPECT_FALSE(answer.m_bScaleVert);
    EXPECT_FALSE(answer.m_bFontByWidth);
    EXPECT_TRUE(answer.m_bFontByHeight);
}

TEST(QtPrintDialogHost, CancellingTheScaleOptionsAnswersCancel)
{
    PrintUiApp();
    QtPrintDialogHost host;
    ScaleOptionData data;
    // Must be queued before the run, which does not return until the dialog is closed.
    QTimer::singleShot(0, [] {
        if (QWidget* active = QApplication::activeModalWidget())
            static_cast<QDialog*>(active)->reject();
    });
    EXPECT_EQ(host.RunScaleOptionDialog(data), IDCANCEL);
    EXPECT_TRUE(data.m_bScaleHorz);  // untouched
}

} // namespace

namespace {

// Accepts Qt's print dialog once it shows, with the destination it offers.
void AcceptPrintDialogSoon(const std::function<void(QPrintDialog&)>& before = {})
{
    // Captured by value, because this function has returned by the time the timer fires. The check
    // runs before accept, while the dialog still holds its printer.
    QTimer::singleShot(0, [before] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (before)
            before(*dialog);
        dialog->accept();
    });
}

struct PrintUiFolder {
    std::string path;
    PrintUiFolder()
    {
        // mkdtemp writes the chosen name over the X's, so it needs a writable array.
        char name[] = "/tmp/zkprintuiXXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~PrintUiFolder() { std::filesystem::remove_all(path); }
};

TEST(QtPrintDialogHost, ThePrintDialogOffersAPdfFileWithoutAnyPrinter)
{
    PrintUiApp();
    PrintUiFolder folder;
    // The catalog holds just the PDF entry, which is also its default, so the result does not
    // depend on the printers of the machine.
    FixedPrinterCatalog none({PdfPrinterEntry()}, PdfPrinterEntry().name);
    ScopedPrinterCatalog scope(&none);
    QtPrintDialogHost host;
    PrintDialogData data;
    data.outputFile = folder.path + "/资产负债表";
    data.flags = PD_NOSELECTION;
    AcceptPrintDialogSoon([](QPrintDialog& dialog) {
        EXPECT_EQ(dialog.printer()->outputFormat(), QPrinter::PdfFormat) << "the file is the destination";
    });
    // Starts nonzero so that the 0 checked below proves the call wrote it.
    unsigned error = 1;
    ASSERT_EQ(host.RunPrintDialog(data, &error), IDOK);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(data.dev.device, "PDF文件");
    EXPECT_EQ(data.dev.outputFile, folder.path + "/资产负债表.pdf") << "the extension added";
    ASSERT_NE(data.dc, nullptr);
    data.dc->TextOut(300, 300, "货币资金");
    // The document has to be ended before its text can be read back from the file.
    ASSERT_TRUE(data.dc->EndDoc());
    EXPECT_NE(GdiTest::PdfText(data.dev.outputFile).find("货币资金"), std::string::npos);
}

TEST(QtPrintDialogHost, ACancelledDialogOrAFileWithoutItsFolderPrintsNothing)
{
    PrintUiApp();
    PrintUiFolder folder;
    RecordingMessageSink sink;
    QtPrintDialogHost host;
    PrintDialogData data;
    data.outputFile = folder.path + "/t.pdf";
    QTimer::singleShot(0, [] {
        if (QWidget* active = QApplication::activeModalWidget())
            static_cast<QDialog*>(active)->reject();
    });
    unsigned error = 0;
    EXPECT_EQ(host.RunPrintDialog(data, &error), IDCANCEL);
    EXPECT_EQ(data.dc, nullptr);

    // Two destinations that cannot be opened as a file: one in a folder that does not exist, one
    // that is itself a folder. The dialog is accepted both times, yet the answer is IDCANCEL and
    // no DC is made.
    for (const std::string& path : {folder.path + "/gone/t.pdf", folder.path}) {
        PrintDialogData missing;
        missing.outputFile = path;
        AcceptPrintDialogSoon();
        EXPECT_EQ(host.RunPrintDialog(missing, &error), IDCANCEL) << path;
        EXPECT_EQ(missing.dc, nullptr);
    }
    // One message per failed path, in order; the dialog cancelled earlier adds none.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"不能打开文件:" + folder.path + "/gone/t.pdf",
                                                      "不能打开文件:" + folder.path}));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

} // namespace
