// The indicator choice: blocks and single cells, cells past 1000 of a
// table, the float-area question, reordering and the target descriptions.

#include <gtest/gtest.h>

#include "client/analysis/results/SelectTargetImpl.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

using Quarne::CSelectTargetImpl;

// Makes a table whose cells are all marked as stored, since a cell without that mark is refused as
// a target. The id also serves as the table's name. Rows come before columns here, whereas the
// calls on CSelectTargetImpl take the table index, then column, then row.
std::unique_ptr<CTable> Grid(const char* id, int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id, id);
    table->OnNewTable(rows, cols, 0, 0);
    table->CreateRefTable();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            table->GetCell(r, c).SetAttribute(CCell::ATTR_STORE, true);
    return table;
}

// Sets the selection that SelectTable reads. Coordinates are x = column and y = row, and the right
// and bottom edges belong to the block: CRect(1, 1, 3, 2) covers columns 1 to 3 of rows 1 and 2,
// six cells.
void Select(CTable& table, CRect block, CPoint focus)
{
    table.m_SelectedRange = block;
    table.m_FocusCell = focus;
}

TEST(SelectTarget, ABlockAddsItsCellsOnceAndNeverComplains)
{
    auto table = Grid("T1", 5, 5);
    CSelectTargetImpl targets(2);
    targets.SetTables({table.get()});
    Select(*table, CRect(1, 1, 3, 2), CPoint(1, 1));
    EXPECT_EQ(targets.SelectTable(0), 1);
    ASSERT_EQ(targets.GetTargets().size(), 6u);
    // The pairs are row and column: a block is added row by row, so column 3 of row 2 comes last,
    // at index 5.
    const std::vector<std::pair<int, int>> order{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(targets.GetTargets()[i].row, order[i].first);
        EXPECT_EQ(targets.GetTargets()[i].col, order[i].second);
    }
    EXPECT_EQ(targets.FindTarget(0, 3, 2), 5);
    // Choosing the same block again still returns 1, but adds no duplicates and leaves no message,
    // unlike a single cell chosen twice.
    EXPECT_EQ(targets.SelectTable(0), 1);
    EXPECT_EQ(targets.GetTargets().size(), 6u);
    EXPECT_TRUE(targets.GetMessage().empty());
}

TEST(SelectTarget, TheCurrentCellTwiceIsAlreadyChosen)
{
    auto table = Grid("T1", 3, 3);
    CSelectTargetImpl targets(2);
    targets.SetTables({table.get()});
    // The block is just the focus cell, which makes this a single choice: the repeat returns 0 and
    // leaves a message.
    Select(*table, CRect(2, 1, 2, 1), CPoint(2, 1));
    EXPECT_EQ(targets.SelectTable(0), 1);
    EXPECT_EQ(targets.SelectTable(0), 0);
    EXPECT_EQ(targets.GetMessage(), "该指标已经选过");
    RecordingMessageSink sink;
    // SelectTable keeps its message in the object, and ShowMessage brings it to the sink. Removing
    // a target afterwards clears it.
    targets.ShowMessage();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"该指标已经选过"}));
    targets.RemoveTarget(0);
    EXPECT_TRUE(targets.GetMessage().empty());
    // A cell that is not stored is not added.
    table->GetCell(0, 0).SetAttribute(CCell::ATTR_STORE, false);
    EXPECT_EQ(targets.AddCell(0, 0, 0), 0);
    EXPECT_EQ(targets.FindTarget(0, 0, 0), -1);
}

TEST(SelectTarget, CellsWhoseKeysCollideStayTwoTargets)
{
    // Row 30 of a 40-column table and column 230 of row 0 of the next
    // table have the same key 1230.
    auto first = Grid("T1", 31, 40);
    auto second = Grid("T2", 1, 240);
    CSelectTargetImpl targets(2);
    targets.SetTables({first.get(), second.get()});
    // The key is column + column count * row: 30 + 40 * 30 = 1230 in the first table and 230 + 240
    // * 0 = 1230 in the second.
    EXPECT_EQ(targets.KeyOf(0, 30, 30), 1230);
    EXPECT_EQ(targets.KeyOf(1, 230, 0), 1230);
    EXPECT_EQ(targets.AddCell(0, 30, 30), 1);
    // With the first cell chosen, the second must not pass for selected, so a lookup cannot go by
    // the key alone; it has to tell the tables apart as well.
    EXPECT_FALSE(targets.IsSelected(1, 230, 0));
    EXPECT_EQ(targets.AddCell(1, 230, 0), 1);
    ASSERT_EQ(targets.GetTargets().size(), 2u);
    EXPECT_EQ(targets.FindTarget(0, 30, 30), 0);
    EXPECT_EQ(targets.FindTarget(1, 230, 0), 1);
    EXPECT_EQ(targets.FindTarget(0, 0, 0), -1);
}

TEST(SelectTarget, SwapsStopAtTheEnds)
{
    auto table = Grid("T1", 1, 3);
    CSelectTargetImpl targets(2);
    targets.SetTables({table.get()});
    ASSERT_EQ(targets.AddAll(0), 3);
    // The flag true moves a target towards the front and false towards the end. The first target
    // has nothing before it and the last nothing after it, so these two calls change nothing.
    targets.SwapTargets(0, true);
    targets.SwapTargets(2, false);
    EXPECT_EQ(targets.GetTargets()[0].col, 0);
    EXPECT_EQ(targets.GetTargets()[2].col, 2);
    // Moving index 0 down exchanges it with index 1, so columns 0, 1, 2 become 1, 0, 2.
    targets.SwapTargets(0, false);
    EXPECT_EQ(targets.GetTargets()[0].col, 1);
    EXPECT_EQ(targets.GetTargets()[1].col, 0);
}

TEST(SelectTarget, ModeOneCountsOneTargetPerColumn)
{
    auto table = Grid("T1", 4, 3);
    CSelectTargetImpl targets(1);
    targets.SetTables({table.get()});
    // In mode 1 a cell stands for its whole column: after row 3 of column 2 is added, row 0 counts
    // as selected and row 1 is refused with 0.
    EXPECT_EQ(targets.AddCell(0, 2, 3), 1);
    EXPECT_TRUE(targets.IsSelected(0, 2, 0)) << "any row of the column";
    EXPECT_EQ(targets.AddCell(0, 2, 1), 0);
    // The key is built from the top row of the data area rather than from the row passed in, so
    // the same column gives the same key whichever of its cells was picked.
    EXPECT_EQ(targets.GetTargets()[0].key, 2 + 3 * table->GetDataAreaRect().top);
}

TEST(SelectTarget, FloatIndicatorsOfAnotherAreaAreAskedAbout)
{
    auto table = Grid("T1", 4, 2);
    table->GetCell(1, 0).SetName("JE");
    table->GetCell(3, 0).SetName("SL");
    table->SetFloatTemplateRow(1, true);
    table->SetFloatTemplateRow(3, true);
    // Grid already called this, but before the names and the float rows were set, so it is called
    // again.
    table->CreateRefTable();
    CSelectTargetImpl targets(2);
    targets.SetTables({table.get()});
    ASSERT_EQ(targets.AddCell(0, 0, 1), 1);
    // The first target lies in the float row 1 and this cell in the float row 3, so adding it
    // mixes two float areas and raises the question.
    Select(*table, CRect(0, 3, 0, 3), CPoint(0, 3));
    RecordingMessageSink sink;
    sink.Answer(IDNO);
    // Answering no returns 0 and leaves the list at one target; answering yes to the same
    // selection adds the cell.
    EXPECT_EQ(targets.SelectTable(0), 0);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_NE(sink.Texts()[0].find("不在同一浮动区域"), std::string::npos);
    EXPECT_EQ(targets.GetTargets().size(), 1u);
    sink.Answer(IDYES);
    EXPECT_EQ(targets.SelectTable(0), 1);
    EXPECT_EQ(targets.GetTargets().size(), 2u);
}

TEST(SelectTarget, DescriptionsOfTheTargets)
{
    auto table = Grid("T1", 2, 3);
    table->GetCell(1, 0).SetName("XM");
    table->GetCell(1, 0).SetDescription("姓名");
    CSelectTargetImpl targets(2);
    targets.SetTables({table.get()});
    ASSERT_EQ(targets.AddCell(0, 0, 1), 1);
    ASSERT_EQ(targets.AddCell(0, 1, 1), 1);
    std::vector<Quarne::TargetDescription> rows;
    targets.DescribeTargets(rows);
    ASSERT_EQ(rows.size(), 2u);
    // The caption comes from the cell's description, and the column key joins table id and cell
    // name with a dot: "T1" and "XM" give "T1.XM".
    EXPECT_EQ(rows[0].caption, "姓名");
    EXPECT_EQ(rows[0].columnKey, "T1.XM");
    EXPECT_EQ(rows[0].name, "XM");
    EXPECT_EQ(rows[0].tableId, "T1");
    EXPECT_EQ(rows[1].name, table->GetCellLabel(1, 1)) << "a cell without name: its label";
    CSelectTargetImpl byRow(0);
    // The vector still holds the two rows from above. A selection without targets must empty it,
    // so old descriptions do not linger.
    byRow.DescribeTargets(rows);
    EXPECT_TRUE(rows.empty());
}

}  // namespace
