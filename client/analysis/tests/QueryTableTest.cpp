// The query table's commands, each by execute, undo and redo, comparing the
// two lists and the table; and the checks of the table info dialog.

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "client/analysis/results/QueryDoc.h"
#include "client/analysis/quickquery/QueryTable.h"
#include "client/analysis/quickquery/QueryTableCommands.h"
#include "client/analysis/results/QueryTableInfo.h"
#include "client/analysis/quickquery/QuickProperties.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/StyleManager.h"

namespace {

using Quarne::CQueryTable;
using Quarne::QuickProperties;

// What a check compares: the labels of both lists, the column count and the
// marks of the cells ("d" dimension, "m" measure, "." none) of rows 0 and 1.
struct Shape {
    std::vector<std::string> first, second;
    int columns;
    std::string marks;
    bool operator==(const Shape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shape& s)
{
    out << "[";
    for (auto& l : s.first)
        out << l << " ";
    out << "| ";
    for (auto& l : s.second)
        out << l << " ";
    return out << "] cols " << s.columns << " " << s.marks;
}

Shape ShapeOf(CQueryTable& table)
{
    Shape s;
    for (QuickProperties* item : table.GetFirstRowItems())
        s.first.push_back(item->GetString("label", ""));
    for (QuickProperties* item : table.GetSecondRowItems())
        s.second.push_back(item->GetString("label", ""));
    s.columns = table.GetColumnCount();
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < table.GetColumnCount(); ++c) {
            const CCell& cell = table.GetCell(r, c);
            s.marks += cell.GetAttribute(CQueryTable::kDimensionBit) ? 'd'
                       : cell.GetAttribute(CQueryTable::kMeasureBit) ? 'm'
                                                                      : '.';
        }
        s.marks += r == 0 ? "/" : "";
    }
    return s;
}

// A table of two rows with the given labels (a leading "*" makes a
// dimension node) and as many columns as the longer list.
std::unique_ptr<CQueryTable> MakeQueryTable(const std::vector<const char*>& first,
                                            const std::vector<const char*>& second)
{
    auto table = std::make_unique<CQueryTable>();
    const int columns = static_cast<int>(std::max(first.size(), second.size()));
    table->OnNewTable(2, std::max(columns, 1), 0, 0);
    table->CreateRefTable();
    auto add = [](std::vector<QuickProperties*>& list, const char* label) {
        const bool dimension = label[0] == '*';
        list.push_back(new QuickProperties(label + (dimension ? 1 : 0), dimension ? 1 : 0));
    };
    for (const char* label : first)
        add(table->GetFirstRowItems(), label);
    for (const char* label : second)
        add(table->GetSecondRowItems(), label);
    table->RefreshRows();
    return table;
}

// Runs the command through the table and checks it by execute, undo and redo.
void CheckCommand(CQueryTable& table, ZelkorTable::Command* command, const Shape& after)
{
    const Shape before = ShapeOf(table);
    table.Execute(command);
    EXPECT_EQ(ShapeOf(table), after) << command->Name();
    table.Undo();
    EXPECT_EQ(ShapeOf(table), before) << "undo";
    table.Redo();
    EXPECT_EQ(ShapeOf(table), after) << "redo";
}

TEST(QueryTableCommands, SetIntoAFullRowAddsAColumnThatUndoRemoves)
{
    auto table = MakeQueryTable({"*地区"}, {"收入", "支出"});
    CheckCommand(*table, new Quarne::CommandSetCell(table.get(), 0, new QuickProperties("*x", 1)),
                 {{"地区"}, {"*x", "收入", "支出"}, 3, "dmm/dmm"});
    // Past the end of a full row: appended in a new column, which undo takes away.
    auto full = MakeQueryTable({"*地区"}, {"收入"});
    CheckCommand(*full, new Quarne::CommandSetCell(full.get(), 1, new QuickProperties("支出", 0)),
                 {{"地区"}, {"收入", "支出"}, 2, "dm/mm"});
    // Past the end with room: appended, no column.
    auto roomy = MakeQueryTable({"a", "b", "c"}, {"x"});
    CheckCommand(*roomy, new Quarne::CommandSetCell(roomy.get(), 7, new QuickProperties("y", 0)),
                 {{"a", "b", "c"}, {"x", "y"}, 3, "mmm/mmm"});
}

TEST(QueryTableCommands, TheHeldItemBelongsToTheCommand)
{
    auto table = MakeQueryTable({"a"}, {"x"});
    Quarne::CommandSetCell set(table.get(), 0, new QuickProperties("new", 0));
    EXPECT_NE(set.GetHeldItem(), nullptr);
    set.Execute();
    EXPECT_EQ(set.GetHeldItem(), nullptr);
    set.Unexecute();
    ASSERT_NE(set.GetHeldItem(), nullptr) << "undo leaves the item with the command";
    EXPECT_EQ(set.GetHeldItem()->GetString("label", ""), "new");
    // Destroyed without undo the delete frees its item; after undo the table
    // keeps it (the sanitizer sees either fault).
    {
        Quarne::CommandDeleteCell del(table.get(), 1, 0);
        del.Execute();
        EXPECT_NE(del.GetHeldItem(), nullptr);
    }
    {
        Quarne::CommandDeleteCell del(table.get(), 0, 0);
        del.Execute();
        del.Unexecute();
        EXPECT_EQ(del.GetHeldItem(), nullptr);
    }
    EXPECT_EQ(ShapeOf(*table), (Shape{{"a"}, {}, 1, "m/m"}));
}

TEST(QueryTableCommands, DeleteThenUndoRestoresItemAndColumn)
{
    auto table = MakeQueryTable({"a", "b"}, {"x", "*y", "z"});
    CheckCommand(*table, new Quarne::CommandDeleteCell(table.get(), 1, 1), {{"a", "b"}, {"x", "z"}, 2, "mm/mm"});
    auto keep = MakeQueryTable({"a", "b", "c"}, {"x", "y"});
    CheckCommand(*keep, new Quarne::CommandDeleteCell(keep.get(), 1, 0), {{"a", "b", "c"}, {"y"}, 3, "mmm/mmm"});
}

TEST(QueryTableCommands, SwapsMoveOneItemWithinItsRow)
{
    const struct {
        int source, target;
        std::vector<std::string> expected;
    } cases[] = {
        {0, 2, {"b", "a", "c", "d"}},  // onto a later entry: before it, at 1
        {0, 3, {"b", "c", "d", "a"}},  // onto the last entry: appended
        {3, 1, {"a", "d", "b", "c"}},  // onto an earlier entry: at its place
        {2, 9, {"a", "b", "d", "c"}},
    };
    for (const auto& c : cases) {
        auto table = MakeQueryTable({"a", "b", "c", "d"}, {});
        CheckCommand(*table, new Quarne::CommandSwapCells(table.get(), c.source, c.target, 0),
                     {c.expected, {}, 4, "mmmm/mmmm"});
    }
}

TEST(QueryTableCommands, MovesBetweenRowsKeepTheColumnsToTheLongerList)
{
    // The only item of the longer row to the other row, which becomes the
    // longer one: the column count stays.
    auto same = MakeQueryTable({"a", "b"}, {"x"});
    CheckCommand(*same, new Quarne::CommandMoveCell(same.get(), 0, 0, 0), {{"b"}, {"a", "x"}, 2, "mm/mm"});
    // Both lists end shorter than the columns: one column goes.
    auto shrink = MakeQueryTable({"a", "b"}, {"x", "y"});
    shrink->AppendColumn();
    shrink->RefreshRows();
    CheckCommand(*shrink, new Quarne::CommandMoveCell(shrink.get(), 1, 0, 9),
                 {{"a", "b", "x"}, {"y"}, 3, "mmm/mmm"});
    auto grow = MakeQueryTable({"a", "b"}, {"x", "*y"});
    CheckCommand(*grow, new Quarne::CommandMoveCell(grow.get(), 1, 1, 1), {{"a", "y", "b"}, {"x"}, 3, "mdm/mmm"});
}

TEST(QueryTableCells, LabelsShowInRowsZeroAndOneOnly)
{
    auto table = MakeQueryTable({"a"}, {"x", "y"});
    table->InsertRow(2);
    table->CreateRefTable();
    table->SetCellValue(2, 0, "below");
    EXPECT_EQ(table->GetCellValue(0, 0), "a");
    EXPECT_EQ(table->GetCellValue(1, 1), "y");
    EXPECT_EQ(table->GetCellValue(0, 1), "") << "past the list: the emptied cell";
    EXPECT_EQ(table->GetCellValue(2, 0), "");
    EXPECT_TRUE(table->GetCell(0, 1).GetAttribute(CQueryTable::kMeasureBit));
    EXPECT_EQ(table->GetTableID(), "__QT");
    EXPECT_EQ(table->GetTableName(), "QueryTable");
}

struct TwoTables : Quarne::CQueryDoc {
    TwoTables()
    {
        m_tables.push_back(new CTable(new ZelkorTable::StyleManager(), "T1", "one"));
        m_tables.push_back(new CTable(new ZelkorTable::StyleManager(), "T2", "two"));
    }
};

TEST(QueryTableInfo, RefusesEmptyTextsAndAnIdOfAnotherTable)
{
    TwoTables doc;
    const struct {
        const char *name, *id, *message;
    } cases[] = {
        {"", "T9", "表名称不能为空，请填写!"},
        {"名", "", "表ID不能为空，请填写!"},
        {"名", " T2 ", "有相同的表ID，请重新填写!"},
        {"名", "T1", nullptr},  // the current table's own ID
        {"名", "T3", nullptr},
    };
    for (const auto& c : cases) {
        Quarne::CQueryTableInfo dialog;
        dialog.SetDocument(&doc);
        dialog.GetSafeHwnd()->findChild<QLineEdit*>(QStringLiteral("1525"))->setText(QString::fromUtf8(c.name));
        dialog.GetSafeHwnd()->findChild<QLineEdit*>(QStringLiteral("1526"))->setText(QString::fromUtf8(c.id));
        RecordingMessageSink sink;
        EXPECT_EQ(dialog.OnOK(), c.message == nullptr) << c.id;
        if (c.message) {
            ASSERT_EQ(sink.Messages().size(), 1u);
            EXPECT_EQ(sink.Messages()[0].text, c.message);
            EXPECT_EQ(sink.Messages()[0].type & MB_ICONMASK, MB_ICONERROR);
        } else {
            EXPECT_TRUE(sink.Texts().empty());
            EXPECT_EQ(dialog.m_strTableName, c.name);
        }
    }
}

}  // namespace
