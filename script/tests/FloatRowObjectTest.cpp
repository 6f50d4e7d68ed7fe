/*
 * Drives the script object that getfloatrow returns for a template row: a cursor, f.row, chooses
 * which row under the template the cell properties read and write. The fixture builds one table,
 * gives it a model that supplies the float rows, registers it with the engine and leaves the
 * object in the script global f. Test bodies are therefore mostly script text, whose result is
 * compared as text or looked up afterwards in the table's cells. The last test also covers how
 * long the registered objects live.
 */
#include "TableScriptSupport.h"

#include <set>

#include "table/tests/TableTestSupport.h"

namespace {

using TableScriptTest::MakeTable;
using TableScriptTest::Shape;

// Rows whose "isLKX" property is "true".
class LkxFloatModel : public TableTest::FloatModel {
public:
    using FloatModel::FloatModel;
    std::string GetRowProperty(int row, const char* name) const override
    {
        if (std::string(name) == "isLKX")
            return m_lkxRows.count(row) ? "true" : "false";
        return FloatModel::GetRowProperty(row, name);
    }
    // Displayed row numbers, not cursor values: with the template at row 2, entry 4 is the row
    // that f.row = 2 selects.
    std::set<int> m_lkxRows;
};

// T01 with a float template at logical (and physical) row 2 and three float
// rows under it; column A numeric (named "Amount" in the template), column
// B text. Displayed rows: 0 head, 1, 2 template, 3-5 float rows, 6 and 7
// (physical rows 3 and 4).
class FloatRowObjectTest : public TableScriptTest::TableEngineTest {
protected:
    void SetUp() override
    {
        TableEngineTest::SetUp();
        for (int row = 1; row <= 4; ++row)
            Shape(*t01, row, 2, {{"a", "text"}});
        t01->GetCell(2, 1).SetName("Amount");
        t01->SetFloatTemplateRow(2, true);
        model = std::make_unique<LkxFloatModel>(*t01, std::map<int, int>{{2, 3}});
        t01->SetTableModel(model.get());
        // Written to displayed rows 3 to 6. The first three are float rows; "99" and "w" land in
        // the ordinary row 6 behind them, which f.row = 4 still reaches although rowcount is 3.
        const char* values[][2] = {{"10", "x"}, {"20", "y"}, {"30", "z"}, {"99", "w"}};
        for (int i = 0; i < 4; ++i) {
            t01->SetCellValue(3 + i, 1, values[i][0]);
            t01->SetCellValue(3 + i, 2, values[i][1]);
        }
        model->m_lkxRows = {4};
        Register(*t01);
        // Declared with var, so f stays a global that the later scripts of a test share, cursor
        // included.
        ASSERT_EQ("object", Eval("var f = t01.getfloatrow(2); typeof f"));
    }

    std::unique_ptr<CTable> t01 = MakeTable("T01", 4, 2);
    std::unique_ptr<LkxFloatModel> model;
};

TEST_F(FloatRowObjectTest, TheCursorPicksTheRowThatIsRead)
{
    // The cases run in order on one object, so the first must stay first to see the initial
    // cursor. A cursor n selects displayed row 2 + n: 3 gives row 5 with "30", and 6 gives row 8,
    // one past the last row, 7.
    const std::pair<const char*, const char*> cases[] = {
        // A new object reads the first float row.
        {"f.row + '|' + f.a2 + '|' + f.b2 + '|' + f[1] + '|' + f[2] + '|' + f.amount",
         "1|10|x|10|x|10"},
        {"f.row = 3; f.a2 + f.b2", "30z"},
        {"f.row = 4; f.a2 + '|' + f.b2", "99|w"},
        // One past the table's last row: the cursor becomes 0.
        {"f.row = 6; f.a2 + '|' + f.row", "0|0"},
        {"f.row = 7; f.b2 + '|' + f.row", "|7"},
        {"f.row = 2147483647; f.a2 + '|' + f.islkx", "0|false"},
        {"f.row = -1; f.a2 + '|' + f.b2 + '|' + f.islkx", "0||false"},
        {"f.row = 2; f.islkx + '|' + (f.row = 1, f.islkx)", "true|false"},
        {"f.row = 2.9; f.row", "2"},
        {"f.row = -2.9; f.row", "-2"},
        {"f.row = 'abc'; f.row", "0"},
        {"f.row = 1e12; f.row", "2147483647"},
        {"f.rowcount + '|' + f.phyrow + '|' + (f.phyrow === f.phyRow)", "3|2|true"},
        {"f.rowcount = 9; f.phyrow = 9; f.rowcount + '|' + f.phyrow", "3|2"},
        {"typeof f.oncellvaluechanged.push + '|' + f.ondelrow.push(1) + '|' + f.ondelrow.length",
         "function|1|1"},
        {"typeof f.zz9 + '|' + typeof f.name", "undefined|undefined"},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(expected, Eval(script)) << script;
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(FloatRowObjectTest, WritesGoToTheRowUnderTheCursor)
{
    // f[1] and f.a2 name the same cell, so += reads back the 1/3 just written and stores 1.333333.
    // Numbers written by script become text with six decimals.
    ASSERT_EQ("went on", Run("f.row = 1; f.a2 = 1/3; f.b2 = 'q'; f[1] += 1; f.row = 2; f.amount = 7"));
    EXPECT_EQ("1.333333", Value(*t01, 3, 1));
    EXPECT_EQ("q", Value(*t01, 3, 2));
    EXPECT_EQ("7.000000", Value(*t01, 4, 1));
    // The flag is looked up on the template's cell, although the script wrote to the float rows
    // below it.
    EXPECT_TRUE(t01->GetCell(2, 1).GetRunAttribute(CCell::RUN_FORMULA));
    // No row selected, or no number: nothing is written.
    ASSERT_EQ("went on", Run("f.row = -1; f.a2 = 5; f[2] = 'no'; f.row = 100; f.a2 = 5; "
                             "f.row = 3; f.a2 = NaN; f.b2 = 'ok'"));
    // The NaN is dropped and the old "30" stays, while the text written to column 2 of the same
    // row goes through.
    EXPECT_EQ("30", Value(*t01, 5, 1));
    EXPECT_EQ("ok", Value(*t01, 5, 2));
    EXPECT_EQ("99", Value(*t01, 6, 1));
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(FloatRowObjectTest, ColumnsOutOfRangeReportAndGoOn)
{
    // Columns count from 1, so 0 is out of range as well. Two reads and two writes give one
    // message each, and the script still reaches its end.
    EXPECT_EQ("went on", Run("f[99]; f[99] = 1; f[0]; f[-1] = 2"));
    EXPECT_EQ(std::vector<std::string>(4, "列数越界。"), reports.Messages());
}

TEST_F(FloatRowObjectTest, GetFloatRowRefusesRowsThatAreNoTemplates)
{
    // Row 1 is an ordinary row, row 3 a float row and 99 lies past the table. The rest are wrong
    // argument counts or values; the text '2' is not converted to a number.
    for (const char* script : {"t01.getfloatrow(1)", "t01.getfloatrow(3)", "t01.getfloatrow(99)",
                               "t01.getfloatrow(-1)", "t01.getfloatrow()", "t01.getfloatrow(2, 2)",
                               "t01.getfloatrow('2')", "t01.getfloatrow(NaN)"}) {
        EXPECT_EQ("<failed>", Run(script)) << script;
    }
    EXPECT_TRUE(reports.Reports().empty());  // stopped without a message
}

TEST_F(FloatRowObjectTest, OneObjectPerTemplateKeepsItsCursor)
{
    // The cursor is set through a separate call, yet f is that same object, so the position
    // belongs to the template row and not to the call.
    ASSERT_EQ("true", Eval("t01.getfloatrow(2).row = 3; t01.getfloatrow(2) === f"));
    EXPECT_EQ("3", Eval("t01.getfloatrow(2).row"));
    // Script text is lower-cased before it runs: "phyRow" arrives as "phyrow".
    EXPECT_EQ("2", Eval(CScriptEngine::PredealScript("T01.getFloatRow(2).phyRow").c_str()));
}

TEST_F(FloatRowObjectTest, WithoutAModelThereAreNoFloatRows)
{
    // This table gets no model, so rowcount is 0. The cursor still starts at 1 and reads row 2 + 1
    // = 3, the ordinary row holding "5".
    auto plain = MakeTable("T02", 3, 1);
    plain->SetFloatTemplateRow(2, true);
    plain->SetCellValue(3, 1, "5");
    Register(*plain);
    EXPECT_EQ("0|5", Eval("var p = t02.getfloatrow(2); p.rowcount + '|' + p.a2"));
}

// Registered objects survive collections, stay the objects scripts were
// given, and are deleted with the engine.
TEST_F(FloatRowObjectTest, ObjectsLiveAsLongAsTheEngine)
{
    // Taken after SetUp registered t01, which is why the count ends one lower once the engine is
    // initialised again.
    const int tablesBefore = TableScriptTest::CountedTable::s_alive;
    ASSERT_EQ("2", Eval("var keep = [t01.cells[2], t01._a2, t01.getfloatrow(2), "
                        "t01._cells[1][1], t01.cells, t01._cells[4]]; keep[2].row = 2"));
    for (int i = 0; i < 3; ++i) {
        // Each pass drops three small objects, so the collector has plenty to free and reuse
        // before the kept objects are compared.
        EXPECT_EQ("ok", Eval("for (var i = 0; i < 20000; i++) ({a: [i, {}]}); 'ok'"));
        CollectGarbage(cx);
    }
    EXPECT_EQ("true|true|true|true|true|true|2",
              Eval("[keep[0] === t01.cells[2], keep[1] === t01._a2, keep[2] === t01.getfloatrow(2), "
                   "keep[3] === t01._cells[1][1], keep[4] === t01.cells, keep[5] === t01._cells[4], "
                   "keep[2].row].join('|')"));
    EXPECT_EQ("20|y", Eval("keep[2].a2 + '|' + keep[2].b2"));
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
    EXPECT_EQ(tablesBefore - 1, TableScriptTest::CountedTable::s_alive);
}

}  // namespace
