// The editable models of a print table set: what they select under their
// own and the caller's conditions, and how their statements are written
// back through the MySQL client from a temporary file that never stays.

#include <gtest/gtest.h>

#include "PrintTemplateTestSupport.h"
#include "asset/print/TableModel_Multi.h"
#include "asset/print/TableModel_Single.h"
#include "platform/ui/MessageSink.h"

namespace {

using namespace PrintTemplateTest;

// Each test links table and model both ways, with SetTable and SetTableModel, and ends by setting
// the table's model to null. The model is declared after the table and so is destroyed first;
// without that last step the table would be left holding a pointer to a dead model.
class TableSetModelsTest : public PrintDbTest {
protected:
    // A header row and the float template row of sbid, sbmc and yz.
    static std::unique_ptr<CTable> FloatTable()
    {
        auto table = MakeTable("T2", 2, 3);
        Bind(*table, 1, 0, "sbid");
        Bind(*table, 1, 1, "sbmc");
        Bind(*table, 1, 2, "yz");
        // Row 1 is the pattern for the records and stays in the table after a load; the loaded
        // records start at row 2.
        table->SetFloatTemplateRow(1, true);
        SetProperty(*table, "InitValue", "select sbid, sbmc, yz from equip_main");
        return table;
    }
};

// The parentheses decide the result of the first case. Without them, "and" binds tighter than
// "or", and "or 1=1" would let all three records through; with them the table's own condition
// still holds, and SB0001 and SB0002 remain, which makes 2.
TEST_F(TableSetModelsTest, MultiJoinsItsConditionWithTheCallersInParentheses)
{
    RecordingMessageSink sink;
    // The third case has a text that looks like a condition inside a quoted value. It has to reach
    // the statement unchanged; it matches no sbid, so only SB0002 is found.
    const struct {
        const char* own;
        const char* given;
        const char* where;  // of the statement run
        int records;
    } cases[] = {
        {"sbid <> 'SB0003'", "sbid <> 'SB0001' or 1=1", " where (sbid <> 'SB0003') and (sbid <> 'SB0001' or 1=1)", 2},
        {"sbid <> 'SB0003'", "", " where (sbid <> 'SB0003')", 2},
        {"", "sbid = 'dwid = 2' or sbid = 'SB0002'", " where (sbid = 'dwid = 2' or sbid = 'SB0002')", 1},
        {"", "", "", 3},
    };
    for (const auto& c : cases) {
        auto table = FloatTable();
        SetProperty(*table, "Condition", c.own);
        Pelandro::TableModel_Multi model(Connection(), nullptr);
        model.SetTable(table.get());
        table->SetTableModel(&model);
        ASSERT_TRUE(model.Load(c.given)) << c.where;
        EXPECT_EQ(model.GetLastSql(), std::string("select sbid, sbmc, yz from equip_main") + c.where);
        EXPECT_EQ(model.Records(), c.records) << c.where;
        // The header and the template row stay, so two records give four rows.
        EXPECT_EQ(table->GetRowCount(), 2 + c.records);
        table->SetTableModel(nullptr);
    }
    // The sink spans all four cases, so none of the loads may have reported anything.
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(TableSetModelsTest, MultiWithoutStatementShowsTheDesignFailedOneReports)
{
    RecordingMessageSink sink;
    auto table = FloatTable();
    // Set after FloatTable, because Bind has already put an empty text into this cell.
    table->GetCell(1, 0).SetText("原样");
    SetProperty(*table, "InitValue", "");
    Pelandro::TableModel_Multi model(Connection(), nullptr);
    model.SetTable(table.get());
    table->SetTableModel(&model);
    // With no statement there is nothing for the condition to apply to: the load succeeds, the row
    // count stays 2 and the designed text stays in its cell.
    EXPECT_TRUE(model.Load("sbid = 'x'"));
    EXPECT_EQ(table->GetRowCount(), 2);
    EXPECT_EQ(table->GetCellValue(1, 0), "原样");

    // Changed while the model is attached, so the next Load has to take the statement from the
    // table's properties again.
    SetProperty(*table, "InitValue", "select nothing from nowhere");
    EXPECT_FALSE(model.Load(""));
    EXPECT_EQ(table->GetRowCount(), 2);
    // The sink was not cleared in between, so the single message also shows that the load without
    // a statement was silent.
    ASSERT_EQ(sink.Messages().size(), 1u);
    table->SetTableModel(nullptr);
}

TEST_F(TableSetModelsTest, MultiSaveWritesEveryRecordThroughTheClient)
{
    TempFolder temp;
    RecordingMessageSink sink;
    auto table = FloatTable();
    // The order is fixed so that row 2 is surely SB0001, the record edited below.
    SetProperty(*table, "InitValue", "select sbid, sbmc, yz from equip_main order by sbid");
    // The placeholders are in upper case while the cells are named in lower case, so the two have
    // to be matched regardless of case.
    SetProperty(*table, "DBSave", "update equip_main set yz = '${YZ}', sbmc = '${SBMC}' where sbid = '${SBID}';");
    Pelandro::TableModel_Multi model(Connection(), nullptr);
    model.SetTable(table.get());
    table->SetTableModel(&model);
    ASSERT_TRUE(model.Load(""));
    ASSERT_EQ(table->GetCellValue(2, 0), "SB0001");
    Variant value(std::string("6500.50"));
    model.SetCellValue(2, 2, value);
    // A quote in a value stays a value.
    Variant name(std::string("O'Neil 计算机"));
    model.SetCellValue(2, 1, name);
    EXPECT_TRUE(model.Save(""));
    // One message for the whole save, not one for each of the three records.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"操作已成功"});
    EXPECT_EQ(Scalar("select yz from equip_main where sbid = 'SB0001'"), "6500.50");
    EXPECT_EQ(Scalar("select sbmc from equip_main where sbid = 'SB0001'"), "O'Neil 计算机");
    // A record that was not edited keeps its value: its statement writes back what was loaded.
    EXPECT_EQ(Scalar("select yz from equip_main where sbid = 'SB0002'"), "380000.00");
    EXPECT_EQ(temp.Files(), 0u);

    // A statement the server refuses: the client's text, nothing left.
    sink.Clear();
    SetProperty(*table, "DBSave", "update no_such_table set yz = 1;");
    EXPECT_FALSE(model.Save(""));
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_NE(sink.Messages()[0].text.find("no_such_table"), std::string::npos) << sink.Messages()[0].text;
    EXPECT_EQ(temp.Files(), 0u);

    // No statement: nothing runs, and the save still succeeds.
    sink.Clear();
    SetProperty(*table, "DBSave", "");
    EXPECT_TRUE(model.Save(""));
    // This model reports success even when nothing ran; the single-record model below stays silent
    // in the same case.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"操作已成功"});
    table->SetTableModel(nullptr);
}

// The records of one save are booked together: a record the server refuses
// leaves the records before it unsaved as well.
TEST_F(TableSetModelsTest, MultiSaveBooksAllItsRecordsOrNone)
{
    TempFolder temp;
    RecordingMessageSink sink;
    // InnoDB is needed here: in a table without transactions the first insert could not be taken
    // back.
    Run("create table saved_rec (sbid varchar(20) primary key, yz decimal(14,2)) engine=InnoDB");
    auto table = FloatTable();
    SetProperty(*table, "InitValue", "select sbid, sbmc, yz from equip_main order by sbid");
    SetProperty(*table, "DBSave", "insert into saved_rec values ('${SBID}', '${YZ}');");
    Pelandro::TableModel_Multi model(Connection(), nullptr);
    model.SetTable(table.get());
    table->SetTableModel(&model);
    ASSERT_TRUE(model.Load(""));
    ASSERT_EQ(model.Records(), 3);
    // The second record takes the first one's key: its insert is refused.
    Variant taken(std::string("SB0001"));
    // Row 3 is the second record, as the first one is in row 2; column 0 is sbid.
    model.SetCellValue(3, 0, taken);
    EXPECT_FALSE(model.Save(""));
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_NE(sink.Messages()[0].text.find("Duplicate entry"), std::string::npos) << sink.Messages()[0].text;
    // The insert of the first record is accepted before the second is refused, so without a shared
    // transaction at least one row would remain.
    EXPECT_EQ(Scalar("select count(*) from saved_rec"), "0");
    EXPECT_EQ(temp.Files(), 0u);
    table->SetTableModel(nullptr);
}

// A designer's statement without its own ";" still gives one statement per
// record.
TEST_F(TableSetModelsTest, MultiSaveEndsEachRecordsStatement)
{
    TempFolder temp;
    RecordingMessageSink sink;
    auto table = FloatTable();
    // Without a separator, the next record's "update" would run straight on from this "where" and
    // make one malformed statement. The blanks and the line break at the end mean that the last
    // character alone does not tell whether a ";" is there.
    SetProperty(*table, "DBSave", "update equip_main set yz = '${YZ}'\n where sbid = '${SBID}'  \n");
    Pelandro::TableModel_Multi model(Connection(), nullptr);
    model.SetTable(table.get());
    table->SetTableModel(&model);
    ASSERT_TRUE(model.Load("sbid <> 'SB0002'"));
    ASSERT_EQ(model.Records(), 2);
    // With SB0002 left out, rows 2 and 3 hold SB0001 and SB0003; the edits below rely on that
    // order.
    ASSERT_EQ(table->GetCellValue(3, 0), "SB0003");
    Variant first(std::string("7000.00")), second(std::string("3100.00"));
    model.SetCellValue(2, 2, first);
    model.SetCellValue(3, 2, second);
    EXPECT_TRUE(model.Save(""));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"操作已成功"});
    // Reads all three amounts in one go; the middle one shows that the record left out of the load
    // was not touched.
    EXPECT_EQ(Scalar("select group_concat(yz order by sbid) from equip_main"), "7000.00,380000.00,3100.00");
    table->SetTableModel(nullptr);
}

TEST_F(TableSetModelsTest, MultiSaveWithoutATemporaryFileRunsNothing)
{
    // Its destructor also undoes the second change of TMPDIR made further down.
    TempFolder temp;
    RecordingMessageSink sink;
    auto table = FloatTable();
    SetProperty(*table, "DBSave", "update equip_main set yz = 1;");
    Pelandro::TableModel_Multi model(Connection(), nullptr);
    model.SetTable(table.get());
    table->SetTableModel(&model);
    // Loaded while TMPDIR still names an existing folder, so that only the save meets the missing
    // one.
    ASSERT_TRUE(model.Load(""));
    ::setenv("TMPDIR", (temp.folder.path / "missing").c_str(), 1);
    EXPECT_FALSE(model.Save(""));
    ASSERT_EQ(sink.Messages().size(), 1u);
    // The wording of the failure is left open; it only must not be the success text.
    EXPECT_NE(sink.Messages()[0].text, "操作已成功");
    // Had the statement run, the amount would be 1.00.
    EXPECT_EQ(Scalar("select yz from equip_main where sbid = 'SB0001'"), "6000.00");
    table->SetTableModel(nullptr);
}

TEST_F(TableSetModelsTest, SingleReadsOneRecordAndKeepsItsReadOnlyFields)
{
    TempFolder temp;
    RecordingMessageSink sink;
    // No float template row is set here: the record's values appear in row 1 itself, in the bound
    // cells.
    auto table = MakeTable("T1", 2, 3);
    Bind(*table, 1, 0, "sbid");
    Bind(*table, 1, 1, "sbmc");
    Bind(*table, 1, 2, "yz");
    SetProperty(*table, "InitValue", "select sbid, sbmc, yz from equip_main where sbid = '${code}'");
    // The second name follows a blank, and both fields are still expected to be read-only.
    SetProperty(*table, "readonly", "sbid, sbmc");
    SetProperty(*table, "DBSave", "update equip_main set yz = '${YZ}' where sbid = '${SBID}';");
    // Declared before the model, which is given a pointer to it, so it outlives the model.
    Properties params;
    params.SetString("code", "SB0002");
    // `${code}` in the statement is filled from these parameters, which selects SB0002.
    Pelandro::TableModel_Single model(Connection(), &params);
    model.SetTable(table.get());
    table->SetTableModel(&model);
    ASSERT_TRUE(model.Load(""));
    EXPECT_EQ(table->GetCellValue(1, 0), "SB0002");
    EXPECT_EQ(table->GetCellValue(1, 2), "380000.00");
    EXPECT_FALSE(model.IsCellEditable(1, 0));
    EXPECT_FALSE(model.IsCellEditable(1, 1));
    EXPECT_TRUE(model.IsCellEditable(1, 2));
    // The blanks around the amount must not keep it from being stored as 390000.00.
    Variant value(std::string("  390000.00 "));
    model.SetCellValue(1, 2, value);
    EXPECT_TRUE(model.Save(""));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"操作已成功"});
    EXPECT_EQ(Scalar("select yz from equip_main where sbid = 'SB0002'"), "390000.00");
    EXPECT_EQ(temp.Files(), 0u);

    // No statement: no message.
    sink.Clear();
    SetProperty(*table, "DBSave", "");
    EXPECT_TRUE(model.Save(""));
    EXPECT_TRUE(sink.Messages().empty());
    table->SetTableModel(nullptr);
}

}  // namespace
