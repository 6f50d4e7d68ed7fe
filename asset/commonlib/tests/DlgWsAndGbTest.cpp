// The code correspondence dialog over the fixture's server.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "FormTestSupport.h"
#include "asset/commonlib/database/ui/DlgWsAndGb.h"
#include "platform/ui/MessageSink.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"

namespace {

using namespace TessilonFormTest;

class CorrespondenceDialogTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Run("CREATE TABLE Table_TEMPLATE (Name VARCHAR(1100) CHARACTER SET gbk PRIMARY KEY, Templ LONGTEXT) "
            "ENGINE=InnoDB");
        Run("CREATE TABLE weisheng_gb (ID INT AUTO_INCREMENT PRIMARY KEY, gbdm VARCHAR(20) CHARACTER SET gbk "
            "UNIQUE, gbmc VARCHAR(40) CHARACTER SET gbk) ENGINE=InnoDB");
        Run("INSERT INTO weisheng_gb (gbdm, gbmc) VALUES ('156', '中国')");
        // Headings and the float template row: gbdm (dictionary "10"), gbmc.
        auto form = MakeFormTable("T1", 2, 2);
        form->GetCell(0, 0).SetText("国标代码");
        form->GetCell(0, 1).SetText("国别");
        for (int col = 0; col < 2; ++col)
            form->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
        form->SetFloatTemplateRow(1, true);
        BindField(*form, 1, 0, "gbdm");
        BindField(*form, 1, 1, "gbmc");
        form->GetCell(1, 0).SetDictName("10");
        formBase64 = BookBase64({form.get()}, nullptr, nullptr);
        auto* countries = new ZelkorTable::DictionImpl("10", "国别");
        countries->AddDictItem("840", "美国");
        countries->AddDictItem("156", "中国");
        dictionaries.AddDiction(countries);
    }

    void StoreForm()
    {
        mysqlpp::Query insert = Manager()->GetConnection()->query();
        insert << "insert into Table_TEMPLATE values ('国别_卫生部', " << mysqlpp::quote << formBase64 << ")";
        ASSERT_NO_THROW(insert.exec());
    }

    std::string formBase64;
    ZelkorTable::DictionFactoryImpl dictionaries;
};

TEST_F(CorrespondenceDialogTest, ACodeFillsItsMeaningAndSavesOnlyOnSuccess)
{
    // The process keeps table factory 0: the missing form first, while no
    // other test of this run has read it (a form that failed is not kept).
    Run("DELETE FROM Table_TEMPLATE");
    {
        RecordingMessageSink sink;
        Tessilon::CDlgWsAndGb missing;
        EXPECT_FALSE(missing.OnInitDialog());
        EXPECT_EQ(std::vector<std::string>{"获取参数失败!"}, sink.Texts());
    }
    StoreForm();

    RecordingMessageSink sink;
    Tessilon::CDlgWsAndGb dlg;
    dlg.m_pDictionFactory = &dictionaries;
    ASSERT_TRUE(dlg.OnInitDialog());
    CTable* table = dlg.GetTable();
    ASSERT_NE(nullptr, table);
    const int first = table->GetRowCount() - 1;  // the one record, after the template row
    ASSERT_EQ("156", table->GetCellValue(first, 0));

    dlg.OnOK();  // a row for the new code
    ASSERT_EQ(first + 2, table->GetRowCount());
    const int added = first + 1;
    EXPECT_EQ(added, table->m_FocusCell.y);
    // As the grid's editing does: the value, then the table's notice.
    table->SetCellValue(added, 0, "840");
    table->FireEventCellValueChanged(CPoint(0, added), "", "840");
    EXPECT_EQ("美国", table->GetCellValue(added, 1));
    table->SetCellValue(added, 1, "美利坚");  // the meaning column looks nothing up
    table->FireEventCellValueChanged(CPoint(1, added), "美国", "美利坚");
    EXPECT_EQ("美利坚", table->GetCellValue(added, 1));
    EXPECT_TRUE(dlg.IsModified());
    dlg.OnBnClickedSave();
    EXPECT_EQ(std::vector<std::string>{"保存成功!"}, sink.Texts());
    EXPECT_FALSE(dlg.IsModified());
    EXPECT_EQ("美利坚", Scalar("select gbmc from weisheng_gb where gbdm = '840'"));

    // A duplicate code: the saving fails, no success message, still modified.
    dlg.OnOK();
    table->SetCellValue(added + 1, 0, "156");
    table->FireEventCellValueChanged(CPoint(0, added + 1), "", "156");
    dlg.OnBnClickedSave();
    const std::vector<std::string> texts = sink.Texts();
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), "保存成功!"));
    EXPECT_TRUE(dlg.IsModified());

    // Deleting from the heading row is refused.
    sink.Answer(IDYES);
    table->m_SelectedRange = CRect(0, 0, 1, 1);
    dlg.OnBnClickedDelete();
    EXPECT_EQ("选择的行中有非数据区，请重新选择!", sink.Texts().back());
}

}  // namespace
