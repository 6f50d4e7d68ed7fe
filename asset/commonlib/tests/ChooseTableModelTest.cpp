// The chooser model: records on the float rows of a form, ticks and keys,
// the statements it runs with the designer's and the caller's conditions
// in parentheses, and parameters and keys escaped exactly once.

#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "FormTestSupport.h"
#include "asset/commonlib/database/ChooseTableModel.h"
#include "asset/commonlib/database/ICloseAccountDate.h"
#include "platform/types/Variant.h"
#include "platform/ui/MessageSink.h"

namespace {

using namespace TessilonFormTest;
using Keys = std::set<std::string>;

// Gives the model fixed dates without any stored accounting months. The statements in these tests
// use only the start date, through ${startdate}.
class FixedDates : public ICloseAccountDate {
public:
    int GetType() override { return 0; }
    int GetStatus() override { return 1; }
    std::string GetAccountMonth() override { return "200601"; }
    // The quotes would end a quoted SQL value if this text went in raw. The save test expects
    // exactly the same text back from the database.
    std::string GetStartDate() override { return "2006-01-01' or '1"; }
    std::string GetEndDate() override { return "2006-01-31"; }
    bool CanUndo() override { return false; }
    bool CloseAccount() override { return false; }
    bool SetAccountDate(const COleDateTime&, int) override { return false; }
    bool CanSetAccountDate() override { return false; }
    bool Undo() override { return false; }
};

// Builds the model over a 4-row form: row 0 a heading, row 1 a line, row 2
// the float template (tick, sbid, sbmc, a free column), row 3 a footer.
class ChooserTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Run("CREATE TABLE equip_main (sbid VARCHAR(10), sbmc VARCHAR(50) CHARACTER SET gbk, yz INT, ljzj INT)");
        // Three of the four records satisfy ljzj < yz: 12, 7 and O'B. For 101 both numbers are
        // 100, so the strict comparison leaves it out. The doubled quote stores the key as O'B.
        Run("INSERT INTO equip_main VALUES ('12', '台式计算机', 100, 10), ('7', '便携计算机', 100, 20), "
            "('101', '计算机房', 100, 100), ('O''B', '激光打印机', 50, 10)");
        Run("CREATE TABLE chosen (ids VARCHAR(200), d VARCHAR(50))");
        table = MakeFormTable("T1", 4, 4);
        table->SetFloatTemplateRow(2, true);
        BindField(*table, 2, 0, "tick");
        BindField(*table, 2, 1, "sbid");
        // The table's column is sbmc in lower case, so the names expected in column 2 also show
        // that fields are matched without regard to case.
        BindField(*table, 2, 2, "SBMC");
        // equip_main has no such column, so the query can never fill this cell.
        BindField(*table, 2, 3, "free");
        table->GetCell(3, 1).SetText("合计");
        settings.SetString("Sql", "select * from equip_main");
        settings.SetString("Condition", "ljzj < yz");
        table->SetProperties(settings);
    }
    void TearDown() override
    {
        // The table must let go of the model before the model is destroyed, or it would keep a
        // pointer to freed memory. Both go before the base class tears down the database whose
        // connection the model was given.
        if (model)
            table->SetTableModel(nullptr);
        model.reset();
        table.reset();
        DatabaseTest::TearDown();
    }

    // Parameters and dates are passed as plain pointers and stay the caller's, so they must live
    // as long as the model uses them. Call this once per test: a second call would destroy the
    // first model while it is still set on the table.
    ChooseTableModel& Make(IProperties* parameters = nullptr, ICloseAccountDate* dates = nullptr)
    {
        model = std::make_unique<ChooseTableModel>(Manager()->GetConnection(), dates, nullptr, nullptr, parameters,
                                                   "sbid", "设备查询");
        model->SetTable(table.get());
        table->SetTableModel(model.get());
        return *model;
    }
    void UseSetting(const char* key, const char* value)
    {
        // The properties are handed to the table again after the change, so the new value reaches
        // it whether or not it keeps its own copy.
        settings.SetString(key, value);
        table->SetProperties(settings);
    }
    Keys Chosen() const
    {
        Keys keys;
        model->GetSelectedIDs(keys);
        return keys;
    }

    std::unique_ptr<CTable> table;
    std::unique_ptr<ChooseTableModel> model;
    Properties settings;
};

TEST_F(ChooserTest, RecordsFillTheFloatRowsAfterTheTemplate)
{
    ChooseTableModel& chooser = Make();
    ASSERT_TRUE(chooser.Load("((sbmc LIKE '%计算机%'))"));
    // The caller's condition already has two pairs of parentheses; the model adds a third and does
    // not try to strip any.
    EXPECT_EQ(chooser.GetLastSql(),
              "select * from equip_main where (ljzj < yz) and (((sbmc LIKE '%计算机%')))");
    EXPECT_EQ(chooser.GetRecordCount(), 2) << "计算机房 is fully depreciated";
    // The four form rows stay, the template among them, and each of the two records adds one.
    EXPECT_EQ(table->GetRowCount(), 6);

    // Without the parentheses, the OR would bring back what ljzj < yz holds out.
    ASSERT_TRUE(chooser.Load("sbid = '101' or 1=1"));
    EXPECT_EQ(chooser.GetRecordCount(), 3);
    const struct {
        int row, col;
        const char* value;
    } cells[] = {{2, 1, ""}, {3, 0, "0"}, {3, 1, "12"}, {4, 2, "便携计算机"}, {5, 1, "O'B"},
                 {3, 3, ""}, {6, 1, "合计"}, {1, 1, ""}};
    for (const auto& c : cells)
        EXPECT_EQ(table->GetCellValue(c.row, c.col), c.value) << c.row << "," << c.col;
    EXPECT_FALSE(chooser.IsFloatRow(2));
    EXPECT_TRUE(chooser.IsFloatRow(5));
    EXPECT_FALSE(chooser.IsFloatRow(6));
    // Maps a row of the designed form to its present row. The footer, designed as row 3, is moved
    // by three records to 6; the template at row 2 has no records above it and stays.
    EXPECT_EQ(chooser.OriPhyRowToFloatRow(3), 6);
    EXPECT_EQ(chooser.OriPhyRowToFloatRow(2), 2);

    // A column whose field is not in the query shows what was set for it.
    Variant free(std::string("备注"));
    EXPECT_EQ(chooser.SetCellValue(4, 3, free), 4);
    EXPECT_EQ(table->GetCellValue(4, 3), "备注");
    // The value belongs to one record: row 3 stays empty in the same column.
    EXPECT_EQ(table->GetCellValue(3, 3), "");
    // The tick can be edited while the bound key cannot, and read-only mode closes the tick as
    // well.
    EXPECT_TRUE(chooser.IsCellEditable(3, 0));
    EXPECT_FALSE(chooser.IsCellEditable(3, 1));
    chooser.SetReadOnly(true);
    EXPECT_FALSE(chooser.IsCellEditable(3, 0));

    const struct {
        const char* sql;
        const char* condition;
        const char* run;
    } clauses[] = {{"ljzj < yz", "", "select * from equip_main where (ljzj < yz)"},
                   {"", "sbid='7'", "select * from equip_main where (sbid='7')"},
                   {"", "", "select * from equip_main"}};
    for (const auto& c : clauses) {
        // The model is kept and only the setting changes, so Load has to read the condition afresh
        // each time. Empty parts must leave no stray "and" or "where" behind.
        UseSetting("Condition", c.sql);
        EXPECT_TRUE(chooser.Load(c.condition));
        EXPECT_EQ(chooser.GetLastSql(), c.run);
    }
    UseSetting("Sql", "");
    EXPECT_FALSE(chooser.Load(""));
}

TEST_F(ChooserTest, TicksAndSelectionCommandsKeepOneKeyPerRecord)
{
    ChooseTableModel& chooser = Make();
    ASSERT_TRUE(chooser.Load(""));
    ASSERT_EQ(chooser.GetRecordCount(), 3);
    Variant on(std::string("1")), off(std::string("0")), empty{std::string()};
    chooser.SetCellValue(3, 0, on);
    // Ticking the same record twice must still leave one key.
    chooser.SetCellValue(3, 0, on);
    EXPECT_EQ(Chosen(), Keys({"12"}));
    chooser.SetCellValue(4, 0, off);
    EXPECT_EQ(Chosen(), Keys({"12"})) << "unticking an unchosen record";
    // An empty text counts as unticking, and the cell then shows "0".
    chooser.SetCellValue(3, 0, empty);
    EXPECT_EQ(table->GetCellValue(3, 0), "0");
    EXPECT_EQ(chooser.GetSelCount(), 0);

    table->m_SelectedRange = CRect(0, 1, 3, 4);  // rows 1 to 4: the heading row is skipped
    // Of rows 1 to 4 only 3 and 4 hold records, so the keys are 12 and 7; the template row adds
    // none.
    chooser.Select();
    EXPECT_EQ(Chosen(), Keys({"12", "7"}));
    // The inversion covers all records, not just the selected range: O'B is in row 5, outside rows
    // 1 to 4, and still becomes chosen.
    chooser.SelectRedir();
    EXPECT_EQ(Chosen(), Keys({"O'B"}));
    chooser.SelectRedir();
    EXPECT_EQ(Chosen(), Keys({"12", "7"}));
    EXPECT_EQ(table->GetCellValue(5, 0), "0");
    // Rows 4 to 6 hold records 7 and O'B and the footer. Only 7 is chosen among them, so 12 alone
    // remains.
    table->m_SelectedRange = CRect(0, 4, 3, 6);
    chooser.UnSelect();
    EXPECT_EQ(Chosen(), Keys({"12"}));
    chooser.SelectAll();
    EXPECT_EQ(chooser.GetSelCount(), 3);
    chooser.SelectNo();
    EXPECT_EQ(chooser.GetSelCount(), 0);
    EXPECT_EQ(table->GetCellValue(3, 0), "0");
}

TEST_F(ChooserTest, SaveRunsWithTheKeysInTextOrderEscapedOnce)
{
    Properties parameters;
    parameters.SetString("who", "x'); drop table chosen; -- \\");
    FixedDates dates;
    // Without the designer's condition record 101 is loaded too, which the check of the key order
    // needs.
    UseSetting("Condition", "");
    UseSetting("SqlSave", "insert into chosen values ('${id}', '${who}${startdate}')");
    ChooseTableModel& chooser = Make(&parameters, &dates);
    ASSERT_TRUE(chooser.Load("sbid <> 'O''B'"));
    EXPECT_TRUE(chooser.Save("")) << "nothing chosen: nothing to run";
    EXPECT_EQ(Scalar("select count(*) from chosen"), "0");

    chooser.SelectAll();
    ASSERT_TRUE(chooser.Save(""));
    // Keys are joined in text order, where "101" comes before "12" and "12" before "7". Neither
    // numeric order nor the order of insertion would give this.
    EXPECT_EQ(Scalar("select ids from chosen"), "101,12,7");
    // The text comes back with its single backslash and its quotes. Escaping twice would store
    // extra backslashes; not escaping would let the quote end the value.
    EXPECT_EQ(Scalar("select d from chosen"), "x'); drop table chosen; -- \\2006-01-01' or '1");

    Run("delete from chosen");
    ASSERT_TRUE(chooser.Load("sbid = 'O''B'"));
    // The three keys saved before must no longer count here, since the next save stores O'B alone.
    chooser.SelectAll();
    ASSERT_TRUE(chooser.Save(""));
    EXPECT_NE(chooser.GetLastSql().find("'O\\'B'"), std::string::npos) << chooser.GetLastSql();
    EXPECT_EQ(Scalar("select ids from chosen"), "O'B");

    // The designer's statement fails: its message, and false.
    RecordingMessageSink messages;
    UseSetting("SqlSave", "insert into nosuch values ('${id}')");
    EXPECT_FALSE(chooser.Save(""));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].text.find("nosuch"), std::string::npos);
    UseSetting("Sql", "select * from nosuch");
    EXPECT_FALSE(chooser.Load(""));
    EXPECT_EQ(messages.Messages().size(), 2u);
    // A failed load leaves no record rows behind, only the four rows of the form.
    EXPECT_EQ(table->GetRowCount(), 4);
}

TEST_F(ChooserTest, AKeyFieldTheQueryLacksIsShownWhenTicked)
{
    // Built by hand because Make always uses sbid as the key field.
    model = std::make_unique<ChooseTableModel>(Manager()->GetConnection(), nullptr, nullptr, nullptr, nullptr,
                                               "nokey", "");
    model->SetTable(table.get());
    table->SetTableModel(model.get());
    ASSERT_TRUE(model->Load(""));
    RecordingMessageSink messages;
    Variant on(std::string("1"));
    // Load accepts the missing key field; it is noticed only when a tick needs the key. The call
    // then returns 0 and shows one message.
    EXPECT_EQ(model->SetCellValue(3, 0, on), 0);
    EXPECT_EQ(messages.Messages().size(), 1u);
    model->Filter();  // no condition form: nothing opens
    EXPECT_EQ(model->GetRecordCount(), 3);
}

}  // namespace
