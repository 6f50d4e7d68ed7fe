// A table of 100,000 records of 30 N(12,2) and 10 C(20) fields on disk:
// a full scan reading every field through the typed access (numbers from the
// N fields, texts from the C fields, and every field as text), a rewrite of
// every record, appends, and a plain sequential read of the same file that
// touches every byte. Shapelib's reading of the same file runs beside them
// where it is installed. After the run, the median ratio of the typed scan
// to the plain read over the paired repetitions is printed with its spread
// (target: at most 3.5), and the sums of the typed scan are checked against
// shapelib's reading of the file (or, without shapelib, against a parse of
// the raw records written here).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "dbf/DbaseFile.h"

#ifdef DBF_BENCH_SHAPELIB
#include <shapefil.h>
#endif

namespace {

constexpr int kRecords = 100000;
constexpr int kNumbers = 30;
constexpr int kTexts = 10;
constexpr int kCache = 512;

std::string Folder()
{
    static const BenchStats::ScratchFolder folder(BenchStats::ScratchFolder::InTemp("dbf-bench"));
    return folder.String();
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
        if (!file.AddByBuffer())
            std::abort();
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
            if (!file.AddByBuffer())
                std::abort();
            FillRecord(file, r);
            file.Update();
        }
        file.CloseDBF();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(PlainRead)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TypedScan)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TextScan)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Rewrite)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Append)->MeasureProcessCPUTime()->Arg(kRecords)->Unit(benchmark::kMillisecond);

// The sums that a scan of the table gives: the total of the numbers, added
// in record and field order, and a hash of the texts.
struct ScanSums {
    double numbers = 0;
    std::uint64_t texts = 1469598103934665603ull;  // FNV-1a

    void AddText(const char* text, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            texts = (texts ^ static_cast<unsigned char>(text[i])) * 1099511628211ull;
        texts = (texts ^ 0xFF) * 1099511628211ull;  // ends each text
    }
    bool operator==(const ScanSums& other) const { return numbers == other.numbers && texts == other.texts; }
};

ScanSums TypedSums()
{
    DfDbaseFile file;
    file.SetCacheNum(kCache);
    if (!file.OpenDBF(Table()))
        std::abort();
    ScanSums sums;
    std::string text;
    for (int more = file.MoveFirst(); more; more = file.MoveNext()) {
        for (int f = 0; f < kNumbers; ++f) {
            double value;
            file.GetFieldValue(f, &value);
            sums.numbers += value;
        }
        for (int f = 0; f < kTexts; ++f) {
            file.GetFieldValue(kNumbers + f, text);
            sums.AddText(text.data(), text.size());
        }
    }
    return sums;
}

#ifdef DBF_BENCH_SHAPELIB

const char* const kReference = "shapelib";

ScanSums ReferenceSums()
{
    DBFHandle dbf = DBFOpen(Table().c_str(), "rb");
    if (!dbf)
        std::abort();
    ScanSums sums;
    const int records = DBFGetRecordCount(dbf);
    for (int r = 0; r < records; ++r) {
        for (int f = 0; f < kNumbers; ++f)
            sums.numbers += DBFReadDoubleAttribute(dbf, r, f);
        for (int f = 0; f < kTexts; ++f) {
            const char* text = DBFReadStringAttribute(dbf, r, kNumbers + f);
            sums.AddText(text, std::strlen(text));
        }
    }
    DBFClose(dbf);
    return sums;
}

// Shapelib's reading of the same file, for comparison.
void ShapelibScan(benchmark::State& state)
{
    for (auto _ : state) {
        ScanSums sums = ReferenceSums();
        benchmark::DoNotOptimize(sums.numbers);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(ShapelibScan)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

#else

const char* const kReference = "a plain parse of the raw records (shapelib is not installed)";

// The records read straight from the file, each number by strtod of a
// terminated copy, each text with its trailing spaces cut.
ScanSums ReferenceSums()
{
    std::FILE* in = std::fopen(Table().c_str(), "rb");
    if (!in)
        std::abort();
    unsigned char header[32];
    if (std::fread(header, 1, sizeof header, in) != sizeof header)
        std::abort();
    const long headerLength = header[8] | header[9] << 8;
    const std::size_t recordLength = header[10] | header[11] << 8;
    std::fseek(in, headerLength, SEEK_SET);
    std::vector<char> record(recordLength);
    ScanSums sums;
    for (int r = 0; r < kRecords && std::fread(record.data(), 1, recordLength, in) == recordLength; ++r) {
        const char* p = record.data() + 1;
        for (int f = 0; f < kNumbers; ++f, p += 12)
            sums.numbers += std::strtod(std::string(p, 12).c_str(), nullptr);
        for (int f = 0; f < kTexts; ++f, p += 20) {
            std::size_t size = 20;
            while (size > 0 && p[size - 1] == ' ')
                --size;
            sums.AddText(p, size);
        }
    }
    std::fclose(in);
    return sums;
}

#endif

// A figure with its unit (not a ratio: BenchStats::PrintSpread prints those).
void PrintUnitSpread(const char* what, const BenchStats::Spread& s, const char* unit)
{
    std::printf("%-28s median %8.3f%s  (low %.3f, high %.3f, %zu runs)\n", what, s.median, unit, s.low, s.high, s.count);
}

class RatioReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        for (const char* name : {"PlainRead", "TypedScan", "TextScan", "ShapelibScan"}) {
            std::vector<double> ms = CpuSeconds(name);
            if (ms.empty())
                continue;
            for (double& t : ms)
                t *= 1e3;
            PrintUnitSpread(name, BenchStats::Of(ms), " CPU ms");
        }
        PrintRatio("TypedScan / PlainRead", "TypedScan", "PlainRead", "at most 3.5");
        PrintRatio("TextScan / PlainRead", "TextScan", "PlainRead");
        if (!Seconds("ShapelibScan").empty())
            PrintRatio("TypedScan / ShapelibScan", "TypedScan", "ShapelibScan");
        const ScanSums ours = TypedSums();
        const ScanSums reference = ReferenceSums();
        std::printf("sums of the typed scan: numbers %.17g, texts %016llx\n", ours.numbers,
                    static_cast<unsigned long long>(ours.texts));
        std::printf("sums of %s: numbers %.17g, texts %016llx\n", kReference, reference.numbers,
                    static_cast<unsigned long long>(reference.texts));
        std::printf("the sums %s\n", ours == reference ? "agree" : "DIFFER");
        if (!(ours == reference))
            BenchStats::Stop("dbf_bench", "the sums of the typed scan and of the reference differ");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Table();  // built once, outside every timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
