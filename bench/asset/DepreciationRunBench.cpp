// The monthly depreciation run: CZheJiuRun's preparing and calculating steps
// over 10,000 assets of the straight-line method, and the statement file
// written (the client not run), against a bare loop that stores the same selection, runs the same
// compiled formula on the same table and writes the same lines with fwrite
// (target: at most 1.3); and ExecuteSqlFile of such a file of 10,000
// updates against the bare client reading it on its standard input
// (target: at most 1.05). Times are the process's CPU time; the client's
// own work runs in a child process on both sides of the second pair, whose
// times therefore add the CPU time of the children each side waited for
// (the shell and the client): the ratio weighs what the runner adds to the
// client's work; and IsAllowInputNewEquip over 100,000 depreciated rows against
// the bare "... limit 1" query (target: at most 1.1). The server is the test fixture's: start it with
//   scripts/mariadb-fixture start /tmp/fixture.env
// and run with ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/asset_depreciation_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env). Before the
// timing each pair is checked to give the same result: the same statement
// file, the same rows after the file of updates, the same answer.

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <mysql++/mysql++.h>

#include "asset/common/CommonApp.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/maintenance/ExecuteSqlFile.h"
#include "asset/finance/FinanceModule.h"
#include "asset/finance/FinanceSql.h"
#include "asset/finance/GetZheJiuStatusHelper.h"
#include "asset/finance/ZheJiuFormulaSet.h"
#include "asset/finance/ZheJiuRun.h"
#include "asset/host/demo/AssetDemoDatabase.h"
#include "bench/BenchStats.h"
#include "bench/asset/CpuRatioReporter.h"
#include "platform/testsupport/MariaDbFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "script/ScriptEngine.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kAssets = 10000;

struct RunSetup {
    ZkTest::TempDir home;
    ZkTest::TempDir files;
    AssetDemo::ServerAccount admin;
    AssetDemo::DemoNames names;
    AssetDemo::DemoResult demo;
    std::unique_ptr<CCommonApp> app;
    Properties bag;
    std::string updates;  // a file of 10,000 updates
    std::string mariadb;  // the client's arguments for the bare run
};

RunSetup& Setup()
{
    static RunSetup setup;
    return setup;
}

bool Prepare()
{
    RunSetup& s = Setup();
    ZkTest::MariaDbFixture server;
    std::string why;
    if (!ZkTest::ReadMariaDbFixture(server, why)) {
        std::fprintf(stderr, "asset_depreciation_bench: %s\n", why.c_str());
        return false;
    }
    ::setenv("QUARNE_HOME", s.home.path.c_str(), 1);
    ::setenv("TMPDIR", s.files.path.c_str(), 1);
    s.admin.port = static_cast<int>(server.port);
    s.admin.user = server.user;
    s.admin.password = server.password;
    s.names.database = "zk_depreciation_bench";
    s.names.account = "zk_depreciation_bench";
    if (!AssetDemo::MakeDemoDatabase(s.admin, s.names, s.demo, why)) {
        std::fprintf(stderr, "asset_depreciation_bench: %s\n", why.c_str());
        return false;
    }
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
    connection->query("update closeaccount set START = '2026-12-01' where CATALOG = 0").exec();
    // Straight-line assets only: no workload dialog, no first-time chooser.
    connection->query("delete from equip_zj").exec();
    connection->query("delete from equip_main").exec();
    for (int block = 0; block < kAssets; block += 1000) {
        std::string main = "insert into equip_main (sbid, sbmc, sblb, dwid, yz, ljzj, gzrq, syzk, id, zjfs) values ";
        std::string zj = "insert into equip_zj (sbid, FDZJFS, FDSYNX, CZL, YJTYF, ZjYF, LJZJ, JZ) values ";
        for (int i = block; i < block + 1000; ++i) {
            const std::string id = std::to_string(i + 1);
            main += (i > block ? "," : "") + std::string("('SB") + id + "', '设备" + id +
                    "', '0101', 2, 6000, 1500, '2022-03-01', '1', " + id + ", '1')";
            zj += (i > block ? "," : "") + std::string("(") + id + ", '1', 5, 5, 15, '2026-11-01', 1500, 4500)";
        }
        connection->query(main).exec();
        connection->query(zj).exec();
    }
    connection->query("create table zj_many like equip_zj").exec();
    for (int block = 0; block < 10 * kAssets; block += 5000) {
        std::string rows = "insert into zj_many (sbid, FDZJFS, FDSYNX, CZL, YJTYF, ZjYF) values ";
        for (int i = block; i < block + 5000; ++i)
            rows += (i > block ? "," : "") + std::string("(") + std::to_string(i + 1) + ", '1', 5, 5, 3, '2026-" +
                    (i % 2 ? "10" : "11") + "-01')";
        connection->query(rows).exec();
    }
    s.app = std::make_unique<CCommonApp>();
    const std::string launch = std::string(AssetDemo::kDemoUser) + "\\" + s.demo.password + "\\20261219\\0";
    if (!s.app->InitInstance({"bench", launch})) {
        std::fprintf(stderr, "asset_depreciation_bench: the start-up failed\n");
        return false;
    }
    s.bag.SetString("date", "2026-12-19");
    s.updates = s.files / "updates.sql";
    std::ofstream out(s.updates);
    out << "START TRANSACTION;\n";
    for (int i = 1; i <= kAssets; ++i)
        out << "update equip_zj set YZJE = '95.00' where sbid = '" << i << "';\n";
    out << "COMMIT;\n";
    return true;
}

constexpr const char* kProgram = "asset_depreciation_bench";

// One run of CZheJiuRun up to its booking, the client not run: the steps
// that prepare and calculate, and the statement file written; what the
// file held.
std::string RunOnce(mysqlpp::Connection* connection, MysqlCloseAccountDate* month, bool& started)
{
    RunSetup& s = Setup();
    CZheJiuRun run(0);
    started = month && run.Init(&s.bag, connection, COMMON::CEquipCoreEngine::GetInstance()->GetDictFactory(),
                                nullptr, month);
    CZheJiuRun::Booking booking;
    started = started && run.Prepare(booking) && run.Calculate(booking);
    if (!started)
        return {};
    const std::string text = booking.FileText();
    const std::string path = s.files / "run.sql";
    std::FILE* file = std::fopen(path.c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    std::remove(path.c_str());
    return text;
}

void Run(benchmark::State& state)
{
    RecordingMessageSink quiet;
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
    MysqlCloseAccountDate* month = Finance::FinanceMonth(connection, 0);
    for (auto _ : state) {
        bool started = false;
        RunOnce(connection, month, started);
        if (!started) {
            state.SkipWithError("the run cannot start");
            break;
        }
    }
}

// The same selection, formula, table and lines, by hand.
class BareRun {
public:
    BareRun() : m_connection(MysqlppConnectionManager::GetInstance()->GetConnection())
    {
        std::vector<CTable*> tables;
        TableFactoryManager::getInstance()->getTableFactory(0)->GetTables(tables, nullptr, nullptr, "资产折旧");
        m_table.Copy(tables.front());
        m_table.CreateRefTable();
        m_factory.BindTable(&m_table);
        m_formulas.Load(&m_table, m_factory.GetEngine(), 0, m_connection);
        m_dates.SetString("date", "2026-12-19");
        m_dates.SetString("startdate", "2026-12-01");
        m_dates.SetString("enddate", "2026-12-31");
    }

    // Writes the statement file at path.
    void Write(const std::string& path)
    {
        const std::string line = Finance::ReadStatement(m_connection, 0, 1);
        const std::string preparation =
            Tessilon::FillStatement(m_connection, Finance::ReadStatement(m_connection, 0, 3), &m_dates);
        // The month's preparation is tried for the selection and booked by
        // the file.
        m_connection->query("START TRANSACTION").exec();
        m_connection->query(preparation).exec();
        const mysqlpp::StoreQueryResult rows =
            m_connection
                ->query(Tessilon::FillStatement(m_connection, Finance::ReadStatement(m_connection, 0, 4), &m_dates))
                .store();
        m_connection->query("ROLLBACK").exec();
        std::FILE* file = std::fopen(path.c_str(), "w");
        std::fputs(("START TRANSACTION;\n" + preparation + ";\n").c_str(), file);
        for (const mysqlpp::Row& row : rows) {
            Properties record;
            for (std::size_t c = 0; c < rows.num_fields(); ++c) {
                const std::string value = row[c].is_null() ? std::string() : std::string(row[c].data(), row[c].length());
                record.SetString(rows.field_name(static_cast<int>(c)), value.c_str());
                int r = 0, col = 0;
                if (m_table.GetCellByFieldName(rows.field_name(static_cast<int>(c)).c_str(), r, col))
                    m_table.SetCellValue(r, col, value.c_str());
            }
            if (CompiledScript* script = m_formulas.GetRowScript())
                static_cast<void>(m_factory.GetEngine()->Execute(script, nullptr));
            for (const char* field : {"YZJE", "LJZJ", "JZ"}) {
                int r = 0, col = 0;
                if (m_table.GetCellByFieldName(field, r, col))
                    record.SetString(field, m_table.GetCellValue(r, col).c_str());
            }
            const std::string text = Tessilon::FillStatement(m_connection, line, &record) + "\n";
            std::fwrite(text.data(), 1, text.size(), file);
        }
        std::fputs("COMMIT;\n", file);
        std::fclose(file);
    }

private:
    mysqlpp::Connection* m_connection;
    CTable m_table{new ZelkorTable::StyleManager(), "ZJ", "资产折旧"};
    TableScriptEngineFactory m_factory;
    CZheJiuFormulaSet m_formulas;
    Properties m_dates;
};

void Bare(benchmark::State& state)
{
    BareRun bare;
    const std::string path = Setup().files / "bare.sql";
    for (auto _ : state) {
        bare.Write(path);
        std::remove(path.c_str());
    }
}

// This process's CPU time and that of the children it has waited for.
double CpuWithChildren()
{
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return BenchStats::CpuSeconds() + seconds(children.ru_utime) + seconds(children.ru_stime);
}

void RunFile(benchmark::State& state)
{
    for (auto _ : state) {
        const double start = CpuWithChildren();
        std::string error;
        if (!Tessilon::ExecuteSqlFile().Execute(Setup().updates.c_str(), nullptr, error))
            state.SkipWithError(error.c_str());
        state.SetIterationTime(CpuWithChildren() - start);
    }
}

// The bare client's command reading the file of updates on its standard
// input.
std::string BareClientCommand()
{
    const RunSetup& s = Setup();
    Properties config;
    config.LoadFile((s.home / "config.properties").c_str());
    const std::string password = MysqlppConnectionManager::PlainPassword(config.GetString("password", ""));
    const std::string options = s.files / "client.cnf";
    {
        std::ofstream cnf(options);
        cnf << "[client]\npassword=\"" << password << "\"\n";
    }
    return "mariadb --defaults-extra-file=" + options + " --default-character-set=utf8mb4 --host=" + s.admin.host +
           " --port=" + std::to_string(s.admin.port) + " --user=" + s.names.account + " " + s.names.database + " < " +
           s.updates;
}

void BareClient(benchmark::State& state)
{
    const std::string command = BareClientCommand();
    for (auto _ : state) {
        const double start = CpuWithChildren();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("the client failed");
        state.SetIterationTime(CpuWithChildren() - start);
    }
}

// IsAllowInputNewEquip over a depreciation table of 100,000 depreciated
// rows against the bare query it needs.
bool AllowInputOnce(MysqlCloseAccountDate* month)
{
    return CGetZheJiuStatusHelper().IsAllowInputNewEquip(month, "zj_many", "2027-01-01");
}

void AllowInput(benchmark::State& state)
{
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
    MysqlCloseAccountDate* month = Finance::FinanceMonth(connection, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(AllowInputOnce(month));
}

bool BareLimitOneOnce(mysqlpp::Connection* connection)
{
    const mysqlpp::StoreQueryResult rows =
        connection
            ->query("select ZjYF,YJTYF from `zj_many` where yjtyf > 0 and FDZJFS > '0' and FDSYNX >0 "
                    "order by zjyf desc limit 1")
            .store();
    return rows.num_rows() > 0 && std::string(rows[0][0].data()) > "2026-12-31";
}

void BareLimitOne(benchmark::State& state)
{
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
    for (auto _ : state)
        benchmark::DoNotOptimize(BareLimitOneOnce(connection));
}

// The bare query after the ping the connection manager sends before every
// statement it hands out a connection for (a server restarted meanwhile is
// connected to again): the round trips the product is asked to make.
void BareLimitOneWithPing(benchmark::State& state)
{
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
    for (auto _ : state) {
        static_cast<void>(connection->ping());
        benchmark::DoNotOptimize(BareLimitOneOnce(connection));
    }
}

std::string Query(mysqlpp::Connection* connection, const char* sql)
{
    const mysqlpp::StoreQueryResult rows = connection->query(sql).store();
    std::string text;
    for (const mysqlpp::Row& row : rows)
        for (std::size_t c = 0; c < rows.num_fields(); ++c)
            text += (row[c].is_null() ? std::string("NULL") : std::string(row[c].data(), row[c].length())) + "|";
    return text;
}

// Result checks, before anything is timed: each pair gives the same result.
void CheckSameResults()
{
    RecordingMessageSink quiet;
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
    MysqlCloseAccountDate* month = Finance::FinanceMonth(connection, 0);

    // The same statement file, byte for byte.
    bool started = false;
    const std::string ours = RunOnce(connection, month, started);
    if (!started)
        BenchStats::Stop(kProgram, "the run cannot start");
    const std::string path = Setup().files / "bare-check.sql";
    BareRun().Write(path);
    std::ifstream in(path, std::ios::binary);
    const std::string reference((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    BenchStats::CheckSame(kProgram, "the statement files", ours, reference);
    const std::size_t lines = static_cast<std::size_t>(std::count(ours.begin(), ours.end(), '\n'));
    if (lines != kAssets + 3)
        BenchStats::Stop(kProgram, "the statement file has " + std::to_string(lines) + " lines, not " +
                                       std::to_string(kAssets + 3));

    // The same rows after the file through ExecuteSqlFile and through the
    // client, each from the same state.
    const char* reset = "update equip_zj set YZJE = NULL";
    const char* rows = "select count(*), count(YZJE), sum(YZJE), "
                       "sum(crc32(concat_ws('|', sbid, FDZJFS, FDSYNX, CZL, YJTYF, ZjYF, LJZJ, JZ, YZJE))) from equip_zj";
    connection->query(reset).exec();
    const std::string before = Query(connection, rows);
    std::string error;
    if (!Tessilon::ExecuteSqlFile().Execute(Setup().updates.c_str(), nullptr, error))
        BenchStats::Stop(kProgram, "ExecuteSqlFile failed: " + error);
    const std::string afterRunner = Query(connection, rows);
    connection->query(reset).exec();
    if (std::system(BareClientCommand().c_str()) != 0)
        BenchStats::Stop(kProgram, "the client failed");
    const std::string afterClient = Query(connection, rows);
    BenchStats::CheckSame(kProgram, "the rows after ExecuteSqlFile and after the client", afterRunner, afterClient);
    if (afterRunner == before)
        BenchStats::Stop(kProgram, "the file of updates changed nothing");

    // The same answer.
    BenchStats::CheckSame(kProgram, "IsAllowInputNewEquip and the bare query", AllowInputOnce(month) ? 1 : 0,
                          BareLimitOneOnce(connection) ? 1 : 0);
}

BENCHMARK(AllowInput)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BareLimitOne)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BareLimitOneWithPing)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Run)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Bare)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunFile)->MeasureProcessCPUTime()->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BareClient)->MeasureProcessCPUTime()->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!Prepare())
        return 1;
    CheckSameResults();
    AssetBench::CpuRatioReporter reporter({{"Run / Bare", "Run", "Bare", "1.3"},
                                             {"RunFile / BareClient", "RunFile", "BareClient", "1.05", true},
                                             {"AllowInput / BareLimitOne", "AllowInput", "BareLimitOne", "1.1"},
                                             {"AllowInput / BareLimitOne with ping", "AllowInput",
                                              "BareLimitOneWithPing", "reported"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Finance::DestroyCalcSheet();
    Setup().app->ExitInstance();
    Setup().app.reset();
    MysqlppConnectionManager::GetInstance()->Init(nullptr);
    const RunSetup& s = Setup();
    mysqlpp::Connection admin(true);
    admin.connect(nullptr, s.admin.host.c_str(), s.admin.user.c_str(), s.admin.password.c_str(),
                  static_cast<unsigned>(s.admin.port));
    admin.query("DROP DATABASE IF EXISTS zk_depreciation_bench").exec();
    for (const char* host : {"localhost", "127.0.0.1"}) {
        mysqlpp::Query drop = admin.query("DROP USER IF EXISTS 'zk_depreciation_bench'@%0q");
        drop.parse();
        drop.execute(std::string(host));
    }
    return 0;
}
