// The task definition XML and the spreadsheet stylesheet against bare
// loops of CXmlWriterHelper writing the same elements, interleaved: the
// elements are those of our document, read back once before the rounds,
// and both sides must give the same bytes. The ratio is the median of
// paired repetitions' process CPU times.

#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/taskxml/RecordedElements.h"
#include "platform/types/Time.h"
#include "client/document/ServerTaskXMLWirter.h"
#include "client/exchange/FormTableXSLT.h"
#include "report/task/DfCodeDef.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// One round of the task document covers 40 x 60 x 12 = 28,800 named cells, all in tables that
// share one style manager.
constexpr int kTables = 40, kRows = 60, kCols = 12;
constexpr int kSheetRows = 200, kSheetCols = 30, kStyles = 12;

// Everything the writer reads is filled in the constructor and left alone afterwards, so each call
// of Ours() starts from the same input. The vector owned keeps the tables alive, and tables holds
// plain pointers to them in the same order, the form WriteServerTaskXml takes.
struct Task {
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager;
    std::vector<std::unique_ptr<CTable>> owned;
    std::vector<CTable*> tables;
    DfFhTaskInfo info;
    DfCodeDef codes;
    std::vector<BenchXml::Event> events;  // what the writer writes, for the reference

    Task()
    {
        info.setTaskID("BENCH");
        info.setName("基准任务");
        for (int t = 0; t < kTables; ++t) {
            const std::string id = "T" + std::to_string(t);
            auto table = std::make_unique<CTable>(styles, id.c_str(), ("表" + std::to_string(t)).c_str());
            table->OnNewTable(kRows, kCols, 0, 0);
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c) {
                    CCell& cell = table->GetCell(r, c);
                    cell.SetAttribute(CCell::ATTR_STORE, true);
                    // Row 3, column 7 becomes "C3_7"; names are unique within a table but repeat
                    // from one table to the next.
                    cell.SetName("C" + std::to_string(r) + "_" + std::to_string(c));
                }
            // The pointer has to be taken before the move below, which leaves table null.
            tables.push_back(table.get());
            owned.push_back(std::move(table));
        }
        // This comes last because Ours() reads the tables and info filled above. A document that
        // did not parse would leave no events, and Replay would then write no elements.
        events = BenchXml::Record(Ours());
    }

    std::string Ours() const
    {
        // A fresh stream and writer per call put their setup into the measured time and carry no
        // state between rounds.
        std::ostringstream out;
        ServerTaskXMLWirter writer;
        (void)writer.WriteServerTaskXml(tables, const_cast<DfFhTaskInfo*>(&info), const_cast<DfCodeDef*>(&codes),
                                        &out);
        return out.str();
    }
    std::string Reference() const
    {
        std::ostringstream out;
        (void)BenchXml::Replay(events, out);
        return out.str();
    }
};
struct Sheet {
    // styles must stay declared before table, whose initializer uses it.
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager;
    std::unique_ptr<CTable> table = std::make_unique<CTable>(styles, "S", "表");
    std::vector<BenchXml::Event> events;

    Sheet()
    {
        table->OnNewTable(kSheetRows, kSheetCols, 0, 0);
        for (int r = 0; r < kSheetRows; ++r)
            for (int c = 0; c < kSheetCols; ++c) {
                CCell& cell = table->GetCell(r, c);
                // Row 3, column 4 holds "12"; the whole first row and first column hold "0".
                cell.SetText(std::to_string(r * c));
                // Twelve styles by the border bits.
                cell.SetAttribute(static_cast<std::uint32_t>((r + c) % kStyles) << 16, true);
            }
        events = BenchXml::Record(Ours());
        // The reader keeps namespace declarations apart from attributes.
        for (BenchXml::Event& e : events) {
            if (e.kind != BenchXml::Event::Start)
                continue;
            // The declarations have to be put back for the replay to give the same bytes. The
            // attributes sit in a sorted map, so adding them late does not change the order they
            // are iterated in.
            if (e.name == "xsl:stylesheet")
                e.attributes["xmlns:xsl"] = "http://www.w3.org/1999/XSL/Transform";
            else if (e.name == "gmr:Workbook") {
                e.attributes["xmlns:gmr"] = "http://www.gnumeric.org/v10.dtd";
                e.attributes["xmlns:xsi"] = "http://www.w3.org/2001/XMLSchema-instance";
            }
        }
    }
    std::string Ours() const
    {
        std::ostringstream out;
        CFormTableXSLT writer;
        (void)writer.WriteGnumericXslt(table.get(), out);
        return out.str();
    }
    std::string Reference() const
    {
        std::ostringstream out;
        (void)BenchXml::Replay(events, out);
        return out.str();
    }
};

// The benchmark functions take only a State, so they reach their data through these pointers,
// which main sets before the run.
Task* g_task = nullptr;
Sheet* g_sheet = nullptr;
BenchStats::Pairs g_taskPairs;
BenchStats::Pairs g_sheetPairs;

// Runs both sides once per iteration and stores their times as one pair, so that a slow spell of
// the machine tends to touch both. The callables must return something with size().
template <typename Ours, typename Reference>
void Pair(benchmark::State& state, BenchStats::Pairs& pairs, Ours ours, Reference reference)
{
    bool oursFirst = true;
    for (auto _ : state) {
        BenchStats::Times times[2];
        for (int turn = 0; turn < 2; ++turn) {
            // With oursFirst true, turn 0 runs ours and turn 1 the reference; with it false, the
            // reference goes first.
            const bool runOurs = (turn == 0) == oursFirst;
            const BenchStats::Times start = BenchStats::Now();
            // The temporary string is destroyed at the end of this statement, so freeing it is
            // timed too.
            benchmark::DoNotOptimize(runOurs ? ours().size() : reference().size());
            // Slot 0 is ours and slot 1 the reference, whichever ran first.
            times[runOurs ? 0 : 1] = BenchStats::Now() - start;
        }
        oursFirst = !oursFirst;
        pairs.Add(times[0], times[1]);
    }
}

void TaskXmlAgainstBareLoop(benchmark::State& state)
{
    Pair(state, g_taskPairs, [] { return g_task->Ours(); }, [] { return g_task->Reference(); });
}

void SheetStylesheetAgainstBareLoop(benchmark::State& state)
{
    Pair(state, g_sheetPairs, [] { return g_sheet->Ours(); }, [] { return g_sheet->Reference(); });
}

// With five iterations starting from ours, ours leads three times and the reference twice.
BENCHMARK(TaskXmlAgainstBareLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);
BENCHMARK(SheetStylesheetAgainstBareLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    // Initialize removes the flags it recognises from args in place and lowers count.
    benchmark::Initialize(&count, args.data());
    // Both objects live until main returns, so the global pointers stay valid throughout the run.
    Task task;
    Sheet sheet;
    g_task = &task;
    g_sheet = &sheet;
    // The two sides write the same document.
    BenchStats::CheckSame("taskxml_bench", "the task XML", task.Ours(), task.Reference());
    // Both comparisons come before the timing, since a ratio means little unless the two sides
    // write the same bytes.
    BenchStats::CheckSame("taskxml_bench", "the spreadsheet stylesheet", sheet.Ours(), sheet.Reference());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The pairs are complete only once RunSpecifiedBenchmarks has returned.
    g_taskPairs.Print("task definition XML / bare element loop", "at most 1.3");
    g_sheetPairs.Print("spreadsheet stylesheet / bare loop of its elements", "at most 1.5");
    return 0;
}
