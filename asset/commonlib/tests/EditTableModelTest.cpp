// One MySQL table edited as the float rows of a form.

#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "FormTestSupport.h"
#include "asset/commonlib/database/EditTableModel.h"
#include "platform/ui/MessageSink.h"

namespace {

using namespace TessilonFormTest;

// The form has headings in row 0, the float template in row 1 and a footer in row 2. Records
// unfold below the template, so the first one is table row 2 and the footer moves down with their
// number. Float row counts are asked for by the template's row, here 1.
class CorrespondenceEditTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Run("CREATE TABLE weisheng_gb (ID INT AUTO_INCREMENT PRIMARY KEY, gbdm VARCHAR(20) CHARACTER SET gbk "
            "UNIQUE, wsdm VARCHAR(20) CHARACTER SET gbk) ENGINE=InnoDB");
        // Headings, the float template row, a footer.
        table = MakeFormTable("T1", 3, 2);
        table->GetCell(0, 0).SetText("国标代码");
        table->SetFloatTemplateRow(1, true);
        BindField(*table, 1, 0, "gbdm");
        BindField(*table, 1, 1, "wsdm");
        // The new style is derived from the cell's own and adds the width that limits text in the
        // wsdm column.
        Properties width;
        width.SetString("b", "5");
        CCell& cell = table->GetCell(1, 1);
        cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), width, nullptr));
        table->GetCell(2, 0).SetText("合计");
        for (int col = 0; col < 2; ++col) {
            table->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
            table->GetCell(2, col).SetAttribute(CCell::ATTR_STORE, false);
        }
        model.Init(table.get(), "weisheng_gb", nullptr);
        table->SetTableModel(&model);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, the model before the table. Detaching it here
        // keeps the table from pointing to a model that is gone.
        table->SetTableModel(nullptr);
        DatabaseTest::TearDown();
    }

    std::unique_ptr<CTable> table;
    CEditTableModel model;
};

TEST_F(CorrespondenceEditTest, EmptyTableGetsOneBlankRowThatSavesAsARecord)
{
    ASSERT_TRUE(model.Load(""));
    // Headings, template, one blank record and footer make 4 rows, so the footer is now row 3.
    EXPECT_EQ(model.GetRowCount(), 4);
    EXPECT_EQ(table->GetCellValue(2, 0), "");
    EXPECT_EQ(table->GetCellValue(0, 0), "国标代码");
    EXPECT_EQ(table->GetCellValue(3, 0), "合计");
    EXPECT_FALSE(model.IsCellEditable(0, 0));
    EXPECT_TRUE(model.IsCellEditable(3, 1));

    model.SetCellValue(2, 0, "A1");
    // The four characters take 8 GBK bytes. The limit of 5 falls inside the third, so the first
    // two stay, 4 bytes.
    model.SetCellValue(2, 1, "设备名称");
    EXPECT_EQ(table->GetCellValue(2, 1), "设备") << "cut to 5 GBK bytes, no half character";
    Variant number(7);
    model.SetCellValue(2, 0, number);
    EXPECT_EQ(table->GetCellValue(2, 0), "A1") << "a value that is no text is ignored";
    ASSERT_TRUE(model.Save(""));
    EXPECT_EQ(Scalar("select concat(gbdm, '/', wsdm) from weisheng_gb"), "A1/设备");

    // The entry got its id: another save updates the same record.
    model.SetCellValue(2, 1, "W");
    ASSERT_TRUE(model.Save(""));
    EXPECT_EQ(Scalar("select count(*) from weisheng_gb"), "1");
    EXPECT_EQ(Scalar("select wsdm from weisheng_gb"), "W");
}

TEST_F(CorrespondenceEditTest, BlankRowBeforeRecordsShiftsNothing)
{
    Run("insert into weisheng_gb (gbdm, wsdm) values ('A', 'a'), ('B', 'b'), ('C', 'NULL'), ('D', NULL)");
    // The argument is SQL that ends the query. The order is fixed because the checks below address
    // records by row: A to D are rows 2 to 5.
    ASSERT_TRUE(model.Load("order by ID"));
    ASSERT_EQ(model.GetFloatRowCount(1), 4);
    EXPECT_EQ(table->GetCellValue(4, 1), "") << "the text NULL";
    EXPECT_EQ(table->GetCellValue(5, 1), "") << "SQL NULL";

    EXPECT_EQ(table->InsertFloatRow(2, 1, 0), 2);
    EXPECT_EQ(model.GetFloatRowCount(1), 5);
    EXPECT_EQ(table->GetCellValue(2, 0), "");
    EXPECT_EQ(table->GetCellValue(3, 0), "A");
    // The blank row pushed A from row 2 to row 3, so this edit has to reach A's record and not
    // B's, which was at row 3 before.
    model.SetCellValue(3, 1, "x");
    ASSERT_TRUE(model.Save(""));
    // group_concat leaves out a row whose joined text is NULL, so without ifnull D would vanish
    // from the result. C and D both look blank in the form, yet saving keeps them distinct.
    EXPECT_EQ(Scalar("select group_concat(gbdm, '=', ifnull(wsdm, '-') order by ID) from weisheng_gb"),
              "A=x,B=b,C=NULL,D=-");
    EXPECT_EQ(Scalar("select count(*) from weisheng_gb"), "4") << "the untouched blank row is not saved";
}

TEST_F(CorrespondenceEditTest, DeletingTheOnlyRecordLeavesABlankRow)
{
    Run("insert into weisheng_gb (gbdm, wsdm) values ('A', 'a')");
    ASSERT_TRUE(model.Load(""));
    EXPECT_EQ(model.DeleteFloatRow(1, 1), -1) << "the template row is no record";
    // The record leaves the database at once, without a call to Save.
    EXPECT_EQ(model.DeleteFloatRow(2, 1), 2);
    EXPECT_EQ(Scalar("select count(*) from weisheng_gb"), "0");
    EXPECT_EQ(model.GetFloatRowCount(1), 1);
    EXPECT_EQ(table->GetCellValue(2, 0), "");
}

TEST_F(CorrespondenceEditTest, DuplicateKeyStopsTheSavingOnce)
{
    Run("insert into weisheng_gb (gbdm, wsdm) values ('A', 'a'), ('B', 'b'), ('C', 'c')");
    ASSERT_TRUE(model.Load("order by ID"));
    model.SetCellValue(2, 1, "a2");
    model.SetCellValue(3, 0, "A");  // the key of the first
    model.SetCellValue(4, 1, "c2");
    RecordingMessageSink messages;
    // A's change is written before B's new key collides with A. That stops the saving but does not
    // undo it, so a2 stays and C keeps its old value.
    EXPECT_FALSE(model.Save(""));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Duplicate"), std::string::npos) << messages.Texts()[0];
    EXPECT_EQ(Scalar("select group_concat(wsdm order by ID) from weisheng_gb"), "a2,b,c");
}

TEST_F(CorrespondenceEditTest, QueriesThatFailLoadNothing)
{
    CEditTableModel missing;
    missing.Init(table.get(), "no_such_table`; drop table weisheng_gb; --", nullptr);
    EXPECT_FALSE(missing.Load(""));
    // A failed load gives no rows at all, while an empty table that loads gets one blank row.
    EXPECT_EQ(missing.GetFloatRowCount(1), 0);
    EXPECT_EQ(Scalar("select count(*) from weisheng_gb"), "0") << "the table is still there";

    EXPECT_FALSE(model.Load("where nosuch = 1"));
    EXPECT_EQ(model.GetFloatRowCount(1), 0);
}

}  // namespace
