// CDictionTreeCtrl::BuildTree of a dictionary of 1,000 roots with 100
// children each against filling a bare QTreeWidget with the 1,000 root items
// and their child marks directly (the names and child counts taken from the
// same dictionary). Both run as interleaved repetitions on process CPU time;
// the ratio is the median of paired repetitions with its spread. Target: at
// most 1.2. Run with QT_QPA_PLATFORM=offscreen on a machine without a display.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QTreeWidget>

#include "bench/BenchStats.h"
#include "report/ui/DictionTreeCtrl.h"
#include "table/Diction.h"

namespace {

// Roots "0000".."0999", children "000000".."099999" (levels 4, 6).
class BenchDiction : public ZelkorTable::Diction {
public:
    BenchDiction()
    {
        char code[32];
        for (int root = 0; root < 1000; ++root) {
            std::snprintf(code, sizeof code, "%04d", root);
            m_roots.push_back(code);
            // The reference is taken while code still holds the root; the inner loop then
            // overwrites the buffer with child codes. The map keeps its own copy of the key, so
            // the list stays filed under the root. Root 7, child 42 becomes "000742" under "0007".
            std::vector<std::string>& children = m_children[code];
            for (int child = 0; child < 100; ++child) {
                std::snprintf(code, sizeof code, "%04d%02d", root, child);
                children.push_back(code);
            }
        }
    }
    std::string GetName() const override { return "bench"; }
    // The setters and editing methods do nothing, so the dictionary keeps the content its
    // constructor gave it and both benchmarks read the same data.
    void SetName(const char*) override {}
    std::string GetID() const override { return "B"; }
    void SetID(const char*) override {}
    int GetLength() const override { return 6; }
    void SetLength(int) override {}
    int IsOnlyLeafSelectable() const override { return 0; }
    void SetSelectFlag(int) override {}
    // These are the lengths of a root code and of a whole child code, not of the part a level
    // adds; the last one equals GetLength.
    std::vector<int> GetLevels() const override { return {4, 6}; }
    void SetLevels(const std::vector<int>&) override {}
    std::string GetItemName(const char*) const override { return "项目名称"; }
    std::string GetItemCode(const char*) const override { return {}; }
    int AddDictItem(const char*, const char*) override { return 0; }
    int SetDictionName(const char*, const char*) override { return 0; }
    void DeleteItem(const char*) override {}
    // 1,000 roots plus 1,000 * 100 children.
    int GetSize() const override { return 101000; }
    void GetRootItems(std::vector<std::string>& out) const override { out = m_roots; }
    std::vector<std::string> GetParentItems(const char*) const override { return {}; }
    // Replaces the content of out for a root but leaves it untouched for a code without an entry,
    // such as a child's, so a caller that reuses its vector would still see the earlier list.
    void GetChildren(const char* code, std::vector<std::string>& out) const override
    {
        auto it = m_children.find(code);
        if (it != m_children.end())
            out = it->second;
    }
    int GetChildrenCount(const char* code) const override
    {
        auto it = m_children.find(code);
        return it == m_children.end() ? 0 : static_cast<int>(it->second.size());
    }
    std::string Find(const char*) const override { return {}; }
    void GetAllItems(IProperties*) const override {}

private:
    std::vector<std::string> m_roots;
    std::map<std::string, std::vector<std::string>> m_children;
};

BenchDiction& TheDiction()
{
    // Built on the first call, which comes from CheckTrees in main, so filling the 101,000 codes
    // falls outside the timings.
    static BenchDiction diction;
    return diction;
}

void BM_DictionTreeBuild(benchmark::State& state)
{
    // One control serves all iterations, so every build after the first runs on a control that
    // already holds a tree. BM_BareTreeFill likewise keeps one widget, whose clearing is timed.
    Report::CDictionTreeCtrl ctrl;
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        ctrl.BuildTree(&TheDiction());
        benchmark::DoNotOptimize(ctrl.GetSafeHwnd()->topLevelItemCount());
        // UseManualTime takes the time of an iteration from this call, here the process CPU
        // seconds spent since start.
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}
BENCHMARK(BM_DictionTreeBuild)->UseManualTime()->Unit(benchmark::kMillisecond);

void BareTreeFill(QTreeWidget& tree)
{
    const BenchDiction& d = TheDiction();
    tree.clear();
    std::vector<std::string> roots;
    d.GetRootItems(roots);
    QList<QTreeWidgetItem*> items;
    for (const std::string& code : roots) {
        // The text must match the control's root items exactly, for example "0007 项目名称", because
        // CheckTrees compares them. The item has no parent yet and belongs to the tree only after
        // addTopLevelItems.
        auto* item = new QTreeWidgetItem(
            QStringList{QString::fromStdString(code + " " + d.GetItemName(code.c_str()))});
        // The policy shows an expand mark on an item without child items, so the bare tree gets by
        // with 1,000 items and creates none for the 100,000 children.
        if (d.GetChildrenCount(code.c_str()) != 0)
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        items.append(item);
    }
    // Adds all the roots in one call rather than one insertion for each, and hands their ownership
    // to the tree, whose next clear deletes them.
    tree.addTopLevelItems(items);
}

void BM_BareTreeFill(benchmark::State& state)
{
    QTreeWidget tree;
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        BareTreeFill(tree);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}
BENCHMARK(BM_BareTreeFill)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both trees must show the same root items with the same child marks.
void CheckTrees()
{
    Report::CDictionTreeCtrl ctrl;
    ctrl.BuildTree(&TheDiction());
    QTreeWidget bare;
    BareTreeFill(bare);
    QTreeWidget& ours = *ctrl.GetSafeHwnd();
    // The counts are compared before the loop because it uses the bare tree's count to index both
    // trees, and topLevelItem gives null past the end.
    BenchStats::CheckSame("diction_tree_bench", "the root counts", ours.topLevelItemCount(), bare.topLevelItemCount());
    for (int i = 0; i < bare.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* a = ours.topLevelItem(i);
        const QTreeWidgetItem* b = bare.topLevelItem(i);
        BenchStats::CheckSame("diction_tree_bench", "the root texts", a->text(0).toStdString(), b->text(0).toStdString());
        // A root of the control counts as marked either through real child items or through the
        // indicator policy; the bare tree only ever uses the policy.
        const bool aMarked = a->childCount() > 0 || a->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
        BenchStats::CheckSame("diction_tree_bench", "the child marks", aMarked ? 1 : 0,
                              b->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator ? 1 : 0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to exist before the first widget, which CheckTrees creates. It also takes Qt's own
    // options out of argc and argv before the benchmark arguments are put together.
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    CheckTrees();
    BenchStats::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Both strings repeat the names of the functions registered with BENCHMARK, so a renamed
    // function has to be renamed here as well. With no paired runs the count is zero and no ratio
    // is printed.
    const BenchStats::Spread r = reporter.Ratio("BM_DictionTreeBuild", "BM_BareTreeFill");
    if (r.count)
        std::printf("BuildTree / bare fill: median %.2f (lowest %.2f, highest %.2f, %zu runs; target: at most 1.2)\n",
                    r.median, r.low, r.high, r.count);
    return 0;
}
