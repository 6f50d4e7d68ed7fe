// An asset module's start-up: the connection, the 50 groups, the login, 100
// rights checks and the close-account months of a catalogue with 600 rows,
// through the database core and as the same statements run directly through
// mysql++. The server is the test fixture's: start it with
//   scripts/mariadb-fixture start /tmp/fixture.env
// and run with ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/asset_startup_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env).

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "bench/BenchStats.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/MysqlppGroupManager.h"
#include "asset/commonlib/database/MysqlppUserManager.h"
#include "common/fileutil/EncryptString.h"
#include "platform/testsupport/MariaDbFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "table/Properties.h"

namespace {

// Prepare drops and recreates the database of this name, and main drops it again at the end, so
// anything the server already holds under it is lost. It goes into the SQL unquoted and must stay
// a plain identifier.
const char kBenchDatabase[] = "zk_tessilon_bench";

// One instance serves the whole run through Setup. OursOnce hands the connection manager a pointer
// to settings, so the object has to outlive every pass.
struct BenchSetup {
    ZkTest::MariaDbFixture server;
    ZkTest::TempDir home;
    Properties settings;
    bool ready = false;
};

BenchSetup& Setup()
{
    static BenchSetup setup;
    return setup;
}

// Returns a connection the caller owns. A null database selects none, which Prepare needs because
// the bench database may not exist yet. The connection is made with exceptions on, so a failed
// connect or statement throws instead of returning a status.
mysqlpp::Connection* DirectConnect(const char* database)
{
    const ZkTest::MariaDbFixture& server = Setup().server;
    auto* connection = new mysqlpp::Connection(true);
    // Options have to be set before connect to take effect; the connection takes ownership of
    // these objects.
    connection->set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    connection->set_option(new mysqlpp::ConnectTimeoutOption(60));
    connection->connect(database, server.host.c_str(), server.user.c_str(), server.password.c_str(), server.port);
    return connection;
}

// Fills the settings for OursOnce and builds the tables both ways read. Returns false only when no
// fixture can be read; a failing SQL statement throws.
bool Prepare()
{
    BenchSetup& setup = Setup();
    std::string why;
    if (!ZkTest::ReadMariaDbFixture(setup.server, why)) {
        std::fprintf(stderr, "no database server: %s\n", why.c_str());
        return false;
    }
    ::setenv("QUARNE_HOME", setup.home.path.c_str(), 1);
    std::string scrambled;
    // Rewrites the key file with another last letter until EncryptBlock gives a non-empty text.
    // The stream is a temporary, so the file is flushed and closed before EncryptBlock runs.
    for (char last = 'a'; last <= 'z' && scrambled.empty(); ++last) {
        std::ofstream(setup.home / "secrets.properties", std::ios::binary | std::ios::trunc)
            << "scrambler.key=bq7wm" << last << "\r\nscrambler.m=1013\r\nscrambler.n=8388587\r\nscrambler.a=91\r\n";
        scrambled = CEncryptString::EncryptBlock(setup.server.password);
    }
    setup.settings.SetString("host", setup.server.host.c_str());
    setup.settings.SetInt("port", static_cast<int>(setup.server.port));
    setup.settings.SetString("user", setup.server.user.c_str());
    // The manager is given the scrambled password, while DirectConnect uses the plain one from the
    // fixture.
    setup.settings.SetString("password", scrambled.c_str());
    setup.settings.SetString("database", kBenchDatabase);

    std::unique_ptr<mysqlpp::Connection> admin(DirectConnect(nullptr));
    // Clears what an interrupted run may have left, so the fixed ids and row counts below start
    // from nothing.
    admin->query(std::string("DROP DATABASE IF EXISTS ") + kBenchDatabase).exec();
    admin->query(std::string("CREATE DATABASE ") + kBenchDatabase + " CHARACTER SET utf8mb4").exec();
    admin->select_db(kBenchDatabase);
    admin->query("create table user (groupid int, name varchar(50) character set gbk, password varchar(32))").exec();
    admin->query("create table user_group (id int auto_increment primary key, name varchar(50) character set gbk, "
                 "purview varchar(1023))").exec();
    admin->query("create table closeaccount (id int auto_increment primary key, START varchar(10), TYPE int, "
                 "STATUS int, CATALOG int) engine=InnoDB").exec();
    // The ids are set explicitly, so group 组7 has id 7, the groupid of the user inserted below.
    // The purview text is a list of pairs, a right and its flag: "1,1,2,0" grants right 1 and
    // refuses right 2.
    for (int g = 1; g <= 50; ++g) {
        mysqlpp::Query group = admin->query("insert into user_group (id, name, purview) values (%0, %1q, %2q)");
        group.parse();
        group.execute(g, "组" + std::to_string(g), "1,1,2,0,21,1,22,1,3,0,31,1,8,1,81,0,82,1,9,1");
    }
    // The hash is taken over the GBK bytes. The connection speaks utf8mb4, so without the CONVERT
    // here and in DirectOnce's login the two hashes would be of different bytes.
    admin->query("insert into user values (7, '张三', md5(CONVERT('口令' USING gbk)))").exec();
    std::string months = "insert into closeaccount (START, TYPE, STATUS, CATALOG) values ";
    // One row a month, from 1960-01-01 (m = 0) to 2009-12-01 (m = 599: 1960 + 49, 11 + 1). Only
    // the last has STATUS 1. The rows are joined into a single insert.
    for (int m = 0; m < 600; ++m) {
        char row[64];
        std::snprintf(row, sizeof row, "%s('%04d-%02d-01', 1, %d, 1)", m ? "," : "", 1960 + m / 12, m % 12 + 1,
                      m == 599 ? 1 : 0);
        months += row;
    }
    admin->query(months).exec();
    setup.ready = true;
    return true;
}

// What a start-up found: both ways must find the same.
struct StartupResult {
    std::size_t groups = 0;
    bool held = false;
    int granted = 0;
};

StartupResult OursOnce()
{
    MysqlppConnectionManager* manager = MysqlppConnectionManager::GetInstance();
    // Init is repeated in every pass, as DirectOnce opens its connection anew each time.
    manager->Init(&Setup().settings);
    mysqlpp::Connection* connection = manager->GetConnection();
    std::vector<std::string> groups;
    Authority::MysqlppGroupManager::GetInstance()->GetAllGroup(groups);
    Authority::MysqlppUserManager* users = Authority::MysqlppGroupManager::GetInstance()->GetGroupMemberManager("组7");
    bool held = users->Login("张三", "口令", COleDateTime::GetCurrentTime());
    int granted = 0;
    // Asks for rights 81 and 1 to 9 in turn, ten times over. By the stored purview 1, 8 and 9 are
    // granted, 2, 3 and 81 refused and 4 to 7 not listed, so 30 are expected.
    for (int i = 0; i < 100; ++i) {
        bool enabled = false;
        if (users->Verify(i % 10 == 0 ? 81 : i % 10, enabled) && enabled)
            ++granted;
    }
    MysqlCloseAccountDate months;
    // Init stands left of the && so that the months are read even after a failed login.
    held = months.Init(connection, 1) && held;
    return {groups.size(), held, granted};
}

void Ours(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OursOnce());
}

StartupResult DirectOnce()
{
    std::unique_ptr<mysqlpp::Connection> connection(DirectConnect(kBenchDatabase));
    std::map<std::string, int> groups;
    for (const mysqlpp::Row& row : connection->query("select id, name from user_group").store())
        groups[std::string(row[1].data(), row[1].length())] = int(row[0]);
    mysqlpp::Query login = connection->query(
        "select name from user where name = %0q and password = md5(CONVERT(%1q USING gbk)) and groupid = %2");
    // Template queries must be parsed before they are given parameters; the q in %0q quotes and
    // escapes the value.
    login.parse();
    bool held = login.store(std::string("张三"), std::string("口令"), groups["组7"]).num_rows() > 0;
    mysqlpp::Query rights = connection->query("select purview from user_group where id = %0");
    rights.parse();
    const mysqlpp::StoreQueryResult purview = rights.store(groups["组7"]);
    const std::string text(purview[0][0].data(), purview[0][0].length());
    int granted = 0;
    for (int i = 0; i < 100; ++i) {
        // The text is split again for each check, so 100 splits count towards the reference's
        // time.
        const std::vector<int> numbers = Authority::SplitPurview(text);
        const int right = i % 10 == 0 ? 81 : i % 10;
        // Steps by pairs and stops at the first entry for the right; k + 1 < size keeps a trailing
        // unpaired number from being read as a pair.
        for (std::size_t k = 0; k + 1 < numbers.size(); k += 2)
            if (numbers[k] == right) {
                granted += numbers[k + 1] != 0;
                break;
            }
    }
    mysqlpp::Query months = connection->query("Select * from closeaccount where catalog = %0 order by ID");
    months.parse();
    held = months.store(1).num_rows() > 0 && held;
    return {groups.size(), held, granted};
}

void Direct(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DirectOnce());
}

// Runs each way once before the timings, which needs the tables made by Prepare.
void CheckResults()
{
    const StartupResult ours = OursOnce();
    const StartupResult direct = DirectOnce();
    BenchStats::CheckSame("asset_startup_bench", "the groups", static_cast<double>(ours.groups),
                          static_cast<double>(direct.groups));
    BenchStats::CheckSame("asset_startup_bench", "the logins and months held", ours.held, direct.held);
    BenchStats::CheckSame("asset_startup_bench", "the rights granted", ours.granted, direct.granted);
    // Two ways failing alike would pass the comparisons above, so a real login and at least one
    // granted right are required too.
    if (!ours.held || ours.granted == 0)
        BenchStats::Stop("asset_startup_bench", "the login, the months or the rights were not found");
}

// CPU time is that of this process with all its threads; work done in the server's process is not
// in it.
BENCHMARK(Ours)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Direct)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

class StartupReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        // The base class finishes first, then the ratio is printed from the runs named Ours and
        // Direct, which must match the functions registered above.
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
    if (!Prepare())
        return 1;
    CheckResults();
    StartupReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The manager is given null settings before the database is dropped and before the static
    // setup holding the old ones is destroyed.
    MysqlppConnectionManager::GetInstance()->Init(nullptr);
    std::unique_ptr<mysqlpp::Connection> admin(DirectConnect(nullptr));
    admin->query(std::string("DROP DATABASE IF EXISTS ") + kBenchDatabase).exec();
    return 0;
}
