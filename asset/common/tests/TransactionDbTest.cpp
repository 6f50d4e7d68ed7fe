// The transaction guard against the fixture's server, read back from the
// server's general log: which statements reached it, in which order.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "asset/common/Transaction.h"
#include "asset/commonlib/tests/DatabaseTestSupport.h"
#include "platform/ui/MessageSink.h"

namespace {

class TransactionDbTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Run("SET GLOBAL log_output = 'TABLE'");
        Run("SET GLOBAL general_log = 1");
        // The guard's own connection, with exceptions off: refusals are
        // answers, not throws.
        guarded = std::unique_ptr<mysqlpp::Connection>(Manager()->NewConnection(nullptr));
        guarded->enable_exceptions();
        mysqlpp::StoreQueryResult id = guarded->query("SELECT CONNECTION_ID()").store();
        thread = std::string(id[0][0].data(), id[0][0].length());
        guarded->disable_exceptions();
    }
    void TearDown() override
    {
        guarded.reset();
        // The log stays on: tests of this suite run side by side on the
        // fixture's private server, and each reads only its own thread.
        DatabaseTest::TearDown();
    }

    // The transaction statements the guard's connection sent, in order.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> sent;
        mysqlpp::StoreQueryResult rows = Store(
            "SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE thread_id = " + thread +
            " AND command_type = 'Query'");
        for (const auto& row : rows) {
            const std::string text(row[0].data(), row[0].length());
            if (text == "START TRANSACTION" || text == "COMMIT" || text == "ROLLBACK" || text.rfind("XA ", 0) == 0)
                sent.push_back(text);
        }
        return sent;
    }

    std::unique_ptr<mysqlpp::Connection> guarded;
    std::string thread;
    RecordingMessageSink messages;
};

using Statements = std::vector<std::string>;

TEST_F(TransactionDbTest, BeginsOnceAndRollsBackWhatWasNotCommitted)
{
    {
        COMMON::CTransaction guard(guarded.get());
        EXPECT_EQ(guard.Commit(), 1);
        EXPECT_EQ(guard.RollBack(), 1);
        EXPECT_EQ(guard.Transaction(), 1);
        EXPECT_EQ(guard.Transaction(), 1);
    }
    EXPECT_EQ(Sent(), (Statements{"START TRANSACTION", "ROLLBACK"}));

    {
        COMMON::CTransaction guard(guarded.get());
        ASSERT_EQ(guard.Transaction(), 1);
        ASSERT_TRUE(guarded->query("CREATE TABLE kept (a INT) ENGINE=InnoDB").exec());
        ASSERT_EQ(guard.Transaction(), 1);
        ASSERT_TRUE(guarded->query("INSERT INTO kept VALUES (1)").exec());
        EXPECT_EQ(guard.Commit(), 1);
        EXPECT_FALSE(guard.IsActive());
    }
    EXPECT_EQ(Sent(), (Statements{"START TRANSACTION", "ROLLBACK", "START TRANSACTION", "COMMIT"}));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM kept"), "1");
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(TransactionDbTest, ARefusedCommitLeavesTheGuardActive)
{
    {
        COMMON::CTransaction guard(guarded.get());
        ASSERT_EQ(guard.Transaction(), 1);
        // Behind the guard's back the session enters an XA transaction, in
        // which the server refuses a plain COMMIT and ROLLBACK.
        ASSERT_TRUE(guarded->query("COMMIT").exec());
        ASSERT_TRUE(guarded->query("XA START 'zk'").exec());
        EXPECT_EQ(guard.Commit(), 0);
        EXPECT_TRUE(guard.IsActive());
    }
    EXPECT_EQ(Sent(), (Statements{"START TRANSACTION", "COMMIT", "XA START 'zk'", "COMMIT", "ROLLBACK"}));
    EXPECT_TRUE(messages.Messages().empty());  // refusals without exceptions are quiet
    guarded->query("XA END 'zk'").exec();
    guarded->query("XA ROLLBACK 'zk'").exec();
}

TEST_F(TransactionDbTest, AThrownRefusalIsShownAndAnswersZero)
{
    guarded->enable_exceptions();
    COMMON::CTransaction guard(guarded.get());
    ASSERT_EQ(guard.Transaction(), 1);
    // Killing the session ends the transaction on the server: the commit
    // fails with the server's error and stays to be rolled back; the
    // rollback then runs on the connection made again (the client library
    // never connects again inside a transaction), where nothing is open.
    Run("KILL CONNECTION " + thread);
    EXPECT_EQ(guard.Commit(), 0);
    EXPECT_TRUE(guard.IsActive());
    EXPECT_EQ(guard.RollBack(), 1);
    EXPECT_FALSE(guard.IsActive());
    ASSERT_EQ(messages.Messages().size(), 1U);
    EXPECT_FALSE(messages.Messages()[0].text.empty());
}

}  // namespace
