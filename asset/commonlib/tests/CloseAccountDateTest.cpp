/*
 * Runs the closing of accounting months against a real closeaccount table, where a row holds a
 * month's start, type, status and catalogue. Status 1 marks an open month, 0 a closed one and 2
 * one reopened by undoing. Init ties an object to a connection and a catalogue and must come
 * before the other calls; closing then ends the current month and opens the next, and undoing
 * removes the newer row again. Questions and results pass through a message sink that answers for
 * the user. The date arithmetic and the factory are tested without a database.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "DatabaseTestSupport.h"
#include "asset/commonlib/database/CloseAccountDateFactory.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "platform/types/DateTime.h"
#include "platform/ui/MessageSink.h"

namespace {

class CloseAccountDateTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        TessilonDbTest::DatabaseTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before the connection is used.
        if (HasFatalFailure())
            return;
        // InnoDB supports transactions, which the failed closing below depends on to get its month
        // back.
        Run("create table closeaccount (id int auto_increment primary key, START varchar(10), TYPE int, "
            "STATUS int, CATALOG int) engine=InnoDB");
        // Another catalogue's month, which nothing here may touch.
        Run("insert into closeaccount (START, TYPE, STATUS, CATALOG) values ('1999-09-09', 9, 1, 8)");
    }

    // "START TYPE STATUS" of each row of catalogue 3, in id order.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> out;
        // concat_ws skips NULL arguments, so a missing start is shown as "-" to keep the three
        // parts in place.
        mysqlpp::StoreQueryResult rows =
            Store("select concat_ws(' ', ifnull(START, '-'), TYPE, STATUS) from closeaccount where CATALOG = 3 "
                  "order by id");
        for (const mysqlpp::Row& row : rows)
            out.emplace_back(row[0].data(), row[0].length());
        return out;
    }

    mysqlpp::Connection* Connection() { return Manager()->GetConnection(); }
};

TEST(CloseAccountDateRules, MonthEndsAndNextStarts)
{
    struct Case {
        const char* start;
        const char* end;
        const char* next;
    };
    // The next start is the same day one month later, and the end is the day before it: from
    // 2005-01-15 the next start is 2005-02-15 and the end 2005-02-14. 1900 is no leap year but
    // 2000 is. Text that is not exactly a real date gives two empty results.
    const Case cases[] = {
        {"2005-01-01", "2005-01-31", "2005-02-01"}, {"2005-01-15", "2005-02-14", "2005-02-15"},
        {"2004-02-01", "2004-02-29", "2004-03-01"}, {"1900-02-01", "1900-02-28", "1900-03-01"},
        {"2000-02-01", "2000-02-29", "2000-03-01"}, {"2005-12-20", "2006-01-19", "2006-01-20"},
        {"", "", ""},                               {"2005-13-01", "", ""},
        {"2005-02-30", "", ""},                     {"2005-01-01x", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MysqlCloseAccountDate::EndDateOf(c.start), c.end) << c.start;
        EXPECT_EQ(MysqlCloseAccountDate::NextStartOf(c.start), c.next) << c.start;
    }
}

TEST_F(CloseAccountDateTest, ClosesAndUndoesOneMonth)
{
    Run("insert into closeaccount (START, TYPE, STATUS, CATALOG) values ('2005-01-15', 7, 1, 3)");
    MysqlCloseAccountDate months;
    ASSERT_TRUE(months.Init(Connection(), 3));
    EXPECT_EQ(months.GetStartDate(), "2005-01-15");
    EXPECT_EQ(months.GetEndDate(), "2005-02-14");
    // The month is named after its end, 2005-02-14, and not after its start in January.
    EXPECT_EQ(months.GetAccountMonth(), "2005-02");
    EXPECT_EQ(months.GetType(), 7);
    EXPECT_EQ(months.GetStatus(), 1);
    EXPECT_FALSE(months.CanUndo());
    EXPECT_TRUE(months.CanSetAccountDate());

    RecordingMessageSink sink;
    // With No as the answer, CloseAccount returns false and the table stays as it was.
    sink.Answer(IDNO);
    EXPECT_FALSE(months.CloseAccount());
    EXPECT_EQ(Rows(), std::vector<std::string>({"2005-01-15 7 1"}));

    sink.Answer(IDYES);
    ASSERT_TRUE(months.CloseAccount());
    // The question appears twice because the refused attempt asked as well; the success text comes
    // only once.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>({"请问您确定进行财务转帐吗?", "请问您确定进行财务转帐吗?",
                                                      "转帐成功"}));
    // The new month takes over type 7, and the old row stays with status 0 so that it can be
    // reopened.
    EXPECT_EQ(Rows(), std::vector<std::string>({"2005-01-15 7 0", "2005-02-15 7 1"}));
    // The object has moved on to the new month without another Init.
    EXPECT_EQ(months.GetStartDate(), "2005-02-15");
    EXPECT_TRUE(months.CanUndo());
    EXPECT_FALSE(months.CanSetAccountDate());

    sink.Clear();
    ASSERT_TRUE(months.Undo());
    EXPECT_EQ(sink.Texts(), std::vector<std::string>({"撤销成功"}));
    // Undoing deletes the row of February and reopens January with status 2. It asks nothing
    // first.
    EXPECT_EQ(Rows(), std::vector<std::string>({"2005-01-15 7 2"}));
    EXPECT_EQ(months.GetStatus(), 2);
    EXPECT_FALSE(months.CanUndo());
    // No earlier month is left to return to, so a second undo is refused.
    EXPECT_FALSE(months.Undo());
    EXPECT_EQ(Scalar("select count(*) from closeaccount where CATALOG = 8"), "1");
}

TEST_F(CloseAccountDateTest, StartThatIsNoDateClosesNothing)
{
    // The quotes are part of the SQL text, so that NULL goes in as a real null and not as a word.
    for (const char* start : {"NULL", "''", "'2005-13-01'"}) {
        SCOPED_TRACE(start);
        Run("delete from closeaccount where CATALOG = 3");
        Run(std::string("insert into closeaccount (START, TYPE, STATUS, CATALOG) values (") + start + ", 1, 1, 3)");
        MysqlCloseAccountDate months;
        // Init succeeds because a row exists; it does not require the start to be a date.
        ASSERT_TRUE(months.Init(Connection(), 3));
        EXPECT_EQ(months.GetEndDate(), "");
        EXPECT_EQ(months.GetAccountMonth(), "");
        RecordingMessageSink sink;
        sink.Answer(IDYES);
        EXPECT_FALSE(months.CloseAccount());
        // The refusal comes before the question, so the user is never asked, although Yes was
        // ready as the answer.
        EXPECT_TRUE(sink.Messages().empty());
        EXPECT_EQ(Scalar("select count(*) from closeaccount where CATALOG = 3"), "1");
    }
}

TEST_F(CloseAccountDateTest, FailedOpeningLeavesTheMonthOpen)
{
    Run("insert into closeaccount (START, TYPE, STATUS, CATALOG) values ('2005-01-01', 1, 1, 3)");
    // Created after the first row, which it would otherwise refuse too. It blocks inserts but not
    // updates, so the old month can still be changed while the new one cannot be opened.
    Run("create trigger closeaccount_refuse before insert on closeaccount for each row "
        "signal sqlstate '45000' set message_text = 'refused'");
    MysqlCloseAccountDate months;
    ASSERT_TRUE(months.Init(Connection(), 3));
    RecordingMessageSink sink;
    sink.Answer(IDYES);
    EXPECT_THROW((void)months.CloseAccount(), mysqlpp::BadQuery);
    // Status 1 shows that no half-finished closing remains: a month closed without a successor
    // would leave the catalogue with no open month.
    EXPECT_EQ(Rows(), std::vector<std::string>({"2005-01-01 1 1"}));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>({"请问您确定进行财务转帐吗?"}));
}

TEST_F(CloseAccountDateTest, SetsTheStartingMonth)
{
    MysqlCloseAccountDate months;
    // Init reports false for a catalogue without rows, yet the object stays usable: SetAccountDate
    // below creates its first month.
    EXPECT_FALSE(months.Init(Connection(), 3));
    EXPECT_EQ(months.GetStartDate(), "");
    RecordingMessageSink sink;

    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(months.SetAccountDate(invalid, 4));
    EXPECT_EQ(Rows(), std::vector<std::string>());

    ASSERT_TRUE(months.SetAccountDate(COleDateTime(2005, 3, 1, 0, 0, 0), 4));
    EXPECT_EQ(Rows(), std::vector<std::string>({"2005-03-01 4 1"}));
    EXPECT_EQ(months.GetEndDate(), "2005-03-31");

    // The same start again: nothing asked, nothing changed.
    ASSERT_TRUE(months.SetAccountDate(COleDateTime(2005, 3, 1, 0, 0, 0), 5));
    EXPECT_TRUE(sink.Messages().empty());
    // Only the start is compared, so the type stays 4 although 5 was passed.
    EXPECT_EQ(Rows(), std::vector<std::string>({"2005-03-01 4 1"}));

    sink.Answer(IDNO);
    // Unlike CloseAccount, this returns true even when the user says No; the return value does not
    // tell whether the month changed.
    EXPECT_TRUE(months.SetAccountDate(COleDateTime(2005, 4, 1, 0, 0, 0), 5));
    EXPECT_EQ(Rows(), std::vector<std::string>({"2005-03-01 4 1"}));
    sink.Answer(IDYES);
    EXPECT_TRUE(months.SetAccountDate(COleDateTime(2005, 4, 1, 0, 0, 0), 5));
    // The open month is moved, not added to: there is still one row, now with the new start and
    // type.
    EXPECT_EQ(Rows(), std::vector<std::string>({"2005-04-01 5 1"}));
    EXPECT_EQ(months.GetType(), 5);
    EXPECT_EQ(sink.Messages().size(), 2u);
    EXPECT_EQ(sink.Messages()[0].type, MB_YESNO | MB_ICONQUESTION);
}

TEST(CloseAccountDateFactoryTest, RegistersEachNumberOnce)
{
    // The factory is shared by the whole process and 41 stays registered after this test, so no
    // other test may expect that number to be free.
    CloseAccountDateFactory* factory = CloseAccountDateFactory::getInstance();
    EXPECT_NE(dynamic_cast<MysqlCloseAccountDate*>(factory->getCloseAccountDate(0)), nullptr);
    EXPECT_EQ(factory->getCloseAccountDate(41), nullptr);

    auto taken = std::make_unique<MysqlCloseAccountDate>();
    // A refused object still belongs to the caller, which is why it stays in its unique_ptr and
    // can be offered again below.
    EXPECT_FALSE(factory->registerCloseAccountDate(taken.get(), 0));
    auto fresh = std::make_unique<MysqlCloseAccountDate>();
    // Kept for the comparison, since release() empties the unique_ptr.
    ICloseAccountDate* raw = fresh.get();
    ASSERT_TRUE(factory->registerCloseAccountDate(fresh.release(), 41));
    EXPECT_EQ(factory->getCloseAccountDate(41), raw);
    EXPECT_FALSE(factory->registerCloseAccountDate(taken.get(), 41));
    EXPECT_EQ(factory->getCloseAccountDate(41), raw);
}

}  // namespace
