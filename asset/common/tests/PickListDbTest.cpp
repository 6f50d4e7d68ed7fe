// The pick list and the two storage models: records on the float rows of a
// form, ticks, keys, the filter's narrowed condition, and the table name
// quoted as an identifier.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset/common/AppManager.h"
#include "asset/common/TableModel_CheckBox.h"
#include "asset/common/TableModel_Multi.h"
#include "asset/common/TableModle_Single.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/tests/DatabaseTestSupport.h"
#include "asset/commonlib/tests/FormTestSupport.h"
#include "platform/types/Variant.h"
#include "platform/ui/MessageSink.h"

namespace {

using namespace TessilonFormTest;

// The builder's answer is scripted: the condition it "built", or a cancel.
class ScriptedPickList : public COMMON::TableModel_CheckBox {
public:
    // The text handed back as the builder's condition. The override writes it even for a cancel,
    // so a Filter that ignored the return value would be caught.
    std::string built;
    bool confirm = true;
    std::string askedTable;

protected:
    bool RunConditionBuilder(const std::string& table, std::string& condition) override
    {
        askedTable = table;
        condition = built;
        return confirm;
    }
};

// A 4-row form: row 0 a heading, row 1 a line, row 2 the float template
// (tick, sbid, sbmc, a cell without field), row 3 a footer.
class PickListTest : public TessilonDbTest::DatabaseTest {
protected:
    // The database table has to exist before the model loads, and the category's settings before
    // Filter or the key lookup reads them. The model gets its table name and form first and is
    // then put on the form.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The space in the name makes a select fail unless the name is quoted as an identifier.
        Run("CREATE TABLE `equip main` (id INT, sbid VARCHAR(10), sbmc VARCHAR(50), sblb VARCHAR(10), syzk CHAR(1))");
        // Records 1 and 3 share sblb '01', record 2 alone has syzk '2', and record 3 has no name.
        // The conditions and NULL checks of the tests below count on this.
        Run("INSERT INTO `equip main` VALUES (1, 'SB0001', '台式计算机', '01', '1'), (2, 'SB0002', '彩色超声诊断仪', "
            "'02', '2'), (3, 'SB0003', NULL, '01', '1')");
        Config* category = CAppManager::GetInstance()->GetDBConfig();
        category->SetString("MainTable", "equip main");
        category->SetString("MainID", "sbid");
        category->SetString("MainBM", "sblb");
        category->SetString("MainName", "sbmc");
        category->SetString("PRODUCE_FORMULA_MAIN", "设备查询");
        table = MakeFormTable("T1", 4, 4);
        table->SetFloatTemplateRow(2, true);
        BindField(*table, 2, 0, "tick");
        BindField(*table, 2, 1, "sbid");
        // Written in capitals although the column is sbmc: a field finds its column regardless of
        // case.
        BindField(*table, 2, 2, "SBMC");
        table->GetCell(3, 1).SetText("合计");
        // Without the store attribute the footer cell belongs to no field, so it shows its own
        // text under both kinds of model.
        table->GetCell(3, 1).SetAttribute(CCell::ATTR_STORE, false);
        model.SetDBTable("equip main");
        model.SetTable(table.get());
        table->SetTableModel(&model);
    }
    void TearDown() override
    {
        // The model is declared after the form and so is destroyed before it; detaching keeps the
        // form from holding a dangling pointer.
        table->SetTableModel(nullptr);
        // The configuration belongs to a singleton that outlives the test, so the keys set in
        // SetUp must not leak into the next one.
        CAppManager::GetInstance()->GetDBConfig()->RemoveAll();
        DatabaseTest::TearDown();
    }

    std::unique_ptr<CTable> table;
    ScriptedPickList model;
    RecordingMessageSink messages;
};

TEST_F(PickListTest, RecordsTakeTheFloatRowsAfterTheTemplate)
{
    // Taken before the load, as the row count of the bare design that the records are added to.
    const int inner = table->GetInnerRowCount();
    EXPECT_FALSE(model.IsFloatRow(3)) << "before a load every row is a design row";
    EXPECT_EQ(model.GetCellValue(3, 1), "合计");

    ASSERT_TRUE(model.Load(""));
    EXPECT_EQ(model.GetLastSql(), "select * from `equip main`");
    EXPECT_EQ(model.GetRowCount(), inner + 3);
    struct Case {
        int row;
        bool floating;
        int phy;
        int index;
    };
    // With three records, rows 3 to 5 float and map back to template row 2 with a record index
    // counted from 1. The template itself keeps index 0, and the footer is found by subtracting
    // the records: 6 - 3 = 3.
    for (const Case& c : {Case{2, false, 2, 0}, Case{3, true, 2, 1}, Case{5, true, 2, 3}, Case{6, false, 3, 0}}) {
        // Starting from -1 shows an output that the call left unset.
        int phy = -1;
        int index = -1;
        model.FloatRowToPhyRow(c.row, phy, index);
        EXPECT_EQ(model.IsFloatRow(c.row), c.floating) << c.row;
        EXPECT_EQ(phy, c.phy) << c.row;
        EXPECT_EQ(index, c.index) << c.row;
    }
    // The other direction: the template stays where it is, while the footer of design row 3 moves
    // down by three records to row 6.
    EXPECT_EQ(model.OriPhyRowToFloatRow(2), 2);
    EXPECT_EQ(model.OriPhyRowToFloatRow(3), 6);
    EXPECT_EQ(model.GetCellValue(4, 1), "SB0002");
    EXPECT_EQ(model.GetCellValue(4, 2), "彩色超声诊断仪");
    EXPECT_EQ(model.GetCellValue(5, 2), "") << "NULL reads as empty";
    EXPECT_EQ(model.GetCellValue(5, 3), "") << "a cell without field";
    EXPECT_EQ(model.GetCellValue(3, 0), "0");
    EXPECT_EQ(model.GetCellValue(6, 1), "合计");
    EXPECT_TRUE(model.IsCellEditable(3, 0));
    EXPECT_FALSE(model.IsCellEditable(3, 1));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(PickListTest, TicksInvertAndCollectTheKeys)
{
    ASSERT_TRUE(model.Load(""));
    // The three texts a tick cell may hold before the inversion. The "0" becomes "1", while the
    // "1" and the empty text both become "0".
    model.SetCellValue(3, 0, "1");
    model.SetCellValue(4, 0, "0");
    model.SetCellValue(5, 0, "");
    model.SelectRedir();
    EXPECT_EQ(model.GetCellValue(3, 0), "0");
    EXPECT_EQ(model.GetCellValue(4, 0), "1");
    EXPECT_EQ(model.GetCellValue(5, 0), "0");

    // Narrows the list to records 1 and 3, now on rows 3 and 4. Row 4 was ticked by the inversion,
    // so reading "0" there proves the reset.
    ASSERT_TRUE(model.Load("sblb = '01'"));
    ASSERT_EQ(model.GetRecordCount(), 2);
    EXPECT_EQ(model.GetCellValue(4, 0), "0") << "a load drops the ticks";
    model.SelectAll();
    ASSERT_TRUE(model.Save(""));
    std::set<std::string> ids;
    model.GetSelectedIDs(ids);
    EXPECT_EQ(ids, (std::set<std::string>{"1", "3"})) << "the column id";
    std::vector<std::string> keys, codes, names;
    // This overload reads the columns named by MainID, MainBM and MainName. The NULL name of
    // record 3 still yields an empty entry, which keeps the three vectors the same length and
    // aligned by index.
    model.GetSelectedIDs(keys, codes, names);
    EXPECT_EQ(keys, (std::vector<std::string>{"SB0001", "SB0003"}));
    EXPECT_EQ(codes, (std::vector<std::string>{"01", "01"}));
    EXPECT_EQ(names, (std::vector<std::string>{"台式计算机", ""}));

    model.SelectNo();
    ASSERT_TRUE(model.Save(""));
    // The set still holds "1" and "3" from above, so the call must empty it and not merely add to
    // it.
    model.GetSelectedIDs(ids);
    EXPECT_TRUE(ids.empty());

    // Two records fill rows 3 and 4, so the range begins on the last record and runs on into the
    // footer at row 5; rows that are not floating are passed over.
    table->m_SelectedRange = CRect(0, 4, 3, 9);  // rows 4 to 9: only record 2 is a float row
    model.Select();
    EXPECT_EQ(model.GetCellValue(3, 0), "0");
    EXPECT_EQ(model.GetCellValue(4, 0), "1");
}

TEST_F(PickListTest, KeyColumnFallsBackToMainID)
{
    Run("CREATE TABLE plain (sbid VARCHAR(10), sbmc VARCHAR(50))");
    // The doubled quote is SQL escaping; the stored key is O'B and comes back unescaped.
    Run("INSERT INTO plain VALUES ('A1', 'x'), ('O''B', 'y')");
    model.SetDBTable("plain");
    ASSERT_TRUE(model.Load(""));
    model.SelectAll();
    model.Save("");
    std::set<std::string> ids;
    model.GetSelectedIDs(ids);
    EXPECT_EQ(ids, (std::set<std::string>{"A1", "O'B"}));

    // This table has neither an id column nor the sbid named by MainID, so no key can be
    // collected. The ids left from the table before must go, and the second Save must not repeat
    // the message.
    Run("CREATE TABLE nokey (x INT)");
    Run("INSERT INTO nokey VALUES (1)");
    model.SetDBTable("nokey");
    ASSERT_TRUE(model.Load(""));
    model.SelectAll();
    model.Save("");
    model.Save("");
    model.GetSelectedIDs(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"选择列表没有标识列"}) << "once per load";
}

TEST_F(PickListTest, FilterNarrowsTheBaseInParentheses)
{
    // The base holds an "or" on purpose. Since "and" binds tighter, joining without parentheses
    // would let record 1 through by its sblb alone and give 3 records; with them only records 2
    // and 3 remain.
    ASSERT_TRUE(model.Load("sblb = '01' or sblb = '02'"));
    model.built = "syzk = '2' or id > 2";
    model.Filter("");
    EXPECT_EQ(model.askedTable, "设备查询");
    EXPECT_EQ(model.GetLastSql(), "select * from `equip main` where (sblb = '01' or sblb = '02') and (syzk = '2' or id > 2)");
    EXPECT_EQ(model.GetRecordCount(), 2);
    EXPECT_EQ(model.GetCondition(), "sblb = '01' or sblb = '02'") << "the base stays";

    // An empty condition lifts the narrowing, so the base alone brings back all 3 records. Filters
    // therefore replace one another and do not pile up. The argument, when given, takes the place
    // of the configured PRODUCE_FORMULA_MAIN.
    model.built = "";
    model.Filter("别的查询");
    EXPECT_EQ(model.askedTable, "别的查询");
    EXPECT_EQ(model.GetRecordCount(), 3);
    model.confirm = false;
    // Had this condition been applied in spite of the cancel, one record would be left.
    model.built = "id = 1";
    model.Filter("");
    EXPECT_EQ(model.GetRecordCount(), 3) << "a cancelled builder reloads nothing";
    // With one side empty the other is returned as it is, without parentheses or "and".
    EXPECT_EQ(COMMON::TableModel_CheckBox::JoinConditions("", "B"), "B");
}

TEST_F(PickListTest, NoRecordLeavesTheDesignRowsAndFindsTheKey)
{
    ASSERT_TRUE(model.Load("id > 99"));
    EXPECT_EQ(model.GetRecordCount(), 0);
    EXPECT_EQ(model.GetRowCount(), table->GetInnerRowCount());
    EXPECT_FALSE(model.IsFloatRow(3));
    EXPECT_EQ(model.GetCellValue(3, 1), "合计");
    model.SelectAll();
    ASSERT_TRUE(model.Save(""));
    // A leftover entry shows that the set is cleared even when there is nothing to put in.
    std::set<std::string> ids{"stale"};
    model.GetSelectedIDs(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(messages.Texts().empty()) << "an empty result still names its key column";
}

TEST_F(PickListTest, TableNameCannotEndTheStatement)
{
    // Put between backticks unchanged, this text would close the first name and start a second
    // statement. Quoted, the whole of it is one name, and the server answers that no such table
    // exists.
    model.SetDBTable("equip main`; drop table `equip main");
    EXPECT_FALSE(model.Load(""));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("doesn't exist"), std::string::npos) << messages.Texts()[0];
    EXPECT_EQ(Scalar("select count(*) from `equip main`"), "3");
}

TEST_F(PickListTest, FailedLoadKeepsTheRecordsWithoutTicks)
{
    ASSERT_TRUE(model.Load(""));
    model.SelectAll();
    // The server rejects the unknown column, so there is no new result. The old records and their
    // rows stay, but the tick cells read empty, not "0".
    EXPECT_FALSE(model.Load("no_such_column = 1"));
    EXPECT_EQ(model.GetRecordCount(), 3);
    EXPECT_EQ(model.GetRowCount(), table->GetInnerRowCount() + 3);
    EXPECT_EQ(model.GetCellValue(3, 0), "");
    EXPECT_EQ(model.GetCellValue(3, 1), "SB0001");
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("no_such_column"), std::string::npos);
}

TEST_F(PickListTest, CopyTakesTheRecordsOver)
{
    EXPECT_EQ(COMMON::TableModel_CheckBox().GetDBTable(), "equip main") << "the category's MainTable";
    ASSERT_TRUE(model.Load(""));
    // Copying moves the loaded result into the new model and leaves the source with no records, so
    // a filled model must not be copied if it is still to be used.
    COMMON::TableModel_CheckBox copy(model);
    EXPECT_EQ(copy.GetRecordCount(), 3);
    EXPECT_EQ(model.GetRecordCount(), 0);
}

// The storage models need no database; the float table is the same form.
TEST_F(PickListTest, SingleRecordKeepsOneValuePerField)
{
    table->SetTableModel(nullptr);
    COMMON::TableModle_Single single;
    // Both cells name the same field. The value is stored by field and not by cell, so a write to
    // the first is read back in the second.
    BindField(*table, 0, 1, "MC");
    BindField(*table, 3, 2, "MC");
    single.SetTable(table.get());
    single.SetCellValue(0, 1, "台式计算机");
    EXPECT_EQ(single.GetCellValue(3, 2), "台式计算机");
    EXPECT_EQ(single.GetCellValue(3, 1), "合计") << "a cell without field shows its own text";
    single.SetCellValue(3, 1, "ignored");
    EXPECT_EQ(single.GetCellValue(3, 1), "合计");
    // For this model a load takes the key and empties the field values.
    EXPECT_TRUE(single.Load("SB0001"));
    EXPECT_EQ(single.GetKey(), "SB0001");
    EXPECT_EQ(single.GetCellValue(0, 1), "");
    int phy = -1, index = -1;
    single.FloatRowToPhyRow(3, phy, index);
    EXPECT_EQ(phy, 3);
    EXPECT_EQ(index, 0);
    // The fixture's model goes back on the form before the local one is destroyed at the end of
    // the test.
    table->SetTableModel(&model);
}

class FilledMulti : public COMMON::TableModel_Multi {
public:
    // Fills the model through its protected members in place of a Load. The result has to be set
    // first, because the cell array and row count are sized from its records: 3 records in 4
    // columns make 12 texts.
    void Fill(mysqlpp::Connection* connection, int columns)
    {
        SetResult(std::make_unique<mysqlpp::StoreQueryResult>(
            Tessilon::SqlStore(connection, "select * from `equip main`")));
        Cells().assign(static_cast<std::size_t>(GetRecordCount() * columns), "");
        m_nRowCount = m_pTable->GetInnerRowCount() + GetRecordCount();
    }
};

TEST_F(PickListTest, MultiHoldsOneTextPerFloatCell)
{
    table->SetTableModel(nullptr);
    FilledMulti multi;
    multi.SetTable(table.get());
    multi.Fill(Manager()->GetConnection(), table->GetColumnCount());
    // The last cell of the last record; the call returns the row it wrote.
    EXPECT_EQ(multi.SetCellValue(5, 3, "甲"), 5);
    EXPECT_EQ(multi.GetCellValue(5, 3), "甲");
    EXPECT_EQ(multi.GetCellValue(4, 3), "");
    // A column beyond the form's 4 is dropped on writing and reads as empty, so it must not end up
    // in another record's cell.
    multi.SetCellValue(5, 99, "outside");
    EXPECT_EQ(multi.GetCellValue(5, 99), "");
    EXPECT_EQ(multi.GetCellValue(6, 1), "合计");
    multi.Clear();
    EXPECT_EQ(multi.GetCellValue(5, 3), "");
    table->SetTableModel(&model);
}

}  // namespace
