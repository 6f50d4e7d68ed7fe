// Reading a book of 20 tables of 200 x 30 cells, half of them holding
// Chinese texts, through the book reader (element handlers, tables, styles)
// against a bare libxml2 SAX parse of the same bytes with empty callbacks.
// BM_XmlBookReadRatio runs both in turn in each iteration and reports the
// median of the per-iteration ratios and their spread.
//
// Saving a book of 40 tables of 200 x 20 cells with Chinese texts to a file
// (XMLZelkorBook::WriteXML with a path: temporary file, fsync, rename)
// against fwrite of the same bytes to the same folder with the same fsync
// and rename. BM_XmlBookSaveRatio alternates which runs first and reports
// the median ratio of process CPU time with its spread, and the wall-clock
// ratio beside it.

#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/xml/SaxReader.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

namespace {

// Builds books of tables in memory and times reading and saving them, each beside a minimal
// reference that handles the same bytes. XmlBenchBook serialises the read book once, and the read
// benchmarks all parse that one string. The ratio benchmarks also check their results: reading is
// compared with the generated texts before the timed loop, saving by comparing the two files after
// it. Both collect one ratio per iteration and leave it to XmlBenchSpread to turn them into
// counters.
constexpr int kXmlBenchTables = 20;
constexpr int kXmlBenchRows = 200;
constexpr int kXmlBenchCols = 30;

// The text the book's cell (r, c) was given.
std::string XmlBenchCellText(int r, int c)
{
    // Texts and numbers alternate like a chessboard: an even r + c gives Chinese text, an odd one
    // a number, so cell (2, 3) holds 2003.03. The result must depend on r and c alone, because
    // XmlBenchCheckRead calls this again to work out what it expects.
    return (r + c) % 2 == 0 ? Format("资产负债表第%d行第%d列项目", r + 1, c + 1) : Format("%d.%02d", r * 1000 + c, c);
}

std::string MakeXmlBenchBook()
{
    auto* manager = new ZelkorTable::StyleManager;
    std::vector<std::unique_ptr<CTable>> tables;
    std::vector<CTable*> list;
    for (int t = 0; t < kXmlBenchTables; ++t) {
        auto table = std::make_unique<CTable>(manager, Format("T%02d", t + 1).c_str(), Format("表%d", t + 1).c_str());
        table->OnNewTable(kXmlBenchRows, kXmlBenchCols, 0, 0);
        for (int r = 0; r < kXmlBenchRows; ++r) {
            for (int c = 0; c < kXmlBenchCols; ++c) {
                CCell& cell = table->GetCell(r, c);
                cell.SetText(XmlBenchCellText(r, c));
            }
        }
        // The raw pointer is taken before the move, which leaves the local unique_ptr null. The
        // list only borrows the tables, so the vector of owners has to stay alive until the writer
        // is done.
        list.push_back(table.get());
        tables.push_back(std::move(table));
    }
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(list, nullptr, nullptr, nullptr);
    std::ostringstream out;
    if (!writer.WriteXML(&out))
        return std::string();
    return out.str();
}

// The book is made on the first call and kept. The benchmarks call this before their loops, so
// making the book is not timed.
const std::string& XmlBenchBook()
{
    static const std::string book = MakeXmlBenchBook();
    return book;
}

bool XmlBenchReadBook(const std::string& bytes)
{
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook factory;
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    SAXHelper helper(handlers.get());
    std::istringstream in(bytes);
    const bool ok = helper.parse(in);
    // The tables are fetched and deleted even when the parse failed, so a partly read book gives
    // its tables back too. Freeing them counts as part of the timed read.
    const std::vector<CTable*> tables = root->GetTables();
    for (CTable* t : tables)
        delete t;
    // A parse that succeeds but yields some other number of tables than 20 still counts as a
    // failure.
    return ok && tables.size() == kXmlBenchTables;
}

// The tables read hold every cell's text as it was made.
void XmlBenchCheckRead()
{
    const std::string& bytes = XmlBenchBook();
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook factory;
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    SAXHelper helper(handlers.get());
    std::istringstream in(bytes);
    if (!helper.parse(in))
        BenchStats::Stop("xml_bench", "the book does not read");
    const std::vector<CTable*> tables = root->GetTables();
    // The count is checked first because the loop over the tables below would pass without
    // comparing anything if none had been read.
    BenchStats::CheckSame("xml_bench", "the tables read and made", static_cast<double>(tables.size()), kXmlBenchTables);
    // One expected string serves all the tables, since the cell texts do not depend on the table.
    // Each cell ends in a tab and each row in a newline, which is the layout TableTexts has to
    // match.
    std::string expected;
    for (int r = 0; r < kXmlBenchRows; ++r) {
        for (int c = 0; c < kXmlBenchCols; ++c)
            expected += XmlBenchCellText(r, c) + "\t";
        expected += "\n";
    }
    for (CTable* t : tables) {
        BenchStats::CheckSame("xml_bench", "the cells read and made", TableTexts(*t), expected);
        delete t;
    }
}

// libxml2 alone, every callback empty, the same encoding aliases.
void XmlBenchEmptyStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                        const xmlChar**)
{
}
void XmlBenchEmptyEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void XmlBenchEmptyCharacters(void*, const xmlChar*, int) {}

bool XmlBenchBareParse(const std::string& bytes)
{
    Xml::RegisterEncodingAliases();
    xmlSAXHandler handler{};
    // libxml2 calls the namespace-aware element callbacks only when this field holds the SAX2
    // mark. Without it the start and end callbacks set below would be passed over.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = XmlBenchEmptyStart;
    handler.endElementNs = XmlBenchEmptyEnd;
    handler.characters = XmlBenchEmptyCharacters;
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
    bool ok = true;
    // The bytes go in as pieces of at most 999: a text of 2,500 bytes would be fed as 999, 999 and
    // 502. The first error ends the loop.
    for (std::size_t i = 0; ok && i < bytes.size(); i += 999) {
        const int n = static_cast<int>(std::min<std::size_t>(999, bytes.size() - i));
        ok = xmlParseChunk(ctxt, bytes.data() + i, n, 0) == 0;
    }
    // The empty last piece tells the parser that the input is over; without it a document cut
    // short would not be reported. The wellFormed flag has to be read before the context is freed.
    ok = ok && xmlParseChunk(ctxt, nullptr, 0, 1) == 0 && ctxt->wellFormed;
    xmlFreeParserCtxt(ctxt);
    return ok;
}

void BM_XmlBookRead(benchmark::State& state)
{
    const std::string& book = XmlBenchBook();
    for (auto _ : state) {
        if (!XmlBenchReadBook(book)) {
            state.SkipWithError("read failed");
            return;
        }
    }
    // Iterations times the size of the book lets the library report bytes per second, on the same
    // basis as the bare parse.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * book.size()));
}
BENCHMARK(BM_XmlBookRead)->Unit(benchmark::kMillisecond);

void BM_XmlBareSax(benchmark::State& state)
{
    const std::string& book = XmlBenchBook();
    for (auto _ : state)
        benchmark::DoNotOptimize(XmlBenchBareParse(book));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * book.size()));
}
BENCHMARK(BM_XmlBareSax)->Unit(benchmark::kMillisecond);

// The steady clock's starting point is arbitrary, so only the difference between two readings
// means anything.
double XmlBenchWallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The values come in by copy, so sorting leaves the caller's order alone. An empty list adds no
// counters. An even count takes the mean of the two middle values: 1.0, 1.1, 1.2 and 1.4 give a
// median of 1.15.
void XmlBenchSpread(benchmark::State& state, const std::string& name, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    state.counters[name + "_median"] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    state.counters[name + "_min"] = values.front();
    state.counters[name + "_max"] = values.back();
}

void BM_XmlBookReadRatio(benchmark::State& state)
{
    const std::string& book = XmlBenchBook();
    XmlBenchCheckRead();
    // Two untimed rounds let both sides do their first-use work before measuring starts.
    for (int i = 0; i < 2; ++i) {
        XmlBenchReadBook(book);
        XmlBenchBareParse(book);
    }
    std::vector<double> ratios;
    std::vector<double> wallRatios;
    double readSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const double c0 = BenchStats::CpuSeconds();
        const double w0 = XmlBenchWallSeconds();
        const bool ok = XmlBenchReadBook(book);
        // This reading both ends our share and starts the bare parse's, so the two intervals meet
        // without a gap.
        const double c1 = BenchStats::CpuSeconds();
        const double w1 = XmlBenchWallSeconds();
        const bool bare = XmlBenchBareParse(book);
        const double c2 = BenchStats::CpuSeconds();
        const double w2 = XmlBenchWallSeconds();
        if (!ok || !bare) {
            state.SkipWithError("parse failed");
            return;
        }
        readSeconds += c1 - c0;
        bareSeconds += c2 - c1;
        // A reference time too short for the clock to register gives no ratio, which avoids a
        // division by zero; the other iterations still count.
        if (c2 > c1)
            ratios.push_back((c1 - c0) / (c2 - c1));
        if (w2 > w1)
            wallRatios.push_back((w1 - w0) / (w2 - w1));
    }
    state.counters["book_mb"] = static_cast<double>(book.size()) / 1e6;
    // This is the mean over the iterations, whereas the ratios are reported as medians, so
    // dividing the two means need not give the median ratio.
    state.counters["read_cpu_ms"] = 1000 * readSeconds / static_cast<double>(state.iterations());
    state.counters["bare_cpu_ms"] = 1000 * bareSeconds / static_cast<double>(state.iterations());
    XmlBenchSpread(state, "ratio", ratios);
    XmlBenchSpread(state, "wall_ratio", wallRatios);
}
BENCHMARK(BM_XmlBookReadRatio)->Unit(benchmark::kMillisecond)->Iterations(9);

// The save book has 160,000 cells (40 x 200 x 20), against 120,000 in the read book.
constexpr int kXmlSaveTables = 40;
constexpr int kXmlSaveRows = 200;
constexpr int kXmlSaveCols = 20;

// The tables of the save benchmark; their style manager lives as long as
// they do.
std::vector<std::unique_ptr<CTable>> MakeXmlSaveTables()
{
    auto* manager = new ZelkorTable::StyleManager;
    std::vector<std::unique_ptr<CTable>> tables;
    for (int t = 0; t < kXmlSaveTables; ++t) {
        auto table = std::make_unique<CTable>(manager, Format("T%02d", t + 1).c_str(), Format("资产表%d", t + 1).c_str());
        table->OnNewTable(kXmlSaveRows, kXmlSaveCols, 0, 0);
        for (int r = 0; r < kXmlSaveRows; ++r) {
            for (int c = 0; c < kXmlSaveCols; ++c)
                table->GetCell(r, c).SetText(Format("第%d行%d列", r + 1, c + 1));
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

// fwrite of the bytes to a temporary file, fsync, rename: what a save
// cannot do without.
bool XmlBenchFwriteSave(const std::string& path, const std::string& bytes)
{
    // The temporary file sits beside its target, so the rename stays within one file system and
    // replaces the old file in a single step.
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The call stands to the left of "&& ok" here and below, so it runs even after an earlier
    // failure, and the file is closed in any case. The flush must precede fsync, which sees only
    // what has left stdio's buffer.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // The rename happens only if every step before it succeeded, so a failed write leaves the
    // earlier file in place.
    return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

void BM_XmlBookSaveRatio(benchmark::State& state)
{
    std::vector<std::unique_ptr<CTable>> tables = MakeXmlSaveTables();
    std::vector<CTable*> list;
    for (const auto& t : tables)
        list.push_back(t.get());
    nsXMLZelkorBook::XMLZelkorBook writer;
    // One writer serves all the saves. It is given raw pointers, so the tables above must outlive
    // its use.
    writer.Init(list, nullptr, nullptr, nullptr);
    const BenchStats::ScratchFolder scratch(BenchStats::ScratchFolder::InTemp("xml_save_bench"));
    const std::filesystem::path& folder = scratch.Path();
    const std::string ours = (folder / "book.xml").string();
    const std::string reference = (folder / "reference.xml").string();
    std::string bytes;
    // The first save is untimed and supplies the bytes that the reference writes, so both sides
    // put the same content on disk.
    if (!writer.WriteXML(ours.c_str()) || !AtomicFile::ReadBytes(ours, bytes)) {
        state.SkipWithError("save failed");
        return;
    }
    // With this both target files exist before timing starts, and each timed rename replaces a
    // file on either side.
    XmlBenchFwriteSave(reference, bytes);

    std::vector<double> cpuRatios;
    std::vector<double> wallRatios;
    std::vector<double> oursCpu;
    std::vector<double> referenceCpu;
    int round = 0;
    for (auto _ : state) {
        double cpu[2] = {};
        double wall[2] = {};
        bool ok = true;
        // Alternate which goes first, so that neither always meets a warm
        // or a cold page cache.
        for (int k = 0; k < 2; ++k) {
            // In round 0 the first pass (k = 0) is ours and the second the reference; in round 1
            // the comparison flips and the reference goes first.
            const bool ourTurn = (k == 0) == (round % 2 == 0);
            const double c0 = BenchStats::CpuSeconds();
            const double w0 = XmlBenchWallSeconds();
            ok = (ourTurn ? writer.WriteXML(ours.c_str()) : XmlBenchFwriteSave(reference, bytes)) && ok;
            // Slot 0 holds our time and slot 1 the reference's, whatever the order of the run, so
            // the ratios below are always ours over the reference.
            cpu[ourTurn ? 0 : 1] = BenchStats::CpuSeconds() - c0;
            wall[ourTurn ? 0 : 1] = XmlBenchWallSeconds() - w0;
        }
        ++round;
        if (!ok) {
            state.SkipWithError("save failed");
            break;
        }
        oursCpu.push_back(1000 * cpu[0]);
        referenceCpu.push_back(1000 * cpu[1]);
        if (cpu[1] > 0)
            cpuRatios.push_back(cpu[0] / cpu[1]);
        if (wall[1] > 0)
            wallRatios.push_back(wall[0] / wall[1]);
    }
    // Both files hold the same bytes at the end.
    std::string saved, written;
    // Our file comes from the last save and the reference from the bytes of the first, so this
    // also demands that repeated saves of the same tables give identical output.
    if (!AtomicFile::ReadBytes(ours, saved) || !AtomicFile::ReadBytes(reference, written))
        BenchStats::Stop("xml_bench", "a saved book cannot be read back");
    BenchStats::CheckSame("xml_bench", "the saved book and the bytes written", saved, written);
    state.counters["book_mb"] = static_cast<double>(bytes.size()) / 1e6;
    XmlBenchSpread(state, "cpu_ratio", cpuRatios);
    XmlBenchSpread(state, "wall_ratio", wallRatios);
    XmlBenchSpread(state, "ours_cpu_ms", oursCpu);
    XmlBenchSpread(state, "fwrite_cpu_ms", referenceCpu);
}
BENCHMARK(BM_XmlBookSaveRatio)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
