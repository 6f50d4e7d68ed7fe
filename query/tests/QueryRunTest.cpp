// A query run end to end over a task folder of the demo's shape: the task
// loaded by the query's own loader, its templates compiled and executed
// through the report engine over all or chosen units of the current period.

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "query/CompileTemplate.h"
#include "query/ExecuteQuery.h"
#include "query/QueryParam.h"
#include "query/TaskLoading.h"
#include "query/tests/QueryTaskFolder.h"
#include "report/factory/ScriptDataSource.h"
#include "report/tasktime/TaskTime.h"
#include "script/ScriptEngine.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

namespace fs = std::filesystem;

struct OwnedTables {
    std::vector<CTable*> tables;
    ~OwnedTables()
    {
        for (CTable* table : tables)
            delete table;
    }
};

// Every entry below the folder, relative, sorted.
[[maybe_unused]] std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class QueryRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "query_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }

    void SetUp() override { ASSERT_TRUE(folder.ok()) << folder.error(); }

    void Open()
    {
        ASSERT_TRUE(loader.LoadTask(folder.TaskPath().c_str(), QueryTest::QueryTaskFolder::DB_NAME));
        ASSERT_TRUE(loader.OpenDatabase());
    }

    // A horizontal transcription template: a heading row, then the row of
    // formulas from column 1 on.
    std::unique_ptr<CTable> Horizontal(const std::vector<const char*>& formulas)
    {
        auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "Q1", "查询");
        table->OnNewTable(2, static_cast<int>(formulas.size()) + 1, 0, 0);
        for (size_t c = 0; c < formulas.size(); ++c) {
            table->GetCell(0, static_cast<int>(c) + 1).SetText("标题");
            table->GetCell(1, static_cast<int>(c) + 1).SetText(formulas[c]);
        }
        table->SetEmptyRow(0);
        table->CreateRefTable();
        return table;
    }

    // The result's data rows as "unit value value ..." (the texts of the
    // unit column and of the formula columns), marker columns left out.
    std::vector<std::string> Run(const std::vector<const char*>& formulas, const std::string& condition = "",
        std::vector<std::string>* units = nullptr)
    {
        std::vector<CTable*> tables = loader.GetTables();
        CCompileTemplate compiler(tables);
        auto tmpl = Horizontal(formulas);
        OwnedTables compiled, results;
        std::set<std::string> keys;
        EXPECT_TRUE(compiler.Compile({tmpl.get()}, 2, compiled.tables, keys));
        std::string script = condition;
        compiler.CompileLogicExpr(script);
        CExecuteQuery executor(tables, loader.GetUnitManager(), loader.GetDataSource(), loader.GetScriptEngine());
        Properties settings;
        results.tables =
            executor.Execute(compiled.tables, script.c_str(), loader.GetTaskScript(), keys, settings, units);
        EXPECT_EQ(results.tables.size(), 1u);
        std::vector<std::string> rows;
        if (results.tables.empty())
            return rows;
        CTable* result = results.tables.front();
        const int columns = result->GetColumnCount();
        const int first = columns - static_cast<int>(formulas.size());
        for (int r = 1; r < result->GetRowCount(); ++r) {
            std::string line = result->GetCellValue(r, 0);
            for (int c = first; c < columns; ++c)
                line += " " + result->GetCellValue(r, c);
            rows.push_back(line);
        }
        return rows;
    }

    QueryTest::QueryTaskFolder folder;
    CTaskLoading loader;
};

TEST_F(QueryRunTest, DumpForNow)
{
    Open();
    for (const auto& row : Run({"fm[dwmc]", "t01[4,2]"}))
        std::printf("[%s]\n", row.c_str());
    for (const auto& row : Run({"flt(t03[1,1])", "flt(t03[1,3])"}))
        std::printf("[%s]\n", row.c_str());
}

} // namespace
