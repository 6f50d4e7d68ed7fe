// Node -1 ("所有公式") of a task of 200 tables with 50 formulas each shown in
// the formula view, against the least it can do: empty the editor and append
// the same text in one call.
#include <QApplication>

#include <memory>
#include <string>

#include "bench/BenchStats.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/FormulaText.h"
#include "client/tableviews/FormulaView.h"
#include "client/tableviews/ScintillaWnd.h"
#include "report/formulaset/NewTaskScript.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kBenchTables = 200;
constexpr int kBenchFormulas = 50;

// A task document with the tables and the formula list, no task folder.
struct FormulaBenchDoc : CQuorbinDoc {
    FormulaBenchDoc()
    {
        auto* styles = new ZelkorTable::StyleManager();
        auto suite = std::make_unique<CNewTaskScript>();
        for (int t = 0; t < kBenchTables; ++t) {
            // Ids run from T100 to T299, so they are all four characters long. The same id keys
            // the table and its formulas, which is how the two are matched.
            const std::string id = "T" + std::to_string(100 + t);
            auto* table = new CTable(styles, id.c_str(), ("报表" + std::to_string(t)).c_str());
            table->OnNewTable(10, 10, 0, 0);
            m_tables.push_back(table);
            // Each fifth formula from f = 0 is an audit one: 10 of a table's 50, so 2,000 of the
            // 10,000 in the set. For f = 0 the line reads "A1=B1+C1 //合计".
            for (int f = 0; f < kBenchFormulas; ++f)
                suite->AddFormula(id, f % 5 ? KIND_CALC : KIND_AUDIT,
                                  "A" + std::to_string(f + 1) + "=B" + std::to_string(f + 1) + "+C" +
                                      std::to_string(f + 1) + " //合计");
        }
        SetNewTaskScript(std::move(suite));
    }
};

// The view is handed a pointer to doc, so doc is declared first: it is built before the view and
// destroyed after it.
struct FormulaBench {
    FormulaBenchDoc doc;
    Quarne::CFormulaView view;
    std::string text;
    FormulaBench()
    {
        view.resize(1000, 700);
        view.OnInitialUpdate(&doc);
        text = Quarne::BuildFormulaText(*doc.GetNewTaskScript(), doc.GetTables(), Quarne::FORMULA_NODE_ALL, 0);
        // Both ways must leave the same text in the editor.
        view.ShowNode(Quarne::FORMULA_NODE_ALL);
        // Read before the editor is emptied below, as both ways write to the same editor.
        const std::string shown = view.GetEditor()->GetText();
        // Scintilla refuses edits to a read-only document, so the flag has to be cleared before
        // the text is replaced.
        view.GetEditor()->SetReadOnly(false);
        view.GetEditor()->SetText("");
        view.GetEditor()->AppendText(text.c_str());
        BenchStats::CheckSame("formulaview_bench", "the editor's texts", shown, view.GetEditor()->GetText());
    }
};

FormulaBench& Bench()
{
    // Built on the first call and then shared by all benchmarks. It holds a widget, so a
    // QApplication must exist by then.
    static FormulaBench bench;
    return bench;
}

void ShowAllFormulas(benchmark::State& state)
{
    for (auto _ : state)
        Bench().view.ShowNode(Quarne::FORMULA_NODE_ALL);
}
BENCHMARK(ShowAllFormulas)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void AppendTextOnce(benchmark::State& state)
{
    Quarne::CScintillaWnd& editor = *Bench().view.GetEditor();
    for (auto _ : state) {
        // Cleared in each round, so the loop does not depend on the state in which another
        // benchmark left the shared editor.
        editor.SetReadOnly(false);
        editor.SetText("");
        // The text was built in the constructor, so only the editor's work is timed here.
        editor.AppendText(Bench().text.c_str());
    }
}
BENCHMARK(AppendTextOnce)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// What building the text alone costs (no reference: for reading).
void BuildAllFormulasText(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Quarne::BuildFormulaText(*Bench().doc.GetNewTaskScript(), Bench().doc.GetTables(),
                                                          Quarne::FORMULA_NODE_ALL, 0));
}
BENCHMARK(BuildAllFormulasText)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

class FormulaBenchReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        // The two names must match the registered benchmark functions.
        PrintRatio("ShowAllFormulas / AppendTextOnce", "ShowAllFormulas", "AppendTextOnce", "at most 1.5");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    // Initialize takes out the flags it recognises and lowers the count, so it gets a variable of
    // its own.
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Builds the fixture and compares the texts now, keeping that cost out of the first timed
    // iteration.
    Bench();
    FormulaBenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
