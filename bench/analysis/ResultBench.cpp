// The result window's multi-column sort and its ".table" books, each timed
// in turn with its reference (process CPU time, the wall clock beside):
//   sort: 100,000 rows of (unit name, amount, code) by name ascending and
//         amount descending, against std::stable_sort of the same (text,
//         number) pairs plus writing the three values of every row back
//         into the table (target 1.5x);
//   save and read: the result document's WriteBookFile and ReadBookFile of
//         a table of 20,000 rows against the bare book writer and reader
//         (target 1.1x).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "client/analysis/results/QueryResultDoc.h"
#include "client/analysis/results/QueryResultSort.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Format.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

namespace {

// The count is odd and the order alternates from round 0, so the product's side goes first in five
// rounds and the reference in four.
constexpr int kResultBenchRounds = 9;
constexpr int kSortRows = 100000;
constexpr int kBookRows = 20000;

// Ends the process with status 1 at the first failed step. std::exit does not unwind the stack, so
// the destructors of main's local objects do not run.
void ResultBenchCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "analysis_bench: %s failed\n", what);
        std::exit(1);
    }
}

// A heading row, then rows of a unit name (text), an amount (numeric) and a
// code, in a scrambled order.
std::unique_ptr<CTable> ResultTable(int rows)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "R", "结果");
    // One row more than asked for: row 0 is the heading and the data rows are 1 to rows. The loops
    // of the fill and of the reference sort start at 1 for this reason.
    table->OnNewTable(rows + 1, 3, 0, 0);
    Properties text;
    text.SetString("a", "text");
    Properties number;
    number.SetString("a", "numeric");
    number.SetString("d", "2");
    for (int c = 0; c < 3; ++c) {
        table->GetCell(0, c).SetText(c == 0 ? "单位名称" : c == 1 ? "金额" : "代码");
        table->GetCell(0, c).SetAttribute(CCell::ATTR_STORE, false);
    }
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < 3; ++c) {
            CCell& cell = table->GetCell(r, c);
            cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), c == 1 ? number : text, nullptr));
        }
    table->SetEmptyRow(0);
    table->CreateRefTable();
    return table;
}

// The same seed gives the same rows, which lets two tables, or two runs on one table, start from
// equal input. Row 0 is left alone.
void FillScrambled(CTable& table, unsigned seed)
{
    unsigned state = seed;
    for (int r = 1; r < table.GetRowCount(); ++r) {
        // Unsigned arithmetic wraps by definition, so the sequence is repeatable. The low bits of
        // such a generator repeat quickly, hence the shift before the remainder. With seed 7 and a
        // 32-bit unsigned, row 1 gets v = 2077, thus name "单位277" (2077 % 300), amount "2077.01"
        // and code "000001".
        state = state * 1103515245u + 12345u;
        const unsigned v = (state >> 8) % 5000u;
        table.SetCellValue(r, 0, Format("单位%03u", v % 300).c_str());
        table.SetCellValue(r, 1, Format("%u.%02u", v, r % 100).c_str());
        table.SetCellValue(r, 2, Format("%06d", r).c_str());
    }
}

// The reference: the same key pairs sorted by the standard library, and
// the rows' values written back in the sorted order.
void BareSort(CTable& table)
{
    struct Row {
        std::string name;
        double amount;
        // The table row the keys came from, counted from 1; it finds the row's values again after
        // the sort.
        int row;
    };
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(table.GetRowCount()));
    for (int r = 1; r < table.GetRowCount(); ++r)
        rows.push_back({table.GetCellValue(r, 0), std::strtod(table.GetCellValue(r, 1).c_str(), nullptr), r});
    // Names compare by their bytes, ascending, and equal names by amount, descending. Rows equal
    // in both keep their table order, which the comparison of the two sorts in main depends on,
    // since the codes differ from row to row.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.name != b.name)
            return a.name < b.name;
        return a.amount > b.amount;
    });
    // The values are copied out before anything is written: the rows are rewritten in place, so a
    // direct move would overwrite rows still to be read. Three values per row lie in sequence, the
    // first data row at index 0; the amount of row 5 is at (5 - 1) * 3 + 1 = 13.
    std::vector<std::string> values;
    values.reserve(rows.size() * 3);
    for (int r = 1; r < table.GetRowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            values.push_back(table.GetCellValue(r, c));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 3; ++c)
            table.SetCellValue(static_cast<int>(i) + 1, c,
                               values[static_cast<std::size_t>(rows[i].row - 1) * 3 + static_cast<std::size_t>(c)].c_str());
}

// Runs both sides once per round and returns the paired times. Prepare gets the round number, and
// gets the same one for both sides, so it can give them identical input.
template <class Prepare, class Ours, class Reference>
BenchStats::Pairs TimeResultPairs(Prepare prepare, Ours ours, Reference reference)
{
    BenchStats::Pairs pairs;
    for (int round = 0; round < kResultBenchRounds; ++round) {
        BenchStats::Times a, b;
        auto timeOurs = [&] {
            // Done before the clock is read, so preparing the input does not count in the measured
            // time.
            prepare(round);
            const BenchStats::Times start = BenchStats::Now();
            ours();
            a = BenchStats::Now() - start;
        };
        auto timeReference = [&] {
            prepare(round);
            const BenchStats::Times start = BenchStats::Now();
            reference();
            b = BenchStats::Now() - start;
        };
        // The order swaps from round to round, so that neither side always profits from caches the
        // other has just warmed.
        if (round % 2) {
            timeReference();
            timeOurs();
        } else {
            timeOurs();
            timeReference();
        }
        // The product's time goes first and the reference's second, whichever of them ran first.
        pairs.Add(a, b);
    }
    return pairs;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication is constructed, because Qt chooses its platform plugin there. A
    // value already in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ZkTest::TempDir dir;

    auto sorted = ResultTable(kSortRows);
    // Both tables are filled from seed 7 and sorted once untimed, so a difference in order shows
    // up before any time is printed.
    FillScrambled(*sorted, 7);
    Quarne::SortResultRows(*sorted, {0, 1}, {true, false});
    auto bare = ResultTable(kSortRows);
    FillScrambled(*bare, 7);
    BareSort(*bare);
    BenchStats::CheckSame("analysis_bench", "the rows of the two sorts", TableTexts(*sorted), TableTexts(*bare));
    // Both sides sort the same table, so it is scrambled again ahead of each run; otherwise the
    // second would find its rows already in order. The seed changes with the round, from 11 to 19.
    TimeResultPairs([&](int round) { FillScrambled(*sorted, 11u + static_cast<unsigned>(round)); },
                    [&] { Quarne::SortResultRows(*sorted, {0, 1}, {true, false}); }, [&] { BareSort(*sorted); })
        .Print("Sort 100,000 rows / stable_sort", "1.5x");

    Quarne::CQueryResultDoc doc(nullptr);
    {
        auto book = ResultTable(kBookRows);
        FillScrambled(*book, 3);
        // The release keeps the table alive past this block: the document's tables are written
        // below and compared at the end.
        doc.SetTables({book.release()});
    }
    const std::string ours = (dir.path / "ours.table").string();
    const std::string plain = (dir.path / "bare.table").string();
    // Nothing to prepare: both writers take the same tables of the document and write the same two
    // paths in each round. The files of the last round are the input of the read timing and of the
    // final checks, so this step has to come first.
    TimeResultPairs([](int) {}, [&] { ResultBenchCheck(doc.WriteBookFile(ours) == 1, "save"); },
                    [&] {
                        Properties none;
                        nsXMLZelkorBook::XMLZelkorBook writer;
                        writer.Init(doc.GetTables(), &none, nullptr, nullptr);
                        ResultBenchCheck(writer.WriteXML(plain.c_str()), "bare write");
                    })
        .Print("WriteBookFile / book writer", "1.1x");
    TimeResultPairs([](int) {},
                    [&] {
                        // The document is built and destroyed inside the timed call, so both count
                        // as part of the read.
                        Quarne::CQueryResultDoc reader(nullptr);
                        ResultBenchCheck(reader.ReadBookFile(ours) == 1, "read");
                    },
                    [&] {
                        auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
                        SAXRegisterZelkorBook registry;
                        std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
                        SAXHelper helper(handlers.get());
                        ResultBenchCheck(helper.parse(plain.c_str()), "bare read");
                        // Deleting the tables is inside the timed span too.
                        for (CTable* t : root->GetTables())
                            delete t;
                    })
        .Print("ReadBookFile / book reader", "1.1x");

    // Each reader must give back the cells of the table saved.
    Quarne::CQueryResultDoc reader(nullptr);
    // The table count is tested here, before the first table is indexed below.
    ResultBenchCheck(reader.ReadBookFile(ours) == 1 && reader.GetTables().size() == 1, "read back");
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    ResultBenchCheck(helper.parse(plain.c_str()) && root->GetTables().size() == 1, "bare read back");
    // Both files were written from this one table, so its text, heading row included, is the
    // measure for both readers.
    const std::string saved = TableTexts(*doc.GetTables()[0]);
    BenchStats::CheckSame("analysis_bench", "the cells read back by the document", TableTexts(*reader.GetTables()[0]), saved);
    BenchStats::CheckSame("analysis_bench", "the cells read back by the book reader", TableTexts(*root->GetTables()[0]), saved);
    // Only after the comparison above, which still reads the first of these tables.
    for (CTable* t : root->GetTables())
        delete t;
    return 0;
}
