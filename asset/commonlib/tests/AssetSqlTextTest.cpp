// Values into asset statements: the same escaped content with the
// connection's escaping and without a connection (none, or one that never
// connected), read back by the server as the text itself; and statements
// filled from a bag with every value escaped, a null bag filling nothing;
// the connection's character set deciding where a GBK character ends; and
// chosen keys escaped once, whatever the bag holds under "id".

#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "DatabaseTestSupport.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "table/Properties.h"

namespace {

class AssetSqlTextTest : public TessilonDbTest::DatabaseTest {};

TEST_F(AssetSqlTextTest, EscapesAlikeWithAndWithoutAConnection)
{
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"", ""},
        {"plain 资产 text", "plain 资产 text"},
        {"O'B", "O\\'B"},
        {"say \"x\"", "say \\\"x\\\""},
        {"C:\\dir\\", "C:\\\\dir\\\\"},
        {std::string("nul\0end", 7), "nul\\0end"},
        {"line\nfeed\rcr\032z", "line\\nfeed\\rcr\\Zz"},
        {"资产'名\\", "资产\\'名\\\\"},
        {"1') or ('1'='1", "1\\') or (\\'1\\'=\\'1"},
    };
    mysqlpp::Connection unconnected(false);
    mysqlpp::Connection* connected = Manager()->GetConnection();
    const struct {
        const char* name;
        mysqlpp::Connection* connection;
    } connections[] = {{"no connection", nullptr}, {"never connected", &unconnected}, {"connected", connected}};
    for (const auto& via : connections) {
        for (const auto& c : cases) {
            EXPECT_EQ(Tessilon::SqlEscape(via.connection, c.text), c.escaped) << via.name << ": " << c.escaped;
            const std::string literal = Tessilon::SqlTextLiteral(via.connection, c.text);
            EXPECT_EQ(literal, "'" + c.escaped + "'") << via.name;
            // The server reads the literal back as the text itself.
            EXPECT_EQ(Scalar("select " + literal), c.text) << via.name << ": " << c.escaped;
        }
        // A view into a longer text gives only its own bytes.
        const std::string text = "ab'cd";
        EXPECT_EQ(Tessilon::SqlEscape(via.connection, std::string_view(text).substr(0, 0)), "") << via.name;
        EXPECT_EQ(Tessilon::SqlTextLiteral(via.connection, std::string_view(text).substr(1, 2)), "'b\\''")
            << via.name;
    }
}

TEST_F(AssetSqlTextTest, FillsEveryValueEscapedAndANullBagFillsNothing)
{
    Run("create table t (id varchar(40), n varchar(40))");
    Run("insert into t values ('1', '资产'), ('2', 'other')");
    Properties bag;
    bag.SetString("id", "1' or '1'='1");
    bag.SetString("name", "资产");
    const std::string statement = "select count(*) from t where (id = '${id}' or n = '${ name }') and n <> '${none}'";
    const std::string filled = Tessilon::FillStatement(Manager()->GetConnection(), statement, &bag);
    EXPECT_EQ(filled, "select count(*) from t where (id = '1\\' or \\'1\\'=\\'1' or n = '资产') and n <> ''");
    EXPECT_EQ(Tessilon::FillStatement(nullptr, statement, &bag), filled);
    EXPECT_EQ(Scalar(filled), "1") << "the probe is one value, not a condition";
    EXPECT_EQ(Tessilon::FillStatement(Manager()->GetConnection(), statement, nullptr), statement);
}

TEST_F(AssetSqlTextTest, GbkTrailBackslashStaysInItsCharacter)
{
    mysqlpp::Connection gbk(false);
    gbk.set_option(new mysqlpp::SetCharsetNameOption("gbk"));
    ASSERT_TRUE(gbk.connect(database.c_str(), "127.0.0.1", server.user.c_str(), server.password.c_str(), server.port));
    // 0xBF 0x5C is one GBK character whose trail byte is a backslash: a
    // byte-wise rule would add a backslash after it that the server then
    // reads as escaping the quote, which would end the literal early.
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"\xbf\x5c'", "\xbf\x5c\\'"},
        {"\xd5\x5c\\", "\xd5\x5c\\\\"},
        {std::string("\xbf\x5c\0\032", 4), "\xbf\x5c\\0\\Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tessilon::SqlEscape(&gbk, c.text), c.escaped);
        mysqlpp::Query query = gbk.query("select " + Tessilon::SqlTextLiteral(&gbk, c.text));
        const mysqlpp::StoreQueryResult result = query.store();
        ASSERT_EQ(result.num_rows(), 1u);
        EXPECT_EQ(std::string(result[0][0].data(), result[0][0].length()), c.text);
    }
}

TEST_F(AssetSqlTextTest, ChosenKeysEscapedOnceTakeTheIdsPlace)
{
    const std::set<std::string> keys = {"O'B", "a\\b", "1') or ('1'='1"};
    mysqlpp::Connection* connection = Manager()->GetConnection();
    const std::string list = Tessilon::SqlKeyList(connection, keys);
    EXPECT_EQ(list, "1\\') or (\\'1\\'=\\'1,O\\'B,a\\\\b");
    EXPECT_EQ(Tessilon::SqlKeyList(connection, {}), "");
    Properties bag;
    bag.SetString("id", "not used");
    bag.SetString("date", "2026-01-31'");
    const std::string statement = "select '${id}', '${ id }', '${date}'";
    const std::string filled = Tessilon::FillStatementWithKeys(connection, statement, &bag, list);
    EXPECT_EQ(filled, "select '" + list + "', '" + list + "', '2026-01-31\\''");
    EXPECT_EQ(Tessilon::FillStatementWithKeys(nullptr, statement, &bag, list), filled);
    EXPECT_EQ(Scalar(filled), "1') or ('1'='1,O'B,a\\b");
    EXPECT_EQ(Tessilon::FillStatementWithKeys(connection, "x '${id}' '${date}'", nullptr, "k"), "x 'k' ''");
}

}  // namespace
