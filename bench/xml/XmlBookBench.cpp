// Reading a book of 20 tables of 200 x 30 cells, half of them holding
// Chinese texts, through the book reader (element handlers, tables, styles)
// against a bare libxml2 SAX parse of the same bytes with empty callbacks.
// BM_XmlBookReadRatio runs both in turn in each iteration and reports the
// median of the per-iteration ratios and their spread.

#include <benchmark/benchmark.h>

#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

constexpr int kXmlBenchTables = 20;
constexpr int kXmlBenchRows = 200;
constexpr int kXmlBenchCols = 30;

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
                if ((r + c) % 2 == 0)
                    cell.SetText(Format("资产负债表第%d行第%d列项目", r + 1, c + 1));
                else
                    cell.SetText(Format("%d.%02d", r * 1000 + c, c));
            }
        }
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
    const std::vector<CTable*> tables = root->GetTables();
    for (CTable* t : tables)
        delete t;
    return ok && tables.size() == kXmlBenchTables;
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
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = XmlBenchEmptyStart;
    handler.endElementNs = XmlBenchEmptyEnd;
    handler.characters = XmlBenchEmptyCharacters;
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
    bool ok = true;
    for (std::size_t i = 0; ok && i < bytes.size(); i += 999) {
        const int n = static_cast<int>(std::min<std::size_t>(999, bytes.size() - i));
        ok = xmlParseChunk(ctxt, bytes.data() + i, n, 0) == 0;
    }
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

void BM_XmlBookReadRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::string& book = XmlBenchBook();
    for (int i = 0; i < 2; ++i) {
        XmlBenchReadBook(book);
        XmlBenchBareParse(book);
    }
    std::vector<double> ratios;
    double readSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool ok = XmlBenchReadBook(book);
        const auto t1 = Clock::now();
        const bool bare = XmlBenchBareParse(book);
        const auto t2 = Clock::now();
        if (!ok || !bare) {
            state.SkipWithError("parse failed");
            return;
        }
        const double read = std::chrono::duration<double>(t1 - t0).count();
        const double sax = std::chrono::duration<double>(t2 - t1).count();
        readSeconds += read;
        bareSeconds += sax;
        if (sax > 0)
            ratios.push_back(read / sax);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["book_mb"] = static_cast<double>(book.size()) / 1e6;
    state.counters["read_ms"] = 1000 * readSeconds / state.iterations();
    state.counters["bare_ms"] = 1000 * bareSeconds / state.iterations();
    if (!ratios.empty()) {
        state.counters["ratio_median"] = ratios[ratios.size() / 2];
        state.counters["ratio_min"] = ratios.front();
        state.counters["ratio_max"] = ratios.back();
    }
}
BENCHMARK(BM_XmlBookReadRatio)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
