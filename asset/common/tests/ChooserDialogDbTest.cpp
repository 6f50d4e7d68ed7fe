// The chooser and the revoke dialog over a stored form: the title counts
// the ticks, Cancel leaves the caller's keys, the revoke runs its statement
// once with the previous month's date, and refuses what it cannot date.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset/common/DlgChoose.h"
#include "asset/common/DlgUndo.h"
#include "asset/commonlib/database/ChooseTableModel.h"
#include "asset/commonlib/database/ICloseAccountDate.h"
#include "asset/commonlib/database/MySqlTableFactory.h"
#include "asset/commonlib/tests/DatabaseTestSupport.h"
#include "asset/commonlib/tests/FormTestSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace {

using namespace TessilonFormTest;

// Stands in for the accounting month with fixed answers. Only the start date is a public field, so
// a test can move the month between two clicks while the dialog keeps its pointer to the same
// object.
class MonthDates : public ICloseAccountDate {
public:
    std::string start = "2005-01-15";
    int GetType() override { return 0; }
    int GetStatus() override { return 1; }
    std::string GetAccountMonth() override { return "200501"; }
    std::string GetStartDate() override { return start; }
    std::string GetEndDate() override { return "2005-02-14"; }
    bool CanUndo() override { return false; }
    bool CloseAccount() override { return false; }
    bool SetAccountDate(const COleDateTime&, int) override { return false; }
    bool CanSetAccountDate() override { return false; }
    bool Undo() override { return false; }
};

// The dialogs read the forms through a factory of the test's database. The
// factory owns the form's table, so it is a base made before the dialog and
// freed after it, as the program's factories outlive their dialogs.
struct FactoryHolder {
    explicit FactoryHolder(mysqlpp::Connection* connection) : m_factory(connection) {}
    // Mutable because FormFactory is const but has to hand out a pointer through which the factory
    // can be changed.
    mutable MySqlTableFactory m_factory;
};

// Puts the real dialog class on top of the holder, so the tests run the dialog's own code and
// replace only its source of forms. The holder must stay first in the base list: bases are built
// in that order and destroyed in reverse.
template <class Dialog>
class OnFactory : private FactoryHolder, public Dialog {
public:
    OnFactory(mysqlpp::Connection* connection, ICloseAccountDate* dates)
        : FactoryHolder(connection), Dialog(connection, nullptr, nullptr, dates)
    {
    }

protected:
    // A call made from inside the Dialog constructor would not reach this override, since the
    // derived part does not exist yet at that point.
    TableFactory* FormFactory() const override { return &m_factory; }
};

// Widgets need a QApplication, and a process may have only one, so an existing one is kept. The
// new one is never deleted and serves the tests that follow.
void ChooserTestApp()
{
    // Static because QApplication keeps referring to argc and argv for as long as it lives; plain
    // locals would dangle after the return.
    static int argc = 1;
    static char name[] = "corvasse_database_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

class ChooserDialogTest : public TessilonDbTest::DatabaseTest {
protected:
    // The base SetUp has to come before the first Run, which needs its database.
    void SetUp() override
    {
        ChooserTestApp();
        DatabaseTest::SetUp();
        // At two bytes a character in GBK the key takes up to 2200 bytes, within InnoDB's limit of
        // 3072. A three-byte character set would need 3300 and the table could not be created.
        Run("CREATE TABLE Table_TEMPLATE (Name VARCHAR(1100) CHARACTER SET gbk PRIMARY KEY, Templ LONGTEXT) "
            "ENGINE=InnoDB");
        Run("CREATE TABLE equip_bf (id INT, sbid VARCHAR(20), bfrq DATE) ENGINE=InnoDB");
        // The dates lie on, after and before 2004-12-15, the day the revoke test computes, so the
        // statement's >= is tried at its boundary. The third number contains a quote, doubled here
        // for SQL.
        Run("INSERT INTO equip_bf VALUES (1, 'SB0001', '2004-12-15'), (2, 'SB0003', '2004-12-20'), "
            "(3, 'O''B', '2004-12-01')");
    }

    // Builds a form with headings in row 0 and bound fields in row 1, and stores it as a base64
    // book. The name is the primary key, so each name can be stored once per test. A failed
    // assertion in here ends only this helper, not the calling test.
    void StoreForm(const char* name, const char* sqlSave)
    {
        auto table = MakeFormTable("T1", 3, 3);
        table->GetCell(0, 0).SetText("选择");
        table->GetCell(0, 1).SetText("编号");
        table->GetCell(0, 2).SetText("所选设备");
        // Row 1 is the pattern for the records. Without such a row InitTable refuses the form.
        table->SetFloatTemplateRow(1, true);
        BindField(*table, 1, 0, "tick");
        BindField(*table, 1, 1, "sbid");
        BindField(*table, 1, 2, "bfrq");
        Properties form;
        form.SetString("Sql", "select * from equip_bf order by sbid");
        form.SetString("SqlSave", sqlSave);
        table->SetProperties(form);
        mysqlpp::Query query = Manager()->GetConnection()->query();
        query << "insert into Table_TEMPLATE values (" << mysqlpp::quote << std::string(name) << ", "
              << mysqlpp::quote << BookBase64({table.get()}, nullptr, nullptr) << ")";
        ASSERT_NO_THROW(query.exec());
    }

    // The dialogs hold pointers to the dates and the settings. As fixture members these outlive
    // the dialogs, which are locals of the test bodies.
    MonthDates dates;
    RecordingMessageSink messages;
    Properties chooserSettings;
};

TEST_F(ChooserDialogTest, TitleCountsAllTicksAndCancelKeepsTheCallersSet)
{
    StoreForm("选择", "");
    chooserSettings.SetString("id", "sbid");
    chooserSettings.SetString("caption", "选择设备");
    chooserSettings.SetString("OK", "选好了");
    // Ticks all three stored records from the start, hence the 3 in the first title.
    chooserSettings.SetBool("selall", true);
    OnFactory<CDlgChoose> dialog(Manager()->GetConnection(), &dates);
    std::set<std::string> chosen{"before"};
    dialog.m_pSelectedIDs = &chosen;
    ASSERT_TRUE(dialog.InitTable("选择", &chooserSettings));
    EXPECT_FALSE(dialog.GetTable()->CanUndo()) << "the tick column is the form's set-up, no step of the user's";
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    // The title follows the ticks at every tick of a 100 ms timer.
    ASSERT_TRUE(dialog.GetTimer()->isActive());
    EXPECT_EQ(dialog.GetTimer()->interval(), 100);
    // Calling the handler directly updates the title without waiting for the timer.
    dialog.OnTimer();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "选择设备－－共选择3条");
    EXPECT_EQ(dialog.findChild<QPushButton*>("1")->text().toStdString(), "选好了");
    std::vector<std::string> offered;
    for (const auto& [col, header] : CDlgChoose::OfferedColumns(*dialog.GetTable()))
        offered.push_back(header);
    // Neither the tick column nor the one headed 所选设备 is offered, which leaves one of three.
    EXPECT_EQ(offered, std::vector<std::string>{"编号"});
    // All three rows are ticked before this action, and none is afterwards.
    dialog.findChild<QAction*>("32927")->trigger();
    dialog.OnTimer();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "选择设备－－共选择0条");
    // Buttons are found by their Windows command number as object name: 1 is OK and 2 is Cancel.
    dialog.findChild<QPushButton*>("2")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(chosen, std::set<std::string>{"before"});
}

TEST_F(ChooserDialogTest, MissingOrFixedFormsAreRefused)
{
    OnFactory<CDlgChoose> dialog(Manager()->GetConnection(), &dates);
    EXPECT_FALSE(dialog.InitTable("没有", nullptr));
    // After a refused InitTable the dialog must not open either.
    EXPECT_FALSE(dialog.OnInitDialog());

    // A form without a float template row has no place for the records.
    auto fixed = MakeFormTable("T1", 2, 2);
    BindField(*fixed, 1, 1, "sbid");
    mysqlpp::Query query = Manager()->GetConnection()->query();
    query << "insert into Table_TEMPLATE values ('固定', " << mysqlpp::quote << BookBase64({fixed.get()}, nullptr, nullptr)
          << ")";
    ASSERT_NO_THROW(query.exec());
    EXPECT_FALSE(dialog.InitTable("固定", nullptr));
    EXPECT_FALSE(dialog.OnInitDialog());
    // Both refusals are told only through the return values; the user sees no message.
    EXPECT_TRUE(messages.Texts().empty());
}

// With an empty SqlSave the question is still asked and a yes still closes the dialog as accepted,
// but no record changes and no success is announced.
TEST_F(ChooserDialogTest, RevokeWithoutStatementOnlyCloses)
{
    StoreForm("撤销报废", "");
    chooserSettings.SetString("id", "id");
    OnFactory<CDlgUndo> dialog(Manager()->GetConnection(), &dates);
    std::set<std::string> chosen;
    dialog.m_pSelectedIDs = &chosen;
    ASSERT_TRUE(dialog.InitTable("撤销报废", &chooserSettings));
    dialog.GetModel()->SelectAll();
    // The answer has to be set before the click, because the question is asked while click() is
    // still running.
    messages.Answer(IDYES);
    dialog.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"请问您确定进行撤销操作吗？"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Scalar("select count(*) from equip_bf"), "3");
}

TEST_F(ChooserDialogTest, RevokeRunsOnceWithThePreviousMonth)
{
    // With all rows ticked, ${id} covers 1, 2 and 3, and ${date} becomes 2004-12-15, one month
    // before the start date. Records 1 and 2 are deleted, while record 3 of 2004-12-01 stays.
    StoreForm("撤销报废", "delete from equip_bf where id in (${id}) and bfrq >= '${date}'");
    chooserSettings.SetString("id", "id");
    OnFactory<CDlgUndo> dialog(Manager()->GetConnection(), &dates);
    std::set<std::string> chosen;
    dialog.m_pSelectedIDs = &chosen;
    ASSERT_TRUE(dialog.InitTable("撤销报废", &chooserSettings));
    ASSERT_TRUE(dialog.OnInitDialog());

    messages.Answer(IDYES);
    // Nothing is ticked yet. The confirmation comes before the check for a selection, so both
    // messages appear in that order, and the dialog is not accepted.
    dialog.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"请问您确定进行撤销操作吗？", "请至少选择一项"}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    messages.Clear();
    dialog.GetModel()->SelectAll();
    // One month back would be 31 February. The dialog refuses such a date rather than moving it to
    // the month's last day.
    dates.start = "2005-03-31";
    messages.Answer(IDYES);
    dialog.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(messages.Texts().back(), "无法计算撤销日期：财务月开始日期为2005-03-31");
    EXPECT_EQ(Scalar("select count(*) from equip_bf"), "3") << "nothing ran";

    messages.Clear();
    // The same dialog works again after two refusals. It reads the start date at each click, so
    // the change takes effect without a new dialog.
    dates.start = "2005-01-15";
    messages.Answer(IDYES);
    dialog.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(messages.Texts().back(), "撤销成功");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The set receives the ticked keys, not the deleted ones: 3 is in it although its record
    // stayed.
    EXPECT_EQ(chosen, (std::set<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Scalar("select group_concat(sbid) from equip_bf"), "O'B") << "dated before 2004-12-15";
}

// When the statement fails, the dialog closes as rejected, the caller's keys stay as they were and
// the database's error is shown.
TEST_F(ChooserDialogTest, RevokeErrorClosesWithCancel)
{
    StoreForm("坏的", "delete from no_such_table where id in (${id})");
    OnFactory<CDlgUndo> dialog(Manager()->GetConnection(), &dates);
    std::set<std::string> chosen{"before"};
    dialog.m_pSelectedIDs = &chosen;
    chooserSettings.SetString("id", "id");
    ASSERT_TRUE(dialog.InitTable("坏的", &chooserSettings));
    dialog.GetModel()->SelectAll();
    messages.Answer(IDYES);
    dialog.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(chosen, std::set<std::string>{"before"});
    ASSERT_FALSE(messages.Texts().empty());
    // Only the table name is looked for, so the test does not depend on the wording of the
    // server's message.
    EXPECT_NE(messages.Texts().back().find("no_such_table"), std::string::npos) << messages.Texts().back();
}

TEST(RevokeDates, PreviousMonthDayOrNone)
{
    // A null date marks a start that must be refused. The 29th of March works in 2004, a leap
    // year, and fails in 2005; a month without its leading zero or text after the day is refused
    // too.
    const struct {
        const char* start;
        const char* date;
    } cases[] = {{"2005-01-15", "2004-12-15"}, {"2005-03-31", nullptr}, {"2005-03-29", nullptr},
                 {"2004-03-29", "2004-02-29"}, {"", nullptr},           {"abc", nullptr},
                 {"2005-13-01", nullptr},      {"2005-1-15", nullptr},  {"2005-01-15 x", nullptr}};
    for (const auto& c : cases) {
        std::string date;
        const bool dated = CDlgUndo::PreviousMonthDay(c.start, date);
        EXPECT_EQ(dated, c.date != nullptr) << c.start;
        // Both conditions are needed: a std::string must not be compared with a null pointer, and
        // a refused start yields no date to compare.
        if (c.date && dated) {
            EXPECT_EQ(date, c.date);
        }
    }
}

}  // namespace
