// The first GetTables of a stored form of 20 tables x 2,000 cells through
// MySqlTableFactory against fetching the same row with mysql++, decoding it
// and parsing the bytes with SAXHelper; and MoveNext over 10,000 records
// through MysqlQuerySource against a mysql++ loop over the same LIMIT pages
// that sets the same cells. Times are the process's CPU time. The server is
// the test fixture's: start it with
//   scripts/mariadb-fixture start /tmp/fixture.env
// and run with ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/asset_form_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env).

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "asset/commonlib/database/MySqlTableFactory.h"
#include "asset/commonlib/database/MysqlQuerySource.h"
#include "platform/testsupport/MariaDbFixture.h"
#include "platform/text/Base64.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

namespace {

// PrepareForms drops and recreates this database, and main drops it again at the end, so the name
// must never be one that holds data to keep.
const char kFormBenchDatabase[] = "zk_tessilon_form_bench";
// Both page loops step by 100, so 10,000 records mean 100 pages, starting at 0, 100 and so on up
// to 9900.
constexpr int kCursorRecords = 10000;

// The holder is returned by reference so that PrepareForms can fill it and main can empty it.
// Calling it earlier gives a null pointer.
std::unique_ptr<mysqlpp::Connection>& FormConnection()
{
    static std::unique_ptr<mysqlpp::Connection> connection;
    return connection;
}

// Owns the card whose cells both cursor benchmarks write. They take a raw pointer from it, so it
// must stay filled until the benchmarks have run.
std::unique_ptr<CTable>& CardTable()
{
    static std::unique_ptr<CTable> table;
    return table;
}

// Same order as the columns of equip_main, so one index serves for the card's column and for the
// field of a fetched row.
const char* const kCardFields[] = {"id", "mc", "xh", "gg", "dw", "rq"};

// Returns false when the fixture cannot be read or the book cannot be written. A failing SQL
// statement throws instead, because the connection is made with exceptions on.
bool PrepareForms()
{
    ZkTest::MariaDbFixture server;
    std::string why;
    if (!ZkTest::ReadMariaDbFixture(server, why)) {
        std::fprintf(stderr, "no database server: %s\n", why.c_str());
        return false;
    }
    auto* c = new mysqlpp::Connection(true);
    // The text columns with Chinese are gbk, while statements and results travel as utf8mb4. The
    // server converts both ways, which lets the name in the where clause match the stored one.
    c->set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    // Connects without a database, since the bench's own does not exist until the statements below
    // create it; select_db then switches to it.
    c->connect(nullptr, server.host.c_str(), server.user.c_str(), server.password.c_str(), server.port);
    FormConnection().reset(c);
    c->query(std::string("DROP DATABASE IF EXISTS ") + kFormBenchDatabase).exec();
    c->query(std::string("CREATE DATABASE ") + kFormBenchDatabase + " CHARACTER SET utf8mb4").exec();
    c->select_db(kFormBenchDatabase);

    // This vector owns the tables and the next one lists the same tables for the writer, so both
    // must live until WriteXML has returned.
    std::vector<std::unique_ptr<CTable>> tables;
    std::vector<CTable*> pointers;
    for (int t = 0; t < 20; ++t) {
        const std::string id = "T" + std::to_string(t + 1);
        auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id.c_str(), id.c_str());
        table->OnNewTable(40, 50, 0, 0);
        // Numbers the cells 0 to 1999 row by row: row 3, column 7 gets 3 * 50 + 7 = 157.
        for (int r = 0; r < 40; ++r)
            for (int col = 0; col < 50; ++col)
                table->GetCell(r, col).SetText("设备" + std::to_string(r * 50 + col));
        pointers.push_back(table.get());
        tables.push_back(std::move(table));
    }
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(pointers, nullptr, nullptr, nullptr);
    std::ostringstream out;
    if (!writer.WriteXML(&out))
        return false;
    c->query("create table Table_TEMPLATE (Name varchar(100) character set gbk primary key, Templ longtext)")
        .exec();
    // The book is stored as Base64 text, which FetchDecodeParse has to undo before parsing; the
    // quote manipulator quotes and escapes the value that follows it.
    mysqlpp::Query insert = c->query();
    insert << "insert into Table_TEMPLATE values ('大表', " << mysqlpp::quote << Base64::Encode(out.str()) << ")";
    insert.exec();

    c->query("create table equip_main (id int primary key, mc varchar(50) character set gbk, xh varchar(20), "
             "gg varchar(20), dw varchar(20), rq varchar(10)) engine=InnoDB").exec();
    // All records go in one statement, so its length must stay below the server's packet limit if
    // the count is raised. The ids run from 0 to 9999.
    std::string rows;
    for (int i = 0; i < kCursorRecords; ++i) {
        const std::string n = std::to_string(i);
        rows += std::string(rows.empty() ? "" : ",") + "(" + n + ",'设备" + n + "','X" + n + "','G','台','2026-01-02')";
    }
    c->query("insert into equip_main values " + rows).exec();

    auto card = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "卡片");
    card->OnNewTable(2, 6, 0, 0);
    // Row 0 carries the field names and is the row CursorDirectPages fills by hand.
    for (int col = 0; col < 6; ++col) {
        CCell& cell = card->GetCell(0, col);
        cell.SetName(kCardFields[col]);
        cell.SetAttribute(CCell::ATTR_STORE, true);
        card->GetCell(1, col).SetAttribute(CCell::ATTR_STORE, false);
    }
    // The statement has no order of its own; the cursor's constructor gets "order by id", the
    // order the pages by hand use.
    Properties settings;
    settings.SetString("Sql", "select * from equip_main");
    settings.SetString("SqlCount", "select count(*) from equip_main");
    card->SetProperties(settings);
    CardTable() = std::move(card);
    return true;
}

// A new factory per iteration keeps each call a first one for its factory. The table pointers are
// used only while that factory lives.
void FormFirstGetTables(benchmark::State& state)
{
    for (auto _ : state) {
        MySqlTableFactory factory(FormConnection().get());
        std::vector<CTable*> tables;
        if (!factory.GetTables(tables, nullptr, nullptr, "大表"))
            state.SkipWithError("no form");
        benchmark::DoNotOptimize(tables.data());
    }
}

// The form fetched, decoded and parsed by hand; false when it does not parse.
bool FetchDecodeParse(std::vector<std::unique_ptr<CTable>>& tables)
{
    // The result must outlive the decoding, which reads the field through a view of its buffer.
    // Row 0 is taken unchecked, so PrepareForms must have stored the form.
    mysqlpp::StoreQueryResult row =
        FormConnection()->query("select Templ from Table_TEMPLATE where Name = '大表'").store();
    std::istringstream in(Base64::DecodeLenient(std::string_view(row[0][0].data(), row[0][0].length())));
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook factory;
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    SAXHelper helper(handlers.get());
    const bool parsed = helper.parse(in);
    // The tables are handed over even after a failed parse, so the caller's vector owns whatever
    // was read. They are appended, so callers pass an empty vector.
    for (CTable* table : root->GetTables())
        tables.emplace_back(table);
    return parsed;
}

// The vector lives inside the loop, so freeing the tables is part of the measured time.
void FormFetchDecodeParse(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<CTable>> tables;
        if (!FetchDecodeParse(tables))
            state.SkipWithError("no book");
        benchmark::DoNotOptimize(tables.data());
    }
}

// The source is built and initialised anew in each iteration, so opening the cursor is timed along
// with the steps.
void CursorMoveNext(benchmark::State& state)
{
    for (auto _ : state) {
        MysqlQuerySource source(FormConnection().get(), CardTable().get(), "", "order by id");
        source.Init(Properties());
        while (!source.IsEof())
            source.MoveNext();
        benchmark::DoNotOptimize(source.GetIndex());
    }
}

void CursorDirectPages(benchmark::State& state)
{
    CTable* table = CardTable().get();
    for (auto _ : state) {
        // The card's SqlCount statement, run here for its cost alone; the result is dropped.
        FormConnection()->query("select count(*) from equip_main").store();
        for (int start = 0; start < kCursorRecords; start += 100) {
            mysqlpp::StoreQueryResult page =
                FormConnection()
                    ->query("select * from equip_main order by id limit " + std::to_string(start) + ", 100")
                    .store();
            for (const mysqlpp::Row& row : page) {
                // Cleared per record, not per page, so an iteration makes 10,000 clears and 60,000
                // cell writes.
                table->ClearDataArea();
                for (int col = 0; col < 6; ++col)
                    table->SetCellValue(0, col, std::string(row[col].data(), row[col].length()).c_str());
            }
        }
        benchmark::DoNotOptimize(table);
    }
}

// GetTables gives the cells the book by hand holds; the cursor steps
// through as many records as the pages hold, ending on the last.
void CheckForm()
{
    // Runs before any timing, on the data the benchmarks use.
    MySqlTableFactory factory(FormConnection().get());
    std::vector<CTable*> tables;
    if (!factory.GetTables(tables, nullptr, nullptr, "大表"))
        BenchStats::Stop("asset_form_bench", "no form");
    std::vector<std::unique_ptr<CTable>> byHand;
    if (!FetchDecodeParse(byHand))
        BenchStats::Stop("asset_form_bench", "no book");
    // The counts come first because the loop below indexes both vectors with the same t.
    BenchStats::CheckSame("asset_form_bench", "the form's tables", static_cast<double>(tables.size()),
                          static_cast<double>(byHand.size()));
    for (std::size_t t = 0; t < tables.size(); ++t)
        BenchStats::CheckSame("asset_form_bench", "the form's cells", TableTexts(*tables[t]), TableTexts(*byHand[t]));

    MysqlQuerySource source(FormConnection().get(), CardTable().get(), "", "order by id");
    source.Init(Properties());
    int steps = 0;
    // With 10,000 records this takes 9,999 moves, hence the one added in the last check.
    while (!source.IsEof()) {
        source.MoveNext();
        ++steps;
    }
    int rows = 0;
    // Adds up the rows the pages really return, rather than asking for a count.
    for (int start = 0; start < kCursorRecords; start += 100)
        rows += static_cast<int>(
            FormConnection()->query("select * from equip_main order by id limit " + std::to_string(start) + ", 100")
                .store()
                .num_rows());
    BenchStats::CheckSame("asset_form_bench", "the records of the cursor and of the pages", source.GetCount(), rows);
    // The cursor starts on the first record.
    BenchStats::CheckSame("asset_form_bench", "the cursor's steps and the records", steps + 1, rows);
}

// Finalize looks the samples up by these function names as strings, so a renamed benchmark must be
// renamed there too.
BENCHMARK(FormFirstGetTables)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(FormFetchDecodeParse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(CursorMoveNext)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(CursorDirectPages)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The ratios over the process's CPU time of each repetition.
class FormReporter : public BenchStats::Reporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates such as the mean are left out, since they would be paired as if they were
        // repetitions. The accumulated time covers all iterations: 2 s over 4 iterations is kept
        // as 0.5 s.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_cpu[run.run_name.function_name].push_back(run.cpu_accumulated_time / double(run.iterations));
        }
        BenchStats::Reporter::ReportRuns(runs);
    }
    // The ratios wait until here because the two sides of a pair are separate benchmarks, reported
    // at different times.
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        Ratio("first GetTables / parse", "FormFirstGetTables", "FormFetchDecodeParse", "1.15");
        Ratio("MoveNext / LIMIT pages", "CursorMoveNext", "CursorDirectPages", "1.5");
    }

private:
    // Divides repetition by repetition, then summarises: 6 and 9 against 4 and 5 give 1.5 and 1.8.
    // The target is only printed, not enforced.
    void Ratio(const char* label, const std::string& ours, const std::string& reference, const char* target)
    {
        // A benchmark left out by a filter gets an empty list here, so no ratios are formed.
        const std::vector<double>& x = m_cpu[ours];
        const std::vector<double>& y = m_cpu[reference];
        std::vector<double> ratios;
        // Stops at the shorter list and skips a reference time of zero, which cannot be divided
        // by.
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
            if (y[i] > 0)
                ratios.push_back(x[i] / y[i]);
        const BenchStats::Spread s = BenchStats::Of(ratios);
        std::printf("%-26s median %8.3fx  (low %.3f, high %.3f, %zu runs, process CPU; target: at most %s)\n", label,
                    s.median, s.low, s.high, s.count, target);
    }

    // CPU seconds per iteration, by function name, in the order the repetitions were reported.
    std::map<std::string, std::vector<double>> m_cpu;
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!PrepareForms())
        return 1;
    CheckForm();
    FormReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    CardTable().reset();
    // Needs the connection, so it must come before the reset below.
    FormConnection()->query(std::string("DROP DATABASE IF EXISTS ") + kFormBenchDatabase).exec();
    FormConnection().reset();
    return 0;
}
