/*
 * Runs audit calls from scripts against a registered table and compares the messages collected on
 * the native side with the expected ones. Each test runs a script, takes the collected messages
 * out of the audit object and compares their counts or their described texts and cells. Taking
 * empties the collection, so a result holds only what was recorded since the last one was taken.
 * Script globals and the audit object's tolerance live on between the scripts of one test, and
 * some later cases rely on what earlier ones left.
 */
#include "TableScriptSupport.h"

namespace {

using TableScriptTest::Describe;
using TableScriptTest::MakeTable;

// T01 (logical rows 1-6, columns A-B at the same physical numbers, a float
// template without a model at row 4) and the audit object.
class AuditObjectTest : public TableScriptTest::TableEngineTest {
protected:
    // The base fixture is set up first, since both registrations build on it. Row 4 becomes the
    // float template before scripts can see the table.
    void SetUp() override
    {
        TableEngineTest::SetUp();
        t01->SetFloatTemplateRow(4, true);
        Register(*t01);
        audit = RegisterAudit();
    }

    // The messages collected so far, taken out of the audit object.
    std::unique_ptr<CAuditResult> Take() { return std::unique_ptr<CAuditResult>(audit->getAuditResult()); }

    // Owned by the fixture, not by the engine: Register gets only a reference, so the table has to
    // stay alive while scripts can reach it.
    std::unique_ptr<CTable> t01 = MakeTable("T01", 6, 2);
    CScriptAudit* audit = nullptr;
};

TEST_F(AuditObjectTest, ChecksRecordErrorsAndWarnings)
{
    struct Case {
        const char* script;
        size_t errors;
        size_t warnings;
    };
    // The cases run in order on one audit object, so the case that sets deltaeq to 0 has to
    // restore 0.001 for those after it. With 0.001, 1 and 1.0009 differ by 0.0009 and count as
    // equal, while 1.002 is 0.002 away and does not. The tolerance also widens le and ge, but lt
    // and gt still refuse equal numbers. A check without a text message records nothing. NaN
    // records nothing in eq and ne, yet fails every ordered check.
    const Case cases[] = {
        {"audit.eq(1, 1.0009, 'm')", 0, 0},
        {"audit.eq(1, 1.002, 'm')", 1, 0},
        {"audit.ne(1, 1.0009, 'm')", 1, 0},
        {"audit.ne(1, 1.002, 'm')", 0, 0},
        {"audit.deltaeq = 0; audit.eq(1, 1, 'm'); audit.ne(1, 1, 'm'); audit.deltaeq = 0.001", 0, 0},
        {"audit.le(1.0005, 1, 'm'); audit.ge(0.9995, 1, 'm')", 0, 0},
        {"audit.le(1.002, 1, 'm'); audit.ge(0.998, 1, 'm')", 2, 0},
        {"audit.lt(1, 1, 'm'); audit.gt(1, 1, 'm')", 2, 0},
        {"audit.lt(1, 2, 'm'); audit.gt(2, 1, 'm')", 0, 0},
        {"audit.eq(1, 2); audit.eq(1, 2, 5); audit.a(false); audit.e()", 0, 0},
        {"audit.weq(1, 2, 'm'); audit.wlt(2, 1, 'm'); audit.wne(1, 1, 'm')", 0, 3},
        {"audit.wle(1, 2, 'm'); audit.wge(2, 1, 'm'); audit.wgt(2, 1, 'm')", 0, 0},
        {"audit.eq(NaN, 1, 'm'); audit.ne(NaN, 1, 'm'); audit.weq(1, NaN, 'm'); "
         "audit.wne(NaN, NaN, 'm')", 0, 0},
        {"audit.lt(NaN, 1, 'm'); audit.le(1, NaN, 'm'); audit.gt(NaN, 1, 'm'); "
         "audit.ge(NaN, 1, 'm')", 4, 0},
        {"audit.eq('1', '1.5', 'm')", 1, 0},
        {"audit.a(false, 'm'); audit.a(0, 'm'); audit.a('', 'm'); audit.a(true, 'm')", 3, 0},
        {"audit.wa(null, 'm'); audit.wa({}, 'm')", 0, 1},
        {"audit.e('m'); audit.error('n'); audit.w('o'); audit.warning('p')", 2, 2},
        {"with (audit) { eq(1, 3, 'm'); w('n') }", 1, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ("went on", Run(c.script)) << c.script;
        // Empties the audit object, so the counts below belong to this script alone.
        auto result = Take();
        EXPECT_EQ(c.errors, result->getErrors().size()) << c.script;
        EXPECT_EQ(c.warnings, result->getWarnings().size()) << c.script;
    }
    // A failed check is a message, not a script error: nothing is reported and the script runs on.
    EXPECT_TRUE(reports.Reports().empty());
    EXPECT_EQ("0.001", Eval("audit.deltaeq"));
}

TEST_F(AuditObjectTest, MessagesNameTheirCellsInOrder)
{
    // Cells come from single arguments and from array elements alike, in argument order. The
    // description puts the column first, so _cells[3][1], row 3 and column 1, reads "1,3".
    ASSERT_EQ("went on", Run("audit.a(false, '合计', t01._cells[3][1], [t01._cells[1][1]]); "
                             "audit.eq(1, 2, 'm', t01._b2); audit.e('无格')"));
    auto result = Take();
    EXPECT_EQ((std::vector<std::string>{"合计@1,3;1,1", "m@2,2", "无格@"}),
              Describe(result->getErrors()));
    // The recorded cell points at the registered native table itself, not at a copy.
    EXPECT_EQ(t01.get(), result->getErrors()[0]->m_cells[0]->m_pTable);
    EXPECT_TRUE(result->getTableID().empty());
    // Everything was handed over: the next result is empty.
    auto second = Take();
    EXPECT_TRUE(second->getErrors().empty());
    EXPECT_TRUE(second->getWarnings().empty());
}

// Only cell objects and float-row objects name cells; a float-row object
// takes the next argument or element as its logical column and names the
// cell of the row under its cursor.
TEST_F(AuditObjectTest, ArgumentsThatNameNoCellAreSkipped)
{
    // The variable f made in the second case serves later ones, so their order matters. With f.row
    // = 1, f followed by 2 names column 2 of row 5, the row below the template. A cursor at 0 or
    // far past the end names no cell, but the column after f is still consumed. Nested arrays are
    // not searched: the _a1 inside the first case's inner array is left out. The elements of a
    // sparse array come by ascending index, 5 before 3000000000 before 4000000000, whatever the
    // order of assignment.
    const std::pair<const char*, const char*> cases[] = {
        {"audit.a(false, 'm', {}, 1, 'x', null, t01, t01.cells, t01.cells[1], audit, "
         "[1, 'x', null, {}, t01, t01.cells, audit, [t01._a1]], t01._b1)", "m@2,1"},
        {"var f = t01.getfloatrow(4); f.row = 1; audit.a(false, 'm', f, 2, [f, 1, t01._a1])",
         "m@2,5;1,5;1,1"},
        {"f.row = 0; audit.a(false, 'm', f, 1, [f, 2], t01._a2)", "m@1,2"},
        {"f.row = 1000000; audit.a(false, 'm', f, 1, t01._a2)", "m@1,2"},
        {"f.row = 1; audit.a(false, 'm', f, 99, f, 'x', f, 1.5, [f], f)", "m@"},
        {"audit.a(false, 'm', [f, t01._a1, t01._a2])", "m@1,2"},  // a1 was taken as a column
        {"var big = []; big[4000000000] = t01._a1; big[5] = t01._b1; big[3000000000] = f; "
         "big[3000000001] = 2; audit.a(false, 'm', big)", "m@2,1;2,5;1,1"},
        // A proxy is no array, whatever its target.
        {"audit.a(false, 'm', t01._cells[2][1], new Proxy([t01._a1], {}))", "m@1,2"},
    };
    for (const auto& [script, expected] : cases) {
        ASSERT_EQ("went on", Run(script)) << script;
        EXPECT_EQ(std::vector<std::string>{expected}, Describe(Take()->getErrors())) << script;
    }
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(AuditObjectTest, ValuesThatCannotBeConvertedStopTheScript)
{
    const char* scripts[] = {
        "audit.eq({valueOf() { throw new Error('boom') }}, 1, 'm')",
        "audit.lt(1, Symbol(), 'm')",
        "audit.deltaeq = Symbol()",
        "var a = [1]; Object.defineProperty(a, 0, {get() { throw new Error('element') }}); "
        "audit.a(false, 'm', a)",
    };
    for (const char* script : scripts) {
        // Cleared for each script, so that the single report expected below is its own.
        reports.Clear();
        EXPECT_EQ("<failed>", Run(script)) << script;
        EXPECT_EQ(1u, reports.Reports().size()) << script;
    }
    // The last script passes a false condition and a valid message, but reading its array element
    // throws, and no message is left behind.
    EXPECT_TRUE(Take()->getErrors().empty());
    // The failed assignment of a Symbol leaves the old tolerance in place.
    EXPECT_EQ("0.001", Eval("audit.deltaeq"));
}

TEST_F(AuditObjectTest, MethodsOnAForeignThisRecordNothing)
{
    // The calls cover a detached function, a table, a plain object and a cell as "this". None of
    // them throws, so the script reaches its end.
    ASSERT_EQ("went on", Run("var f = audit.a; f(false, 'm'); audit.e.call(t01, 'm'); "
                             "audit.eq.apply({}, [1, 2, 'm']); audit.w.call(t01._a1, 'm')"));
    auto result = Take();
    EXPECT_TRUE(result->getErrors().empty());
    EXPECT_TRUE(result->getWarnings().empty());
}

TEST_F(AuditObjectTest, LogicRowSumEqRecordsOneErrorPerDifferingColumn)
{
    // Rows 1 and 2 add up to 3 and 9. Row 3 holds just that, so the second call records nothing;
    // row 5 holds 3 and 9.5, so only column 2 differs. Its error names the sum cell first, then
    // the addends. The empty entry stands for row 4, the float template.
    const char* rows[][2] = {{"1", "4"}, {"2", "5"}, {"3", "9"}, {}, {"3", "9.5"}};
    for (int row = 1; row <= 5; ++row) {
        // The null first entry of row 4 ends the loop before anything is written there.
        for (int col = 1; rows[row - 1][0] && col <= 2; ++col)
            t01->SetCellValue(row, col, rows[row - 1][col - 1]);
    }
    ASSERT_EQ("went on", Run("t01.logicrowsumeq(5, 1, 2, 'Sum check'); t01.logicrowsumeq(3, [1, 2])"));
    auto result = Take();
    EXPECT_EQ((std::vector<std::string>{"Sum check@2,5;2,1;2,2"}), Describe(result->getErrors()));
    // Nothing is written.
    EXPECT_EQ("9.5", Value(*t01, 5, 2));
    // A script's write would mark the cell as a formula's, so the missing mark shows that the
    // check only reads.
    EXPECT_FALSE(t01->GetCell(5, 2).GetRunAttribute(CCell::RUN_FORMULA));
}

}  // namespace
