/*
 * Tests the path from an ODBC statement through COdbcRecordset and CADOReportDatasource to values
 * read by scripts in a CADOScriptEngine. One test runs on a SQLite file, one on a MariaDB server,
 * one on a recordset that fails on purpose, and one checks the type mapping alone. In the engine
 * tests the recordset comes first, then the source, then the engine's Init, and Next is called
 * before fields are read. Each recordset borrows the statement of OdbcTestConnection, whose next
 * Run frees it.
 */
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/MariaDbFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "reportengine/ado/CADOReportDatasource.h"
#include "reportengine/ado/CADOScriptEngine.h"
#include "reportengine/ado/COdbcRecordset.h"
#include "reportengine/ado/RecordsetError.h"
#include "script/JSScriptRuntime.h"

namespace {

// One ODBC connection and statement, reached without a DSN: the driver
// manager reads its settings from the test's own folder.
class OdbcTestConnection {
public:
    // A failed connection does not throw: the caller checks connected and finds the reason in
    // error. The environment variables are set before the first ODBC call, so that the driver
    // manager sees them when it looks for its settings.
    OdbcTestConnection(const ZkTest::TempDir& folder, const std::string& connect)
    {
        ::setenv("ODBCSYSINI", folder.path.c_str(), 1);
        ::setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        // ODBC wants the version declared before a connection handle is allocated from the
        // environment.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        SQLCHAR out[1024];
        SQLSMALLINT outLength = 0;
        // SQL_DRIVER_NOPROMPT makes an incomplete connection string fail instead of opening a
        // dialog. The const_cast is there because the ODBC call takes a non-const pointer for an
        // input.
        const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connect.c_str())),
                                              SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
        connected = SQL_SUCCEEDED(rc);
        if (!connected)
            error = Diagnostic(SQL_HANDLE_DBC, m_dbc);
    }
    ~OdbcTestConnection()
    {
        // Handles go in the reverse order of their making: ODBC refuses to free a connection that
        // is still open, or an environment that still has connections.
        FreeStatement();
        if (connected)
            SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    // A copy would free the same handles a second time.
    OdbcTestConnection(const OdbcTestConnection&) = delete;
    OdbcTestConnection& operator=(const OdbcTestConnection&) = delete;

    // Runs the statement; its result stays open until the next call.
    bool Run(const std::string& sql)
    {
        // This ends the previous result, so a COdbcRecordset made on it must not be read after
        // another Run.
        FreeStatement();
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement);
        const SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        // SQL_NO_DATA is what ODBC 3 returns for an update or delete that touches no row, so it
        // counts as success.
        if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
            return true;
        error = sql + ": " + Diagnostic(SQL_HANDLE_STMT, statement);
        return false;
    }

    bool connected = false;
    std::string error;
    // Owned here and lent to COdbcRecordset; null until the first Run.
    SQLHSTMT statement = SQL_NULL_HSTMT;

private:
    void FreeStatement()
    {
        if (statement != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
        // Reset so that a second call, from Run or the destructor, does not free it again.
        statement = SQL_NULL_HSTMT;
    }
    static std::string Diagnostic(SQLSMALLINT type, SQLHANDLE handle)
    {
        // Five characters of SQLSTATE and the terminator. Both buffers start zeroed, so a handle
        // without a diagnostic record gives empty texts instead of garbage.
        SQLCHAR state[6] = {}, message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
        return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message);
    }

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
};

std::string AdoEval(CScriptEngine& engine, const char* script)
{
    std::string out;
    // The marker lets a refused or throwing script be compared like any other result.
    return engine.Eval("", script, out) ? out : std::string("<failed>");
}

// JavaScript counts months from 0, hence the + 1. The script reads the global d, the DATE field of
// the current record.
const char* const kAdoDateText =
    "d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate() + ' ' + d.getHours() + ':' + d.getMinutes()";

// Three records cover ordinary values, a row of NULLs and negative numbers; a second query covers
// the empty result.
TEST(AdoRecordSourceTest, SqliteRecordsThroughTheRowObject)
{
    ZkTest::TempDir folder;
    OdbcTestConnection db(folder, std::string("DRIVER=") + ZK_SQLITE_ODBC_DRIVER + ";Database=" + (folder / "t.db"));
    ASSERT_TRUE(db.connected) << db.error;
    // Name has a capital so that the scripts below, which read name, prove the lower-casing.
    ASSERT_TRUE(db.Run("CREATE TABLE t (id INTEGER, Name VARCHAR(20), d DATE, amount DOUBLE, big BIGINT)")) << db.error;
    ASSERT_TRUE(db.Run("INSERT INTO t VALUES (1, '北京', '2004-02-29', 12.5, 5000000000)")) << db.error;
    ASSERT_TRUE(db.Run("INSERT INTO t VALUES (2, NULL, NULL, NULL, NULL)")) << db.error;
    ASSERT_TRUE(db.Run("INSERT INTO t VALUES (3, 'c', '2004-01-31', -1, -2)")) << db.error;
    ASSERT_TRUE(db.Run("SELECT id, Name, d, amount, big FROM t ORDER BY id")) << db.error;

    COdbcRecordset recordset(db.statement);
    ASSERT_EQ(5, recordset.GetFieldCount());
    EXPECT_EQ(AdoDataType::adInteger, recordset.GetFieldType(0));
    EXPECT_EQ(AdoDataType::adVarChar, recordset.GetFieldType(1));
    EXPECT_EQ(AdoDataType::adDBDate, recordset.GetFieldType(2));
    EXPECT_EQ(AdoDataType::adBigInt, recordset.GetFieldType(4));
    CADOReportDatasource source(&recordset);
    CADOScriptEngine engine;
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source));
    EXPECT_EQ(&recordset, engine.GetRecordset());

    // The recordset already stands on its first row, and the first Next keeps it there: id reads 1
    // afterwards.
    ASSERT_EQ(1, source.Next());
    EXPECT_EQ("1", AdoEval(engine, "id"));
    EXPECT_EQ("北京", AdoEval(engine, "name"));
    EXPECT_EQ("2004-2-29 0:0", AdoEval(engine, kAdoDateText));
    EXPECT_EQ("12.5", AdoEval(engine, "amount"));
    // Above 2147483647, so it passes through the floating branch and must still print whole.
    EXPECT_EQ("5000000000", AdoEval(engine, "big"));
    EXPECT_EQ("true", AdoEval(engine, "big == 5000000000"));
    // Holds the Date object of record 1, to be compared by identity with that of record 3 below.
    AdoEval(engine, "var kept = d;");
    ASSERT_EQ(1, source.Next());
    EXPECT_EQ("string|", AdoEval(engine, "typeof d + '|' + d"));
    EXPECT_EQ("string|", AdoEval(engine, "typeof name + '|' + name"));
    // Both are NULL in record 2 and read as 0; had they read as "", the sum would be an empty
    // text.
    EXPECT_EQ("0", AdoEval(engine, "amount + big"));
    ASSERT_EQ(1, source.Next());
    EXPECT_EQ("2004-1-31 0:0", AdoEval(engine, kAdoDateText));
    // The same object serves both records, even with a NULL date between them, so a script that
    // keeps d sees it change to the later date.
    EXPECT_EQ("true", AdoEval(engine, "kept === d"));
    EXPECT_EQ("<failed>", AdoEval(engine, "id = 4"));  // read-only
    // Asked twice, as Next must go on answering 0 once the records are used up.
    EXPECT_EQ(0, source.Next());
    EXPECT_EQ(0, source.Next());

    // Run frees the statement under the first recordset, which is not read from here on.
    ASSERT_TRUE(db.Run("SELECT id FROM t WHERE id > 10")) << db.error;
    COdbcRecordset empty(db.statement);
    CADOReportDatasource none(&empty);
    EXPECT_EQ(0, none.Next());
    EXPECT_EQ(0, none.Next());
}

// A recordset of one record whose field "bad" cannot be read and whose
// MoveNext fails.
class FailingRecordset : public IRecordset {
public:
    // It never reports its end, so the second Next has to call MoveNext and meet the error.
    bool IsEOF() override { return false; }
    void MoveNext() override { throw RecordsetError("[HY000] the link went down"); }
    long GetRecordCount() override { return 1; }
    int GetFieldCount() override { return 2; }
    std::string GetFieldName(int index) override { return index == 0 ? "Bad" : "good"; }
    int GetFieldType(int) override { return AdoDataType::adVarChar; }
    Variant GetFieldValue(int index) override
    {
        if (index == 0)
            throw RecordsetError("[22003] out of range");
        return Variant("ok");
    }
};

// A failing field must cost only its own value: the script goes on and still reads the good one.
TEST(AdoRecordSourceTest, FailingReadShowsTheMessageAndGivesNoValue)
{
    // Made before the script runs, so that the message is recorded for the check below.
    RecordingMessageSink messages;
    FailingRecordset recordset;
    CADOReportDatasource source(&recordset);
    CADOScriptEngine engine;
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source));
    // Succeeds although MoveNext always throws, since the first Next does not move the recordset.
    ASSERT_EQ(1, source.Next());
    EXPECT_EQ("undefined|ok", AdoEval(engine, "typeof bad + '|' + good"));
    // Exactly one message, for the single read of bad; reading good adds none.
    EXPECT_EQ(std::vector<std::string>{"获取字段值和字段类型出错"}, messages.Texts());
    // A failing MoveNext reaches the caller.
    EXPECT_THROW(source.Next(), RecordsetError);
}

TEST(AdoRecordSourceTest, OdbcTypesMapToAdoTypes)
{
    using namespace AdoDataType;
    // The last three entries have no ADO type of their own and must fall through to adVariant.
    const std::vector<std::pair<SQLSMALLINT, int>> cases = {
        {SQL_REAL, adSingle}, {SQL_FLOAT, adDouble}, {SQL_DOUBLE, adDouble}, {SQL_SMALLINT, adSmallInt},
        {SQL_INTEGER, adInteger}, {SQL_TINYINT, adTinyInt}, {SQL_BIGINT, adBigInt}, {SQL_CHAR, adChar},
        {SQL_WCHAR, adWChar}, {SQL_WVARCHAR, adVarWChar}, {SQL_VARCHAR, adVarChar},
        {SQL_LONGVARCHAR, adLongVarChar}, {SQL_DECIMAL, adNumeric}, {SQL_NUMERIC, adNumeric},
        {SQL_TYPE_DATE, adDBDate}, {SQL_TYPE_TIME, adDBTime}, {SQL_TYPE_TIMESTAMP, adDBTimeStamp},
        {SQL_BINARY, adVariant}, {SQL_WLONGVARCHAR, adVariant}, {12345, adVariant},
    };
    for (const auto& [sqlType, adoType] : cases)
        EXPECT_EQ(adoType, COdbcRecordset::AdoTypeOf(sqlType)) << sqlType;
}

// Needs a reachable MariaDB server, and fails rather than skips when its settings cannot be read.
TEST(AdoRecordSourceTest, DecimalOverTheMariaDbDriverReadsAsText)
{
    ZkTest::MariaDbFixture server;
    std::string why;
    ASSERT_TRUE(ZkTest::ReadMariaDbFixture(server, why)) << why;
    ZkTest::TempDir folder;
    // The braces keep characters such as a semicolon in the password from ending the value;
    // utf8mb4 carries the Chinese text both ways.
    OdbcTestConnection db(folder, std::string("DRIVER=") + ZK_MARIADB_ODBC_DRIVER + ";SERVER=" + server.host +
                                      ";PORT=" + std::to_string(server.port) + ";UID=" + server.user + ";PWD={" +
                                      server.password + "};CHARSET=utf8mb4");
    ASSERT_TRUE(db.connected) << db.error;
    // Clears what a run that stopped at a failed ASSERT may have left behind, as CREATE DATABASE
    // would fail on it.
    ASSERT_TRUE(db.Run("DROP DATABASE IF EXISTS zk_vossiter_decimal")) << db.error;
    ASSERT_TRUE(db.Run("CREATE DATABASE zk_vossiter_decimal CHARACTER SET utf8mb4")) << db.error;
    ASSERT_TRUE(db.Run("CREATE TABLE zk_vossiter_decimal.t (v DECIMAL(10,2), u INT UNSIGNED, n VARCHAR(10))"))
        << db.error;
    ASSERT_TRUE(db.Run("INSERT INTO zk_vossiter_decimal.t VALUES (12.50, 4000000000, '金额')")) << db.error;
    ASSERT_TRUE(db.Run("SELECT v, u, n FROM zk_vossiter_decimal.t")) << db.error;
    {
        // The inner block destroys engine, source and recordset, in that order, before the closing
        // Run frees the statement they read from.
        COdbcRecordset recordset(db.statement);
        EXPECT_EQ(AdoDataType::adNumeric, recordset.GetFieldType(0));
        CADOReportDatasource source(&recordset);
        CADOScriptEngine engine;
        ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source));
        ASSERT_EQ(1, source.Next());
        // adNumeric is handed over as text, which keeps the trailing zero; a number would print
        // 12.5.
        EXPECT_EQ("string|12.50", AdoEval(engine, "typeof v + '|' + v"));
        // An unsigned value beyond the signed 32-bit range must not turn negative on its way to
        // the script.
        EXPECT_EQ("4000000000", AdoEval(engine, "u"));
        EXPECT_EQ("金额", AdoEval(engine, "n"));
        EXPECT_EQ(0, source.Next());
    }
    EXPECT_TRUE(db.Run("DROP DATABASE zk_vossiter_decimal")) << db.error;
}

}  // namespace
