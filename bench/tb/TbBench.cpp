// ExportTBByUnit over 2,000 units of two tables of 40 x 10 figures (the
// demo task with its T01 and T02 made that size, every unit with a record
// in both), without its dialog: the export of what the conversion dialog
// leaves when every unit is chosen (checked once against the export through
// the dialog, byte for byte), since the dialog's own work, listing the
// units of the TB settings file and saving the chosen ones back into it,
// is no part of writing the data file. Against the bare work: each unit's cover record and table records found
// with MnDatabase::Find, the same record bytes built (the texts in GBK, the
// record scrambled by the format's rule) and written with fwrite through a
// buffer of a megabyte to a temporary name, flushed and renamed as ours
// writes, and then copied with
// std::filesystem::copy_file, flushed and renamed, as ours puts the file of
// the temp folder into the save folder. Both ratios are printed: against
// the reference with its copy, and against its write alone. The result
// check: the reference's file holds the very bytes of ours. And
// PackZeroRuns of 1 MiB against a bare loop of the rule. Ours and the
// reference run in turn within each iteration, the first alternating;
// ratios are on the process's CPU time.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchBook.h"
#include "bench/BenchStats.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/exchange/tb/DlgToTB.h"
#include "client/exchange/tb/RqAndTb.h"
#include "client/exchange/tb/TbFormat.h"
#include "common/config/Config.h"
#include "dbf/Database.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTbUnits = 2000;
constexpr int kTbRows = 40;
constexpr int kTbCols = 10;

[[noreturn]] void TbBenchFail(const std::string& what)
{
    BenchStats::Stop("tb_bench", what);
}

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

// The demo task with T01 and T02 of 40 x 10 numeric cells each (the TB
// settings name them as A and B), an empty database, 2,000 units named
// "单位<i>" with figures in every cell of both tables.
struct TbBenchTask {
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("zk-tb-bench"), false};
    fs::path dir = scratch.Path();
    RecordingMessageSink quiet;
    std::unique_ptr<CQuorbinDoc> doc;

    TbBenchTask()
    {
        std::string error;
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string(), &error))
            TbBenchFail(error);
        fs::remove_all(dir / "演示数据");
        WriteBook((dir / "demo.TSK").string());
        doc = std::make_unique<CQuorbinDoc>();
        if (!doc->OnOpenTask((dir / "demo.kvt").string()) || doc->EnterDataMode(2) != 1)
            TbBenchFail("the bench task does not open");
        CFhDBFDatabase* database = doc->GetCurrentDatabase();
        std::vector<MnDatabase*> figures;
        for (const char* id : {"T01", "T02"}) {
            TableDBFDatabase* set = database->GetTableDatabase(doc->FindTable(id), doc->GetCurTaskTime());
            if (!set || !set->GetMainDatabase())
                TbBenchFail(std::string("the table file of ") + id + " did not open");
            figures.push_back(set->GetMainDatabase());
            figures.back()->BeginAppends();
        }
        IUnitManager* units = doc->GetUnitManager();
        for (int i = 0; i < kTbUnits; ++i) {
            const std::string key = Format("%05d0", 20000 + i);
            if (units->AddUnit(key.c_str()) != 1 || units->SetUnitName(key.c_str(), Format("单位%d", i).c_str()) != 1)
                TbBenchFail("unit " + key + " could not be added");
            for (std::size_t t = 0; t < figures.size(); ++t) {
                MnDatabase& file = *figures[t];
                if (!file.AddRecord("", key))
                    TbBenchFail("a record of " + key);
                file.SetKeyFields(key);
                for (int f = 0; f < file.GetFieldCount(); ++f) {
                    DBASE_FIELD field{};
                    if (file.GetFieldInfo(f, field) && field.type == 'B' &&
                        !file.SetFieldValue(f, (i % 97) * 100.0 + static_cast<double>(t) * 10.0 + f + 0.25))
                        TbBenchFail("a figure of " + key);
                }
                if (!file.Update())
                    TbBenchFail("a record of " + key);
            }
        }
        for (MnDatabase* file : figures)
            if (!file->EndAppends())
                TbBenchFail("the record counts could not be written");
        doc->InitUnitOrder();
    }
    ~TbBenchTask()
    {
        doc.reset();
    }

    static void WriteBook(const std::string& path)
    {
        RewriteBenchBook("tb_bench", path, [](std::vector<CTable*>& tables, ZelkorTable::StyleManager* styles) {
            for (CTable*& table : tables) {
                if (table->GetTableID() != "T01" && table->GetTableID() != "T02")
                    continue;
                CTable* big = NewNumericBenchTable(styles, table->GetTableID(), table->GetTableName(), kTbRows, kTbCols);
                delete table;
                table = big;
            }
        });
    }
};

TbBenchTask* g_task = nullptr;
std::vector<std::string> g_keys;
BenchStats::Pairs g_exportPairs, g_writePairs, g_packPairs;
std::string g_packInput;
TbScrambleConstants g_constants;
// What the conversion dialog left, confirmed with every unit.
TbChoice g_choice;
std::string g_header;     // ours' header and descriptors, which the reference writes as they are
std::size_t g_recordLength = 0;

int TbBenchAllUnits(CDlgToTB& dialog)
{
    dialog.m_selUnits = std::set<std::string>(g_keys.begin(), g_keys.end());
    if (!dialog.OnOK())
        return IDCANCEL;
    g_choice = dialog.m_choice;
    return IDOK;
}

// The per-unit export through its dialog, answered by TbBenchAllUnits.
bool ExportThroughDialog()
{
    RqAndTb converter(g_task->doc.get());
    return converter.ExportTBByUnit();
}

// The per-unit export of what the dialog left, the dialog not run.
struct TbBenchExport : RqAndTb {
    using RqAndTb::RqAndTb;
    bool Run()
    {
        m_choice = g_choice;
        return LoadConstants() && ExportChosen(true);
    }
};

bool ExportOurs()
{
    TbBenchExport converter(g_task->doc.get());
    return converter.Run();
}

// The one data file the export put into the save folder.
std::string OursFile()
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(g_choice.savePath))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    if (files.size() != 1)
        TbBenchFail("the save folder holds " + std::to_string(files.size()) + " files, not the one data file");
    return files.front();
}

std::string ReferencePath()
{
    return (g_task->dir / "reference.dat").string();
}

std::string ReferenceCopyPath()
{
    return (g_task->dir / "reference-copy.dat").string();
}

// The same records read and written by hand: the tables' cell fields found
// once, Find per unit and table, the texts converted to GBK and cut as the
// format cuts them, the record scrambled, fwrite per record; then the same
// flush and rename as ours.
bool ReferenceWrite()
{
    CQuorbinDoc& doc = *g_task->doc;
    CFhDBFDatabase* database = doc.GetCurrentDatabase();
    MnDatabase* cover = database->GetCoverTableDatabase()->GetMainDatabase();
    const int codeOrder = cover->GetFieldOrderFromName("DWDM");
    const int nameOrder = cover->GetFieldOrderFromName("DWMC");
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
    const std::string year = Format("%04d", doc.GetCurTaskTime()->getYear());
    const std::int32_t key = g_constants.Key(doc.GetCurTaskTime()->getYear());
    const std::string path = ReferencePath();
    const std::string temp = path + ".tmp";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out)
        return false;
    // A buffer of a megabyte, as ours writes its records in blocks.
    static std::vector<char> buffer(std::size_t{1} << 20);
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    std::fwrite(g_header.data(), 1, g_header.size(), out);
    std::string record, text;
    for (const std::string& unit : g_keys) {
        record.assign(g_recordLength, '\0');
        if (!cover->Find(unit.c_str())) {
            std::fclose(out);
            return false;
        }
        (void)cover->GetFieldValue(codeOrder, text);
        const std::string code = LeftByBytes(Text::Utf8ToGbk(text), 5);
        std::memcpy(record.data(), code.data(), code.size());
        (void)cover->GetFieldValue(nameOrder, text);
        const std::string name = LeftByBytes(Text::Utf8ToGbk(text), 40);
        std::memcpy(record.data() + 6, name.data(), name.size());
        std::size_t at = 47;
        for (const Source& source : sources) {
            const bool found = source.dbf->Find(unit.c_str());
            for (int order : source.orders) {
                double value = 0;
                if (found && order >= 0)
                    (void)source.dbf->GetFieldValue(order, value);
                std::memcpy(record.data() + at, &value, 8);
                at += 8;
            }
        }
        ScrambleRecord(record, key, year, g_constants);
        std::fwrite(record.data(), 1, record.size(), out);
    }
    const bool written = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
    return std::fclose(out) == 0 && written && std::rename(temp.c_str(), path.c_str()) == 0;
}

// The written file copied beside it, flushed and renamed.
bool ReferenceCopy()
{
    const std::string path = ReferenceCopyPath();
    const std::string temp = path + ".tmp";
    std::error_code ec;
    if (!fs::copy_file(ReferencePath(), temp, fs::copy_options::overwrite_existing, ec))
        return false;
    std::FILE* copy = std::fopen(temp.c_str(), "rb");
    const bool flushed = copy && ::fsync(::fileno(copy)) == 0;
    if (copy)
        std::fclose(copy);
    return flushed && std::rename(temp.c_str(), path.c_str()) == 0;
}

void ExportTBByUnitAgainstFind(benchmark::State& state)
{
    bool oursFirst = true;
    for (auto _ : state) {
        BenchStats::Times ours, write, copy;
        for (int turn = 0; turn < 2; ++turn) {
            const bool runOurs = (turn == 0) == oursFirst;
            const BenchStats::Times start = BenchStats::Now();
            if (runOurs) {
                if (!ExportOurs())
                    state.SkipWithError("our export failed");
                ours = BenchStats::Now() - start;
                continue;
            }
            if (!ReferenceWrite())
                state.SkipWithError("the reference's write failed");
            const BenchStats::Times written = BenchStats::Now();
            write = written - start;
            if (!ReferenceCopy())
                state.SkipWithError("the reference's copy failed");
            copy = BenchStats::Now() - written;
        }
        oursFirst = !oursFirst;
        BenchStats::Times whole = write;
        whole += copy;
        g_exportPairs.Add(ours, whole);
        g_writePairs.Add(ours, write);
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
    TbBenchTask task;
    g_task = &task;
    TbBenchHost host;
    host.settings.SetString("tb.scramble.base", "12345600");  // test values
    host.settings.SetString("tb.scramble.start", "4");
    host.settings.SetString("tb.scramble.rotation", "40");
    host.settings.SetString("tb.scramble.step", "40");
    g_constants = TbScrambleConstants::Load(&host.settings);
    task.doc->SetHost(&host);
    task.doc->GetUnitManager()->GetAllUnits(g_keys);
    if (g_keys.size() != static_cast<std::size_t>(kTbUnits))
        TbBenchFail("the task holds " + std::to_string(g_keys.size()) + " units");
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

    // Ours once through the dialog, once without it: the same file. Its
    // header is what the reference writes before its records.
    std::string dialogBytes, oursBytes, referenceBytes;
    if (!ExportThroughDialog() || !AtomicFile::ReadBytes(OursFile(), dialogBytes))
        TbBenchFail("our export through the dialog failed");
    if (!ExportOurs() || !AtomicFile::ReadBytes(OursFile(), oursBytes) || oursBytes.size() < TBFileHeader::kSize)
        TbBenchFail("our export failed");
    BenchStats::CheckSame("tb_bench", "the data files through the dialog and without it", dialogBytes, oursBytes);
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(oursBytes[at]) |
                                        static_cast<unsigned char>(oursBytes[at + 1]) << 8);
    };
    const std::size_t headerLength = u16(21);
    g_recordLength = u16(17);
    const std::size_t fields = 2 + 2 * kTbRows * kTbCols;
    if (u16(13) != g_keys.size() || u16(19) != fields || g_recordLength != 47 + 8 * (fields - 2) ||
        oursBytes.size() != headerLength + g_keys.size() * g_recordLength)
        TbBenchFail("our data file is not of 2,000 records of two 40 x 10 tables");
    g_header = oursBytes.substr(0, headerLength);
    if (!ReferenceWrite() || !ReferenceCopy() || !AtomicFile::ReadBytes(ReferenceCopyPath(), referenceBytes))
        TbBenchFail("the reference export failed");
    BenchStats::CheckSame("tb_bench", "the TB data files", oursBytes, referenceBytes);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CDlgToTB::s_pRunner = nullptr;
    task.doc->SetHost(nullptr);
    g_exportPairs.Print("ExportTBByUnit / write and copy", "at most 1.3");
    g_writePairs.Print("ExportTBByUnit / write alone", "reported");
    g_packPairs.Print("PackZeroRuns / bare loop", "at most 1.2");
    return 0;
}
