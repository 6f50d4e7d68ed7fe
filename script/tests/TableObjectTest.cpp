/*
 * Runs scripts against a small table, T01, and checks both what they read and what ends up in the
 * cells. The fixture shapes the table, then registers it, so that scripts find it as t01. Cells
 * are reached by label (a1), by name (total) or by index (cells[1][1]) for their values, and with
 * a leading underscore for the cell objects. Run appends a marker to the script, which tells
 * errors that stop it from those that are merely reported. Value then reads the stored text
 * directly from the table.
 */
#include "TableScriptSupport.h"

#include <algorithm>

#include "script/ScriptCallArg.h"
#include "script/ScriptValue.h"

namespace {

using TableScriptTest::MakeTable;
using TableScriptTest::Shape;

// T01: logical rows 1-8 and columns A-C at the same physical numbers;
// column C holds text, a1 has no decimals, a3 is named "Total".
class TableObjectTest : public TableScriptTest::TableEngineTest {
protected:
    // The base class goes first because Register needs its engine, context and global object.
    // Cells are shaped and named before Register, so the table object is made from the finished
    // table.
    void SetUp() override
    {
        TableEngineTest::SetUp();
        for (int row = 1; row <= 8; ++row)
            Shape(*t01, row, 3, {{"a", "text"}});
        Shape(*t01, 1, 1, {{"d", "0"}});
        t01->GetCell(3, 1).SetName("Total");
        Register(*t01);
    }

    std::unique_ptr<CTable> t01 = MakeTable("T01", 8, 3);
};

TEST_F(TableObjectTest, AttributesAndEnumeration)
{
    // The row count is the 8 logical rows; the head row is not included.
    EXPECT_EQ("T01|测试表|8|3", Eval("t01.tableid + '|' + t01.tablename + '|' + t01.rowcount + "
                                     "'|' + t01.colcount"));
    // The cell named "Total" is listed in lower case, here with the underscore that asks for the
    // cell object.
    EXPECT_EQ("true|true|true", Eval("var k = Object.keys(t01); k.includes('a1') + '|' + "
                                     "k.includes('_total') + '|' + k.includes('cells')"));
    EXPECT_TRUE(reports.Reports().empty());
}

// Each script stops with the one message given.
TEST_F(TableObjectTest, BadIndexesAndReadOnlyWritesStopTheScript)
{
    const std::pair<const char*, const char*> cases[] = {
        {"t01.cells[0][1]", "行数越界。"},
        {"t01.cells[9][1]", "行数越界。"},
        {"t01.cells[-1][1]", "行数越界。"},
        {"t01.cells[3000000000][1]", "行数越界。"},
        {"t01._cells[2000000000]", "行数越界。"},
        {"t01.cells[1][0]", "列数越界。"},
        {"t01.cells[1][4]", "列数越界。"},
        {"t01.cells[1][-7]", "列数越界。"},
        {"t01.cells[1][99] = 5", "列数越界。"},
        {"t01._cells[1][1] = 5", "只读属性。"},
        {"t01.tableid = 'x'", "'tableid'是只读属性。"},
        {"t01.cells = 1", "'cells'是只读属性。"},
        {"t01._a1 = 1", "'_a1'是只读属性。"},
    };
    // Valid rows are 1 to 8 and valid columns 1 to 3. The index 3000000000 does not fit a signed
    // 32-bit integer and must still be refused as out of range instead of wrapping to some other
    // row.
    for (const auto& [script, message] : cases) {
        // Reports pile up during a test, so they are cleared to compare each script with its own
        // message.
        reports.Clear();
        EXPECT_EQ("<failed>", Run(script)) << script;
        EXPECT_EQ(std::vector<std::string>{message}, reports.Messages()) << script;
    }
}

TEST_F(TableObjectTest, NonIntegerIndexesReadAsOrdinaryProperties)
{
    // 1.5 and '01' are not array indexes in JavaScript but plain property names, so they give
    // undefined and no range error.
    EXPECT_EQ("undefined|undefined|undefined",
              Eval("typeof t01.cells[1.5] + '|' + typeof t01.cells['01'] + '|' + "
                   "typeof t01.cells[1].x"));
    // cells[NaN] is undefined, and indexing that throws. The message is the engine's own, so just
    // the number of reports is checked.
    EXPECT_EQ("<failed>", Eval("t01.cells[NaN][1]"));  // a TypeError on undefined
    EXPECT_EQ(1u, reports.Reports().size());
}

TEST_F(TableObjectTest, CellAttributesAreReadOnlyButTheScriptGoesOn)
{
    // Unlike writes to the table's own read-only names, these report and let the script continue,
    // so one run gives three messages.
    EXPECT_EQ("went on", Run("t01._a1.row = 1; t01._a1.col = 2; t01._a1.type = 3"));
    EXPECT_EQ((std::vector<std::string>{"row是只读属性。", "col是只读属性。", "type是只读属性。"}),
              reports.Messages());
    EXPECT_EQ("1|1|0", Eval("t01._a1.row + '|' + t01._a1.col + '|' + t01._a1.type"));
    // Column 3 is shaped as text, and its type reads 1 where the numeric a1 gives 0.
    EXPECT_EQ("4|3|1", Eval("t01._cells[4][3].row + '|' + t01._cells[4][3].col + '|' + "
                            "t01._cells[4][3].type"));
    // The report names where the script was.
    ASSERT_FALSE(reports.Reports().empty());
    EXPECT_EQ("test.js", reports.Reports()[0].fileName);
}

TEST_F(TableObjectTest, WritesStoreNumbersWithSixDecimalsAndMarkTheCell)
{
    struct Case {
        const char* script;
        int row;
        int col;
        const char* stored;
    };
    // Numeric cells store six decimals, so '12' becomes 12.000000, while the text column keeps 1/4
    // as 0.25. A numeric cell refuses 'x', NaN and 1/0 without a report and stays empty.
    const Case cases[] = {
        {"t01.a2 = 1/3", 2, 1, "0.333333"},
        {"t01.cells[4][2] = 2.5", 4, 2, "2.500000"},
        {"t01._cells[5][1].value = -7", 5, 1, "-7.000000"},
        {"t01.total = '12'", 3, 1, "12.000000"},
        {"t01.c6 = 'abc'", 6, 3, "abc"},
        {"t01.cells[7][3] = 1/4", 7, 3, "0.25"},
        {"t01.b8 = 'x'", 8, 2, ""},  // no number: not written
        {"t01.b7 = NaN; t01.b7 = 1/0", 7, 2, ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ("went on", Run(c.script)) << c.script;
        EXPECT_EQ(c.stored, Value(*t01, c.row, c.col)) << c.script;
        const CCell& cell = t01->GetCell(c.row, c.col);
        // Both marks are set even when the value was refused, as for b8 and b7.
        EXPECT_TRUE(cell.GetRunAttribute(CCell::RUN_FORMULA)) << c.script;
        EXPECT_TRUE(cell.GetRunAttribute(CCell::RUN_FORMULA2)) << c.script;
    }
    EXPECT_TRUE(reports.Reports().empty());
    // A value that cannot become a number at all stops the script.
    EXPECT_EQ("<failed>", Run("t01.a2 = Symbol()"));
    // Still the value of the first case above: the failed conversion must not touch the cell.
    EXPECT_EQ("0.333333", Value(*t01, 2, 1));
}

TEST_F(TableObjectTest, LabelReadsRoundHalfToEvenAndCellsDoNot)
{
    // a1 has no decimals, so label and cell object round halves to the even neighbour: 2.5 gives 2
    // and 3.5 gives 4. Access through cells gives the unrounded number. Empty text and "nan" read
    // as 0 in all three ways.
    const std::pair<const char*, const char*> cases[] = {
        {"2.5", "2|2.5|2"},
        {"3.5", "4|3.5|4"},
        {"-2.5", "-2|-2.5|-2"},
        {"", "0|0|0"},
        {"1e2", "100|100|100"},
        {"nan", "0|0|0"},
    };
    for (const auto& [text, expected] : cases) {
        t01->SetCellValue(1, 1, text);
        EXPECT_EQ(expected, Eval("t01.a1 + '|' + t01.cells[1][1] + '|' + t01._a1.value")) << text;
    }
    // a2 has no decimals set by the fixture and reads with two: 0.125 lies exactly halfway and
    // goes to the even 0.12. The result is still a number, not formatted text.
    t01->SetCellValue(2, 1, "0.125");
    t01->SetCellValue(2, 3, "文字");
    EXPECT_EQ("0.12|0.125|number", Eval("t01.a2 + '|' + t01.cells[2][1] + '|' + typeof t01.a2"));
    EXPECT_EQ("文字|文字|string", Eval("t01.c2 + '|' + t01.cells[2][3] + '|' + typeof t01.c2"));
}

TEST_F(TableObjectTest, NamesReachTheSameCellAsLabels)
{
    t01->SetCellValue(3, 1, "9");
    EXPECT_EQ("9|true", Eval("t01.total + '|' + (t01._total === t01._a3)"));
    // The write goes through the name and the read through the label, so 5 shows that both reach
    // one cell.
    EXPECT_EQ("5", Eval("with (t01) { total = 5; a3 }"));
}

TEST_F(TableObjectTest, CellsThatAreNoDataCells)
{
    CCell& plain = t01->GetCell(2, 2);
    // Without this attribute the cell is no data cell. The 8 set next is in the table, but scripts
    // read 0.
    plain.SetAttribute(CCell::ATTR_STORE, false);
    t01->SetCellValue(2, 2, "8");
    // A stored, named cell in the head row has a name but no logical row.
    CCell& head = t01->GetCell(0, 1);
    head.SetAttribute(CCell::ATTR_STORE, true);
    head.SetName("Title");
    // The fixture's object was made before these changes, so a second one is made for the same
    // table. It is built by hand because Register would name it after the table's id.
    auto* other = new CScriptTable(t01.get());
    JSObject* obj = other->newJSObject(cx, global, "t");
    CScriptProxy::pushObject(cx, obj, other);
    EXPECT_EQ("0|0|undefined|undefined", Eval("t.cells[2][2] + '|' + t._cells[2][2].value + '|' + "
                                              "typeof t.b2 + '|' + typeof t._cells[2][2].type"));
    // The name of the head cell is listed among the keys, yet reading it gives undefined with or
    // without the underscore.
    EXPECT_EQ("true|undefined|undefined",
              Eval("Object.keys(t).includes('title') + '|' + typeof t.title + '|' + typeof t._title"));
    // Writes to such cells are dropped without a report and without stopping the script, so the 8
    // remains.
    EXPECT_EQ("went on", Run("t.cells[2][2] = 3; t._cells[2][2].value = 4; t.title = 5"));
    EXPECT_EQ("8", Value(*t01, 2, 2));
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(TableObjectTest, LabelsCoverTheFirstHundredPhysicalRowsOnly)
{
    auto tall = MakeTable("T02", 120, 1);
    tall->SetCellValue(99, 1, "99");
    tall->SetCellValue(100, 1, "100");
    Register(*tall);
    // Physical rows count from the head row 0, so the hundredth is row 99 and a99 is the last
    // label. Row 100 is still reached by index.
    EXPECT_EQ("99|undefined|100", Eval("t02.a99 + '|' + typeof t02.a100 + '|' + t02.cells[100][1]"));
}

TEST_F(TableObjectTest, LogicRowSumWritesSignedSumsIntoNumericDataCells)
{
    for (int col = 1; col <= 3; ++col) {
        t01->SetCellValue(1, col, "10");
        t01->SetCellValue(2, col, "1");
        t01->SetCellValue(3, col, "2.5");
    }
    // The sign of the first bound applies to the whole range: [-2, 3] subtracts rows 2 to 3, so
    // the sum is 10 - (1 + 2.5) = 6.5.
    EXPECT_EQ("null", Eval("t01.logicrowsum(5, 1, [-2, 3])"));
    EXPECT_EQ("6.500000", Value(*t01, 5, 1));
    EXPECT_EQ("6.500000", Value(*t01, 5, 2));
    EXPECT_EQ("", Value(*t01, 5, 3));  // a text cell
    EXPECT_TRUE(t01->GetCell(5, 1).GetRunAttribute(CCell::RUN_FORMULA2));
    // The text cell in column 3 is skipped altogether: neither written nor marked.
    EXPECT_FALSE(t01->GetCell(5, 3).GetRunAttribute(CCell::RUN_FORMULA));
    // A positive range followed by a single negative row: (10 + 1 + 2.5) - 10 = 3.5.
    EXPECT_EQ("went on", Run("t01.logicrowsum(6, [1, 3], -1)"));
    EXPECT_EQ("3.500000", Value(*t01, 6, 1));
    EXPECT_TRUE(reports.Reports().empty());
}

// Each call reports its message and the script goes on.
TEST_F(TableObjectTest, LogicRowSumArgumentErrors)
{
    // T03 prints in two column blocks of different widths: logical rows 1-2
    // are three cells wide, rows 3-4 two.
    auto blocks = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T03", "分栏");
    blocks->OnNewTable(2, 6, 0, 0);
    // Of the columns 0 to 5, making 3 the empty one leaves 0 to 2 and 4 to 5, which are the blocks
    // of three and two cells.
    blocks->SetEmptyCol(3);
    blocks->CreateRefTable();
    Register(*blocks);
    const std::pair<const char*, const char*> cases[] = {
        {"t01.logicrowsum(5)", "logicRowSum参数太少。"},
        {"t01.logicrowsum('x', 1)", "logicRowSum第一个参数必须是整数。"},
        {"t01.logicrowsum(2.5, 1)", "logicRowSum第一个参数必须是整数。"},
        {"t01.logicrowsum(99, 1)", "logicRowSum无效的逻辑行 #99。"},
        {"t01.logicrowsum(5, 99)", "logicRowSum无效的逻辑行 #99。"},
        {"t01.logicrowsum(5, 1.5)", "logicRowSum无效的逻辑行 #0。"},
        {"t01.logicrowsum(5, [1, 'a'])", "logicRowSum无效的区间。"},
        {"t01.logicrowsum(5, {})", "logicRowSum无效的区间。"},
        {"t01.logicrowsum(5, [1, 2000000000])", "logicRowSum无效的逻辑行 #9。"},
        {"t01.logicrowsum(5, [-1, -2147483648])", "logicRowSum无效的逻辑行 #9。"},
        {"t03.logicrowsum(1, 3)", "logicRowSum左右区域不匹配。"},
        {"t03.logicrowsumeq(1, 2, 'x')", ""},  // no audit object: nothing at all
    };
    // The huge ranges must end at row 9, the first that T01 lacks, instead of counting on to their
    // far bound. The bound -2147483648 matters because its positive value does not fit a 32-bit
    // integer.
    for (const auto& [script, message] : cases) {
        reports.Clear();
        EXPECT_EQ("went on", Run(script)) << script;
        EXPECT_EQ(*message ? std::vector<std::string>{message} : std::vector<std::string>{},
                  reports.Messages())
            << script;
    }
    // Row 5 was the target of most calls above. It stays empty even where the range began with
    // valid rows, so a failed sum writes no partial result.
    EXPECT_EQ("", Value(*t01, 5, 1));
}

TEST_F(TableObjectTest, MethodsOnAForeignThisDoNothing)
{
    t01->SetCellValue(1, 1, "4");
    // A function taken from the table and called plainly gets the global object as this. The
    // others pass a plain object, the cells object and a cell object; the last two come from the
    // table but are not the table object itself.
    const char* scripts[] = {
        "var f = t01.logicrowsum; f(5, 1)",
        "t01.logicrowsum.call({}, 5, 1)",
        "t01.logicrowsum.call(t01.cells, 5, 1)",
        "t01.logicrowsum.apply(t01._a1, [5, 1])",
        "var g = t01.getfloatrow; g(2)",
    };
    for (const char* script : scripts)
        EXPECT_EQ("went on", Run(script)) << script;
    EXPECT_EQ("", Value(*t01, 5, 1));
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(TableObjectTest, ObjectsMadeOnDemandAreHandedOutAgain)
{
    // Scripts compare with ===, so a repeated read must give the same object and not a new wrapper
    // for the same row or cell.
    EXPECT_EQ("true|true|true|true",
              Eval("(t01.cells === t01.cells) + '|' + (t01.cells[2] === t01.cells[2]) + '|' + "
                   "(t01._cells[1][1] === t01._cells[1][1]) + '|' + (t01._a1 === t01._a1)"));
    // The row objects differ because one gives values and the other gives cell objects.
    EXPECT_EQ("false", Eval("t01.cells[2] === t01._cells[2]"));
}

TEST_F(TableObjectTest, ClientCallsReachTheTableObject)
{
    t01->SetCellValue(2, 3, "文字");
    CScriptValue value;
    // The name may be a dotted path; the table alone, as below, gives an object value.
    ASSERT_EQ(1, engine.GetProperty("t01.c2", &value));
    EXPECT_EQ("文字", value.ToString());
    ASSERT_EQ(1, engine.GetProperty("t01", &value));
    EXPECT_TRUE(value.IsObject());
    std::vector<std::string> names;
    ASSERT_EQ(1, engine.GetPropertyNames("t01", names));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "_a1"));
    // The call counts as successful although the method complains: too few arguments are reported
    // without failing the call.
    ASSERT_EQ(1, engine.CallFunction("t01", "logicrowsum", {}, &value));
    EXPECT_EQ((std::vector<std::string>{"logicRowSum参数太少。"}), reports.Messages());
}

}  // namespace
