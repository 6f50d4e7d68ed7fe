// The task definition XML and the spreadsheet stylesheet against bare
// loops of CXmlWriterHelper writing the same elements, interleaved; the
// ratio is the median of paired repetitions' process CPU times.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "client/app/doc/ServerTaskXMLWirter.h"
#include "client/exchange/FormTableXSLT.h"
#include "report/task/DfCodeDef.h"
#include "report/task/DfFhTaskInfo.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/XmlWriterHelper.h"

namespace {

constexpr int kTables = 40, kRows = 60, kCols = 12;
constexpr int kSheetRows = 200, kSheetCols = 30, kStyles = 12;

using Attributes = std::map<std::string, std::string>;
struct Element {
    const char* name;
    Attributes attributes;
    bool close;  // an end element follows at once
};

struct Task {
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager;
    std::vector<std::unique_ptr<CTable>> owned;
    std::vector<CTable*> tables;
    DfFhTaskInfo info;
    DfCodeDef codes;
    // What the writer writes, element by element, for the reference loop.
    std::vector<Element> elements;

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
                    cell.SetName("C" + std::to_string(r) + "_" + std::to_string(c));
                }
            tables.push_back(table.get());
            owned.push_back(std::move(table));
        }
        elements.push_back({"task", {{"ID", "BENCH"}, {"memo", ""}, {"name", "基准任务"}}, false});
        for (CTable* table : tables) {
            elements.push_back({"table", {{"ID", table->GetTableID()}, {"flag", "0"}, {"isUnitMetaTable", "false"},
                                          {"name", table->GetTableName()}}, false});
            for (int r = 0; r < kRows; ++r) {
                elements.push_back({"row", {{"ID", std::to_string(r + 1)}, {"flag", "0"}}, false});
                for (int c = 0; c < kCols; ++c)
                    elements.push_back({"cell",
                                        {{"DBFieldName", table->GetCellDBFieldName(r, c)},
                                         {"dataType", "2"},
                                         {"dictionaryID", ""},
                                         {"flag", "0"},
                                         {"label", table->GetCellLabel(r, c)},
                                         {"scalarName", table->GetScalarName(r, c)},
                                         {"width", std::to_string(table->GetCell(r, c).GetTextWidth())}},
                                        true});
                elements.push_back({nullptr, {}, false});  // row end
            }
            elements.push_back({nullptr, {}, false});  // table end
        }
    }

    std::size_t Ours() const
    {
        std::ostringstream out;
        ServerTaskXMLWirter writer;
        (void)writer.WriteServerTaskXml(tables, const_cast<DfFhTaskInfo*>(&info), const_cast<DfCodeDef*>(&codes),
                                        &out);
        return out.str().size();
    }
    std::size_t Reference() const
    {
        std::ostringstream out;
        CXmlWriterHelper xml;
        xml.SetOutput(out);
        (void)xml.startDocument();
        std::vector<const char*> open;
        for (const Element& e : elements) {
            if (!e.name) {
                (void)xml.EndElement(open.back());
                open.pop_back();
                continue;
            }
            (void)xml.StartElementWithAttributes(e.name, e.attributes);
            if (e.close)
                (void)xml.EndElement(e.name);
            else
                open.push_back(e.name);
        }
        (void)xml.EndElement("task");
        (void)xml.endDocument();
        return out.str().size();
    }
};

struct Sheet {
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager;
    std::unique_ptr<CTable> table = std::make_unique<CTable>(styles, "S", "表");

    Sheet()
    {
        table->OnNewTable(kSheetRows, kSheetCols, 0, 0);
        for (int r = 0; r < kSheetRows; ++r)
            for (int c = 0; c < kSheetCols; ++c) {
                CCell& cell = table->GetCell(r, c);
                cell.SetText(std::to_string(r * c));
                // Twelve styles by the border bits.
                cell.SetAttribute(static_cast<std::uint32_t>((r + c) % kStyles) << 16, true);
            }
    }
    std::size_t Ours() const
    {
        std::ostringstream out;
        CFormTableXSLT writer;
        (void)writer.WriteGnumericXslt(table.get(), out);
        return out.str().size();
    }
    // One cell element and one style region per cell.
    std::size_t Reference() const
    {
        std::ostringstream out;
        CXmlWriterHelper xml;
        xml.SetOutput(out);
        (void)xml.startDocument();
        (void)xml.StartElement("gmr:Workbook");
        for (int r = 0; r < kSheetRows; ++r)
            for (int c = 0; c < kSheetCols; ++c) {
                (void)xml.StartElementWithAttributes("gmr:StyleRegion", {{"endCol", std::to_string(c)},
                                                                         {"endRow", std::to_string(r)},
                                                                         {"startCol", std::to_string(c)},
                                                                         {"startRow", std::to_string(r)}});
                (void)xml.EndElement("gmr:StyleRegion");
                (void)xml.StartElementWithAttributes(
                    "gmr:Cell", {{"Col", std::to_string(c)}, {"Row", std::to_string(r)}, {"ValueType", "60"}});
                (void)xml.Characters(table->GetCellValue(r, c));
                (void)xml.EndElement("gmr:Cell");
            }
        (void)xml.EndElement("gmr:Workbook");
        (void)xml.endDocument();
        return out.str().size();
    }
};

Task* g_task = nullptr;
Sheet* g_sheet = nullptr;
BenchStats::Pairs g_taskPairs;
BenchStats::Pairs g_sheetPairs;

template <typename Ours, typename Reference>
void Pair(benchmark::State& state, BenchStats::Pairs& pairs, Ours ours, Reference reference)
{
    bool oursFirst = true;
    for (auto _ : state) {
        BenchStats::Times times[2];
        for (int turn = 0; turn < 2; ++turn) {
            const bool runOurs = (turn == 0) == oursFirst;
            const BenchStats::Times start = BenchStats::Now();
            benchmark::DoNotOptimize(runOurs ? ours() : reference());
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

BENCHMARK(TaskXmlAgainstBareLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);
BENCHMARK(SheetStylesheetAgainstBareLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Task task;
    Sheet sheet;
    g_task = &task;
    g_sheet = &sheet;
    // The two sides write the same document.
    BenchStats::CheckSame("taskxml_bench", "the task XML's size", static_cast<double>(task.Ours()),
                          static_cast<double>(task.Reference()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_taskPairs.Print("task definition XML / bare element loop", "at most 1.3");
    g_sheetPairs.Print("spreadsheet stylesheet / bare cell and region loop", "at most 1.5");
    return 0;
}
