// Node sums over all levels of a three-level unit tree against one selective
// sum of the same units into the root: a root, 39 summary nodes and 1,960
// leaves (2,000 units), one fixed table of 200 summable cells with a record
// for every unit. The node sum reads every unit once as well (each leaf into
// its node, the nodes into the root) but writes 40 sums instead of one. Each
// iteration times both in rotating order on process CPU time (wall time
// beside it); the program prints the median ratio with its lowest and
// highest values.
//
// Target: the node sum at most 2x the selective sum.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchStats.h"
#include "platform/text/Format.h"
#include "report/database/FhDBFDatabase.h"
#include "report/model/DBFTableModel.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/unit/DBFUnitSum.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// Leaves do not divide evenly among the nodes: 1,960 = 39 * 50 + 10, so the first ten nodes have
// 51 leaves and the others 50.
constexpr int kNodes = 39;
constexpr int kLeaves = 1960;
constexpr int kRows = 10;
constexpr int kCols = 20;
const char* const kRoot = "R00009";

// A unit tree held in memory. It answers only through GetNode and the children lists that Add
// fills; the other overrides do nothing, and GetRootNodes and GetAllNodes leave the caller's
// container as it was.
class NodeBenchTree : public IUnitTreeBuilder {
public:
    // Parents must be added before their children, because at() throws for an unknown code; an
    // empty parent makes a root. Add each code once: a second Add would destroy the first node
    // while its parent's children still point to it.
    Node* Add(const std::string& code, const std::string& parent)
    {
        auto node = std::make_unique<Node>();
        node->code = code;
        node->parentCode = parent;
        // Taken before the move, which leaves node empty.
        Node* added = node.get();
        m_nodes[code] = std::move(node);
        if (!parent.empty())
            m_nodes.at(parent)->children.push_back(added);
        return added;
    }
    void Build() override {}
    void GetRootNodes(std::list<Node*>&) override {}
    // A null code is looked up as the empty string, and an unknown code gives nullptr.
    Node* GetNode(const char* code) override
    {
        auto it = m_nodes.find(code ? code : "");
        return it == m_nodes.end() ? nullptr : it->second.get();
    }
    void GetAllNodes(std::vector<Node*>&) override {}
    void SetSelUnits(std::set<std::string>*) override {}
    int GetBuilderType() override { return 0; }
    void OnUnitChanged(const std::list<std::string>&, const std::list<std::string>&) override {}
    void OnUnitNameChanged(const char*, const char*) override {}

private:
    // Owns the nodes. The children lists hold plain pointers into it, which stay valid as the map
    // grows because each node has its own allocation.
    std::map<std::string, std::unique_ptr<Node>> m_nodes;
};

// The sum is given pointers to the period, the database and the tree, so it is declared after them
// and destroyed before them.
struct NodeBenchTask {
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("nodesum_bench")};
    std::string root = scratch.String();
    std::unique_ptr<CTable> cover = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "FM", "封面");
    std::unique_ptr<CTable> table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    CMonthTaskTime period{2005, 3, 1, 1, 1, 1};
    std::unique_ptr<CFhDBFDatabase> db;
    DBFTableModel model;
    NodeBenchTree tree;
    std::list<std::string> leaves;  // the units the nodes sum
    std::unique_ptr<CDBFUnitSum> sum;
    // Belongs to the open database, so it must not be used after CloseDatabase.
    MnDatabase* file = nullptr;
    // Field numbers of the cells, row by row: the cell in row r and column c is at index r * 20 +
    // c. That index also enters each stored value, so filling and checking must use the same
    // order.
    std::vector<int> fields;

    // The root's record holds, field by field, what the leaves add up to.
    void CheckRoot(const char* way)
    {
        if (!file->Find(kRoot))
            BenchStats::Stop("report_nodesum_bench", std::string(way) + " wrote no record of the root");
        // Hides the member list of the same name. Adds l * 0.25 over all leaves: 0.25 * 1,919,820
        // = 479,955.
        double leaves = 0;
        for (int l = 0; l < kLeaves; ++l)
            leaves += l * 0.25;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            double value = 0;
            file->GetFieldValue(fields[f], value);
            // Every leaf adds f on top of its own share, so field f must hold 479,955 + 1,960 * f:
            // 479,955 for the first field and 869,995 for the last, f = 199.
            BenchStats::CheckClose("report_nodesum_bench", way, value, leaves + static_cast<double>(kLeaves) * f);
        }
    }

    NodeBenchTask()
    {
        cover->OnNewTable(1, 1, 0, 0);
        cover->SetAttribute(0x1, true);
        Properties text;
        text.SetString("a", "text");
        text.SetString("b", "6");
        CCell& key = cover->GetCell(0, 0);
        key.SetStyle(cover->GetStyleManager()->NewStyle(key.GetStyle(), text, nullptr));
        key.SetAttribute(CCell::ATTR_KEY, true);
        table->OnNewTable(kRows, kCols, 0, 0);
        table->SetAttribute(8, true);
        Properties numeric;
        numeric.SetString("d", "2");
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                CCell& cell = table->GetCell(r, c);
                cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), numeric, nullptr));
            }
        db = std::make_unique<CFhDBFDatabase>(root.c_str(), "DB");
        std::vector<CTable*> tables{cover.get(), table.get()};
        if (!db->Create(tables, &period) || !db->OpenDatabase(Properties(), tables, &period)) {
            std::fprintf(stderr, "cannot create the period database: %s\n", db->GetLastError().c_str());
            std::exit(1);
        }
        file = db->GetTableDatabase(table.get(), &period)->GetMainDatabase();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                fields.push_back(file->GetFieldOrderFromName(table->GetCellDBFieldName(r, c)));
        // The root goes in first, then the nodes, then the leaves, as Add needs each parent to be
        // there.
        tree.Add(kRoot, "");
        std::vector<std::string> nodes;
        for (int n = 0; n < kNodes; ++n) {
            nodes.push_back(Format("N%02d009", n));
            tree.Add(nodes.back(), kRoot);
        }
        for (int l = 0; l < kLeaves; ++l) {
            const std::string leaf = Format("L%05d", l);
            // Deals the leaves out in turn: L00000 goes to N00009, L00038 to N38009, and L00039 to
            // N00009 again.
            tree.Add(leaf, nodes[static_cast<std::size_t>(l % kNodes)]);
            leaves.push_back(leaf);
            // Only leaves get records here. Those of the root and the nodes come from the sums, so
            // CheckRoot stops if none was written for the root.
            if (!file->AddRecord("", leaf))
                std::abort();
            file->SetKeyFields(leaf);
            // Field f of leaf l holds l * 0.25 + f; L00004, for example, has 4 in field 3.
            // CheckRoot rebuilds its totals from this formula, so change both together.
            for (std::size_t f = 0; f < fields.size(); ++f)
                file->SetFieldValue(fields[f], l * 0.25 + static_cast<double>(f));
            if (!file->Update())
                std::abort();
        }
        model.Init(table.get(), file, nullptr, Properties());
        table->SetTableModel(&model);
        sum = std::make_unique<CDBFUnitSum>(tables, &period, db.get(), &tree, Properties());
    }

    // The model is declared after the table and so destroyed before it; detaching it first keeps
    // the table from holding a dead pointer.
    ~NodeBenchTask()
    {
        table->SetTableModel(nullptr);
        db->CloseDatabase();
    }
};

NodeBenchTask& Task()
{
    static NodeBenchTask task;
    return task;
}

// Kept apart from the wall ratios because each list skips a pair whose divisor is zero, so their
// lengths can differ. The printed run count is that of the CPU list.
std::vector<double> g_nodeSumRatios;      // CPU time
std::vector<double> g_nodeSumWallRatios;

void NodeSumAllLevelsAgainstSelSum(benchmark::State& state)
{
    NodeBenchTask& task = Task();
    using Clock = std::chrono::steady_clock;
    int first = 0;
    for (auto _ : state) {
        // Slot 0 is the node sum and slot 1 the selective sum, whichever ran first.
        double cpu[2] = {};
        double wall[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            // With first = 0 the passes run 0, 1; with first = 1 they run 1, 0.
            const int pass = (first + turn) % 2;
            const double cpuStart = BenchStats::CpuSeconds();
            const auto start = Clock::now();
            if (pass == 0)
                task.sum->NodeSum(kRoot, 0, 1);
            else
                benchmark::DoNotOptimize(task.sum->SelSum(kRoot, task.leaves, nullptr));
            wall[pass] = std::chrono::duration<double>(Clock::now() - start).count();
            cpu[pass] = BenchStats::CpuSeconds() - cpuStart;
        }
        first = 1 - first;
        // A clock too coarse for the run could give zero, which must not become a divisor.
        if (cpu[1] > 0)
            g_nodeSumRatios.push_back(cpu[0] / cpu[1]);
        if (wall[1] > 0)
            g_nodeSumWallRatios.push_back(wall[0] / wall[1]);
    }
    // Counts 39 + 1,960 = 1,999 units for each of the two sums; the root is left out.
    state.SetItemsProcessed(state.iterations() * (kNodes + kLeaves) * 2);
}

// The fixed count replaces the library's search for one, and being even it lets each sum go first
// twice.
BENCHMARK(NodeSumAllLevelsAgainstSelSum)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    // Initialize takes the count by pointer and lowers it as it removes the flags it knows, so it
    // needs a variable of its own.
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Task();  // built once, outside every timing
    // Both sums run and are checked before any timing, and the node sum has already written its
    // records by then. The second check also shows that the root's values are replaced and not
    // added to: the first field must be 479,955 again, not twice that.
    Task().sum->NodeSum(kRoot, 0, 1);
    Task().CheckRoot("the root after the node sum and the leaves' totals");
    (void)Task().sum->SelSum(kRoot, Task().leaves, nullptr);
    Task().CheckRoot("the root after the selective sum and the leaves' totals");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const BenchStats::Spread ratio = BenchStats::Of(g_nodeSumRatios);
    const BenchStats::Spread wall = BenchStats::Of(g_nodeSumWallRatios);
    std::printf("node sum over all levels / one selective sum, CPU time: median %.2f (lowest %.2f, highest %.2f, "
                "%zu runs; target: at most 2); wall time: median %.2f (%.2f-%.2f)\n",
                ratio.median, ratio.low, ratio.high, ratio.count, wall.median, wall.low, wall.high);
    return 0;
}
