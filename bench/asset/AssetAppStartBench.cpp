// An asset program's whole start-up (CCommonApp::InitInstance over the
// demo database: launch parameter, category, connection, groups, login,
// right, core engine with its dictionaries and units, finance month)
// against the same statements run directly through mysql++ on a connection
// made from the settings file (target: at most 1.5). The server is the test
// fixture's: start it with
//   scripts/mariadb-fixture start /tmp/fixture.env
// and run with ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/asset_appstart_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env).

#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "asset/common/CommonApp.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/host/demo/AssetDemoDatabase.h"
#include "bench/BenchStats.h"
#include "platform/testsupport/MariaDbFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"

namespace {

struct AppStartSetup {
    ZkTest::TempDir home;
    AssetDemo::ServerAccount admin;
    AssetDemo::DemoNames names;
    AssetDemo::DemoResult demo;
    std::string launch;
};

AppStartSetup& Setup()
{
    static AppStartSetup setup;
    return setup;
}

bool PrepareDemo()
{
    AppStartSetup& s = Setup();
    ZkTest::MariaDbFixture server;
    std::string why;
    if (!ZkTest::ReadMariaDbFixture(server, why)) {
        std::fprintf(stderr, "asset_appstart_bench: %s\n", why.c_str());
        return false;
    }
    ::setenv("QUARNE_HOME", s.home.path.c_str(), 1);
    s.admin.port = static_cast<int>(server.port);
    s.admin.user = server.user;
    s.admin.password = server.password;
    s.names.database = "zk_appstart_bench";
    s.names.account = "zk_appstart_bench";
    if (!AssetDemo::MakeDemoDatabase(s.admin, s.names, s.demo, why)) {
        std::fprintf(stderr, "asset_appstart_bench: %s\n", why.c_str());
        return false;
    }
    s.launch = std::string(AssetDemo::kDemoUser) + "\\" + s.demo.password + "\\20240115\\0";
    return true;
}

void Ours(benchmark::State& state)
{
    RecordingMessageSink quiet;
    for (auto _ : state) {
        CCommonApp app;
        if (!app.InitInstance({"bench", Setup().launch}))
            BenchStats::Stop("asset_appstart_bench", "the start-up failed");
        // The start-up logged in the user the direct statements log in.
        BenchStats::CheckSame("asset_appstart_bench", "the users logged in", app.GetUserName(),
                              std::string(AssetDemo::kDemoUser));
        app.ExitInstance();
    }
}

std::string Text(const mysqlpp::String& field)
{
    return field.is_null() ? std::string() : std::string(field.data(), field.length());
}

// The statements of the start-up, each once, on a new connection made
// from the settings file as a program makes it: a start-up cannot connect
// before it has read where to and decrypted the password, so the reference
// does that too, with the same connection options.
void Direct(benchmark::State& state)
{
    const AppStartSetup& s = Setup();
    const std::string file = s.home / "config.properties";
    for (auto _ : state) {
        Properties config;
        if (!config.LoadFile(file.c_str()))
            BenchStats::Stop("asset_appstart_bench", "the direct side found no config.properties");
        const std::string password = MysqlppConnectionManager::PlainPassword(config.GetString("password", ""));
        mysqlpp::Connection connection(true);
        connection.set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
        connection.set_option(new mysqlpp::ConnectTimeoutOption(60));
        connection.connect(config.GetString("database", "").c_str(), config.GetString("host", "").c_str(),
                           config.GetString("user", "").c_str(), password.c_str(),
                           static_cast<unsigned>(config.GetInt("port", 0)));
        const mysqlpp::StoreQueryResult groups = connection.query("select id, name from user_group").store();
        mysqlpp::Query member = connection.query("select groupid from user where name = %0q");
        member.parse();
        const int group = int(member.store(std::string(AssetDemo::kDemoUser))[0][0]);
        mysqlpp::Query name = connection.query("select name from user_group where id = %0");
        name.parse();
        benchmark::DoNotOptimize(Text(name.store(group)[0][0]));
        mysqlpp::Query login = connection.query(
            "select name from user where name = %0q and password = md5(CONVERT(%1q USING gbk)) and groupid = %2");
        login.parse();
        if (login.store(std::string(AssetDemo::kDemoUser), s.demo.password, group).num_rows() != 1)
            BenchStats::Stop("asset_appstart_bench", "the direct login failed");
        mysqlpp::Query rights = connection.query("select purview from user_group where id = %0");
        rights.parse();
        benchmark::DoNotOptimize(Text(rights.store(group)[0][0]));
        benchmark::DoNotOptimize(connection.query("Select * from `allcodedesc` where id <> 10").store().num_rows());
        mysqlpp::Query months = connection.query("Select * from closeaccount where catalog = %0 order by ID");
        months.parse();
        benchmark::DoNotOptimize(months.store(0).num_rows());
        benchmark::DoNotOptimize(groups.num_rows());
    }
}

BENCHMARK(Ours)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Direct)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

class AppStartReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        PrintRatio("Ours / Direct", "Ours", "Direct", "at most 1.5");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!PrepareDemo())
        return 1;
    AppStartReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    MysqlppConnectionManager::GetInstance()->Init(nullptr);
    const AppStartSetup& s = Setup();
    mysqlpp::Connection admin(true);
    admin.connect(nullptr, s.admin.host.c_str(), s.admin.user.c_str(), s.admin.password.c_str(),
                  static_cast<unsigned>(s.admin.port));
    admin.query("DROP DATABASE IF EXISTS zk_appstart_bench").exec();
    for (const char* host : {"localhost", "127.0.0.1"}) {
        mysqlpp::Query drop = admin.query("DROP USER IF EXISTS 'zk_appstart_bench'@%0q");
        drop.parse();
        drop.execute(std::string(host));
    }
    return 0;
}
