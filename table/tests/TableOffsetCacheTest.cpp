// The table keeps running offsets of its rows and columns between calls.
// Each case edits a table whose offsets were just used, then compares every
// position and point lookup with a walk over the sizes and hidden flags
// done here, so that an edit the offsets miss shows as a stale value.

#include "table/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "table/CommandColOperation.h"
#include "table/CommandDeleteCol.h"
#include "table/CommandDeleteRow.h"
#include "table/CommandInsertCol.h"
#include "table/CommandInsertRow.h"
#include "table/CommandRowOperation.h"
#include "table/ZmRCArray.h"
#include "table/tests/TableTestSupport.h"

namespace {

using ZelkorTable::CommandColOperation;
using ZelkorTable::CommandRowOperation;

// The edges of one axis from its sizes, as a walk from the first line.
std::vector<long long> OffsetCacheEdges(int count, const std::function<int(int)>& size,
                                        const std::function<bool(int)>& hidden, bool showHidden)
{
    // Holds count + 1 edges: line i runs from edges[i] to edges[i + 1]. A hidden line adds 0
    // unless hidden lines are shown, so sizes 20, 30, 40 with the middle one hidden give 0, 20,
    // 20, 60. The sums are long long so that large sizes do not wrap.
    std::vector<long long> edges{0};
    for (int i = 0; i < count; ++i)
        edges.push_back(edges.back() + (showHidden || !hidden(i) ? size(i) : 0));
    return edges;
}

int OffsetCacheFirstEndingAfter(const std::vector<long long>& edges, long long pos)
{
    for (std::size_t i = 1; i < edges.size(); ++i)
        if (edges[i] > pos)
            return static_cast<int>(i) - 1;
    return -1;
}

int OffsetCacheNear(const std::vector<long long>& edges, long long pos)
{
    for (std::size_t i = 1; i < edges.size(); ++i)
        if (edges[i] - pos < 15 && pos - edges[i] < 15)
            return static_cast<int>(i) - 1;
    return -1;
}

int OffsetCacheLineAt(const std::vector<long long>& edges, long long pos)
{
    for (std::size_t i = 1; i < edges.size(); ++i)
        if (pos >= edges[i - 1] && pos < edges[i])
            return static_cast<int>(i) - 1;
    return static_cast<int>(edges.size()) - 2;
}

// The span of lines GetCellsOnRect gives for [from, to] on one axis.
void OffsetCacheSpan(const std::vector<long long>& edges, long long from, long long to, int& first, int& last)
{
    const int count = static_cast<int>(edges.size()) - 1;
    first = 0;
    // Without an end found below, the span runs to the last line; the maximum keeps an empty table
    // at 0 instead of -1.
    last = std::max(count - 1, 0);
    int i = 0;
    for (; i < count && edges[static_cast<std::size_t>(i) + 1] < from; ++i) {
    }
    if (i >= count)
        return;  // the walk's own answer beyond the table is left to the geometry tests
    first = i;
    for (int j = first + 1; j < count; ++j)
        if (edges[static_cast<std::size_t>(j) + 1] >= to) {
            last = j;
            return;
        }
}

// Every lookup of the table against the walk; `what` names the case.
void ExpectOffsetsFresh(const CTable& table, const std::string& what)
{
    const bool show = table.IsShowHiddenRowCol();
    const std::vector<long long> rows = OffsetCacheEdges(
        table.GetRowCount(), [&](int r) { return table.GetRowHeight(r, 1); },
        [&](int r) { return table.IsRowHidden(r); }, show);
    const std::vector<long long> cols = OffsetCacheEdges(
        table.GetColumnCount(), [&](int c) { return table.GetColWidth(c, 1); },
        [&](int c) { return table.IsColHidden(c); }, show);
    const int rowCount = table.GetRowCount();
    const int colCount = table.GetColumnCount();
    // The ASSERT macros leave only this function at the first mismatch, so a caller that goes on
    // must ask for a fatal failure itself.
    for (int r = 0; r < rowCount; ++r)
        ASSERT_EQ(table.GetVDisOfRow(r), rows[static_cast<std::size_t>(r)]) << what << ", row " << r;
    for (int c = 0; c < colCount; ++c)
        ASSERT_EQ(table.GetHDisOfCol(c), cols[static_cast<std::size_t>(c)]) << what << ", column " << c;
    ASSERT_EQ(table.GetTotalHeight(), rows.back()) << what;
    ASSERT_EQ(table.GetTotalWidth(), cols.back()) << what;
    // Every position from before the table to beyond it, on each border and
    // within a border's reach.
    for (long long y = -20; y <= rows.back() + 20; y += 5) {
        const int yi = static_cast<int>(y);
        ASSERT_EQ(table.AtWhichRow(yi), OffsetCacheFirstEndingAfter(rows, y)) << what << ", y " << y;
        ASSERT_EQ(table.OnWhichRow(CPoint(0, yi)), OffsetCacheNear(rows, y)) << what << ", y " << y;
    }
    // Starting at -20 in steps of 25, a border at 100 is tried from 80, out of its reach, and from
    // 105, within it.
    for (long long x = -20; x <= cols.back() + 20; x += 25) {
        const int xi = static_cast<int>(x);
        ASSERT_EQ(table.AtWhichCol(xi), OffsetCacheFirstEndingAfter(cols, x)) << what << ", x " << x;
        ASSERT_EQ(table.OnWhichCol(CPoint(xi, 0)), OffsetCacheNear(cols, x)) << what << ", x " << x;
    }
    for (long long y = -20; y <= rows.back() + 20; y += 15)
        for (long long x = -20; x <= cols.back() + 20; x += 45) {
            // Cells are addressed as points with the column in x and the row in y. The table's
            // answer is the owner of a merged area, so the expected cell goes through
            // GetMappingBox below.
            const CPoint expected(OffsetCacheLineAt(cols, x), OffsetCacheLineAt(rows, y));
            ASSERT_EQ(table.CellAtPoint(CPoint(static_cast<int>(x), static_cast<int>(y))),
                      table.GetMappingBox(expected))
                << what << ", x " << x << ", y " << y;
            // Only rectangles whose top left corner lies inside the table are compared; they may
            // still reach past its right or bottom edge.
            if (x < 0 || y < 0 || x >= cols.back() || y >= rows.back())
                continue;
            CRect rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 300, static_cast<int>(y) + 40);
            CRect expectedCells;
            // The expected rectangle holds cell indexes, columns in left and right and rows in top
            // and bottom, with both ends included.
            OffsetCacheSpan(cols, rect.left, rect.right, expectedCells.left, expectedCells.right);
            OffsetCacheSpan(rows, rect.top, rect.bottom, expectedCells.top, expectedCells.bottom);
            ASSERT_EQ(table.GetCellsOnRect(rect), expectedCells) << what << ", x " << x << ", y " << y;
        }
}

struct OffsetCacheCase {
    const char* name;
    std::function<void(CTable&)> edit;
};

TEST(TableOffsetCache, EveryEditIsSeenByTheNextLookup)
{
    // All cases run in this order on one table, so each index refers to the table the earlier
    // cases left, and an undo or redo must stay behind the command it concerns. The two descriptor
    // cases set the hidden flag without going through the table's own setters.
    const OffsetCacheCase cases[] = {
        {"row height", [](CTable& t) { t.SetRowHeight(3, 500); }},
        {"column width", [](CTable& t) { t.SetColWidth(1, 7); }},
        {"hide row", [](CTable& t) { t.SetRowHidden(2, true); }},
        {"hide column", [](CTable& t) { t.SetColHidden(0, true); }},
        {"hidden rows shown", [](CTable& t) { t.SetShowHiddenRowCol(true); }},
        {"hidden rows not shown", [](CTable& t) { t.SetShowHiddenRowCol(false); }},
        {"show row", [](CTable& t) { t.SetRowHidden(2, false); }},
        {"descriptor hidden directly", [](CTable& t) { t.GetRowArray()[5].SetHide(true); }},
        {"column descriptor hidden directly", [](CTable& t) { t.GetColArray().ElementAt(3).SetHide(true); }},
        {"insert row", [](CTable& t) { t.InsertRow(1); }},
        {"append row", [](CTable& t) { t.InsertRow(t.GetRowCount()); }},
        {"delete row", [](CTable& t) { t.DeleteRow(4); }},
        {"insert column", [](CTable& t) { t.InsertCol(0); }},
        {"delete column", [](CTable& t) { t.DeleteCol(2); }},
        {"merged area", [](CTable& t) { t.CreateMergedArea(CRect(1, 1, 2, 3)); }},
        {"row height command", [](CTable& t) { t.Execute(new CommandRowOperation(&t, 6, 999, CommandRowOperation::HEIGHT)); }},
        {"undo row height", [](CTable& t) { t.Undo(); }},
        {"redo row height", [](CTable& t) { t.Redo(); }},
        {"hide row command", [](CTable& t) { t.Execute(new CommandRowOperation(&t, 0, 1, CommandRowOperation::HIDE)); }},
        {"undo hide row", [](CTable& t) { t.Undo(); }},
        {"width command", [](CTable& t) { t.Execute(new CommandColOperation(&t, 4, 1234, CommandColOperation::WIDTH)); }},
        {"undo width", [](CTable& t) { t.Undo(); }},
        {"insert row command", [](CTable& t) { t.Execute(new ZelkorTable::CommandInsertRow(&t, 0)); }},
        {"undo insert row", [](CTable& t) { t.Undo(); }},
        {"delete row command", [](CTable& t) { t.Execute(new ZelkorTable::CommandDeleteRow(&t, 3)); }},
        {"undo delete row", [](CTable& t) { t.Undo(); }},
        {"redo delete row", [](CTable& t) { t.Redo(); }},
        {"insert column command", [](CTable& t) { t.Execute(new ZelkorTable::CommandInsertCol(&t, 2)); }},
        {"delete column command", [](CTable& t) { t.Execute(new ZelkorTable::CommandDeleteCol(&t, 0)); }},
        {"undo delete column", [](CTable& t) { t.Undo(); }},
        {"copy of another design",
         [](CTable& t) {
             // The source table is gone once this lambda returns, before the lookups are compared.
             auto other = TableTest::MakeTable(4, 3);
             other->SetRowHeight(1, 77);
             other->SetColHidden(2, true);
             t.Copy(other.get());
         }},
        {"new table", [](CTable& t) { t.OnNewTable(9, 5, 1, 1); }},
    };
    auto table = TableTest::MakeTable(12, 6);
    // Hidden lines take no space from the start, so the hiding cases really move the lines behind
    // them.
    table->SetShowHiddenRowCol(false);
    // Heights cycle through 20, 30, 40, 50 and widths below through 100, 150, 200, so neighbours
    // differ and an offset that is one line off shows.
    for (int r = 0; r < table->GetRowCount(); ++r)
        table->SetRowHeight(r, 20 + 10 * (r % 4));
    for (int c = 0; c < table->GetColumnCount(); ++c)
        table->SetColWidth(c, 100 + 50 * (c % 3));
    // This check also uses the offsets before the first edit; after that, the check of each case
    // does so for the next one.
    ExpectOffsetsFresh(*table, "start");
    for (const OffsetCacheCase& c : cases) {
        c.edit(*table);
        // Later cases build on this table, so the loop ends at the first case that fails.
        ExpectOffsetsFresh(*table, c.name);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Sizes beyond an int keep their old meaning: positions sum them as
// stored, the point lookups as the size getters give them.
TEST(TableOffsetCache, OversizedLinesKeepTheWalksAnswers)
{
    auto table = TableTest::MakeTable(4, 3);
    table->SetRowHeight(0, 30);
    table->SetRowHeight(1, -10);  // stored as a size beyond an int
    table->SetRowHeight(2, 30);
    table->SetRowHeight(3, 30);
    // The sum of the stored sizes passes the int range, and the position is answered as the
    // largest int.
    EXPECT_EQ(table->GetVDisOfRow(3), 0x7FFFFFFF);
    // The getters' walk: 30, 20, 50, 80.
    EXPECT_EQ(table->AtWhichRow(35), 2);
    // The ends fall from 30 to 20 and are not sorted, so a lookup may not assume rising edges
    // here; row 2, ending at 50, is the first to end after 45.
    EXPECT_EQ(table->AtWhichRow(45), 2);
    // Position 8 is 22 away from row 0's end at 30 but 12 from row 1's end at 20.
    EXPECT_EQ(table->OnWhichRow(CPoint(0, 8)), 1);
    // With an ordinary size again the ends are 30, 70, 100, 130, and both kinds of lookup agree.
    table->SetRowHeight(1, 40);
    EXPECT_EQ(table->GetVDisOfRow(3), 100);
    EXPECT_EQ(table->AtWhichRow(45), 1);
}

// A bound table's rows come from its model, which may change on its own.
TEST(TableOffsetCache, BoundRowsFollowTheModel)
{
    auto table = TableTest::MakeTable(4, 2);
    table->SetFloatTemplateRow(1, true);
    TableTest::FloatModel model(*table, {{1, 2}});
    EXPECT_EQ(table->GetTotalHeight(), 4 * table->GetRowHeight(0, 1));
    table->SetTableModel(&model);
    table->SetDesignMode(false);
    // Outside design mode the two float rows of the model join the four design rows, each as high
    // as row 0.
    EXPECT_EQ(table->GetTotalHeight(), 6 * table->GetRowHeight(0, 1));
    // Switching the mode alone, with the model still attached, must bring back the four design
    // rows.
    table->SetDesignMode(true);
    EXPECT_EQ(table->GetTotalHeight(), 4 * table->GetRowHeight(0, 1));
    // Detaches the model, which is destroyed before the table because it was declared after it.
    table->SetTableModel(nullptr);
}

} // namespace
