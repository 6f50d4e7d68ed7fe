// The monthly depreciation run: CZheJiuRun::Run over 10,000 assets of the
// straight-line method (the statement file written, the client not run)
// against a bare loop that stores the same selection, runs the same
// compiled formula on the same table and writes the same lines with fwrite
// (target: at most 1.3); and ExecuteSqlFile of such a file of 10,000
// updates against the bare client reading it on its standard input
// (target: at most 1.05). Times are the process's CPU time; the client's
// own work runs in a child process on both sides of the second pair, so
// that ratio weighs what the runner adds (the wall times are printed
// beside). The server is the test fixture's: start it with
//   scripts/mariadb-fixture start /tmp/fixture.env
// and run with ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/asset_depreciation_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env).

#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <mysql++/mysql++.h>

#include "asset/common/CommonApp.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/maintenance/ExecuteSqlFile.h"
#include "asset/finance/FinanceModule.h"
#include "asset/finance/FinanceSql.h"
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

void Run(benchmark::State& state)
{
    RecordingMessageSink quiet;
    RunSetup& s = Setup();
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
    MysqlCloseAccountDate* month = Finance::FinanceMonth(connection, 0);
    for (auto _ : state) {
        CZheJiuRun run(0);
        if (!month || !run.Init(&s.bag, connection, COMMON::CEquipCoreEngine::GetInstance()->GetDictFactory(),
                                nullptr, month)) {
            state.SkipWithError("the run cannot start");
            break;
        }
        run.SetExecute(false);
        run.Run();
    }
}

// The same selection, formula, table and lines, by hand.
void Bare(benchmark::State& state)
{
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
    std::vector<CTable*> tables;
    TableFactoryManager::getInstance()->getTableFactory(0)->GetTables(tables, nullptr, nullptr, "资产折旧");
    CTable table(new ZelkorTable::StyleManager(), "ZJ", "资产折旧");
    table.Copy(tables.front());
    table.CreateRefTable();
    TableScriptEngineFactory factory;
    factory.BindTable(&table);
    CZheJiuFormulaSet formulas;
    formulas.Load(&table, factory.GetEngine(), 0, connection);
    Properties dates;
    dates.SetString("date", "2026-12-19");
    dates.SetString("startdate", "2026-12-01");
    dates.SetString("enddate", "2026-12-31");
    for (auto _ : state) {
        const std::string line = Finance::ReadStatement(connection, 0, 1);
        connection->query(Finance::FillStatement(connection, Finance::ReadStatement(connection, 0, 3), &dates)).exec();
        const mysqlpp::StoreQueryResult rows =
            connection->query(Finance::FillStatement(connection, Finance::ReadStatement(connection, 0, 4), &dates))
                .store();
        const std::string path = Setup().files / "bare.sql";
        std::FILE* file = std::fopen(path.c_str(), "w");
        std::fputs("START TRANSACTION;\n", file);
        for (const mysqlpp::Row& row : rows) {
            Properties record;
            for (std::size_t c = 0; c < rows.num_fields(); ++c) {
                const std::string value = row[c].is_null() ? std::string() : std::string(row[c].data(), row[c].length());
                record.SetString(rows.field_name(static_cast<int>(c)), value.c_str());
                int r = 0, col = 0;
                if (table.GetCellByFieldName(rows.field_name(static_cast<int>(c)).c_str(), r, col))
                    table.SetCellValue(r, col, value.c_str());
            }
            if (CompiledScript* script = formulas.GetRowScript())
                static_cast<void>(factory.GetEngine()->Execute(script, nullptr));
            for (const char* field : {"YZJE", "LJZJ", "JZ"}) {
                int r = 0, col = 0;
                if (table.GetCellByFieldName(field, r, col))
                    record.SetString(field, table.GetCellValue(r, col).c_str());
            }
            const std::string text = Finance::FillStatement(connection, line, &record) + "\n";
            std::fwrite(text.data(), 1, text.size(), file);
        }
        std::fputs("COMMIT;\n", file);
        std::fclose(file);
        std::remove(path.c_str());
    }
}

void RunFile(benchmark::State& state)
{
    for (auto _ : state) {
        std::string error;
        if (!Tessilon::ExecuteSqlFile().Execute(Setup().updates.c_str(), nullptr, error))
            state.SkipWithError(error.c_str());
    }
}

// The bare client reading the same file on its standard input.
void BareClient(benchmark::State& state)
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
    const std::string command = "mariadb --defaults-extra-file=" + options +
                                " --default-character-set=utf8mb4 --host=" + s.admin.host +
                                " --port=" + std::to_string(s.admin.port) + " --user=" + s.names.account + " " +
                                s.names.database + " < " + s.updates;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("the client failed");
}

BENCHMARK(Run)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Bare)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunFile)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BareClient)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!Prepare())
        return 1;
    AssetBench::CpuRatioReporter reporter({{"Run / Bare", "Run", "Bare", "1.3"}, {"RunFile / BareClient", "RunFile", "BareClient", "1.05"}});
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
