// Printing all result tables as one job: the pages of each table follow
// those of the one before, in one PDF.

#include <QProcess>

#include <gtest/gtest.h>

#include "client/analysis/results/QueryDoc.h"
#include "client/analysis/printing/QueryPrint.h"
#include "client/analysis/results/QueryView.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/testsupport/TestSupport.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// A table of the given rows of 1500 table units, its first cell marked.
CTable* TallTable(const char* id, int rows)
{
    auto* table = new CTable(new ZelkorTable::StyleManager(), id, id);
    table->OnNewTable(rows, 2, 0, 0);
    for (int r = 0; r < rows; ++r)
        table->SetRowHeight(r, 1500);
    for (int c = 0; c < 2; ++c)
        table->SetColWidth(c, 800);
    table->CreateRefTable();
    // The mark stands in the first cell alone, so finding it on a page tells that the table begins
    // there.
    table->GetCell(0, 0).SetText(std::string("top-of-") + id);
    return table;
}

// Fills the inherited list directly, with no query run. The arguments are the row counts, and the
// order of the list is the order of printing.
struct ThreeTables : Quarne::CQueryDoc {
    ThreeTables(int a, int b, int c)
    {
        m_tables = {TallTable("ONE", a), TallTable("TWO", b), TallTable("THREE", c)};
    }
};

// The print dialog answered OK on A4 portrait, the printer a PDF file.
struct PdfPrinter : PrintDialogHost {
    // Becomes the print dialog host on construction; the destructor restores the one before.
    explicit PdfPrinter(std::string file) : path(std::move(file)), previous(SetPrintDialogHost(this)) {}
    ~PdfPrinter() override { SetPrintDialogHost(previous); }
    int RunPrintDialog(PrintDialogData& data, unsigned* error) override
    {
        *error = 0;
        data.dev.paperSize = 9;
        data.dev.orientation = 1;
        return IDOK;
    }
    std::unique_ptr<CDC> CreatePrinterDC(const DevSettings& settings) override
    {
        // The path is read at each call, so a test can direct the next job to another file by
        // changing it.
        return std::make_unique<CPdfDC>(path, settings.paperSize, settings.orientation);
    }
    std::string path;
    PrintDialogHost* previous;
};

// Returns what the program wrote to standard output, which is empty if it could not be started.
std::string Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput().toStdString();
}

int PdfPages(const std::string& path)
{
    const std::string info = Run(QStringLiteral("pdfinfo"), {QString::fromStdString(path)});
    const std::size_t at = info.find("Pages:");
    // atoi skips the blanks after the six characters of the label. Without the label the result is
    // -1, which no expected count equals.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::string PdfPageText(const std::string& path, int page)
{
    const QString p = QString::number(page);
    // First and last page are the same, which limits the text to that one page.
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), p, QStringLiteral("-l"), p,
                                             QString::fromStdString(path), QStringLiteral("-")});
}

TEST(PrintAll, TablesOfTwoThreeAndOnePagesPrintSixPagesInOrder)
{
    // Rows of 1500 units on A4: two rows fill a page.
    ThreeTables doc(4, 6, 2);
    std::vector<int> counts;
    for (CTable* table : doc.GetTables())
        counts.push_back(Quarne::PaginateForPrint(*table, Quarne::PrintableRect(*table, 9, 1)));
    // At two rows a page, 4, 6 and 2 rows make 2, 3 and 1 pages.
    ASSERT_EQ(counts, (std::vector<int>{2, 3, 1}));
    int local = 0;
    // Tables count from 0, pages from 1. The first table takes pages 1 and 2, so page 3 is page 1
    // of table 1, and page 6, after 2 + 3 pages, is page 1 of table 2. Pages 0 and 7 lie outside
    // the job and give -1.
    EXPECT_EQ(Quarne::TableOfPage(counts, 3, local), 1);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(Quarne::TableOfPage(counts, 6, local), 2);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(Quarne::TableOfPage(counts, 7, local), -1);
    EXPECT_EQ(Quarne::TableOfPage(counts, 0, local), -1);

    ZkTest::TempDir dir;
    Quarne::CQueryView view(&doc);
    view.OnInitialUpdate();
    PdfPrinter printer(dir.File("all.pdf"));
    view.SetPrintAll(true);
    ASSERT_EQ(view.GetPrintTables().size(), 3u);
    view.OnFilePrint();
    EXPECT_EQ(PdfPages(printer.path), 6);
    EXPECT_NE(PdfPageText(printer.path, 1).find("top-of-ONE"), std::string::npos) << PdfPageText(printer.path, 1);
    EXPECT_NE(PdfPageText(printer.path, 3).find("top-of-TWO"), std::string::npos) << "page 3: table 2's first";
    EXPECT_NE(PdfPageText(printer.path, 6).find("top-of-THREE"), std::string::npos);

    // Without print-all: the current table alone.
    view.SetPrintAll(false);
    printer.path = dir.File("one.pdf");
    view.OnFilePrint();
    // The current table is the first one, whose four rows fill two pages.
    EXPECT_EQ(PdfPages(printer.path), 2);
    view.ReleaseDocument();
}

}  // namespace
