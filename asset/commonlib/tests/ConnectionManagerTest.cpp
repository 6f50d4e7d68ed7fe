/*
 * Checks against a live MySQL server how the shared manager opens, keeps and replaces its
 * connection. Init hands it a set of settings, GetConnection then connects or throws, and
 * TryGetConnection returns null where the other throws. The manager is shared with the fixture's
 * own helpers, so a test that gives it other settings must call Init with the fixture's settings
 * before it needs the test database again.
 */
#include <string>

#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "DatabaseTestSupport.h"
#include "MysqlConnectLeakSuppression.h"

namespace {

using ConnectionManagerTest = TessilonDbTest::DatabaseTest;

TEST_F(ConnectionManagerTest, KeepsOneConnectionUntilInit)
{
    mysqlpp::Connection* first = Manager()->GetConnection();
    EXPECT_EQ(Manager()->GetConnection(), first);
    EXPECT_EQ(Scalar("select database()"), database);

    // Only the database differs from the fixture's settings. The new pointer is not compared with
    // the old one, since a new connection may get the same address.
    Properties other;
    settings.CopyTo(&other);
    other.SetString("database", "information_schema");
    Manager()->Init(&other);
    mysqlpp::Connection* second = Manager()->GetConnection();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Scalar("select database()"), "information_schema");
}

TEST_F(ConnectionManagerTest, RunsOneStatementAQueryAndKeepsChineseText)
{
    // A second statement behind the first is refused whole: nothing runs.
    Run("create table marks (n int)");
    // A count of 0 after each text proves that not even its first statement ran; after the last
    // one it also proves that the table is still there.
    for (const char* sql : {"select 1; select 2", "insert into marks values (1); insert into marks values (2)",
                            "select 1; drop table marks"}) {
        mysqlpp::Query query = Manager()->GetConnection()->query(sql);
        EXPECT_THROW(query.store(), mysqlpp::BadQuery) << sql;
        EXPECT_EQ(Scalar("select count(*) from marks"), "0") << sql;
    }
    EXPECT_EQ(Scalar("select 3"), "3");

    Run("create table names (name varchar(20) character set gbk)");
    mysqlpp::Query insert = Manager()->GetConnection()->query("insert into names values (%0q)");
    // The template has to be parsed before execute can fill %0q, which quotes and escapes the
    // value.
    insert.parse();
    insert.execute(std::string("张三"));
    EXPECT_EQ(Scalar("select name from names"), "张三");
    // These are the two GBK bytes of each character, so the text was converted to the column's
    // character set and not stored as UTF-8.
    EXPECT_EQ(Scalar("select hex(name) from names"), "D5C5C8FD");
}

TEST_F(ConnectionManagerTest, NoPasswordForEmptyOrPasswordValue)
{
    Run("DROP USER IF EXISTS 'zk_tessilon_nopw'@'127.0.0.1'");
    Run("CREATE USER 'zk_tessilon_nopw'@'127.0.0.1'");
    // The account has no password, so a login that sent any of these words as one would be
    // refused.
    for (const char* value : {"", "PASSWORD", "Password"}) {
        Properties open;
        settings.CopyTo(&open);
        open.SetString("user", "zk_tessilon_nopw");
        open.SetString("password", value);
        open.SetString("database", "information_schema");
        Manager()->Init(&open);
        EXPECT_NE(Manager()->TryGetConnection(), nullptr) << "password '" << value << "'";
    }
    // The account is dropped with the fixture's settings, as the new user was given no rights.
    Manager()->Init(&settings);
    Run("DROP USER 'zk_tessilon_nopw'@'127.0.0.1'");
}

TEST_F(ConnectionManagerTest, FailuresThrowBadQueryAndKeepNothing)
{
    struct Case {
        const char* what;
        const char* key;
        std::string value;
        const char* message;  // part of the exception's text
    };
    // An empty message matches any text, because find("") returns 0. Those cases only require that
    // BadQuery is thrown; 65536 is one above the highest port.
    const Case cases[] = {
        {"wrong password", "password", CEncryptString::EncryptBlock("not-the-password"), "Access denied"},
        {"unknown database", "database", "zk_tessilon_missing_db", "Unknown database"},
        {"port zero", "port", "0", ""},
        {"port too large", "port", "65536", ""},
        {"huge host", "host", std::string(10000, 'h'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Properties bad;
        settings.CopyTo(&bad);
        bad.SetString(c.key, c.value.c_str());
        Manager()->Init(&bad);
        try {
            (void)Manager()->GetConnection();
            ADD_FAILURE() << "connected";
        } catch (const mysqlpp::BadQuery& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(Manager()->TryGetConnection(), nullptr);
    }
    // The good settings connect again at once.
    Manager()->Init(&settings);
    EXPECT_NE(Manager()->TryGetConnection(), nullptr);
}

}  // namespace
