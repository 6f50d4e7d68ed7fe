// Labels and logical addressing: conversions between column letters, labels
// and logical numbers, cell labels and database field names, the data area,
// formula rows of tables printed in column blocks, and table IDs.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "TableTestSupport.h"

using TableTest::MakeTable;

namespace {

TEST(TableLabelTest, ColumnLetters)
{
    const std::pair<int, const char*> cases[] = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto& [number, letters] : cases) {
        EXPECT_EQ(CTable::ConvertColToColLabel(number), letters);
        EXPECT_EQ(CTable::ConvertColLabelToCol(letters), number);
    }
    EXPECT_EQ(CTable::ConvertColToColLabel(0), "");
    EXPECT_EQ(CTable::ConvertColToColLabel(-3), "");
    EXPECT_EQ(CTable::ConvertColLabelToCol(" ab "), 28);
    EXPECT_EQ(CTable::ConvertColLabelToCol("A1"), -1);
    EXPECT_EQ(CTable::ConvertColLabelToCol(""), -1);
    // So many letters that the number would not fit: no column, no overflow.
    EXPECT_EQ(CTable::ConvertColLabelToCol("ZZZZZZZZZZZZ"), -1);

    EXPECT_EQ(CTable::ConvertRowColToLabel(12, 28), "AB12");
    EXPECT_EQ(CTable::ConvertRowColToLabel(0, 3), "");
}

TEST(TableLabelTest, LabelsToRowAndColumn)
{
    struct Case {
        const char* label;
        bool ok;
        int row;
        int col;
    };
    const Case cases[] = {
        {"ab12", true, 12, 28},
        {"  C5 ", true, 5, 3},
        {"C", true, -1, 3},          // a whole column
        {"#15", true, 15, -1},       // a whole row
        {"15", false, -1, -1},       // digits alone are no label
        {"#0", false, -1, -1},
        {"#", false, -1, -1},
        {"#1#5", false, -1, -1},
        {"A0", false, -1, -1},
        {"1A", false, -1, -1},
        {"A1B", false, -1, -1},
        {"A#1", false, -1, -1},
        {"", false, -1, -1},
        {"   ", false, -1, -1},
        {"A99999999999", false, -1, -1},  // beyond any row number
    };
    for (const Case& c : cases) {
        int row = 7, col = 7;
        EXPECT_EQ(CTable::ConvertLabelToRowCol(c.label, &row, &col), c.ok) << c.label;
        EXPECT_EQ(row, c.row) << c.label;
        EXPECT_EQ(col, c.col) << c.label;
    }
}

TEST(TableLabelTest, TableIds)
{
    std::string message;
    EXPECT_TRUE(CTable::IsValidTableID("T01_A", message));
    EXPECT_EQ(message, "表标识必须：1、必须是字符(A-Z)开始; 2、后跟 (0--9), (A--Z) ,_");
    for (const char* bad : {"t01", "1T", "", "T-1", "T 1"}) {
        message.clear();
        EXPECT_FALSE(CTable::IsValidTableID(bad, message)) << bad;
        EXPECT_FALSE(message.empty());
    }
}

// Two empty head rows and one empty head column, as OnNewTable(rows, cols,
// TRUE) lays a form out.
TEST(TableLabelTest, CellLabelsCountOnlyNonEmptyRowsAndColumns)
{
    auto table = MakeTable(10, 5, 2, 1);
    EXPECT_EQ(table->GetCellLabel(2, 1), "A1");
    EXPECT_EQ(table->GetCellLabel(11, 5), "E10");
    EXPECT_EQ(table->GetCellLabel(0, 3), "");
    EXPECT_EQ(table->GetDataAreaRect(), CRect(1, 2, 5, 11));
    EXPECT_EQ(table->GetMaxDataRow(), 10);
    EXPECT_EQ(table->GetMaxDataCol(), 5);
    EXPECT_EQ(table->LogicRowToPhyRow(1), 3);
    EXPECT_EQ(table->LogicRowToPhyRow(11), -1);
    EXPECT_EQ(table->LogicColToPhyCol(0), -1);
    EXPECT_EQ(table->PhyRowToLogicRow(1), 0);
    EXPECT_EQ(table->PhyColToLogicCol(2), 1);
    EXPECT_THROW(table->PhyRowToLogicRow(13), std::out_of_range);
    EXPECT_THROW(table->PhyColToLogicCol(0), std::out_of_range);

    // A hidden row keeps its number.
    table->SetRowHidden(3, true);
    EXPECT_EQ(table->GetCellLabel(4, 1), "A3");

    // A stored cell of a heading row is addressed by its name.
    CCell& head = table->GetCell(0, 3);
    head.SetAttribute(CCell::ATTR_STORE, true);
    head.SetName("Title");
    EXPECT_EQ(table->GetCellLabel(0, 3), "Title");
}

TEST(TableLabelTest, DatabaseFieldNames)
{
    auto table = MakeTable(3, 3, 2, 1);
    table->GetCell(2, 1).SetName(" qy_dm ");
    EXPECT_EQ(table->GetCellDBFieldName(2, 1), "QY_DM");
    EXPECT_EQ(table->GetCellDBFieldName(3, 2), "B2");
    EXPECT_EQ(table->GetCellDBFieldName(0, 0), "");  // not stored

    // Stored heading cells without a name get a name from their position,
    // different for each and the same on every call.
    table->GetCell(0, 2).SetAttribute(CCell::ATTR_STORE, true);
    table->GetCell(1, 0).SetAttribute(CCell::ATTR_STORE, true);
    EXPECT_EQ(table->GetCellDBFieldName(0, 2), "FLD1_3");
    EXPECT_EQ(table->GetCellDBFieldName(1, 0), "FLD2_1");

    int row = -1, col = -1;
    EXPECT_TRUE(table->GetCellByFieldName("qy_dm", row, col));
    EXPECT_EQ(CPoint(col, row), CPoint(1, 2));
    EXPECT_TRUE(table->GetCellByFieldName("fld2_1", row, col));
    EXPECT_EQ(CPoint(col, row), CPoint(0, 1));
    EXPECT_TRUE(table->GetCellByFieldName("c3", row, col));
    EXPECT_EQ(CPoint(col, row), CPoint(3, 4));
    EXPECT_FALSE(table->GetCellByFieldName("D1", row, col));
    EXPECT_FALSE(table->GetCellByFieldName("C03", row, col));
    EXPECT_FALSE(table->GetCellByFieldName(" C3", row, col));
    // The empty name is the field name of every effective cell not stored.
    EXPECT_TRUE(table->GetCellByFieldName("", row, col));
    EXPECT_EQ(CPoint(col, row), CPoint(0, 0));

    // A covered cell has no field name of its own.
    table->CreateMergedArea(CRect(2, 3, 3, 3));
    EXPECT_EQ(table->GetCellDBFieldName(3, 3), "");
    EXPECT_FALSE(table->GetCellByFieldName("C2", row, col));
}

TEST(TableLabelTest, FormulaRowsRunThroughColumnBlocks)
{
    // Columns 0-1 and 3-4 are two blocks with an empty column between them;
    // each block has 20 non-empty rows below two empty head rows.
    auto table = MakeTable(20, 5, 2, 0);
    table->SetEmptyCol(2);
    CRect area;
    ASSERT_TRUE(table->GetFormulaLogicRowArea(25, area));
    EXPECT_EQ(area, CRect(3, 6, 4, 6));
    ASSERT_TRUE(table->GetFormulaLogicRowArea(1, area));
    EXPECT_EQ(area, CRect(0, 2, 1, 2));
    EXPECT_TRUE(table->GetFormulaLogicRowArea(40, area));
    EXPECT_FALSE(table->GetFormulaLogicRowArea(41, area));
    EXPECT_FALSE(table->GetFormulaLogicRowArea(0, area));
}

TEST(TableLabelTest, BoundTablesNumberFloatRowsAsTheirTemplate)
{
    auto table = MakeTable(3, 2, 1, 0);
    table->SetFloatTemplateRow(2, true);
    TableTest::FloatModel model(*table, {{2, 3}});
    table->SetTableModel(&model);
    // Displayed rows: 0 head, 1, 2 template, 3-5 float rows of 2, 6.
    EXPECT_EQ(table->PhyRowToLogicRow(4), 2);
    EXPECT_EQ(table->GetCellLabel(4, 1), "B2");
    EXPECT_EQ(table->GetCellLabel(6, 0), "A3");
}

} // namespace
