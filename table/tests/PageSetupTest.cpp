/*
 * Drives CPageSetup against a fixed printer catalog and scripted dialogs, so no real printer or
 * window takes part. Each test arranges a stored printer name and the dialog answers, calls the
 * setup, then checks what it stored, which dialogs came up and which messages were reported. The
 * later tests follow a change of paper from the setup dialog through the scale options to the
 * objects of a table's layout. CDrawBase::m_sizeOption is static and shared by all objects, so a
 * test that changes it must set it back.
 */
#include "table/print/PageSetup.h"

#include <gtest/gtest.h>

#include "platform/gdi/PrinterCatalog.h"
#include "platform/ui/MessageSink.h"
#include "table/print/DlgScaleOption.h"
#include "table/print/DrawBase.h"
#include "table/print/DrawRect.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"
#include "table/tests/PrintTestSupport.h"

namespace {

const char* const kNoPrinterName = "请先安装打印机!";
const char* const kNoPrinter = "\n 没有打印机!\n\n 请首先安装打印机!";

// Printers P (driver D, port R; the default) and Q.
class PageSetupFixture : public ::testing::Test {
protected:
    // The scope takes the address of the catalog, so m_catalog must stay declared before m_scope:
    // members are built in that order and destroyed in reverse.
    PageSetupFixture() : m_catalog({{"P", "D", "R"}, {"Q", "DQ", "RQ"}}, std::string("P")), m_scope(&m_catalog) {}

    FixedPrinterCatalog m_catalog;
    ScopedPrinterCatalog m_scope;
    RecordingMessageSink m_messages;
    PrintTest::ScriptedDialogs m_dialogs;
};

// Orientation 2 is landscape and paper 12 is B4, in the numbering of the Windows device settings.
TEST_F(PageSetupFixture, FreshSetupIsLandscapeB4)
{
    CPageSetup setup;
    EXPECT_EQ(setup.m_nOrientation, 2);
    EXPECT_EQ(setup.m_nPaperSize, 12);
    EXPECT_TRUE(setup.m_strDevice.empty());
}

TEST_F(PageSetupFixture, CurrentPrinterComesFromTheDefaultEntry)
{
    CPageSetup setup;
    CPrintInfo info;
    EXPECT_TRUE(setup.SetCurrentPrinter(&info));
    EXPECT_EQ(setup.m_strDevice, "P");
    EXPECT_EQ(setup.m_strDriver, "D");
    EXPECT_EQ(setup.m_strPort, "R");
    // The print info receives the setup's own paper, here the initial 12, along with a device
    // context. FreeCurrentPrinter has to follow, as it clears both again.
    EXPECT_TRUE(info.m_pPD->hasDevSettings);
    EXPECT_EQ(info.m_pPD->dev.paperSize, 12);
    EXPECT_TRUE(info.m_pPD->dev.isDefault);
    ASSERT_NE(info.m_pPD->dc, nullptr);
    setup.FreeCurrentPrinter(&info);
    EXPECT_EQ(info.m_pPD->dc, nullptr);
    EXPECT_FALSE(info.m_pPD->hasDevSettings);
    EXPECT_TRUE(m_messages.Texts().empty());

    // A printer that is found but yields no device context counts as a failure, and so does a null
    // print info.
    m_dialogs.m_bRefuseDc = true;
    EXPECT_FALSE(setup.SetCurrentPrinter(&info));
    EXPECT_FALSE(setup.SetCurrentPrinter(nullptr));
}

TEST_F(PageSetupFixture, StoredPrinterNamesAreCheckedIgnoringCase)
{
    // A name that matches apart from case keeps its stored spelling; an unknown or empty one is
    // replaced by the default P.
    struct Case {
        const char* stored;
        const char* kept;
    } cases[] = {{"q", "q"}, {"P", "P"}, {"p", "p"}, {"Gone", "P"}, {"", "P"}};
    for (const Case& c : cases) {
        CPageSetup setup;
        setup.m_strDevice = c.stored;
        EXPECT_TRUE(setup.IsPrinterExist()) << c.stored;
        EXPECT_EQ(setup.m_strDevice, c.kept) << c.stored;
    }
    // The lower-case name still finds the entry of Q, since the driver DQ comes from there.
    CPageSetup setup;
    setup.m_strDevice = "q";
    CPrintInfo info;
    EXPECT_TRUE(setup.SetCurrentPrinter(&info));
    EXPECT_EQ(setup.m_strDriver, "DQ");
}

TEST_F(PageSetupFixture, NoPrinterIsReportedAndFails)
{
    // The inner scope puts an empty catalog in place of the fixture's P and Q for this test.
    FixedPrinterCatalog none;
    ScopedPrinterCatalog scope(&none);
    CPageSetup setup;
    CPrintInfo info;
    EXPECT_FALSE(setup.IsPrinterExist());
    EXPECT_FALSE(setup.SetCurrentPrinter(&info));
    EXPECT_FALSE(setup.DoPreparePrinting(&info));
    setup.m_strDevice = "P";
    EXPECT_FALSE(setup.SetCurrentPrinter(&info));
    EXPECT_FALSE(setup.DoPageSetup(nullptr));
    // Five calls fail but four messages are expected, so messages do not come one per call. The
    // failures also leave the stored name P alone.
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{kNoPrinterName, kNoPrinterName, kNoPrinter, kNoPrinter}));
    EXPECT_EQ(setup.m_strDevice, "P");
}

TEST_F(PageSetupFixture, PreparePrintingTakesTheDialogsChoice)
{
    CPageSetup setup;
    CPrintInfo info;
    // An answer holds the button, the error code and an optional edit of the dialog's data,
    // through which the test plays the user's choice.
    m_dialogs.m_printAnswers = {{IDOK, 0, [](PrintDialogData& d) { d.dev.device = "Q"; d.dev.paperSize = 9; d.dev.orientation = 1; }}};
    EXPECT_TRUE(setup.DoPreparePrinting(&info));
    EXPECT_EQ(setup.m_strDevice, "Q");
    EXPECT_EQ(setup.m_nPaperSize, 9);
    EXPECT_EQ(setup.m_nOrientation, 1);

    CPrintInfo cancelled;
    m_dialogs.m_printAnswers = {{IDCANCEL, 0, nullptr}};
    EXPECT_FALSE(setup.DoPreparePrinting(&cancelled));

    CPrintInfo preview;
    preview.m_bPreview = true;
    // The counter runs on through the fixture, so the preview is compared with its value just
    // before the call.
    const int dialogs = m_dialogs.m_nDialogs;
    EXPECT_TRUE(setup.DoPreparePrinting(&preview));
    EXPECT_EQ(m_dialogs.m_nDialogs, dialogs);  // no dialog for a preview
}

TEST_F(PageSetupFixture, DialogErrorsRetryOnlyWhenRecoverable)
{
    CPageSetup setup;
    setup.m_strDevice = "P";
    // The first answer is a failure that can be retried and the second is OK, so one call to
    // DoPageSetup uses up both.
    m_dialogs.m_setupAnswers = {{0, PDERR_PRINTERNOTFOUND, nullptr}, {IDOK, 0, nullptr}};
    EXPECT_TRUE(setup.DoPageSetup(nullptr));
    m_dialogs.m_setupAnswers = {{0, 0x4242, nullptr}};
    EXPECT_FALSE(setup.DoPageSetup(nullptr));
    // A dialog that never stops failing is not shown forever.
    m_dialogs.m_setupAnswers = {{0, PDERR_DEFAULTDIFFERENT, nullptr}};
    // The earlier dialogs are dropped from the count. The limit of 20 is only an upper bound; the
    // exact number of retries is left open.
    m_dialogs.m_nDialogs = 0;
    EXPECT_FALSE(setup.DoPageSetup(nullptr));
    EXPECT_LT(m_dialogs.m_nDialogs, 20);
}

TEST_F(PageSetupFixture, SamePaperAsksNothingAndKeepsTheLayout)
{
    auto table = TableTest::MakeTable(2, 2);
    auto* box = new CDrawRect(CRect(100, 100, 200, 200), CDrawRect::rectangle);
    table->GetPrintSetup()->Add(box);
    CPageSetup& setup = table->GetTablePrinter()->GetPageSetup();
    setup.m_strDevice = "P";
    m_dialogs.m_setupAnswers = {{IDOK, 0, nullptr}};  // the paper as handed in
    EXPECT_TRUE(setup.DoPageSetup(table->GetPrintSetup()));
    EXPECT_EQ(m_dialogs.m_nScaleDialogs, 0);
    EXPECT_EQ(box->GetPosition(), CRect(100, 100, 200, 200));
}

TEST_F(PageSetupFixture, NewPaperRescalesWhatTheUserChose)
{
    auto table = TableTest::MakeTable(2, 2);
    TableTest::RecordingListener listener;
    table->AddEventListener(&listener);
    auto* box = new CDrawRect(CRect(100, 100, 200, 200), CDrawRect::rectangle);
    table->GetPrintSetup()->Add(box);
    CPageSetup& setup = table->GetTablePrinter()->GetPageSetup();
    setup.m_strDevice = "P";
    setup.m_nPaperSize = 9;
    setup.m_nOrientation = 1;  // A4 portrait: 210 x 297
    auto toA3 = [](PrintDialogData& d) { d.dev.paperSize = 8; d.formName = "A3"; };  // 297 x 420
    m_dialogs.m_setupAnswers = {{IDOK, 0, toA3}};
    // With the vertical option off, only bit 1 of the default 3 remains in m_sizeOption.
    m_dialogs.m_scaleAnswer.m_bScaleVert = false;
    listener.m_log.clear();
    table->OnPageSetup();
    EXPECT_EQ(m_dialogs.m_nScaleDialogs, 1);
    EXPECT_EQ(m_dialogs.m_lastScale.m_strOldPaper, "(纵向) 210*297mm");
    EXPECT_EQ(m_dialogs.m_lastScale.m_strNewPaper, "A3 (纵向) 297*420mm");
    EXPECT_EQ(CDrawBase::m_sizeOption, 1u);
    // Widths grow by 297/210, so 100 becomes 141.4 and 200 becomes 282.9, both cut to whole units.
    // Top and bottom stay.
    EXPECT_EQ(box->GetPosition(), CRect(141, 100, 282, 200));
    EXPECT_EQ(setup.m_nPaperSize, 8);
    EXPECT_EQ(listener.m_log.back(), "design 5 0 (0,0,0,0)");

    // Declining the options abandons the paper change.
    m_dialogs.m_setupAnswers = {{IDOK, 0, [](PrintDialogData& d) { d.dev.paperSize = 9; }}};
    // Cancelling the second dialog must undo the first: paper 8 stays and no event reaches the
    // listener.
    m_dialogs.m_nScaleResult = IDCANCEL;
    listener.m_log.clear();
    table->OnPageSetup();
    EXPECT_EQ(setup.m_nPaperSize, 8);
    EXPECT_TRUE(listener.m_log.empty());
    CDrawBase::m_sizeOption = 0;
    // The listener is destroyed before the table, so it has to be removed while it still exists.
    table->RemoveEventListener(&listener);
}

TEST_F(PageSetupFixture, SetupWithoutAPrinterNameTakesThePaperWithoutRescaling)
{
    CTablePrintSetup layout;
    auto* box = new CDrawRect(CRect(100, 100, 200, 200), CDrawRect::rectangle);
    layout.Add(box);
    CPageSetup setup;
    m_dialogs.m_setupAnswers = {{IDOK, 0, [](PrintDialogData& d) {
                                     // The setup has no printer to hand in, so the dialog supplies
                                     // the complete settings and marks them as present.
                                     d.dev = DevSettings{"Q", "DQ", "RQ", 1, 9, false, ""};
                                     d.hasDevSettings = true;
                                 }}};
    EXPECT_TRUE(setup.DoPageSetup(&layout));
    EXPECT_EQ(m_dialogs.m_lastScale.m_strOldPaper, "");
    EXPECT_EQ(setup.m_nPaperSize, 9);
    EXPECT_EQ(setup.m_strDevice, "Q");
    EXPECT_EQ(box->GetPosition(), CRect(100, 100, 200, 200));

    // An unknown paper code measures as the fallback paper and crashes nothing.
    m_dialogs.m_setupAnswers = {{IDOK, 0, [](PrintDialogData& d) { d.dev.paperSize = 30000; }}};
    EXPECT_TRUE(setup.DoPageSetup(&layout));
    EXPECT_EQ(setup.m_nPaperSize, 30000);
}

// Bits 1 and 2 are on from the start. Choosing the font by height clears the choice by width,
// which leaves 3 + 8 = 11.
TEST(ScaleOption, FontOptionsExcludeEachOther)
{
    CDlgScaleOption dialog;
    EXPECT_EQ(dialog.SizeOption(), 3u);
    dialog.OnFontByWidth();
    dialog.OnFontByHeight();
    EXPECT_FALSE(dialog.m_bFontByWidth);
    EXPECT_EQ(dialog.SizeOption(), 3u | 8u);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);  // no host: cancelled
}

} // namespace
