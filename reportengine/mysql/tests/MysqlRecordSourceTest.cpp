#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>
#include <mysql++/options.h>

#include "platform/testsupport/MariaDbFixture.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportTemplate.h"
#include "reportengine/mysql/CScriptMysqlppEngine.h"
#include "reportengine/mysql/MysqlStoredResult.h"
#include "reportengine/mysql/MysqlppReportDatasource.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "table/CellPropertyKeys.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

std::vector<std::string> g_mysqlErrors;

void RecordMysqlScriptError(JSContext*, const char* message, const ScriptErrorReport*)
{
    g_mysqlErrors.push_back(message ? message : "");
}

// A database of the test's own on the fixture's server, made anew.
class MysqlRecordSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZkTest::MariaDbFixture server;
        std::string why;
        ASSERT_TRUE(ZkTest::ReadMariaDbFixture(server, why)) << why;
        connection.set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
        ASSERT_TRUE(connection.connect(nullptr, server.host.c_str(), server.user.c_str(), server.password.c_str(),
                                       server.port))
            << connection.error();
        // The database is named after the test (letters, digits and
        // underscores).
        database = std::string("zk_velquard_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : database)
            if (c == '/')
                c = '_';
        Run("DROP DATABASE IF EXISTS " + database);
        Run("CREATE DATABASE " + database + " CHARACTER SET utf8mb4");
        ASSERT_TRUE(connection.select_db(database)) << connection.error();
        g_mysqlErrors.clear();
        CScriptEngine::SetErrorReporter(RecordMysqlScriptError);
    }

    void TearDown() override
    {
        CScriptEngine::SetErrorReporter(nullptr);
        if (connection.connected())
            Run("DROP DATABASE IF EXISTS " + database);
    }

    void Run(const std::string& sql)
    {
        mysqlpp::Query query = connection.query(sql);
        ASSERT_TRUE(query.exec()) << sql << ": " << query.error();
    }

    mysqlpp::StoreQueryResult Store(const std::string& sql)
    {
        mysqlpp::Query query = connection.query(sql);
        mysqlpp::StoreQueryResult result = query.store();
        EXPECT_TRUE(result) << sql << ": " << query.error();
        return result;
    }

    // A record source over the statement's rows: a stored result of
    // mysql++, or, with ours, the rows the client library keeps.
    std::unique_ptr<MysqlppReportDatasource> Source(const std::string& sql, bool ours)
    {
        if (!ours) {
            kept = Store(sql);
            return std::make_unique<MysqlppReportDatasource>(&kept);
        }
        std::string error;
        stored = MysqlStoredResult::Store(connection, sql, error);
        EXPECT_TRUE(stored) << sql << ": " << error;
        return std::make_unique<MysqlppReportDatasource>(stored.get());
    }

    // The text of a script's value in the engine, or "<failed>"; names are
    // lower-cased first, as a fill's scripts are, when asked.
    static std::string Eval(CScriptEngine& engine, const char* script, bool predeal = false)
    {
        std::string out;
        const std::string text = predeal ? CScriptEngine::PredealScript(script) : std::string(script);
        return engine.Eval("", text.c_str(), out) ? out : std::string("<failed>");
    }

    // Reads every row as a fill does: through the source's field of a
    // script where it gives one and reads, else by the script. Each text
    // read without the script is checked against the script's text;
    // gives, by script, how many values were read without it.
    static std::map<std::string, int> ReadRowsAsAFill(MysqlppReportDatasource& source, CScriptEngine& engine,
                                                      const std::vector<std::string>& scripts)
    {
        std::vector<CompiledScript*> compiled;
        std::vector<std::unique_ptr<ReportDirectField>> fields;
        std::map<std::string, int> direct;
        for (const std::string& script : scripts) {
            const std::string text = CScriptEngine::PredealScript(script);
            compiled.push_back(engine.Compile(text.c_str(), "", 0));
            fields.push_back(source.GetDirectField(nullptr, text));
            direct[script] = 0;
        }
        for (int row = 1; source.Next(); ++row) {
            for (std::size_t i = 0; i < scripts.size(); ++i) {
                std::string text;
                const bool read = fields[i] && fields[i]->Read(text);
                const std::string expected = JsReportEngine::EvalScript(&engine, compiled[i]);
                if (!read)
                    continue;
                EXPECT_EQ(expected, text) << scripts[i] << ", row " << row;
                ++direct[scripts[i]];
            }
        }
        return direct;
    }

    mysqlpp::Connection connection{false};
    mysqlpp::StoreQueryResult kept;
    std::unique_ptr<MysqlStoredResult> stored;
    std::string database;
};

// Both kinds of stored rows read alike.
class MysqlBothResultsTest : public MysqlRecordSourceTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Results, MysqlBothResultsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Ours") : std::string("MysqlppStore");
                         });

TEST_P(MysqlBothResultsTest, ColumnsReadAsGlobalsByType)
{
    Run("CREATE TABLE t (Amount DOUBLE, NAME VARCHAR(20), n INT NULL, u INT UNSIGNED, d DATE NULL, "
        "b BIGINT, ts DATETIME NULL)");
    mysqlpp::Query insert = connection.query("INSERT INTO t VALUES (%0q, %1q, %2, %3, %4q, %5, %6q)");
    insert.parse();
    ASSERT_TRUE(insert.execute("12.5", "北京分公司", "7", "4000000000", "2004-01-31", "-5000000000",
                               "2004-03-01 13:14:15"));
    ASSERT_TRUE(insert.execute("0.25", "上海", "NULL", "0", "2004-02-29", "3", "1999-12-31 23:59:58"));
    Run("INSERT INTO t VALUES (0.125, NULL, NULL, 1, NULL, 0, NULL)");
    std::unique_ptr<MysqlppReportDatasource> rows = Source("SELECT * FROM t ORDER BY Amount DESC", GetParam());
    MysqlppReportDatasource& source = *rows;
    CScriptMysqlppEngine engine;
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source));
    EXPECT_EQ(3, source.GetRecordCount());
    // Before the first row: no value, no exception.
    EXPECT_EQ("undefined", Eval(engine, "typeof amount"));
    EXPECT_EQ("undefined", Eval(engine, "typeof NAME", true));

    const char* date = "d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate() + ' ' + d.getHours() + "
                       "':' + d.getMinutes() + ':' + d.getSeconds() + '.' + d.getMilliseconds()";
    ASSERT_EQ(1, source.Next());
    EXPECT_EQ("12.5", Eval(engine, "Amount", true));
    EXPECT_EQ("北京分公司", Eval(engine, "name"));
    EXPECT_EQ("7", Eval(engine, "n"));
    EXPECT_EQ("4000000000", Eval(engine, "u"));
    EXPECT_EQ("true", Eval(engine, "u == 4000000000 && u > 0"));
    EXPECT_EQ("-5000000000", Eval(engine, "b"));
    EXPECT_EQ("2004-1-31 0:0:0.0", Eval(engine, date));
    EXPECT_EQ("true", Eval(engine, "d instanceof Date"));
    EXPECT_EQ("2004-3-1 13:14:15", Eval(engine, "ts.getFullYear() + '-' + (ts.getMonth() + 1) + '-' + ts.getDate() "
                                                "+ ' ' + ts.getHours() + ':' + ts.getMinutes() + ':' + ts.getSeconds()"));
    Eval(engine, "var kept = d;");

    ASSERT_EQ(1, source.Next());
    EXPECT_EQ("0", Eval(engine, "n"));  // NULL
    EXPECT_EQ("2004-2-29 0:0:0.0", Eval(engine, date));
    EXPECT_EQ("true", Eval(engine, "kept === d"));  // one Date per column

    ASSERT_EQ(1, source.Next());
    EXPECT_EQ("", Eval(engine, "name"));
    EXPECT_EQ("string", Eval(engine, "typeof name"));
    EXPECT_EQ("1900-1-1 0:0:0.0", Eval(engine, date));
    EXPECT_EQ(0, source.Next());
    EXPECT_EQ(0, source.Next());

    // Columns are read-only.
    EXPECT_EQ("<failed>", Eval(engine, "amount = 1"));
    ASSERT_FALSE(g_mysqlErrors.empty());
    EXPECT_NE(std::string::npos, g_mysqlErrors.back().find("'amount'是只读属性。")) << g_mysqlErrors.back();
}

// Columns are found by the engine's key of their names in a table of
// limited room: with more columns than it holds, every name still reads
// its own column, in whatever order the names come, row after row.
TEST_P(MysqlBothResultsTest, EveryColumnOfAWideRowReadsItsOwnColumn)
{
    constexpr int kColumns = 5000;
    std::string first = "SELECT ";
    std::string second = " UNION ALL SELECT ";
    for (int i = 0; i < kColumns; ++i) {
        first += (i ? ", " : "") + std::to_string(i) + " AS c" + std::to_string(i);
        second += (i ? ", " : "") + std::to_string(i + kColumns);
    }
    std::unique_ptr<MysqlppReportDatasource> rows = Source(first + second, GetParam());
    CScriptMysqlppEngine engine;
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), rows.get()));
    // The names that do not give their column's value, for the orders of
    // reading: forwards, backwards, and by a stride that meets every name.
    const std::string misread = "var bad = []; for (var n = 0; n < " + std::to_string(kColumns) +
                                "; ++n) { var i = order(n); if (this['c' + i] !== i + base) bad.push(i); } "
                                "bad.slice(0, 5).join(',')";
    const std::string orders[] = {"function order(n) { return n; }",
                                  "function order(n) { return " + std::to_string(kColumns - 1) + " - n; }",
                                  "function order(n) { return n * 7 % " + std::to_string(kColumns) + "; }"};
    for (int row = 0; row < 2; ++row) {
        ASSERT_EQ(1, rows->Next());
        ASSERT_EQ("", Eval(engine, ("var base = " + std::to_string(row * kColumns) + "; ''").c_str()));
        for (const std::string& order : orders) {
            ASSERT_EQ("", Eval(engine, (order + "; ''").c_str()));
            EXPECT_EQ("", Eval(engine, misread.c_str())) << "row " << row << ", " << order;
        }
    }
}

TEST_F(MysqlRecordSourceTest, NamesThatDifferInCaseAndUnusualNames)
{
    std::string big(1 << 20, 'x');
    big.replace(0, 6, "金额");
    Run("CREATE TABLE t (v LONGTEXT)");
    mysqlpp::Query insert = connection.query("INSERT INTO t VALUES (%0q)");
    insert.parse();
    ASSERT_TRUE(insert.execute(big));
    mysqlpp::StoreQueryResult result =
        Store("SELECT 1 AS Name, 2 AS NAME, COUNT(*), 3.5 AS `金额`, MAX(v) AS v FROM t");
    MysqlppReportDatasource source(&result);
    CScriptMysqlppEngine engine;
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source));
    ASSERT_EQ(1, source.Next());
    EXPECT_EQ("2", Eval(engine, "name"));
    EXPECT_EQ("1", Eval(engine, "this['count(*)']"));
    EXPECT_EQ("3.5", Eval(engine, "金额"));
    EXPECT_EQ(std::to_string(big.size() - 4), Eval(engine, "v.length"));  // 6 bytes of 金额 are 2 UTF-16 units
}

TEST_F(MysqlRecordSourceTest, StoredRowsOfAFailingOrRowlessStatementAreRefused)
{
    std::string error;
    EXPECT_FALSE(MysqlStoredResult::Store(connection, "SELECT * FROM missing", error));
    EXPECT_NE(std::string::npos, error.find("missing")) << error;
    EXPECT_FALSE(MysqlStoredResult::Store(connection, "SET @a = 1", error));
    EXPECT_FALSE(error.empty());
    // The connection is usable afterwards, and an empty result is a result.
    Run("CREATE TABLE t (a INT)");
    std::unique_ptr<MysqlStoredResult> empty = MysqlStoredResult::Store(connection, "SELECT a FROM t", error);
    ASSERT_TRUE(empty) << error;
    MysqlppReportDatasource none(empty.get());
    EXPECT_EQ(0, none.GetRecordCount());
    EXPECT_EQ(0, none.Next());
    EXPECT_EQ(1u, none.GetColumnCount());
}

TEST_F(MysqlRecordSourceTest, ManyColumnsAndAnEmptyResult)
{
    std::string select = "SELECT ";
    for (int i = 0; i < 10000; ++i)
        select += (i ? ", " : "") + std::to_string(i) + " AS c" + std::to_string(i);
    mysqlpp::StoreQueryResult wide = Store(select);
    ASSERT_EQ(10000u, wide.num_fields());
    MysqlppReportDatasource source(&wide);
    CScriptMysqlppEngine engine;
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source));
    ASSERT_EQ(1, source.Next());
    EXPECT_EQ("9999", Eval(engine, "c9999 + c0"));

    Run("CREATE TABLE t (a INT)");
    mysqlpp::StoreQueryResult empty = Store("SELECT a FROM t");
    MysqlppReportDatasource none(&empty);
    EXPECT_EQ(0, none.GetRecordCount());
    EXPECT_EQ(0, none.Next());
}

// What numeric columns give for texts the server does not send: the rows
// of a real result are replaced by rows made of the given texts (a null
// pointer for NULL), with the column types of the result.
TEST_F(MysqlRecordSourceTest, NumericColumnsReadNullsAndTextsThatDoNotConvert)
{
    Run("CREATE TABLE t (d DOUBLE NULL, i INT NULL, u INT UNSIGNED NULL, b BIGINT NULL, ub BIGINT UNSIGNED NULL, "
        "f FLOAT NULL)");
    Run("INSERT INTO t VALUES (1, 1, 1, 1, 1, 1)");
    mysqlpp::StoreQueryResult result = Store("SELECT d, i, u, b, ub, f FROM t");
    ASSERT_EQ(1u, result.num_rows());

    struct NumericCase {
        const char* text;  // null: NULL
        const char* d;     // "typeof v + ' ' + v" of each column
        const char* i;
        const char* u;
        const char* b;
        const char* ub;
        const char* f;
    };
    const char* const kNoValue = "undefined undefined";
    const NumericCase cases[] = {
        {"12.5", "number 12.5", kNoValue, kNoValue, kNoValue, kNoValue, "number 12.5"},
        {nullptr, "number 0", "number 0", "number 0", "number 0", "number 0", "number 0"},
        {"", "number 0", "number 0", "number 0", "number 0", "number 0", "number 0"},
        {"7", "number 7", "number 7", "number 7", "number 7", "number 7", "number 7"},
        {"7.000", "number 7", "number 7", "number 7", "number 7", "number 7", "number 7"},
        {"7.", "number 7", "number 7", "number 7", "number 7", "number 7", "number 7"},
        // The unsigned columns read as the signed ones do.
        {"-3", "number -3", "number -3", "number -3", "number -3", "number -3", "number -3"},
        {"+2", "number 2", "number 2", "number 2", "number 2", "number 2", "number 2"},
        {" 5 ", "number 5", "number 5", "number 5", "number 5", "number 5", "number 5"},
        {".5", "number 0.5", kNoValue, kNoValue, kNoValue, kNoValue, "number 0.5"},
        {"1e3", "number 1000", kNoValue, kNoValue, kNoValue, kNoValue, "number 1000"},
        {"2.5E-3", "number 0.0025", kNoValue, kNoValue, kNoValue, kNoValue, "number 0.0025"},
        {"4000000000", "number 4000000000", "number 4000000000", "number 4000000000", "number 4000000000",
         "number 4000000000", "number 4000000000"},
        // Floating numbers out of range: the largest value, or 0 below the smallest.
        {"1e400", "number 1.7976931348623157e+308", kNoValue, kNoValue, kNoValue, kNoValue,
         "number 1.7976931348623157e+308"},
        {"-1e400", "number -1.7976931348623157e+308", kNoValue, kNoValue, kNoValue, kNoValue,
         "number -1.7976931348623157e+308"},
        {"1e-400", "number 0", kNoValue, kNoValue, kNoValue, kNoValue, "number 0"},
        {"4.9406564584124654e-324", "number 5e-324", kNoValue, kNoValue, kNoValue, kNoValue, "number 5e-324"},
        // Integers past 64 bits: the largest of the type.
        {"99999999999999999999", "number 100000000000000000000", "number 9223372036854776000",
         "number 9223372036854776000", "number 9223372036854776000", "number 9223372036854776000",
         "number 100000000000000000000"},
        // Texts that do not convert give no value.
        {"abc", kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue},
        {"1.5x", kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue},
        {"0x10", kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue},
        {"inf", kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue},
        {"nan", kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue},
        // Texts read to their end without giving a number: 0.
        {"1e", "number 0", kNoValue, kNoValue, kNoValue, kNoValue, "number 0"},
        {"-", "number 0", "number 0", "number 0", "number 0", "number 0", "number 0"},
        {"1 2", kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue},
    };
    for (const NumericCase& c : cases) {
        std::vector<char*> texts(6, const_cast<char*>(c.text));
        const unsigned long length = c.text ? std::strlen(c.text) : 0;
        const unsigned long lengths[6] = {length, length, length, length, length, length};
        result[0] = mysqlpp::Row(texts.data(), &result, lengths, false);
        MysqlppReportDatasource source(&result);
        CScriptMysqlppEngine engine;
        ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source));
        ASSERT_EQ(1, source.Next());
        const std::string label = c.text ? c.text : "NULL";
        EXPECT_EQ(c.d, Eval(engine, "typeof d + ' ' + d")) << label;
        EXPECT_EQ(c.i, Eval(engine, "typeof i + ' ' + i")) << label;
        EXPECT_EQ(c.u, Eval(engine, "typeof u + ' ' + u")) << label;
        EXPECT_EQ(c.b, Eval(engine, "typeof b + ' ' + b")) << label;
        EXPECT_EQ(c.ub, Eval(engine, "typeof ub + ' ' + ub")) << label;
        EXPECT_EQ(c.f, Eval(engine, "typeof f + ' ' + f")) << label;
    }
    // The sign of a zero is kept.
    const char* zero[] = {"-0", "-0", "-0", "-0", "-0", "-0"};
    const unsigned long lengths[6] = {2, 2, 2, 2, 2, 2};
    result[0] = mysqlpp::Row(const_cast<char**>(zero), &result, lengths, false);
    MysqlppReportDatasource source(&result);
    CScriptMysqlppEngine engine;
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source));
    ASSERT_EQ(1, source.Next());
    EXPECT_EQ("-Infinity Infinity", Eval(engine, "1 / d + ' ' + 1 / i"));
}

TEST_P(MysqlBothResultsTest, ListTemplateGivesTheSumsOfAGroupBy)
{
    Run("CREATE TABLE sales (region VARCHAR(20), amount DOUBLE)");
    mysqlpp::Query insert = connection.query("INSERT INTO sales VALUES (%0q, %1)");
    insert.parse();
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"north", "10.5"}, {"south", "3"}, {"north", "1.25"}, {"east", "7"}, {"south", "0.5"}, {"o'brien", "2"},
    };
    for (const auto& [region, amount] : rows)
        ASSERT_TRUE(insert.execute(region, amount));
    std::unique_ptr<MysqlppReportDatasource> sales = Source("SELECT region, amount FROM sales", GetParam());
    mysqlpp::StoreQueryResult expected =
        Store("SELECT region, SUM(amount) FROM sales GROUP BY region ORDER BY region");

    // One band row: the region (a text key, fill 2) and the amount.
    auto design = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "S1", "销售");
    design->OnNewTable(1, 2, 0, 0);
    Properties textCell;
    textCell.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_dataType, "text");
    CCell& key = design->GetCell(0, 0);
    key.SetStyle(design->GetStyleManager()->NewStyle(key.GetStyle(), textCell, nullptr));
    design->SetCellValue(0, 0, "Region");
    design->SetCellValue(0, 1, "AMOUNT");
    ReportEngine::SetCellFill(&design->GetCell(0, 0), 2);
    ReportTemplate reportTemplate;
    reportTemplate.SetTemplates({design.get()});

    MysqlppReportDatasource& source = *sales;
    CScriptMysqlppEngine engine;
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source));
    JsReportEngine fill(&engine);
    std::vector<CTable*> tables = fill.FillReport(&reportTemplate, &source);
    ASSERT_EQ(1u, tables.size());
    std::unique_ptr<CTable> table(tables[0]);
    ASSERT_EQ(static_cast<int>(expected.num_rows()), table->GetRowCount());
    for (std::size_t i = 0; i < expected.num_rows(); ++i) {
        const int row = static_cast<int>(i);
        EXPECT_EQ(std::string(expected[i][0].c_str()), table->GetCellValue(row, 0));
        char sum[64];
        std::snprintf(sum, sizeof sum, "%f", static_cast<double>(expected[i][1]));
        EXPECT_EQ(sum, table->GetCellValue(row, 1)) << expected[i][0];
    }
    EXPECT_TRUE(g_mysqlErrors.empty());
}

// A cell whose script only names a column is read by the source with the
// very text its script gives, from the second row on (the first shows that
// the name reads the column); everything else keeps its script.
TEST_P(MysqlBothResultsTest, ColumnReadsMatchScripts)
{
    Run("CREATE TABLE t (k INT, d DOUBLE NULL, f FLOAT NULL, i INT NULL, ti TINYINT NULL, dm DECIMAL(20,4) NULL, "
        "b BIGINT NULL, ub BIGINT UNSIGNED NULL, txt VARCHAR(20) NULL, bin VARBINARY(20) NULL, dt DATE NULL, "
        "ts DATETIME NULL, MiXed INT NULL)");
    Run("INSERT INTO t VALUES "
        "(1, 12.5, 0.1, 7, 1, 12.34, 9223372036854775807, 18446744073709551615, '北京分公司', 'plain', "
        "'2004-01-31', '2004-03-01 13:14:15', 1), "
        "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        // GBK bytes (of 北京, row 3) and an encoded surrogate (row 5) are no
        // text the engine keeps; a NUL (row 4) it keeps.
        "(3, -2.5e-7, -3, -2147483648, -128, -0.0001, -9223372036854775808, 0, '', x'B1B1BEA9', '1999-12-31', "
        "'1999-12-31 23:59:58', 3), "
        // Whole numbers just inside and outside what reads as an integer.
        "(4, 1073741823, 1e30, 1073741824, 0, 99999999999999.9999, 4000000000, 4000000000, '😀 a\tb', x'610062', "
        "'2004-02-29', NULL, -1073741824), "
        "(5, 1e300, 3.25, -1073741825, 127, 0.5, -1, 1, 'Ünïcödé', x'EDA080', NULL, NULL, 5), "
        // Whole numbers whose texts are their digits (nine at most) and
        // those that only look so: a minus zero, ten digits.
        "(6, -0e0, 100, 999999999, -12, 6000.0000, -999999999, 7, '台式计算机12', 'plain', NULL, NULL, 0), "
        "(7, 1000000000, -7, -1000000000, 0, -0.0000, 1073741823, 1000000000, '设备 ＡＢＣ𠀀', 'x', NULL, NULL, -5)");
    std::unique_ptr<MysqlppReportDatasource> rows =
        Source("SELECT *, d AS 金额, k * 10 AS Dup, k * 100 AS DUP FROM t ORDER BY k", GetParam());
    CScriptMysqlppEngine engine;
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), rows.get()));
    const std::map<std::string, int> direct = ReadRowsAsAFill(
        *rows, engine,
        {"k", "d", "f", "i", "ti", "dm", "b", "ub", "txt", "bin", "dt", "ts", "mixed", "MIXED", "MiXed", "金额",
         "dup", "d;", "d \n", "nosuch", "d * 2", "(d)", "this", "typeof d"});
    // Rows 2 to 7 of every plain read of a number or text, but for the
    // texts the engine would not keep; never a date, a missing column or
    // more than a name.
    const std::map<std::string, int> expected = {
        {"k", 6}, {"d", 6}, {"f", 6}, {"i", 6}, {"ti", 6}, {"dm", 6}, {"b", 6}, {"ub", 6}, {"txt", 6},
        {"bin", 4}, {"dt", 0}, {"ts", 0}, {"mixed", 6}, {"MIXED", 6}, {"MiXed", 6}, {"金额", 6}, {"dup", 6},
        {"d;", 6}, {"d \n", 6}, {"nosuch", 0}, {"d * 2", 0}, {"(d)", 0}, {"this", 0}, {"typeof d", 0}};
    EXPECT_EQ(expected, direct);
}

// The texts of a fill are the same with the source's reads as with the
// scripts (a common script makes every cell run its script), errors of
// missing columns included: whole amounts and fractions, keys and texts with
// a NUL (a group is named by its key up to the NUL), a group of several
// records.
TEST_P(MysqlBothResultsTest, FillMatchesScriptPath)
{
    Run("CREATE TABLE t (region VARCHAR(30), amount DOUBLE NULL, n BIGINT UNSIGNED NULL, note VARCHAR(30) NULL, "
        "dm DECIMAL(12,2) NULL)");
    Run("INSERT INTO t VALUES ('north', 10.5, 18446744073709551615, '北', 6000.00), ('south', NULL, 3, NULL, -7.50), "
        "('north', 1.25, NULL, '', 12.00), ('east', -0.125, 1073741824, 'x', NULL), ('south', 0.5, 0, 'y', 0.00), "
        "('we\\0st', 4, 5, 'a\\0b', 3.00), ('we\\0stern', 6, 6, 'abcdefghij\\0klmnopqr', -2.00), "
        "('abcdefghij\\0klmno', 7, 7, 'c', 1.00), ('east  ', 2, 1, 'z \t', 1.00)");
    auto design = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "S1", "清单");
    design->OnNewTable(1, 7, 0, 0);
    Properties textCell;
    textCell.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_dataType, "text");
    for (int col : {0, 3}) {
        CCell& cell = design->GetCell(0, col);
        cell.SetStyle(design->GetStyleManager()->NewStyle(cell.GetStyle(), textCell, nullptr));
    }
    ReportEngine::SetCellFill(&design->GetCell(0, 0), 2);
    const char* const cells[] = {"Region", "AMOUNT", "n", "note", "nosuch", "amount * 2", "dm"};
    for (int col = 0; col < 7; ++col)
        design->SetCellValue(0, col, cells[col]);

    std::vector<std::vector<std::string>> tables;
    std::vector<std::vector<std::string>> errors;
    for (const char* common : {"", "0;"}) {
        ReportTemplate reportTemplate;
        reportTemplate.SetTemplates({design.get()});
        reportTemplate.SetCommonScript(common);
        std::unique_ptr<MysqlppReportDatasource> source = Source("SELECT * FROM t", GetParam());
        CScriptMysqlppEngine engine;
        ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), source.get()));
        g_mysqlErrors.clear();
        JsReportEngine fill(&engine);
        std::vector<CTable*> results = fill.FillReport(&reportTemplate, source.get());
        ASSERT_EQ(1u, results.size());
        std::unique_ptr<CTable> table(results[0]);
        std::vector<std::string> texts;
        for (int row = 0; row < table->GetRowCount(); ++row)
            for (int col = 0; col < table->GetColumnCount(); ++col)
                texts.push_back(table->GetCellValue(row, col));
        tables.push_back(texts);
        errors.push_back(g_mysqlErrors);
    }
    EXPECT_EQ(tables[1], tables[0]);
    EXPECT_EQ(errors[1], errors[0]);
    EXPECT_EQ(9u, errors[0].size());  // "nosuch" in every record
    // abcdefghij, east, north, south, we: the two keys that start "we" and
    // a NUL name one group, and a key's trailing blanks are trimmed as a
    // cell's text is.
    ASSERT_EQ(35u, tables[0].size());
    EXPECT_EQ("abcdefghij", tables[0][0]);
    EXPECT_EQ("east", tables[0][1 * 7]);
    EXPECT_EQ("1.875000", tables[0][1 * 7 + 1]);      // east's amounts
    EXPECT_EQ("z", tables[0][1 * 7 + 3]);             // its last note, trimmed
    EXPECT_EQ("6012.000000", tables[0][2 * 7 + 6]);   // north's dm
    EXPECT_EQ("-7.500000", tables[0][3 * 7 + 6]);     // south's
    EXPECT_EQ("we", tables[0][4 * 7]);
    EXPECT_EQ("10.000000", tables[0][4 * 7 + 1]);     // we's amounts
    EXPECT_EQ("abcdefghij", tables[0][4 * 7 + 3]);    // its last note
    EXPECT_EQ("1.000000", tables[0][4 * 7 + 6]);
}

// A name that the fill's engine binds to anything but the source's row
// object keeps its script, however the source would read the column.
TEST_F(MysqlRecordSourceTest, NamesBoundElsewhereKeepTheirScripts)
{
    Run("CREATE TABLE t (amount DOUBLE, note VARCHAR(20))");
    Run("INSERT INTO t VALUES (1.5, 'a'), (2.5, 'b'), (3.5, 'c')");
    const std::vector<std::string> scripts = {"amount", "note"};
    const std::map<std::string, int> none = {{"amount", 0}, {"note", 0}};

    // An engine without the row object: the names are its own globals.
    {
        std::unique_ptr<MysqlppReportDatasource> source = Source("SELECT * FROM t", false);
        CScriptMysqlppEngine bound;
        ASSERT_EQ(1, bound.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), source.get()));
        CScriptEngine other;
        ASSERT_EQ(1, other.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
        ASSERT_EQ("", Eval(other, "var amount = 7, note = 'other'; ''"));
        EXPECT_EQ(none, ReadRowsAsAFill(*source, other, scripts));
    }
    // The row object's engine, where a declaration of the scripts hides
    // the row's columns.
    {
        std::unique_ptr<MysqlppReportDatasource> source = Source("SELECT * FROM t", true);
        CScriptMysqlppEngine engine;
        ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), source.get()));
        ASSERT_EQ("", Eval(engine, "let amount = 7; const note = 'hidden'; ''"));
        EXPECT_EQ(none, ReadRowsAsAFill(*source, engine, scripts));
    }
    EXPECT_TRUE(g_mysqlErrors.empty()) << g_mysqlErrors.front();
}

}  // namespace
