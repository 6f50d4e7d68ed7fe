// Edit commands: each is run through the table, undone and redone, and the
// table compared with its state before and after. Names are the menu texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TableTestSupport.h"
#include "table/CellStyle.h"
#include "table/CommandCellsProperty.h"
#include "table/CommandCellsSplit.h"
#include "table/CommandColOperation.h"
#include "table/CommandCopyCell.h"
#include "table/CommandDeleteCol.h"
#include "table/CommandDeleteFloatRow.h"
#include "table/CommandDeleteRow.h"
#include "table/CommandInsertCol.h"
#include "table/CommandInsertFloatRow.h"
#include "table/CommandInsertRow.h"
#include "table/CommandRCFlag.h"
#include "table/CommandRowOperation.h"
#include "table/CommandSetCellValue.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

using namespace ZelkorTable;
using TableTest::CheckMerges;
using TableTest::FloatModel;
using TableTest::MakeTable;
using TableTest::RecordingListener;

namespace {

// Everything of the design a command may change, as one comparable text.
std::string Snapshot(const CTable& t)
{
    // The counts come first, so two tables of different size differ in the text from its first
    // characters.
    std::string s = Format("%dx%d;", t.GetInnerRowCount(), t.GetColumnCount());
    // The descriptors' whole attribute words, so that a bit no getter shows
    // (a float mark on an empty row) counts too.
    for (int r = 0; r < t.GetInnerRowCount(); ++r) {
        // The logic row is recorded beside the descriptor. An undo that restores the attribute
        // bits but leaves the row numbering at its changed state therefore still shows up as a
        // difference.
        s += Format("r%d:%x:%d;", t.GetRowHeight(r, 1), t.GetRowArray().GetAt(r).GetAttributes(),
                    t.PhyRowToLogicRow(r + 1));
    }
    for (int c = 0; c < t.GetColumnCount(); ++c) {
        s += Format("c%d:%x:%d;", t.GetColWidth(c, 1), t.GetColArray().GetAt(c).GetAttributes(),
                    t.PhyColToLogicCol(c + 1));
    }
    for (int r = 0; r < t.GetInnerRowCount(); ++r) {
        for (int c = 0; c < t.GetColumnCount(); ++c) {
            const CCell* cell = t.GetCellPtr(r, c);
            // An effective cell is described by the size of the area it covers, a covered cell by
            // its distance from the area's top left cell. After columns 1-3 of rows 1-2 are
            // merged, the cell in row 1, column 1 gives 3,2 and the one in row 2, column 3 gives
            // 2,1.
            const CSize extent = cell->IsEffective() ? cell->GetCoveredScale() : cell->GetMappingBox();
            // The style goes in as a pointer, so an undo has to bring back the very same style
            // object. An equal style at another address counts as a difference. For the same
            // reason a snapshot can be compared only with others taken in the same process.
            s += Format("[%s|%s|%s|%s|%s|%x|%d,%d|%d|%u|%p]", cell->GetText().c_str(), cell->GetName().c_str(),
                        cell->GetDescription().c_str(), cell->GetRemark().c_str(), cell->GetDictName().c_str(),
                        cell->GetAttributes(), extent.cx, extent.cy, cell->GetDisplayType(),
                        unsigned(cell->GetKeyOrder()), static_cast<const void*>(cell->GetStyle()));
        }
    }
    return s;
}

// Runs the command, checks its name, undoes and redoes it: undo must give
// back the state before, redo the state after.
void RoundTrip(CTable& t, Command* command, const char* name)
{
    // Taken before the command runs, this is the state both undos are held to.
    const std::string before = Snapshot(t);
    EXPECT_EQ(command->Name(), name);
    t.Execute(command);
    const std::string after = Snapshot(t);
    EXPECT_EQ(CheckMerges(t), "");
    t.Undo();
    EXPECT_EQ(Snapshot(t), before) << name << ": undo";
    t.Redo();
    EXPECT_EQ(Snapshot(t), after) << name << ": redo";
    // The second undo catches a command whose redo spoils what it had saved for undoing. It also
    // leaves the table as it was on entry, so calls can follow one another on the same table, and
    // a test that wants the command's effect has to execute a fresh one afterwards.
    t.Undo();
    EXPECT_EQ(Snapshot(t), before) << name << ": second undo";
}

// A table with a merged area crossing row 2 and column 2 and varied cells.
std::unique_ptr<CTable> Form()
{
    auto t = MakeTable(5, 5, 1, 1);
    // Rectangles are given as left, top, right, bottom with both ends included, so this area is 3
    // x 3 cells and row 2 and column 2 run through its middle.
    t->CreateMergedArea(CRect(1, 1, 3, 3));
    t->GetCell(1, 1).SetText("合并");
    t->GetCell(4, 4).SetName("F44");
    // Row 2 and column 2 get a size of their own as well as the hidden mark. Deleting either one
    // and undoing it must bring back the descriptor together with the cells.
    t->SetRowHeight(2, 150);
    t->SetColWidth(2, 400);
    t->SetRowHidden(2, true);
    t->SetColHidden(2, true);
    t->SetFloatTemplateRow(4, true);
    return t;
}

TEST(TableCommandTest, RowAndColumnEditsUndoExactly)
{
    // The indices are chosen around the merged area in rows and columns 1-3: 0 lies before it, 1
    // is the line of its top left cell, which holds the text, 2 is the middle, 3 the far edge, and
    // 5 lies beyond it.
    for (int index : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(index);
        auto t = Form();
        // All four edits start from the same form, because each round trip ends with an undo.
        RoundTrip(*t, new CommandInsertRow(t.get(), index), "插行");
        RoundTrip(*t, new CommandInsertCol(t.get(), index), "插列");
        RoundTrip(*t, new CommandDeleteRow(t.get(), index), "删行");
        RoundTrip(*t, new CommandDeleteCol(t.get(), index), "删列");
    }
}

TEST(TableCommandTest, UserFlagsOfDescriptorsUndoExactly)
{
    // Row 2 is hidden and row 4 is a float template in this form, so the descriptors are not blank
    // when the flag is set.
    auto t = Form();
    RoundTrip(*t, new CommandRCFlag(t.get(), true, 2, ZmRC::RC_FLAG1, true), "设置标记");
    RoundTrip(*t, new CommandRCFlag(t.get(), false, 4, ZmRC::RC_FLAG1, true), "设置标记");
    // The flag is set directly on the descriptor, so that the next command has a bit to clear and
    // its undo has one to put back.
    t->GetColArray()[1].SetAttribute(ZmRC::RC_FLAG1, true);
    RoundTrip(*t, new CommandRCFlag(t.get(), false, 1, ZmRC::RC_FLAG1, false), "设置标记");
    // Only the bit asked for changes; a line outside the grid changes nothing.
    const std::uint32_t before = t->GetRowArray().GetAt(2).GetAttributes();
    t->Execute(new CommandRCFlag(t.get(), true, 2, ZmRC::RC_FLAG1, true));
    // Comparing the whole word with the old one plus the flag proves that the hidden bit of row 2
    // and the other attributes survive.
    EXPECT_EQ(t->GetRowArray().GetAt(2).GetAttributes(), before | ZmRC::RC_FLAG1);
    RoundTrip(*t, new CommandRCFlag(t.get(), true, 99, ZmRC::RC_FLAG1, true), "设置标记");
    RoundTrip(*t, new CommandRCFlag(t.get(), false, -1, ZmRC::RC_FLAG1, true), "设置标记");
}

TEST(TableCommandTest, RefusedRowEditsUndoNothing)
{
    // With one row and one column, deleting index 0 would leave no grid at all.
    auto single = MakeTable(1, 1);
    RoundTrip(*single, new CommandDeleteRow(single.get(), 0), "删行");
    RoundTrip(*single, new CommandDeleteCol(single.get(), 0), "删列");
    auto t = MakeTable(2, 2);
    // Rows 7 and -1 do not exist in a 2 x 2 table. The undo of such an edit must not take out a
    // row that was never inserted, nor put in one that was never deleted.
    RoundTrip(*t, new CommandInsertRow(t.get(), 7), "插行");
    RoundTrip(*t, new CommandDeleteRow(t.get(), 7), "删行");
    RoundTrip(*t, new CommandDeleteRow(t.get(), -1), "删行");
    RoundTrip(*t, new CommandDeleteCol(t.get(), -1), "删列");
    // Every round trip above ends undone, so any row wrongly added or removed by an undo would
    // show in this count.
    EXPECT_EQ(t->GetRowCount(), 2);
}

TEST(TableCommandTest, MergeAndSplit)
{
    auto t = MakeTable(5, 5);
    // This 2 x 2 area overlaps the coming merge in row 2 only; its row 3 lies outside.
    t->CreateMergedArea(CRect(2, 2, 3, 3));
    RecordingListener listener;
    t->AddEventListener(&listener);

    // Merging columns 1-3 of rows 1-2 (3 columns x 2 rows).
    auto* merge = new CommandCellsSplit(t.get(), CRect(1, 1, 3, 2), CommandCellsSplit::MERGE);
    // The round trip leaves the merge undone, so a second command is executed to look at the
    // merged state.
    RoundTrip(*t, merge, "合并单元格");
    t->Execute(new CommandCellsSplit(t.get(), CRect(1, 1, 3, 2), CommandCellsSplit::MERGE));
    EXPECT_EQ(t->GetCell(1, 1).GetCoveredScale(), CSize(3, 2));
    // Row 2, column 3 lies two columns right of and one row below the area's top left cell at row
    // 1, column 1. Sizes are written columns first, cells row first.
    EXPECT_EQ(t->GetCell(2, 3).GetMappingBox(), CSize(2, 1));
    // It cut the area at (2, 2), which is split whole.
    EXPECT_TRUE(t->GetCell(3, 2).IsEffective());
    // Row 3, column 3 belonged to the old area but not to the new one, and must stand alone again
    // instead of pointing to a cell that no longer covers it.
    EXPECT_EQ(t->GetCell(3, 3).GetCoveredScale(), CSize(1, 1));
    EXPECT_EQ(listener.m_log.back(), "design 4 0 (1,1,3,2)");

    // The rectangle holds just one cell, a covered one that is not the area's top left. Touching
    // an area anywhere is enough to split all of it.
    auto* split = new CommandCellsSplit(t.get(), CRect(2, 2, 2, 2), CommandCellsSplit::SPLIT);
    // Splitting carries the same menu text as merging.
    RoundTrip(*t, split, "合并单元格");
    t->Execute(new CommandCellsSplit(t.get(), CRect(2, 2, 2, 2), CommandCellsSplit::SPLIT));
    EXPECT_EQ(t->CellsOfCell(CPoint(1, 1)), CRect(1, 1, 1, 1));

    // A reversed rectangle merges like the ordered one.
    t->Execute(new CommandCellsSplit(t.get(), CRect(3, 2, 2, 1), CommandCellsSplit::MERGE));
    // The corners (3,2) and (2,1) are put in order as columns 2-3 and rows 1-2, so the area starts
    // at row 1, column 2 and measures 2 x 2.
    EXPECT_EQ(t->GetCell(1, 2).GetCoveredScale(), CSize(2, 2));
    EXPECT_EQ(CheckMerges(*t), "");
}

TEST(TableCommandTest, RowAndColumnOperations)
{
    auto t = MakeTable(3, 3, 1, 0);
    RecordingListener listener;
    t->AddEventListener(&listener);
    using Row = CommandRowOperation;
    using Col = CommandColOperation;

    // The two page kinds have an empty name, and it is checked like the others.
    const std::pair<Row::ACTION, const char*> rows[] = {
        {Row::HEIGHT, "设置行高"}, {Row::EMPTY, "设置逻辑行"}, {Row::HIDE, "隐藏行"},
        {Row::FLOAT_TEMPLATE, "设置浮动模板行"}, {Row::SPLIT_PAGE, ""}, {Row::JOIN_PAGE, ""}};
    // The value is a size for the height and an on/off switch for the other kinds, hence 200 or 1.
    // Row 2 is used because row 0 is already empty and setting that again would test nothing.
    for (const auto& [kind, name] : rows)
        RoundTrip(*t, new Row(t.get(), 2, kind == Row::HEIGHT ? 200 : 1, kind), name);
    const std::pair<Col::ACTION, const char*> cols[] = {
        {Col::WIDTH, "设置列宽"}, {Col::EMPTY, "设置逻辑列"}, {Col::HIDE, "隐藏列"},
        {Col::SPLIT_PAGE, ""}, {Col::JOIN_PAGE, ""}};
    for (const auto& [kind, name] : cols)
        RoundTrip(*t, new Col(t.get(), 1, kind == Col::WIDTH ? 600 : 1, kind), name);

    // Kinds announce themselves by number, with the row or column.
    listener.m_log.clear();
    t->Execute(new Row(t.get(), 1, 1, Row::FLOAT_TEMPLATE));
    t->Execute(new Col(t.get(), 2, 1, Col::JOIN_PAGE));
    // The first number is the kind and the second the line: 8 for a float template on row 1, 12
    // for joining pages at column 2. The rectangle stays zero, unlike in a cell command, which
    // reports 4, a 0 and its area.
    EXPECT_EQ(listener.m_log, std::vector<std::string>({"design 8 1 (0,0,0,0)", "design 12 2 (0,0,0,0)"}));

    // Asking for the empty state a row already has changes and announces nothing.
    listener.m_log.clear();
    const std::string before = Snapshot(*t);
    // Row 0 is the heading row that the table was made with, and it is empty from the start. The
    // undo must be silent as well, and must not turn the row into a data row.
    t->Execute(new Row(t.get(), 0, 1, Row::EMPTY));
    t->Undo();
    EXPECT_TRUE(listener.m_log.empty());
    EXPECT_EQ(Snapshot(*t), before);
}

// The undo gives back what was there, not what the setters would make of it.
TEST(TableCommandTest, RowAndColumnOperationsUndoToTheOldState)
{
    using Row = CommandRowOperation;
    using Col = CommandColOperation;
    auto t = MakeTable(3, 3, 1, 1);
    // One cell in row 2 and one in column 3 now differ from their neighbours in the store bit. An
    // undo that gave the whole line one uniform bit would lose that difference, and the snapshot
    // would show it.
    t->GetCell(2, 1).SetAttribute(CCell::ATTR_STORE, false);  // a label inside the data area
    t->GetCell(1, 3).SetAttribute(CCell::ATTR_STORE, false);
    RoundTrip(*t, new Row(t.get(), 2, 1, Row::EMPTY), "设置逻辑行");
    RoundTrip(*t, new Col(t.get(), 3, 1, Col::EMPTY), "设置逻辑列");

    // Sizes of rows and columns hidden from view.
    t->SetShowHiddenRowCol(false);
    t->SetRowHidden(1, true);
    t->SetColHidden(1, true);
    RoundTrip(*t, new Row(t.get(), 1, 200, Row::HEIGHT), "设置行高");
    RoundTrip(*t, new Col(t.get(), 1, 600, Col::WIDTH), "设置列宽");
    // The size commands were undone last, so 200 and 600 must be gone. The sizes are checked as
    // plain numbers too, while the row and column are still hidden from view.
    EXPECT_EQ(t->GetRowHeight(1, 1), 85);
    EXPECT_EQ(t->GetColWidth(1, 1), 270);

    // A float mark on an empty row is a bit of its descriptor all the same.
    RoundTrip(*t, new Row(t.get(), 0, 1, Row::FLOAT_TEMPLATE), "设置浮动模板行");
    // The round trip before this took the mark off again. It is set straight on the descriptor, so
    // that switching it off has something to change and the undo has a bit to restore.
    t->GetRowArray().ElementAt(0).SetAttribute(ZmRC::RC_FLOAT_TEMPL, true);
    RoundTrip(*t, new Row(t.get(), 0, 0, Row::FLOAT_TEMPLATE), "设置浮动模板行");
}

TEST(TableCommandTest, CopyCellTakesAStyleOfThisTablesManager)
{
    auto source = MakeTable(1, 1);
    Properties keys;
    keys.SetString("d", "5");
    CCell& from = source->GetCell(0, 0);
    // The style belongs to the source table's manager, which the target table does not share.
    from.SetStyle(source->GetStyleManager()->NewStyle(nullptr, keys, nullptr));
    from.SetText("3.14159");
    from.SetName("PI");

    auto t = MakeTable(2, 2);
    // The snapshot includes the style pointer, so the undo must also return the cell to the style
    // it had before the copy.
    RoundTrip(*t, new CommandCopyCell(t.get(), 1, 1, from), "拷贝单元格");
    t->Execute(new CommandCopyCell(t.get(), 1, 1, from));
    const CCell& copied = t->GetCell(1, 1);
    EXPECT_EQ(copied.GetText(), "3.14159");
    EXPECT_EQ(copied.GetName(), "PI");
    EXPECT_EQ(copied.GetDecimal(), 5);
    // The look is carried over (five decimals, as above), but through another style object.
    // Sharing the source's pointer would tie this table to a style that another table's manager
    // keeps.
    EXPECT_NE(copied.GetStyle(), from.GetStyle());
    // Finding the very same pointer shows that the copied style is registered with this table's
    // manager.
    EXPECT_EQ(t->GetStyleManager()->Find(copied.GetStyle()), copied.GetStyle());
}

// A layout the program makes sets the same properties with no undo step.
TEST(TableCommandTest, CellPropertiesSetDirectlyLeaveNothingToUndo)
{
    auto t = MakeTable(3, 3);
    Properties keys;
    keys.SetString(CommandCellsProperty::PROP_dataType, "text");
    keys.SetString(CommandCellsProperty::PROP_fieldName, "MC");
    // The rectangle covers rows and columns 0-1. Cell (1, 1) is its last cell and (2, 2) lies just
    // outside, still with the numeric type it started with.
    t->SetCellsProperties(CRect(0, 0, 1, 1), keys);
    EXPECT_TRUE(t->GetCell(1, 1).IsText());
    EXPECT_EQ(t->GetCell(1, 1).GetName(), "MC");
    EXPECT_TRUE(t->GetCell(2, 2).IsNumeric());
    // The table is new and nothing was executed on it, so any undo step here could come only from
    // the direct call.
    EXPECT_FALSE(t->CanUndo());
}

TEST(TableCommandTest, CellPropertiesRestyleARectangle)
{
    auto t = MakeTable(3, 3);
    Properties keys;
    keys.SetString(CommandCellsProperty::PROP_dataType, "text");
    keys.SetString(CommandCellsProperty::PROP_isSum, "true");  // ignored: not numeric after the style
    keys.SetString(CommandCellsProperty::PROP_fieldName, "MC");
    keys.SetString(CommandCellsProperty::PROP_isStore, "false");
    keys.SetString(CommandCellsProperty::PROP_dictItem, "2");
    keys.SetString(CommandCellsProperty::PROP_halign, "center");
    // The sum flag is cleared first, so that finding it clear after the command means the request
    // was ignored. A flag already set would make that check meaningless.
    t->GetCell(0, 0).SetAttribute(CCell::ATTR_SUM, false);
    LOGFONTA font;
    ZelkorTable::CellStyle::GetDefaultLogFont(&font);
    font.lfHeight = 14;

    RoundTrip(*t, new CommandCellsProperty(t.get(), CRect(0, 0, 1, 1), keys, &font), "设置单元格属性");
    RecordingListener listener;
    // The listener joins after the round trip, so its log holds the single execution below and
    // none of the earlier undos and redos.
    t->AddEventListener(&listener);
    t->Execute(new CommandCellsProperty(t.get(), CRect(0, 0, 1, 1), keys, &font));
    const CCell& cell = t->GetCell(1, 1);
    EXPECT_TRUE(cell.IsText());
    EXPECT_EQ(cell.GetHoriAlign(), 1u);
    EXPECT_EQ(cell.GetFont().lfHeight, 14);
    EXPECT_EQ(cell.GetName(), "MC");
    EXPECT_FALSE(cell.IsStore());
    // The dictItem text "2" arrives in the cell as the number 2.
    EXPECT_EQ(cell.GetDisplayType(), 2);
    EXPECT_FALSE(t->GetCell(0, 0).IsSum());
    EXPECT_EQ(t->GetCell(0, 0).GetStyle(), cell.GetStyle());  // one shared style
    EXPECT_TRUE(t->GetCell(2, 2).IsNumeric());                // outside the rectangle
    // Four cells change, but there is one announcement for the whole rectangle.
    EXPECT_EQ(listener.m_log, std::vector<std::string>({"design 4 0 (0,0,1,1)"}));

    // Numeric and summed together set the sum flag.
    Properties sum;
    sum.SetString(CommandCellsProperty::PROP_dataType, "numeric");
    sum.SetString(CommandCellsProperty::PROP_isSum, "true");
    // Cell (0, 0) is text at this point. The sum flag can be set only because the new numeric type
    // counts before isSum is judged. No font is passed this time.
    t->Execute(new CommandCellsProperty(t.get(), CRect(0, 0, 0, 0), sum, nullptr));
    EXPECT_TRUE(t->GetCell(0, 0).IsSum());
}

TEST(TableCommandTest, CellPropertiesKeepEachCellsOwnLook)
{
    // Cells of two looks, interleaved: each keeps its own with the new key.
    auto t = MakeTable(1, 4);
    Properties text;
    text.SetString(CommandCellsProperty::PROP_dataType, "text");
    // Columns 1 and 3 become text while 0 and 2 stay numeric, so the two looks alternate along the
    // row.
    t->Execute(new CommandCellsProperty(t.get(), CRect(1, 0, 1, 0), text, nullptr));
    t->Execute(new CommandCellsProperty(t.get(), CRect(3, 0, 3, 0), text, nullptr));
    Properties centre;
    centre.SetString(CommandCellsProperty::PROP_halign, "center");
    t->Execute(new CommandCellsProperty(t.get(), CRect(0, 0, 3, 0), centre, nullptr));
    for (int col = 0; col < 4; ++col) {
        const CCell& cell = t->GetCell(0, col);
        EXPECT_EQ(cell.GetHoriAlign(), 1u) << col;
        EXPECT_EQ(cell.IsText(), col % 2 == 1) << col;
        // Column 2 must share its style with column 0, and column 3 with column 1. Each look gets
        // one new style although its cells are not adjacent.
        EXPECT_EQ(cell.GetStyle(), t->GetCell(0, col % 2).GetStyle()) << col;
    }
    // The shared key must not melt the two looks into one style.
    EXPECT_NE(t->GetCell(0, 0).GetStyle(), t->GetCell(0, 1).GetStyle());
}

TEST(TableCommandTest, SettingValues)
{
    auto t = MakeTable(1, 2, 1, 0);
    RecordingListener listener;
    t->AddEventListener(&listener);
    // The text is set directly on the cell, so the old value exists without an undo step of its
    // own.
    t->GetCell(1, 0).SetText("1");

    RoundTrip(*t, new CommandSetCellValue(t.get(), 1, 0, "2"), "设置单元格值");
    EXPECT_FALSE(t->GetTableDataModified());  // undo restored the clear flag
    t->Execute(new CommandSetCellValue(t.get(), 1, 0, "2"));
    EXPECT_EQ(t->GetCellValue(1, 0), "2");
    EXPECT_TRUE(t->GetTableDataModified());
    t->Undo();
    EXPECT_FALSE(t->GetTableDataModified());
    EXPECT_EQ(t->GetCellValue(1, 0), "1");
    // The position is written column first, so (0,1) is row 1, column 0. An undo is announced as a
    // change of its own, from the new value back to the old one.
    EXPECT_EQ(listener.m_log.back(), "value (0,1) 2->1");

    // A cell the user may not edit keeps its value; the command still counts.
    listener.m_log.clear();
    t->Execute(new CommandSetCellValue(t.get(), 0, 0, "标题"));
    EXPECT_EQ(t->GetCellValue(0, 0), "");
    // The earlier value commands have all been undone, so the step available here is the refused
    // one.
    EXPECT_TRUE(t->CanUndo());
    t->Undo();
    // Neither the refused execution nor its undo may tell listeners of a change, since the value
    // stayed empty throughout.
    EXPECT_TRUE(listener.m_log.empty());
}

TEST(TableCommandTest, CodeListCellsTakeOnlyCodes)
{
    auto t = MakeTable(1, 1);
    DictionFactoryImpl factory;
    auto* diction = new DictionImpl("HY", "行业");
    diction->AddDictItem("01", "农业");
    // The factory is handed the heap-allocated list, and the test does not delete it.
    factory.AddDiction(diction);
    t->SetDictionFactory(&factory);
    Properties keys;
    keys.SetString(CommandCellsProperty::PROP_dataType, "text");
    keys.SetString(CommandCellsProperty::PROP_inputControl, "2");
    keys.SetString(CommandCellsProperty::PROP_dictionary, "HY");
    t->Execute(new CommandCellsProperty(t.get(), CRect(0, 0, 0, 0), keys, nullptr));
    // Setting the properties left an undo step. It is dropped here so that the CanUndo check below
    // can be met only by the value command.
    t->ClearCommandQueue();
    RecordingListener listener;
    t->AddEventListener(&listener);

    // The list holds just the code 01, so 99 is refused: the value stays empty and the modified
    // flag stays clear.
    t->Execute(new CommandSetCellValue(t.get(), 0, 0, "99"));
    EXPECT_EQ(t->GetCellValue(0, 0), "");
    EXPECT_FALSE(t->GetTableDataModified());
    EXPECT_TRUE(t->CanUndo());  // the undo list still receives the command
    t->Undo();
    EXPECT_TRUE(listener.m_log.empty());

    t->Execute(new CommandSetCellValue(t.get(), 0, 0, "01"));
    EXPECT_EQ(t->GetCellValue(0, 0), "01");
    // The cell keeps the code as its value and shows the item's name.
    EXPECT_EQ(t->GetCellDisplayValue(0, 0), "农业");
}

TEST(TableCommandTest, ValuesOfABoundFloatTable)
{
    auto t = MakeTable(2, 1);
    t->SetFloatTemplateRow(1, true);
    // The pair gives the template row and the number of its float rows. One row under template 1
    // makes row 2 a float row, beyond the two rows of the design.
    FloatModel model(*t, {{1, 1}});
    t->SetTableModel(&model);
    // The value goes to the bound model, and the undo must take it out of there again.
    t->Execute(new CommandSetCellValue(t.get(), 2, 0, "7"));
    EXPECT_EQ(model.GetCellValue(2, 0), "7");
    EXPECT_FALSE(t->GetTableDataModified());  // a float table leaves the flag to its model
    t->Undo();
    EXPECT_EQ(model.GetCellValue(2, 0), "");
}

TEST(TableCommandTest, FloatRowCommands)
{
    auto t = MakeTable(2, 2);
    t->SetFloatTemplateRow(1, true);
    FloatModel model(*t, {{1, 0}});
    t->SetTableModel(&model);
    RecordingListener listener;
    t->AddEventListener(&listener);

    // Inserting two rows under the template; the undo takes both back. The
    // listeners hear the redo as they heard the first execution.
    auto* insert = new CommandInsertFloatRow(t.get(), 1, 2, 1);
    EXPECT_EQ(insert->Name(), "插浮动行");
    t->Execute(insert);
    // The result is the index of the first new row: the rows go in under template row 1, at 2 and
    // 3.
    EXPECT_EQ(insert->GetResult(), 2);
    EXPECT_EQ(t->GetRowCount(), 4);
    t->SetCellValue(2, 0, "x");
    // The focus is put on row 3, which the undo removes. With two rows left it has to move to the
    // last one, row 1, or it would point outside the table.
    t->m_FocusCell = CPoint(0, 3);
    t->Undo();
    EXPECT_EQ(t->GetRowCount(), 2);
    EXPECT_EQ(t->m_FocusCell.y, 1);
    t->Redo();
    EXPECT_EQ(t->GetRowCount(), 4);
    // The undo deletes row by row, each time at index 2: first the row with x, then the empty one
    // that has moved up into its place. An insertion is announced once for both rows.
    EXPECT_EQ(listener.m_log, std::vector<std::string>({"insertRow 2", "deleteFloat 2 2 x|", "deleteFloat 2 2 |",
                                                        "insertRow 2"}));

    // Deleting a float row keeps its values for the undo.
    t->SetCellValue(3, 1, "y");
    listener.m_log.clear();
    auto* remove = new CommandDeleteFloatRow(t.get(), 3, 1);
    EXPECT_EQ(remove->Name(), "删浮动行");
    t->Execute(remove);
    EXPECT_EQ(remove->GetResult(), 3);
    EXPECT_EQ(t->GetRowCount(), 3);
    t->Undo();
    EXPECT_EQ(t->GetRowCount(), 4);
    // The undo must refill the row as well as insert it. That is also why the second deletion in
    // the log below reports the same |y as the first.
    EXPECT_EQ(t->GetCellValue(3, 1), "y");
    t->Redo();
    EXPECT_EQ(t->GetRowCount(), 3);
    t->Undo();
    EXPECT_EQ(listener.m_log, std::vector<std::string>({"deleteFloat 2 3 |y", "insertRow 3", "deleteFloat 2 3 |y",
                                                        "insertRow 3"}));

    // A deletion that failed puts nothing back.
    auto* failed = new CommandDeleteFloatRow(t.get(), 0, 1);
    t->Execute(failed);
    // Row 0 is not a float row, so the deletion fails with -1. The undo must check this, otherwise
    // it would insert a row and the count would be 5.
    EXPECT_EQ(failed->GetResult(), -1);
    t->Undo();
    EXPECT_EQ(t->GetRowCount(), 4);

    // Undoing an insertion on a read-only table does nothing.
    t->Execute(new CommandInsertFloatRow(t.get(), 1, 1, 1));
    // The table turns read-only only after the insertion, so the count is already 4 + 1 = 5 and
    // the refused undo leaves it there.
    t->SetReadOnly(true);
    t->Undo();
    EXPECT_EQ(t->GetRowCount(), 5);
}

// A random run of edits, undone step by step and then redone: every undo
// must give back the table as it was before its command, also where rows and
// columns cut merged areas, and every redo the table as it was after.
TEST(TableCommandTest, RandomEditsUndoAndRedoExactly)
{
    using Row = CommandRowOperation;
    using Col = CommandColOperation;
    // The fixed seed makes a failure repeatable with the same standard library; another library's
    // distribution may draw other numbers.
    std::mt19937 random(7321);
    // Gives 0 to n - 1 and needs n of at least 1, so the loop below relies on the table keeping at
    // least one row and one column.
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    Properties keys;
    keys.SetString(CommandCellsProperty::PROP_dataType, "text");
    keys.SetString(CommandCellsProperty::PROP_fieldName, "F");
    keys.SetString(CommandCellsProperty::PROP_isStore, "true");
    CCell copied;
    copied.SetText("copied");
    copied.SetName("C");

    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        auto t = MakeTable(5, 5, 1, 1);
        // Each cell carries its own starting position as text, so a cell that comes back in the
        // wrong place is noticed.
        for (int r = 0; r < t->GetInnerRowCount(); ++r) {
            for (int c = 0; c < t->GetColumnCount(); ++c)
                t->GetCell(r, c).SetText(Format("%d,%d", r, c));
        }
        // states[0] is the untouched table and states[i] the one after the i-th executed command.
        // The names run parallel, with an empty one for the start.
        std::vector<std::string> states{Snapshot(*t)};
        std::vector<std::string> names{""};
        for (int step = 0; step < 80; ++step) {
            const int rows = t->GetInnerRowCount();
            const int cols = t->GetColumnCount();
            const int row = pick(rows);
            const int col = pick(cols);
            // The area is one to three cells each way, cut off at the grid's edge: with 6 columns,
            // starting at column 5 and drawing 2 gives min(7, 5) = 5.
            const CRect area(col, row, std::min(col + pick(3), cols - 1), std::min(row + pick(3), rows - 1));
            int kind = pick(13);
            // Above 10 rows or columns a deletion is forced, so the random insertions cannot make
            // the grid grow without limit. Rows are dealt with first.
            if (rows > 10)
                kind = 2;
            else if (cols > 10)
                kind = 3;
            Command* command = nullptr;
            switch (kind) {
            // One more than the row count may be drawn, so that a row is also inserted after the
            // last one.
            case 0: command = new CommandInsertRow(t.get(), pick(rows + 1)); break;
            case 1: command = new CommandInsertCol(t.get(), pick(cols + 1)); break;
            case 2: command = new CommandDeleteRow(t.get(), row); break;
            case 3: command = new CommandDeleteCol(t.get(), col); break;
            case 4: command = new CommandCellsSplit(t.get(), area, CommandCellsSplit::MERGE); break;
            case 5: command = new CommandCellsSplit(t.get(), area, CommandCellsSplit::SPLIT); break;
            case 6: command = new Row(t.get(), row, pick(2), Row::EMPTY); break;
            case 7: command = new Col(t.get(), col, pick(2), Col::EMPTY); break;
            case 8: command = new CommandCellsProperty(t.get(), area, keys, nullptr); break;
            // The formatted string is a temporary that lives to the end of this statement, so its
            // pointer is good only while the command is being constructed.
            case 9: command = new CommandSetCellValue(t.get(), row, col, Format("v%d", step).c_str()); break;
            case 10: command = new Row(t.get(), row, pick(2), pick(2) ? Row::HIDE : Row::FLOAT_TEMPLATE); break;
            case 11:
                // A copied cell brings its merge geometry: only a plain cell onto a plain cell.
                if (t->GetCell(row, col).GetCoveredScale() == CSize(1, 1) && t->GetCell(row, col).IsEffective())
                    command = new CommandCopyCell(t.get(), row, col, copied);
                break;
            // Kind 12. The width depends on the step, so two width changes in a run never set the
            // same value and cannot pass for one another.
            default: command = new Col(t.get(), col, 100 + step, Col::WIDTH); break;
            }
            // A copy step whose cell is merged makes no command. Nothing is recorded for it
            // either, or the states would fall out of line with the undo list.
            if (!command)
                continue;
            t->Execute(command);
            // Stops the test at the first broken merge, since every later state would build on it.
            ASSERT_EQ(CheckMerges(*t), "") << "after step " << step << ", " << command->Name();
            states.push_back(Snapshot(*t));
            names.push_back(Format("%s %d %d (%d,%d,%d,%d)", command->Name().c_str(), row, col, area.left, area.top,
                                   area.right, area.bottom));
        }
        for (std::size_t i = states.size() - 1; i > 0; --i) {
            t->Undo();
            // The number printed counts executed commands from 0. It falls behind the loop's step
            // once a copy step has been skipped, so the name is the better guide.
            ASSERT_EQ(Snapshot(*t), states[i - 1]) << "undo of step " << i - 1 << ": " << names[i];
        }
        // As many undos as commands must empty the list, which means each command, even one that
        // changed nothing, made exactly one step and none was dropped from a long run.
        EXPECT_FALSE(t->CanUndo());
        for (std::size_t i = 1; i < states.size(); ++i) {
            t->Redo();
            // The redos start from the fully undone table and go forward, so each one builds on
            // the state the previous redo left.
            ASSERT_EQ(Snapshot(*t), states[i]) << "redo of step " << i - 1 << ": " << names[i];
        }
    }
}

} // namespace
