// "执行查询" of the design document on a horizontal transcription of 10
// indicators (the cover's code and name, the eight figures of T01) over the
// 2,000 units of a generated task, against CCompileTemplate::Compile and
// CExecuteQuery::Execute of the same template table called directly; the
// two are timed in turn, the order alternating, and the median ratio of
// process CPU time is printed with its spread (target: at most 1.05). Then
// the first selection of 500 templates in the design document against
// reading the same books into a plain query document.

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "query/CompileTemplate.h"
#include "query/DirectoryTreeBuilder.h"
#include "query/ExecuteQuery.h"
#include "query/IndicatorTable.h"
#include "query/QueryHost.h"
#include "query/QueryParam.h"
#include "query/QueryResultDoc.h"
#include "query/TaskLoading.h"
#include "query/design/QueryDesignDoc.h"
#include "query/tests/QueryTaskFolder.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace {

constexpr int kUnits = 2000;
constexpr int kTemplates = 500;
// A run takes under ten milliseconds, so that one round's pair meets
// whatever else the machine does at that moment: many rounds make the
// median the runs' own.
constexpr int kRounds = 31;

void DesignBenchCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "query_design_bench: %s failed\n", what);
        std::exit(1);
    }
}

struct DesignBenchHost : Query::IQueryHost {
    std::unique_ptr<Query::CQueryResultDoc> doc;
    long SendMessage(unsigned, unsigned long, long) override
    {
        doc = std::make_unique<Query::CQueryResultDoc>();
        return 1;
    }
    Query::CQueryDoc* GetActiveQueryDocument() override { return doc.get(); }
};

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    std::printf("writing a task of %d units...\n", kUnits);
    QueryTest::QueryTaskFolder folder(kUnits - 4);
    DesignBenchCheck(folder.ok(), folder.error().c_str());
    const std::string root = folder.Folder() + "/查询/模板/";
    {
        CTaskLoading loader;
        DesignBenchCheck(loader.LoadTask(folder.TaskPath().c_str(), QueryTest::QueryTaskFolder::DB_NAME), "LoadTask");
        const std::vector<CTable*>& tables = loader.GetTables();
        Query::STSCALARS scalars;
        scalars.scalars = {"FM[DWDM]", "FM[DWMC]"};
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 2; ++c)
                scalars.scalars.push_back("T01[" + tables[1]->GetCellDBFieldName(r, c) + "]");
        std::unique_ptr<CTable> table = Query::BuildIndicatorTable(scalars, tables, false, true, nullptr);
        table->SetTableID("Q1");
        table->SetTableName("十指标");
        Properties settings;
        settings.SetInt("QueryKind", 2);
        DesignBenchCheck(Query::WriteTemplateFile((root + "十指标.template").c_str(), {table.get()}, &settings,
                                                  nullptr, nullptr),
                         "WriteTemplateFile");
        std::filesystem::create_directories(root + "许多");
        for (int i = 0; i < kTemplates; ++i)
            DesignBenchCheck(Query::WriteTemplateFile((root + "许多/模板" + std::to_string(i) + ".template").c_str(),
                                                      {table.get()}, &settings, nullptr, nullptr),
                             "WriteTemplateFile");
    }

    DesignBenchHost host;
    g_pQueryParam->SetHost(&host);
    Query::CQueryDesignDoc doc;
    DesignBenchCheck(doc.OnOpenDocument(folder.TaskPath().c_str(), QueryTest::QueryTaskFolder::DB_NAME), "open");
    doc.Activate();
    std::vector<ITreeNodeBuilder::Node*> nodes;
    doc.GetTemplateTree()->GetAllNodes(nodes);
    ITreeNodeBuilder::Node* ten = nullptr;
    std::vector<ITreeNodeBuilder::Node*> many;
    for (auto* node : nodes) {
        if (node->name == "十指标")
            ten = node;
        else if (node->properties.GetBool("file", false))
            many.push_back(node);
    }
    DesignBenchCheck(ten && many.size() == static_cast<std::size_t>(kTemplates), "the templates");
    doc.SelectTemplate(ten);
    CTaskLoading* loader = doc.GetTaskLoading();

    std::size_t ourRows = 0, directRows = 0;
    // The result tables' cells, kept by the untimed run that checks them.
    bool keepTexts = false;
    std::string ourTexts, directTexts;
    auto ours = [&] {
        doc.OnQuery();
        DesignBenchCheck(host.doc && host.doc->GetTableCount() == 1, "run");
        ourRows = static_cast<std::size_t>(host.doc->GetTable(0)->GetRowCount());
        if (keepTexts)
            ourTexts = TableTexts(*host.doc->GetTable(0));
        host.doc.reset();
    };
    auto direct = [&] {
        std::vector<CTable*> tasks = loader->GetTables();
        CCompileTemplate compiler(tasks);
        std::vector<CTable*> compiled;
        std::set<std::string> keys;
        (void)compiler.Compile(doc.GetTables(), 2, compiled, keys);
        CExecuteQuery executor(tasks, loader->GetUnitManager(), loader->GetDataSource(), loader->GetScriptEngine());
        Properties settings = *doc.GetConfig();
        std::vector<std::string> units;
        std::vector<CTable*> results =
            executor.Execute(compiled, "", loader->GetTaskScript(), keys, settings, &units);
        directRows = results.empty() ? 0 : static_cast<std::size_t>(results[0]->GetRowCount());
        if (keepTexts && !results.empty())
            directTexts = TableTexts(*results[0]);
        for (CTable* table : compiled)
            delete table;
        for (CTable* table : results)
            delete table;
    };
    // Both must show the same result.
    keepTexts = true;
    ours();
    direct();
    keepTexts = false;
    BenchStats::CheckSame("query_design_bench", "the result tables", ourTexts, directTexts);
    if (ourRows < 2)
        BenchStats::Stop("query_design_bench", "the query found no unit");
    BenchStats::Pairs pairs;
    for (int round = 0; round < kRounds; ++round) {
        BenchStats::Times a, b;
        if (round % 2 == 0) {
            const auto t0 = BenchStats::Now();
            ours();
            const auto t1 = BenchStats::Now();
            direct();
            const auto t2 = BenchStats::Now();
            a = t1 - t0;
            b = t2 - t1;
        } else {
            const auto t0 = BenchStats::Now();
            direct();
            const auto t1 = BenchStats::Now();
            ours();
            const auto t2 = BenchStats::Now();
            b = t1 - t0;
            a = t2 - t1;
        }
        pairs.Add(a, b);
        BenchStats::CheckSame("query_design_bench", "the result rows", static_cast<double>(ourRows),
                              static_cast<double>(directRows));
        std::printf("round %d: 40494 %.3f s CPU, Compile+Execute %.3f s CPU (%zu / %zu rows)\n", round, a.cpu, b.cpu,
                    ourRows, directRows);
    }
    pairs.Print("40494 / Compile+Execute", "at most 1.05");

    // The first selection of each template reads its book; the reference
    // reads the same books into a plain document.
    const auto s0 = BenchStats::Now();
    for (auto* node : many)
        doc.SelectTemplate(node);
    const auto s1 = BenchStats::Now();
    for (auto* node : many) {
        Query::CQueryDoc plain;
        DesignBenchCheck(plain.Read(node->properties.GetString("path", "").c_str()), "Read");
        for (CTable* table : plain.GetTables())
            delete table;
    }
    const auto s2 = BenchStats::Now();
    const BenchStats::Times select = s1 - s0, read = s2 - s1;
    std::printf("first selection of %d templates: %.3f s CPU; reading them: %.3f s CPU; ratio %.2f\n", kTemplates,
                select.cpu, read.cpu, read.cpu > 0 ? select.cpu / read.cpu : 0.0);
    g_pQueryParam->SetHost(nullptr);
    return 0;
}
