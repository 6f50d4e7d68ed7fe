// Side by side in one run: CBTree against std::map on the same million random
// 12-byte keys (insert, look up), the keyed table's Find and Update of random
// units, SaveBTree/LoadBTree of the million-key tree, and the first
// LoadBTree in a fresh process against a plain read of the same file in a
// fresh process.
//
// Targets: look-ups at most 3x std::map; the first load in a fresh process
// at least 10 million keys/s with a peak memory of at most 1.3x the file.
// Repetitions run interleaved; the summary gives medians and their spread.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "dbf/BTree.h"
#include "dbf/Database.h"
#include "dbf/DbfFieldArray.h"

namespace {

constexpr int kKeys = 1000000;
constexpr int kKeyLength = 12;

// The keys are built once, on the first call, and shared by every caller afterwards. The
// benchmarks call this before their timed loops so that the generation stays out of the figures.
const std::vector<std::string>& Keys()
{
    static const std::vector<std::string> keys = [] {
        // The fixed seed gives the same keys in every run, so that repetitions and separate runs
        // measure the same work.
        std::mt19937_64 rng(42);
        std::vector<std::string> out;
        out.reserve(kKeys);
        const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        while (out.size() < static_cast<std::size_t>(kKeys)) {
            std::string key(kKeyLength, ' ');
            // The remainder by 36 picks one of the 36 characters and never the terminating zero at
            // index 36. Duplicates are not filtered out: with 36^12 possible keys (about 4.7e18),
            // a repeat among a million is very unlikely.
            for (char& c : key)
                c = digits[rng() % 36];
            out.push_back(key);
        }
        return out;
    }();
    return keys;
}

// Look-ups in an order unrelated to the insertion order.
const std::vector<int>& Probes()
{
    // Indices into Keys(), from 0 to 999,999, drawn with replacement: some keys are probed more
    // than once and others not at all, but every probe is a key that was inserted.
    static const std::vector<int> probes = [] {
        std::vector<int> out(kKeys);
        std::mt19937 rng(7);
        for (int& p : out)
            p = static_cast<int>(rng() % kKeys);
        return out;
    }();
    return probes;
}

// The tree of all the keys, built on the first call and kept for the whole process; it is never
// deleted. Key i carries the record number i + 1, the same value FullMap stores, so the two can be
// compared directly.
CBTree& FullTree()
{
    static CBTree* tree = [] {
        auto* t = new CBTree;
        if (!t->SetInfo(kKeyLength, {}, 0))
            std::abort();
        for (int i = 0; i < kKeys; ++i)
            if (!t->AddKey(Keys()[i], i + 1))
                std::abort();
        return t;
    }();
    return *tree;
}

// The counterpart of FullTree, with the same keys and the same values. An emplace of a key already
// present changes nothing, so a repeated key would keep its first number.
std::map<std::string, std::uint32_t>& FullMap()
{
    static auto* map = [] {
        auto* m = new std::map<std::string, std::uint32_t>;
        for (int i = 0; i < kKeys; ++i)
            m->emplace(Keys()[i], i + 1);
        return m;
    }();
    return *map;
}

// The tree is made and destroyed inside the timed loop, so each iteration pays for set-up, a
// million insertions and the teardown. BM_MapInsert is laid out the same way to keep the
// comparison fair.
void BM_BTreeInsert(benchmark::State& state)
{
    const auto& keys = Keys();
    for (auto _ : state) {
        CBTree tree;
        if (!tree.SetInfo(kKeyLength, {}, 0))
            std::abort();
        for (int i = 0; i < kKeys; ++i)
            if (!tree.AddKey(keys[i], i + 1))
                std::abort();
        benchmark::DoNotOptimize(tree.GetKeyNum());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_MapInsert(benchmark::State& state)
{
    const auto& keys = Keys();
    for (auto _ : state) {
        std::map<std::string, std::uint32_t> map;
        for (int i = 0; i < kKeys; ++i)
            map.emplace(keys[i], i + 1);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_BTreeLookUp(benchmark::State& state)
{
    // Tree, keys and probes are fetched before the loop, because the first call of each builds its
    // data.
    CBTree& tree = FullTree();
    const auto& keys = Keys();
    const auto& probes = Probes();
    std::size_t i = 0;
    long long sum = 0;
    for (auto _ : state) {
        int rec = 0;
        // The result of the look-up is not tested here: main has already run CheckLookUps over the
        // same probes. Summing the records gives the loop a result that must be computed.
        tree.LookUp(keys[probes[i]], rec);
        sum += rec;
        // The library chooses the number of iterations, which may exceed the million probes, so
        // the index starts again at 0.
        if (++i == probes.size())
            i = 0;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void BM_MapLookUp(benchmark::State& state)
{
    auto& map = FullMap();
    const auto& keys = Keys();
    const auto& probes = Probes();
    std::size_t i = 0;
    long long sum = 0;
    for (auto _ : state) {
        auto it = map.find(keys[probes[i]]);
        // The iterator is used without a test against end(), which holds only while every probe
        // indexes Keys() and FullMap contains all of those keys.
        sum += it->second;
        if (++i == probes.size())
            i = 0;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

// The tree finds for every probed key the record the map holds.
void CheckLookUps()
{
    CBTree& tree = FullTree();
    auto& map = FullMap();
    BenchStats::CheckSame("dbfkeyed_bench", "the keys of the tree and of the map", static_cast<double>(tree.GetKeyNum()),
                          static_cast<double>(map.size()));
    // Key number p was stored with p + 1, so probe 0 must give record 1 on both sides. The casts
    // to double lose nothing at this size.
    for (int probe : Probes()) {
        int rec = 0;
        tree.LookUp(Keys()[probe], rec);
        BenchStats::CheckSame("dbfkeyed_bench", "the records the tree and the map find", rec,
                              static_cast<double>(map.find(Keys()[probe])->second));
    }
}

// The fresh-process children are handed their file, and never make this.
std::string TempFolder()
{
    static const BenchStats::ScratchFolder folder(BenchStats::ScratchFolder::InTemp("dbfkeyed_bench"));
    return folder.String();
}

void BM_SaveBTree(benchmark::State& state)
{
    CBTree& tree = FullTree();
    const std::string file = TempFolder() + "/million.tdx";
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.SaveBTree(file));
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_LoadBTree(benchmark::State& state)
{
    const std::string file = TempFolder() + "/million.tdx";
    // The file is written here, before the loop, so this benchmark also works when a filter leaves
    // BM_SaveBTree out.
    if (!FullTree().SaveBTree(file))
        std::abort();
    // The tree and the vector outlive the iterations, so from the second one on the load goes into
    // objects that were already used. The cost of a first load is what the fresh-process runs
    // below measure.
    CBTree tree;
    std::vector<std::uint32_t> values;
    int repeat = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.LoadBTree(file, values, &repeat));
    state.SetItemsProcessed(state.iterations() * kKeys);
}

// --- the first load in a fresh process -----------------------------------
// The program runs itself with one of these options; the child measures one
// load or one plain read and prints its seconds, its peak memory above what
// it held before, and the keys it loaded. The seconds are the CPU time of
// the process (user and system, page faults and reads from the page cache
// included), which other work on a shared machine does not inflate as it
// does the wall-clock time; on an idle machine the two agree.
constexpr const char kFreshLoad[] = "--fresh-load=";
// Both options are arrays, not pointers, because main takes the prefix length from sizeof: 14
// bytes with the terminating zero, less 1, is 13 characters.
constexpr const char kFreshRead[] = "--fresh-read=";

const std::string& MillionFile()
{
    // Saved once by the parent. The fresh benchmarks ask for the path before they start a child,
    // so the file is complete when the child opens it.
    static const std::string file = [] {
        std::string path = TempFolder() + "/fresh.tdx";
        if (!FullTree().SaveBTree(path))
            std::abort();
        return path;
    }();
    return file;
}

// A size field of /proc/self/status ("VmRSS:", "VmHWM:") in bytes.
std::uint64_t StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // A search that may match only at position 0 is a prefix test. The number is given in kB and
    // strtoull stops at the unit: "VmRSS: 2048 kB" yields 2048 * 1024 = 2,097,152.
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10) * 1024;
    return 0;
}

// Runs in the child. Its only output is one line of seconds, bytes and keys, which RunFresh parses
// with a matching format, so the two must be changed together.
int FreshChild(bool load, const std::string& file)
{
    // Taken before anything is allocated: the peak (VmHWM) less this resident size is what the
    // load itself added.
    const std::uint64_t before = StatusBytes("VmRSS:");
    const double start = BenchStats::CpuSeconds();
    long long keys = 0;
    if (load) {
        CBTree tree;
        std::vector<std::uint32_t> values;
        int repeat = 0;
        // A failed load leaves the count at 0, which BM_FreshLoadBTree reports as an error.
        if (tree.LoadBTree(file, values, &repeat))
            keys = tree.GetKeyNum();
        // The clock is read while the tree and the values still exist, so their destruction is not
        // part of the figure.
        const double seconds = BenchStats::CpuSeconds() - start;
        std::printf("%.9f %llu %lld\n", seconds, static_cast<unsigned long long>(StatusBytes("VmHWM:") - before),
                    keys);
        return 0;
    }
    // One 64 KiB buffer is reused for the whole file, so the plain read's peak does not grow with
    // the file. Adding up the bytes makes the child touch all the data it reads.
    std::vector<unsigned char> buffer(1 << 16);
    unsigned long sum = 0;
    int fd = ::open(file.c_str(), O_RDONLY);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
        for (ssize_t i = 0; i < n; ++i)
            sum += buffer[i];
    ::close(fd);
    benchmark::DoNotOptimize(sum);
    const double seconds = BenchStats::CpuSeconds() - start;
    std::printf("%.9f %llu %lld\n", seconds, static_cast<unsigned long long>(StatusBytes("VmHWM:") - before), keys);
    return 0;
}

struct FreshResult {
    double seconds = 0;
    double peak = 0;
    long long keys = 0;
};

// Starts this program again with option and file joined into one argument, collects the line the
// child prints through a pipe, and waits for the child to end. Failures to start it or to parse
// its line abort the benchmark.
FreshResult RunFresh(const char* option, const std::string& file)
{
    int out[2];
    if (::pipe(out) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the write end becomes standard output, where FreshChild prints; the read end is
    // of no use there and is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string argument = option + file;
    // The child sees argc == 2, which main requires before it takes the child's path. The array
    // ends with a null pointer, as posix_spawn expects.
    char* argv[] = {self.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ) != 0)
        std::abort();
    // The parent must close its own write end before reading: while it stays open, read would
    // never report the end of the pipe.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char text[256] = {};
    std::size_t got = 0;
    // A read may return only part of the line, so it is repeated until the child closes the pipe.
    // At most 255 bytes are stored, which leaves the last zero of the buffer as terminator.
    for (ssize_t n; got + 1 < sizeof text && (n = ::read(out[0], text + got, sizeof text - 1 - got)) > 0;)
        got += static_cast<std::size_t>(n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    FreshResult result;
    unsigned long long peak = 0;
    if (std::sscanf(text, "%lf %llu %lld", &result.seconds, &peak, &result.keys) != 3)
        std::abort();
    result.peak = static_cast<double>(peak);
    return result;
}

void BM_FreshLoadBTree(benchmark::State& state)
{
    const std::string& file = MillionFile();
    const double size = static_cast<double>(std::filesystem::file_size(file));
    for (auto _ : state) {
        FreshResult r = RunFresh(kFreshLoad, file);
        if (r.keys != kKeys)
            state.SkipWithError("the load failed");
        // UseManualTime in the registration makes this the time of the iteration, so starting the
        // child and waiting for it do not count.
        state.SetIterationTime(r.seconds);
        state.counters["peak/file"] = r.peak / size;
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

// The child reports 0 keys for a plain read, so there is no count to check. The items are still
// set to kKeys to give a rate on the same scale as the load.
void BM_FreshPlainRead(benchmark::State& state)
{
    const std::string& file = MillionFile();
    const double size = static_cast<double>(std::filesystem::file_size(file));
    for (auto _ : state) {
        FreshResult r = RunFresh(kFreshRead, file);
        state.SetIterationTime(r.seconds);
        state.counters["peak/file"] = r.peak / size;
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

// A keyed table of 100,000 units (unit C(8), row C(3), four numbers).
constexpr int kUnits = 100000;

// Eight characters, exactly the width of the UNIT field: 42 becomes "U0000042".
std::string UnitCode(int i)
{
    char code[16];
    std::snprintf(code, sizeof code, "U%07d", i);
    return code;
}

MnDatabase& KeyedTable()
{
    static MnDatabase* db = [] {
        std::string folder = TempFolder();
        std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("UNIT", 'C', 8, 0),
                                        CDbfFieldArray::MakeField("ROW", 'C', 3, 0)};
        // These fields follow UNIT (0) and ROW (1), so V0 has index 2, the one the code below
        // reads and writes.
        for (const char* name : {"V0", "V1", "V2", "V3"})
            fields.push_back(CDbfFieldArray::MakeField(name, 'B', 8, 0));
        auto* table = new MnDatabase;
        table->Create(folder.c_str(), "UNITS", fields.data(), static_cast<long>(fields.size()), {"UNIT", "ROW"}, 1);
        for (int i = 0; i < kUnits; ++i) {
            std::string unit = UnitCode(i);
            if (!table->AddRecord("", unit))
                std::abort();
            // The full key is the unit followed by the three characters of ROW, for example
            // "U0000042001". The look-ups below build their keys the same way.
            unit += "001";
            table->SetKeyFields(unit);
            table->SetFieldValue(2, static_cast<double>(i));
            if (!table->Update())
                std::abort();
        }
        if (!table->Flush())
            std::abort();
        return table;
    }();
    return *db;
}

// Each round finds a random unit, adds 1 to its V0 and writes the record back. The table is shared
// with BM_KeyedFind, so the values change from run to run, but the keys do not.
void BM_KeyedFindAndUpdate(benchmark::State& state)
{
    MnDatabase& db = KeyedTable();
    std::mt19937 rng(5);
    for (auto _ : state) {
        std::string key = UnitCode(static_cast<int>(rng() % kUnits));
        key += "001";
        if (db.Find(key.c_str())) {
            double value = 0;
            db.GetFieldValue(2, value);
            db.SetFieldValue(2, value + 1);
            if (!db.Update())
                std::abort();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_KeyedFind(benchmark::State& state)
{
    MnDatabase& db = KeyedTable();
    std::mt19937 rng(6);
    for (auto _ : state) {
        std::string key = UnitCode(static_cast<int>(rng() % kUnits));
        key += "001";
        benchmark::DoNotOptimize(db.Find(key.c_str()));
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// The expensive benchmarks have a fixed count of three iterations; the others leave the count to
// the library. SummaryReporter looks results up by these function names, so a renamed function
// must be renamed there too.
BENCHMARK(BM_BTreeInsert)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MapInsert)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BTreeLookUp)->MeasureProcessCPUTime();
BENCHMARK(BM_MapLookUp)->MeasureProcessCPUTime();
BENCHMARK(BM_SaveBTree)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBTree)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshLoadBTree)->MeasureProcessCPUTime()->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshPlainRead)->MeasureProcessCPUTime()->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedFind)->MeasureProcessCPUTime();
BENCHMARK(BM_KeyedFindAndUpdate)->MeasureProcessCPUTime();

namespace {

// A figure with its unit (not a ratio: BenchStats::PrintSpread prints those).
void PrintUnitSpread(const char* what, const BenchStats::Spread& s, const char* unit)
{
    std::printf("%-32s median %10.3f %s  (low %.3f, high %.3f, %zu runs)\n", what, s.median, unit, s.low, s.high,
                s.count);
}

class SummaryReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        std::vector<double> rates;
        // A million keys in 0.05 s, for example, gives 1,000,000 / 0.05 / 1e6 = 20 M keys/s.
        for (double seconds : Seconds("BM_FreshLoadBTree"))
            rates.push_back(kKeys / seconds / 1e6);
        // There are no rates when a filter leaves the fresh load out, and then its three lines are
        // skipped.
        if (!rates.empty()) {
            PrintUnitSpread("fresh LoadBTree", BenchStats::Of(rates), "M keys/s (target: at least 10)");
            PrintUnitSpread("fresh LoadBTree peak / file", BenchStats::Of(Counter("BM_FreshLoadBTree", "peak/file")),
                        "x (target: at most 1.3)");
            PrintUnitSpread("fresh LoadBTree / plain read",
                        BenchStats::RatioOf(Seconds("BM_FreshLoadBTree"), Seconds("BM_FreshPlainRead")), "x");
        }
        // The time of a fresh run is the CPU time its child measured, the
        // manual time; the parent's own CPU time is only the wait.
        PrintUnitSpread("LoadBTree / plain read",
                    BenchStats::RatioOf(CpuSeconds("BM_LoadBTree"), Seconds("BM_FreshPlainRead")), "x");
        PrintUnitSpread("BTree look-up / std::map", Ratio("BM_BTreeLookUp", "BM_MapLookUp"), "x (target: at most 3)");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // The child options are handled before anything else, so a child neither initialises the
    // benchmark library nor builds the million-key tree, which would raise its memory before the
    // measurement. The file path is what follows the prefix.
    if (argc == 2 && std::strncmp(argv[1], kFreshLoad, sizeof kFreshLoad - 1) == 0)
        return FreshChild(true, argv[1] + sizeof kFreshLoad - 1);
    if (argc == 2 && std::strncmp(argv[1], kFreshRead, sizeof kFreshRead - 1) == 0)
        return FreshChild(false, argv[1] + sizeof kFreshRead - 1);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Runs before any timing, so the look-up figures are known to come from two structures that
    // agree. It also builds the shared tree and map in advance.
    CheckLookUps();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
