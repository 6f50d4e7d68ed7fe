// The base model's row arithmetic and editability, and the listener that
// marks changed forms.

#include <gtest/gtest.h>

#include "asset/commonlib/database/TableChangeListener.h"
#include "asset/commonlib/database/TableModelBase.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/TableEvent.h"

namespace {

std::unique_ptr<CTable> MakeBaseTable(int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    table->OnNewTable(rows, cols, 0, 0);
    return table;
}

// Three records shown after the template row, as a derived model's Load
// presents them.
class ThreeRecordModel : public TableModelBase {
public:
    // Counts from the table's own rows each time, so a repeated call does not add up: Present(3)
    // on 6 rows gives 9 however often it runs.
    void Present(int records) { m_nRowCount = m_pTable->GetInnerRowCount() + records; }
    bool IsFloatRow(int row) const override
    {
        // With the template at row 2 and three records these are rows 3 to 5. Before Present the
        // float row count is 0 and no row qualifies.
        return row > m_nFloatTemplRow && row <= m_nFloatTemplRow + GetFloatRowCount(-7);
    }
};

struct TableModelBaseTest : ::testing::Test {
    // The table is declared before the model and so is destroyed after it; a test that attaches
    // the model has to detach it before it ends.
    std::unique_ptr<CTable> table = MakeBaseTable(6, 2);
    ThreeRecordModel model;
    void SetUp() override
    {
        table->SetFloatTemplateRow(2, true);
        table->GetCell(2, 0).SetText("x");
        // Binding comes last because it looks up the template row, which must be set by then.
        model.SetTable(table.get());
    }
};

TEST_F(TableModelBaseTest, BindingPresentsTheTableOwnRowsAndFindsTheTemplateRow)
{
    EXPECT_EQ(model.GetRowCount(), 6);
    EXPECT_EQ(model.GetFloatRowCount(0), 0);
    // Starting at -1 shows that the call sets both results, as neither expected value is -1.
    int phy = -1, index = -1;
    model.FloatRowToPhyRow(4, phy, index);
    EXPECT_EQ(phy, 4);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(model.GetCellValue(2, 0), "x");
}

TEST_F(TableModelBaseTest, RecordsMapOntoTheTemplateRowAndLaterRowsShiftBack)
{
    model.Present(3);
    ASSERT_EQ(model.GetRowCount(), 9);
    struct Case {
        int row, phy, index;
    };
    // Record rows all map to template row 2 and count from 1, so row 5 is record 5 - 2 = 3. Later
    // rows lose the three records: row 6 is the design's row 3, and row 8 is row 5. Index 0 means
    // the design's own row, the template included.
    for (const Case& c : {Case{1, 1, 0}, Case{2, 2, 0}, Case{3, 2, 1}, Case{5, 2, 3}, Case{6, 3, 0},
                          Case{8, 5, 0}}) {
        int phy = -1, index = -1;
        model.FloatRowToPhyRow(c.row, phy, index);
        EXPECT_EQ(phy, c.phy) << "row " << c.row;
        EXPECT_EQ(index, c.index) << "row " << c.row;
    }
    // A float row shows nothing of the template's own text.
    EXPECT_EQ(model.GetCellValue(4, 0), "");
    EXPECT_EQ(model.GetCellValue(2, 0), "x");
}

TEST(TableModelBaseAlone, WithoutTemplateRowEveryRowIsItsOwn)
{
    auto table = MakeBaseTable(3, 1);
    TableModelBase model;
    // A model without a table reports one row; binding replaces that with the table's count.
    EXPECT_EQ(model.GetRowCount(), 1);
    model.SetTable(table.get());
    for (int row = 0; row < 3; ++row) {
        int phy = -1, index = -1;
        model.FloatRowToPhyRow(row, phy, index);
        EXPECT_EQ(phy, row);
        EXPECT_EQ(index, 0);
    }
    EXPECT_FALSE(model.IsFloatRow(1));
    Variant value(std::string("v"));
    EXPECT_EQ(model.SetCellValue(0, 0, value), 0);
}

TEST_F(TableModelBaseTest, OnlyEffectiveStoredCellsWithoutLocksAreEditable)
{
    for (int col = 0; col < 2; ++col)
        table->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, true);
    table->GetCell(1, 0).SetAttribute(CCell::ATTR_STORE, false);
    table->SetTableModel(&model);
    EXPECT_TRUE(model.IsCellEditable(0, 0));
    EXPECT_FALSE(model.IsCellEditable(1, 0)) << "not a stored cell";

    // Each lock is tried alone: this one is cleared before read-only is set, and the run attribute
    // is tried on (0, 1), because (0, 0) stays read-only.
    table->GetCell(0, 0).SetAttribute(0x10000, true);
    EXPECT_FALSE(model.IsCellEditable(0, 0)) << "sequence-number cell";
    table->GetCell(0, 0).SetAttribute(0x10000, false);
    table->GetCell(0, 0).SetAttribute(CCell::ATTR_READONLY, true);
    EXPECT_FALSE(model.IsCellEditable(0, 0)) << "read-only cell";
    table->GetCell(0, 1).SetRunAttribute(4, true);
    EXPECT_FALSE(model.IsCellEditable(0, 1)) << "no-edit run attribute";

    table->GetCell(0, 1).SetRunAttribute(4, false);
    // The cell is editable again, so the refusal that follows can only come from the model's own
    // flag.
    EXPECT_TRUE(model.IsCellEditable(0, 1));
    model.SetReadOnly(true);
    EXPECT_FALSE(model.IsCellEditable(0, 1)) << "read-only model";
    table->SetTableModel(nullptr);
}

TEST(TableChangeListenerMarks, DesignChangesButNotValueChanges)
{
    auto table = MakeBaseTable(2, 2);
    TableChangeListener listener;
    table->AddEventListener(&listener);
    // Building the table may have set the mark, so it is cleared before the events are fired.
    table->SetTableDataModified(false);
    table->FireEventCellValueChanged(CPoint(0, 0), "a", "b");
    std::vector<std::string> values;
    table->FireEventDeleteFloatRow(0, 1, values);
    EXPECT_FALSE(table->GetTableDataModified());

    table->FireEventMiscTableDesign(4);
    EXPECT_TRUE(table->GetTableDataModified());
    table->SetTableDataModified(false);
    // An actual edit, with no event fired by hand, sets the mark too.
    table->InsertCol(1);
    EXPECT_TRUE(table->GetTableDataModified());
}

}  // namespace
