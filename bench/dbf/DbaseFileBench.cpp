// A table of 100,000 records of 30 N(12,2) and 10 C(20) fields on disk:
// a full scan reading every field through the typed access (numbers from the
// N fields, texts from the C fields, and every field as text), a rewrite of
// every record, appends, and a plain sequential read of the same file that
// touches every byte. After the run, the ratio of the typed scan to the plain
// read is printed (target: at most 5).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dbf/DbaseFile.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kNumbers = 30;
constexpr int kTexts = 10;
constexpr int kCache = 512;

std::string Folder()
{
    static std::string folder = [] {
        char pattern[] = "/tmp/dbf-bench-XXXXXX";
        return std::string(::mkdtemp(pattern));
    }();
    return folder;
}

void DefineFields(DfDbaseFile& file)
{
    char name[16];
    for (int i = 0; i < kNumbers; ++i) {
        std::snprintf(name, sizeof name, "N%d", i);
        file.AddField(name, 'N', 12, 2);
    }
    for (int i = 0; i < kTexts; ++i) {
        std::snprintf(name, sizeof name, "C%d", i);
        file.AddField(name, 'C', 20, 0);
    }
}

// The texts "UNIT<record>-<field>" are made with to_chars, so that the
// timings are the library's and not snprintf's.
void FillRecord(DfDbaseFile& file, int record)
{
    for (int f = 0; f < kNumbers; ++f)
        file.SetFieldValue(f, record * 0.25 + f);
    char text[32] = "UNIT";
    char* const last = text + sizeof text - 1;
    char* dash = std::to_chars(text + 4, last, record).ptr;
    *dash++ = '-';
    for (int f = 0; f < kTexts; ++f) {
        *std::to_chars(dash, last, f).ptr = '\0';
        file.SetFieldValue(kNumbers + f, text);
    }
}

// Creates a table of count records; returns its path.
std::string MakeTable(const std::string& name, int count)
{
    std::string path = Folder() + "/" + name;
    DfDbaseFile file(path);
    DefineFields(file);
    if (!file.Save(0x03) || !file.OpenDBF(path))
        std::abort();
    file.SetCacheNum(kCache);
    for (int r = 0; r < count; ++r) {
        file.AddByBuffer();
        FillRecord(file, r);
        file.Update();
    }
    file.CloseDBF();
    return path;
}

const std::string& Table()
{
    static std::string path = MakeTable("SCAN.dbf", kRecords);
    return path;
}

void PlainRead(benchmark::State& state)
{
    std::vector<unsigned char> buffer(1 << 16);
    for (auto _ : state) {
        int fd = ::open(Table().c_str(), O_RDONLY);
        unsigned long sum = 0;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            for (ssize_t i = 0; i < n; ++i)
                sum += buffer[i];
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void TypedScan(benchmark::State& state)
{
    DfDbaseFile file;
    file.SetCacheNum(kCache);
    std::string text;
    for (auto _ : state) {
        if (!file.OpenDBF(Table()))
            std::abort();
        double sum = 0;
        std::size_t length = 0;
        for (int more = file.MoveFirst(); more; more = file.MoveNext()) {
            for (int f = 0; f < kNumbers; ++f) {
                double value;
                file.GetFieldValue(f, &value);
                sum += value;
            }
            for (int f = 0; f < kTexts; ++f) {
                file.GetFieldValue(kNumbers + f, text);
                length += text.size();
            }
        }
        file.CloseDBF();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void TextScan(benchmark::State& state)
{
    DfDbaseFile file;
    file.SetCacheNum(kCache);
    std::string text;
    for (auto _ : state) {
        if (!file.OpenDBF(Table()))
            std::abort();
        std::size_t length = 0;
        for (int more = file.MoveFirst(); more; more = file.MoveNext()) {
            for (int f = 0; f < kNumbers + kTexts; ++f) {
                file.GetFieldValue(f, text);
                length += text.size();
            }
        }
        file.CloseDBF();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void Rewrite(benchmark::State& state)
{
    DfDbaseFile file;
    file.SetCacheNum(kCache);
    for (auto _ : state) {
        if (!file.OpenDBF(Table()))
            std::abort();
        int record = 0;
        for (int more = file.MoveFirst(); more; more = file.MoveNext()) {
            FillRecord(file, record++);
            file.Update();
        }
        file.CloseDBF();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void Append(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::string path = MakeTable("APPEND.dbf", 0);
        DfDbaseFile file;
        file.SetCacheNum(kCache);
        if (!file.OpenDBF(path))
            std::abort();
        state.ResumeTiming();
        for (int r = 0; r < count; ++r) {
            file.AddByBuffer();
            FillRecord(file, r);
            file.Update();
        }
        file.CloseDBF();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(TypedScan)->Unit(benchmark::kMillisecond);
BENCHMARK(TextScan)->Unit(benchmark::kMillisecond);
BENCHMARK(Rewrite)->Unit(benchmark::kMillisecond);
BENCHMARK(Append)->Arg(kRecords)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of each benchmark for the ratio: with
// --benchmark_repetitions the fastest repetition, the one least disturbed
// by other work on the machine.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            auto [it, added] = m_seconds.emplace(run.run_name.function_name, seconds);
            if (!added && seconds < it->second)
                it->second = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto plain = m_seconds.find("PlainRead");
        for (const char* name : {"TypedScan", "TextScan"}) {
            auto typed = m_seconds.find(name);
            if (plain != m_seconds.end() && typed != m_seconds.end() && plain->second > 0)
                std::printf("%s / PlainRead = %.2f (target: at most 5)\n", name, typed->second / plain->second);
        }
    }

private:
    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Table();  // built once, outside every timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return 0;
}
