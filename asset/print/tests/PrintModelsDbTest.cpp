// The read-only print models over the test database: the fixed card's
// block repeated per record, the float list's rows, the multi-table card's
// detail rows in place of their design row, and what each shows when a
// statement fails.

#include <gtest/gtest.h>

#include "PrintTemplateTestSupport.h"
#include "asset/commonlib/tests/MysqlConnectLeakSuppression.h"
#include "asset/print/PrintFixTableModel.h"
#include "asset/print/PrintFloatTableModel.h"
#include "asset/print/PrintMutiTableModel.h"
#include "platform/ui/MessageSink.h"

namespace {

using namespace PrintTemplateTest;

class PrintModelsTest : public PrintDbTest {};

// Displayed rows of a bound table, column by column, joined by "|".
std::string Row(const CTable& table, int row)
{
    // The cells are read through the table, so an attached model decides what they show. Four
    // empty cells give "|||".
    std::string text;
    for (int col = 0; col < table.GetColumnCount(); ++col)
        text += (col ? "|" : "") + table.GetCellValue(row, col);
    return text;
}

TEST_F(PrintModelsTest, FixedCardRepeatsItsBlockPerRecordBelowTheDesign)
{
    RecordingMessageSink sink;
    auto table = FixedCard();
    Pelandro::CPrintFixTableModel model;
    // Two bindings are needed: SetTable tells the model which design to describe, and
    // SetTableModel makes the table read its cells through the model.
    model.SetTable(table.get(), nullptr);
    table->SetTableModel(&model);
    // Without a load one block stands in for the records, with empty texts.
    EXPECT_EQ(model.GetRowCount(), 5);
    EXPECT_EQ(Row(*table, 3), "|||");

    // The fixed card refuses an empty condition, whereas the float list further down takes it as a
    // request for the whole statement.
    EXPECT_FALSE(model.Load(""));
    ASSERT_TRUE(model.Load("sbid <> 'none' order by sbid"));
    // Four design rows plus one block row for each of the 3 records: the records take rows 3 to 5
    // and push the footer from row 3 to row 6.
    ASSERT_EQ(table->GetRowCount(), 4 + 3);
    EXPECT_EQ(Row(*table, 0), "设备卡片|||");
    EXPECT_EQ(Row(*table, 2), "编号?|||无日期");  // the design's own block
    EXPECT_EQ(Row(*table, 3), "SB0001|台式计算机|6000.00|2022-03-01");
    // A zero date prints empty, NULL the design's own text.
    EXPECT_EQ(Row(*table, 4), "SB0002|彩色超声诊断仪|380000.00|");
    EXPECT_EQ(Row(*table, 5), "SB0003|激光打印机|2800.00|无日期");
    EXPECT_EQ(Row(*table, 6), "页脚|||");
    EXPECT_TRUE(sink.Messages().empty());
    // The model is declared after the table and so is destroyed first; detaching it keeps the
    // table from holding a pointer to a dead model.
    table->SetTableModel(nullptr);
}

TEST_F(PrintModelsTest, FixedBlockOfTwoRowsMapsRecordRowsToTheirTemplateRow)
{
    auto table = MakeTable("P", 6, 1);
    // Rows 3 and 4 form one block of two rows. The blocks of the 3 records follow the design's
    // own: rows 5 and 6, 7 and 8, 9 and 10, with the last design row moved from 5 to 11.
    table->SetFloatTemplateRow(3, true);
    table->SetFloatTemplateRow(4, true);
    Bind(*table, 3, 0, "sbid");
    Bind(*table, 4, 0, "sbmc");
    SetProperty(*table, "print", "select sbid, sbmc from equip_main");
    Pelandro::CPrintFixTableModel model;
    model.SetTable(table.get(), nullptr);
    ASSERT_EQ(model.GetBlockHeight(), 2);
    ASSERT_EQ(model.GetFirstTemplRow(), 3);
    ASSERT_TRUE(model.Load("1 = 1 order by sbid"));
    // The index counts displayed block rows from 1, not records, and is 0 outside them. Row 8 is 8
    // - 4 = 4, the second row of the second record, so it maps to template row 4; row 5 has index
    // 1 and maps to row 3.
    const struct {
        int row, phy, index;
    } cases[] = {{4, 4, 0}, {5, 3, 1}, {6, 4, 2}, {8, 4, 4}, {10, 4, 6}, {11, 5, 0}};
    for (const auto& c : cases) {
        int phy = 0;
        int index = 0;
        model.FloatRowToPhyRow(c.row, phy, index);
        EXPECT_EQ(phy, c.phy) << c.row;
        EXPECT_EQ(index, c.index) << c.row;
    }
    EXPECT_EQ(model.OriPhyRowToFloatRow(5), 11);
    table->SetTableModel(&model);
    // Rows 7 and 8 are the two halves of the second record: the number through template row 3 and
    // the name through row 4.
    EXPECT_EQ(table->GetCellValue(7, 0), "SB0002");
    EXPECT_EQ(table->GetCellValue(8, 0), "彩色超声诊断仪");
    table->SetTableModel(nullptr);
}

TEST_F(PrintModelsTest, FailedQueryLeavesNoRecordsOfTheTemplateBefore)
{
    RecordingMessageSink sink;
    auto first = FixedCard();
    auto second = FixedCard();
    SetProperty(*second, "print", "select sbid from no_such_table");
    Pelandro::CPrintFixTableModel model;
    model.SetTable(first.get(), nullptr);
    // Leaves a good result in the model, so that the check after the rebinding can tell a dropped
    // result from one that was not there to begin with.
    ASSERT_TRUE(model.Load("sbid = 'SB0002'"));
    ASSERT_TRUE(model.HasResult());
    model.SetTable(second.get(), nullptr);
    second->SetTableModel(&model);
    // The failed statement is reported through the sink, yet Load returns true. HasResult is what
    // tells the cases apart, and the card falls back on one block of empty texts.
    EXPECT_TRUE(model.Load("sbid = 'SB0002'"));
    EXPECT_FALSE(model.HasResult());
    EXPECT_EQ(Row(*second, 3), "|||");
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_NE(sink.Messages()[0].text.find("no_such_table"), std::string::npos) << sink.Messages()[0].text;
    second->SetTableModel(nullptr);
}

TEST_F(PrintModelsTest, ParameterValuesAreEscapedConditionsPlacedAsGiven)
{
    RecordingMessageSink sink;
    auto table = FixedCard();
    // The value stays one text literal of the statement.
    SetProperty(*table, "print", "select sbid, '${name}' as sbmc, yz, gzrq from equip_main");
    Properties params;
    params.SetString("name", "x' or '1'='1");
    Pelandro::CPrintFixTableModel model;
    model.SetTable(table.get(), &params);
    table->SetTableModel(&model);
    ASSERT_TRUE(model.Load("sbid = 'SB0003' or sbid = 'SB0001'"));
    // The streamed text is evaluated only if the expectation fails, so an empty message list is
    // not indexed on success.
    EXPECT_TRUE(sink.Messages().empty()) << sink.Texts()[0];
    // Four design rows plus two records: the condition's "or" takes effect, while the "or" inside
    // the parameter stays part of the text that the next line reads back.
    ASSERT_EQ(table->GetRowCount(), 6);
    EXPECT_EQ(table->GetCellValue(3, 1), "x' or '1'='1");
    table->SetTableModel(nullptr);
}

TEST_F(PrintModelsTest, FloatListShowsOneRowPerRecord)
{
    auto table = MakeTable("P2", 3, 2);
    table->GetCell(0, 0).SetText("编号");
    Bind(*table, 1, 0, "sbid");
    Bind(*table, 1, 1, "gzrq", "-");
    table->SetFloatTemplateRow(1, true);
    table->GetCell(2, 0).SetText("合计");
    SetProperty(*table, "print", "select sbid, gzrq from equip_main order by sbid");
    Pelandro::CPrintFloatTableModel model;
    model.SetTable(table.get(), nullptr);
    table->SetTableModel(&model);
    ASSERT_TRUE(model.Load(""));  // every row of the statement
    ASSERT_EQ(table->GetRowCount(), 6);
    // The design row stays visible as "|-", followed by the 3 records. In the date column a zero
    // date shows empty, and NULL shows the design text "-".
    const char* expected[] = {"编号|", "|-", "SB0001|2022-03-01", "SB0002|", "SB0003|-", "合计|"};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(Row(*table, row), expected[row]) << row;
    table->SetTableModel(nullptr);

    // A table without a float template row has no place for records, so Load refuses it.
    auto fixed = MakeTable("P", 2, 1);
    Pelandro::CPrintFloatTableModel other;
    other.SetTable(fixed.get(), nullptr);
    EXPECT_FALSE(other.Load(""));
    EXPECT_EQ(other.Records(), 0);
}

TEST_F(PrintModelsTest, AssetNumberOfMultiConditions)
{
    const struct {
        const char* condition;
        long long number;
    } cases[] = {{"sbid=12", 12}, {"= 12", 12}, {"  7", 7}, {"id=abc", 0}, {"sbid", 0},
                 {"id=99999999999", 99999999999LL}, {"sbid='x' or 1=1", 0}, {"a=b=3", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Pelandro::CPrintMutiTableModel::AssetNumber(c.condition), c.number) << c.condition;
}

TEST_F(PrintModelsTest, MultiCardDetailRowsTakeTheDesignRowsPlace)
{
    RecordingMessageSink sink;
    auto table = MakeTable("P3", 4, 2);
    table->GetCell(0, 0).SetText("附件卡");
    table->GetCell(1, 0).SetText("名称");
    table->GetCell(2, 0).SetText("名称?");
    Bind(*table, 2, 0, "fjmc", "无附件");
    Bind(*table, 2, 1, "sl", "0");
    table->SetFloatTemplateRow(2, true);
    table->GetCell(3, 0).SetText("页脚");
    Pelandro::CPrintMutiTableModel model;
    model.SetTable(table.get());
    table->SetTableModel(&model);
    ASSERT_TRUE(model.Load("sbid=1"));
    // Here the detail rows replace the design row instead of following it: 4 - 1 + 2 = 5 rows, so
    // design row 3, the footer, is displayed at row 4.
    ASSERT_EQ(table->GetRowCount(), 5);
    const char* expected[] = {"附件卡|", "名称|", "键盘|1", "鼠标|2", "页脚|"};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Row(*table, row), expected[row]) << row;
    EXPECT_EQ(model.OriPhyRowToFloatRow(3), 4);
    int phy = 0;
    int index = 0;
    model.FloatRowToPhyRow(4, phy, index);
    EXPECT_EQ(phy, 3);

    // No detail rows: the design row once with its own texts.
    ASSERT_TRUE(model.Load("sbid=3"));
    // With no details the design row is not taken out, which keeps the count at 4.
    ASSERT_EQ(table->GetRowCount(), 4);
    EXPECT_EQ(Row(*table, 2), "无附件|0");
    EXPECT_EQ(Row(*table, 3), "页脚|");
    EXPECT_FALSE(model.Load(""));
    EXPECT_TRUE(sink.Messages().empty());

    // A detail table that fails shows its message and the design.
    Run("drop table equip_fj");
    // A detail query that fails does not fail the load: the card is shown as designed, with one
    // message from the server.
    ASSERT_TRUE(model.Load("sbid=1"));
    EXPECT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(table->GetRowCount(), 4);
    table->SetTableModel(nullptr);
}

TEST_F(PrintModelsTest, MultiCardHiddenRowSelectsTheNextDetailTableById)
{
    RecordingMessageSink sink;
    Run("create table jldj_equip (id int, jlmc varchar(100)) engine=InnoDB");
    Run("insert into jldj_equip values (1, '计量一'), (2, '计量二')");
    auto table = MakeTable("P4", 4, 2);
    table->GetCell(0, 0).SetText("卡");
    Bind(*table, 1, 0, "fjmc");
    table->SetFloatTemplateRow(1, true);
    Bind(*table, 2, 1, "jlmc", "无计量");
    // The hidden row starts the second detail table. Its one record with id 1 takes the row's
    // place, so the count is 4 - 1 + 2 for the attachments and - 1 + 1 for this table, 5 in all.
    table->SetRowHidden(2, true);
    table->GetCell(3, 0).SetText("尾");
    Pelandro::CPrintMutiTableModel model;
    model.SetTable(table.get());
    table->SetTableModel(&model);
    ASSERT_TRUE(model.Load("sbid = 1"));
    const char* expected[] = {"卡|", "键盘|", "鼠标|", "|计量一", "尾|"};
    ASSERT_EQ(table->GetRowCount(), 5);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Row(*table, row), expected[row]) << row;
    EXPECT_TRUE(sink.Messages().empty());
    table->SetTableModel(nullptr);
}

}  // namespace
