// Values into asset statements: the same escaped content with the
// connection's escaping and without a connection (none, or one that never
// connected), read back by the server as the text itself; and statements
// filled from a bag with every value escaped, a null bag filling nothing.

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

}  // namespace
