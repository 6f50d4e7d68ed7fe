// A query run end to end over a task folder of the demo's shape: the task
// loaded by the query's own loader, its templates compiled and executed
// through the report engine over all or chosen units of the current period.

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "query/CompileTemplate.h"
#include "query/ExecuteQuery.h"
#include "query/QueryParam.h"
#include "query/TaskLoading.h"
#include "query/tests/QueryTaskFolder.h"
#include "query/tests/QueryTestTables.h"
#include "report/unit/IUnitManager.h"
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
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A number as "%g" ("390.000000" as "390"), any other text as it is.
std::string Shown(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end)
        return text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The progress window of a run needs an application; it goes at the end,
// with what the toolkit's fonts hold.
class QueryRunApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "query_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

[[maybe_unused]] ::testing::Environment* const g_queryRunApp =
    ::testing::AddGlobalTestEnvironment(new QueryRunApp);

class QueryRunTest : public ::testing::Test {
protected:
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
        // The first formula column holds text, the others numbers.
        for (size_t c = 0; c < formulas.size(); ++c) {
            const int col = static_cast<int>(c) + 1;
            table->GetCell(0, col).SetText("标题");
            CCell& cell = table->GetCell(1, col);
            if (c == 0) {
                Properties style;
                style.SetString("a", "text");
                cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), style, nullptr));
            }
            cell.SetText(formulas[c]);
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
                line += " " + Shown(result->GetCellValue(r, c));
            rows.push_back(line);
        }
        return rows;
    }

    QueryTest::QueryTaskFolder folder;
    CTaskLoading loader;
};

TEST_F(QueryRunTest, LoadingFillsTheEnvironmentAndOpensOnce)
{
    const std::vector<std::string> before = Listing(folder.Folder());
    EXPECT_FALSE(loader.LoadAllTableData("110000"));  // nothing open yet
    {
        CTaskLoading early;
        EXPECT_FALSE(early.LoadAllTableData("110000"));
        EXPECT_FALSE(early.OpenDatabase());  // no task loaded
        // A database name never leads out of the task folder.
        for (const char* name : {"../DB", "", "a/b"}) {
            ASSERT_TRUE(early.LoadTask(folder.TaskPath().c_str(), name));
            EXPECT_FALSE(early.OpenDatabase()) << name;
        }
    }
    ASSERT_TRUE(loader.LoadTask(folder.TaskPath().c_str(), QueryTest::QueryTaskFolder::DB_NAME));
    const std::string root = g_pQueryParam->GetRootDir();
    EXPECT_EQ(root, folder.Folder() + "/查询/模板/");
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(g_pQueryParam->GetTables(), loader.GetTables());
    ASSERT_EQ(loader.GetTables().size(), 3u);
    EXPECT_NE(g_pQueryParam->GetDictFactory(), nullptr);
    EXPECT_EQ(g_pQueryParam->GetCurTaskTime(), loader.GetCurTaskTime());
    EXPECT_EQ(loader.GetCurTaskTime()->toString(), folder.CurrentPeriod()->toString());
    EXPECT_EQ(g_pQueryParam->GetUnitManager(), nullptr);  // made when the database opens
    EXPECT_FALSE(loader.IsDBOpened());

    ASSERT_TRUE(loader.OpenDatabase());
    IUnitManager* units = loader.GetUnitManager();
    ASSERT_TRUE(loader.OpenDatabase());  // already open: nothing is made again
    EXPECT_EQ(loader.GetUnitManager(), units);
    EXPECT_EQ(g_pQueryParam->GetUnitManager(), units);
    ASSERT_TRUE(loader.LoadAllTableData("110000"));
    CTable* balance = loader.GetTables()[1];
    EXPECT_EQ(std::atof(balance->GetCellValue(4, 2).c_str()), 180);

    // Another period, then the current one handed in again.
    loader.SwitchTaskTime(folder.OtherPeriod().release());
    EXPECT_TRUE(loader.IsDBOpened());
    EXPECT_EQ(g_pQueryParam->GetCurTaskTime(), loader.GetCurTaskTime());
    ASSERT_TRUE(loader.LoadAllTableData("110000"));
    EXPECT_EQ(std::atof(balance->GetCellValue(4, 2).c_str()), 1180);
    CTaskTime* current = loader.GetCurTaskTime();
    loader.SwitchTaskTime(current);
    EXPECT_EQ(loader.GetCurTaskTime(), current);
    EXPECT_TRUE(loader.IsDBOpened());
    EXPECT_TRUE(loader.ClearAllTableData());
    EXPECT_TRUE(loader.CloseDatabase());
    EXPECT_FALSE(loader.LoadAllTableData("110000"));

    // Only the two query folders were added.
    std::vector<std::string> expected = before;
    expected.push_back("查询");
    expected.push_back("查询/模板");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(folder.Folder()), expected);

    // A loader that goes leaves nothing of its own in the environment.
    CTaskLoading moved(std::move(loader));
    EXPECT_EQ(g_pQueryParam->GetTables(), moved.GetTables());
    moved = CTaskLoading();
    EXPECT_TRUE(g_pQueryParam->GetTables().empty());
    EXPECT_EQ(g_pQueryParam->GetTaskInfo(), nullptr);
    EXPECT_EQ(g_pQueryParam->GetFhDatabase(), nullptr);
    EXPECT_EQ(g_pQueryParam->GetCurTaskTime(), nullptr);
    EXPECT_EQ(g_pQueryParam->GetTaskTimeManager(), nullptr);
    EXPECT_EQ(g_pQueryParam->GetDictFactory(), nullptr);
    EXPECT_EQ(g_pQueryParam->GetBusinessFactory(), nullptr);
    EXPECT_EQ(g_pQueryParam->GetUnitManager(), nullptr);
}

TEST_F(QueryRunTest, ATaskWithoutTablesOpensNothing)
{
    const std::string book = ZkTest::ReadFile(folder.dir / "demo.TSK");
    ASSERT_FALSE(book.empty());
    std::string flipped = book;
    flipped[flipped.find("<Table") + 1] ^= 0x01;  // "<Uable" ... "</Table>"
    const struct {
        const char* name;
        const char* taskFile;  // null: the fixture's
        std::string book;      // empty: no book at all
    } cases[] = {
        {"no book", nullptr, ""},
        {"truncated book", nullptr, book.substr(0, book.size() / 2)},
        {"flipped book", nullptr, flipped},
        {"damaged task file", "\xff\xfe\x01=\n\\", ""},
    };
    for (const auto& c : cases) {
        ZkTest::TempDir task;
        ZkTest::WriteFile(task / "plan.kvt",
            c.taskFile ? std::string(c.taskFile) : ZkTest::ReadFile(folder.dir / "demo.kvt"));
        if (!c.book.empty())
            ZkTest::WriteFile(task / "plan.tsk", c.book);
        const std::vector<std::string> before = Listing(task.path.string());
        CTaskLoading plan;
        ASSERT_TRUE(plan.LoadTask((task / "plan.kvt").c_str(), "DB")) << c.name;
        EXPECT_TRUE(plan.GetTables().empty()) << c.name;
        EXPECT_FALSE(plan.OpenDatabase()) << c.name;
        EXPECT_FALSE(plan.LoadAllTableData("110000")) << c.name;
        std::vector<std::string> expected = before;
        expected.push_back("查询");
        expected.push_back("查询/模板");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listing(task.path.string()), expected) << c.name;
    }
}

TEST_F(QueryRunTest, ConditionsHoldForTheUnitsTheyShould)
{
    Open();
    std::vector<CTable*> tables = loader.GetTables();
    CCompileTemplate compiler(tables);
    const struct {
        const char* condition;
        const char* unit;
        const char* verdict;
    } cases[] = {
        {"(t01[4,2]>150)and (t01[1,2]>=0)", "110000", "true"},
        {"(t01[4,2]>150)and (t01[1,2]>=0)", "120000", "false"},
        {"fm[dwmc] = \"{a\"", "120000", "true"},  // a "{" inside the text constant
        {"fm[dwmc] = \"{a\"", "110000", "false"},
        {"", "120000", ""},  // no condition: nothing to run
    };
    for (const auto& c : cases) {
        std::string script = c.condition;
        ASSERT_TRUE(compiler.CompileLogicExpr(script));
        if (!*c.condition) {
            EXPECT_EQ(script, "");
            continue;
        }
        EXPECT_EQ(script.rfind("bFlag = false;\nif(", 0), 0u) << script;
        (void)loader.GetDataSource()->LoadUnit(c.unit);
        std::string result;
        ASSERT_TRUE(loader.GetScriptEngine()->Eval(
            "condition", CScriptEngine::PredealScript(script.c_str()).c_str(), result))
            << script;
        EXPECT_EQ(result, c.verdict) << c.condition << " for " << c.unit;
    }
}

TEST_F(QueryRunTest, TranscriptionsRunOverAllOrChosenUnits)
{
    Open();
    const std::vector<std::string> all{"100009 总部 390", "110000 北京分公司 180", "120000 {a 110",
        "130000 上海分公司 100"};
    EXPECT_EQ(Run({"fm[dwmc]", "t01[4,2]"}), all);
    std::vector<std::string> chosen{"130000", "110000"};
    // The report engine orders its records by their unit cells.
    EXPECT_EQ(Run({"fm[dwmc]", "t01[4,2]"}, "", &chosen),
        (std::vector<std::string>{"110000 北京分公司 180", "130000 上海分公司 100"}));
    std::vector<std::string> none;  // empty: every unit
    EXPECT_EQ(Run({"fm[dwmc]", "t01[4,2]"}, "", &none), all);
    EXPECT_EQ(Run({"fm[dwmc]", "t01[4,2]"}, "t01[4,2]>150"),
        (std::vector<std::string>{"100009 总部 390", "110000 北京分公司 180"}));
    // Codes that name no unit load nothing and break nothing.
    std::vector<std::string> unknown{"单位甲", "99999999999"};
    EXPECT_LE(Run({"fm[dwmc]", "t01[4,2]"}, "", &unknown).size(), 2u);
}

TEST_F(QueryRunTest, FloatFormulasGiveOneRecordPerFloatRow)
{
    Open();
    const std::vector<std::string> rows{"100009  0", "110000 张三 5000", "110000 李四 4800", "120000  0",
        "130000  0"};
    EXPECT_EQ(Run({"flt(t03[1,1])", "flt(t03[1,3])"}), rows);
    EXPECT_EQ(Run({"flt(t03[1,1])", "flt(t03[1,3])"}, "flt(t03[1,3])>4900"),
        (std::vector<std::string>{"110000 张三 5000"}));
    // Compiled while a unit with float rows is loaded: the same keys.
    ASSERT_TRUE(loader.LoadAllTableData("110000"));
    EXPECT_EQ(Run({"flt(t03[xm])", "flt(t03[ygz])"}), rows);
}

// A condition of one test repeated: long conditions filter as short ones,
// across the size at which the compiler once gave up (about 38 KB, two
// thousand tests) and so let every unit through.
TEST_F(QueryRunTest, LongConditionsFilterAsShortOnes)
{
    Open();
    const std::vector<std::string> filtered{"100009 总部 390", "110000 北京分公司 180"};
    for (const std::size_t kb : {20u, 37u, 38u, 40u, 60u, 100u}) {
        std::string condition = "(t01[4,2]>150)";
        while (condition.size() < kb * 1024)
            condition += " and (t01[4,2]>150)";
        EXPECT_EQ(Run({"fm[dwmc]", "t01[4,2]"}, condition), filtered) << kb << " KB";
    }
    // Alternatives alike: "or" of a test no unit passes and one of the two.
    std::string either = "(t01[4,2]>100000)";
    while (either.size() < 100 * 1024)
        either += " or (t01[4,2]>100000)";
    either += " or (t01[4,2]>150)";
    EXPECT_EQ(Run({"fm[dwmc]", "t01[4,2]"}, either), filtered);
}

// The float tables of a set of keys, as the executor parses them.
class ParsingExecutor : public CExecuteQuery {
public:
    using CExecuteQuery::CExecuteQuery;
    using CExecuteQuery::ParseFloatTables;
};

TEST(QueryFloatKeys, KeysNameTablesAndRowsOnce)
{
    auto t1 = QueryTest::MakeFloatTable("T1", 4);
    auto t01 = QueryTest::MakeTable("T01", 2, 2);
    auto t2 = QueryTest::MakeFloatTable("T2", 2);
    std::vector<CTable*> tables{t01.get(), t2.get(), t1.get()};
    ParsingExecutor executor(tables, nullptr, nullptr, nullptr);
    std::list<CTable*> floatTables;
    std::map<CTable*, std::vector<int>> floatRows;
    executor.ParseFloatTables({"t1|5", "t1|3", "T1|5", "|3", "t1|", "t1|abc", "|", "t1|99999999999", "t1|5x",
                                  "t9|1", "t2|7", "t1|0"},
        floatTables, floatRows);
    // In the executor's table order.
    EXPECT_EQ(floatTables, (std::list<CTable*>{t2.get(), t1.get()}));
    EXPECT_EQ(floatRows[t1.get()], (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(floatRows[t2.get()], (std::vector<int>{7}));
    EXPECT_EQ(floatRows.size(), 2u);
}

TEST(QueryEnvironment, StartsEmptyAndHandsOutCopies)
{
    CQueryParam env;
    EXPECT_EQ(env.GetRootDir(), "");
    EXPECT_TRUE(env.GetTables().empty());
    EXPECT_EQ(env.GetDictFactory(), nullptr);
    EXPECT_EQ(env.GetUnitManager(), nullptr);
    EXPECT_EQ(env.GetBusinessFactory(), nullptr);
    EXPECT_EQ(env.GetFhDatabase(), nullptr);
    EXPECT_EQ(env.GetCurTaskTime(), nullptr);
    EXPECT_EQ(env.GetTaskTimeManager(), nullptr);
    EXPECT_EQ(env.GetCommandBars(), nullptr);
    EXPECT_EQ(env.GetTaskInfo(), nullptr);
    EXPECT_EQ(env.GetTaskPath(), "");
    EXPECT_EQ(env.GetDBName(), "");
    CTaskScript suite;
    suite.setCommonScript("x");
    env.GetScript(&suite);
    EXPECT_EQ(suite.getCommonScript(), "");

    auto table = QueryTest::MakeTable("T01", 1, 1);
    env.SetTables({table.get()});
    std::vector<CTable*> copy = env.GetTables();
    copy.push_back(nullptr);
    EXPECT_EQ(env.GetTables().size(), 1u);
    suite.setCommonScript("common");
    env.SetScript(&suite);
    env.SetTaskPath("/a/b.kvt");
    const CQueryParam other = env;
    CTaskScript back;
    CQueryParam(other).GetScript(&back);
    EXPECT_EQ(back.getCommonScript(), "common");
    EXPECT_EQ(other.GetTables(), env.GetTables());
    EXPECT_NE(g_pQueryParam, nullptr);
}

} // namespace
