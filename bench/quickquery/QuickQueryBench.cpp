// The quick query's run after a design change (hint 2414) with 5 output
// columns over 2,000 units, down to the result table, against the template
// of PrepareQuery filled by the report engine over the per-unit source
// directly; then the distinct values of a dimension against the same
// one-cell fill. The two of each pair are timed in turn, the order
// alternating; the median ratio of process CPU time is printed with its
// spread (targets: at most 1.1).

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/DemoBenchTask.h"
#include "client/analysis/quickquery/QueryNodeTreeBuilder.h"
#include "client/analysis/quickquery/QueryTable.h"
#include "client/analysis/quickquery/QueryTreeViews.h"
#include "client/analysis/quickquery/QuickDesignDoc.h"
#include "client/analysis/quickquery/QuickDesignPaneView.h"
#include "client/analysis/quickquery/QuickQueryChildFrame.h"
#include "query/ScriptReportDataSource.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportTemplate.h"
#include "table/CommandCellsProperty.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kUnits = 2000;
// A run takes about ten milliseconds, so that one round's pair meets
// whatever else the machine does at that moment: many rounds make the
// median the runs' own.
constexpr int kRounds = 101;

void QuickBenchCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "quick_query_bench: %s failed\n", what);
        std::exit(1);
    }
}

std::vector<CTable*> Fill(CQuorbinDoc& doc, const std::vector<CTable*>& templates, CTaskScript& script,
                          Properties& properties)
{
    ReportTemplate report;
    report.SetCommonScript(script.getCommonScript().c_str());
    report.SetTemplates(std::vector<const CTable*>(templates.begin(), templates.end()));
    for (CTable* table : templates)
        report.SetTemplateCondition(table, script.getAuditScript(table->GetTableID().c_str()).c_str());
    report.SetProperties(&properties);
    report.SetCommonCalcScript("");
    std::vector<std::string> units;
    doc.GetUnitManager()->GetAllUnits(units);
    ScriptReportDataSource source(doc.GetScriptDataSource(), std::move(units));
    JsReportEngine engine(doc.GetScriptEngine());
    return engine.FillReport(&report, &source);
}

// Every cell's text of a table, row by row.
std::vector<std::string> CellTexts(const CTable& table)
{
    std::vector<std::string> texts;
    for (int r = 0; r < table.GetRowCount(); ++r)
        for (int c = 0; c < table.GetColumnCount(); ++c)
            texts.push_back(table.GetCellValue(r, c));
    texts.push_back(std::to_string(table.GetColumnCount()));
    return texts;
}

template <class A, class B>
void Interleave(const char* label, const char* target, A ours, B direct)
{
    const auto printRound = [](int round, const BenchStats::Times& a, const BenchStats::Times& b) {
        std::printf("round %d: %.3f s CPU against %.3f s CPU\n", round, a.cpu, b.cpu);
    };
    BenchStats::Interleave(kRounds, ours, direct, 1, printRound).Print(label, target);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::printf("adding %d units to the demo...\n", kUnits);
    DemoBenchTask task("quick", kUnits, true);
    std::unique_ptr<Quarne::CQuickQueryChildFrame> frame(Quarne::CQuickQueryChildFrame::Create(&task.doc));
    QuickBenchCheck(frame != nullptr, "the window");
    std::vector<ITreeNodeBuilder::Node*> nodes;
    frame->GetTreeView()->GetBuilder()->GetAllNodes(nodes);
    std::vector<ITreeNodeBuilder::Node*> chosen;
    for (ITreeNodeBuilder::Node* node : nodes)
        if (node->properties.GetString("expression", "").rfind("FM.UNITID", 0) == 0 && chosen.empty())
            chosen.push_back(node);
    for (ITreeNodeBuilder::Node* node : nodes)
        if (chosen.size() < 5 && node->properties.GetInt("nodeType", -1) == 0 &&
            !node->properties.GetBool("isfloat", false) &&
            node->properties.GetString("expression", "").rfind("T0", 0) == 0)
            chosen.push_back(node);
    QuickBenchCheck(chosen.size() == 5, "five output nodes");
    for (ITreeNodeBuilder::Node* node : chosen)
        frame->AddNode(node);
    Quarne::CQuickDesignDoc* design = frame->GetDesignDocument();

    std::vector<std::string> ourTexts, directTexts;
    std::vector<CTable*> directKept;
    auto ours = [&] {
        design->NotifyDesignChanged();
        CTable* result = frame->GetDocument()->GetCurrentTable();
        ourTexts = result != nullptr ? CellTexts(*result) : std::vector<std::string>();
    };
    auto direct = [&] {
        CTable table(new ZelkorTable::StyleManager(), "A", "A");
        CTaskScript script;
        QuickBenchCheck(design->PrepareQuery(&table, &script, nullptr, nullptr) == 1, "PrepareQuery");
        Properties none;
        std::vector<CTable*> results = Fill(task.doc, {&table}, script, none);
        directTexts = results.empty() ? std::vector<std::string>() : CellTexts(*results.front());
        // The window shows its last result until the next run has made the
        // new one and frees it then: the direct fill keeps its last result
        // as long, so that both free a result made a run before and fill
        // beside one.
        for (CTable* result : directKept)
            delete result;
        directKept = std::move(results);
    };
    Interleave("2414 / PrepareQuery+FillReport", "at most 1.1", ours, direct);
    for (CTable* result : directKept)
        delete result;
    QuickBenchCheck(!ourTexts.empty() && ourTexts == directTexts, "the result against the direct fill");
    std::printf("cells: %zu / %zu\n", ourTexts.size(), directTexts.size());

    // A dimension whose values the arrow of its cell offers: the unit code,
    // a value for each unit.
    std::string expression;
    for (ITreeNodeBuilder::Node* node : nodes)
        if (expression.empty() && node->properties.GetInt("nodeType", -1) == 1 &&
            node->properties.GetString("expression", "").rfind("FM.UNITID", 0) == 0)
            expression = node->properties.GetString("expression", "");
    QuickBenchCheck(!expression.empty(), "the unit code dimension");
    std::set<std::string> ourValues, directValues;
    auto values = [&] {
        ourValues.clear();
        QuickBenchCheck(frame->GetDesignPane()->CollectDistinctValues(expression, ourValues), "CollectDistinctValues");
    };
    auto fill = [&] {
        CTable cell(new ZelkorTable::StyleManager(), "temp", "temp");
        cell.OnNewTable(1, 1, 0, 0);
        cell.CreateRefTable();
        cell.SetDesignMode(true);
        // The cell the window fills: a text of up to 512 characters.
        Properties keys;
        keys.SetString(ZelkorTable::CommandCellsProperty::PROP_dataType, "text");
        keys.SetString(ZelkorTable::CommandCellsProperty::PROP_length, "512");
        cell.SetCellsProperties(CRect(0, 0, 0, 0), keys);
        cell.SetCellValue(0, 0, expression.c_str());
        ReportEngine::SetCellFill(&cell.GetCell(0, 0), 2);
        CTaskScript script;
        Properties none;
        std::vector<CTable*> results = Fill(task.doc, {&cell}, script, none);
        directValues.clear();
        if (!results.empty())
            for (int r = 0; r < results.front()->GetRowCount(); ++r)
                directValues.insert(results.front()->GetCellValue(r, 0));
        for (CTable* result : results)
            delete result;
    };
    Interleave("distinct values / one-cell fill", "at most 1.1", values, fill);
    QuickBenchCheck(!ourValues.empty() && ourValues == directValues, "the values against the one-cell fill");
    std::printf("values: %zu / %zu\n", ourValues.size(), directValues.size());
    return 0;
}
