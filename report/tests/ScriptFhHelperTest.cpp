// The task script engine over a real period database: the suite's formulas
// compiled once and run for the current unit, the "task" object, the table
// objects of other periods, the unit counts of the unit tree and the
// table library's engine factory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageSink.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "report/script/ScriptFhHelper.h"
#include "report/script/ScriptObjectTask.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tests/UnitTaskSupport.h"
#include "script/AuditResult.h"
#include "script/JSScriptRuntime.h"
#include "table/ScriptEngine.h"
#include "table/TableModel.h"
#include "table/xml/TaskScript.h"

namespace {

// Currency settings with a fixed base unit and a display unit that a test can change while the
// engine is running.
class FhScriptCurrency : public CurrencyConfiguration {
public:
    int GetBaseUnit() const override { return 1; }
    int GetDisplayUnit() const override { return m_nDisplay; }
    void SetDisplayUnit(int unit) override { m_nDisplay = unit; }
    int m_nDisplay = 1;
};

// A unit tree of fixed nodes.
class FhScriptTree : public IUnitTreeBuilder {
public:
    // The map owns the nodes, while the child lists hold plain pointers. Add each code only once:
    // a second call would free the first node and leave its parent pointing at it. The parent has
    // to be added before its children.
    Node* Add(const char* code, Node* parent)
    {
        auto& node = m_nodes[code];
        node = std::make_unique<Node>();
        node->code = code;
        if (parent)
            parent->children.push_back(node.get());
        return node.get();
    }
    void Build() override {}
    void GetRootNodes(std::list<Node*>&) override {}
    // An unknown code gives null, which the script function unitcount turns into a count of 0.
    Node* GetNode(const char* code) override
    {
        auto found = m_nodes.find(code);
        return found == m_nodes.end() ? nullptr : found->second.get();
    }
    void GetAllNodes(std::vector<Node*>&) override {}
    void SetSelUnits(std::set<std::string>*) override {}
    int GetBuilderType() override { return 0; }
    void OnUnitChanged(const std::list<std::string>&, const std::list<std::string>&) override {}
    void OnUnitNameChanged(const char*, const char*) override {}

private:
    std::map<std::string, std::unique_ptr<Node>> m_nodes;
};

// The unit task with T1 and T2 made fixed tables of three numeric data rows
// in one data column (head row and column 0, so [r,1] is physical (r, 1)).
class FhScript : public ::testing::Test {
protected:
    FhScript()
    {
        for (CTable* table : {task.t1.get(), t2.get()}) {
            table->OnNewTable(3, 1, 1, 1);
            for (int r = 1; r <= 3; ++r)
                ReportTest::SetCellStyle(*table, r, 1, {{"d", "2"}});
        }
        // Joining the task's list puts T2 into the calls that create and open the database and
        // into the engine's tables.
        task.tables.push_back(t2.get());
        info.setTaskID("TASK1");
        info.setName("月报任务");
    }

    ~FhScript() override
    {
        // The engine goes first because it works on the data source. The tables then let go of
        // their models, since the models vector is destroyed before the tables are and would leave
        // them with dangling pointers.
        helper.reset();
        source.Close();
        for (CTable* table : task.tables)
            table->SetTableModel(nullptr);
    }

    // Writes [1,1] of T1 and T2 for the unit in the period, through a
    // database object of its own (before the task's opens the period).
    void Write(CMonthTaskTime period, const char* unit, double t1, double t2Value)
    {
        CFhDBFDatabase db(task.dir.path.string().c_str(), "DB");
        ASSERT_EQ(db.MakeSureDBCreated(task.tables, &period), 1) << db.GetLastError();
        Properties none;
        ASSERT_EQ(db.OpenDatabase(none, task.tables, &period), 1);
        const std::pair<CTable*, double> values[] = {{task.t1.get(), t1}, {t2.get(), t2Value}};
        for (const auto& [table, value] : values) {
            MnDatabase* file = db.GetTableDatabase(table, &period)->GetMainDatabase();
            // A unit already stored in the period is edited, and a new one is added and given its
            // key. The month cases rely on the edit when they write 200403 a second time for the
            // same unit.
            if (file->Find(unit)) {
                ASSERT_TRUE(file->Edit());
            } else {
                ASSERT_TRUE(file->AddRecord("", unit));
                file->SetKeyFields(unit);
            }
            file->SetFieldValue(file->GetFieldOrderFromName(table->GetCellDBFieldName(1, 1)), value);
            // Row 2 is 2 in every record, so a sum of rows 1 and 2 shows which unit was loaded: 1
            // gives 3 and 5 gives 7.
            file->SetFieldValue(file->GetFieldOrderFromName(table->GetCellDBFieldName(2, 1)), 2.0);
            ASSERT_TRUE(file->Update());
        }
    }

    // Opens the period, binds the task tables to models, starts the data
    // source and the engine on it.
    void Start(CMonthTaskTime period, bool withPeriod = true)
    {
        // Kept as a member because the data source and the engine receive its address. Another
        // call replaces it, so whatever uses the old period has to be shut down before.
        current = std::make_unique<CMonthTaskTime>(period);
        Properties none;
        ASSERT_EQ(task.db->MakeSureDBCreated(task.tables, current.get()), 1);
        ASSERT_EQ(task.db->OpenDatabase(none, task.tables, current.get()), 1);
        task.units = std::make_unique<CDBFUnitManager>(task.cover.get(), task.db.get(), &task.codeDef);
        for (CTable* table : {task.t1.get(), t2.get()}) {
            // The vector owns the models and the tables get plain pointers to them. Growth of the
            // vector moves only the owning pointers, so the addresses held by the tables stay
            // valid.
            models.push_back(factory.CreateTableModel(table, current.get(), task.db.get(), nullptr, none));
            ASSERT_NE(models.back(), nullptr);
            table->SetTableModel(models.back().get());
        }
        source.Init(task.tables, &factory, task.db.get(), nullptr, none, current.get());
        helper = std::make_unique<CScriptFhHelper>(true);
        // The scripts have to be in the suite before this call; a test that changes them later
        // calls it again.
        helper->InitScritpEngine(task.tables, &source, task.units.get(), task.db.get(), nullptr, &info, &suite,
                                 withPeriod ? current.get() : nullptr, &currency, &tree);
        // The audit object is null until the engine has been initialised, so this shows that the
        // start succeeded.
        ASSERT_NE(helper->GetScriptEngine()->GetScriptAudit(), nullptr);
    }

    // Passes the script through PredealScript first, which lets tests use the cell notation of
    // formulas. A failure becomes the text "<failed>", so that tables of cases can expect it like
    // any other result.
    std::string Eval(const char* script)
    {
        std::string result;
        return helper->GetScriptEngine()->Eval("test.js", CScriptEngine::PredealScript(script).c_str(), result)
                   ? result
                   : "<failed>";
    }

    // Text that is no number, an empty cell included, reads as 0.
    double Value(CTable* table, int row) { return std::atof(table->GetCellValue(row, 1).c_str()); }

    ReportTest::UnitTask task;
    std::unique_ptr<CTable> t2 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T2", "表二");
    std::unique_ptr<CMonthTaskTime> current;
    CDBFBusinessFactory factory{task.dir.path.string().c_str()};
    std::vector<std::unique_ptr<ZelkorTable::TableModel>> models;
    CDBFScriptDataSource source;
    FhScriptCurrency currency;
    FhScriptTree tree;
    DfFhTaskInfo info;
    CTaskScript suite;
    RecordingMessageSink sink;
    // Last: the engine's context goes before the data source it uses.
    std::unique_ptr<CScriptFhHelper> helper;
};

TEST_F(FhScript, CalculationsAndAuditsRunForTheCurrentUnit)
{
    Write({2004, 1, 1, 1, 1, 1}, "100001", 1, 10);
    Write({2004, 1, 1, 1, 1, 1}, "100002", 5, 50);
    suite.setCalcScript("T1", "[3,1] = [1,1] + [2,1]");
    // The text after the slashes becomes the message of a failed check. For unit 100001 the check
    // compares 3 with 1 and fails with "x".
    suite.setAuditScript("t1", "[3,1] = [1,1] //x");
    Start({2004, 1, 1, 1, 1, 1});
    ASSERT_EQ(source.LoadUnit("100001"), 1);

    helper->RunCalcScript("T1");
    EXPECT_EQ(Value(task.t1.get(), 3), 3);
    // Stores the calculated 3 before the next LoadUnit replaces the values in the tables. Without
    // it, going back to 100001 would not find the result.
    ASSERT_EQ(source.Update(), 1);
    ASSERT_EQ(source.LoadUnit("100002"), 1);
    helper->RunCalcScript("t1");  // IDs are looked up as the suite keys them
    EXPECT_EQ(Value(task.t1.get(), 3), 7);
    ASSERT_EQ(source.LoadUnit("100001"), 1);
    EXPECT_EQ(Value(task.t1.get(), 3), 3);  // stored by Update

    // The caller owns the returned result. A table without an audit script still gives a result
    // object with its ID and no messages, and a null table gives one with an empty ID.
    std::unique_ptr<CAuditResult> audit(helper->RunAuditScript(task.t1.get()));
    ASSERT_EQ(audit->getErrors().size(), 1u);
    EXPECT_EQ(audit->getErrors()[0]->m_strMsg, "x");
    EXPECT_EQ(audit->getTableID(), "T1");
    std::unique_ptr<CAuditResult> none(helper->RunAuditScript(t2.get()));
    EXPECT_TRUE(none->getErrors().empty() && none->getWarnings().empty());
    EXPECT_EQ(none->getTableID(), "T2");
    std::unique_ptr<CAuditResult> cross(helper->RunAuditScript(nullptr));
    EXPECT_EQ(cross->getTableID(), "");
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(FhScript, TheSequenceRunsItsEntriesAndSkipsTablesWithoutScripts)
{
    Write({2004, 1, 1, 1, 1, 1}, "100001", 1, 10);
    suite.setCalcScript("T2", "[1,1] = 5");
    suite.setCalcScript(nullptr, "t2[2,1] = t2[1,1] * 2");
    suite.setCalcScript("T9", "[1,1] = 1");  // a table the task lacks
    // "CALC" stands for the cross-table script, the one set with a null table ID. Here T2 writes 5
    // first, and the cross-table script then doubles it to 10.
    suite.setCalcSequence({"T2", "CALC", "T9"});
    Start({2004, 1, 1, 1, 1, 1});
    ASSERT_EQ(source.LoadUnit("100001"), 1);
    helper->RunAllCalcScript();
    EXPECT_EQ(Value(t2.get(), 1), 5);
    EXPECT_EQ(Value(t2.get(), 2), 10);  // the cross-table script ran after T2's

    // Without a sequence: the cross-table script, then the tables by ID.
    suite.setCalcSequence({});
    suite.setCalcScript(nullptr, "t2[3,1] = t2[1,1] + 1");
    suite.setCalcScript("T2", "[1,1] = 8");
    // The engine is initialised again so that it takes up the changed scripts and the emptied
    // sequence.
    helper->InitScritpEngine(task.tables, &source, task.units.get(), task.db.get(), nullptr, &info, &suite,
                             current.get(), &currency, &tree);
    // Loading again brings back the stored 10 in [1,1], since the calculated 5 was never passed to
    // Update. The cross-table script must see this 10: running after T2's script it would give 9
    // and not 11.
    ASSERT_EQ(source.LoadUnit("100001"), 1);
    helper->RunAllCalcScript();
    EXPECT_EQ(Value(t2.get(), 1), 8);
    EXPECT_EQ(Value(t2.get(), 3), 11);  // the stored 10 plus one: before T2's script
}

TEST_F(FhScript, BadFormulasAndThrowingScriptsEndInScriptErrors)
{
    Write({2004, 1, 1, 1, 1, 1}, "100001", 1, 10);
    suite.setCalcScript("T1", "[3,1] = = [1,1]");
    suite.setCalcScript("T2", "%script\nthrow 'boom';");
    // The first check compares 10 with 3 and records its message before the script part throws.
    suite.setAuditScript("T2", "[1,1] = 3 //first\n%script\nthrow 'late';");
    Start({2004, 1, 1, 1, 1, 1});
    ASSERT_EQ(source.LoadUnit("100001"), 1);
    helper->RunCalcScript("T1");  // did not compile: nothing runs
    EXPECT_TRUE(sink.Messages().empty());
    helper->RunCalcScript("T2");
    // Exactly one message is expected: the thrown text from T2. The formula of T1 that did not
    // compile added none.
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_NE(sink.Messages()[0].text.find("boom"), std::string::npos) << sink.Messages()[0].text;
    EXPECT_EQ(sink.Messages()[0].type, MB_OK);
    // An audit that throws still gives the messages recorded before.
    std::unique_ptr<CAuditResult> audit(helper->RunAuditScript(t2.get()));
    ASSERT_EQ(audit->getErrors().size(), 1u);
    EXPECT_EQ(audit->getErrors()[0]->m_strMsg, "first");
    EXPECT_EQ(sink.Messages().size(), 2u);

    // The limits of a 32-bit int are accepted as month offsets, and one past the upper limit
    // fails, as do text and a missing argument. In JavaScript typeof also gives "object" for null,
    // so these cases show only that the call did not fail.
    const std::pair<const char*, const char*> cases[] = {
        {"typeof t1.month(2147483647)", "object"},
        {"typeof t1.month(-2147483648)", "object"},
        {"t1.month('x')", "<failed>"},
        {"t1.month()", "<failed>"},
        {"t1.month(2147483648)", "<failed>"},
        {"task.unitcount(5)", "0"},
        {"task.unitcount()", "0"},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(Eval(script), expected) << script;
}

TEST_F(FhScript, MonthGivesTheTableOfAnotherPeriodForTheCurrentUnit)
{
    struct Case {
        CMonthTaskTime from;
        int n;
        CMonthTaskTime to;
    };
    // The month offset carries over into the year in both directions. From December 2004, 13
    // months on is month 25, two full years past January 2004, which gives January 2006.
    const Case cases[] = {
        {{2004, 1, 1, 1, 1, 1}, -1, {2003, 12, 1, 1, 1, 1}},
        {{2004, 12, 1, 1, 1, 1}, 13, {2006, 1, 1, 1, 1, 1}},
        {{2004, 3, 1, 1, 1, 1}, -12, {2003, 3, 1, 1, 1, 1}},
        {{2004, 3, 1, 1, 1, 1}, 0, {2004, 3, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString() + " " + std::to_string(c.n));
        // The same order as in the destructor, and then the models and the open database go as
        // well, because Start opens and builds them anew for the next period.
        helper.reset();
        source.Close();
        for (CTable* table : task.tables)
            table->SetTableModel(nullptr);
        models.clear();
        task.db->CloseDatabase();
        // The stored value is the period itself, such as 200312, so a read from the wrong period
        // shows at once.
        Write(c.to, "100001", c.to.getYear() * 100 + c.to.getMonth(), 1);
        // With an offset of 0 both periods are the same, and this write would replace the expected
        // 200403 with 1.
        if (c.n != 0)
            Write(c.from, "100001", 1, 1);
        Start(c.from);
        ASSERT_EQ(source.LoadUnit("100001"), 1);
        const std::string script = "t1.month(" + std::to_string(c.n) + ").cells[1][1]";
        EXPECT_EQ(std::atof(Eval(script.c_str()).c_str()), c.to.getYear() * 100 + c.to.getMonth());
    }
    // Runs on the engine of the last case. An offset of 0 returns the table object itself, not a
    // copy.
    EXPECT_EQ(Eval("t1.month(0) === t1"), "true");
}

TEST_F(FhScript, MonthObjectsAreKeptAndReloadedAndReadThroughTheTaskTables)
{
    Write({2003, 12, 1, 1, 1, 1}, "100001", 11, 21);
    Write({2003, 12, 1, 1, 1, 1}, "100002", 12, 22);
    Start({2004, 1, 1, 1, 1, 1});
    ASSERT_EQ(source.LoadUnit("100001"), 1);
    // The variable stays in the script context, so later scripts can compare against the same
    // object. A repeated call with the same offset must return that object.
    EXPECT_EQ(Eval("var a = t1.month(-1); a === t1.month(-1)"), "true");
    EXPECT_EQ(Eval("a.cells[1][1] * 1 + '|' + t2.month(-1).cells[1][1] * 1 + '|' + a.tableid"), "11|21|T1");
    ASSERT_EQ(source.LoadUnit("100002"), 1);
    // After the change of unit the object is still the same one, but it reads 12, the value of
    // 100002, instead of 11.
    EXPECT_EQ(Eval("t1.month(-1) === a && a.cells[1][1] * 1"), "12");
    EXPECT_EQ(Eval("t1.month(-1).month(1).cells[1][1] * 1"), "0");  // 200401 holds no data
    EXPECT_EQ(Eval("t1.exist() + '|' + t1.month(-1).exist()"), "false|false");

    // Only the task tables key the database's handle sets, so copies made
    // by a new context (perhaps at the addresses of the old ones) read
    // their own table's files.
    auto keyedByTaskTables = [&] {
        // Goes through each open period and its tables; a single key other than T1 or T2 makes the
        // result false.
        for (const auto& [period, tables] : task.db->GetAllOpenDatabase())
            for (const auto& [table, set] : tables)
                if (table != task.t1.get() && table != t2.get())
                    return false;
        return true;
    };
    EXPECT_TRUE(keyedByTaskTables());
    helper->InitScritpEngine(task.tables, &source, task.units.get(), task.db.get(), nullptr, &info, &suite,
                             current.get(), &currency, &tree);
    // T2 is asked for first this time, while the old context made the copy of T1 first. If copies
    // were keyed by their own addresses, reused memory could swap the two values.
    EXPECT_EQ(Eval("t2.month(-1).cells[1][1] * 1 + '|' + t1.month(-1).cells[1][1] * 1"), "22|12");
    EXPECT_TRUE(keyedByTaskTables());
}

TEST_F(FhScript, TheTaskObjectShowsTheTaskAndThePeriod)
{
    Start({2004, 3, 1, 1, 1, 1});
    EXPECT_EQ(Eval("task.id + '|' + task.name + '|' + task.year + '|' + task.month"), "TASK1|月报任务|2004|3");
    // Assigning to these properties raises no error and changes nothing, so the script still reads
    // the old values.
    EXPECT_EQ(Eval("task.id = 'x'; task.year = 7; task.id + '|' + task.year"), "TASK1|2004");
    // A display unit without a name of its own, here 7, reads as 万元, just like 10000.
    const std::pair<int, const char*> units[] = {
        {1, "元"}, {1000, "千元"}, {10000, "万元"}, {7, "万元"}, {100000000, "亿元"}};
    for (const auto& [unit, text] : units) {
        // Changed without a new start: the property asks the currency settings each time it is
        // read.
        currency.SetDisplayUnit(unit);
        EXPECT_EQ(Eval("task.currencyunit"), text) << unit;
    }
    EXPECT_EQ(Eval("typeof task.unitcount"), "function");

    helper->InitScritpEngine(task.tables, &source, task.units.get(), task.db.get(), nullptr, &info, &suite,
                             nullptr, &currency, &tree);
    // Without a period the three date properties read 0 instead of failing.
    EXPECT_EQ(Eval("task.year + '|' + task.month + '|' + task.day"), "0|0|0");

    ZelkorTable::ScriptEngineFactory* engines = helper->GetScriptEngineFactory();
    // The engine name is matched with its exact case, while the expression given to the engine
    // below may be in capitals.
    EXPECT_EQ(engines->GetScriptEngine("zelkorscript"), nullptr);
    ZelkorTable::ScriptEngine* engine = engines->GetScriptEngine("ZelkorScript");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine, engines->GetDefaultScriptEngine());
    Variant value;
    ASSERT_TRUE(engine->Eval("TASK.ID", &value));
    EXPECT_EQ(value.ToString(), "TASK1");
    EXPECT_EQ(engines->GetRegisteredScriptEngine(), std::list<std::string>{"ZelkorScript"});
}

TEST_F(FhScript, UnitCountsWalkTheUnitTreeByKind)
{
    Start({2004, 1, 1, 1, 1, 1});
    const std::pair<const char*, const char*> units[] = {{"100009", "9"}, {"100001", "0"}, {"110001", "0"},
                                                         {"120009", "9"}, {"120001", "0"}, {"121001", "0"}};
    // The unit records name 100009 as the parent of all others, also of 120001 and 121001, which
    // the tree places under 120009. This difference shows later which source a script property
    // uses.
    for (const auto& [key, type] : units)
        task.AddUnit(key, key, "", type, std::string(key) == "100009" ? "" : "100009");
    ITreeNodeBuilder::Node* top = tree.Add("100009", nullptr);
    tree.Add("100001", top);
    tree.Add("110001", top);
    ITreeNodeBuilder::Node* sub = tree.Add("120009", top);
    tree.Add("120001", sub);
    tree.Add("121001", sub);

    // Kind 0 counts the four units of type 0, including the two below 120009, so the walk goes
    // down through nested nodes. The two units of type 9 are not counted. Kinds 1 to 3 split the
    // same four into 1, 2 and 1.
    EXPECT_EQ(Eval("[0, 1, 2, 3].map(function(k) { return task.unitcount('100009', k); }).join()"), "4,1,2,1");
    // Leaving out the kind counts as 0. An unknown unit and a kind outside the range both give 0.
    EXPECT_EQ(Eval("task.unitcount('100009') + '|' + task.unitcount('999999', 0) + '|' + "
                   "task.unitcount('100009', -1)"),
              "4|0|0");
    EXPECT_EQ(CScriptObjectTask::GetUnitCount(top, 4, task.units.get()), 0);

    source.SetUnit("120001");
    // The parent comes from the unit record, 100009, and not from the tree, where it would be
    // 120009. The unit properties belong to fm, and the table object does not have them.
    EXPECT_EQ(Eval("fm.unitid + '|' + fm.parentunit + '|' + typeof t1.unitid"), "120001|100009|undefined");
}

TEST(FhScriptEngine, InitWithoutARuntimeFailsWithTheMessage)
{
    RecordingMessageSink sink;
    CScriptFhEngine engine;
    EXPECT_EQ(engine.Init(nullptr, nullptr, {}), 0);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"初始化脚本引擎失败。"});
    EXPECT_EQ(engine.GetScriptAudit(), nullptr);
    // The same object can be initialised after a failed attempt. A null table in the list is
    // accepted and gets no script object.
    ASSERT_EQ(engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), nullptr, {nullptr}), 1);
    EXPECT_NE(engine.GetScriptAudit(), nullptr);
    // Starts with one entry so that the empty result proves the call clears the vector and does
    // not append to it.
    std::vector<CScriptFhTable*> objects{nullptr};
    engine.GetScriptTableObjs(objects);
    EXPECT_TRUE(objects.empty());
}

}  // namespace
