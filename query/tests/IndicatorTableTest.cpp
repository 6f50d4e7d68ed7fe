/*
 * Checks how indicator references such as T01[F12] become query tables: the across and down
 * layouts, the one-row table, single cells, float wrapping and the template file. Each test makes
 * its own IndicatorTasks, whose tables T01, T02 and T05 supply formats and descriptions, and
 * passes their raw pointers in tasks.list, so tasks has to outlive the calls. The expected widths,
 * alignments and headings follow from the FormatCell calls in that struct and change with them.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "query/IndicatorTable.h"
#include "query/QueryDoc.h"
#include "query/tests/IndicatorTestTables.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace {

// Fills in only the texts; a test that needs the divisor or the float sum sets those fields on the
// result afterwards.
Query::STSCALARS Scalars(std::vector<std::string> texts)
{
    Query::STSCALARS s;
    s.scalars = std::move(texts);
    return s;
}

TEST(IndicatorTable, AcrossGivesAColumnPerIndicatorWithHeadingsAndFormats)
{
    QueryTest::IndicatorTasks tasks;
    const Query::STSCALARS s = Scalars({"T01[F12]", "T01[F13]", "T02[F3]"});
    // Three indicators plus the label column give 4 columns; the description row and the indicator
    // row give 2 rows. The third argument adds the total line and the fourth picks across over
    // down.
    auto plain = Query::BuildIndicatorTable(s, tasks.list, false, true, nullptr);
    EXPECT_EQ(4, plain->GetColumnCount());
    EXPECT_EQ(2, plain->GetInnerRowCount());
    EXPECT_EQ("A", plain->GetTableID());
    EXPECT_EQ("指标", plain->GetCell(1, 0).GetText());
    EXPECT_TRUE(plain->IsDesignMode());

    // The total row goes in at index 1 and pushes the indicator row to 2; of these two only the
    // total row carries RC_FLAG1.
    auto total = Query::BuildIndicatorTable(s, tasks.list, true, true, nullptr);
    EXPECT_EQ(3, total->GetInnerRowCount());
    EXPECT_EQ("合计", total->GetCell(1, 0).GetText());
    EXPECT_EQ("指标", total->GetCell(2, 0).GetText());
    EXPECT_TRUE(total->GetRowArray()[1].GetAttribute(ZmRC::RC_FLAG1));
    EXPECT_FALSE(total->GetRowArray()[2].GetAttribute(ZmRC::RC_FLAG1));
    const CCell& f12 = total->GetCell(2, 1);
    EXPECT_EQ("T01[F12]", f12.GetText());
    EXPECT_TRUE(f12.IsNumeric());
    EXPECT_EQ(14, f12.GetTextWidth());
    EXPECT_EQ("F12", f12.GetName());
    EXPECT_EQ("资产合计", total->GetCell(0, 1).GetText());
    EXPECT_EQ("单位名称", total->GetCell(0, 2).GetText());
    EXPECT_EQ("编号", total->GetCell(0, 3).GetText());
    // Building leaves no undo step, so a new table can't be undone back to a blank one.
    EXPECT_FALSE(total->CanUndo());
}

TEST(IndicatorTable, DownGivesARowPerIndicator)
{
    QueryTest::IndicatorTasks tasks;
    const Query::STSCALARS s = Scalars({"T01[F12]", "T01[F13]", "T02[F3]"});
    auto plain = Query::BuildIndicatorTable(s, tasks.list, false, false, nullptr);
    EXPECT_EQ(4, plain->GetInnerRowCount());
    EXPECT_EQ(2, plain->GetColumnCount());
    EXPECT_EQ("指标", plain->GetCell(0, 1).GetText());
    // Column 0 counts as empty although its cells can hold descriptions, such as 编号 in the total
    // layout's cell (3, 0), so the check doesn't go by cell text.
    EXPECT_TRUE(plain->IsEmptyCol(0));
    EXPECT_FALSE(plain->IsDesignMode());

    auto total = Query::BuildIndicatorTable(s, tasks.list, true, false, nullptr);
    EXPECT_EQ(3, total->GetColumnCount());
    EXPECT_EQ("合计", total->GetCell(0, 1).GetText());
    EXPECT_EQ("指标", total->GetCell(0, 2).GetText());
    EXPECT_TRUE(total->GetColArray()[1].GetAttribute(ZmRC::RC_FLAG1));
    EXPECT_EQ("T02[F3]", total->GetCell(3, 2).GetText());
    EXPECT_EQ("编号", total->GetCell(3, 0).GetText());
    EXPECT_TRUE(total->IsEmptyCol(0));
}

TEST(IndicatorTable, FloatReferencesAreWrappedWholeAndOnce)
{
    struct Case {
        const char* text;
        bool floatSum;
        const char* expected;
    };
    // The reference is listed once, yet each place it occurs in gets one wrapper, and brackets or
    // operators around it stay as they are.
    const std::vector<std::string> refs{"T05[F12]"};
    for (const Case& c : std::vector<Case>{
             {"T05[F12]+T05[F12]", false, "Flt(T05[F12])+Flt(T05[F12])"},
             {"T05[F12]*2", true, "FltSum(T05[F12])*2"},
             // a longer name that ends with the reference is another one
             {"AT05[F12]+T05[F12]", false, "AT05[F12]+Flt(T05[F12])"},
             {"_T05[F12]", false, "_T05[F12]"},
             {"9T05[F12]", false, "9T05[F12]"},
             {"(T05[F12])", false, "(Flt(T05[F12]))"},
             {"", false, ""},
         })
        EXPECT_EQ(c.expected, Query::WrapFloatReferences(c.text, refs, c.floatSum)) << c.text;

    QueryTest::IndicatorTasks tasks;
    Query::STSCALARS s = Scalars({"T05[F12]+T05[F12]", "AT05[F12]+T01[F12]"});
    auto table = Query::BuildIndicatorTableAcross(s, tasks.list, false, nullptr);
    EXPECT_EQ("Flt(T05[F12])+Flt(T05[F12])", table->GetCell(1, 1).GetText());
    EXPECT_EQ("工资", table->GetCell(0, 1).GetText());
    // AT05 names no task table: skipped, T01's cell gives format and label.
    EXPECT_EQ("AT05[F12]+T01[F12]", table->GetCell(1, 2).GetText());
    EXPECT_EQ("资产合计", table->GetCell(0, 2).GetText());
    s.bFloatSum = true;
    table = Query::BuildIndicatorTableDown(s, tasks.list, false, nullptr);
    EXPECT_EQ("FltSum(T05[F12])+FltSum(T05[F12])", table->GetCell(1, 1).GetText());
}

TEST(IndicatorTable, DivisorAppliesToNumericCellsOnly)
{
    QueryTest::IndicatorTasks tasks;
    Query::STSCALARS s = Scalars({"T01[F12]", "T01[F13]", "X9[Q]", "T01[NONE]"});
    s.bDivide = true;
    // The divisor is appended as text with two decimals, so 10000 gives /10000.00, and only behind
    // T01[F12], since F13 is a text cell.
    s.fDivisor = 10000;
    auto table = Query::BuildIndicatorTableAcross(s, tasks.list, false, nullptr);
    EXPECT_EQ("T01[F12]/10000.00", table->GetCell(1, 1).GetText());
    EXPECT_EQ("T01[F13]", table->GetCell(1, 2).GetText());
    // A reference to no cell copies no format and no description.
    EXPECT_EQ("", table->GetCell(0, 3).GetText());
    EXPECT_EQ("", table->GetCell(0, 4).GetText());
}

TEST(IndicatorTable, SetIndicatorCellCopiesTheFirstReferencesFormatInOneStep)
{
    QueryTest::IndicatorTasks tasks;
    auto target = QueryTest::MakeTable("Q1", 2, 2);
    target->SetDesignMode(true);
    // A copy and not a reference, since the call changes this cell in place and the undo is
    // compared with the old format.
    const CCell before = target->GetCell(1, 1);
    Query::SetIndicatorCell(target.get(), 1, 1, "T01[F12]+T02[F3]", tasks.list);
    const CCell& cell = target->GetCell(1, 1);
    EXPECT_TRUE(cell.IsNumeric());
    EXPECT_EQ(14, cell.GetTextWidth());
    EXPECT_EQ(2, cell.GetDecimal());
    // 2 is what F12's right alignment reads back as. T02[F3] is a centred text cell, so these
    // values can come only from the first reference.
    EXPECT_EQ(2u, cell.GetHoriAlign());
    EXPECT_EQ("T01[F12]+T02[F3]", target->GetCellValue(1, 1));
    ASSERT_TRUE(target->CanUndo());
    // Format and text form one step: a single Undo restores both and leaves nothing more to undo.
    target->Undo();
    EXPECT_FALSE(target->CanUndo());
    EXPECT_EQ(before.GetTextWidth(), target->GetCell(1, 1).GetTextWidth());
    EXPECT_EQ(before.GetDecimal(), target->GetCell(1, 1).GetDecimal());
    EXPECT_EQ(before.GetHoriAlign(), target->GetCell(1, 1).GetHoriAlign());
    EXPECT_EQ("", target->GetCellValue(1, 1));

    // Without a reference to a cell nothing changes.
    for (const char* text : {"1+2", "X9[F1]", "T01[NOPE]"}) {
        // No reference at all, an unknown table and an unknown field: in each case no command may
        // be queued.
        Query::SetIndicatorCell(target.get(), 0, 0, text, tasks.list);
        EXPECT_FALSE(target->CanUndo()) << text;
    }
    EXPECT_EQ(nullptr, Query::FindIndicatorCell("T01[NOPE]", tasks.list));
    // The lookup ignores case and skips the leading x+; it returns the address of the task table's
    // own cell, not of a copy.
    EXPECT_EQ(&tasks.t01->GetCell(1, 1), Query::FindIndicatorCell("x+t01[f12]", tasks.list));
}

TEST(IndicatorTable, RowTableReportsAMissingIndicatorAndKeepsItsText)
{
    QueryTest::IndicatorTasks tasks;
    RecordingMessageSink sink;
    auto table = Query::BuildIndicatorRowTable(Scalars({"T01[F12]", "T09[F1]"}), tasks.list, nullptr);
    EXPECT_EQ(1, table->GetInnerRowCount());
    EXPECT_EQ(2, table->GetColumnCount());
    EXPECT_EQ(std::vector<std::string>{"发生内部错误,选定的指标单元格不存在"}, sink.Texts());
    EXPECT_TRUE(table->GetCell(0, 0).IsNumeric());
    EXPECT_EQ("T01[F12]", table->GetCell(0, 0).GetText());
    EXPECT_EQ("T09[F1]", table->GetCell(0, 1).GetText());
}

TEST(IndicatorTable, TemplateFileIsWrittenWholeOrNotAtAll)
{
    QueryTest::IndicatorTasks tasks;
    ZkTest::TempDir dir;
    // With a total row the indicator lands in cell (2, 1), where it is looked up after reading the
    // file back.
    auto table = Query::BuildIndicatorTableAcross(Scalars({"T01[F12]"}), tasks.list, true, nullptr);
    table->SetTableID("Q1");
    Properties settings;
    settings.SetInt("QueryKind", 2);
    const std::string path = dir / "新模板.template";
    ASSERT_TRUE(Query::WriteTemplateFile(path.c_str(), {table.get()}, &settings, nullptr, nullptr));

    Query::CQueryDoc doc;
    ASSERT_TRUE(doc.Read(path.c_str()));
    ASSERT_EQ(1, doc.GetTableCount());
    std::unique_ptr<CTable> read(doc.GetTable(0));
    EXPECT_EQ("Q1", read->GetTableID());
    EXPECT_EQ("T01[F12]", read->GetCell(2, 1).GetText());
    EXPECT_TRUE(read->GetRowArray()[1].GetAttribute(ZmRC::RC_FLAG1));
    EXPECT_EQ(2, doc.GetConfig()->GetInt("QueryKind", -1));

    RecordingMessageSink sink;
    // The folder 无 doesn't exist, so the file can't be opened; the call returns false and reports
    // the path.
    const std::string missing = dir / "无/新模板.template";
    EXPECT_FALSE(Query::WriteTemplateFile(missing.c_str(), {table.get()}, &settings, nullptr, nullptr));
    EXPECT_EQ(std::vector<std::string>{"打开文件\"" + missing + "\"失败!不能进行保存操作!"}, sink.Texts());
}

}  // namespace
