// The task search against a bare walk, and the restore of a task backup
// against a bare libzip extraction loop; both pairs run interleaved and are
// compared on process CPU time (targets 1.3 and 1.2). Before the runs the
// restored files are compared with the bare extraction's, byte for byte.

#include <strings.h>
#include <zip.h>

#include <QApplication>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "client/exchange/TaskSearch.h"
#include "client/exchange/TaskUnpack.h"
#include "platform/ui/MessageSink.h"

namespace fs = std::filesystem;

namespace {

const fs::path& BenchRoot()
{
    // One scratch folder serves the tree, the archive and the restored files; it is made at the
    // first call and lives until the program ends.
    static const BenchStats::ScratchFolder root(BenchStats::ScratchFolder::InTemp("taskmanager-bench"));
    return root.Path();
}

// 20,000 folders, 100 wide and 200 deep in all, one task file in every 100th.
const fs::path& SearchTree()
{
    static const fs::path tree = [] {
        const fs::path top = BenchRoot() / "tree";
        for (int i = 0; i < 200; ++i) {
            // Each of the 200 chains nests 100 folders, d0/s0/s1 and so on down to s99, because
            // folder grows by one level per step. That makes 20,000 s folders.
            fs::path folder = top / ("d" + std::to_string(i));
            for (int j = 0; j < 100; ++j) {
                folder /= "s" + std::to_string(j);
                fs::create_directories(folder);
                // One task file per chain, in its s50 folder, gives the 200 files that both search
                // benchmarks check for.
                if (j == 50)
                    std::ofstream(folder / "t.kvt") << "task.id=X\n";
            }
        }
        return top;
    }();
    return tree;
}

// A backup of 2,000 files of 100 KB each (barely compressible).
const std::string& Backup()
{
    static const std::string path = [] {
        const std::string archive = (BenchRoot() / "big.abk").string();
        int error = 0;
        zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // The folder entry is added first and so gets index 0, which BareExtractInto relies on
        // when it starts at 1.
        zip_dir_add(z, "task/", 0);
        // The fixed seed gives the same bytes in every run.
        std::mt19937 random(7);
        // With 0 as its last argument zip_source_buffer neither copies nor frees the bytes, and
        // libzip reads them only in zip_close. The blobs, about 205 MB, therefore have to stay in
        // place until then and are released right after.
        static std::vector<std::string> blobs;
        blobs.reserve(2000);
        for (int i = 0; i < 2000; ++i) {
            std::string bytes(100 * 1024, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random() & 0xFF);
            blobs.push_back(std::move(bytes));
            zip_source_t* source = zip_source_buffer(z, blobs.back().data(), blobs.back().size(), 0);
            // f0.kvt is the one task file among the 2,000; the rest end in .dbf.
            const std::string name = "task/f" + std::to_string(i) + (i == 0 ? ".kvt" : ".dbf");
            zip_file_add(z, name.c_str(), source, 0);
        }
        zip_close(z);
        blobs.clear();
        return archive;
    }();
    return path;
}

void BM_TaskSearch(benchmark::State& state)
{
    // Fetched before the loop, so that building the tree is not timed.
    const std::string tree = SearchTree().string();
    for (auto _ : state) {
        // The flag is never set here, so the search runs over the whole tree.
        std::atomic<bool> stop{false};
        int found = 0;
        TaskSearch::SearchFolder(tree, stop, [&found](const std::string&) { ++found; });
        if (found != 200)
            state.SkipWithError("the search did not find the 200 task files");
    }
}
BENCHMARK(BM_TaskSearch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

void BM_BareWalk(benchmark::State& state)
{
    const fs::path tree = SearchTree();
    for (auto _ : state) {
        int found = 0;
        for (const auto& entry : fs::recursive_directory_iterator(tree)) {
            const std::string name = entry.path().filename().string();
            // The length test keeps the pointer inside the name and leaves out a file called just
            // .kvt. For t.kvt the comparison starts at index 1 and ignores case; a folder such as
            // s50 is too short to be compared.
            if (name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".kvt") == 0)
                ++found;
        }
        if (found != 200)
            state.SkipWithError("the walk did not find the 200 task files");
    }
}
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

bool RestoreInto(const fs::path& target)
{
    // Leftovers of an earlier call would otherwise count as restored files; a target that does not
    // exist is no error for remove_all.
    fs::remove_all(target);
    fs::create_directories(target);
    std::string taskFile;
    TaskUnpackRequest request;
    request.archive = Backup();
    request.folder = target.string();
    // Success also requires that the restore has named the task file it found.
    return RestoreTaskBackup(request, taskFile) && !taskFile.empty();
}

// The entries written by libzip alone, under their stored names.
void BareExtractInto(const fs::path& target)
{
    // The caller has to create target/task beforehand, since an ofstream makes no folders.
    int error = 0;
    zip_t* z = zip_open(Backup().c_str(), ZIP_RDONLY, &error);
    std::vector<char> buffer(65536);
    const zip_int64_t count = zip_get_num_entries(z, 0);
    // Starts at 1 to step over the task/ folder entry, which has no bytes to write.
    for (zip_int64_t i = 1; i < count; ++i) {
        zip_file_t* in = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        std::ofstream out(target / zip_get_name(z, static_cast<zip_uint64_t>(i), 0), std::ios::binary);
        // zip_fread gives the number of bytes read, 0 at the end and -1 on an error, so the loop
        // stops on either. An entry of 102,400 bytes needs at least two reads with this buffer.
        for (zip_int64_t n; (n = zip_fread(in, buffer.data(), buffer.size())) > 0;)
            out.write(buffer.data(), n);
        zip_fclose(in);
    }
    zip_close(z);
}

void BM_RestoreBackup(benchmark::State& state)
{
    const fs::path target = BenchRoot() / "restored";
    RecordingMessageSink sink;
    for (auto _ : state) {
        // Deleting the last round's 2,000 files is kept out of the measured time, here and in
        // BM_BareExtract.
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        std::string taskFile;
        TaskUnpackRequest request;
        // The archive already exists at this point because CheckSameRestore has asked for it;
        // otherwise the first round would time its making.
        request.archive = Backup();
        request.folder = target.string();
        if (!RestoreTaskBackup(request, taskFile) || taskFile.empty())
            state.SkipWithError("the restore failed");
    }
}
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);

void BM_BareExtract(benchmark::State& state)
{
    const fs::path target = BenchRoot() / "bare";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target / "task");
        state.ResumeTiming();
        BareExtractInto(target);
    }
}
BENCHMARK(BM_BareExtract)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);

// Both ways leave the same files with the same bytes.
void CheckSameRestore()
{
    RecordingMessageSink sink;
    const fs::path restored = BenchRoot() / "check-restored";
    const fs::path bare = BenchRoot() / "check-bare";
    if (!RestoreInto(restored))
        BenchStats::Stop("taskmanager_bench", "the restore failed");
    fs::remove_all(bare);
    fs::create_directories(bare / "task");
    BareExtractInto(bare);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(bare / "task"))
        names.push_back(entry.path().filename().string());
    // The names below come from the bare extraction alone, so a surplus file among the restored
    // ones shows only in this count.
    std::size_t restoredCount = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(restored / "task"))
        ++restoredCount;
    BenchStats::CheckSame("taskmanager_bench", "the restored files' count", static_cast<double>(restoredCount),
                          static_cast<double>(names.size()));
    for (const std::string& name : names) {
        std::ifstream a(restored / "task" / name, std::ios::binary), b(bare / "task" / name, std::ios::binary);
        // Both files are read whole and in binary mode, so every byte takes part in the
        // comparison.
        const std::string ours{std::istreambuf_iterator<char>(a), {}}, reference{std::istreambuf_iterator<char>(b), {}};
        BenchStats::CheckSame("taskmanager_bench", ("the bytes of " + name).c_str(), ours, reference);
    }
    // Frees the two copies, about 205 MB each, before the timed runs write their own.
    fs::remove_all(restored);
    fs::remove_all(bare);
}

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Has to come before the benchmarks: it checks the restore and also builds the archive outside
    // the timing.
    CheckSameRestore();
    BenchStats::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The results are found by benchmark name, so the ratios can be printed only after the run,
    // and a renamed function needs its name changed here.
    reporter.PrintRatio("search / bare walk", "BM_TaskSearch", "BM_BareWalk", "1.3");
    reporter.PrintRatio("restore / bare extract", "BM_RestoreBackup", "BM_BareExtract", "1.2");
    return 0;
}
