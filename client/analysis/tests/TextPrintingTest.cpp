// Printing text lines (the audit messages): the dialog "打印" on the
// catalogue's PDF printer, line numbers, wrapping, tab columns, page ranges
// and footers, checked in the PDF text.

#include <filesystem>
#include <functional>
#include <sstream>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/analysis/printing/StrArrayLayout.h"
#include "client/analysis/printing/StrArrayPrinter.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

using GdiTest::PdfPageCount;
using GdiTest::PdfText;
using Quarne::CStrArrayLayout;

namespace {

// Makes count lines numbered from 1; the stem needs one %d for the number.
std::vector<std::string> AuditLines(int count, const char* stem = "第%d条审核信息")
{
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(Format(stem, i));
    return lines;
}

template <class T>
T* PrinterControl(QDialog* dialog, const char* id)
{
    T* control = dialog->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// The text without blanks: pdftotext keeps no blank between a CJK
// character and a digit, nor before the first glyph of a line.
std::string Packed(const std::string& text)
{
    // Line breaks are kept, so a search in the packed text still matches only within one line.
    std::string packed;
    for (char c : text)
        if (c != ' ')
            packed += c;
    return packed;
}

// Counts pages by measuring on a PDF device with the same last two arguments, 9 and 1, as the
// device the layout test draws on.
int TextPages(CStrArrayLayout& layout)
{
    CPdfDC measure("", 9, 1);
    return layout.CountPages(measure);
}

}  // namespace

TEST(TextPrinting, TheDialogPrintsNumberedLinesWithFootersToAPdfFile)
{
    ZkTest::TempDir dir;
    RecordingMessageSink sink;
    RecordingFileDialog files;
    const std::string pdf = dir / "audit.pdf";
    // The answer must be queued before the dialog runs, because confirming it asks for the file to
    // write.
    files.Answer(pdf);
    Quarne::CStrArrayPrinter printer;
    printer.m_lines = {"利润表(T02)", "利润总额不能为负数", "第三行"};
    QString shownPrinter, shownCount;
    AnalysisTest::WhenModal([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("打印"));
        shownPrinter = PrinterControl<QLineEdit>(d, "1013")->text();
        shownCount = PrinterControl<QRadioButton>(d, "1005")->text();
        // With all pages chosen, as at the start, the first number of the page range cannot be
        // edited.
        EXPECT_FALSE(PrinterControl<QSpinBox>(d, "1007")->isEnabled());
        PrinterControl<QPushButton>(d, "1")->click();
    });
    EXPECT_EQ(printer.DoModal(), IDOK);
    EXPECT_EQ(shownPrinter, QStringLiteral("PDF文件"));
    EXPECT_EQ(shownCount, QStringLiteral("全部，共 1 张"));
    EXPECT_TRUE(sink.Texts().empty());
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].fileName, "审核信息.pdf");
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const std::string text = Packed(PdfText(pdf));
    // The printed number is put before the line with a dot. Any blank between them is dropped by
    // Packed, so the search text has none.
    EXPECT_NE(text.find("1.利润表(T02)"), std::string::npos) << text;
    EXPECT_NE(text.find("2.利润总额不能为负数"), std::string::npos);
    EXPECT_NE(text.find("第1页"), std::string::npos);
}

TEST(TextPrinting, RangesCancelledFilesAndMissingFolders)
{
    ZkTest::TempDir dir;
    // Enough lines for five pages.
    CStrArrayLayout probe;
    probe.m_lines = AuditLines(1);
    int count = 1;
    // Grows the text by 20 lines at a time until it fills at least five pages, then takes lines
    // off the end one by one until no more than five are left. The assertion confirms that this
    // ends at exactly five.
    while (TextPages(probe) < 5)
        probe.m_lines = AuditLines(count += 20);
    while (TextPages(probe) > 5)
        probe.m_lines.pop_back();
    ASSERT_EQ(TextPages(probe), 5);

    struct Case {
        int from, to;
        std::string answer;  // empty: the file dialog is cancelled
        int pages;           // -1: no file
        std::vector<std::string> messages;
        bool closes;
    };
    const std::string missing = dir / "无此目录/x.pdf";
    // Four ways to end: pages 2 to 3 are printed, a reversed range 3 to 2 has nothing to print, a
    // cancelled file choice says nothing, and a missing folder is reported with the path. Only the
    // first closes the dialog.
    for (const Case& c : {Case{2, 3, dir / "range.pdf", 2, {}, true}, Case{3, 2, dir / "none.pdf", -1, {"没有可打印的内容。"}, false},
                          Case{1, 5, "", -1, {}, false}, Case{1, 1, missing, -1, {"不能打开文件:" + missing}, false}}) {
        RecordingMessageSink sink;
        RecordingFileDialog files;
        if (!c.answer.empty())
            files.Answer(c.answer);
        Quarne::CStrArrayPrinter printer;
        printer.m_lines = probe.m_lines;
        bool open = false;
        AnalysisTest::WhenModal([&](QDialog* d) {
            PrinterControl<QRadioButton>(d, "1006")->setChecked(true);
            PrinterControl<QSpinBox>(d, "1007")->setValue(c.from);
            PrinterControl<QSpinBox>(d, "1008")->setValue(c.to);
            PrinterControl<QPushButton>(d, "1")->click();
            open = d->isVisible();
        });
        (void)printer.DoModal();
        EXPECT_EQ(sink.Texts(), c.messages) << c.from << ".." << c.to;
        EXPECT_EQ(open, !c.closes) << c.from << ".." << c.to;
        if (c.pages > 0) {
            ASSERT_EQ(PdfPageCount(c.answer), c.pages);
            // The footers keep the numbers of the whole text: the first page of the file for the
            // range 2 to 3 is marked page 2, and its second page 3.
            EXPECT_NE(Packed(PdfText(c.answer, 1)).find("第2页"), std::string::npos);
            EXPECT_NE(Packed(PdfText(c.answer, 2)).find("第3页"), std::string::npos);
        } else if (!c.answer.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.answer));
        }
    }
    // The missing folder is not created on the way to the failed file either.
    EXPECT_FALSE(std::filesystem::exists(dir / "无此目录"));
}

TEST(TextPrinting, NoPrinterLeavesTheDialogOpenWithoutConfirm)
{
    // A catalogue without printers and without a default one takes the place of the usual one for
    // this test, so it is installed before the dialog is made.
    FixedPrinterCatalog none({}, std::nullopt);
    ScopedPrinterCatalog scope(&none);
    RecordingMessageSink sink;
    Quarne::CStrArrayPrinter printer;
    printer.m_lines = {"a"};
    bool enabled = true;
    AnalysisTest::WhenModal([&](QDialog* d) { enabled = PrinterControl<QPushButton>(d, "1")->isEnabled(); });
    EXPECT_EQ(printer.DoModal(), IDCANCEL);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"没有安装打印机，不能打印"});
}

TEST(TextPrinting, LayoutOfLinesColumnsAndTitles)
{
    GdiTest::TempPdf pdf("layout");
    CStrArrayLayout layout;
    layout.m_strTitle = "审核信息";
    layout.m_bTabColumns = true;
    layout.m_lines = AuditLines(8);
    // Five lines of three fields, then two of two: two blocks of columns.
    for (int i = 0; i < 5; ++i)
        layout.m_lines.push_back(Format("甲%d\t乙乙乙乙乙乙乙乙乙乙%d\t丙%d", i, i, i));
    layout.m_lines.push_back("短\t长长长长长长长长长长长长长长长长长长长长长长长长");
    layout.m_lines.push_back("短2\t二");
    {
        CPdfDC dc(pdf.Path(), 9, 1);
        layout.Restart();
        bool first = true;
        while (true) {
            // NewPage is skipped on the first round and called before each later one. Restart
            // comes before the loop so that NextPage begins at the first line.
            if (!first && !dc.NewPage())
                break;
            if (!layout.NextPage(dc, true))
                break;
            first = false;
        }
        // The document is ended, and the device destroyed with this block, before the text is read
        // back from the file.
        ASSERT_TRUE(dc.EndDoc());
    }
    const std::string text = PdfText(pdf.Path());
    EXPECT_LT(text.find("审核信息\n"), text.find("第1条审核信息"));
    EXPECT_NE(Packed(text).find("第1页"), std::string::npos);
    // The three-field block's third column starts right of the long second
    // fields; the two-field block's second column right of "短2" only.
    std::istringstream lines(text);
    std::string line, three, two, seventh;
    while (std::getline(lines, line)) {
        if (line.find("第7条审核信息") != std::string::npos)
            seventh = line;
        if (line.find("甲0") != std::string::npos)
            three = line;
        if (line.find("短2") != std::string::npos)
            two = line;
    }
    ASSERT_FALSE(seventh.empty());
    EXPECT_LT(seventh.find("7."), seventh.find("第7条审核信息")) << seventh;
    ASSERT_FALSE(three.empty());
    ASSERT_FALSE(two.empty());
    // find gives byte offsets, in which a Chinese character counts for several bytes. Within one
    // line they still show the order of the fields.
    EXPECT_GT(three.find("丙0"), three.find("乙乙乙乙乙乙乙乙乙乙0"));
    EXPECT_LT(two.find("二"), three.find("丙0"));
}

TEST(TextPrinting, LargeTextsEndAndWrap)
{
    // A single line taller than a page takes one page of its own.
    CStrArrayLayout huge;
    huge.m_lines = {std::string(100000, 'x'), "after"};
    const int pages = TextPages(huge);
    // The 100000 characters have no blank to break at, so they must be wrapped within the text.
    // The upper bound shows that the count ends and stays small, the lower one that "after" does
    // not share a single page with them.
    EXPECT_GE(pages, 2);
    EXPECT_LT(pages, 10);

    CStrArrayLayout many;
    many.m_lines = AuditLines(10000);
    // More than 100 pages for 10000 lines means that a page holds fewer than 100 of them.
    EXPECT_GT(TextPages(many), 100);

    CStrArrayLayout columns;
    columns.m_bTabColumns = true;
    std::string wide;
    // Each of the 120 fields ends in a tab, the last one too. Both lines must still fit on one
    // page, however many columns they have.
    for (int i = 0; i < 120; ++i)
        wide += Format("f%d\t", i);
    columns.m_lines = {wide, wide};
    EXPECT_EQ(TextPages(columns), 1);

    CStrArrayLayout empty;
    // A layout without lines counts as one page, not as none.
    EXPECT_EQ(TextPages(empty), 1);
}
