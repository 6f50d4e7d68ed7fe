// One table written as text, HTML and RTF, and as a workbook read back: the
// bytes of each form, the files written whole through the view's commands,
// the page lines at the focus cell and the page-setup hook.

#include <filesystem>
#include <utility>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "client/tableviews/TableFileExport.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrinter.h"
#include "client/frame/tests/BaseViewTestSupport.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "table/print/TablePrintSetup.h"

namespace {

using BaseViewTest::FakeDoc;
using BaseViewTest::MakeViewTable;
using BaseViewTest::ViewWindow;
using BaseViewTest::WhenViewDialog;

// The sources hold UTF-8 while the text export writes GBK, so expected bytes are converted before
// they are compared.
std::string Gbk(const char* utf8)
{
    return Text::Utf8ToGbk(utf8);
}

// A 3 × 2 table: a label column and a figure column.
std::unique_ptr<CTable> SmallTable()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "资产负债表");
    table->OnNewTable(3, 2, false);
    const char* texts[3][2] = {{"项目", "期末数"}, {"货币资金", "240"}, {"应收账款", "70"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            table->GetCell(r, c).SetText(texts[r][c]);
    table->CreateRefTable();
    return table;
}

TEST(TableExport, TextFieldsAreSeparatedOrCutAtWholeCharacters)
{
    auto table = SmallTable();
    const struct {
        // Cell ranges are given as left, top, right, bottom, that is column before row, with both
        // ends included: (0, 1, 1, 2) covers both columns of rows 1 and 2.
        CRect range;
        // Kind 5 pads or cuts each field to width bytes and puts nothing between fields; in the
        // other cases width has no effect. At width 3, 货币资金 keeps one character of two bytes plus
        // a blank, 240 fits exactly and 70 gets one blank. A two-byte separator is held with its
        // first byte in the high part: 0xBCD7 is written as BC, then D7.
        int kind, separator, width;
        bool transposed;
        std::string bytes;
    } cases[] = {
        // Fixed width 7 over four characters of two bytes: three and a blank.
        {CRect(0, 1, 0, 1), 5, ' ', 7, false, Gbk("货币资 ")},
        {CRect(1, 1, 1, 1), 5, ' ', 4, false, "240 "},
        {CRect(0, 1, 1, 2), 5, ' ', 3, false, Gbk("货 240\r\n应 70 ")},
        // The figures of both rows on one line.
        {CRect(1, 1, 1, 2), 1, ';', 10, true, "240;70"},
        {CRect(0, 1, 1, 2), 0, ',', 10, false, Gbk("货币资金,240\r\n应收账款,70")},
        // A separator of two GBK bytes ("甲").
        {CRect(0, 1, 1, 1), 4, 0xBCD7, 10, false, Gbk("货币资金甲240")},
        // Beyond the table: what lies inside it.
        {CRect(1, 2, 9, 9), 3, '\t', 10, false, "70"},
    };
    for (const auto& c : cases) {
        Quarne::TextExportOptions options;
        options.kind = c.kind;
        options.separator = c.separator;
        options.width = c.width;
        options.transposed = c.transposed;
        // Lines are joined by CR LF with none after the last, so a single row ends with its last
        // field.
        EXPECT_EQ(Quarne::TableTextBytes(*table, c.range, options), c.bytes)
            << c.range.left << "," << c.range.top << " kind " << c.kind;
    }
}

TEST(TableExport, HtmlEscapesEachTextAndKeepsTheMergedAreas)
{
    auto table = SmallTable();
    // Holds the characters HTML reserves and both kinds of line end. CR LF must become one break,
    // not two.
    table->GetCell(1, 0).SetText("a<b&c \"d\"\r\ne\nf");
    table->GetCell(2, 1).SetText("");
    // Columns 0 to 1 of row 0. The merged cell is written once with colspan=2, and the row ends
    // right after it, so the covered cell 期末数 does not appear.
    table->CreateMergedArea(CRect(0, 0, 1, 0));
    const std::string html = Text::GbkToUtf8(Quarne::TableHtmlBytes(*table));
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the given words.
    EXPECT_EQ(html.rfind("<html><head><title>资产负债表</title>", 0), 0u) << html;
    EXPECT_NE(html.find("charset=gb2312"), std::string::npos);
    EXPECT_NE(html.find("<td>a&lt;b&amp;c &quot;d&quot;<br>e<br>f</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td colspan=2>项目</td></tr>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>&nbsp</td>"), std::string::npos) << html;
    EXPECT_EQ(html.substr(html.size() - 7), "</html>");
}

TEST(TableExport, RtfGivesTheTableInTwips)
{
    auto table = SmallTable();
    table->SetColWidth(0, 360);  // one inch
    const std::string rtf = Quarne::TableRtfBytes(*table);
    EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u);
    // A twip is 1/1440 of an inch. A column width of 360 must therefore come out as 1440, four
    // twips to a unit, as the right edge of the first cell.
    EXPECT_NE(rtf.find("\\cellx1440"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("240"), std::string::npos);
}

// The text dialog answered: the file, the kind's radio, the width.
void AnswerTextDialog(const std::string& file, const char* kind, const char* width, bool whole)
{
    // Must be called before the command that opens the dialog, which blocks until the last click
    // here accepts it. The arguments are captured by value because this function has returned by
    // then. A null width leaves the field as the dialog shows it, and whole chooses between the
    // entire table and the selection.
    WhenViewDialog([=](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("1047"))->setText(QString::fromStdString(file));
        QTest::mouseClick(dialog->findChild<QRadioButton*>(QString::fromLatin1(kind)), Qt::LeftButton);
        if (width != nullptr)
            dialog->findChild<QLineEdit*>(QStringLiteral("1009"))->setText(QString::fromLatin1(width));
        dialog->findChild<QCheckBox*>(QStringLiteral("1249"))->setChecked(whole);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
}

TEST(TableExport, TheCommandsWriteWholeFilesAndAFailureLeavesTheOldOne)
{
    auto table = SmallTable();
    FakeDoc doc;
    doc.table = table.get();
    ViewWindow w(&doc);
    ZkTest::TempDir dir;
    RecordingMessageSink sink;
    RecordingFileDialog files;
    // Selects column 0 of row 1, the label 货币资金. With whole set to false and a width of 7, the
    // file holds three characters and a blank.
    table->m_SelectedRange = CRect(0, 1, 0, 1);

    const std::string text = dir.File("t.txt");
    AnswerTextDialog(text, "1019", "7", false);
    ASSERT_TRUE(w.Run(33200));
    EXPECT_EQ(ZkTest::ReadFile(text), Gbk("货币资 "));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"输出完成!"});

    // A missing folder: no file anywhere, the message of the system.
    const std::string missing = dir.File("none/t.txt");
    AnswerTextDialog(missing, "1029", nullptr, true);
    ASSERT_TRUE(w.Run(33200));
    // The export does not create the missing folder on the way to its error message.
    EXPECT_FALSE(std::filesystem::exists(dir.File("none")));
    EXPECT_EQ(sink.Texts().back(), "不能打开文件:" + missing);

    // HTML over an old file, then on a folder: the folder stays, the old
    // file too.
    const std::string page = dir.File("t.htm");
    ZkTest::WriteFile(page, "old");
    files.Answer(page);
    ASSERT_TRUE(w.Run(32838));
    EXPECT_EQ(ZkTest::ReadFile(page).rfind("<html><head><title>", 0), 0u);
    EXPECT_EQ(files.Requests().back().filter, "htm文件(*.htm)|*.htm|All Files (*.*)|*.*||");
    const std::string folder = dir.File("folder.rtf");
    // A folder under the chosen name makes the save fail whoever runs the test, unlike a file
    // without write permission, which root could still replace.
    std::filesystem::create_directory(folder);
    files.Answer(folder);
    ASSERT_TRUE(w.Run(32961));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(sink.Texts().back(), "保存文件" + folder + "失败!");
    EXPECT_EQ(files.Requests().back().filter, "rtf文件(*.rtf)|*.rtf|All Files (*.*)|*.*||");
    files.Answer(dir.File("t.rtf"));
    ASSERT_TRUE(w.Run(32961));
    EXPECT_EQ(ZkTest::ReadFile(dir.File("t.rtf")).rfind("{\\rtf", 0), 0u);
    // Nothing but the chosen files in the folder.
    int entries = 0;
    // Counts the entries to show that neither the successful exports nor the failed ones leave a
    // temporary file behind.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path))
        ++entries;
    EXPECT_EQ(entries, 4) << "t.txt, t.htm, t.rtf and the folder";
}

TEST(TableExport, AWorkbookWrittenAndReadBackGivesTheValuesAndANonWorkbookChangesNothing)
{
    auto table = SmallTable();
    FakeDoc doc;
    doc.table = table.get();
    ViewWindow w(&doc);
    ZkTest::TempDir dir;
    RecordingMessageSink sink;
    RecordingFileDialog files;
    const std::string book = dir.File("t.xlsx");
    files.Answer(book);
    // Set before the command, so that a question it puts is answered with no.
    sink.Answer(IDNO);
    ASSERT_TRUE(w.Run(40388));
    ASSERT_TRUE(std::filesystem::exists(book));
    (void)table->SetCellValue(1, 1, "1");
    (void)table->SetCellValue(2, 1, "2");
    // Both figures were overwritten with 1 and 2 after the export, so 240 and 70 can only come
    // back from the workbook.
    files.Answer(book);
    ASSERT_TRUE(w.Run(40390));
    // Compared as numbers, because the text read back may be formatted differently from what was
    // written.
    EXPECT_DOUBLE_EQ(std::stod(table->GetCellValue(1, 1)), 240);
    EXPECT_DOUBLE_EQ(std::stod(table->GetCellValue(2, 1)), 70);

    const std::string fake = dir.File("text.xlsx");
    ZkTest::WriteFile(fake, "no workbook");
    (void)table->SetCellValue(1, 1, "5");
    files.Answer(fake);
    ASSERT_TRUE(w.Run(40390));
    // 5 was set after the good import, so any value taken from the failed read would show here.
    EXPECT_EQ(table->GetCellValue(1, 1), "5");
    EXPECT_EQ(sink.Texts().back().rfind("读取Excel文件" + fake + "失败!", 0), 0u) << sink.Texts().back();
}

TEST(TableExport, PageLinesGoInAndOutAtTheFocusCell)
{
    auto table = SmallTable();
    FakeDoc doc;
    doc.table = table.get();
    ViewWindow w(&doc);
    CTablePrintSetup& setup = *table->GetPrintSetup();
    // The focus cell is column, then row. At (0, 0) a page line would have nothing before it, so
    // both commands are off.
    table->m_FocusCell = CPoint(0, 0);
    EXPECT_FALSE(w.State(33110).enabled) << "no line before the first row and column";
    EXPECT_FALSE(w.State(33112).enabled);
    // Column 0 and row 2: a line can go in above row 2, but there is still none to the left of
    // column 0. The command therefore sets a row line only.
    table->m_FocusCell = CPoint(0, 2);
    ASSERT_TRUE(w.State(33110).enabled);
    ASSERT_TRUE(w.Run(33110));
    EXPECT_TRUE(setup.IsRowPageLine(2));
    EXPECT_FALSE(setup.IsColPageLine(0));
    // Inserting and removing exclude each other at a cell: once the line is there, 33110 is off
    // and 33112 on, and removing it turns 33112 off again.
    EXPECT_FALSE(w.State(33110).enabled);
    EXPECT_TRUE(w.State(33112).enabled);
    ASSERT_TRUE(w.Run(33112));
    EXPECT_FALSE(setup.IsRowPageLine(2));
    EXPECT_FALSE(w.State(33112).enabled);
}

TEST(TableExport, ThePageSetupCommandNeedsItsSheet)
{
    auto table = SmallTable();
    FakeDoc doc;
    doc.table = table.get();
    ViewWindow w(&doc);
    // Other tests of this program install the real sheet; start without one
    // and leave theirs as it was.
    const auto installed = std::exchange(Quarne::CBaseView::s_pPageSetupSheet, nullptr);
    // The command's state depends on the static hook: off while it is empty, on once a sheet is
    // installed.
    EXPECT_FALSE(w.State(32817).enabled);
    int rows = 0, cols = 0;
    Quarne::CBaseView::s_pPageSetupSheet = [&](CTablePrintSetup& setup, int r, int c) {
        rows = r;
        cols = c;
        // The setup arrives by reference, so this changes the table's own page setup, which the
        // last check reads.
        setup.PageType = 1;
        return 1;
    };
    ASSERT_TRUE(w.State(32817).enabled);
    // The result is kept and the hook put back before it is checked. A failing ASSERT returns at
    // once and would otherwise leave a static hook that refers to locals of this test.
    const bool ran = w.Run(32817);
    Quarne::CBaseView::s_pPageSetupSheet = installed;
    ASSERT_TRUE(ran);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(table->GetPrintSetup()->PageType, 1);
}

// The print dialog answers as told, on the PDF file; it keeps what it was
// shown and chooses A4 portrait.
struct AnsweringPrinter : PrintDialogHost {
    GdiTest::TempPdf pdf{"view"};
    // Creating the object installs it as the host and remembers the one before; the destructor
    // puts that one back. Two such objects must therefore end in the reverse order of their
    // creation.
    PrintDialogHost* before = SetPrintDialogHost(this);
    int answer = IDOK;
    DevSettings shown;
    bool shownSettings = false;
    std::string shownFile;
    ~AnsweringPrinter() override { SetPrintDialogHost(before); }
    int RunPrintDialog(PrintDialogData& data, unsigned*) override
    {
        // What the view offered is copied first, because the lines after it overwrite the same
        // data.
        shown = data.dev;
        shownSettings = data.hasDevSettings;
        shownFile = data.outputFile;
        data.hasDevSettings = true;
        // The settings are changed even when the answer is cancel. That lets the test show that
        // the view drops them in that case, since the table keeps orientation 2.
        data.dev.orientation = 1;
        data.dev.paperSize = 9;
        return answer;
    }
    std::unique_ptr<CDC> CreatePrinterDC(const DevSettings& dev) override
    {
        // Uses the paper and orientation passed in but draws into the temporary PDF, whatever
        // output file the dialog data named.
        return std::make_unique<CPdfDC>(pdf.Path(), dev.paperSize, dev.orientation);
    }
};

TEST(TableExport, TheTablePrintsOnThePaperOfItsPageSetupAsTheDialogLeavesIt)
{
    auto table = SmallTable();
    FakeDoc doc;
    doc.table = table.get();
    ViewWindow w(&doc);
    // With a catalogue of the PDF printer alone, the outcome does not depend on the printers
    // installed on the machine.
    FixedPrinterCatalog pdfOnly({PdfPrinterEntry()}, PdfPrinterEntry().name);
    ScopedPrinterCatalog scope(&pdfOnly);
    CPageSetup& pageSetup = table->GetTablePrinter()->GetPageSetup();
    {
        // This printer lives only in the inner block. Its destructor puts the former host back
        // before the second printer is installed with its own, still unwritten PDF.
        AnsweringPrinter printer;
        printer.answer = IDCANCEL;
        ASSERT_TRUE(w.Run(57607));
        EXPECT_TRUE(printer.shownSettings);
        EXPECT_EQ(printer.shown.device, "PDF文件");
        EXPECT_EQ(printer.shown.orientation, 2) << "the table's landscape";
        EXPECT_TRUE(printer.shownFile.ends_with("/资产负债表.pdf")) << printer.shownFile;
        EXPECT_EQ(GdiTest::PdfPageCount(printer.pdf.Path()), -1) << "cancelled: no file";
        EXPECT_EQ(pageSetup.m_nOrientation, 2);
    }
    AnsweringPrinter printer;
    ASSERT_TRUE(w.Run(57607));
    ASSERT_EQ(GdiTest::PdfPageCount(printer.pdf.Path()), 1);
    EXPECT_NE(GdiTest::PdfText(printer.pdf.Path()).find("货币资金"), std::string::npos);
    // pageSetup refers to the table's live settings: 2 after the cancelled run, 1 now that the
    // dialog was accepted.
    EXPECT_EQ(pageSetup.m_nOrientation, 1) << "the choice becomes the table's";
    EXPECT_EQ(pageSetup.m_nPaperSize, 9);
}

}  // namespace
