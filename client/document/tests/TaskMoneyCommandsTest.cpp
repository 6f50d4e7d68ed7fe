// The money unit of data entry: the combo's choice (119) and the
// conversion dialog (61453) with the decimals of the money cells.

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "client/document/tests/TaskCommandsSupport.h"
#include "common/config/Config.h"

using DocTest::CommandTask;

namespace {

// The demo's figures take no part in the money conversion; T01's do here.
void MakeMoneyCells(CTable* table)
{
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 2; ++c)
            table->GetCell(r, c).SetAttribute(CCell::ATTR_CONVERT, true);
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(TaskMoneyCommands, ConversionStoresTheDecimalsAndSetsEveryMoneyCell)
{
    const struct {
        bool ok;
        int decimals, unit;
        const char* stored;   // "currency.decimalnum" afterwards, "" absent
        int cellDecimals;     // T01's 货币资金 期末数
        int comboIndex;
        double shown;         // 110000's 货币资金 in the unit shown afterwards
    } cases[] = {
        {false, 4, 1000, "", 2, 0, 100},
        // The setting is absent: 2 is still stored, the cells are set.
        {true, 2, 1000, "2", 2, 1, 0.1},
        {true, 3, 1, "3", 3, 0, 100},
    };
    for (const auto& c : cases) {
        CommandTask task;
        task.host.moneyIndex = 0;
        MakeMoneyCells(task.doc.FindTable("T01"));
        task.Show("110000");
        int offeredDecimals = -1, offeredUnit = -1;
        task.host.precisionDialog = [&](int& decimals, int& unit, int base) {
            offeredDecimals = decimals;
            offeredUnit = unit;
            EXPECT_EQ(base, 1);
            decimals = c.decimals;
            unit = c.unit;
            return c.ok;
        };
        const int captionDecimals = task.doc.FindTable("T01")->GetCell(0, 2).GetDecimal();
        ASSERT_TRUE(task.Run(61453));
        EXPECT_EQ(offeredDecimals, 2);
        EXPECT_EQ(offeredUnit, 1);
        Config* config = task.doc.GetConfig();
        EXPECT_EQ(config->GetString("currency.decimalnum", ""), c.stored) << c.decimals;
        CTable* t01 = task.doc.FindTable("T01");
        EXPECT_EQ(t01->GetCell(1, 2).GetDecimal(), c.cellDecimals) << c.decimals;
        EXPECT_EQ(task.host.moneyIndex, c.comboIndex);
        EXPECT_DOUBLE_EQ(std::stod(t01->GetCellValue(1, 2)), c.shown) << c.decimals;
        // A caption is no money cell.
        EXPECT_EQ(t01->GetCell(0, 2).GetDecimal(), captionDecimals);
        if (c.ok) {
            EXPECT_NE(FileText(config->GetFileName()).find(std::string("currency.decimalnum=") + c.stored),
                      std::string::npos);
        }
    }
}

TEST(TaskMoneyCommands, AChosenUnitKeepsEditsMadeInTheStoredUnit)
{
    CommandTask task;
    task.host.moneyIndex = 0;
    MakeMoneyCells(task.doc.FindTable("T01"));
    task.Show("110000");
    CTable* t01 = task.doc.FindTable("T01");
    ASSERT_GE(t01->SetCellValue(1, 2, "111"), 0);
    t01->SetTableDataModified(true);

    // The combo shows 千元 when its choice reaches the document.
    task.host.moneyIndex = 1;
    ASSERT_TRUE(task.Run(119));
    EXPECT_EQ(task.host.moneyIndex, 1);
    // Shown with the cell's two decimals.
    EXPECT_DOUBLE_EQ(std::stod(t01->GetCellValue(1, 2)), 0.11);
    EXPECT_FALSE(t01->GetTableDataModified());

    task.host.moneyIndex = 0;
    ASSERT_TRUE(task.Run(119));
    EXPECT_DOUBLE_EQ(std::stod(t01->GetCellValue(1, 2)), 111);

    // The stored unit chosen again: the edit is not lost by the reload.
    ASSERT_GE(t01->SetCellValue(1, 2, "222"), 0);
    t01->SetTableDataModified(true);
    ASSERT_TRUE(task.Run(119));
    EXPECT_DOUBLE_EQ(std::stod(t01->GetCellValue(1, 2)), 222);
    EXPECT_EQ(task.Figure("110000"), 222);
}

TEST(TaskMoneyCommands, FiguresShownInAnotherUnitAreNeverStored)
{
    CommandTask task;
    task.host.moneyIndex = 1;
    MakeMoneyCells(task.doc.FindTable("T01"));
    ASSERT_TRUE(task.Run(119));
    task.Show("110000");
    CTable* t01 = task.doc.FindTable("T01");
    EXPECT_DOUBLE_EQ(std::stod(t01->GetCellValue(1, 2)), 0.1);
    // A calculation marks the tables modified while they show 千元.
    t01->SetTableDataModified(true);
    task.host.moneyIndex = 2;
    ASSERT_TRUE(task.Run(119));
    task.host.moneyIndex = 0;
    ASSERT_TRUE(task.Run(119));
    EXPECT_EQ(task.Figure("110000"), 100);
}
