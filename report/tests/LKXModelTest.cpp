/*
 * Tests a float-table model that inserts computed sum rows above the stored detail rows, grouped
 * by the upper codes of a dictionary. LkxTask prepares the table, the dictionary and the
 * properties that select the classification columns; OpenUnit then stores two rows, binds the
 * model to the table's database and loads the unit. Tests change rows through the model, or store
 * more and load again, and compare the visible rows in the text form made by Rows. Records must be
 * stored before Load, as AddRow writes to the database without telling the model.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/model/DBFFloatTableLKXModel.h"
#include "report/tests/UnitTaskSupport.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"

using ReportTest::UnitTask;

namespace {

// T1 with two classification regions: templates at logical rows 3 and 4,
// codes in column 1 (dictionary KM: levels 2, 4, 6), names in column 2,
// amounts in column 3; the unit A00001 holds 010101 = 10 and 010102 = 5 in
// the first region.
struct LkxTask : UnitTask {
    ZelkorTable::DictionFactoryImpl dictions;
    DBFFloatTableLKXModel model;

    LkxTask()
    {
        t1->SetFloatTemplateRow(3, true);
        // Physical rows 2 and 3 are the logical rows 3 and 4 used in the property keys below. The
        // columns there count from 1 as well: "lkx.float.3.col" = 1 is physical column 0.
        for (int r : {2, 3}) {
            ReportTest::SetCellStyle(*t1, r, 0, {{"a", "text"}, {"b", "6"}, {"l", "2"}});
            t1->GetCell(r, 0).SetDictName("KM");
            ReportTest::SetCellStyle(*t1, r, 1, {{"a", "text"}, {"b", "40"}});
            ReportTest::SetCellStyle(*t1, r, 2, {{"d", "2"}});
        }
        auto* km = new ZelkorTable::DictionImpl("KM", "科目");
        km->SetLength(6);
        // The levels are the code lengths that matter, the rest being filled with zeros: 010101
        // belongs to 010100 (four digits) and to 010000 (two digits).
        km->SetLevels({2, 4, 6});
        for (const char* code : {"010000", "010100", "010101", "010102", "010200", "010201"})
            km->AddDictItem(code, (std::string("项") + code).c_str());
        dictions.AddDiction(km);
        t1->SetDictionFactory(&dictions);
        Properties properties;
        properties.SetString("lkx.float.3.col", "1");
        properties.SetString("lkx.float.3.col.name", "1");
        // The second region names no column for the item names; the first one fills column 2 with
        // them.
        properties.SetString("lkx.float.4.col", "1");
        t1->SetProperties(properties);
    }

    void OpenUnit()
    {
        Open();
        AddUnit("A00001", "甲");
        AddRow(2, 1, "010101", 10);
        AddRow(2, 2, "010102", 5);
        model.Init(t1.get(), db->GetTableDatabase(t1.get(), &period), nullptr, Properties());
        t1->SetTableModel(&model);
        model.Load("A00001");
    }

    void AddRow(int region, int n, const char* code, double amount)
    {
        MnDatabase* file = db->GetTableDatabase(t1.get(), &period)->GetDatabase(region);
        const std::string suffix = region == 2 ? "3" : "4";
        // A failing ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(file->AddRecord("", "A00001"));
        // The key is the unit code followed by the row number in nine digits, as in
        // "A00001000000001", so keys sort in number order.
        file->SetKeyFields("A00001" + Format("%09d", n));
        // Field names join the column letter and the logical template row: region 2 uses A3 and
        // C3, region 3 uses A4 and C4.
        file->SetFieldValue(file->GetFieldOrderFromName("A" + suffix), code);
        file->SetFieldValue(file->GetFieldOrderFromName("C" + suffix), amount);
        ASSERT_TRUE(file->Update());
    }

    // The first region's rows as "code amount" with "Σ" before a sum row.
    std::vector<std::string> Rows(int templateRow = 2)
    {
        std::vector<std::string> rows;
        // The region's rows start just below its template. The position is asked from the model
        // because rows shown further up shift it; for template row 2 the first one is row 3.
        const int first = model.OriPhyRowToFloatRow(templateRow) + 1;
        for (int r = first; r < first + model.GetFloatRowCount(templateRow); ++r)
            rows.push_back((model.GetRowProperty(r, "isLKX") == "true" ? "Σ" : "") + model.GetCellValue(r, 0) + " "
                           + model.GetCellValue(r, 2));
        return rows;
    }
};

}  // namespace

TEST(LKXModel, LoadingPutsASumRowAboveTheRowsOfEachUpperCode)
{
    LkxTask task;
    task.OpenUnit();
    // Sums appear with six decimals, while detail rows follow the column style's two decimals,
    // which also tells the two kinds apart in these lists.
    EXPECT_EQ(task.Rows(), (std::vector<std::string>{"Σ010000 15.000000", "Σ010100 15.000000", "010101 10.00",
                                                      "010102 5.00"}));
    EXPECT_EQ(task.model.GetRowProperty(3, "lks.level"), "1");
    EXPECT_EQ(task.model.GetRowProperty(4, "lks.level"), "2");
    EXPECT_EQ(task.model.GetRowProperty(5, "isLKX"), "");
    EXPECT_EQ(task.model.GetRowProperty(5, "lks.level"), "");
    EXPECT_EQ(task.model.GetCellValue(3, 1), "项010000");
    EXPECT_FALSE(task.model.IsCellEditable(3, 2));
    EXPECT_TRUE(task.model.IsCellEditable(6, 2));
    EXPECT_EQ(task.model.GetLKXCol(2), 0);
    EXPECT_EQ(task.model.GetLKXCol(1), -1);
}

TEST(LKXModel, AmountAndCodeEditsKeepTheSumsCurrent)
{
    LkxTask task;
    task.OpenUnit();
    // The return value is the row's position after the edit, here unchanged.
    EXPECT_EQ(task.model.SetCellValue(6, 2, "7"), 6);
    EXPECT_EQ(task.Rows(), (std::vector<std::string>{"Σ010000 17.000000", "Σ010100 17.000000", "010101 10.00",
                                                      "010102 7.00"}));
    EXPECT_EQ(task.model.SetCellValue(6, 2, "5"), 6);

    // The new code gets its sum row, and the row moves below it.
    EXPECT_EQ(task.model.SetCellValue(6, 0, "010201"), 7);
    EXPECT_EQ(task.Rows(), (std::vector<std::string>{"Σ010000 15.000000", "Σ010100 10.000000", "010101 10.00",
                                                      "Σ010200 5.000000", "010201 5.00"}));
    task.model.PurgeLKX(2);
    EXPECT_EQ(task.Rows().size(), 5u);  // 010100 still feeds from 010101

    // Deleting 010101 takes its amount off and drops the sum nobody needs.
    EXPECT_EQ(task.model.DeleteFloatRow(5, 1), 5);
    EXPECT_EQ(task.Rows(), (std::vector<std::string>{"Σ010000 5.000000", "Σ010200 5.000000", "010201 5.00"}));
    // Loading builds the sums from scratch; equal rows show that the sums adjusted step by step
    // have not drifted.
    task.model.Load("A00001");
    EXPECT_EQ(task.Rows(), (std::vector<std::string>{"Σ010000 5.000000", "Σ010200 5.000000", "010201 5.00"}));
}

TEST(LKXModel, DeletingARowKeepsASumAnotherRowStillNeeds)
{
    LkxTask task;
    task.OpenUnit();
    // Taking 10 off leaves 5 in both sums. Row 010102 still lies below 010100, so that sum stays,
    // unlike in the test above.
    EXPECT_EQ(task.model.DeleteFloatRow(5, 1), 5);
    EXPECT_EQ(task.Rows(), (std::vector<std::string>{"Σ010000 5.000000", "Σ010100 5.000000", "010102 5.00"}));
    // Sum rows are never deleted themselves.
    EXPECT_EQ(task.model.DeleteFloatRow(3, 1), 3);
    EXPECT_EQ(task.Rows().size(), 3u);
}

TEST(LKXModel, ImportFlagShowsOnlyTheStoredRowsInNumberOrder)
{
    LkxTask task;
    task.OpenUnit();
    // This row is stored directly under an upper code. It appears as a detail row beneath the sum
    // of the same code and counts towards it: 10 + 5 + 1 = 16.
    task.AddRow(2, 3, "010100", 1);
    task.model.Load("A00001");
    EXPECT_EQ(task.Rows(), (std::vector<std::string>{"Σ010000 16.000000", "Σ010100 16.000000", "010100 1.00",
                                                      "010101 10.00", "010102 5.00"}));
    task.model.SetImportFlag(1);
    // Row number 3 comes last here although its code is the lowest; with sums shown, the rows are
    // ordered by code.
    EXPECT_EQ(task.Rows(), (std::vector<std::string>{"010101 10.00", "010102 5.00", "010100 1.00"}));
    task.model.SetImportFlag(0);
    EXPECT_EQ(task.Rows().size(), 5u);
    EXPECT_EQ(task.Rows()[0], "Σ010000 16.000000");
}

TEST(LKXModel, TwoRegionsUsingOneCodeKeepSeparateSums)
{
    // Written out without OpenUnit because both regions need their rows before the single Load.
    LkxTask task;
    task.Open();
    task.AddUnit("A00001", "甲");
    task.AddRow(2, 1, "010101", 10);
    task.AddRow(3, 1, "010101", 3);
    task.model.Init(task.t1.get(), task.db->GetTableDatabase(task.t1.get(), &task.period), nullptr, Properties());
    task.t1->SetTableModel(&task.model);
    task.model.Load("A00001");
    EXPECT_EQ(task.Rows(2), (std::vector<std::string>{"Σ010000 10.000000", "Σ010100 10.000000", "010101 10.00"}));
    EXPECT_EQ(task.Rows(3), (std::vector<std::string>{"Σ010000 3.000000", "Σ010100 3.000000", "010101 3.00"}));
}
