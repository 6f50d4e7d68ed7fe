// The table print data sources: what a fixed table and the float rows of a
// float table give as records, and how both behave off their records.

#include <gtest/gtest.h>

#include "print/FixTablePrintDataSource.h"
#include "print/FloatTablePrintDataSource.h"
#include "table/Cell.h"
#include "table/tests/TableTestSupport.h"

using Pelandro::FixTablePrintDataSource;
using Pelandro::FloatTablePrintDataSource;

namespace {

// Rows 0-3 design rows, the float template at physical row 4 with three
// float rows (displayed 5, 6, 7) whose column 1 holds "r1" … "r3".
struct FloatForm {
    std::unique_ptr<CTable> table = TableTest::MakeTable(6, 2);
    std::unique_ptr<TableTest::FloatModel> model;

    FloatForm()
    {
        table->GetCell(4, 1).SetName("SBBH");
        table->SetFloatTemplateRow(4, true);
        model = std::make_unique<TableTest::FloatModel>(*table, std::map<int, int>{{4, 3}});
        table->SetTableModel(model.get());
        for (int i = 1; i <= 3; ++i)
            model->SetCellValue(4 + i, 1, ("r" + std::to_string(i)).c_str());
    }
};

}  // namespace

TEST(PrintDataSource, FixedTableIsOneRecordThatMovesIgnore)
{
    auto table = TableTest::MakeTable(2, 2);
    table->GetCell(1, 1).SetName("SBBH");
    table->SetCellValue(1, 1, "SB0001");
    FixTablePrintDataSource source(table.get());
    for (int move = 0; move < 3; ++move) {
        EXPECT_EQ(source.GetCount(), 1);
        EXPECT_EQ(source.GetCurIndex(), 0);
        EXPECT_FALSE(source.IsBof());
        EXPECT_FALSE(source.IsEof());
        EXPECT_EQ(source.GetValue("sbbh"), "SB0001");  // any case
        EXPECT_EQ(source.GetValue("NOSUCH"), "");
        source.MoveNext();
        source.MoveTo(7);
    }
    FixTablePrintDataSource none(nullptr);
    EXPECT_EQ(none.GetValue("SBBH"), "");
}

TEST(PrintDataSource, FloatRowsAreRecordsAfterInit)
{
    FloatForm form;
    FloatTablePrintDataSource source(form.table.get());
    // Not counted yet: no record at all.
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_TRUE(source.IsEof());
    EXPECT_FALSE(source.IsBof());
    EXPECT_EQ(source.GetValue("SBBH"), "");

    source.Init();
    EXPECT_EQ(source.GetCount(), 3);
    EXPECT_EQ(source.GetFloatTemplRow(), 4);
    source.MoveFirst();
    EXPECT_TRUE(source.IsBof());
    EXPECT_EQ(source.GetValue("sbbh"), "r1");
    source.MoveNext();
    source.MoveNext();
    EXPECT_EQ(source.GetValue("SBBH"), "r3");
    EXPECT_FALSE(source.IsEof());
    source.MoveNext();
    EXPECT_TRUE(source.IsEof());
    source.MoveLast();
    EXPECT_EQ(source.GetValue("SBBH"), "r3");
    EXPECT_EQ(source.GetValue("UNKNOWN"), "");

    // A copy shares the table and keeps the position.
    FloatTablePrintDataSource copy(source);
    EXPECT_EQ(copy.GetCurIndex(), 2);
    EXPECT_EQ(copy.GetValue("SBBH"), "r3");
}

TEST(PrintDataSource, FloatIndexOutsideTheRowsReadsNothing)
{
    FloatForm form;
    // A design row below the float rows holds a value that a move past the
    // end must never read.
    form.model->SetCellValue(8, 1, "below");
    FloatTablePrintDataSource source(form.table.get());
    source.Init();
    for (int index : {-1, 3, 4, 99999, -5}) {
        source.MoveTo(index);
        EXPECT_TRUE(source.IsEof()) << index;
        EXPECT_EQ(source.GetValue("SBBH"), "") << index;
    }
    source.MoveTo(0);
    source.MovePrev();
    EXPECT_TRUE(source.IsEof());
    EXPECT_EQ(source.GetValue("SBBH"), "");
}

TEST(PrintDataSource, InitLeavesTablesWithoutFloatRecordsEmpty)
{
    // No float table, a float table without a model, no table at all.
    auto plain = TableTest::MakeTable(3, 2);
    FloatForm unbound;
    unbound.table->SetTableModel(nullptr);
    for (CTable* table : {plain.get(), unbound.table.get(), static_cast<CTable*>(nullptr)}) {
        FloatTablePrintDataSource source(table);
        source.Init();
        EXPECT_EQ(source.GetCount(), 0);
        EXPECT_TRUE(source.IsEof());
    }
}
