// Loading a whole code dictionary of 20,025 codes (levels 2, 4, 6) through
// DictionMysqlpp::LoadAllCodes against a plain mysql++ loop reading the same
// rows into a map of code to meaning; and opening every level of a unit tree
// of 3,010 units through MysqlUnitManager (GetRootUnits, then GetChildren of
// every unit) against one select of all rows, and against a plain mysql++
// loop running the same statements (the top level, then one for the
// children of all codes of a level). Times are the process's CPU time, so
// the server's work counts for neither side; the tree against one select is
// also set by wall time, since the user waits on the server's work too. The server is the test fixture's: start it with
//   scripts/mariadb-fixture start /tmp/fixture.env
// and run with ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/asset_diction_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env).

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "bench/BenchStats.h"
#include "bench/asset/CpuRatioReporter.h"
#include "asset/commonlib/database/DictionMysqlpp.h"
#include "asset/commonlib/database/MysqlUnitManager.h"
#include "platform/testsupport/MariaDbFixture.h"

namespace {

const char kDictionBenchDatabase[] = "zk_tessilon_diction_bench";

std::unique_ptr<mysqlpp::Connection>& BenchConnection()
{
    static std::unique_ptr<mysqlpp::Connection> connection;
    return connection;
}

mysqlpp::Connection* Connect(const ZkTest::MariaDbFixture& server, const char* database)
{
    auto* connection = new mysqlpp::Connection(true);
    connection->set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    connection->connect(database, server.host.c_str(), server.user.c_str(), server.password.c_str(), server.port);
    return connection;
}

void Code2(char* out, int n)
{
    std::snprintf(out, 3, "%02d", n);
}

bool Prepare()
{
    ZkTest::MariaDbFixture server;
    std::string why;
    if (!ZkTest::ReadMariaDbFixture(server, why)) {
        std::fprintf(stderr, "no database server: %s\n", why.c_str());
        return false;
    }
    BenchConnection().reset(Connect(server, nullptr));
    mysqlpp::Connection* c = BenchConnection().get();
    c->query(std::string("DROP DATABASE IF EXISTS ") + kDictionBenchDatabase).exec();
    c->query(std::string("CREATE DATABASE ") + kDictionBenchDatabase + " CHARACTER SET utf8mb4").exec();
    c->select_db(kDictionBenchDatabase);
    c->query("create table dic_big (code varchar(40) character set gbk, CodeMean varchar(100) character set gbk, "
             "IsCustom int, SYSTEMCODE varchar(40), `show` int) engine=InnoDB").exec();
    std::string rows;
    const auto add = [&](const std::string& code) {
        rows += std::string(rows.empty() ? "" : ",") + "('" + code + "', '设备" + code + "', 0, '', 1)";
    };
    char a[3], b[3], d[3];
    for (int i = 1; i <= 25; ++i) {
        Code2(a, i);
        add(a);
        for (int j = 1; j <= 25; ++j) {
            Code2(b, j);
            add(std::string(a) + b);
            for (int k = 1; k <= 31; ++k) {
                Code2(d, k);
                add(std::string(a) + b + d);
            }
        }
    }
    c->query("insert into dic_big values " + rows).exec();

    c->query("create table danwei (id int primary key, bm varchar(10) character set gbk, "
             "name varchar(50) character set gbk, xz varchar(4)) engine=InnoDB").exec();
    rows.clear();
    int id = 0;
    const auto unit = [&](const std::string& code) {
        const std::string number = std::to_string(++id);
        rows += std::string(rows.empty() ? "" : ",") + "(" + number + ", '" + code + "', '单位" + number + "', '0')";
    };
    for (int i = 1; i <= 10; ++i) {
        Code2(a, i);
        unit(std::string(a) + "00000000");
        for (int j = 1; j <= 10; ++j) {
            Code2(b, j);
            unit(std::string(a) + b + "000000");
            for (int k = 1; k <= 29; ++k) {
                Code2(d, k);
                unit(std::string(a) + b + d + "0000");
            }
        }
    }
    c->query("insert into danwei values " + rows).exec();
    return true;
}

void LoadAllCodes(DictionMysqlpp& diction)
{
    diction.SetName("设备类别");
    diction.SetAlias("dic_big");
    diction.SetLength(6);
    diction.SetLevels({2, 4, 6});
    diction.SetConnection(BenchConnection().get());
    diction.LoadAllCodes(true);
}

void DictionLoadAllCodes(benchmark::State& state)
{
    for (auto _ : state) {
        DictionMysqlpp diction;
        LoadAllCodes(diction);
        benchmark::DoNotOptimize(diction.begin());
    }
}

std::map<std::string, std::string> DirectMap()
{
    std::map<std::string, std::string> codes;
    for (const mysqlpp::Row& row : BenchConnection()->query("Select * from dic_big").store())
        codes[std::string(row[0].data(), row[0].length())] = std::string(row[1].data(), row[1].length());
    return codes;
}

void DictionDirectMap(benchmark::State& state)
{
    for (auto _ : state) {
        std::map<std::string, std::string> codes = DirectMap();
        benchmark::DoNotOptimize(codes);
    }
}

// The units seen, every level opened.
std::size_t OpenEveryLevel()
{
    MysqlUnitManager units;
    units.SetConnection(BenchConnection().get());
    std::vector<int> open;
    units.GetRootUnits(open);
    std::size_t seen = 0;
    while (!open.empty()) {
        const int id = open.back();
        open.pop_back();
        ++seen;
        std::vector<int> children;
        units.GetChildren(id, children);
        open.insert(open.end(), children.begin(), children.end());
    }
    return seen;
}

void UnitsOpenEveryLevel(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenEveryLevel());
}

std::size_t OneSelect()
{
    std::map<std::string, int> codes;
    std::map<int, std::string> names;
    for (const mysqlpp::Row& row : BenchConnection()->query("Select * from danwei").store()) {
        const int id = int(row["id"]);
        codes[std::string(row["bm"].data(), row["bm"].length())] = id;
        names[id] = std::string(row["name"].data(), row["name"].length());
    }
    return codes.size();
}

void UnitsOneSelect(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OneSelect());
}


// The statements of UnitsOpenEveryLevel, the same text in the same order,
// run by a plain mysql++ loop that keeps nothing but the codes still to
// open: the top level, then the children of every code of a level in one
// statement. What the round trips alone cost the client. Returns the units
// seen.
std::size_t SameStatementsBare()
{
    mysqlpp::Connection* c = BenchConnection().get();
    const std::string significant = "char_length(trim(TRAILING '0' from bm))";
    std::size_t seen = 0;
    std::vector<std::string> open;
    for (const mysqlpp::Row& row : c->query("Select * from `danwei` where " + significant + " <= 2").store())
        open.emplace_back(row["bm"].data(), row["bm"].length());
    for (std::size_t level = 2; !open.empty(); level += 2) {
        seen += open.size();
        if (level > 8)
            break;
        std::string sql = "Select * from `danwei` where left(bm, " + std::to_string(level) + ") in (";
        for (std::size_t i = 0; i < open.size(); ++i)
            sql += (i ? ", '" : "'") + open[i].substr(0, level) + "'";
        sql += ") and " + significant + " > " + std::to_string(level) + " and " + significant +
               " <= " + std::to_string(level + 2);
        open.clear();
        for (const mysqlpp::Row& row : c->query(sql).store())
            open.emplace_back(row["bm"].data(), row["bm"].length());
    }
    return seen;
}

void UnitsSameStatementsBare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SameStatementsBare());
}

// Each way must read the same codes and meanings, and reach every unit.
void CheckResults()
{
    DictionMysqlpp diction;
    LoadAllCodes(diction);
    const std::map<std::string, std::string> codes = DirectMap();
    BenchStats::CheckSame("asset_diction_bench", "the code counts", diction.GetSize(), static_cast<double>(codes.size()));
    for (const auto& [code, meaning] : codes)
        BenchStats::CheckSame("asset_diction_bench", "the meanings", diction.GetItemName(code.c_str()), meaning);
    const double units = static_cast<double>(OneSelect());
    BenchStats::CheckSame("asset_diction_bench", "the units of the tree and of one select",
                          static_cast<double>(OpenEveryLevel()), units);
    BenchStats::CheckSame("asset_diction_bench", "the units of the tree and of its statements bare",
                          static_cast<double>(SameStatementsBare()), units);
}

BENCHMARK(UnitsSameStatementsBare)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(DictionLoadAllCodes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(DictionDirectMap)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(UnitsOpenEveryLevel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(UnitsOneSelect)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!Prepare())
        return 1;
    CheckResults();
    AssetBench::CpuRatioReporter reporter(
        {{"LoadAllCodes / map", "DictionLoadAllCodes", "DictionDirectMap", "1.5"},
         {"unit tree / one select", "UnitsOpenEveryLevel", "UnitsOneSelect", "reported"},
         {"unit tree / one select", "UnitsOpenEveryLevel", "UnitsOneSelect", "3", false, true},
         {"unit tree / its statements bare", "UnitsOpenEveryLevel", "UnitsSameStatementsBare", "1.2"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    BenchConnection()->query(std::string("DROP DATABASE IF EXISTS ") + kDictionBenchDatabase).exec();
    BenchConnection().reset();
    return 0;
}
