// Side by side in one run: CBTree against std::map on the same million random
// 12-byte keys (insert, look up), the keyed table's Find and Update of random
// units, and SaveBTree/LoadBTree of the million-key tree.
//
// Targets: look-ups at most 3x std::map; loading at least 10 million keys/s.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dbf/BTree.h"
#include "dbf/Database.h"
#include "dbf/DbfFieldArray.h"

namespace {

constexpr int kKeys = 1000000;
constexpr int kKeyLength = 12;

const std::vector<std::string>& Keys()
{
    static const std::vector<std::string> keys = [] {
        std::mt19937_64 rng(42);
        std::vector<std::string> out;
        out.reserve(kKeys);
        const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        while (out.size() < static_cast<std::size_t>(kKeys)) {
            std::string key(kKeyLength, ' ');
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
    static const std::vector<int> probes = [] {
        std::vector<int> out(kKeys);
        std::mt19937 rng(7);
        for (int& p : out)
            p = static_cast<int>(rng() % kKeys);
        return out;
    }();
    return probes;
}

CBTree& FullTree()
{
    static CBTree* tree = [] {
        auto* t = new CBTree;
        t->SetInfo(kKeyLength, {}, 0);
        for (int i = 0; i < kKeys; ++i)
            t->AddKey(Keys()[i], i + 1);
        return t;
    }();
    return *tree;
}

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

void BM_BTreeInsert(benchmark::State& state)
{
    const auto& keys = Keys();
    for (auto _ : state) {
        CBTree tree;
        tree.SetInfo(kKeyLength, {}, 0);
        for (int i = 0; i < kKeys; ++i)
            tree.AddKey(keys[i], i + 1);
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
    CBTree& tree = FullTree();
    const auto& keys = Keys();
    const auto& probes = Probes();
    std::size_t i = 0;
    long long sum = 0;
    for (auto _ : state) {
        int rec = 0;
        tree.LookUp(keys[probes[i]], rec);
        sum += rec;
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
        sum += it->second;
        if (++i == probes.size())
            i = 0;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

std::string TempFolder()
{
    std::string folder = (std::filesystem::temp_directory_path() / "dbfkeyed_bench").string();
    std::filesystem::create_directories(folder);
    return folder;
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
    FullTree().SaveBTree(file);
    CBTree tree;
    std::vector<std::uint32_t> values;
    int repeat = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.LoadBTree(file, values, &repeat));
    state.SetItemsProcessed(state.iterations() * kKeys);
}

// A keyed table of 100,000 units (unit C(8), row C(3), four numbers).
constexpr int kUnits = 100000;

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
        for (const char* name : {"V0", "V1", "V2", "V3"})
            fields.push_back(CDbfFieldArray::MakeField(name, 'B', 8, 0));
        auto* table = new MnDatabase;
        table->Create(folder.c_str(), "UNITS", fields.data(), static_cast<long>(fields.size()), {"UNIT", "ROW"}, 1);
        for (int i = 0; i < kUnits; ++i) {
            std::string unit = UnitCode(i);
            table->AddRecord("", unit);
            unit += "001";
            table->SetKeyFields(unit);
            table->SetFieldValue(2, static_cast<double>(i));
            table->Update();
        }
        table->Flush();
        return table;
    }();
    return *db;
}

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
            db.Update();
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

BENCHMARK(BM_BTreeInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MapInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BTreeLookUp);
BENCHMARK(BM_MapLookUp);
BENCHMARK(BM_SaveBTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedFind);
BENCHMARK(BM_KeyedFindAndUpdate);

BENCHMARK_MAIN();
