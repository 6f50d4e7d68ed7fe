// The run of a query over the fixture: statements joined in parentheses,
// host values escaped and the unit list checked, tables run on demand
// without "RunAll", read-only results, and the host's script error reporter
// back after every fill.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <gtest/gtest.h>

#include "asset/common/ScriptEngineHelper.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/tests/DatabaseTestSupport.h"
#include "asset/query/KestruneHost.h"
#include "asset/query/QueryDoc.h"
#include "asset/query/QueryStatement.h"
#include "platform/ui/MessageSink.h"
#include "reportengine/ReportEngine.h"
#include "script/ScriptEngine.h"
#include "table/CellPropertyKeys.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

namespace {

using Kestrune::CQueryDoc;

// The message expected when a value from the host is refused before any statement is sent.
constexpr const char* kRunParameterError = "查询参数错误， 请与供应商联系";

// A host whose values are set by the test through `context`. The placeholders in a statement, such
// as ${dept} and ${Units}, are filled from there.
class FakeHost : public MysqlKestruneParam {
public:
    void GetContextProperties(IProperties* properties) override { context.CopyTo(properties); }
    IUnit* GetUnitManager() override { return nullptr; }
    Properties context;
};

// Hands out the tables of one query under any key.
class FakeTemplates : public TableFactory {
public:
    // Lends the tables and stays their owner, so this object has to outlive the documents that use
    // them. The scripts and the book's settings are copied out only when the caller passes
    // somewhere to put them.
    bool GetTables(std::vector<CTable*>& tables, IScript* script, IProperties* settings, const char*) override
    {
        if (script)
            suite.copyTo(script);
        tables.clear();
        for (const auto& table : owned)
            tables.push_back(table.get());
        if (settings)
            book.CopyTo(settings);
        return true;
    }
    void SaveModifiedTables() override {}

    // One band row of the fields, its "Sql" and "Condition".
    CTable* Add(const std::string& sql, const std::string& fixed, const std::vector<std::string>& fields)
    {
        // The ids count up in the order of adding, T0, T1 and so on. The tests of the scripts rely
        // on it, as a script is attached to a table by this id.
        auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), ("T" + std::to_string(owned.size())).c_str(),
                                              "设备清单");
        table->OnNewTable(1, static_cast<int>(fields.size()), 0, 0);
        for (std::size_t col = 0; col < fields.size(); ++col) {
            Properties textCell;
            textCell.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_dataType, "text");
            CCell& cell = table->GetCell(0, static_cast<int>(col));
            cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), textCell, nullptr));
            // The cell holds the field's name; the fill takes this row as the pattern for the
            // records.
            table->SetCellValue(0, static_cast<int>(col), fields[col].c_str());
            // Grouped by the first field, a key: one row per record.
            if (col == 0)
                ReportEngine::SetCellFill(&cell, 2);
        }
        Properties settings;
        settings.SetString("Sql", sql.c_str());
        settings.SetString("Condition", fixed.c_str());
        table->SetProperties(settings);
        // Only the owning pointer moves, not the table, so the pointers returned by earlier calls
        // stay valid as the vector grows.
        owned.push_back(std::move(table));
        return owned.back().get();
    }

    std::vector<std::unique_ptr<CTable>> owned;
    Properties book;
    CTaskScript suite;
};

// A plain global, since the reporter is a bare function pointer and has nowhere to carry a
// counter. Each test sets it to zero before it counts.
int g_hostScriptErrors = 0;

void RecordScriptError(JSContext*, const char*, const ScriptErrorReport*)
{
    ++g_hostScriptErrors;
}

class QueryRunTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        // A process can have only one QApplication, so one is made only if none exists. Its
        // arguments are static because Qt keeps referring to them for as long as the application
        // lives.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "kestrune_tests";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QApplication>(argc, argv);
        }
        DatabaseTest::SetUp();
        Run("CREATE TABLE equip_main (sbid VARCHAR(10), a INT, b INT, c INT, u VARCHAR(20), dwid INT)");
        // The rows are chosen to tell the filters apart: SB1 has a=1, SB2 has b=2, SB3 has a=1 but
        // c=0, and SB4 has neither a=1 nor b=2. The doubled quote makes the value x'y, which
        // breaks a statement unless it is escaped.
        Run("INSERT INTO equip_main VALUES ('SB1', 1, 0, 1, 'x''y', 1), ('SB2', 0, 2, 1, 'x', 2), "
            "('SB3', 1, 0, 0, 'z', 3), ('SB4', 0, 0, 1, 'x''y', 4)");
        host.m_pConnection = Manager()->GetConnection();
        host.m_pQueryTemplateFactory = &templates;
    }

    // The sbid column of a result table, joined by ",".
    static std::string Ids(const CTable* table)
    {
        if (!table)
            return "<none>";
        std::string ids;
        // Counted from row 0: the tables built by Add have no caption row, only the row that is
        // repeated for each record.
        for (int row = 0; row < table->GetRowCount(); ++row)
            ids += (row ? "," : "") + table->GetCellValue(row, 0);
        return ids;
    }

    // Declared first and so destroyed last, after everything else in the fixture.
    std::unique_ptr<QApplication> app;
    RecordingMessageSink messages;
    FakeHost host;
    FakeTemplates templates;
};

// AND binds tighter than OR, so without the parentheses "a=1 or b=2 and c=3" would let in every
// row with a=1 whatever its c. An empty side is dropped together with its "and", and with both
// empty there is no "where" at all.
TEST(QueryStatement, SidesAreJoinedInParentheses)
{
    const struct {
        const char* condition;
        const char* fixed;
        const char* statement;
    } cases[] = {
        {"a=1 or b=2", "c=3", "S where (a=1 or b=2) and (c=3)"},
        {"", "c=3", "S where (c=3)"},
        {"a=1", "", "S where (a=1)"},
        {"", "", "S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kestrune::ComposeQueryStatement("S", c.condition, c.fixed), c.statement);
}

// Blanks around a number are dropped, but "1 2" is refused rather than read as 12. Every comma
// needs a number on both sides and a minus needs a digit, while a blank list is accepted and stays
// empty. The output is checked only for accepted input.
TEST(QueryStatement, OnlyListsOfIdsPassAsUnits)
{
    const struct {
        const char* units;
        bool accepted;
        const char* list;
    } cases[] = {
        {"", true, ""},      {"  ", true, ""},         {"1, 2", true, "1,2"}, {" 7 ,8 , 9 ", true, "7,8,9"},
        {"-3", true, "-3"},  {"1) or (1=1", false, ""}, {"1,,2", false, ""},  {"1,", false, ""},
        {"x", false, ""},    {"1 2", false, ""},        {"-", false, ""},     {"1;drop", false, ""},
    };
    for (const auto& c : cases) {
        std::string list;
        EXPECT_EQ(Kestrune::NormaliseUnitList(c.units, list), c.accepted) << c.units;
        if (c.accepted) {
            EXPECT_EQ(list, c.list) << c.units;
        }
    }
}

TEST_F(QueryRunTest, ConditionAndFixedFilterBothHold)
{
    templates.Add("select sbid from equip_main", "c=1", {"sbid"});
    CQueryDoc doc(&host);
    // The condition alone matches SB1, SB2 and SB3. Joined without parentheses, SB3 would pass
    // through a=1 although its c is 0.
    doc.SetCurrentCondition("a=1 or b=2");
    doc.RunQuery("1");
    ASSERT_EQ(doc.GetCurrentIndex(), 0);
    // SB3 matches the OR but not the fixed filter.
    EXPECT_EQ(Ids(doc.GetCurrentTable()), "SB1,SB2");
    // Results are read-only unless the host's "query" value says otherwise; the test without
    // "RunAll" sets it to "false" and gets an editable one.
    EXPECT_TRUE(doc.GetCurrentTable()->IsReadOnly());
    EXPECT_TRUE(messages.Texts().empty());
}

// Unescaped, the third value would close the literal, and its '1'='1' would match all four rows.
// Escaped, it is compared as one long text that no row holds, so the result is empty and no
// message appears.
TEST_F(QueryRunTest, HostValuesEnterEscaped)
{
    templates.Add("select sbid from equip_main where u = '${dept}' and dwid in (${Units})", "", {"sbid"});
    const struct {
        const char* dept;
        const char* units;
        const char* ids;
    } cases[] = {
        {"x'y", "1, 4", "SB1,SB4"},
        {"x'y", "4", "SB4"},
        {"x' or '1'='1", "1,2,3,4", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dept);
        // The context is shared by the cases, so both values are set every time; the document is
        // new for each.
        host.context.SetString("dept", c.dept);
        host.context.SetString("Units", c.units);
        CQueryDoc doc(&host);
        doc.RunQuery("1");
        EXPECT_EQ(Ids(doc.GetCurrentTable()), c.ids);
        EXPECT_TRUE(messages.Texts().empty());
    }
}

TEST_F(QueryRunTest, AUnitListThatIsNoListStopsTheRun)
{
    // The list stands outside quotes, where escaping does not help, so its form is checked
    // instead. Put in as it is, this value would read "dwid in (1) or (1=1)" and match every row.
    templates.Add("select sbid from equip_main where dwid in (${Units})", "", {"sbid"});
    host.context.SetString("Units", "1) or (1=1");
    CQueryDoc doc(&host);
    doc.RunQuery("1");
    EXPECT_EQ(doc.GetCurrentTable(), nullptr);
    // The table keeps its place in the results with a null, so the indexes still agree with those
    // of the templates.
    EXPECT_EQ(doc.GetResultTables(), std::vector<CTable*>{nullptr});
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kRunParameterError});
}

TEST_F(QueryRunTest, WithoutRunAllLaterTablesRunWhenChosen)
{
    templates.Add("select sbid from equip_main", "", {"sbid"});
    templates.Add("select sbid from equip_main", "dwid > 2", {"sbid"});
    templates.book.SetString("RunAll", "false");
    // This value is what makes the results editable; "RunAll" in the book decides only whether the
    // later tables run at once.
    host.context.SetString("query", "false");
    CQueryDoc doc(&host);
    doc.SetCurrentCondition("c=1");
    doc.RunQuery("1");
    ASSERT_EQ(doc.GetResultTables().size(), 2u);
    EXPECT_EQ(doc.GetResultTables()[1], nullptr);
    EXPECT_EQ(Ids(doc.GetCurrentTable()), "SB1,SB2,SB4");
    EXPECT_FALSE(doc.GetCurrentTable()->IsReadOnly());

    // Choosing the second table runs it now, with the condition set before the first run. Its own
    // filter dwid > 2 leaves SB3 and SB4, and c=1 drops SB3.
    doc.SelectTable(1);
    EXPECT_EQ(doc.GetCurrentIndex(), 1);
    EXPECT_EQ(Ids(doc.GetCurrentTable()), "SB4");
    // An index beyond the tables is ignored and the current one stays.
    doc.SelectTable(7);
    EXPECT_EQ(doc.GetCurrentIndex(), 1);
}

TEST_F(QueryRunTest, ARejectedStatementLeavesItsSlotEmptyAndTheRunGoesOn)
{
    // Three slots in order: no statement at all, a statement the database rejects, and one that
    // works. The first two leave a null and one message each, and the third still runs.
    templates.Add("", "", {"sbid"});
    templates.Add("select sbid from nowhere", "", {"sbid"});
    templates.Add("select sbid from equip_main", "a=1", {"sbid"});
    CQueryDoc doc(&host);
    doc.RunQuery("1");
    const std::vector<CTable*> results = doc.GetResultTables();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], nullptr);
    EXPECT_EQ(results[1], nullptr);
    EXPECT_EQ(Ids(results[2]), "SB1,SB3");
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_NE(messages.Texts()[1].find("nowhere"), std::string::npos) << messages.Texts()[1];
}

TEST_F(QueryRunTest, TheHostsScriptErrorReporterIsPutBack)
{
    // The reporter is shared by the whole process, so the old one is remembered here and put back
    // at the end. The checks in between are EXPECTs, which do not leave the test early.
    const ScriptErrorReporter before = CScriptEngine::GetErrorReporter();
    CScriptEngine::SetErrorReporter(RecordScriptError);
    templates.Add("select sbid from equip_main", "", {"sbid"});
    // The second table fails in the database, so the reporter has to be put back after a failed
    // run as well as after a good one.
    templates.Add("select sbid from nowhere", "", {"sbid"});
    CQueryDoc doc(&host);
    g_hostScriptErrors = 0;
    doc.RunQuery("1");
    EXPECT_EQ(CScriptEngine::GetErrorReporter(), &RecordScriptError);
    // A script error of the host's after the run reaches the host.
    TableScriptEngineFactory engines;
    CTaskScript broken;
    // "T0" is the id of the first table added, the one handed to the helper below.
    broken.setCalcScript("T0", "this is no script");
    std::vector<CTable*> tables{templates.owned[0].get()};
    ScriptEngineHelper helper(&engines);
    helper.Init(tables, broken);
    EXPECT_EQ(g_hostScriptErrors, 1);
    CScriptEngine::SetErrorReporter(before);
}

// The suite's scripts are compiled for the results after the fill, their
// errors reported to the host, whichever kind of script is broken; a suite
// without scripts leaves the same results.
TEST_F(QueryRunTest, TheSuitesScriptsAreCompiledForTheResults)
{
    const ScriptErrorReporter before = CScriptEngine::GetErrorReporter();
    CScriptEngine::SetErrorReporter(RecordScriptError);
    templates.Add("select sbid from equip_main", "", {"sbid"});
    CQueryDoc doc(&host);
    // Runs the query once with the given scripts and returns how many errors reached the host's
    // reporter. The records are checked every time, so a broken script may be reported but must
    // not change the result.
    const auto errorsOfARun = [&](const char* table, const char* calc, const char* audit) {
        // Replaced by an empty suite first, or a broken script from the call before would be
        // counted again.
        templates.suite = CTaskScript();
        templates.suite.setCalcScript(table, calc);
        templates.suite.setAuditScript(table, audit);
        g_hostScriptErrors = 0;
        doc.RunQuery("1");
        EXPECT_EQ(Ids(doc.GetCurrentTable()), "SB1,SB2,SB3,SB4");
        return g_hostScriptErrors;
    };
    EXPECT_EQ(errorsOfARun("T0", "this is no script", ""), 1);
    EXPECT_EQ(errorsOfARun("T0", "", "this is no script"), 1);
    // A script set under a null table name belongs to no particular table, yet it is compiled and
    // reported like the others.
    EXPECT_EQ(errorsOfARun(nullptr, "this is no script", ""), 1);
    EXPECT_EQ(errorsOfARun("T0", "var fine = 1;", ""), 0);
    EXPECT_EQ(errorsOfARun("T0", "", ""), 0);
    CScriptEngine::SetErrorReporter(before);
}

}  // namespace
