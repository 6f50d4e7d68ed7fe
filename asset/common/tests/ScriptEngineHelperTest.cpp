// The script helper of asset tables on the real engine: the order of the
// calculation scripts, audit results, the equip object, helpers sharing one
// factory and the error reporter of runs.

#include <stdlib.h>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "asset/common/AppManager.h"
#include "asset/common/ScriptEngineHelper.h"
#include "asset/common/ScriptObjectEquip.h"
#include "asset/common/TableScriptEngineFactory.h"
// gettopunit asks the database for the top unit: without a server the
// refused connects leave the client library's handles behind.
#include "asset/commonlib/tests/MysqlConnectLeakSuppression.h"
#include "platform/testsupport/TestSupport.h"
#include "script/AuditResult.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// Global because the engine takes the reporter as a plain function, which cannot carry a fixture
// along. SetUp empties it for each test.
std::vector<std::string> g_reported;

void RecordReport(JSContext*, const char* message, const ScriptErrorReport*)
{
    g_reported.push_back(message ? message : "");
}

// Builds a form of one row with a named, stored cell per field: {"mc", "yz", "jz"} puts yz in cell
// (0, 1). Scripts then reach the cells by these names.
std::unique_ptr<CTable> MakeTable(const char* id, std::initializer_list<const char*> fields)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id, id);
    table->OnNewTable(1, static_cast<int>(fields.size()), 0, 0);
    int col = 0;
    for (const char* field : fields) {
        CCell& cell = table->GetCell(0, col++);
        cell.SetName(field);
        cell.SetAttribute(CCell::ATTR_STORE, true);
    }
    return table;
}

// Derives a new style from the one the cell has and adds the two keys, so the rest of its style is
// kept.
void SetKind(CTable& table, int row, int col, const char* kind, int decimals)
{
    Properties keys;
    keys.SetString("a", kind);
    keys.SetInt("d", decimals);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
}

class ScriptEngineHelperTest : public ::testing::Test {
protected:
    // The home directory and its properties file must be in place before Init reads them. The
    // scripts record their runs in the global array "order", which the common script creates anew
    // with each preparation of the engine.
    void SetUp() override
    {
        ASSERT_NE(JSScriptRuntime::GetInstance(), nullptr);
        ::setenv("QUARNE_HOME", home.path.c_str(), 1);
        std::filesystem::create_directories(home.path / "config");
        // The module name decides what the scripts' global object is called; here it becomes
        // "equip".
        ZkTest::WriteFile(home / "config/equip.properties", "moduleName=Equip\r\n");
        CAppManager::GetInstance()->Init("equip.properties", 0);
        t1 = MakeTable("T1", {"mc", "yz", "jz"});
        t2 = MakeTable("T2", {"a"});
        tables = {t1.get(), t2.get()};
        suite.setCommonScript("var order = [];");
        // The suite gets one ID in capitals and one in small letters, while the tables are T1 and
        // T2: IDs match regardless of case. A null ID stands for the cross-table script.
        suite.setCalcScript("T1", "order.push('t1');");
        suite.setCalcScript("t2", "order.push('t2');");
        suite.setCalcScript(nullptr, "order.push('calc');");
        g_reported.clear();
        CScriptEngine::SetErrorReporter(RecordReport);
    }
    void TearDown() override
    {
        // The reporter is static to the engine class, so it has to be reset for tests that follow.
        CScriptEngine::SetErrorReporter(nullptr);
        ::unsetenv("QUARNE_HOME");
    }

    // Runs an expression in the factory's engine and so sees the globals of whichever helper
    // prepared it last. A failure is reported together with the expression.
    std::string Eval(const char* expression)
    {
        std::string value;
        EXPECT_TRUE(factory.GetEngine()->Eval("test", CScriptEngine::PredealScript(expression).c_str(), value))
            << expression;
        return value;
    }

    ZkTest::TempDir home;
    std::unique_ptr<CTable> t1;
    std::unique_ptr<CTable> t2;
    std::vector<CTable*> tables;
    CTaskScript suite;
    // Declared last and so destroyed first, while the tables its scripts refer to still exist.
    TableScriptEngineFactory factory;
};

TEST_F(ScriptEngineHelperTest, RunsTheCalculationsInTheSuitesOrder)
{
    {
        // The inner block ends this helper before the next one prepares the same engine with a new
        // suite order.
        ScriptEngineHelper helper(&factory);
        ASSERT_TRUE(helper.Init(tables, suite));
        helper.RunAllCalcScripts();
        EXPECT_EQ(Eval("order.join()"), "calc,t1,t2") << "without an order: cross-table first, then by ID";
    }
    // "CALC" names the cross-table script. The unknown ID and the empty one are skipped, so the
    // full run gives t2, calc, t1.
    suite.setCalcSequence({"T2", "CALC", "t1", "nosuch", ""});
    ScriptEngineHelper helper(&factory);
    ASSERT_TRUE(helper.Init(tables, suite));
    helper.RunAllCalcScripts();
    // The compiled scripts must survive a garbage collection, since they are run again below.
    factory.GetEngine()->CollectGarbage();
    helper.RunCalcScript("t1");
    // Here, unlike in the sequence, an empty ID runs the cross-table script; the unknown T3 after
    // it runs nothing. That adds t1 and calc to the three entries above.
    helper.RunCalcScript("");
    helper.RunCalcScript("T3");
    EXPECT_EQ(Eval("order.join()"), "t2,calc,t1,t1,calc");
    EXPECT_NE(helper.GetCompiledCalcScript("t2"), nullptr);
    EXPECT_NE(helper.GetCompiledCalcScript(nullptr), nullptr);
    EXPECT_EQ(helper.GetCompiledAuditScript("T1"), nullptr);
}

TEST_F(ScriptEngineHelperTest, CalculatesCellsThroughTheTableObjects)
{
    // Field names act as variables bound to the cells: yz is read as 600, and 600 - 100 is written
    // to jz. The second statement joins an empty top unit, as no server answers, with the type of
    // loginuser.
    suite.setCalcScript("T1", "jz = yz - 100; mc = equip.gettopunit() + '|' + typeof equip.loginuser;");
    SetKind(*t1, 0, 0, "text", 0);
    SetKind(*t1, 0, 2, "numeric", 2);
    t1->SetCellValue(0, 1, "600");
    ScriptEngineHelper helper(&factory);
    ASSERT_TRUE(helper.Init(t1.get(), suite));
    helper.RunCalcScript("T1");
    // Compared as a number, so the decimals shown in the cell's text do not matter.
    EXPECT_DOUBLE_EQ(std::strtod(t1->GetCellValue(0, 2).c_str(), nullptr), 500);
    EXPECT_EQ(t1->GetCellValue(0, 0), "|string");
}

TEST_F(ScriptEngineHelperTest, AuditRunsGiveTheirOwnMessages)
{
    suite.setAuditScript("t1", "ge(yz, jz, '原值不能小于累计折旧');");
    suite.setAuditScript(nullptr, "error('表间');");
    // 1 is less than 2, so the ge check fails and its message becomes the error.
    t1->SetCellValue(0, 1, "1");
    t1->SetCellValue(0, 2, "2");
    ScriptEngineHelper helper(&factory);
    ASSERT_TRUE(helper.Init(tables, suite));
    // The second run must again hold exactly one error: messages of an earlier run are not carried
    // over. The caller owns each result.
    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<CAuditResult> result(helper.RunAuditScript("t1"));
        EXPECT_EQ(result->getTableID(), "T1") << "stamped with the table's own ID";
        ASSERT_EQ(result->getErrors().size(), 1u) << "run " << run;
        EXPECT_EQ(result->getErrors()[0]->m_strMsg, "原值不能小于累计折旧");
        factory.GetEngine()->CollectGarbage();
    }
    // A table without an audit script still gets a result, with its ID and no errors. An ID that
    // matches no table is kept as it was passed.
    std::unique_ptr<CAuditResult> none(helper.RunAuditScript("T2"));
    EXPECT_EQ(none->getTableID(), "T2");
    EXPECT_TRUE(none->getErrors().empty());
    std::unique_ptr<CAuditResult> unknown(helper.RunAuditScript("zz"));
    EXPECT_EQ(unknown->getTableID(), "zz");

    std::vector<CAuditResult*> results;
    // The cross-table result comes first with an empty ID, followed by one per table in order,
    // including T2, which has no script.
    helper.RunAllAuditScrips(results);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0]->getTableID(), "");
    EXPECT_EQ(results[0]->getErrors().size(), 1u);
    EXPECT_EQ(results[1]->getTableID(), "T1");
    EXPECT_EQ(results[2]->getTableID(), "T2");
    for (CAuditResult* result : results)
        delete result;
}

TEST_F(ScriptEngineHelperTest, SetReadOnlyReadsItsFlagAsTheOriginalDid)
{
    struct Case {
        const char* flag;
        bool set;
    };
    // The flag does not follow JavaScript truthiness: 2 and 3 count as not set, while undefined
    // counts as set. Numbers such as 4, -1 and 2.5 do set it.
    const Case cases[] = {{"true", true}, {"false", false}, {"2", false}, {"null", false}, {"2.5", true},
                          {"0", false},   {"4", true},      {"-1", true}, {"'x'", true},  {"undefined", true},
                          {"({})", true}, {"3", false}};
    ScriptEngineHelper helper(&factory);
    ASSERT_TRUE(helper.Init(tables, suite));
    static_cast<void>(Eval("0"));
    for (const Case& c : cases) {
        // Both bits, 4 and 8, start out opposite to the expected result, so a call that did
        // nothing would fail the check.
        t1->GetCell(0, 0).SetRunAttribute(12, !c.set);
        Eval((std::string("equip.setreadonly('t1', 'mc', ") + c.flag + ")").c_str());
        EXPECT_EQ(t1->GetCell(0, 0).GetRunAttribute(4) != 0, c.set) << c.flag;
        EXPECT_EQ(t1->GetCell(0, 0).GetRunAttribute(8) != 0, c.set) << c.flag;
    }
    // Unknown tables and fields change nothing, and the script goes on.
    EXPECT_EQ(Eval("equip.setreadonly('t9', 'mc', true); equip.setreadonly('T1', 'nosuch', true); 7"), "7");
    EXPECT_TRUE(g_reported.empty());
}

TEST_F(ScriptEngineHelperTest, EquipFunctionsCheckTheirArguments)
{
    ScriptEngineHelper helper(&factory);
    ASSERT_TRUE(helper.Init(tables, suite));
    EXPECT_EQ(Eval("equip.gettopunit()"), "");
    std::string value;
    // These go to the engine directly, because the fixture's Eval expects success. Each wrong
    // argument count fails the script and reports the number wanted; assigning to loginuser fails
    // as well, which makes four reports.
    EXPECT_FALSE(factory.GetEngine()->Eval("test", "equip.gettopunit(1)", value));
    EXPECT_FALSE(factory.GetEngine()->Eval("test", "equip.getunitname()", value));
    EXPECT_FALSE(factory.GetEngine()->Eval("test", "equip.setreadonly('t1', 'mc')", value));
    EXPECT_FALSE(factory.GetEngine()->Eval("test", "equip.loginuser = 'x'", value));
    ASSERT_EQ(g_reported.size(), 4u);
    EXPECT_NE(g_reported[0].find("gettopunit'参数应该为0个!"), std::string::npos) << g_reported[0];
    EXPECT_NE(g_reported[1].find("getunitname'参数应该为1个!"), std::string::npos) << g_reported[1];
    EXPECT_NE(g_reported[2].find("setreadonly'参数应该为3个!"), std::string::npos) << g_reported[2];
}

TEST_F(ScriptEngineHelperTest, RunsDropErrorsAndPutTheReporterBack)
{
    // One script compiles but throws when run, the other does not compile at all, so the two kinds
    // of error can be told apart.
    suite.setCalcScript("T1", "throw new Error('boom');");
    suite.setCalcScript("T2", "this is no script");
    ScriptEngineHelper helper(&factory);
    // Init still succeeds: a script that does not compile is left out and its entry stays null.
    ASSERT_TRUE(helper.Init(tables, suite));
    ASSERT_EQ(g_reported.size(), 1u) << "the compile error goes to the reporter of Init";
    EXPECT_EQ(helper.GetCompiledCalcScript("T2"), nullptr);
    g_reported.clear();
    helper.RunAllCalcScripts();
    EXPECT_TRUE(g_reported.empty());
    // The run silences the reporter for its own duration only; the one installed by SetUp must be
    // back afterwards.
    EXPECT_EQ(CScriptEngine::GetErrorReporter(), &RecordReport);
    // The cross-table script ran first and left its entry. T1 threw before adding one, and T2 had
    // nothing to run.
    EXPECT_EQ(Eval("order.join()"), "calc");
}

TEST_F(ScriptEngineHelperTest, HelpersSharingAFactoryEachRunTheirOwnScripts)
{
    CTaskScript other;
    other.setCommonScript("var seen = '';");
    other.setCalcScript("T2", "seen += 'other'; a = 'other';");
    SetKind(*t2, 0, 0, "text", 0);
    auto first = std::make_unique<ScriptEngineHelper>(&factory);
    ASSERT_TRUE(first->Init(t1.get(), suite));
    ScriptEngineHelper second(&factory);
    // Both helpers use one engine, and preparing it for the second replaces the globals and
    // scripts of the first.
    ASSERT_TRUE(second.Init(t2.get(), other));
    // The second preparation destroyed the first one's scripts: the first
    // prepares the engine again for its own table.
    first->RunCalcScript("T1");
    factory.GetEngine()->CollectGarbage();
    // Just one entry: the common script ran again and created a fresh array before the
    // calculation.
    EXPECT_EQ(Eval("order.join()"), "t1");
    second.RunCalcScript("t2");
    EXPECT_EQ(t2->GetCellValue(0, 0), "other");
    // Destroying a helper whose scripts died frees nothing of the engine's.
    second.RunCalcScript("T2");
    // The first helper goes away while the engine is prepared for the second, whose globals and
    // scripts have to stay usable.
    first.reset();
    second.RunCalcScript("T2");
    // Three runs since the second helper's last preparation, before and after the first was
    // destroyed. A new preparation in between would have reset "seen" to an empty text.
    EXPECT_EQ(Eval("seen"), "otherotherother");
}

TEST_F(ScriptEngineHelperTest, EquipObjectIsNamedByTheCategory)
{
    // Without a module name the object has no name and is not defined for scripts.
    ZkTest::WriteFile(home / "config/equip.properties", "");
    CAppManager::GetInstance()->Init("equip.properties", 0);
    EXPECT_EQ(COMMON::CScriptObjectEquip::ObjectName(), "");
    // Binding a table without a helper is enough for the script functions and for that table's
    // object; T2 was not bound and stays undefined.
    ASSERT_TRUE(factory.BindTable(t1.get()));
    EXPECT_EQ(Eval("typeof equip"), "undefined");
    EXPECT_EQ(Eval("typeof t1"), "object");
    EXPECT_EQ(Eval("typeof t2"), "undefined");
    EXPECT_EQ(Eval("typeof loaddict"), "function");
    EXPECT_NE(factory.GetScriptEngine("ZelkorScript"), nullptr);
    // Unlike table IDs, the engine's name is matched with its exact case.
    EXPECT_EQ(factory.GetScriptEngine("zelkorscript"), nullptr);
    EXPECT_EQ(factory.GetRegisteredScriptEngine(), std::list<std::string>({"ZelkorScript"}));
}

}  // namespace
