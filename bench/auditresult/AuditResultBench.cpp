// ShowUnits of the audit result window over 2,000 units with 10 errors each
// and their cell values shown (two references per message, over the demo's
// T01 and T02), against loading each unit's two tables once and formatting
// the same lines into a QString in a bare loop. Target: at most 1.5 times.
//
// OnUpdate of the code dictionary window's content view in table mode over
// a dictionary of 50,000 codes, against Diction::GetAllItems and reading
// every meaning. Target: at most 1.3 times.
//
// Each pair runs interleaved on process CPU time; the counters give the
// median ratio of paired rounds and its spread.

#include <cstdio>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QString>

#include "bench/BenchStats.h"
#include "client/app/demo/DemoTask.h"
#include "client/app/doc/QuorbinDoc.h"
#include "client/tableviews/AuditResultDlg.h"
#include "client/tableviews/DictionContentView.h"
#include "client/tableviews/DictionDlg.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "script/AuditResult.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace {

namespace fs = std::filesystem;

struct ReportTask {
    fs::path dir = fs::temp_directory_path() / ("zk-auditresult-bench-" + std::to_string(::getpid()));
    RecordingMessageSink quiet;
    CQuorbinDoc doc;
    std::list<CUnitAuditResult*> units;

    ReportTask()
    {
        fs::remove_all(dir);
        std::string error;
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string(), &error) || !doc.OnOpenTask((dir / "demo.kvt").string()) ||
            doc.EnterDataMode(doc.GetMode()) != 1) {
            std::fprintf(stderr, "the demo task did not open: %s\n", error.c_str());
            std::exit(1);
        }
        CTable* balance = doc.FindTable("T01");
        CTable* income = doc.FindTable("T02");
        const char* keys[] = {"100009", "110000", "120000", "130000"};
        for (int u = 0; u < 2000; ++u) {
            auto* unit = new CUnitAuditResult;
            unit->m_strUnitCode = keys[u % 4];
            unit->m_strUnitName = Format("单位%d", u);
            std::vector<CAuditResult::AuditInfo*> errors;
            for (int e = 0; e < 10; ++e) {
                auto* info = new CAuditResult::AuditInfo(Format("第%d条错误", e));
                info->AddCell(balance, 2, 1 + e % 4);
                info->AddCell(income, 1, 1 + e % 3);
                errors.push_back(info);
            }
            unit->m_results.push_back(new CAuditResult("T02", errors, {}));
            units.push_back(unit);
        }
    }
    ~ReportTask()
    {
        for (CUnitAuditResult* unit : units)
            delete unit;
        fs::remove_all(dir);
    }
};

ReportTask& TheTask()
{
    static ReportTask task;
    return task;
}

// The same lines, with each unit's two tables loaded once.
std::size_t BareReport(ReportTask& task)
{
    QString text;
    CTable* tables[] = {task.doc.FindTable("T01"), task.doc.FindTable("T02")};
    for (const CUnitAuditResult* unit : task.units) {
        for (CTable* table : tables) {
            table->GetTableModel()->Clear();
            (void)table->GetTableModel()->Load(unit->m_strUnitCode.c_str());
        }
        text += QString::fromStdString(unit->m_strUnitName + "(" + unit->m_strUnitCode + ")\n");
        for (const CAuditResult* result : unit->m_results) {
            text += QString::fromStdString(" ==>利润表(T02)\n" + Format("  %d条错误:\n", 10));
            int number = 0;
            for (const CAuditResult::AuditInfo* info : result->getErrors()) {
                std::string line = Format("   ->%d. ", ++number) + info->m_strMsg + "\n" + std::string(8, ' ');
                for (const auto& cell : info->m_cells)
                    line += Format("%s[%d, %d] = %s\t", cell->m_pTable->GetTableID().c_str(), cell->m_nRow,
                                   cell->m_nCol, cell->m_pTable->GetCellValue(cell->m_nRow, cell->m_nCol).c_str());
                text += QString::fromStdString(line + "\n");
            }
        }
    }
    return static_cast<std::size_t>(text.size());
}

void BM_ShowUnitsRatio(benchmark::State& state)
{
    ReportTask& task = TheTask();
    Quarne::CAuditResultTextView view;
    Quarne::CAuditCellValues values(&task.doc);
    view.SetDocument(&task.doc);
    view.SetCellValues(&values);
    view.SetOptions(1, 1, 1);
    view.SetAllUnits(true);
    view.ShowUnits(task.units);
    BenchStats::CheckSame("auditresult_bench", "the report's lines", view.document()->blockCount() - 1,
                          2000 * (3 + 2 * 10));
    BenchStats::Pairs pairs;
    for (auto _ : state) {
        BenchStats::Times start = BenchStats::Now();
        view.ShowUnits(task.units);
        const BenchStats::Times ours = BenchStats::Now() - start;
        start = BenchStats::Now();
        benchmark::DoNotOptimize(BareReport(task));
        pairs.Add(ours, BenchStats::Now() - start);
    }
    pairs.SetCounters(state);
    pairs.Print("ShowUnits / bare loop", "at most 1.5");
}
BENCHMARK(BM_ShowUnitsRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(7);

struct DictionaryBench {
    ZelkorTable::DictionFactoryImpl factory;
    ZelkorTable::DictionImpl* big = new ZelkorTable::DictionImpl("BIG", "大字典");
    Quarne::CDictionDlg window;

    DictionaryBench()
    {
        big->SetLength(5);
        big->SetLevels({1, 3, 5});
        for (int i = 0; i < 50000; ++i)
            big->AddDictItem(Format("%05d", i).c_str(), Format("代码含义%d", i).c_str());
        factory.AddDiction(big);
        window.SetDictionFactory(&factory);
        (void)window.OnInitDialog();
        window.SetCurrentDictionID("BIG");
    }
};

std::size_t ReadAllMeanings(ZelkorTable::Diction& diction)
{
    Properties items;
    diction.GetAllItems(&items);
    std::size_t size = 0;
    for (const auto& item : items)
        size += diction.GetItemName(item.first.c_str()).size();
    return size;
}

void BM_DictionTableRatio(benchmark::State& state)
{
    DictionaryBench bench;
    BenchStats::CheckSame("auditresult_bench", "the table's rows", bench.window.GetContentView()->GetTable()->GetRowCount(),
                          50001);
    BenchStats::Pairs pairs;
    for (auto _ : state) {
        BenchStats::Times start = BenchStats::Now();
        bench.window.GetContentView()->OnUpdate();
        const BenchStats::Times ours = BenchStats::Now() - start;
        start = BenchStats::Now();
        benchmark::DoNotOptimize(ReadAllMeanings(*bench.big));
        pairs.Add(ours, BenchStats::Now() - start);
    }
    pairs.SetCounters(state);
    pairs.Print("dictionary OnUpdate / read all", "at most 1.3");
}
BENCHMARK(BM_DictionTableRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(7);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
