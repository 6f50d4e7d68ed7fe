// The finance month: the dialog's dates follow the month or the start day
// (leap years included) and never the mode alone, read-only shows only;
// SetFinanceMonth proposes this month without a stored one and stores it,
// shows two rows read-only and stores nothing; SetFinanceReckoning with
// Cancel closes nothing.

#include <string>
#include <vector>

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

#include "FinanceFixture.h"
#include "asset/finance/DlgFinanceMonth.h"
#include "asset/finance/FinanceHost.h"
#include "platform/ui/MessageSink.h"

namespace {

// Finds a date edit by object name, which here is the control's number as text. The result is null
// when no QDateEdit bears that name, so callers pass only ids of date edits.
QDateEdit* Picker(QWidget* dialog, const char* id)
{
    return dialog->findChild<QDateEdit*>(QString::fromLatin1(id));
}

TEST(FinanceMonthDialogTest, TheDatesFollowTheMonthOrTheStartDay)
{
    AssetHostTest::ScreenApp();
    // The day within the month is dropped: 15 March 2006 gives 1 to 31 March. The three Februaries
    // cover the Gregorian leap rule: 2008 divides by 4, 2100 by 100 but not by 400, and 2000 by
    // 400.
    const struct {
        QDate month;
        QDate start;
        QDate end;
    } months[] = {
        {QDate(2006, 3, 15), QDate(2006, 3, 1), QDate(2006, 3, 31)},
        {QDate(2008, 2, 3), QDate(2008, 2, 1), QDate(2008, 2, 29)},
        {QDate(2100, 2, 3), QDate(2100, 2, 1), QDate(2100, 2, 28)},
        {QDate(2000, 2, 3), QDate(2000, 2, 1), QDate(2000, 2, 29)},
    };
    CDlgFinanceMonth dialog;
    // These dates lie outside the cases below, so the first setDate is a real change too; Qt emits
    // no dateChanged when the date stays the same.
    dialog.m_month = dialog.m_start = QDate(2005, 1, 1);
    dialog.m_end = QDate(2005, 1, 31);
    dialog.OnInitDialog();
    EXPECT_FALSE(Picker(&dialog, "1039")->isEnabled());
    EXPECT_FALSE(Picker(&dialog, "1038")->isEnabled());
    for (const auto& m : months) {
        Picker(&dialog, "1037")->setDate(m.month);
        EXPECT_EQ(dialog.m_start, m.start) << m.month.toString().toStdString();
        EXPECT_EQ(dialog.m_end, m.end) << m.month.toString().toStdString();
        EXPECT_EQ(Picker(&dialog, "1039")->date(), m.end);
    }

    // The mode alone changes no date; then the start day leads.
    dialog.findChild<QRadioButton*>(QStringLiteral("1036"))->click();
    EXPECT_EQ(dialog.m_nMode, 1);
    // Still the start of the last month case, 2000-02-03, so switching the mode recalculated
    // nothing.
    EXPECT_EQ(dialog.m_start, QDate(2000, 2, 1));
    EXPECT_TRUE(Picker(&dialog, "1038")->isEnabled());
    EXPECT_FALSE(Picker(&dialog, "1037")->isEnabled());
    // The end is the day before the same day of the next month, not a fixed count of days: 15
    // January runs to 14 February (31 days), 10 February to 9 March (28 days).
    const struct {
        QDate start;
        QDate end;
    } starts[] = {{QDate(2006, 1, 15), QDate(2006, 2, 14)}, {QDate(2006, 2, 10), QDate(2006, 3, 9)}};
    for (const auto& s : starts) {
        Picker(&dialog, "1038")->setDate(s.start);
        EXPECT_EQ(dialog.m_end, s.end);
        EXPECT_EQ(dialog.m_month, s.start);
    }
    EXPECT_EQ(Picker(&dialog, "1037")->text(), QStringLiteral("2006年02月"));
    EXPECT_FALSE(Picker(&dialog, "1039")->isEnabled());
}

TEST(FinanceMonthDialogTest, ReadOnlyOnlyShowsAndOKStillCloses)
{
    AssetHostTest::ScreenApp();
    CDlgFinanceMonth dialog;
    dialog.m_nReadOnly = 1;
    dialog.OnInitDialog();
    for (const char* id : {"1035", "1036", "1037", "1038", "1039"})
        EXPECT_FALSE(dialog.findChild<QWidget*>(QString::fromLatin1(id))->isEnabled()) << id;
    // click() does nothing on a disabled button, so the accepted result also proves that OK stays
    // enabled in read-only mode.
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

class FinanceMonthTest : public FinanceTest::FinanceFixture {
protected:
    void TearDown() override
    {
        // The day given to SetToday belongs to no member of the fixture, so it is reset here or it
        // could reach the next test.
        Finance::SetToday("");
        FinanceFixture::TearDown();
    }
};

TEST_F(FinanceMonthTest, WithoutAMonthThisMonthIsProposedAndStored)
{
    Run("delete from closeaccount");
    // A day in another year than the bag's 2026-12-19, so dates in February 2028 show that the
    // proposal follows SetToday.
    Finance::SetToday("2028-02-10");
    std::string shown;
    // Registered before the call, because SetFinanceMonth does not return until the modal dialog
    // closes; the callback notes the dates first and then presses OK.
    AssetHostTest::WhenModal(
        [&shown](QWidget* modal) {
            shown = modal->windowTitle().toStdString() + " " +
                    Picker(modal, "1038")->date().toString(Qt::ISODate).toStdString() + " " +
                    Picker(modal, "1039")->date().toString(Qt::ISODate).toStdString();
            modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
        },
        "147");
    RecordingMessageSink sink;
    EXPECT_EQ(SetFinanceMonth(&bag, 0, Connection()), 1);
    EXPECT_EQ(shown, "设置当前结账财务月... 2028-02-01 2028-02-29");
    EXPECT_EQ(Scalar("select group_concat(concat(START, ' ', TYPE, ' ', STATUS, ' ', CATALOG)) from closeaccount"),
              "2028-02-01 0 1 0");
}

TEST_F(FinanceMonthTest, TwoRowsAreShownReadOnlyAndNothingIsStored)
{
    // Together with the fixture's December row this makes two rows of status 1 for catalogue 0.
    Run("insert into closeaccount (START, TYPE, STATUS, CATALOG) values ('2027-01-01', 0, 1, 0)");
    const std::string before = Scalar("select group_concat(concat(START, STATUS) order by id) from closeaccount");
    bool readOnly = false;
    AssetHostTest::WhenModal(
        [&readOnly](QWidget* modal) {
            readOnly = !modal->findChild<QWidget*>(QStringLiteral("1035"))->isEnabled();
            modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
        },
        "147");
    RecordingMessageSink sink;
    EXPECT_EQ(SetFinanceMonth(&bag, 0, Connection()), 1);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(Scalar("select group_concat(concat(START, STATUS) order by id) from closeaccount"), before);
}

TEST_F(FinanceMonthTest, ReckoningShowsTheMonthAndCancelClosesNothing)
{
    std::string title;
    AssetHostTest::WhenModal(
        [&title](QWidget* modal) {
            title = modal->windowTitle().toStdString() + " " +
                    Picker(modal, "1037")->text().toStdString();
            modal->findChild<QPushButton*>(QStringLiteral("2"))->click();
        },
        "147");
    RecordingMessageSink sink;
    EXPECT_EQ(SetFinanceReckoning(&bag, 0, Connection()), 1);
    EXPECT_EQ(title, "当前结账财务月... 2026年12月");
    // START and STATUS are joined without a separator: 2026-12-01 followed by 1, the row as SetUp
    // left it.
    EXPECT_EQ(Scalar("select group_concat(concat(START, STATUS)) from closeaccount"), "2026-12-011");

    Run("delete from closeaccount");
    // Without a row the call returns 0 and opens no dialog, so no WhenModal is prepared. The sink
    // has recorded since the first call, so the single text also shows that Cancel reported
    // nothing.
    EXPECT_EQ(SetFinanceReckoning(&bag, 0, Connection()), 0);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"读取财务月信息错误, 请先设置财务月"});
}

}  // namespace
