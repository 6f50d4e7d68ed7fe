// Opening a whole dictionary tree: a catalogue item bound to an in-memory
// dictionary of 20,020 codes (levels 2, 4, 6), built, then the child count
// and the children of every node asked for, as a tree control opening
// everything does; against a plain loop making the same Node objects from
// the same dictionary lists. And reading a catalogue file of about 5 MB
// into Catalog items (their freeing not timed) against the SAX reader
// with empty callbacks, the two taking turns round by round. Times are the
// process's CPU time. Run build/bin/asset_catalog_bench.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/database/tree/Catalog.h"
#include "asset/commonlib/database/tree/ContentHandlerCatalogImpl.h"
#include "asset/commonlib/database/tree/DictionTreeBuilder.h"
#include "bench/BenchStats.h"
#include "bench/asset/CpuRatioReporter.h"
#include "platform/xml/SaxReader.h"
#include "table/DictionImpl.h"

namespace {

using Tessilon::ITreeNodeBuilder;

ZelkorTable::DictionImpl& BenchDiction()
{
    static ZelkorTable::DictionImpl diction("88", "设备类别");
    if (diction.GetSize() == 0) {
        diction.SetLength(6);
        diction.SetLevels({2, 4, 6});
        char code[8];
        for (int a = 1; a <= 20; ++a) {
            std::snprintf(code, sizeof code, "%02d0000", a);
            diction.AddDictItem(code, "大类");
            for (int b = 1; b <= 20; ++b) {
                std::snprintf(code, sizeof code, "%02d%02d00", a, b);
                diction.AddDictItem(code, "中类");
                for (int c = 1; c <= 49; ++c) {
                    std::snprintf(code, sizeof code, "%02d%02d%02d", a, b, c);
                    diction.AddDictItem(code, "小类设备");
                }
            }
        }
    }
    return diction;
}

Tessilon::Catalog& BenchCatalog()
{
    static Tessilon::Catalog root;
    if (root.items.empty()) {
        auto item = std::make_unique<Tessilon::Catalog>();
        item->name = "类别";
        item->type = 1;
        root.items.push_back(std::move(item));
    }
    return root;
}

void DictionTreeOpenEverything(benchmark::State& state)
{
    ZelkorTable::DictionImpl& diction = BenchDiction();
    for (auto _ : state) {
        Tessilon::DictionTreeBuilder builder;
        builder.Init(&BenchCatalog(), &diction, nullptr);
        builder.Build();
        ITreeNodeBuilder::NodeList open;
        builder.GetRootNodes(open);
        std::size_t seen = 0;
        while (!open.empty()) {
            ITreeNodeBuilder::Node* node = open.front();
            open.pop_front();
            ++seen;
            if (builder.GetChildrenCount(node->id.c_str()) == 0)
                continue;
            ITreeNodeBuilder::NodeList children;
            builder.GetChildren(node->id.c_str(), children);
            open.splice(open.end(), children);
        }
        state.counters["nodes"] = static_cast<double>(seen);
    }
}

void DictionTreePlainLoop(benchmark::State& state)
{
    ZelkorTable::DictionImpl& diction = BenchDiction();
    for (auto _ : state) {
        std::map<std::string, std::unique_ptr<ITreeNodeBuilder::Node>> nodes;
        int counter = 0;
        auto make = [&](const std::string& code, ITreeNodeBuilder::Node* parent) {
            auto node = std::make_unique<ITreeNodeBuilder::Node>();
            node->id = std::to_string(counter++);
            node->text = "[" + code + "]" + diction.GetItemName(code.c_str());
            node->parentId = parent->id;
            node->props.SetInt("Type", 1);
            node->props.SetString("DictID", code.c_str());
            node->props.SetString("Catalog", "类别");
            parent->children.push_back(node.get());
            ITreeNodeBuilder::Node* made = node.get();
            nodes[made->id] = std::move(node);
            return made;
        };
        ITreeNodeBuilder::Node item;
        item.id = "_0";
        std::vector<std::pair<std::string, ITreeNodeBuilder::Node*>> open;
        std::vector<std::string> codes;
        diction.GetRootItems(codes);
        for (const std::string& code : codes)
            open.emplace_back(code, make(code, &item));
        while (!open.empty()) {
            auto [code, node] = open.back();
            open.pop_back();
            codes.clear();
            diction.GetChildren(code.c_str(), codes);
            for (const std::string& child : codes)
                open.emplace_back(child, make(child, node));
        }
        state.counters["nodes"] = static_cast<double>(nodes.size() + 1);
    }
}

const std::string& BenchCatalogFile()
{
    static std::string xml;
    if (xml.empty()) {
        xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catalogs>\n";
        for (int i = 0; xml.size() < 5 * 1024 * 1024; ++i) {
            const std::string n = std::to_string(i);
            xml += "<Catalog Name=\"按使用状况" + n +
                "\" Type=\"-4\"><Parameters><Parameter><Key>InheritInclude</Key>"
                "<Value>syzk in (${id})</Value></Parameter><Parameter><Key>k" +
                n +
                "</Key><Value>v</Value>"
                "</Parameter></Parameters><Item Name=\"在用\" Type=\"2\"><Include>syzk = '01'</Include>"
                "<Equal>syzk = '01'</Equal></Item><Item Name=\"闲置\" Type=\"2\"/></Catalog>\n";
        }
        xml += "</Catalogs>\n";
    }
    return xml;
}

class EmptySink : public Xml::SaxSink {
public:
    void StartElement(std::string_view, std::span<const Xml::SaxAttribute>) override {}
    void EndElement(std::string_view) override {}
    void Characters(std::string_view) override {}
};

// Rounds of three turns of the catalogue read and the empty parse, the
// first of each turn alternating: a parse takes a few tens of milliseconds,
// and this host's speed changes from one second to the next, so each round
// times both sides over the same moments. The items read in a round are
// freed after it, outside the timings.
constexpr int kCatalogRounds = 15;
constexpr int kCatalogTurns = 3;

void CatalogFileInterleaved()
{
    const std::string& xml = BenchCatalogFile();
    std::vector<std::unique_ptr<Tessilon::Catalog>> read;
    const auto ours = [&] {
        auto root = std::make_unique<Tessilon::Catalog>();
        if (!Tessilon::ContentHandlerCatalogImpl::ParseBytes(xml, root.get()))
            BenchStats::Stop("asset_catalog_bench", "the catalogue did not parse");
        read.push_back(std::move(root));
    };
    const auto reference = [&] {
        EmptySink sink;
        if (!Xml::SaxReader::ParseBytes(xml, sink))
            BenchStats::Stop("asset_catalog_bench", "the catalogue did not parse");
    };
    // A turn of each before the rounds: the first parse meets cold caches.
    ours();
    reference();
    read.clear();
    const auto freeRound = [&](int, const BenchStats::Times&, const BenchStats::Times&) { read.clear(); };
    BenchStats::Interleave(kCatalogRounds, ours, reference, kCatalogTurns, freeRound)
        .Print("catalogue / empty SAX", "at most 1.3");
}

// The catalogue read holds one item a "Catalog" or "Item" element of the
// file, and one parameter a "Parameter", "Include" or "Equal" element (the
// file repeats no key of an item).
void CheckCatalog()
{
    struct CatalogCounter : Xml::SaxSink {
        std::size_t items = 0;
        std::size_t parameters = 0;
        void StartElement(std::string_view name, std::span<const Xml::SaxAttribute>) override
        {
            items += name == "Catalog" || name == "Item";
            parameters += name == "Parameter" || name == "Include" || name == "Equal";
        }
        void EndElement(std::string_view) override {}
        void Characters(std::string_view) override {}
    } counter;
    auto root = std::make_unique<Tessilon::Catalog>();
    if (!Tessilon::ContentHandlerCatalogImpl::ParseBytes(BenchCatalogFile(), root.get()) ||
        !Xml::SaxReader::ParseBytes(BenchCatalogFile(), counter))
        BenchStats::Stop("asset_catalog_bench", "the catalogue did not parse");
    std::size_t items = 0;
    std::size_t parameters = 0;
    std::vector<const Tessilon::Catalog*> open{root.get()};
    while (!open.empty()) {
        const Tessilon::Catalog* item = open.back();
        open.pop_back();
        parameters += item->parameters.GetCount();
        for (const auto& child : item->items)
            open.push_back(child.get());
        items += item->items.size();
    }
    BenchStats::CheckSame("asset_catalog_bench", "the catalogue's items and elements", static_cast<double>(items),
                          static_cast<double>(counter.items));
    BenchStats::CheckSame("asset_catalog_bench", "the catalogue's parameters and elements",
                          static_cast<double>(parameters), static_cast<double>(counter.parameters));
}

BENCHMARK(DictionTreeOpenEverything)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(DictionTreePlainLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    AssetBench::CpuRatioReporter reporter(
        {{"dictionary tree / loop", "DictionTreeOpenEverything", "DictionTreePlainLoop", "2"}});
    CheckCatalog();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    CatalogFileInterleaved();
    // Both ways through the dictionary must make the same nodes, every run.
    const std::vector<double>& opened = reporter.Counter("DictionTreeOpenEverything", "nodes");
    const std::vector<double>& made = reporter.Counter("DictionTreePlainLoop", "nodes");
    for (std::size_t i = 0; i < opened.size() && i < made.size(); ++i)
        BenchStats::CheckSame("asset_catalog_bench", "the nodes opened and made", opened[i], made[i]);
    return 0;
}
