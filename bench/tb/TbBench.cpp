// ExportTBByUnit over 2,000 units of the demo task (its dialog answered
// with every unit, no window shown) against the bare work: each unit's
// cover record and table records found with MnDatabase::Find, the same
// record bytes built and written with fwrite. And PackZeroRuns of 1 MiB
// against a bare loop of the rule. Ours and the reference run in turn
// within each iteration; ratios are on the process's CPU time.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/DemoBenchTask.h"
#include "client/exchange/tb/DlgToTB.h"
#include "client/exchange/tb/RqAndTb.h"
#include "client/exchange/tb/TbFormat.h"
#include "client/app/doc/TaskDocumentHost.h"
#include "common/config/Config.h"
#include "dbf/Database.h"
#include "report/database/FhDBFDatabase.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTbUnits = 2000;

struct TbBenchHost : CTaskDocumentHost {
    Config settings;
    void SetStatusPaneText(int, const std::string&) override {}
    void SendFrameCommand(unsigned) override {}
    void UpdateFrameTitle() override {}
    void RepaintMainWindow() override {}
    int GetMoneyUnitIndex() const override { return -1; }
    void SetMoneyUnitIndex(int) override {}
    Config* GetGlobalConfig() override { return &settings; }
    void SaveGlobalConfig() override {}
    void AddToRecentFileList(const std::string&) override {}
};

DemoBenchTask* g_task = nullptr;
std::vector<std::string> g_keys;
BenchStats::Pairs g_exportPairs, g_packPairs;
std::string g_packInput;

int TbBenchAllUnits(CDlgToTB& dialog)
{
    dialog.m_selUnits = std::set<std::string>(g_keys.begin(), g_keys.end());
    return dialog.OnOK() ? IDOK : IDCANCEL;
}

bool ExportOurs()
{
    RqAndTb converter(&g_task->doc);
    return converter.ExportTBByUnit();
}

// The same records read and written by hand: header fields, the tables'
// cell fields found once, Find per unit and table, fwrite per record.
bool ExportReference()
{
    CQuorbinDoc& doc = g_task->doc;
    CFhDBFDatabase* database = doc.GetCurrentDatabase();
    MnDatabase* cover = database->GetCoverTableDatabase()->GetMainDatabase();
    struct Source {
        MnDatabase* dbf;
        std::vector<int> orders;
    };
    std::vector<Source> sources;
    for (CTable* table : doc.GetTables()) {
        if (table->GetTableID() != "T01" && table->GetTableID() != "T02")
            continue;
        Source source{database->GetTableDatabase(table, doc.GetCurTaskTime())->GetMainDatabase(), {}};
        const CRect area = table->GetDataAreaRect();
        for (int row = area.top; row <= area.bottom; ++row)
            for (int col = area.left; col <= area.right; ++col)
                if (!table->IsEmptyRow(row) && !table->GetCellDBFieldName(row, col).empty())
                    source.orders.push_back(source.dbf->GetFieldOrderFromName(table->GetCellDBFieldName(row, col)));
        sources.push_back(source);
    }
    const std::string path = (g_task->dir / "reference.dat").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    std::string record;
    for (const std::string& key : g_keys) {
        record.assign(135, '\0');
        std::size_t at = 47;
        if (cover->Find(key.c_str())) {
            std::string text;
            (void)cover->GetFieldValue(cover->GetFieldOrderFromName("DWMC"), text);
            std::memcpy(record.data() + 6, text.data(), std::min<std::size_t>(text.size(), 40));
            for (const Source& source : sources) {
                const bool found = source.dbf->Find(key.c_str());
                for (int order : source.orders) {
                    double value = 0;
                    if (found && order >= 0)
                        (void)source.dbf->GetFieldValue(order, value);
                    std::memcpy(record.data() + at, &value, 8);
                    at += 8;
                }
            }
        }
        std::fwrite(record.data(), 1, record.size(), out);
    }
    return std::fclose(out) == 0;
}

void ExportTBByUnitAgainstFind(benchmark::State& state)
{
    bool oursFirst = true;
    for (auto _ : state) {
        BenchStats::Times times[2];
        for (int turn = 0; turn < 2; ++turn) {
            const bool runOurs = (turn == 0) == oursFirst;
            const BenchStats::Times start = BenchStats::Now();
            if (!(runOurs ? ExportOurs() : ExportReference()))
                state.SkipWithError("an export failed");
            times[runOurs ? 0 : 1] = BenchStats::Now() - start;
        }
        oursFirst = !oursFirst;
        g_exportPairs.Add(times[0], times[1]);
    }
}

std::size_t PackReference(const std::string& in, std::string& out)
{
    out.resize((in.size() + 1) / 2 * 3);
    std::size_t n = 0;
    unsigned zeros = 0;
    for (const char ch : in) {
        if (ch == '\0') {
            if (++zeros == 255) {
                out[n++] = '\0';
                out[n++] = static_cast<char>(255);
                zeros = 0;
            }
            continue;
        }
        if (zeros) {
            out[n++] = '\0';
            out[n++] = static_cast<char>(zeros);
            zeros = 0;
        }
        out[n++] = ch;
    }
    if (zeros) {
        out[n++] = '\0';
        out[n++] = static_cast<char>(zeros);
    }
    return n;
}

void PackZeroRunsAgainstLoop(benchmark::State& state)
{
    std::string ours, reference;
    bool oursFirst = true;
    for (auto _ : state) {
        BenchStats::Times times[2];
        for (int turn = 0; turn < 2; ++turn) {
            const bool runOurs = (turn == 0) == oursFirst;
            const BenchStats::Times start = BenchStats::Now();
            for (int i = 0; i < 20; ++i) {
                if (runOurs)
                    PackZeroRuns(g_packInput, ours);
                else
                    benchmark::DoNotOptimize(PackReference(g_packInput, reference));
            }
            times[runOurs ? 0 : 1] = BenchStats::Now() - start;
        }
        oursFirst = !oursFirst;
        g_packPairs.Add(times[0], times[1]);
    }
}

BENCHMARK(ExportTBByUnitAgainstFind)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(PackZeroRunsAgainstLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    DemoBenchTask task("tb", kTbUnits, true);
    g_task = &task;
    TbBenchHost host;
    host.settings.SetString("tb.scramble.base", "12345600");  // test values
    host.settings.SetString("tb.scramble.start", "4");
    host.settings.SetString("tb.scramble.rotation", "40");
    host.settings.SetString("tb.scramble.step", "40");
    task.doc.SetHost(&host);
    task.doc.GetUnitManager()->GetAllUnits(g_keys);
    CDlgToTB::s_pRunner = &TbBenchAllUnits;
    // Mostly zeros with short runs of figures, as TB mail files are.
    unsigned state = 11;
    g_packInput.resize(1 << 20);
    for (char& ch : g_packInput) {
        state = state * 1103515245u + 12345u;
        ch = (state >> 16) % 5 == 0 ? static_cast<char>(state >> 8) : '\0';
    }
    std::string ours, reference;
    PackZeroRuns(g_packInput, ours);
    reference.resize(PackReference(g_packInput, reference));
    BenchStats::CheckSame("tb_bench", "the packed bytes", ours, reference);
    if (!ExportOurs() || !ExportReference())
        BenchStats::Stop("tb_bench", "an export failed");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CDlgToTB::s_pRunner = nullptr;
    task.doc.SetHost(nullptr);
    g_exportPairs.Print("ExportTBByUnit / Find and fwrite", "at most 1.3");
    g_packPairs.Print("PackZeroRuns / bare loop", "at most 1.2");
    return 0;
}
