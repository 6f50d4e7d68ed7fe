// The card cursor over a query: pages of 100 records, the values a cell
// shows, escaped statements and the transaction of Delete and Update.

#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "StatementCountTest.h"
#include "asset/commonlib/database/MysqlQuerySource.h"
#include <functional>

#include "platform/ui/MessageSink.h"

namespace {

using namespace TessilonFormTest;

// Derives a new style from the cell's present one plus the property "a" and sets it on this cell,
// so the kind is changed without touching the cell's field binding.
void SetCellKind(CTable& table, int row, int col, const char* kind)
{
    Properties bag;
    bag.SetString("a", kind);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

// Writes down the page starts it reads.
class PageRecordingSource : public MysqlQuerySource {
public:
    using MysqlQuerySource::MysqlQuerySource;
    std::vector<int> pages;

protected:
    using MysqlQuerySource::Load;
    // The using line above keeps the base's other overloads of Load visible, which this override
    // would otherwise hide. The start is noted before the base reads, so a read that throws is
    // still on the list.
    void Load(int start) override
    {
        pages.push_back(start);
        MysqlQuerySource::Load(start);
    }
};

// Binds a form table of 2 by 4 cells to the columns of equip_main and supplies the SQL through
// settings. A test first writes its records, then builds a source on the table and calls Init,
// after which the cells follow the cursor.
class CardCursorTest : public TessilonDbTest::StatementCountTest {
protected:
    void SetUp() override
    {
        StatementCountTest::SetUp();
        // The mc column is GBK on purpose: the escaping test needs a character whose GBK form
        // contains the byte of a backslash. The rq column is text, so it can hold a zero date
        // under any SQL mode.
        Run("CREATE TABLE equip_main (id INT PRIMARY KEY, mc VARCHAR(50) CHARACTER SET gbk, sl INT NULL, "
            "rq VARCHAR(10), dw VARCHAR(20), zt VARCHAR(5), bz VARCHAR(5)) ENGINE=InnoDB");
        table = MakeFormTable("T1", 2, 4);
        BindField(*table, 0, 0, "id");
        BindField(*table, 0, 1, "mc");
        SetCellKind(*table, 0, 1, "text");
        BindField(*table, 0, 2, "sl");
        SetCellKind(*table, 0, 2, "numeric");
        BindField(*table, 0, 3, "rq");
        SetCellKind(*table, 0, 3, "date");
        BindField(*table, 1, 0, "equip_main.id");
        // Neither nosuch nor label is a column of the query. The two cells differ only in kind,
        // and so show what a missing field looks like as a number and as text.
        BindField(*table, 1, 1, "nosuch");
        SetCellKind(*table, 1, 1, "numeric");
        BindField(*table, 1, 2, "bz");
        SetCellKind(*table, 1, 2, "text");
        BindField(*table, 1, 3, "label");
        SetCellKind(*table, 1, 3, "text");
        // The alias gives the result a column named exactly like the UniqueKey setting; the star
        // alone would only deliver it as id.
        settings.SetString("Sql", "select equip_main.*, id as `equip_main.id` from equip_main");
        settings.SetString("SqlCount", "select count(*) from equip_main");
        settings.SetString("UniqueKey", "equip_main.id");
        settings.SetString("SqlDelete", "delete from equip_main where id=${ID}");
        settings.SetString("SqlUpdate", "update equip_main set mc='${MC}' where id=${ID}");
        table->SetProperties(settings);
    }

    // Writes ids from 0 to count - 1. Record 0 becomes (0,'m0',0,'2026-01-02','a','1') and record
    // 1 becomes (1,'m1',NULL,'0000-00-00','a','1'); only record 3 has state 3 in zt, and bz stays
    // NULL. The count must be at least 1, or the statement ends after "values".
    void Records(int count)
    {
        std::string sql = "insert into equip_main (id, mc, sl, rq, dw, zt) values ";
        for (int i = 0; i < count; ++i)
            sql += std::string(i ? "," : "") + "(" + std::to_string(i) + ",'m" + std::to_string(i) + "'," +
                   (i % 2 ? "NULL" : std::to_string(i)) + ",'" + (i % 2 ? "0000-00-00" : "2026-01-02") + "','a','" +
                   (i == 3 ? "3" : "1") + "')";
        Run(sql);
    }

    // Passes the settings to the table again after the change. A source that is already
    // initialised sees it too: the Editable and IsDelete checks rely on that.
    void UseSetting(const char* key, const char* value)
    {
        settings.SetString(key, value);
        table->SetProperties(settings);
    }

    std::unique_ptr<CTable> table;
    Properties settings;
    Properties parameters;
};

TEST_F(CardCursorTest, MovesReadPagesOnlyAtTheirEdges)
{
    Records(250);
    PageRecordingSource source(Connection(), table.get(), "", "order by id");
    ASSERT_TRUE(source.Init(parameters));
    EXPECT_EQ(source.GetCount(), 250);
    EXPECT_TRUE(source.IsBof());

    struct Step {
        const char* what;
        std::function<bool()> move;
        unsigned index;
        std::vector<int> pages;  // the page starts read by the step
    };
    // The inner lambda runs only after the outer one has returned, so times and move are captured
    // by value; source outlives both and is captured by reference.
    const auto repeat = [&](int times, void (MysqlQuerySource::*move)()) {
        return [&source, times, move] {
            for (int i = 0; i < times; ++i)
                (source.*move)();
            return true;
        };
    };
    // Pages hold 100 records and their start depends on the move. MoveLast reads from 250 - 100 =
    // 150. MovePrev off a page makes the target its last record: 149 - 99 = 50, and later 109 - 99
    // = 10. MoveNext starts the page at the target, 100. MoveTo centres it: 249 - 50 = 199 and 160
    // - 50 = 110, while 30 - 50 is held at 0. The steps build on each other, so their order
    // matters.
    const std::vector<Step> steps = {
        {"MoveLast", repeat(1, &MysqlQuerySource::MoveLast), 249, {150}},
        {"back to 150", [&] { return source.MoveTo(150); }, 150, {}},
        {"MovePrev below the page", repeat(1, &MysqlQuerySource::MovePrev), 149, {50}},
        {"MoveTo inside the page", [&] { return source.MoveTo(120); }, 120, {}},
        {"MoveTo the last", [&] { return source.MoveTo(249); }, 249, {199}},
        {"MoveTo the count", [&] { return !source.MoveTo(250); }, 249, {}},
        {"MoveTo(-1)", [&] { return !source.MoveTo(-1); }, 249, {}},
        {"MoveTo(30)", [&] { return source.MoveTo(30); }, 30, {0}},
        {"MoveTo(160)", [&] { return source.MoveTo(160); }, 160, {110}},
        {"51 times back", repeat(51, &MysqlQuerySource::MovePrev), 109, {10}},
        {"MoveFirst", repeat(1, &MysqlQuerySource::MoveFirst), 0, {0}},
        {"MovePrev at the start", repeat(1, &MysqlQuerySource::MovePrev), 0, {}},
        {"100 times on", repeat(100, &MysqlQuerySource::MoveNext), 100, {100}},
        {"by key, ASCII case ignored", [&] { return source.MoveTo("7"); }, 7, {0}},
    };
    for (const Step& step : steps) {
        // Init and the earlier steps have left their starts here, so the list is emptied to hold
        // this step's reads alone.
        source.pages.clear();
        EXPECT_TRUE(step.move()) << step.what;
        EXPECT_EQ(source.GetIndex(), step.index) << step.what;
        EXPECT_EQ(source.pages, step.pages) << step.what;
        // The index could be right while the cells still show another record, so the text is
        // compared as well.
        EXPECT_EQ(table->GetCellValue(0, 1), "m" + std::to_string(step.index)) << step.what;
    }
    EXPECT_EQ(source.GetKey(), "7");
    // A key that is not found leaves the cursor at the end, whereas an index out of range, as in
    // the steps above, leaves it where it was.
    EXPECT_FALSE(source.MoveTo("none"));
    EXPECT_TRUE(source.IsEof());
}

TEST_F(CardCursorTest, CellsShowTheirFieldsWithNullAndZeroDates)
{
    Records(4);
    MysqlQuerySource source(Connection(), table.get(), "", "order by id");
    ASSERT_TRUE(source.Init(parameters));
    // Record 1 has the NULL number and the zero date.
    source.MoveNext();
    EXPECT_EQ(table->GetCellValue(0, 2), "0") << "NULL in a numeric cell";
    EXPECT_EQ(table->GetCellValue(0, 3), "") << "zero date";
    EXPECT_EQ(table->GetCellValue(1, 1), "0") << "no such field, numeric";
    EXPECT_EQ(table->GetCellValue(1, 3), "") << "no such field";
    // Record 0 holds a real 0 in sl, which looks the same as the NULL before it.
    source.MovePrev();
    EXPECT_EQ(table->GetCellValue(0, 2), "0");
    EXPECT_EQ(table->GetCellValue(0, 3), "2026-01-02");

    // Both settings name the bz cell. On record 3 the state in zt takes away the right to modify
    // but not the right to delete, and a setting that names no cell grants nothing.
    UseSetting("Editable", "bz");
    UseSetting("IsDelete", "bz");
    EXPECT_TRUE(source.IsModify());
    EXPECT_TRUE(source.IsDelete());
    ASSERT_TRUE(source.MoveTo(3));
    EXPECT_FALSE(source.IsModify()) << "state 3";
    EXPECT_TRUE(source.IsDelete());
    UseSetting("Editable", "nosuchcell");
    EXPECT_FALSE(source.IsModify());
}

TEST_F(CardCursorTest, CountsThatAreNoNumberMeanNoRecord)
{
    Records(2);
    // Two records exist, so the result of the count statement alone decides that there is nothing
    // to show. With no record the cursor is at its start and its end at once.
    for (const char* count : {"select NULL", "select 'abc'", "select -5", ""}) {
        UseSetting("SqlCount", count);
        MysqlQuerySource source(Connection(), table.get(), "", "");
        EXPECT_FALSE(source.Init(parameters)) << count;
        EXPECT_EQ(source.GetCount(), 0) << count;
        EXPECT_TRUE(source.IsEof() && source.IsBof()) << count;
    }
}

TEST_F(CardCursorTest, ValuesEnterStatementsEscaped)
{
    Records(5);
    UseSetting("Condition", "dw='${dw}'");
    // Put in unescaped, this value would turn the condition into dw='x' or '1'='1', which holds
    // for all five records. Escaped, it is one odd text that matches none.
    parameters.SetString("dw", "x' or '1'='1");
    MysqlQuerySource refused(Connection(), table.get(), "", "");
    EXPECT_FALSE(refused.Init(parameters));
    EXPECT_EQ(refused.GetCount(), 0);

    // Each side of the condition in parentheses: an OR in one never widens
    // the other.
    parameters.SetString("dw", "zz");
    // Without parentheses the joined text dw='zz' and id > 100 or id >= 0 would read as (dw='zz'
    // and id > 100) or id >= 0 and find all five records.
    MysqlQuerySource widened(Connection(), table.get(), "id > 100 or id >= 0", "");
    EXPECT_FALSE(widened.Init(parameters));

    parameters.SetString("dw", "a");
    MysqlQuerySource source(Connection(), table.get(), "id > 100 or id >= 0", "order by id");
    ASSERT_TRUE(source.Init(parameters));
    EXPECT_EQ(source.GetCount(), 5);
    // A quote, a character with a backslash byte in GBK, and a backslash followed by a percent
    // sign. Each must come back unchanged, and a successful Update ends the editing state.
    for (const std::string& value : {std::string("O'Brien"), std::string("縗"), std::string("a\\b%")}) {
        table->SetCellValue(0, 1, value.c_str());
        ASSERT_TRUE(source.Modify());
        ASSERT_TRUE(source.Update());
        EXPECT_FALSE(source.IsEditable());
        EXPECT_EQ(Scalar("select mc from equip_main where id=0"), value);
    }
    EXPECT_EQ(Scalar("select hex(mc) from equip_main where id=0"), "615C6225");
    // In GBK this character is BF 5C, and 5C is the backslash, so escaping its GBK bytes one by
    // one would tear it apart. The loop ended on another value, hence the second write; Update
    // works here without a Modify before it.
    table->SetCellValue(0, 1, "縗");
    ASSERT_TRUE(source.Update());
    EXPECT_EQ(Scalar("select hex(mc) from equip_main where id=0"), "BF5C") << "stored as its GBK bytes";
}

TEST_F(CardCursorTest, FailedDeleteRollsBackAndReachesTheCaller)
{
    Records(3);
    // The unknown column makes the server refuse the statement after the transaction has begun.
    UseSetting("SqlDelete", "delete from equip_main where id=${ID} and nosuch=1");
    MysqlQuerySource source(Connection(), table.get(), "", "order by id");
    ASSERT_TRUE(source.Init(parameters));
    EXPECT_THROW(source.Delete(), mysqlpp::BadQuery);
    EXPECT_EQ(source.GetCount(), 3);
    // The variable belongs to the session: a 1 would mean that the failed delete left its
    // transaction open for later statements to fall into.
    EXPECT_EQ(Scalar("select @@in_transaction"), "0");
    // Without a delete statement the call returns false and throws nothing.
    UseSetting("SqlDelete", "");
    EXPECT_FALSE(source.Delete());
}

TEST_F(CardCursorTest, DeletingTheLastAndTheOnlyRecord)
{
    Records(2);
    MysqlQuerySource source(Connection(), table.get(), "", "order by id");
    ASSERT_TRUE(source.Init(parameters));
    // Deleting at index 1 of two records leaves a count of 1, so the cursor has to step back to 0
    // and load m0.
    source.MoveLast();
    ASSERT_TRUE(source.Delete());
    EXPECT_EQ(source.GetCount(), 1);
    EXPECT_EQ(source.GetIndex(), 0u);
    EXPECT_EQ(table->GetCellValue(0, 1), "m0");

    // Now the index is already 0. It is unsigned, so stepping back once more would give a huge
    // number instead of -1.
    ASSERT_TRUE(source.Delete());
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_EQ(source.GetIndex(), 0u) << "no wrap below the first record";
    EXPECT_TRUE(source.IsEof());
    EXPECT_TRUE(source.IsBof());
    EXPECT_EQ(table->GetCellValue(0, 1), "") << "the table is cleared";
    EXPECT_EQ(Scalar("select count(*) from equip_main"), "0");
}

TEST_F(CardCursorTest, StateOfAnotherKeyTableAndItsErrors)
{
    Records(1);
    MysqlQuerySource source(Connection(), table.get(), "", "");
    ASSERT_TRUE(source.Init(parameters));
    // The part of UniqueKey before the dot names the table whose zt is read. A key without a dot
    // comes back as it is, and a table that does not exist gives an empty text and one message.
    EXPECT_EQ(source.GetEquipZT(nullptr), "1");
    UseSetting("UniqueKey", "plain");
    EXPECT_EQ(source.GetEquipZT(nullptr), "plain");
    RecordingMessageSink messages;
    UseSetting("UniqueKey", "missing_table.id");
    EXPECT_EQ(source.GetEquipZT(nullptr), "");
    EXPECT_EQ(messages.Texts().size(), 1u);
}

}  // namespace
