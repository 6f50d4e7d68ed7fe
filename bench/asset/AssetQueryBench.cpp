// The asset query module: CQueryDoc::RunQuery of a one-table query over
// 10,000 equipment records (the statement composed, run and filled into a
// read-only result table, then the calculation pass) against the MariaDB
// C API storing the same statement's rows, fetching them and converting
// every value to its column's type and then to the text of its result cell
// (target: at most 1.5; the result check wants the C API's texts in the
// query's cells, and the same cells from a fill of the same template with
// JsReportEngine over MysqlppReportDatasource); and the catalogue's Build
// of 500 query ids against the same 501 statements run bare. Times are the
// process's CPU time. A query is timed one call at a time, in turn with one
// call of the reference, as a user runs it: calls back to back would meet
// the caches the last one left warm. The server is the test fixture's:
// start it with
//   scripts/mariadb-fixture start /tmp/fixture.env
// and run with ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/asset_query_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env).

#include <stdlib.h>

#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <mysql++/mysql++.h>

#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/query/KestruneHost.h"
#include "asset/query/QueryCatalagTreeBuilder.h"
#include "asset/query/QueryDoc.h"
#include "asset/query/QueryModule.h"
#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "bench/asset/CpuRatioReporter.h"
#include "bench/asset/EquipBenchTable.h"
#include "common/fileutil/EncryptString.h"
#include "platform/testsupport/MariaDbFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportTemplate.h"
#include "reportengine/ReportUtil.h"
#include "reportengine/mysql/CScriptMysqlppEngine.h"
#include "reportengine/mysql/MysqlppReportDatasource.h"
#include "script/JSScriptRuntime.h"
#include "table/CellPropertyKeys.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

namespace {

const char kQueryBenchDatabase[] = "zk_kestrune_query_bench";
constexpr int kQueryRecords = 10000;
constexpr int kCatalogIds = 500;
const char kQuerySql[] = "select sbid, sbmc, dwid, yz, ljzj from equip_main";
const char kQueryFixed[] = "ljzj < yz";

struct QueryBenchSetup {
    ZkTest::MariaDbFixture server;
    ZkTest::TempDir home;
    Properties settings;
    std::unique_ptr<mysqlpp::Connection> connection;
};

QueryBenchSetup& QuerySetup()
{
    static QueryBenchSetup setup;
    return setup;
}

class QueryBenchHost : public MysqlKestruneParam {
public:
    void GetContextProperties(IProperties* properties) override { properties->SetString("Units", "1, 2, 3"); }
    IUnit* GetUnitManager() override { return nullptr; }
};

// The one report table of the query: a band row of the five fields.
class QueryBenchTemplates : public TableFactory {
public:
    QueryBenchTemplates() : m_table(new ZelkorTable::StyleManager(), "T1", "设备清单")
    {
        const char* const fields[] = {"sbid", "sbmc", "dwid", "yz", "ljzj"};
        m_table.OnNewTable(1, 5, 0, 0);
        for (int col = 0; col < 5; ++col) {
            Properties keys;
            keys.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_dataType, col < 3 ? "text" : "numeric");
            CCell& cell = m_table.GetCell(0, col);
            cell.SetStyle(m_table.GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
            m_table.SetCellValue(0, col, fields[col]);
            if (col == 0)
                ReportEngine::SetCellFill(&cell, 2);
        }
        Properties settings;
        settings.SetString("Sql", kQuerySql);
        settings.SetString("Condition", kQueryFixed);
        m_table.SetProperties(settings);
    }
    bool GetTables(std::vector<CTable*>& tables, IScript*, IProperties*, const char*) override
    {
        tables = {&m_table};
        return true;
    }
    void SaveModifiedTables() override {}
    CTable* Table() { return &m_table; }

private:
    CTable m_table;
};

bool PrepareQueries()
{
    QueryBenchSetup& setup = QuerySetup();
    std::string why;
    if (!ZkTest::ReadMariaDbFixture(setup.server, why)) {
        std::fprintf(stderr, "no database server: %s\n", why.c_str());
        return false;
    }
    ::setenv("QUARNE_HOME", setup.home.path.c_str(), 1);
    std::string scrambled;
    for (char last = 'a'; last <= 'z' && scrambled.empty(); ++last) {
        std::ofstream(setup.home / "secrets.properties", std::ios::binary | std::ios::trunc)
            << "scrambler.key=kq7wm" << last << "\r\nscrambler.m=1013\r\nscrambler.n=8388587\r\nscrambler.a=91\r\n";
        scrambled = CEncryptString::EncryptBlock(setup.server.password);
    }
    auto connection = std::make_unique<mysqlpp::Connection>(true);
    connection->set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    connection->connect(nullptr, setup.server.host.c_str(), setup.server.user.c_str(), setup.server.password.c_str(),
                        setup.server.port);
    mysqlpp::Connection* c = connection.get();
    c->query(std::string("DROP DATABASE IF EXISTS ") + kQueryBenchDatabase).exec();
    c->query(std::string("CREATE DATABASE ") + kQueryBenchDatabase + " CHARACTER SET utf8mb4").exec();
    c->select_db(kQueryBenchDatabase);
    c->query("create table equip_main (sbid varchar(20) primary key, sbmc varchar(100) character set gbk, "
             "dwid int, yz decimal(14,2), ljzj decimal(14,2))")
        .exec();
    std::string rows;
    for (int i = 0; i < kQueryRecords; ++i) {
        char row[160];
        std::snprintf(row, sizeof row, "%s('SB%06d', '台式计算机%d', %d, %d.00, %d.00)", i ? "," : "", i, i, i % 50,
                      6000 + i, i % 6000);
        rows += row;
    }
    c->query("insert into equip_main values " + rows).exec();
    c->query("create table query_setting (type varchar(16), ids text)").exec();
    c->query("create table query_template (id int primary key, name varchar(100), condname varchar(100))").exec();
    std::string ids;
    std::string names;
    for (int id = 1; id <= kCatalogIds; ++id) {
        ids += (id > 1 ? "," : "") + std::to_string(id);
        names += (id > 1 ? ",(" : "(") + std::to_string(id) + ", '查询" + std::to_string(id) + "', '设备查询')";
    }
    c->query("insert into query_setting values ('0', '" + ids + "')").exec();
    c->query("insert into query_template values " + names).exec();

    setup.settings.SetString("host", setup.server.host.c_str());
    setup.settings.SetInt("port", static_cast<int>(setup.server.port));
    setup.settings.SetString("user", setup.server.user.c_str());
    setup.settings.SetString("password", scrambled.c_str());
    setup.settings.SetString("database", kQueryBenchDatabase);
    MysqlppConnectionManager::GetInstance()->Init(&setup.settings);
    AssetBench::ReopenForReading(*connection, setup.server, kQueryBenchDatabase);
    setup.connection = std::move(connection);
    return MysqlppConnectionManager::GetInstance()->TryGetConnection() != nullptr;
}

// The query's rows as the C API stores them, fetched and converted to the
// cells the result table hands out: each value read as its column's type
// (the texts kept, the unit an integer, the two amounts doubles) and
// written as the cell's text, the unit's "%d" and the amounts' "%f" (the
// result table's numeric cells keep six decimals; its format decides what
// is shown).
struct QueryBenchRow {
    std::string sbid;
    std::string sbmc;
    std::string dwid;
    std::string yz;
    std::string ljzj;
};

void QueryIntegerText(const char* field, std::string& text)
{
    char buffer[24];
    const long value = field ? std::strtol(field, nullptr, 10) : 0;
    text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void QueryAmountText(const char* field, std::string& text)
{
    char buffer[400];
    const double value = field ? std::strtod(field, nullptr) : 0;
    text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr);
}

MYSQL*& QueryDirect()
{
    static MYSQL* direct = nullptr;
    return direct;
}

bool QueryRowsByHand(std::vector<QueryBenchRow>& rows)
{
    rows.clear();
    const std::string sql = std::string(kQuerySql) + " where (" + kQueryFixed + ")";
    return AssetBench::StoreAndFetch(QueryDirect(), sql, [&](MYSQL_ROW row, const unsigned long* lengths, unsigned int) {
        QueryBenchRow& values = rows.emplace_back();
        if (row[0])
            values.sbid.assign(row[0], lengths[0]);
        if (row[1])
            values.sbmc.assign(row[1], lengths[1]);
        QueryIntegerText(row[2], values.dwid);
        QueryAmountText(row[3], values.yz);
        QueryAmountText(row[4], values.ljzj);
    });
}

// One RunQuery, then one fetch by hand, the first of a pair alternating.
void TimeQueryAgainstCApi()
{
    constexpr int kRounds = 21;
    QueryBenchHost host;
    QueryBenchTemplates templates;
    host.m_pConnection = QuerySetup().connection.get();
    host.m_pQueryTemplateFactory = &templates;
    Kestrune::CQueryDoc doc(&host);
    std::vector<QueryBenchRow> rows;
    const auto ours = [&] {
        doc.RunQuery("1");
        if (!doc.GetCurrentTable())
            BenchStats::Stop("asset_query_bench", "the query produced no table");
    };
    const auto reference = [&] {
        if (!QueryRowsByHand(rows))
            BenchStats::Stop("asset_query_bench", std::string("the C API's rows: ") + mysql_error(QueryDirect()));
    };
    BenchStats::Interleave(kRounds, ours, reference).Print("RunQuery / C API rows", "at most 1.5");
}

void CatalogBuild(benchmark::State& state)
{
    Kestrune::SetQueryCatalogType("0");
    Kestrune::QueryCatalagTreeBuilder builder;
    for (auto _ : state) {
        builder.Build();
        benchmark::DoNotOptimize(builder.GetChildrenCount("1"));
    }
}

void CatalogStatementsBare(benchmark::State& state)
{
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
    for (auto _ : state) {
        std::size_t bytes = 0;
        mysqlpp::Query setting = connection->query("SELECT ids FROM query_setting WHERE type = '0'");
        const mysqlpp::StoreQueryResult ids = setting.store();
        bytes += ids[0][0].length();
        for (int id = 1; id <= kCatalogIds; ++id) {
            mysqlpp::Query name = connection->query("SELECT name FROM query_template WHERE id = " + std::to_string(id));
            const mysqlpp::StoreQueryResult found = name.store();
            bytes += found[0][0].length();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

// The query shows the cells the fill by hand makes; the catalogue holds a
// node of every template's name.
void CheckQueries()
{
    QueryBenchHost host;
    QueryBenchTemplates templates;
    host.m_pConnection = QuerySetup().connection.get();
    host.m_pQueryTemplateFactory = &templates;
    Kestrune::CQueryDoc doc(&host);
    doc.RunQuery("1");
    if (!doc.GetCurrentTable())
        BenchStats::Stop("asset_query_bench", "the query produced no table");
    const std::string shown = TableTexts(*doc.GetCurrentTable());

    QueryBenchTemplates byHandTemplates;
    CTaskScript script;
    Properties book;
    std::unique_ptr<ReportTemplate> report = ReportUtil::MakeReportTemplate({byHandTemplates.Table()}, &book, &script);
    mysqlpp::StoreQueryResult result =
        QuerySetup().connection->query(std::string(kQuerySql) + " where (" + kQueryFixed + ")").store();
    MysqlppReportDatasource source(&result);
    CScriptMysqlppEngine engine;
    engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source);
    JsReportEngine fill(&engine);
    std::vector<CTable*> tables = fill.FillReport(report.get(), &source);
    if (tables.size() != 1 || !tables[0])
        BenchStats::Stop("asset_query_bench", "the fill produced no table");
    const std::string filled = TableTexts(*tables[0]);
    for (CTable* table : tables)
        delete table;
    BenchStats::CheckSame("asset_query_bench", "the query's cells and the fill's", shown, filled);

    // The C API's rows are the query's cells, row by row and field by field.
    std::vector<QueryBenchRow> rows;
    if (!QueryRowsByHand(rows))
        BenchStats::Stop("asset_query_bench", std::string("the C API's rows: ") + mysql_error(QueryDirect()));
    std::string byHand;
    for (const QueryBenchRow& row : rows)
        for (const std::string* text : {&row.sbid, &row.sbmc, &row.dwid, &row.yz, &row.ljzj})
            byHand += *text + (text == &row.ljzj ? "\t\n" : "\t");
    BenchStats::CheckSame("asset_query_bench", "the query's cells and the C API's", shown, byHand);
    if (rows.empty())
        BenchStats::Stop("asset_query_bench", "the query found no record");

    Kestrune::SetQueryCatalogType("0");
    Kestrune::QueryCatalagTreeBuilder builder;
    builder.Build();
    Tessilon::ITreeNodeBuilder::NodeVector nodes;
    builder.GetAllNodes(nodes);
    std::string texts;
    for (const Tessilon::ITreeNodeBuilder::Node* node : nodes)
        texts += node->text + "\n";
    for (int id = 1; id <= kCatalogIds; ++id)
        if (texts.find("查询" + std::to_string(id) + "\n") == std::string::npos)
            BenchStats::Stop("asset_query_bench", "the catalogue has no node of template " + std::to_string(id));
}

BENCHMARK(CatalogBuild)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(CatalogStatementsBare)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!PrepareQueries() || !(QueryDirect() = AssetBench::ConnectDirect(kQueryBenchDatabase)))
        return 1;
    CheckQueries();
    AssetBench::CpuRatioReporter reporter(
        {{"catalogue Build / bare", "CatalogBuild", "CatalogStatementsBare", "1.2"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    TimeQueryAgainstCApi();
    QuerySetup().connection->query(std::string("DROP DATABASE IF EXISTS ") + kQueryBenchDatabase).exec();
    QuerySetup().connection.reset();
    mysql_close(QueryDirect());
    MysqlppConnectionManager::GetInstance()->Init(nullptr);
    return 0;
}
