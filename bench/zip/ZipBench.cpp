// CompressFiles of a 50 MB folder of 200 DBF-like files (the worker thread,
// the GBK names, the progress messages drained by this thread into a shown bar)
// against a bare libzip loop over the same files at the same level, zlib's
// default 6 that CompressFiles packs at (libzip's own default is 9):
// zip_source_file, zip_file_add, zip_set_file_compression, zip_close. Ours and the reference run in
// turn within each iteration; the ratio is on the CPU time of the process.

#include <benchmark/benchmark.h>
#include <zip.h>

#include <QApplication>
#include <QProgressBar>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "client/exchange/ZipUtil.h"
#include "platform/ui/MessageSink.h"

namespace fs = std::filesystem;

namespace {

constexpr int kZipFiles = 200;
constexpr std::size_t kZipFileBytes = 250 * 1024;
constexpr zip_uint32_t kZipLevel = 6;

// Records of fixed-width text and numbers, as DBF files hold them.
struct ZipBenchFolder {
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("zip-bench")};
    fs::path root = scratch.Path();
    fs::path data = root / "演示数据";
    std::vector<fs::path> files;

    ZipBenchFolder()
    {
        fs::create_directories(data);
        unsigned state = 7;
        for (int f = 0; f < kZipFiles; ++f) {
            std::string bytes;
            bytes.reserve(kZipFileBytes);
            for (int record = 0; bytes.size() < kZipFileBytes; ++record) {
                state = state * 1103515245u + 12345u;
                char line[128];
                std::snprintf(line, sizeof line, " 2024%02d%06d%-20s%16.2f%16.2f", f % 12 + 1, record,
                              record % 3 ? "演示单位" : "分公司", (state >> 8) % 100000 / 100.0,
                              (state >> 4) % 1000000 / 100.0);
                bytes += line;
            }
            bytes.resize(kZipFileBytes);
            const fs::path path = data / ("T" + std::to_string(100 + f) + "_0.dbf");
            std::ofstream(path, std::ios::binary) << bytes;
            files.push_back(path);
        }
    }
};

ZipBenchFolder* g_folder = nullptr;
BenchStats::Pairs g_zipPairs;

bool ZipOurs()
{
    // Shown, as the bar of the package page is, so that its paints count.
    QProgressBar bar;
    bar.show();
    CZipUtil zip;
    zip.m_strTitle = "正在压缩文件...";
    return zip.CompressFiles((g_folder->root / "ours.zip").string(), {"", g_folder->data.string() + "/"}, &bar,
                             nullptr);
}

bool ZipReference()
{
    int error = 0;
    const std::string path = (g_folder->root / "reference.zip").string();
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const fs::path& file : g_folder->files) {
        zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
        const std::string name = "data/" + file.filename().string();
        const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_GUESS) : -1;
        if (index < 0 ||
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kZipLevel) != 0) {
            if (index < 0)
                zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// Each entry's size, its CRC and its compressed size, in name order: the
// same files at the same level give the same list.
std::string ZipEntries(const std::string& path)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        BenchStats::Stop("zip_bench", path + " cannot be opened");
    std::vector<std::string> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t info;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &info) != 0)
            continue;
        const std::string name = info.name;
        if (!name.empty() && name.back() == '/')
            continue;  // a folder's own entry
        entries.push_back(name.substr(name.find_last_of('/') + 1) + " " + std::to_string(info.size) + " " +
                          std::to_string(info.crc) + " " + std::to_string(info.comp_size));
    }
    zip_discard(archive);
    std::sort(entries.begin(), entries.end());
    std::string list;
    for (const std::string& entry : entries)
        list += entry + "\n";
    return list;
}

void CheckArchives()
{
    if (!ZipOurs() || !ZipReference())
        BenchStats::Stop("zip_bench", "an archive failed");
    const std::string ours = ZipEntries((g_folder->root / "ours.zip").string());
    BenchStats::CheckSame("zip_bench", "the entries of the archives", ours,
                          ZipEntries((g_folder->root / "reference.zip").string()));
    if (ours.empty())
        BenchStats::Stop("zip_bench", "the archives are empty");
}

void CompressFilesAgainstLibzip(benchmark::State& state)
{
    bool oursFirst = true;
    for (auto _ : state) {
        BenchStats::Times times[2];
        for (int turn = 0; turn < 2; ++turn) {
            const bool runOurs = (turn == 0) == oursFirst;
            const BenchStats::Times start = BenchStats::Now();
            if (!(runOurs ? ZipOurs() : ZipReference()))
                state.SkipWithError("an archive failed");
            times[runOurs ? 0 : 1] = BenchStats::Now() - start;
        }
        oursFirst = !oursFirst;
        g_zipPairs.Add(times[0], times[1]);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kZipFiles * kZipFileBytes) * 2);
}

BENCHMARK(CompressFilesAgainstLibzip)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RecordingMessageSink quiet;
    ZipBenchFolder folder;
    g_folder = &folder;
    CheckArchives();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_zipPairs.Print("CompressFiles / bare libzip", "at most 1.05");
    return 0;
}
