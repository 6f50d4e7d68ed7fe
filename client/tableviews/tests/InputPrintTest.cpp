// The data-entry view's print job over tables and units: which table of
// which unit each page of the job shows, blank forms, and the unit and
// table of the window after the job.

#include <list>
#include <string>

#include <QPrintPreviewWidget>

#include <gtest/gtest.h>

#include "client/tableviews/DirectPrintPreviewView.h"
#include "client/tableviews/tests/InputEntrySupport.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/print/TablePrinter.h"

namespace {

using InputEntryTest::Entry;

// The unit list pane with two units selected, as message 1126 answers.
struct PaneHost : InputEntryTest::EntryHost {
    std::list<std::string> selected;
    int askedWithFlag = -1;
    CQuorbinDoc* doc = nullptr;
    bool IsPaneVisible(int pane) override { return pane == 216; }
    long SendPaneMessage(int pane, unsigned message, unsigned long wParam, long) override
    {
        if (pane != 216 || message != 1126)
            return 0;
        askedWithFlag = doc->IsPrintingSelectedUnits();
        auto* keys = reinterpret_cast<std::list<std::string>*>(wParam);
        if (askedWithFlag)
            keys->insert(keys->end(), selected.begin(), selected.end());
        else
            keys->push_back(selected.front());
        return 1;
    }
};

// The print dialog says OK, and the printer is a PDF file.
struct PdfPrinter : PrintDialogHost {
    GdiTest::TempPdf pdf{"entry"};
    PrintDialogHost* before = SetPrintDialogHost(this);
    ~PdfPrinter() override { SetPrintDialogHost(before); }
    int RunPrintDialog(PrintDialogData&, unsigned*) override { return IDOK; }
    std::unique_ptr<CDC> CreatePrinterDC(const DevSettings&) override
    {
        return std::make_unique<CPdfDC>(pdf.Path(), 9, 1);
    }
};

struct PrintEntry : Entry {
    PaneHost panes;
    PrintEntry()
    {
        panes.window = frame.get();
        panes.doc = &doc;
        panes.selected = {"110000", "120000"};
        doc.SetHost(&panes);
        Pick("110000");
        EXPECT_EQ(frame->SelectTable(Table("T01")), 1);
    }
    ~PrintEntry() { panes.window = nullptr; }
};

bool Shows(const std::string& text, const char* figure)
{
    return text.find(figure) != std::string::npos;
}

TEST(InputPrint, APageOfTheJobFindsItsItem)
{
    const std::vector<int> totals = {2, 4, 6, 8};
    const struct {
        int page, item;
    } cases[] = {{1, 0}, {2, 0}, {3, 1}, {6, 2}, {7, 3}, {8, 3}, {9, 0} /* beyond every total */};
    for (const auto& c : cases)
        EXPECT_EQ(Quarne::CCorpTableView::ItemOfPage(totals, c.page), c.item) << c.page;
    EXPECT_EQ(Quarne::CCorpTableView::ItemOfPage({}, 1), -1);
}

TEST(InputPrint, EachSelectedUnitPrintsEachChosenTable)
{
    PrintEntry entry;
    CQuorbinDoc::PrintOptions& options = entry.doc.GetPrintOptions();
    options.nUnitRange = 1;
    options.nTableRange = 2;
    options.tableIDs = {"T01", "T02"};
    PdfPrinter printer;
    ASSERT_TRUE(entry.View().OnCommand(57607));
    EXPECT_EQ(entry.panes.askedWithFlag, 1) << "the panes give every selected unit";
    ASSERT_EQ(entry.View().GetPrintTables(), (std::vector<CTable*>{entry.Table("T01"), entry.Table("T02")}));
    ASSERT_EQ(GdiTest::PdfPageCount(printer.pdf.Path()), 4);
    // Unit by unit, table by table: 资产合计 180 and 110, 利润总额 50 and 40.
    const std::string pages[] = {GdiTest::PdfText(printer.pdf.Path(), 1), GdiTest::PdfText(printer.pdf.Path(), 2),
                                 GdiTest::PdfText(printer.pdf.Path(), 3), GdiTest::PdfText(printer.pdf.Path(), 4)};
    EXPECT_TRUE(Shows(pages[0], "180.00")) << pages[0];
    EXPECT_TRUE(Shows(pages[1], "50.00")) << pages[1];
    EXPECT_TRUE(Shows(pages[2], "110.00")) << pages[2];
    EXPECT_TRUE(Shows(pages[3], "40.00")) << pages[3];
    EXPECT_FALSE(Shows(pages[2], "180.00"));
    // The window shows the unit and the table it showed before.
    EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "110000");
    EXPECT_EQ(entry.View().GetTable(), entry.Table("T01"));
    EXPECT_DOUBLE_EQ(std::stod(entry.Table("T01")->GetCellValue(4, 2)), 180);
}

// Each table prints on the paper turned as its page setup says, within one
// job: a portrait table and a landscape one give pages of both shapes.
TEST(InputPrint, EachTableKeepsItsOrientationWithinOneJob)
{
    PrintEntry entry;
    entry.Table("T01")->GetTablePrinter()->GetPageSetup().m_nOrientation = 1;
    entry.Table("T02")->GetTablePrinter()->GetPageSetup().m_nOrientation = 2;
    CQuorbinDoc::PrintOptions& options = entry.doc.GetPrintOptions();
    options.nUnitRange = 0;
    options.nTableRange = 2;
    options.tableIDs = {"T01", "T02"};
    PdfPrinter printer;
    ASSERT_TRUE(entry.View().OnCommand(57607));
    ASSERT_EQ(GdiTest::PdfPageCount(printer.pdf.Path()), 2);
    EXPECT_EQ(GdiTest::PdfPageSizes(printer.pdf.Path(), 2), "595 x 842; 842 x 595");
}

TEST(InputPrint, BlankFormsAndTheCurrentTableOutsideInput)
{
    PrintEntry entry;
    CQuorbinDoc::PrintOptions& options = entry.doc.GetPrintOptions();
    options.nUnitRange = 2;
    options.nTableRange = 2;
    options.tableIDs = {"T01"};
    {
        PdfPrinter printer;
        ASSERT_TRUE(entry.View().OnCommand(57607));
        ASSERT_EQ(GdiTest::PdfPageCount(printer.pdf.Path()), 1) << "one set of tables";
        EXPECT_FALSE(Shows(GdiTest::PdfText(printer.pdf.Path(), 1), "180.00")) << "an empty form";
        EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "110000");
        EXPECT_DOUBLE_EQ(std::stod(entry.Table("T01")->GetCellValue(4, 2)), 180) << "the unit's data back";
    }
    // Input left: the current table alone, whatever the options say.
    options.nUnitRange = 1;
    options.nTableRange = 1;
    entry.doc.SetMode(3);
    {
        PdfPrinter printer;
        entry.View().OnFilePrint();
        EXPECT_EQ(GdiTest::PdfPageCount(printer.pdf.Path()), 1);
    }
    entry.doc.SetMode(1);
}

TEST(InputPrint, TheJobAsksForTheUnitsEditsAndACancelPrintsNothing)
{
    PrintEntry entry;
    CQuorbinDoc::PrintOptions& options = entry.doc.GetPrintOptions();
    options.nUnitRange = 1;
    options.nTableRange = 1;
    entry.Type(entry.Table("T01"), 1, 2, "101");
    PdfPrinter printer;
    entry.sink.Answer(IDCANCEL);
    entry.View().OnFilePrint();
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"\n 当前单位的数据已经作了修改 . \n\n 要保存吗?"}));
    EXPECT_EQ(GdiTest::PdfPageCount(printer.pdf.Path()), -1) << "no file written";
    EXPECT_EQ(entry.Table("T01")->GetCellValue(1, 2), "101") << "the edit stays";
}

TEST(InputPrint, ThePreviewNeedsAPrinterAndShowsTheJob)
{
    PrintEntry entry;
    {
        // Only a catalogue without even the PDF file has no printer.
        FixedPrinterCatalog none;
        ScopedPrinterCatalog scope(&none);
        entry.View().OnFilePrintPreview();
        EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"系统没有安装打印机!"}));
    }

    CQuorbinDoc::PrintOptions& options = entry.doc.GetPrintOptions();
    options.nUnitRange = 1;
    options.nTableRange = 2;
    options.tableIDs = {"T01", "T02"};
    int pages = -1;
    Quarne::CCorpTableView::s_pPreviewRunner = [&pages](Quarne::CDirectPrintPreviewView& preview) {
        preview.GetPreview()->updatePreview();
        pages = preview.GetPreview()->pageCount();
        preview.OnPreviewClose();
    };
    entry.View().OnFilePrintPreview();
    Quarne::CCorpTableView::s_pPreviewRunner = nullptr;
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "110000");
    EXPECT_EQ(entry.View().GetTable(), entry.Table("T01"));
}

// A figure typed but not saved is saved before the preview shows it, as the
// document's save command (40709) does: the unit reloads with it.
TEST(InputPrint, ThePreviewSavesTheUnitsEditsFirst)
{
    PrintEntry entry;
    entry.Type(entry.Table("T01"), 1, 2, "150");
    ASSERT_TRUE(entry.doc.IsAnyTableModified());
    bool shown = false;
    Quarne::CCorpTableView::s_pPreviewRunner = [&shown](Quarne::CDirectPrintPreviewView& preview) {
        shown = true;
        preview.OnPreviewClose();
    };
    entry.View().OnFilePrintPreview();
    Quarne::CCorpTableView::s_pPreviewRunner = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_FALSE(entry.doc.IsAnyTableModified()) << "the preview saved nothing";
    entry.Pick("120000");
    entry.Pick("110000");
    EXPECT_EQ(entry.Table("T01")->GetCellValue(1, 2), "150.00");
}

// While the document's direct-print flag is set a job prints the aggregate
// cover in place of the view's table; its end clears the flag, and the next
// job is the table's own.
TEST(InputPrint, TheCoverFlagPrintsTheCoverOnceAndIsCleared)
{
    PrintEntry entry;
    auto* cover = new CTable(entry.Table("T01")->GetStyleManager(), "COVER", "汇总封面");
    cover->OnNewTable(2, 2, 0, 0);
    cover->GetCell(0, 0).SetText("汇总封面甲");
    entry.doc.AddDirectPrintTable(cover);
    {
        // Refused for want of a printer, the command leaves no flag behind.
        FixedPrinterCatalog none;
        ScopedPrinterCatalog scope(&none);
        auto* const opener = CQuorbinDoc::s_pDirectPrintOpener;
        CQuorbinDoc::s_pDirectPrintOpener = [](CQuorbinDoc&) {};
        entry.doc.OnPrintSummaryCover();
        CQuorbinDoc::s_pDirectPrintOpener = opener;
        EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"没有安装打印机，不能打印"}));
        EXPECT_EQ(entry.doc.m_nDirectPrintFlag, 0);
    }
    entry.doc.m_nDirectPrintFlag = 1;
    {
        PdfPrinter printer;
        ASSERT_TRUE(entry.View().OnCommand(57607));
        const std::string text = GdiTest::PdfText(printer.pdf.Path(), 1);
        EXPECT_TRUE(Shows(text, "汇总封面甲")) << text;
        EXPECT_FALSE(Shows(text, "180.00")) << text;
    }
    EXPECT_EQ(entry.doc.m_nDirectPrintFlag, 0);
    EXPECT_EQ(entry.View().GetTable(), entry.Table("T01"));
    PdfPrinter printer;
    ASSERT_TRUE(entry.View().OnCommand(57607));
    EXPECT_TRUE(Shows(GdiTest::PdfText(printer.pdf.Path(), 1), "180.00"));
}

}  // namespace
