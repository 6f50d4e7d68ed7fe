// The card browser over a stored form: moving and jumping by number and by
// key, the record boxes, 修改/保存, and the forms it cannot show.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <string>

#include <gtest/gtest.h>

#include "asset/common/DlgCardBrowse.h"
#include "asset/commonlib/database/MySqlTableFactory.h"
#include "asset/commonlib/grid/RecordNumEdit.h"
#include "asset/commonlib/tests/DatabaseTestSupport.h"
#include "asset/commonlib/tests/FormTestSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace {

using namespace TessilonFormTest;

// The factory owns the form's table; it is made before the dialog and
// freed after it.
struct CardFactoryHolder {
    explicit CardFactoryHolder(mysqlpp::Connection* connection) : m_factory(connection) {}
    // Mutable because FormFactory is const but hands out a pointer through which the factory can
    // be changed.
    mutable MySqlTableFactory m_factory;
};

// Bases are built in the order listed and destroyed in reverse, so CardFactoryHolder has to stand
// before CDlgCardBrowse. In the other order the form's table would be freed while the dialog still
// exists.
class TestCard : private CardFactoryHolder, public CDlgCardBrowse {
public:
    TestCard(mysqlpp::Connection* connection, const std::string& form)
        : CardFactoryHolder(connection), CDlgCardBrowse(form, "", "order by sbid", 0)
    {
    }
    // The controls are looked up by object name, and a name that does not exist gives null, which
    // the tests use without checking.
    QPushButton* Button(const char* name) const { return findChild<QPushButton*>(name); }
    QToolButton* Move(const char* name) const { return findChild<QToolButton*>(name); }

protected:
    TableFactory* FormFactory() const override { return &m_factory; }
};

void CardTestApp()
{
    // QApplication keeps references to argc and argv for its whole life, so they must be static
    // and not locals of this function.
    static int argc = 1;
    static char name[] = "corvasse_database_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is reused and the new one
    // is left alive for later tests.
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

class CardBrowseTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        // No widget can be made without the application, so it comes before everything else.
        CardTestApp();
        DatabaseTest::SetUp();
        Run("CREATE TABLE Table_TEMPLATE (Name VARCHAR(1100) CHARACTER SET gbk PRIMARY KEY, Templ LONGTEXT) "
            "ENGINE=InnoDB");
        Run("CREATE TABLE equip_main (sbid VARCHAR(20) PRIMARY KEY, sbmc VARCHAR(100) CHARACTER SET gbk) "
            "ENGINE=InnoDB");
        std::string rows;
        // The keys are padded to SB01 to SB12 so that their text order equals their number order;
        // unpadded, SB10 would sort before SB2. The names are not padded, so record 2 is name2.
        for (int i = 1; i <= 12; ++i)
            rows += std::string(rows.empty() ? "" : ",") + "('SB" + (i < 10 ? "0" : "") + std::to_string(i) +
                    "', 'name" + std::to_string(i) + "')";
        Run("INSERT INTO equip_main VALUES " + rows);
        StoreForm("设备浏览", "select * from equip_main");
    }

    // Builds a form of two rows, with labels in column 0 and the bound fields in column 1, so the
    // tests read the name at cell (1, 1). The statements travel as properties of the table. Name
    // is the primary key, so "replace" overwrites a form stored earlier under the same name.
    void StoreForm(const char* name, const char* sql)
    {
        auto table = MakeFormTable("T1", 2, 2);
        table->GetCell(0, 0).SetText("编号");
        table->GetCell(1, 0).SetText("名称");
        BindField(*table, 0, 1, "sbid");
        BindField(*table, 1, 1, "sbmc");
        Properties form;
        form.SetString("Sql", sql);
        form.SetString("SqlCount", "select count(*) from equip_main");
        // With SB03 as the value this becomes ('SB03' = '' or sbid = 'SB03') and leaves one
        // record; with an empty value the first half is true for all records.
        form.SetString("Condition", "('${sbid}' = '' or sbid = '${sbid}')");
        form.SetString("UniqueKey", "sbid");
        form.SetString("SqlUpdate", "update equip_main set sbmc = '${SBMC}' where sbid = '${SBID}'");
        table->SetProperties(form);
        mysqlpp::Query query = Manager()->GetConnection()->query();
        // The quote manipulator quotes and escapes the item that follows it, so it has to be
        // repeated for each value.
        query << "replace into Table_TEMPLATE values (" << mysqlpp::quote << std::string(name) << ", "
              << mysqlpp::quote << BookBase64({table.get()}, nullptr, nullptr) << ")";
        ASSERT_NO_THROW(query.exec());
    }

    // Init only hands over the connection and query values; a test still has to call OnInitDialog
    // or DoModal before it looks at the boxes.
    std::unique_ptr<TestCard> OpenCard(const char* form = "设备浏览")
    {
        auto card = std::make_unique<TestCard>(Manager()->GetConnection(), form);
        Properties query;
        query.SetString("sbid", "");
        card->Init(nullptr, Manager()->GetConnection(), nullptr, query);
        return card;
    }

    static std::string Text(QLineEdit* box) { return box->text().toStdString(); }

    // The test framework builds a new fixture for each test, so every test starts with an empty
    // list of messages.
    RecordingMessageSink messages;
};

TEST_F(CardBrowseTest, MovesAndJumpsByNumber)
{
    auto card = OpenCard();
    ASSERT_TRUE(card->OnInitDialog());
    EXPECT_EQ(Text(card->GetNumberBox()), "1/12");
    EXPECT_EQ(Text(card->GetKeyBox()), "SB01");
    EXPECT_FALSE(card->Move("230")->isEnabled());
    EXPECT_TRUE(card->Move("223")->isEnabled());
    QTest::mouseClick(card->Move("223"), Qt::LeftButton);
    EXPECT_EQ(Text(card->GetNumberBox()), "2/12");
    EXPECT_EQ(card->GetTable()->GetCellValue(1, 1), "name2");
    QTest::mouseClick(card->Move("231"), Qt::LeftButton);
    EXPECT_EQ(Text(card->GetNumberBox()), "12/12");
    EXPECT_FALSE(card->Move("223")->isEnabled());

    // The part before the slash counts and is brought into 1 to 12: "7/120" gives 7, "0" gives 1
    // and "20" gives 12. The two long numbers exceed a 32-bit int and must still end at the last
    // record. "abc" is tried while record 12 is shown, so its 1/12 proves a move to the first
    // record and not merely an ignored input.
    const struct {
        const char* typed;
        const char* shown;
    } jumps[] = {{"7/120", "7/12"}, {"0", "1/12"},      {"-3", "1/12"},  {"99999999999", "12/12"},
                 {"abc", "1/12"},   {"1/", "1/12"},     {"/5", "1/12"},  {"20", "12/12"},
                 {" 3 ", "3/12"},   {"9999999999", "12/12"}};
    for (const auto& jump : jumps) {
        card->GetNumberBox()->setText(QString::fromUtf8(jump.typed));
        QTest::keyClick(card->GetNumberBox(), Qt::Key_Return);
        EXPECT_EQ(Text(card->GetNumberBox()), jump.shown) << jump.typed;
    }
    // None of the odd inputs above may bring up a message; only the blank one below does.
    EXPECT_TRUE(messages.Messages().empty());
    card->GetNumberBox()->setText("  ");
    card->OnRecordNum();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"输入不能为空"});
}

TEST_F(CardBrowseTest, KeysNarrowTheRecordsOrCloseTheCard)
{
    auto card = OpenCard();
    ASSERT_TRUE(card->OnInitDialog());
    card->GetKeyBox()->setText("SB03");
    QTest::keyClick(card->GetKeyBox(), Qt::Key_Return);
    EXPECT_EQ(Text(card->GetNumberBox()), "1/1");
    EXPECT_EQ(card->GetTable()->GetCellValue(1, 1), "name3");
    EXPECT_TRUE(messages.Messages().empty());

    // Each key must be taken as plain text: one holds a quote mark, one is a LIKE wildcard, and
    // one is longer than the 20 characters of the column. A key without a record closes the card,
    // so each gets a card of its own.
    for (const std::string& key : {std::string("a'b"), std::string("%"), std::string(200, 'x')}) {
        messages.Clear();
        auto other = OpenCard();
        ASSERT_TRUE(other->OnInitDialog());
        // A dialog's result starts as 0, which equals QDialog::Rejected. Without the -1 the check
        // below would pass even if the card had never closed.
        other->setResult(-1);
        other->GetKeyBox()->setText(QString::fromStdString(key));
        other->OnRecordKey();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"查询错误"}) << key;
        EXPECT_EQ(other->result(), QDialog::Rejected) << key;
    }
    EXPECT_EQ(Scalar("select count(*) from equip_main"), "12") << "no key changed the statement";
}

TEST_F(CardBrowseTest, SaveIsEnabledByAChangeUntilSaved)
{
    auto card = OpenCard();
    ASSERT_TRUE(card->OnInitDialog());
    EXPECT_TRUE(card->Button("193")->isEnabled());
    EXPECT_FALSE(card->Button("194")->isEnabled());
    EXPECT_FALSE(card->Button("192")->isVisible());
    EXPECT_FALSE(card->IsModified()) << "filling the card is no change";
    QTest::mouseClick(card->Button("193"), Qt::LeftButton);
    EXPECT_FALSE(card->GetTable()->IsReadOnly());

    card->GetTable()->SetCellValue(1, 1, "新名称");
    // The event is fired by hand with the old and new text, standing in for an edit by the user,
    // so that the card learns of the change.
    card->GetTable()->FireEventCellValueChanged(CPoint(1, 1), "name1", "新名称");
    EXPECT_TRUE(card->Button("194")->isEnabled());
    QTest::mouseClick(card->Button("194"), Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"修改保存成功"});
    EXPECT_FALSE(card->Button("194")->isEnabled());
    // Read back from the database, which shows that the update reached the right record and not
    // only the cell.
    EXPECT_EQ(Scalar("select sbmc from equip_main where sbid = 'SB01'"), "新名称");
}

TEST_F(CardBrowseTest, FormsWithoutRecordsOrTablesShowNoRecord)
{
    auto missing = OpenCard("没有的表单");
    // DoModal has to return at once here, because nothing in the test would close an open dialog.
    EXPECT_EQ(missing->DoModal(), QDialog::Rejected);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"系统加载参数错误"});

    messages.Clear();
    Run("DELETE FROM equip_main");
    auto empty = OpenCard();
    ASSERT_TRUE(empty->OnInitDialog());
    EXPECT_EQ(Text(empty->GetNumberBox()), "0/0");
    EXPECT_FALSE(empty->GetNumberBox()->isEnabled());
    EXPECT_FALSE(empty->GetKeyBox()->isEnabled());
    for (const char* name : {"230", "226", "223", "231"})
        EXPECT_FALSE(empty->Move(name)->isEnabled()) << name;
    EXPECT_FALSE(empty->Button("193")->isEnabled());
    EXPECT_FALSE(empty->Button("194")->isEnabled());
    // Called directly, since a disabled button passes on no clicks. With no record each call must
    // change nothing and show no message.
    empty->OnMoveNext();
    empty->OnMoveLast();
    empty->OnModify();
    empty->OnSave();
    empty->GetNumberBox()->setText("3");
    empty->OnRecordNum();
    EXPECT_EQ(Text(empty->GetNumberBox()), "0/0");
    EXPECT_TRUE(messages.Messages().empty());

    // A statement the server refuses shows its own text.
    StoreForm("坏表单", "select nosuch from equip_main");
    // The table was emptied above. With this row the count statement finds one record, so the 0/0
    // below comes from the refused select and not from an empty table.
    Run("INSERT INTO equip_main VALUES ('SB01', 'a')");
    auto broken = OpenCard("坏表单");
    ASSERT_TRUE(broken->OnInitDialog());
    // An ASSERT, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("nosuch"), std::string::npos) << messages.Texts()[0];
    EXPECT_EQ(Text(broken->GetNumberBox()), "0/0");
}

}  // namespace
