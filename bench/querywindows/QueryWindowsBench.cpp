// The query windows' output and switching against what they stand on. Each
// pair is timed in turn, the order alternating, and the median ratio of
// process CPU time is printed with its spread:
// - print-all of 20 tables of 200 rows to a PDF file through the result
//   view's print loop, against the printable table of each table over the
//   same pages in a bare loop (target 1.2);
// - a tab switch between two 10,000-row tables through the document and the
//   view, against SetTable and Init of the grid (target 1.1);
// - the sort of 10,000 rows through the view's sort, against std::sort with
//   CTableSorterByCol over the same rows and the values written back
//   (target 1.2).

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/testsupport/TestSupport.h"
#include "print/PrintDataSource.h"
#include "print/PrintTable.h"
#include "query/QueryResultDoc.h"
#include "query/ui/CreateQueryDocTemplate.h"
#include "query/ui/MultiDocTemplateInDll.h"
#include "query/ui/QueryFrames.h"
#include "query/ui/QueryView.h"
#include "query/ui/TableDialogBar.h"
#include "report/tables/TableSorterByCol.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"
#include "table/print/TablePrintSetup.h"

namespace {

constexpr int kRounds = 9;

CTable* NewTable(const std::string& id, int rows)
{
    auto* table = new CTable(new ZelkorTable::StyleManager(), id.c_str(), id.c_str());
    table->OnNewTable(rows, 3, 0, 0);
    table->CreateRefTable();
    for (int r = 0; r < rows; ++r) {
        (void)table->SetCellValue(r, 0, (id + "-" + std::to_string(r)).c_str());
        (void)table->SetCellValue(r, 1, std::to_string((r * 7919) % 10007).c_str());
    }
    table->SetEmptyRow(0);
    return table;
}

struct Window {
    std::unique_ptr<Query::CMultiDocTemplateInDll> docTemplate{
        Query::CCreateQueryDocTemplate().GetResultQueryDocTemplate()};
    Query::CQueryResultDoc* doc = nullptr;
    std::unique_ptr<Query::CChildFrame> frame;

    explicit Window(const std::vector<CTable*>& tables)
    {
        auto document = std::make_unique<Query::CQueryResultDoc>();
        doc = document.get();
        doc->SetTables(tables);
        frame.reset(docTemplate->CreateNewFrame(std::move(document)));
        if (!frame)
            BenchStats::Stop("query_windows_bench", "no window");
        docTemplate->InitialUpdateFrame(frame.get());
    }
    Query::CQueryView& View() const { return *frame->GetActiveView(); }
};

// The print loop of the framework over one view or printable table.
template <class Printer>
int PrintPages(Printer& printer, const std::string& file)
{
    PrintDialogData defaults;
    CPdfDC dc(file, defaults.dev.paperSize, defaults.dev.orientation);
    CPrintInfo info;
    printer.OnBeginPrinting(&dc, &info);
    const unsigned last = info.GetMaxPage();
    for (unsigned page = 1; page <= last; ++page) {
        if (page > 1)
            (void)dc.NewPage();
        info.m_nCurPage = page;
        printer.OnPrint(&dc, &info);
    }
    (void)dc.EndDoc();
    return static_cast<int>(last);
}

struct ViewPrinter {
    Query::CQueryView& view;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) { view.OnBeginPrinting(dc, info); }
    void OnPrint(CDC* dc, CPrintInfo* info) { view.OnPrint(dc, info); }
};

// Every table's printable table in turn, its pages one after the other.
struct BarePrinter {
    const std::vector<CTable*>& tables;
    std::vector<std::unique_ptr<Pelandro::CPrintTable>> printers;
    std::vector<int> counts;
    Pelandro::IPrintDataSource source;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info)
    {
        int total = 0;
        for (CTable* table : tables) {
            printers.push_back(std::make_unique<Pelandro::CPrintTable>(table, nullptr, &source));
            printers.back()->OnBeginPrinting(dc, info);
            counts.push_back(static_cast<int>(info->GetMaxPage()));
            total += counts.back();
        }
        info->SetMaxPage(static_cast<unsigned>(total));
    }
    void OnPrint(CDC* dc, CPrintInfo* info)
    {
        int table = 0, local = 0;
        Query::CQueryView::LocatePage(counts, static_cast<int>(info->m_nCurPage), table, local);
        const unsigned page = info->m_nCurPage;
        info->m_nCurPage = static_cast<unsigned>(local);
        printers[static_cast<std::size_t>(table)]->OnPrint(dc, info);
        info->m_nCurPage = page;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ZkTest::TempDir dir;

    {
        std::vector<CTable*> tables;
        for (int i = 0; i < 20; ++i)
            tables.push_back(NewTable("T" + std::to_string(i), 200));
        Window window(tables);
        window.View().SetPrintAll(true);
        int ourPages = 0, barePages = 0;
        const BenchStats::Pairs pairs = BenchStats::Interleave(
            kRounds,
            [&] {
                ViewPrinter printer{window.View()};
                ourPages = PrintPages(printer, dir / "view.pdf");
            },
            [&] {
                BarePrinter printer{tables, {}, {}, {}};
                barePages = PrintPages(printer, dir / "bare.pdf");
            });
        BenchStats::CheckSame("query_windows_bench", "the pages", static_cast<double>(ourPages),
                              static_cast<double>(barePages));
        std::printf("print-all: %d pages\n", ourPages);
        pairs.Print("print-all / printable tables", "at most 1.2");
    }
    {
        std::vector<CTable*> tables = {NewTable("A", 10000), NewTable("B", 10000)};
        Window window(tables);
        CTableEditWnd& grid = *window.View().GetEditWnd();
        // Both tables shown once before the rounds: the first showing of a
        // table lays out its row offsets, which the first side to run would
        // pay for alone.
        (void)window.doc->SwitchTable(1);
        (void)window.doc->SwitchTable(0);
        // A switch takes some tens of microseconds: a round is twenty turns
        // of fifty switches a side, so that a moment of a loaded machine
        // falls on both sides alike.
        constexpr int kSwitches = 50;
        constexpr int kSlices = 20;
        int next = 1;
        CTable* ourLast = nullptr;
        CTable* bareLast = nullptr;
        const BenchStats::Pairs pairs = BenchStats::Interleave(
            kRounds,
            [&] {
                for (int i = 0; i < kSwitches; ++i, next = 1 - next)
                    if (!window.doc->SwitchTable(next))
                        BenchStats::Stop("query_windows_bench", "a tab switch refused");
                ourLast = window.doc->GetTable();
                if (grid.GetTable() != ourLast || window.View().GetTable() != ourLast)
                    BenchStats::Stop("query_windows_bench", "the grid does not show the chosen table");
            },
            [&] {
                for (int i = 0; i < kSwitches; ++i, next = 1 - next) {
                    grid.SetTable(tables[static_cast<std::size_t>(next)]);
                    grid.Init();
                }
                bareLast = grid.GetTable();
            },
            kSlices);
        if (ourLast == nullptr || ourLast != bareLast)
            BenchStats::Stop("query_windows_bench", "the two sides end on different tables");
        pairs.Print("tab switch / SetTable+Init", "at most 1.1");
    }
    {
        std::unique_ptr<CTable> table(NewTable("S", 10001));
        const std::vector<int> columns = {1};
        bool up = true;
        const BenchStats::Pairs pairs = BenchStats::Interleave(
            kRounds,
            [&] {
                up = !up;
                Query::CQueryView::SortRows(*table, columns, {up});
            },
            [&] {
                up = !up;
                const CRect area = table->GetDataAreaRect();
                std::vector<int> rows(static_cast<std::size_t>(area.bottom - area.top + 1));
                std::iota(rows.begin(), rows.end(), area.top);
                const std::vector<CTableSorterByCol::DATA_TYPE> types = {CTableSorterByCol::TEXT};
                std::sort(rows.begin(), rows.end(), CTableSorterByCol(table.get(), columns, types, {up}));
                std::vector<std::vector<std::string>> values(rows.size());
                for (std::size_t k = 0; k < rows.size(); ++k)
                    for (int col = 0; col < table->GetColumnCount(); ++col)
                        values[k].push_back(table->GetCellValue(rows[k], col));
                for (std::size_t k = 0; k < rows.size(); ++k)
                    for (int col = 0; col < table->GetColumnCount(); ++col)
                        (void)table->SetCellValue(area.top + static_cast<int>(k), col,
                                                  values[k][static_cast<std::size_t>(col)].c_str());
            },
            // A sort takes some milliseconds: four turns a round.
            4);
        pairs.Print("sort / std::sort", "at most 1.2");
    }
    return 0;
}
