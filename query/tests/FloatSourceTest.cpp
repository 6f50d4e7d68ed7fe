// The record sources of a query run over a script engine of their own: one
// record per unit, and one per float row with the float-row objects held
// through garbage collections and gone cleanly with their source.

#include <gtest/gtest.h>

#include <jsapi.h>
#include <js/GCAPI.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "query/ScriptFloatReportDataSource.h"
#include "query/ScriptReportDataSource.h"
#include "report/factory/ScriptDataSource.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "script/ScriptProxy.h"
#include "script/ScriptTable.h"
#include "table/tests/TableTestSupport.h"

namespace {

// Counts the units it is asked to load; the tables keep their model's rows.
class RecordingDataSource : public CScriptDataSource {
public:
    void Init(const std::vector<CTable*>&, CBusinessFactory*, CFhDatabase*, CurrencyConfiguration*,
        const Properties&, const CTaskTime*) override
    {
    }
    const std::string& GetUnit() const override { return m_unit; }
    CTaskTime* GetTaskTime() const override { return nullptr; }
    void SetUnit(const char* unit) override { m_unit = unit; }
    int LoadUnit(const char* unit) override
    {
        m_unit = unit;
        loaded.push_back(unit);
        return 1;
    }
    void LoadData(CTable*, const CTaskTime*) override {}
    int Update() override { return 1; }
    void Close() override {}

    std::vector<std::string> loaded;

private:
    std::string m_unit;
};

std::vector<std::string> g_sourceReports;

void RecordSourceReport(JSContext*, const char* message, const ScriptErrorReport*)
{
    g_sourceReports.push_back(message ? message : "");
}

// T1 with float templates at physical rows 1 and 3 (logical 2 and 4); the
// first has three float rows, the second none.
class FloatSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sourceReports.clear();
        CScriptEngine::SetErrorReporter(&RecordSourceReport);
        ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
        t1->SetFloatTemplateRow(1, true);
        t1->SetFloatTemplateRow(3, true);
        t1->CreateRefTable();
        model = std::make_unique<TableTest::FloatModel>(*t1, std::map<int, int>{{1, 3}, {3, 0}});
        t1->SetTableModel(model.get());
        auto* native = new CScriptTable(t1.get());
        JSObject* obj = native->newJSObject(engine.GetContext(), engine.GetGlobalJsObject(), "t1");
        ASSERT_NE(obj, nullptr);
        CScriptProxy::pushObject(engine.GetContext(), obj, native);
    }
    void TearDown() override { CScriptEngine::SetErrorReporter(nullptr); }

    std::string Eval(const char* text)
    {
        std::string result;
        return engine.Eval("test.js", text, result) ? result : std::string("<failed>");
    }

    void CollectGarbage()
    {
        JS::PrepareForFullGC(engine.GetContext());
        JS::NonIncrementalGC(engine.GetContext(), JS::GCOptions::Shrink, JS::GCReason::API);
    }

    std::unique_ptr<CTable> t1 = TableTest::MakeTable(5, 2);
    std::unique_ptr<TableTest::FloatModel> model;
    std::unique_ptr<CTable> unbound = TableTest::MakeTable(2, 2);  // no script object
    CScriptEngine engine;
    RecordingDataSource data;
};

TEST_F(FloatSourceTest, UnitRecordsLoadEachUnitOnce)
{
    const std::vector<std::string> units{"100009", "110000"};
    ScriptReportDataSource source(&data, &units);
    EXPECT_EQ(source.GetRecordCount(), 2);
    EXPECT_EQ(source.Next(), 1);
    EXPECT_EQ(source.Next(), 1);
    EXPECT_EQ(source.Next(), 0);
    EXPECT_EQ(source.Next(), 0);
    EXPECT_EQ(data.loaded, units);

    ScriptReportDataSource empty(&data, nullptr);
    EXPECT_EQ(empty.GetRecordCount(), 0);
    EXPECT_EQ(empty.Next(), 0);
}

TEST_F(FloatSourceTest, EachRecordPointsExactlyOneRegionAtItsRow)
{
    const std::vector<std::string> units{"100009", "110000"};
    const std::list<CTable*> tables{unbound.get(), t1.get()};
    std::vector<std::string> seen;
    {
        ScriptFloatReportDataSource source(&engine, &data, &units, &tables, nullptr);
        EXPECT_EQ(source.GetFloatRowObjectCount(), 2u);  // the table without a script object is passed over
        EXPECT_EQ(source.GetRecordCount(), 2);
        EXPECT_EQ(Eval("String(getqueryfloatrow())"), "null");
        while (source.Next()) {
            CollectGarbage();  // the held float-row objects survive it
            seen.push_back(Eval("var f = getqueryfloatrow(); t1.getfloatrow(2).row + ',' + "
                                "t1.getfloatrow(4).row + ',' + f.row + ',' + (f === t1.getfloatrow(2))"));
        }
        EXPECT_EQ(Eval("String(getqueryfloatrow())"), "null");
        EXPECT_EQ(Eval("typeof __queryScriptFloatSource"), "number");
    }
    const std::vector<std::string> perUnit{"1,-1,1,true", "2,-1,2,true", "3,-1,3,true", "-1,1,1,false"};
    std::vector<std::string> expected = perUnit;
    expected.insert(expected.end(), perUnit.begin(), perUnit.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(data.loaded, units);  // a unit is loaded once, before its first record
    EXPECT_TRUE(g_sourceReports.empty());

    // The source is gone: its property with it, and the function fails.
    EXPECT_EQ(Eval("typeof __queryScriptFloatSource"), "undefined");
    EXPECT_EQ(Eval("getqueryfloatrow()"), "<failed>");
    ASSERT_EQ(g_sourceReports.size(), 1u);
    EXPECT_NE(g_sourceReports[0].find("查询数据源不存在。"), std::string::npos) << g_sourceReports[0];
    // A forged handle names no live source either.
    EXPECT_EQ(Eval("var __queryScriptFloatSource = 1; try { getqueryfloatrow(); 'no' } catch (e) { 'failed' }"),
        "failed");
}

TEST_F(FloatSourceTest, ListedRegionsOnlyAndNoRecordsWithoutObjects)
{
    const std::vector<std::string> units{"100009"};
    const std::list<CTable*> tables{t1.get()};
    const std::map<CTable*, std::vector<int>> rows{{t1.get(), {4}}};
    ScriptFloatReportDataSource second(&engine, &data, &units, &tables, &rows);
    EXPECT_EQ(second.GetFloatRowObjectCount(), 1u);
    EXPECT_EQ(second.Next(), 1);  // the empty region gives one record
    EXPECT_EQ(Eval("t1.getfloatrow(4).row"), "1");
    EXPECT_EQ(second.Next(), 0);

    // Regions that do not resolve: no records whatever the units.
    const std::list<CTable*> none{unbound.get()};
    const std::map<CTable*, std::vector<int>> bad{{t1.get(), {3, 99}}};
    const std::vector<std::string> many{"a", "b", "c"};
    ScriptFloatReportDataSource nothing(&engine, &data, &many, &none, nullptr);
    EXPECT_EQ(nothing.Next(), 0);
    ScriptFloatReportDataSource badRows(&engine, &data, &many, &tables, &bad);
    EXPECT_EQ(badRows.GetFloatRowObjectCount(), 0u);
    EXPECT_EQ(badRows.Next(), 0);
}

TEST_F(FloatSourceTest, AHugeRegionIsSteppedThroughOnce)
{
    constexpr int kRows = 100000;
    model = std::make_unique<TableTest::FloatModel>(*t1, std::map<int, int>{{1, kRows}, {3, 0}});
    t1->SetTableModel(model.get());
    const std::vector<std::string> units{"100009"};
    const std::list<CTable*> tables{t1.get()};
    const std::map<CTable*, std::vector<int>> rows{{t1.get(), {2}}};
    ScriptFloatReportDataSource source(&engine, &data, &units, &tables, &rows);
    int records = 0;
    while (source.Next())
        ++records;
    EXPECT_EQ(records, kRows);
    EXPECT_EQ(Eval("t1.getfloatrow(2).row"), "-1");
}

} // namespace
