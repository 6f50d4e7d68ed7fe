// 1,000 records of a float table printed as 2 × 5 cards (100 A4 pages) to a
// PDF context: through CPrintTable (design mode, filling from the source,
// putting the table back) against the same fills with SetCellValue and
// CTablePrinter::PrintPage in a bare loop on the same kind of context.
// Reported: the median ratio of process CPU time with its spread, paired
// repetitions interleaved (target: at most 1.15). Before the timing both
// ways are checked to give the same pages. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "bench/BenchPdfPages.h"
#include "bench/BenchStats.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrintMapping.h"
#include "print/FloatTablePrintDataSource.h"
#include "print/PrintTable.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/TableModel.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace {

// Prints one float table as cards in two ways, first to compare the pages and then to time them.
// BenchForm holds the table and a read-only model that computes its records; PrintThroughTable
// leaves filling and printing to CPrintTable, while PrintBare copies each record into the template
// row and calls the table's printer itself. Both ask a pageDc callback for the device of each
// page, so a timed run can send all pages to one PDF and the picture check can keep a single page.
// main runs CheckSamePages before the benchmarks.
constexpr int kRecords = 1000;
constexpr int kFields = 6;

// The float rows of one template row, values by row and column.
class BenchRows : public ZelkorTable::TableModel {
public:
    bool Load(const char*) override { return true; }
    bool Save(const char*) override { return true; }
    void Clear() override {}
    int GetRowCount() const override { return 2 + kRecords; }
    bool IsCellEditable(int, int) const override { return false; }
    int SetCellValue(int row, int, const char*) override { return row; }
    int SetCellValue(int row, int, Variant&) override { return row; }
    // The text is computed from the position and nothing is stored: row 2, column 0 gives
    // "R00001-0" and row 1001, column 5 gives "R01000-5". Every cell differs, so a record printed
    // on the wrong card changes the picture.
    std::string GetCellValue(int row, int col) const override
    {
        if (row < 2)
            return {};
        char text[32];
        std::snprintf(text, sizeof text, "R%05d-%d", row - 1, col);
        return text;
    }
    bool IsFloatRow(int row) const override { return row >= 2; }
    // Rows 2 to 1001 map to template row 1 with indexes 1 to 1000. No fixed rows follow the
    // records, so no further case is needed.
    void FloatRowToPhyRow(int row, int& phy, int& index) const override
    {
        phy = row < 2 ? row : 1;
        index = row < 2 ? 0 : row - 1;
    }
    int OriPhyRowToFloatRow(int phy) const override { return phy; }
    int InsertFloatRow(int, int, int) override { return -1; }
    int DeleteFloatRow(int, int) override { return -1; }
    int GetFloatRowCount(int phy) const override { return phy == 1 ? kRecords : 0; }
    bool IsReadOnly() const override { return true; }
    void SetReadOnly(bool) override {}
    void ResetProperties(const IProperties*) override {}
};

// A heading row and a template row of six cells, printed two cards across and five down. PrintBare
// has these ten cards per page written into its own arithmetic, so the two must change together.
struct BenchForm {
    std::unique_ptr<CTable> table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "PD", "卡片");
    BenchRows rows;
    BenchForm()
    {
        table->OnNewTable(2, kFields, 0, 0);
        table->SetFloatTemplateRow(1, true);
        for (int col = 0; col < kFields; ++col) {
            table->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
            table->SetCellValue(0, col, "栏目");
            table->GetCell(1, col).SetName("F" + std::to_string(col));
        }
        // The model is attached after the headings are written, as it keeps nothing that is
        // written to it.
        table->SetTableModel(&rows);
        Properties p;
        p.SetBool("EnablePrintCard", true);
        p.SetInt("HoriNum", 2);
        p.SetInt("VertNum", 5);
        table->SetProperties(p);
        CTablePrintSetup& setup = *table->GetPrintSetup();
        setup.Left = setup.Top = setup.Right = setup.Bottom = 10;
    }
};

// The process id keeps two runs at the same time from writing one file. Within a process the path
// stays the same, so each user removes the file when done.
std::string BenchPath()
{
    return "/tmp/zk-cards-bench-" + std::to_string(::getpid()) + ".pdf";
}

constexpr const char* kProgram = "cards_bench";

// The pages of the job through CPrintTable; pageDc(page) gives the device
// of each page, numbered from 1, or null to leave the page out.
template <class PageDc>
unsigned PrintThroughTable(BenchForm& form, Pelandro::FloatTablePrintDataSource& source, CDC& dc, PageDc&& pageDc)
{
    Pelandro::CPrintTable job(form.table.get(), nullptr, &source);
    CPrintInfo info;
    // OnBeginPrinting has to run before the loop, which takes its last page from info.
    job.OnBeginPrinting(&dc, &info);
    for (unsigned page = 1; page <= info.GetMaxPage(); ++page) {
        // A page without a device is skipped, but the loop goes on, so the returned number is that
        // of the whole job.
        if (CDC* target = pageDc(page)) {
            info.m_nCurPage = page;
            job.OnPrint(target, &info);
        }
    }
    return info.GetMaxPage();
}

// The same cells filled from the same rows, the same card rectangles, in a
// bare loop.
template <class PageDc>
unsigned PrintBare(BenchForm& form, Pelandro::CPrintTable& measure, CDC& dc, PageDc&& pageDc)
{
    CPrintInfo info;
    form.table->SetDesignMode(true);
    // Measuring comes first: the rectangle read next is that of one card, from which the places of
    // all ten are worked out.
    measure.OnBeginPrinting(&dc, &info);
    const CRect card = measure.GetPageRect();
    CTablePrinter& printer = *form.table->GetTablePrinter();
    // 1000 / 10 = 100. The division drops a remainder, so kRecords must stay a multiple of 10 or
    // the last records go unprinted.
    constexpr unsigned kPages = kRecords / 10;
    for (unsigned page = 1; page <= kPages; ++page) {
        CDC* target = pageDc(page);
        if (!target)
            continue;
        for (int k = 0; k < 10; ++k) {
            // Records count from 0: page 2 with k = 3 is record 13, read from row 15 as "R00014-0"
            // and so on.
            const int record = static_cast<int>(page - 1) * 10 + k;
            // The record is read with design mode off and written to the template row with it on.
            // All six values are therefore collected first, which saves switching the mode for
            // each cell.
            form.table->SetDesignMode(false);
            std::vector<std::string> values;
            for (int col = 0; col < kFields; ++col)
                values.push_back(form.table->GetCellValue(2 + record, col));
            form.table->SetDesignMode(true);
            for (int col = 0; col < kFields; ++col)
                form.table->SetCellValue(1, col, values[static_cast<std::size_t>(col)].c_str());
            SetPrintMapping(*target, printer.GetPager().GetZoomRatio());
            info.m_rectDraw = card;
            // k runs across and then down: k = 3 is the second card of the second row, k = 9 the
            // right one of the fifth.
            info.m_rectDraw.OffsetRect((k % 2) * card.Width(), (k / 2) * card.Height());
            info.m_nCurPage = 1;
            // Each card is page 1 of the table's own printout. Its place comes from m_rectDraw and
            // the sheet from pageDc.
            printer.PrintPage(1, target, &info);
        }
    }
    // Design mode is switched off again because the form is used for further runs, which read the
    // records through the model.
    form.table->SetDesignMode(false);
    return kPages;
}

void BM_CardsThroughPrintTable(benchmark::State& state)
{
    BenchForm form;
    Pelandro::FloatTablePrintDataSource source(form.table.get());
    // The source is set up once, outside the timed loop; the CPrintTable job is made anew in each
    // iteration.
    source.Init();
    for (auto _ : state) {
        // Creating and finishing the PDF is timed on both sides alike, so it weighs on both halves
        // of the ratio.
        CPdfDC dc(BenchPath(), 9, 1);
        PrintThroughTable(form, source, dc, [&](unsigned page) -> CDC* {
            // The new document already has its first page, so only later ones need NewPage.
            if (page > 1)
                dc.NewPage();
            return &dc;
        });
        dc.EndDoc();
    }
    ::unlink(BenchPath().c_str());
}

void BM_CardsBareLoop(benchmark::State& state)
{
    BenchForm form;
    // This CPrintTable has no data source; it only supplies the card rectangle to PrintBare.
    Pelandro::CPrintTable measure(form.table.get(), nullptr, nullptr);
    for (auto _ : state) {
        CPdfDC dc(BenchPath(), 9, 1);
        PrintBare(form, measure, dc, [&](unsigned page) -> CDC* {
            if (page > 1)
                dc.NewPage();
            return &dc;
        });
        dc.EndDoc();
    }
    ::unlink(BenchPath().c_str());
}

using BenchStats::PdfPages;

// Counts pixels whose grey value is in the lower half of 0 to 255; each comparison adds 0 or 1.
int DarkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// Result check, before anything is timed: both ways give the same number
// of pages in the PDF file, and the first and the last page, drawn on an
// A4 image at 100 pixels per inch, are the same picture.
void CheckSamePages()
{
    // Both ways print from this one form, so each has to leave the table as it found it for the
    // next.
    BenchForm form;
    Pelandro::FloatTablePrintDataSource source(form.table.get());
    source.Init();
    Pelandro::CPrintTable measure(form.table.get(), nullptr, nullptr);
    auto pdfPages = [&](bool ours) {
        int pages = 0;
        {
            // The inner block ends the life of dc before the file is read back for its page count.
            CPdfDC dc(BenchPath(), 9, 1);
            auto next = [&](unsigned page) -> CDC* {
                if (page > 1)
                    dc.NewPage();
                return &dc;
            };
            pages = static_cast<int>(ours ? PrintThroughTable(form, source, dc, next) : PrintBare(form, measure, dc, next));
            dc.EndDoc();
        }
        BenchStats::CheckSame(kProgram, ours ? "the pages of CPrintTable's file and of its job" : "the pages of the bare loop's file and of its loop",
                              PdfPages(BenchPath()), pages);
        ::unlink(BenchPath().c_str());
        return pages;
    };
    const int pages = pdfPages(true);
    BenchStats::CheckSame(kProgram, "the pages of the two files", pages, pdfPages(false));
    if (pages != kRecords / 10)
        BenchStats::Stop(kProgram, "the job has " + std::to_string(pages) + " pages, not " + std::to_string(kRecords / 10));

    constexpr int kPerInch = 100;
    // 210 mm / 25.4 * 100 is 826.8 and 297 mm / 25.4 * 100 is 1169.3, rounded to whole pixels.
    constexpr int kWidth = 827, kHeight = 1169;  // A4 at 100 pixels per inch
    for (const unsigned wanted : {1u, static_cast<unsigned>(pages)}) {
        QImage images[2];
        for (const bool ours : {true, false}) {
            // This image serves only for measuring in OnBeginPrinting; the wanted page is drawn on
            // an image of its own.
            CImageDC first(kWidth, kHeight, kPerInch);
            std::unique_ptr<CImageDC> drawn;
            // Null for every other page makes both printing functions pass over it, so only one
            // page is drawn per call.
            auto only = [&](unsigned page) -> CDC* {
                if (page != wanted)
                    return nullptr;
                drawn = std::make_unique<CImageDC>(kWidth, kHeight, kPerInch);
                return drawn.get();
            };
            if (ours)
                PrintThroughTable(form, source, first, only);
            else
                PrintBare(form, measure, first, only);
            if (!drawn)
                BenchStats::Stop(kProgram, "page " + std::to_string(wanted) + " was not drawn");
            images[ours ? 0 : 1] = drawn->ToImage();
        }
        const std::string what = "page " + std::to_string(wanted);
        const int ink = DarkPixels(images[0]);
        // Two blank pages would also be equal, so the page must show some dark pixels before the
        // comparison means anything.
        if (ink == 0)
            BenchStats::Stop(kProgram, what + " is blank");
        if (images[0] != images[1])
            BenchStats::Stop(kProgram, what + " differs: " + std::to_string(ink) + " dark pixels through CPrintTable, " +
                                           std::to_string(DarkPixels(images[1])) + " in the bare loop");
    }
}

// One iteration is a whole job of 100 pages; the spread comes from repetitions, which the reporter
// pairs.
BENCHMARK(BM_CardsThroughPrintTable)->MeasureProcessCPUTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardsBareLoop)->MeasureProcessCPUTime()->Iterations(1)->Unit(benchmark::kMillisecond);

class CardsReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        // Both names must match the registered functions, with CPrintTable's time as the
        // numerator.
        const BenchStats::Spread s = Ratio("BM_CardsThroughPrintTable", "BM_CardsBareLoop");
        std::printf("%-34s median %6.3fx  (low %.3f, high %.3f, %zu runs; %s)\n", "CPrintTable / bare loop", s.median,
                    s.low, s.high, s.count, "target: at most 1.15");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // The check needs the application object for drawing, and runs before the benchmarks so that
    // no ratio is printed for differing pages.
    CheckSamePages();
    CardsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
