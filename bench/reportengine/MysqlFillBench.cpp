// A report fill from MariaDB: 100,000 rows of a text key (1,000 distinct
// keys, fill 2) and 20 DOUBLE columns of numbers of two decimals (as stored
// money is), run, stored and read through the record source exactly as the
// asset query fills its designs (MysqlQueryRows), and filled into a list
// design whose cells read the columns as globals, against the MariaDB C API
// storing the same rows, fetching them and converting every number with
// strtod. Each cell only names its column, so after the first row the
// record source reads the values without the cells' scripts
// (MysqlDirectField). The filled table must hold one row a key and, summed,
// the numbers the reference summed; the program stops when it does not.
// Both run in turn in every repetition; the summary gives the median ratio
// of their CPU time (target: at most 3) with the wall time beside. The server's own time is in neither: it runs in another
// process. The server is the test fixture's: start it with
//   scripts/mariadb-fixture start /tmp/fixture.env
// and run with ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/mysqlfill_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <mysql.h>
#include <mysql++/mysql++.h>

#include "bench/BenchStats.h"
#include "platform/testsupport/MariaDbFixture.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportTemplate.h"
#include "reportengine/mysql/CScriptMysqlppEngine.h"
#include "reportengine/mysql/MysqlQueryRows.h"
#include "reportengine/mysql/MysqlppReportDatasource.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "table/CellPropertyKeys.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kMysqlFillRows = 100000;
constexpr int kMysqlFillKeys = 1000;
constexpr int kMysqlFillNumbers = 20;
const char kMysqlFillDatabase[] = "zk_mysqlfill_bench";
const char kMysqlFillSelect[] = "SELECT * FROM fill";

struct MysqlFillSetup {
    ZkTest::MariaDbFixture server;
    mysqlpp::Connection connection{false};
    MYSQL* direct = nullptr;
    std::unique_ptr<CTable> design;
    ReportTemplate reportTemplate;
    bool failed = false;
};

MysqlFillSetup& MysqlFill()
{
    static MysqlFillSetup setup;
    return setup;
}

bool MysqlFillRun(const std::string& sql)
{
    mysqlpp::Query query = MysqlFill().connection.query(sql);
    if (query.exec())
        return true;
    std::fprintf(stderr, "mysqlfill_bench: %s: %s\n", sql.substr(0, 80).c_str(), query.error());
    return false;
}

bool MysqlFillPrepare()
{
    MysqlFillSetup& setup = MysqlFill();
    std::string why;
    if (!ZkTest::ReadMariaDbFixture(setup.server, why)) {
        std::fprintf(stderr, "mysqlfill_bench: no database server: %s\n", why.c_str());
        return false;
    }
    const ZkTest::MariaDbFixture& server = setup.server;
    setup.connection.set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    if (!setup.connection.connect(nullptr, server.host.c_str(), server.user.c_str(), server.password.c_str(),
                                  server.port)) {
        std::fprintf(stderr, "mysqlfill_bench: %s\n", setup.connection.error());
        return false;
    }
    std::string columns = "k VARCHAR(20)";
    for (int c = 0; c < kMysqlFillNumbers; ++c)
        columns += ", v" + std::to_string(c) + " DOUBLE";
    if (!MysqlFillRun(std::string("DROP DATABASE IF EXISTS ") + kMysqlFillDatabase) ||
        !MysqlFillRun(std::string("CREATE DATABASE ") + kMysqlFillDatabase + " CHARACTER SET utf8mb4") ||
        !setup.connection.select_db(kMysqlFillDatabase) || !MysqlFillRun("CREATE TABLE fill (" + columns + ")"))
        return false;
    // The values are those of the in-memory fill benchmark.
    constexpr int kBatch = 2000;
    for (int first = 0; first < kMysqlFillRows; first += kBatch) {
        std::string insert = "INSERT INTO fill VALUES ";
        for (int i = first; i < first + kBatch && i < kMysqlFillRows; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "%s('K%04d'", i == first ? "" : ",", (i * 7919) % kMysqlFillKeys);
            insert += text;
            for (int c = 0; c < kMysqlFillNumbers; ++c) {
                std::snprintf(text, sizeof text, ",%.2f", (i % 97) * 0.25 + c + (i % 89) * 0.01);
                insert += text;
            }
            insert += ')';
        }
        if (!MysqlFillRun(insert))
            return false;
    }

    setup.direct = mysql_init(nullptr);
    mysql_options(setup.direct, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(setup.direct, server.host.c_str(), server.user.c_str(), server.password.c_str(),
                            kMysqlFillDatabase, server.port, nullptr, 0)) {
        std::fprintf(stderr, "mysqlfill_bench: %s\n", mysql_error(setup.direct));
        return false;
    }

    // One band row: the key (a text key, fill 2) and the 20 numbers.
    setup.design = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T01", "清单");
    setup.design->OnNewTable(1, 1 + kMysqlFillNumbers, 0, 0);
    Properties textCell;
    textCell.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_dataType, "text");
    CCell& key = setup.design->GetCell(0, 0);
    key.SetStyle(setup.design->GetStyleManager()->NewStyle(key.GetStyle(), textCell, nullptr));
    ReportEngine::SetCellFill(&key, 2);
    setup.design->SetCellValue(0, 0, "K");
    for (int c = 0; c < kMysqlFillNumbers; ++c)
        setup.design->SetCellValue(0, 1 + c, ("V" + std::to_string(c)).c_str());
    setup.reportTemplate.SetTemplates({setup.design.get()});
    return true;
}

struct MysqlFillResult {
    int rows = -1;  // of the result table; -1 when the query failed
    double sum = 0;  // of its numbers
};

// As the asset query fills a design (MysqlQueryRows).
MysqlFillResult MysqlFillOurs()
{
    MysqlFillSetup& setup = MysqlFill();
    MysqlQueryRows rows(setup.connection, kMysqlFillSelect);
    MysqlppReportDatasource& source = rows.Source();
    CScriptMysqlppEngine engine;
    if (!engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source))
        return {};
    JsReportEngine fill(&engine);
    std::vector<CTable*> tables = fill.FillReport(&setup.reportTemplate, &source);
    MysqlFillResult filled;
    if (tables.size() == 1 && tables[0])
        filled.rows = tables[0]->GetRowCount();
    for (CTable* table : tables)
        delete table;
    return filled;
}

// The filled table's numbers summed, outside the timing.
MysqlFillResult MysqlFillChecked()
{
    MysqlFillSetup& setup = MysqlFill();
    MysqlQueryRows rows(setup.connection, kMysqlFillSelect);
    MysqlppReportDatasource& source = rows.Source();
    MysqlFillResult filled;
    CScriptMysqlppEngine engine;
    if (!engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), &source))
        return filled;
    JsReportEngine fill(&engine);
    std::vector<CTable*> tables = fill.FillReport(&setup.reportTemplate, &source);
    if (tables.size() == 1 && tables[0]) {
        CTable* table = tables[0];
        filled.rows = table->GetRowCount();
        for (int r = 0; r < table->GetRowCount(); ++r) {
            for (int c = 1; c <= kMysqlFillNumbers; ++c)
                filled.sum += std::strtod(table->GetCellValue(r, c).c_str(), nullptr);
        }
    }
    for (CTable* table : tables)
        delete table;
    return filled;
}

// The sum of the numbers (the keys are read too), or -1 when the query failed.
double MysqlFillReference()
{
    MYSQL* direct = MysqlFill().direct;
    if (mysql_real_query(direct, kMysqlFillSelect, sizeof kMysqlFillSelect - 1) != 0)
        return -1;
    MYSQL_RES* result = mysql_store_result(direct);
    if (!result)
        return -1;
    double sum = 0;
    std::size_t keyBytes = 0;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        keyBytes += lengths[0];
        for (int c = 1; c <= kMysqlFillNumbers; ++c)
            if (row[c])
                sum += std::strtod(row[c], nullptr);
    }
    mysql_free_result(result);
    benchmark::DoNotOptimize(keyBytes);
    return sum;
}

void FillFromMysql(benchmark::State& state)
{
    for (auto _ : state) {
        const int rows = MysqlFillOurs().rows;
        if (rows != kMysqlFillKeys) {
            state.SkipWithError("the fill failed or gave another number of rows");
            MysqlFill().failed = true;
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMysqlFillRows);
}
BENCHMARK(FillFromMysql)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);

void CApiStoreAndStrtod(benchmark::State& state)
{
    for (auto _ : state) {
        const double sum = MysqlFillReference();
        if (sum < 0) {
            state.SkipWithError(mysql_error(MysqlFill().direct));
            MysqlFill().failed = true;
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kMysqlFillRows);
}
BENCHMARK(CApiStoreAndStrtod)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

class MysqlFillReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        PrintRatio("fill / C API store and strtod", "FillFromMysql", "CApiStoreAndStrtod", "at most 3");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!MysqlFillPrepare())
        return 1;
    // Once outside the timing, so that neither pays for the first touch,
    // and the results compared.
    const MysqlFillResult filled = MysqlFillChecked();
    const double reference = MysqlFillReference();
    if (filled.rows != kMysqlFillKeys || reference < 0) {
        std::fprintf(stderr, "mysqlfill_bench: the warm-up fill failed\n");
        return 1;
    }
    if (std::fabs(filled.sum - reference) > 1e-6 * reference) {
        std::fprintf(stderr, "mysqlfill_bench: the filled table sums to %.2f, the reference to %.2f\n", filled.sum,
                     reference);
        return 1;
    }
    MysqlFillReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    MysqlFillSetup& setup = MysqlFill();
    mysql_close(setup.direct);
    MysqlFillRun(std::string("DROP DATABASE IF EXISTS ") + kMysqlFillDatabase);
    return setup.failed ? 1 : 0;
}
