// The batch audit: AuditUnitsBatch over 200 units (the demo's four units,
// each 50 times) with 50 audit formulas on each of the demo's data tables
// and 50 across the tables, against loading every unit into the script
// data source and executing the same compiled scripts directly, collecting
// their results. Target: at most 1.3 times.
//
// The record comparison: EvaluateCompareFormula over two float tables of
// 10,000 records against a plain map from code to value, looked up for each
// record and compared as "%4f" texts. Target: at most 2 times.
//
// Both pairs run interleaved on process CPU time; the summary gives the
// median ratio of paired repetitions and its spread.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QApplication>

#include "bench/BenchStats.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/script/ScriptFhEngine.h"
#include "script/AuditResult.h"
#include "script/ScriptAudit.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace {

namespace fs = std::filesystem;

// Runs two pairs of benchmarks, after a check of the results that must agree. The halves of a pair
// share one fixture held in a function-local static: the audit pair a task opened in a scratch
// folder, the comparison pair two tables whose rows come from in-memory models. main creates the
// QApplication first, because the fixtures are built on first use, and then calls CheckAudits,
// which builds both before any timing starts. The reporter finds the finished runs again by
// benchmark name and prints one ratio for each pair.
struct AuditTask {
    // The order of the members matters: dir is initialised from scratch, and destruction runs
    // backwards, so doc is gone before the scratch folder object is.
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("zk-audit-bench"), false};
    fs::path dir = scratch.Path();
    RecordingMessageSink quiet;
    CQuorbinDoc doc;
    std::list<std::string> units;
    std::vector<STFORMULA*> formulas;

    AuditTask()
    {
        std::string error;
        // The || stops at the first failure, so no document is opened from a folder that was not
        // made. Only MakeDemoTaskFolder receives error; when OnOpenTask fails, the message ends
        // without a reason.
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string(), &error) || !doc.OnOpenTask((dir / "demo.kvt").string())) {
            std::fprintf(stderr, "the demo task did not open: %s\n", error.c_str());
            std::exit(1);
        }
        CNewTaskScript* suite = doc.GetNewTaskScript();
        // Each pass adds one formula of each of the four sorts. The row cycles with i to stay
        // inside the table, while the limit and the trailing text change with i, so no two
        // formulas are the same: i = 5 gives "[2,2] >= -5 //资产5" for T01.
        for (int i = 0; i < 50; ++i) {
            // Cells inside the demo's tables: T01 has two figure columns
            // and four lines (a formula naming a cell outside its table does
            // not compile, and the batch reports it as an error of its own).
            suite->AddFormula("T01", KIND_AUDIT, Format("[%d,2] >= %d //资产%d", 1 + i % 4, -i, i));
            // Rows 2 to 4 only: i = 5 gives "[4,2] >= -1005 //利润5".
            suite->AddFormula("T02", KIND_AUDIT, Format("[%d,2] >= %d //利润%d", 2 + i % 3, -1000 - i, i));
            suite->AddFormula("T03", KIND_AUDIT, Format("[2,3] >= %d //明细%d", -i, i));
            // The table is named inside the formula text here: i = 5 gives "t01[4,2] >= -5 //表间5".
            suite->AddFormula("", KIND_AUDIT, Format("t01[4,2] >= %d //表间%d", -i, i));
        }
        // The formulas are added before data mode is entered and collected only afterwards. Any
        // return value but 1 ends the program, as nothing could be measured.
        if (doc.EnterDataMode(doc.GetMode()) != 1)
            std::exit(1);
        // The keys are the inner loop, so neighbours in the list always differ and no unit is
        // loaded twice running.
        for (int i = 0; i < 50; ++i)
            for (const char* key : {"100009", "110000", "120000", "130000"})
                units.emplace_back(key);
        // These are plain pointers that the fixture never frees.
        formulas = suite->GetAllFormula(KIND_AUDIT);
    }
};

AuditTask& TheTask()
{
    static AuditTask task;
    return task;
}

void BM_BatchAudit(benchmark::State& state)
{
    AuditTask& task = TheTask();
    for (auto _ : state) {
        // A fresh list for each iteration. The caller owns the unit results, and deleting them is
        // part of the measured time, just as the loop's side frees its results while timed.
        std::list<CUnitAuditResult*> results;
        (void)task.doc.AuditUnitsBatch(task.units, task.formulas, &results);
        benchmark::DoNotOptimize(results.size());
        for (CUnitAuditResult* unit : results)
            delete unit;
    }
}

// The errors of every formula run on every unit.
std::size_t LoadAndExecute(AuditTask& task)
{
    CScriptFhEngine* engine = task.doc.GetScriptEngine();
    std::size_t messages = 0;
    // A unit is loaded once, and then all formulas run on it before the next unit replaces it.
    for (const std::string& key : task.units) {
        (void)task.doc.GetScriptDataSource()->LoadUnit(key.c_str());
        for (const STFORMULA* formula : task.formulas) {
            // A formula without a compiled script cannot be executed and adds no messages.
            if (!formula->script)
                continue;
            (void)engine->Execute(static_cast<CompiledScript*>(formula->script), nullptr);
            // The result is taken straight after its own Execute, before the next formula runs on
            // the same engine. The unique_ptr frees it, and a null result counts as no errors.
            std::unique_ptr<CAuditResult> result(engine->GetScriptAudit()->getAuditResult());
            messages += result ? result->getErrors().size() : 0;
        }
    }
    return messages;
}

void BM_LoadAndExecute(benchmark::State& state)
{
    AuditTask& task = TheTask();
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadAndExecute(task));
}

// A float table's records in memory: heading, template, then the records.
struct BenchMemoryModel : ZelkorTable::TableModel {
    std::vector<std::vector<std::string>> records;
    bool Load(const char*) override { return true; }
    bool Save(const char*) override { return true; }
    void Clear() override {}
    int GetRowCount() const override { return 2 + static_cast<int>(records.size()); }
    bool IsCellEditable(int, int) const override { return false; }
    int SetCellValue(int, int, const char*) override { return 0; }
    int SetCellValue(int, int, Variant&) override { return 0; }
    // Row 2 is records[0]; the heading and template rows and rows past the end give an empty text.
    // col is not checked and must be 0 or 1, as each record here holds two texts.
    std::string GetCellValue(int row, int col) const override
    {
        const int record = row - 2;
        return record >= 0 && record < static_cast<int>(records.size()) ? records[record][col] : std::string();
    }
    bool IsFloatRow(int row) const override { return row >= 2; }
    // With 10,000 records, rows 2 to 10001 all map to template row 1 with indexes 1 to 10000. A
    // row after them moves up by the number of records, so 10002 becomes 2, with index 0.
    void FloatRowToPhyRow(int row, int& phyRow, int& index) const override
    {
        const int n = static_cast<int>(records.size());
        phyRow = row <= 1 ? row : (row <= n + 1 ? 1 : row - n);
        index = row <= 1 || row > n + 1 ? 0 : row - 1;
    }
    int OriPhyRowToFloatRow(int phyRow) const override { return phyRow; }
    int InsertFloatRow(int, int, int) override { return -1; }
    int DeleteFloatRow(int, int) override { return 0; }
    int GetFloatRowCount(int) const override { return static_cast<int>(records.size()); }
    bool IsReadOnly() const override { return true; }
    void SetReadOnly(bool) override {}
    void ResetProperties(const IProperties*) override {}
};

// A document without a task: its two tables are put straight into m_tables, where the base class's
// compare evaluation can work on them.
struct CompareBook : CFhBaseDoc {
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager();
    BenchMemoryModel left;
    BenchMemoryModel right;

    CompareBook()
    {
        // The book holds a reference of its own until the end of the destructor, after the tables
        // that use the styles are deleted.
        styles->AddRef();
        // i = 0 gives code "1000001" with "0.5", i = 9999 gives "1099991" with "9999.5". Codes are
        // unique and both sides equal, so no record differs.
        for (int i = 0; i < 10000; ++i) {
            const std::string code = std::to_string(100000 + i) + "1";
            left.records.push_back({code, Format("%d.5", i)});
            right.records.push_back({code, Format("%d.5", i)});
        }
        Add("T05", "左表", left);
        Add("T07", "右表", right);
    }
    ~CompareBook() override
    {
        // The models are members of the book, so each table lets go of its model before it is
        // deleted. Clearing m_tables then leaves the base destructor no dangling pointers.
        for (CTable* table : m_tables) {
            table->SetTableModel(nullptr);
            delete table;
        }
        m_tables.clear();
        styles->Release();
    }
    void Add(const char* id, const char* name, BenchMemoryModel& model)
    {
        auto* table = new CTable(styles, id, name);
        table->OnNewTable(2, 2, 0, 0);
        table->SetFloatTemplateRow(1, true);
        Properties bag;
        bag.SetString("a", "numeric");
        // Cell (1,1) is the value column of the template row; its new style is built from its
        // present one plus the bag. The code column keeps its style.
        CCell& cell = table->GetCell(1, 1);
        cell.SetStyle(styles->NewStyle(cell.GetStyle(), bag, nullptr));
        table->SetTableModel(&model);
        m_tables.push_back(table);
    }
};

CompareBook& TheBook()
{
    static CompareBook book;
    return book;
}

void BM_CompareFormula(benchmark::State& state)
{
    CompareBook& book = TheBook();
    for (auto _ : state) {
        std::unique_ptr<CAuditResult> result(book.EvaluateCompareFormula("compare(t05[b]=t07[b])", "c", "compare("));
        benchmark::DoNotOptimize(result.get());
    }
}

void BM_PlainLookup(benchmark::State& state)
{
    CompareBook& book = TheBook();
    // The order follows the constructor's Add calls: T05 first, then T07.
    CTable* left = book.GetTables()[0];
    CTable* right = book.GetTables()[1];
    // Each value's "%4f" text as std::to_chars writes it (six decimals).
    const auto fixed = [](const std::string& text) {
        // Even the largest double needs only 309 digits, a sign, a point and six decimals, 317
        // characters, so the conversion always fits.
        char digits[400];
        const std::to_chars_result end =
            std::to_chars(digits, digits + sizeof digits, std::atof(text.c_str()), std::chars_format::fixed, 6);
        return std::string(digits, end.ptr);
    };
    for (auto _ : state) {
        // The map is rebuilt in every iteration, so its cost counts. emplace would keep the first
        // row of a repeated code.
        std::unordered_map<std::string, int> byCode;
        for (int row = 2; row < right->GetRowCount(); ++row)
            byCode.emplace(right->GetCellValue(row, 0), row);
        int differing = 0;
        for (int row = 2; row < left->GetRowCount(); ++row) {
            const auto found = byCode.find(left->GetCellValue(row, 0));
            const std::string a = fixed(left->GetCellValue(row, 1));
            // A code missing on the right gives an empty text, which never equals a formatted
            // number, so the row counts as differing.
            const std::string b = found == byCode.end() ? std::string() : fixed(right->GetCellValue(found->second, 1));
            differing += a != b;
        }
        benchmark::DoNotOptimize(differing);
    }
}

BENCHMARK(BM_BatchAudit)->MeasureProcessCPUTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndExecute)->MeasureProcessCPUTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareFormula)->MeasureProcessCPUTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLookup)->MeasureProcessCPUTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The batch finds the errors the loop finds; the compare formula, the
// rows the lookup finds differing.
void CheckAudits()
{
    AuditTask& task = TheTask();
    std::list<CUnitAuditResult*> results;
    (void)task.doc.AuditUnitsBatch(task.units, task.formulas, &results);
    std::size_t batchErrors = 0;
    for (CUnitAuditResult* unit : results) {
        // An entry of m_results may be null and then adds nothing, as in LoadAndExecute.
        for (const CAuditResult* result : unit->m_results)
            batchErrors += result ? result->getErrors().size() : 0;
        delete unit;
    }
    const std::size_t loopErrors = LoadAndExecute(task);
    BenchStats::CheckSame("audit_bench", "the errors of the batch and of the loop", static_cast<double>(batchErrors),
                          static_cast<double>(loopErrors));

    CompareBook& book = TheBook();
    std::unique_ptr<CAuditResult> compared(book.EvaluateCompareFormula("compare(t05[b]=t07[b])", "c", "compare("));
    BenchStats::CheckSame("audit_bench", "the rows the compare formula and the lookup find differing",
                          compared ? static_cast<double>(compared->getErrors().size()) : 0.0, 0.0);
}

class AuditReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        // The names must match the registered benchmark functions, or the runs are not found.
        PrintRatio("batch audit / load and execute", "BM_BatchAudit", "BM_LoadAndExecute", "at most 1.3");
        PrintRatio("compare formula / map lookup", "BM_CompareFormula", "BM_PlainLookup", "at most 2");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);  // the audit's progress window
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    // Initialize takes count by pointer because it removes the arguments it recognises.
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    CheckAudits();
    AuditReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
