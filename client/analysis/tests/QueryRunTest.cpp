// The query run over the demo's units: the plain per-unit source, the
// float-row source named by "report.floattables", and the unit data guard
// around the run.

#include <gtest/gtest.h>

#include "client/analysis/results/QueryResultDoc.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "report/unit/IUnitManager.h"

namespace {

using AnalysisTest::RowTexts;

struct RunFixture : ::testing::Test {
    AnalysisTest::DemoTask demo;
    Quarne::CQueryResultDoc result{&demo.doc};

    int Run(Quarne::CDesignQueryDoc& design, const std::vector<std::string>* units = nullptr)
    {
        design.GetProperties()->SetString("commoncondition", design.GetCommonCondition().c_str());
        std::vector<CTable*> tables;
        for (int i = 0; i < design.GetTableCount(); ++i)
            tables.push_back(design.GetTable(i));
        return result.RunQuery(tables, design.GetScript(), design.GetProperties(), units);
    }
};

TEST_F(RunFixture, EveryUnitGivesOneRowOfItsTotalAssets)
{
    auto design = demo.Design("各单位资产合计");
    RecordingMessageSink sink;
    ASSERT_EQ(Run(*design), 1);
    ASSERT_EQ(result.GetTableCount(), 1);
    EXPECT_EQ(result.GetCurrentIndex(), 0);
    CTable* table = result.GetCurrentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTableName(), "资产合计");
    EXPECT_EQ(RowTexts(*table), (std::vector<std::string>{"单位标识|单位名称|资产合计", "100009|演示集团|390",
                                                          "110000|第一分公司|180", "120000|第二分公司|110",
                                                          "130000|第三分公司|100"}));
    EXPECT_TRUE(result.GetFilePath().empty());
    // The current unit is back in the task tables.
    EXPECT_EQ(demo.doc.GetCurrentUnitKey(), "100009");
    EXPECT_EQ(demo.doc.FindTable("FM")->GetCellValue(2, 1), "演示集团");
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(RunFixture, AnUnsavedEditIsAskedAboutFirstAndCancelRunsNothing)
{
    auto design = demo.Design("各单位资产合计");
    CTable* balance = demo.doc.FindTable("T01");
    // Edits are asked about, not saved on the way.
    demo.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
    ASSERT_EQ(balance->SetCellValue(1, 2, "999"), 1);
    balance->SetTableDataModified(true);
    demo.doc.SetModifiedFlag(true);
    RecordingMessageSink sink;
    sink.Answer(IDCANCEL);
    EXPECT_EQ(Run(*design), 0);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(result.GetTables().size(), 0u);
    // The edit and the flags stay as they were.
    EXPECT_EQ(balance->GetCellValue(1, 2), "999");
    EXPECT_TRUE(balance->GetTableDataModified());
    EXPECT_TRUE(demo.doc.IsModified());
}

TEST_F(RunFixture, FloatRowsOfT03GiveTheOneWellPaidEmployee)
{
    // The logical number of T03's float template row (its heading row counts).
    // The demo loads the rows lowest 月工资 first: 职工甲 is the second.
    const std::string region = std::to_string(demo.doc.FindTable("T03")->PhyRowToLogicRow(2));
    const std::string rowsAndJunk = region + ", x";
    const struct {
        const char* rows;       // "report.floattable.T03.rows"; null: unset
        const char* floats;     // "report.floattables"
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, "T03", {"110000|2|职工甲|5000"}},
        {rowsAndJunk.c_str(), "T03", {"110000|2|职工甲|5000"}},  // x reads 0: no float region
        {"abc, -1, 99999999999", "T03", {}},                      // no region at all: no records
        {nullptr, "t03 ,,nosuch", {"110000|2|职工甲|5000"}},      // case and blanks; unknown names dropped
    };
    for (const auto& c : cases) {
        auto design = demo.Design("高工资职工");
        design->GetProperties()->SetString("report.floattables", c.floats);
        if (c.rows)
            design->GetProperties()->SetString("report.floattable.T03.rows", c.rows);
        RecordingMessageSink sink;
        ASSERT_EQ(Run(*design), 1) << c.floats;
        ASSERT_EQ(result.GetTables().size(), 1u);
        EXPECT_EQ(RowTexts(*result.GetTable(0), 1), c.expected) << (c.rows ? c.rows : "(no rows)");
    }
}

TEST_F(RunFixture, AFloatListOfNoTaskTableRunsOneRecordPerUnit)
{
    auto design = demo.Design("高工资职工");
    design->GetProperties()->SetString("report.floattables", "NOSUCH");
    // Without float rows every unit is one record, and the condition on the
    // float row fails for each: the plain source ran over the four units.
    design->GetScript()->setAuditScript("GGZ", "");
    RecordingMessageSink sink;
    ASSERT_EQ(Run(*design), 1);
    EXPECT_EQ(RowTexts(*result.GetTable(0), 1).size(), 4u);
}

TEST_F(RunFixture, AnEmptyUnitListGivesTablesWithoutRecords)
{
    auto design = demo.Design("各单位资产合计");
    const std::vector<std::string> none;
    RecordingMessageSink sink;
    ASSERT_EQ(Run(*design, &none), 1);
    ASSERT_EQ(result.GetTables().size(), 1u);
    EXPECT_TRUE(RowTexts(*result.GetTable(0), 1).empty());
}

TEST(CommaLists, PiecesAndNumbersAsTheRunReadsThem)
{
    EXPECT_EQ(Quarne::SplitCommaList("3, 5 ,7"), (std::vector<std::string>{"3", "5", "7"}));
    EXPECT_EQ(Quarne::SplitCommaList("T03,,t03 , nosuch"), (std::vector<std::string>{"T03", "", "t03", "nosuch"}));
    const struct {
        const char* text;
        int value;
    } numbers[] = {{"12", 12}, {"-1", -1}, {"abc", 0}, {"", 0}, {"7x", 7}, {"99999999999", INT_MAX},
                   {"-99999999999", INT_MIN}};
    for (const auto& n : numbers)
        EXPECT_EQ(Quarne::DecimalToInt(n.text), n.value) << n.text;
}

}  // namespace
