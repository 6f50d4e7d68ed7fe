// Table structure: a new table's layout, merged areas through inserts and
// deletes of rows and columns, the involved cells of a range, row and column
// flags, the frozen head, the selection and copying a whole table.

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "TableTestSupport.h"
#include "table/CellStyle.h"

using TableTest::CheckMerges;
using TableTest::MakeTable;

namespace {

TEST(TableStructureTest, NewTableWithHeads)
{
    auto table = MakeTable(4, 4);
    // Flags set on the old grid would show up below if the new table kept any of them.
    table->SetRowHidden(3, true);
    table->SetFloatTemplateRow(2, true);
    table->OnNewTable(10, 5, true);  // replaces everything of the old grid
    EXPECT_FALSE(table->IsRowHidden(3));
    EXPECT_FALSE(table->IsFloatTable());
    // The 10 x 5 data cells get two head rows and one head column, which makes 12 x 6.
    ASSERT_EQ(table->GetRowCount(), 12);
    ASSERT_EQ(table->GetColumnCount(), 6);
    EXPECT_TRUE(table->IsEmptyRow(0));
    EXPECT_TRUE(table->IsEmptyRow(1));
    EXPECT_FALSE(table->IsEmptyRow(2));
    EXPECT_TRUE(table->IsEmptyCol(0));
    EXPECT_FALSE(table->IsEmptyRow(12));  // beyond the last row

    int stored = 0;
    for (int r = 0; r < 12; ++r) {
        for (int c = 0; c < 6; ++c) {
            const CCell& cell = table->GetCell(r, c);
            stored += cell.IsStore() != 0;
            // A cell stores data only where neither its row nor its column is a head, which gives
            // the 10 * 5 = 50 counted below.
            EXPECT_EQ(cell.IsStore() != 0, r >= 2 && c >= 1);
            EXPECT_NE(cell.GetStyle(), nullptr);
        }
    }
    EXPECT_EQ(stored, 50);
    // Labels count from the first data cell, so the two head rows and the head column are left
    // out.
    EXPECT_EQ(table->GetCellLabel(2, 1), "A1");
    EXPECT_EQ(table->GetRowHeight(0, 0), 85);
    EXPECT_EQ(table->GetColWidth(5, 0), 270);
    EXPECT_EQ(table->Merge(), "T1 :  表一");

    // The two accessors treat a bad index differently: GetCell throws, GetCellPtr returns null.
    // Callers that may step over the edge need the pointer form.
    EXPECT_THROW(table->GetCell(12, 0), std::out_of_range);
    EXPECT_THROW(table->GetCell(0, 6), std::out_of_range);
    EXPECT_EQ(table->GetCellPtr(0, 6), nullptr);  // not the first cell of the next row
    EXPECT_EQ(table->GetCellPtr(-1, 0), nullptr);
    EXPECT_THROW(table->GetRowHeight(12, 1), std::out_of_range);
    EXPECT_THROW(table->SetColWidth(-1, 5), std::out_of_range);
}

TEST(TableStructureTest, InsertingRowsGrowsTheAreasTheyFallInto)
{
    auto table = MakeTable(5, 4);
    table->CreateMergedArea(CRect(1, 1, 2, 2));  // 2 columns x 2 rows from (row 1, col 1)

    table->InsertRow(2);  // inside the area
    // Rectangles are left, top, right, bottom with both ends included, and sizes are columns by
    // rows: rows 1 to 2 became 1 to 3, so 2 x 2 grows to 2 x 3.
    EXPECT_EQ(table->GetCell(1, 1).GetCoveredScale(), CSize(2, 3));
    EXPECT_FALSE(table->GetCell(2, 2).IsEffective());
    EXPECT_EQ(table->GetCell(2, 2).GetMappingBox(), CSize(1, 1));
    // CheckMerges returns an empty string when it finds nothing wrong, so a failure prints its
    // finding.
    EXPECT_EQ(CheckMerges(*table), "");

    table->InsertRow(1);  // at the owner's row: the area moves down whole
    EXPECT_EQ(table->GetCell(2, 1).GetCoveredScale(), CSize(2, 3));
    // The new row pushed the owner down to row 2 and took its place with plain cells of their own,
    // outside the area.
    EXPECT_TRUE(table->GetCell(1, 1).IsEffective());
    EXPECT_EQ(table->GetCell(1, 1).GetCoveredScale(), CSize(1, 1));
    EXPECT_EQ(CheckMerges(*table), "");

    table->InsertCol(2);  // inside the area
    EXPECT_EQ(table->GetCell(2, 1).GetCoveredScale(), CSize(3, 3));
    EXPECT_EQ(CheckMerges(*table), "");

    // An index equal to the count is valid and appends. The rows go 5, 6, 7, 8 and the columns 4,
    // 5, 6 over the whole test.
    table->InsertRow(table->GetRowCount());  // appending
    table->InsertCol(table->GetColumnCount());
    EXPECT_EQ(table->GetRowCount(), 8);
    EXPECT_EQ(table->GetColumnCount(), 6);
    // With 8 rows, 8 would still append; 9 is the first index that is ignored.
    table->InsertRow(9);   // beyond: nothing
    table->InsertCol(-1);
    EXPECT_EQ(table->GetRowCount(), 8);
    EXPECT_EQ(table->GetColumnCount(), 6);
}

TEST(TableStructureTest, DeletingTheOwnerRowHandsTheAreaDown)
{
    auto table = MakeTable(5, 4);
    table->CreateMergedArea(CRect(1, 1, 2, 3));  // 2 columns x 3 rows
    table->GetCell(1, 1).SetText("合计");

    table->DeleteRow(1);
    // Fetched after the deletion, because the cell now at (1, 1) is the one that was covered at
    // row 2; it has taken over the text and the remaining 2 x 2 area.
    const CCell& heir = table->GetCell(1, 1);
    EXPECT_TRUE(heir.IsEffective());
    EXPECT_EQ(heir.GetCoveredScale(), CSize(2, 2));
    EXPECT_EQ(heir.GetText(), "合计");
    EXPECT_EQ(table->GetCell(2, 2).GetMappingBox(), CSize(1, 1));
    EXPECT_EQ(CheckMerges(*table), "");

    table->DeleteCol(1);  // the owner column: handed right
    // Losing one of its two columns leaves the area 1 wide and 2 high, and the text has moved a
    // second time.
    EXPECT_EQ(table->GetCell(1, 1).GetCoveredScale(), CSize(1, 2));
    EXPECT_EQ(table->GetCell(1, 1).GetText(), "合计");
    EXPECT_EQ(CheckMerges(*table), "");
}

TEST(TableStructureTest, DeletingTheOnlyRowOrColumnDoesNothing)
{
    auto table = MakeTable(1, 1);
    TableTest::RecordingListener listener;
    table->AddEventListener(&listener);
    table->DeleteRow(0);
    table->DeleteCol(0);
    table->DeleteRow(5);
    EXPECT_EQ(table->GetRowCount(), 1);
    EXPECT_EQ(table->GetColumnCount(), 1);
    // A refused deletion must not reach the listeners either, or they would act on a change that
    // never took place.
    EXPECT_TRUE(listener.m_log.empty());
}

TEST(TableStructureTest, DeletingMovesFocusAndSelectionBackIntoTheGrid)
{
    auto table = MakeTable(3, 3);
    table->m_FocusCell = CPoint(2, 2);
    table->m_SelectedRange = CRect(1, 0, 2, 2);
    table->DeleteRow(2);
    // Points are column first, then row. Row 2 is gone, so the focus drops to row 1 and keeps its
    // column.
    EXPECT_EQ(table->m_FocusCell, CPoint(2, 1));
    table->DeleteCol(0);
    // Two columns are left, so the focus in column 2 moves to column 1.
    EXPECT_EQ(table->m_FocusCell, CPoint(1, 1));
    EXPECT_EQ(table->m_SelectedRange, CRect(0, 0, 1, 2));
}

// Inserts, deletes, merges and splits in a random order keep every area
// whole after each step.
TEST(TableStructureTest, RandomEditsKeepMergesConsistent)
{
    // The fixed seed makes the generator give the same numbers on each run, so a step that fails
    // can be reached again.
    std::mt19937 random(20240611);
    // Gives 0 to n - 1, both included. It needs n of at least 1, which holds because the grid
    // never shrinks to nothing here.
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto table = MakeTable(6, 6);
    for (int step = 0; step < 600; ++step) {
        const int rows = table->GetRowCount();
        const int cols = table->GetColumnCount();
        switch (pick(6)) {
        // The extra 1 lets the draw hit the append position behind the last row.
        case 0: table->InsertRow(pick(rows + 1)); break;
        case 1: table->InsertCol(pick(cols + 1)); break;
        // Deletes only from more than 3 rows, so at least 3 remain for the other edits.
        case 2: if (rows > 3) table->DeleteRow(pick(rows)); break;
        case 3: if (cols > 3) table->DeleteCol(pick(cols)); break;
        case 4: {
            const int top = pick(rows), left = pick(cols);
            // Areas are up to 3 x 3, cut off at the grid's edge, and may fall on areas that
            // already exist.
            table->CreateMergedArea(CRect(left, top, std::min(left + pick(3), cols - 1),
                                          std::min(top + pick(3), rows - 1)));
            break;
        }
        default: {
            std::vector<CPoint> cells;
            const int top = pick(rows), left = pick(cols);
            // A range of one cell is enough: if it lies in an area, all cells of that area are
            // collected, and the split below takes the whole area apart.
            table->GetInvolvedBoxes(CRect(left, top, left, top), cells);
            table->SplitInvolvedBoxes(cells);
            break;
        }
        }
        // Counts afresh, since the edit above may have changed the size. A step adds at most one
        // row, so a single deletion brings the grid back to 12.
        if (table->GetRowCount() > 12)
            table->DeleteRow(pick(table->GetRowCount()));
        if (table->GetColumnCount() > 12)
            table->DeleteCol(pick(table->GetColumnCount()));
        // Stops at the first bad step; going on would only report the same damage again under
        // later step numbers.
        ASSERT_EQ(CheckMerges(*table), "") << "after step " << step;
    }
}

TEST(TableStructureTest, InvolvedCellsOfARangeInsideAnArea)
{
    auto table = MakeTable(5, 5);
    table->CreateMergedArea(CRect(1, 1, 3, 3));
    std::vector<CPoint> cells;
    table->GetInvolvedBoxes(CRect(2, 2, 2, 2), cells);
    // Gathered in a set, so the check counts different cells whether or not the list names one
    // twice.
    std::set<std::pair<int, int>> distinct;
    for (const CPoint& p : cells)
        distinct.insert({p.x, p.y});
    EXPECT_EQ(distinct.size(), 9u);
    EXPECT_TRUE(distinct.count({1, 1}) && distinct.count({3, 3}));

    table->SplitInvolvedBoxes(cells);
    for (int r = 1; r <= 3; ++r) {
        // Once split, each of the nine cells covers just itself again.
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(table->CellsOfCell(CPoint(c, r)), CRect(c, r, c, r));
    }

    std::vector<CPoint> untouched = {CPoint(9, 9)};
    // The grid ends at index 4, so this range is refused as a whole: the valid cell (4, 4) is not
    // added and the caller's list is not cleared.
    table->GetInvolvedBoxes(CRect(4, 4, 5, 5), untouched);  // reaches outside
    EXPECT_EQ(untouched.size(), 1u);
}

TEST(TableStructureTest, MappingBoxAndCellsOfCell)
{
    auto table = MakeTable(4, 4);
    table->CreateMergedArea(CRect(1, 1, 2, 2));
    // A covered cell leads to the owner at the area's top left corner.
    EXPECT_EQ(table->GetMappingBox(CPoint(2, 2)), CPoint(1, 1));
    EXPECT_EQ(table->GetMappingBox(CPoint(9, -3)), CPoint(3, 0));  // clamped
    EXPECT_EQ(table->CellsOfCell(CPoint(2, 1)), CRect(1, 1, 2, 2));
    // The point is first pulled to the nearest cell, column 0 of row 3, and then looked up like
    // any other.
    EXPECT_EQ(table->CellsOfCell(CPoint(-5, 9)), CRect(0, 3, 0, 3));
}

TEST(TableStructureTest, EmptyRowsAndColumnsGiveAndTakeTheStoreBit)
{
    // One head row and one head column come on top of the 3 x 3 data cells, so the grid is 4 x 4
    // and its data starts at (1, 1).
    auto table = MakeTable(3, 3, 1, 1);
    table->SetEmptyRow(2);
    EXPECT_TRUE(table->IsEmptyRow(2));
    EXPECT_FALSE(table->GetCell(2, 2).IsStore());
    // The empty row is skipped in the numbering: row 1 is 1, row 2 has no number, so row 3 becomes
    // 2.
    EXPECT_EQ(table->GetCellLabel(3, 1), "A2");

    table->SetEmptyRow(0);  // a head row becomes a data row
    EXPECT_FALSE(table->GetCell(0, 0).IsStore());  // its empty column keeps none
    EXPECT_TRUE(table->GetCell(0, 1).IsStore());
    table->SetEmptyRow(99);  // ignored

    // The call toggles, so a second one turns the column back into a data column. A cell gets its
    // store bit back only if its row is not empty either.
    table->SetEmptyCol(2);
    EXPECT_FALSE(table->GetCell(1, 2).IsStore());
    table->SetEmptyCol(2);
    EXPECT_TRUE(table->GetCell(1, 2).IsStore());
    EXPECT_FALSE(table->GetCell(2, 2).IsStore());  // row 2 is still empty

    // A row inserted among data rows stores its cells in non-empty columns.
    table->SetEmptyCol(3);
    table->InsertRow(1);
    // Column 1 is a data column and stores; columns 3 and 0 are empty, so the same new row stores
    // nothing there.
    EXPECT_TRUE(table->GetCell(1, 1).IsStore());
    EXPECT_FALSE(table->GetCell(1, 3).IsStore());
    EXPECT_FALSE(table->GetCell(1, 0).IsStore());
}

TEST(TableStructureTest, HiddenRowsAndColumnsAndTheirSizes)
{
    auto table = MakeTable(3, 3);
    table->SetRowHidden(1, true);
    table->SetColHidden(2, true);
    EXPECT_EQ(table->GetRowHeight(1, 0), 85);  // hidden rows are shown by default
    table->SetShowHiddenRowCol(false);
    EXPECT_EQ(table->GetRowHeight(1, 0), 0);
    // A second argument of 1 reads the height a row has even while it is hidden; with 0 a hidden
    // row that is not shown measures 0.
    EXPECT_EQ(table->GetRowHeight(1, 1), 85);
    EXPECT_EQ(table->GetColWidth(2, 0), 0);
    EXPECT_FALSE(table->IsColHidden(7));  // column getters read 0 beyond the end
    // Rows and columns differ beyond the end: the row getter throws where the column getter reads
    // 0. Setting a column out there does throw.
    EXPECT_THROW(table->IsRowHidden(7), std::out_of_range);
    EXPECT_THROW(table->SetColHidden(7, true), std::out_of_range);
}

TEST(TableStructureTest, FreezingTheHead)
{
    auto table = MakeTable(10, 10);
    table->FreezeTableHead();  // focus at the scroll origin: nothing
    EXPECT_FALSE(table->IsHeadFreezed());

    table->m_FocusCell = CPoint(2, 3);
    table->FreezeTableHead();
    EXPECT_TRUE(table->IsHeadFreezed());
    // The frozen area runs from the scroll origin up to the cell before the focus, ends included:
    // columns 0 to 1 and rows 0 to 2 for a focus at column 2, row 3. Scrolling then starts at the
    // focus.
    EXPECT_EQ(table->m_FreezeArea, CRect(0, 0, 1, 2));
    EXPECT_EQ(table->m_ScrollOrigin, CPoint(2, 3));
    EXPECT_EQ(table->GetFreezedCell(), CPoint(1, 1));

    // The same call works as a switch: on a frozen table it unfreezes, whatever the focus, and
    // puts the origin back.
    table->FreezeTableHead();
    EXPECT_FALSE(table->IsHeadFreezed());
    EXPECT_EQ(table->m_FreezeArea, CRect(-1, -1, -1, -1));
    EXPECT_EQ(table->m_ScrollOrigin, CPoint(0, 0));

    // A focus in the origin's column freezes the rows above it alone; one
    // left of the origin freezes nothing.
    table->m_FocusCell = CPoint(0, 2);
    table->FreezeTableHead();
    EXPECT_TRUE(table->IsHeadFreezed());
    // A right edge of -1, left of column 0, means that no column is frozen.
    EXPECT_EQ(table->m_FreezeArea, CRect(0, 0, -1, 1));
    EXPECT_EQ(table->m_ScrollOrigin, CPoint(0, 2));
    // Has to come before the new origin is set, because unfreezing resets the origin to (0, 0).
    table->FreezeTableHead();
    table->m_ScrollOrigin = CPoint(3, 0);
    table->m_FocusCell = CPoint(2, 5);
    table->FreezeTableHead();
    EXPECT_FALSE(table->IsHeadFreezed());
}

TEST(TableStructureTest, ValidSelectedArea)
{
    auto table = MakeTable(6, 4);
    table->m_SelectedRange = CRect(5, 9, 2, 3);
    table->ValidSelectedArea();
    // The corners are put in order first, giving columns 2 to 5 and rows 3 to 9, and then cut to
    // the last column 3 and the last row 5.
    EXPECT_EQ(table->m_SelectedRange, CRect(2, 3, 3, 5));
    table->m_SelectedRange = CRect(-2, -1, 1, 1);
    table->ValidSelectedArea();
    EXPECT_EQ(table->m_SelectedRange, CRect(0, 0, 1, 1));
}

TEST(TableStructureTest, CopyMovesStylesIntoTheTargetsManager)
{
    auto source = MakeTable(3, 2, 1, 0);
    source->SetTableID("S1");
    source->SetColWidth(1, 500);
    source->CreateMergedArea(CRect(0, 1, 1, 1));
    source->GetCell(2, 0).SetText("x");
    Properties numeric;
    numeric.SetString("d", "4");  // 4 decimals
    // Made by the source's own style manager, so the pointer means nothing to the target's
    // manager.
    const ZelkorTable::CellStyle* foreign = source->GetStyleManager()->NewStyle(nullptr, numeric, nullptr);
    source->GetCell(3, 1).SetStyle(foreign);
    source->SetReadOnly(true);
    Properties props;
    props.SetString("lkx.checked", "true");
    source->SetProperties(props);

    // Starts smaller than the source and without a head row, so the size, the merged area and the
    // labels checked below can only come from the copy.
    auto target = MakeTable(1, 1);
    target->Copy(source.get());
    EXPECT_EQ(target->GetTableID(), "S1");
    EXPECT_EQ(target->GetRowCount(), 4);
    EXPECT_EQ(target->GetColWidth(1, 0), 500);
    EXPECT_EQ(target->GetCell(1, 0).GetCoveredScale(), CSize(2, 1));
    EXPECT_EQ(target->GetCell(2, 0).GetText(), "x");
    EXPECT_EQ(target->GetCellLabel(1, 0), "A1");
    EXPECT_TRUE(target->IsReadOnly());
    EXPECT_EQ(target->GetProperties()->GetString("lkx.checked", ""), "true");
    // The target's manager holds no style like the foreign one: the cell
    // gets the target's default style, never a pointer into the source.
    const ZelkorTable::CellStyle* copied = target->GetCell(3, 1).GetStyle();
    EXPECT_NE(copied, foreign);
    // Find returning the same pointer shows that the style belongs to the target's manager.
    EXPECT_EQ(target->GetStyleManager()->Find(copied), copied);
    EXPECT_EQ(CheckMerges(*target), "");
}

TEST(TableStructureTest, FormulaMarksAreCleared)
{
    auto table = MakeTable(2, 2);
    // Three marks are set with one mask. Clearing must take off the two formula marks alone;
    // resetting all run attributes would also lose the audit error checked at the end.
    table->GetCell(1, 1).SetRunAttribute(CCell::RUN_FORMULA | CCell::RUN_FORMULA2 | CCell::RUN_AUDIT_ERROR, true);
    table->ClearCellFormulaAttrs();
    EXPECT_FALSE(table->GetCell(1, 1).GetRunAttribute(CCell::RUN_FORMULA | CCell::RUN_FORMULA2));
    EXPECT_TRUE(table->GetCell(1, 1).IsAuditError());
}

} // namespace
