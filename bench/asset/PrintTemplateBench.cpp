// The print templates of `printreport`: GetTable of an uncached template of
// about 2 MB (its row fetched, decoded and parsed) through the template
// manager, against Base64::Decode and SAXHelper::parse of the same text in
// a bare loop; and a fixed template of 1,000 records filled (its Load and
// every GetCellValue) against reading the same columns of the same stored
// result in a bare loop. Times are the process's CPU time. The server is
// the test fixture's: start it with
//   scripts/mariadb-fixture start /tmp/fixture.env
// and run with ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/asset_printtemplate_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env).

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "CpuRatioReporter.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/print/PrintFixTableModel.h"
#include "asset/print/PrintTableManager.h"
#include "bench/BenchStats.h"
#include "common/fileutil/EncryptString.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/MariaDbFixture.h"
#include "platform/text/Base64.h"
#include "print/PrintBookXml.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXZelkorBook.h"

namespace {

// Sets up a scratch database and times two pairs on it, the print classes on one side and a bare
// loop over the same data on the other. PreparePrintTemplates must come first: it sets up the
// manager's connection, stores the big template, and leaves its Base64 text in TemplateText and
// the small form in FixedTemplate for the benchmarks to share. CheckPrintTemplates compares the
// results before the timing starts. The connection comes from the manager singleton, so main drops
// the database before it gives the manager null settings.
const char kPrintBenchDatabase[] = "zk_print_template_bench";
constexpr int kRecords = 1000;
// Names the card's cells and, in ReadStoredResult, the columns to look up. The order has to stay
// that of the select and of the card's four columns, since the check of the last value expects
// both sides to end on gzrq.
const char* const kFields[] = {"sbid", "sbmc", "yz", "gzrq"};

// Holds the same Base64 text that goes into printreport, so DecodeAndParse works on what GetTable
// has to fetch. Empty until PreparePrintTemplates fills it.
std::string& TemplateText()
{
    static std::string text;
    return text;
}

// Owns the card that FillFixed fills again and again. main resets it explicitly, so the table is
// gone before static destruction begins.
std::unique_ptr<CTable>& FixedTemplate()
{
    static std::unique_ptr<CTable> table;
    return table;
}

// Asks the manager at each call instead of keeping a pointer; of use only between the two Init
// calls, the one in PreparePrintTemplates and the one with null in main.
mysqlpp::Connection* Connection()
{
    return MysqlppConnectionManager::GetInstance()->GetConnection();
}

// Returns false when no fixture can be read or the book can't be written, and main then exits with
// 1. The admin connection has exceptions on, so a login or statement it is refused throws out of
// here instead.
bool PreparePrintTemplates()
{
    ZkTest::MariaDbFixture server;
    std::string why;
    if (!ZkTest::ReadMariaDbFixture(server, why)) {
        std::fprintf(stderr, "no database server: %s\n", why.c_str());
        return false;
    }
    {
        // Connects without a default database, since the bench's own may not exist yet; the drop
        // clears what an interrupted run left. The end of the block closes this connection before
        // the manager is set up.
        mysqlpp::Connection admin(true);
        admin.connect(nullptr, server.host.c_str(), server.user.c_str(), server.password.c_str(), server.port);
        admin.query(std::string("DROP DATABASE IF EXISTS ") + kPrintBenchDatabase).exec();
        admin.query(std::string("CREATE DATABASE ") + kPrintBenchDatabase + " CHARACTER SET utf8mb4").exec();
    }
    // The manager reads the password scrambled, with secrets of a home of
    // the bench's own.
    static ZkTest::TempDir home;
    ::setenv("QUARNE_HOME", home.path.c_str(), 1);
    std::string scrambled;
    // Tries up to 26 keys, one for each last letter, and stops at the first for which EncryptBlock
    // returns a text that isn't empty. The file stream is a temporary that closes at the end of
    // its statement, so the secrets are fully written before EncryptBlock is called.
    for (char last = 'a'; last <= 'z' && scrambled.empty(); ++last) {
        std::ofstream(home / "secrets.properties", std::ios::binary | std::ios::trunc)
            << "scrambler.key=pq7wm" << last << "\r\nscrambler.m=1013\r\nscrambler.n=8388587\r\nscrambler.a=91\r\n";
        scrambled = CEncryptString::EncryptBlock(server.password);
    }
    Properties settings;
    settings.SetString("host", server.host.c_str());
    settings.SetInt("port", static_cast<int>(server.port));
    settings.SetString("user", server.user.c_str());
    settings.SetString("password", scrambled.c_str());
    settings.SetString("database", kPrintBenchDatabase);
    MysqlppConnectionManager::GetInstance()->Init(&settings);
    mysqlpp::Connection* c = Connection();
    // allcodedesc is created but gets no rows here; printreport and equip_main are filled below.
    c->query("create table allcodedesc (id varchar(10) primary key, tablename varchar(64), name varchar(50), "
             "length varchar(10), remark varchar(50), levels text, leaf varchar(10))")
        .exec();
    c->query("create table printreport (name varchar(100) primary key, template longtext, tabletype int, "
             "dbname varchar(100))")
        .exec();
    c->query("create table equip_main (sbid varchar(20) primary key, sbmc varchar(100), yz decimal(14,2), "
             "gzrq varchar(10))")
        .exec();
    std::string rows;
    // Gathers the records into one INSERT, with no comma before the first. For i = 7 the text is
    // ('SB00007','设备7',1007.50,'2024-01-02'). gzrq is the same in all records, so the last value
    // read doesn't depend on the order in which a select without ORDER BY returns them.
    for (int i = 0; i < kRecords; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "SB%05d", i);
        rows += std::string(rows.empty() ? "" : ",") + "('" + code + "','设备" + std::to_string(i) + "'," +
                std::to_string(1000 + i) + ".50,'2024-01-02')";
    }
    c->query("insert into equip_main values " + rows).exec();

    // About 2 MB of book: 5 tables of 40 × 40 cells.
    std::vector<std::unique_ptr<CTable>> tables;
    // The writer takes raw pointers while the other vector keeps the ownership, so both have to
    // live until WriteXML has run.
    std::vector<CTable*> pointers;
    for (int t = 0; t < 5; ++t) {
        const std::string id = "T" + std::to_string(t + 1);
        auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id.c_str(), id.c_str());
        table->OnNewTable(40, 40, 0, 0);
        // Numbers the cells row by row: r = 1, col = 2 gives 设备42, and the last cell is 设备1599.
        for (int r = 0; r < 40; ++r)
            for (int col = 0; col < 40; ++col)
                table->GetCell(r, col).SetText("设备" + std::to_string(r * 40 + col));
        pointers.push_back(table.get());
        tables.push_back(std::move(table));
    }
    Pelandro::CXMLTablesWriter writer;
    Properties none;
    writer.Init(pointers, &none, nullptr, nullptr);
    std::ostringstream out;
    if (!writer.WriteXML(&out))
        return false;
    // The template is stored as Base64, which DecodeAndParse undoes. The size printed next is that
    // of the XML before encoding; the stored text is about a third longer.
    TemplateText() = Base64::Encode(out.str());
    std::fprintf(stderr, "template: %zu bytes of book\n", out.str().size());
    mysqlpp::Query insert = c->query();
    // mysqlpp::quote applies to the next item alone: it puts quotes round the template text and
    // escapes it.
    insert << "insert into printreport values ('大模板', " << mysqlpp::quote << TemplateText() << ", 0, '')";
    insert.exec();

    auto card = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "P1", "卡片");
    card->OnNewTable(3, 4, 0, 0);
    // Only row 1 takes data: its cells carry the field names and it becomes the float template
    // row, while rows 0 and 2 have ATTR_STORE off.
    for (int col = 0; col < 4; ++col) {
        card->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
        CCell& cell = card->GetCell(1, col);
        cell.SetName(kFields[col]);
        cell.SetAttribute(CCell::ATTR_STORE, true);
        card->GetCell(2, col).SetAttribute(CCell::ATTR_STORE, false);
    }
    card->SetFloatTemplateRow(1, true);
    Properties print;
    // ReadStoredResult writes out this select with the condition 1 = 1 that FillFixed passes to
    // Load. Change the columns or the table in both places, or the two sides no longer read the
    // same data.
    print.SetString("print", "select sbid, sbmc, yz, gzrq from equip_main");
    card->SetProperties(print);
    FixedTemplate() = std::move(card);
    return true;
}

// The manager is made anew in each iteration, so its construction and destruction are inside the
// measured time.
void TemplateGetTable(benchmark::State& state)
{
    for (auto _ : state) {
        Pelandro::CPrintTableManager manager;
        CTable* table = manager.GetTable("大模板");
        if (!table)
            state.SkipWithError("no template");
        benchmark::DoNotOptimize(table);
    }
}

// Returns the number of tables in the book; 0 stands for a failed decode or parse as well as for a
// book without tables.
std::size_t DecodeAndParse()
{
    std::string xml;
    if (!Base64::Decode(TemplateText(), xml))
        return 0;
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    Pelandro::SAXRegisterZelkorBookEx factory;
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    SAXHelper helper(handlers.get());
    std::istringstream in(std::move(xml));
    const bool parsed = helper.parse(in);
    std::vector<std::unique_ptr<CTable>> tables;
    // Takes over the book's tables so that they are deleted on return, after a failed parse too;
    // freeing them is part of the measured time.
    for (CTable* table : root->GetTables())
        tables.emplace_back(table);
    return parsed ? tables.size() : 0;
}

void TemplateDecodeParse(benchmark::State& state)
{
    for (auto _ : state) {
        if (DecodeAndParse() == 0)
            state.SkipWithError("no book");
    }
}

// Every value of the filled template, in displayed order.
std::size_t FillFixed(std::string* last)
{
    CTable* table = FixedTemplate().get();
    Pelandro::CPrintFixTableModel model;
    // The model gets its table before Load, and the table its model before the cells are read
    // through it. The row count is asked for after Load, when the records are in.
    model.SetTable(table, nullptr);
    table->SetTableModel(&model);
    model.Load("1 = 1");
    std::size_t bytes = 0;
    for (int row = 0; row < table->GetRowCount(); ++row) {
        for (int col = 0; col < table->GetColumnCount(); ++col) {
            const std::string value = table->GetCellValue(row, col);
            bytes += value.size();
            // Skips empty values because row 2, which has no text, is visited after the records.
            // The timed runs pass null and save the copy.
            if (last && !value.empty())
                *last = value;
        }
    }
    // The model lives in this call while the table outlives it, so the table has to drop its
    // pointer before the return.
    table->SetTableModel(nullptr);
    return bytes;
}

// store() brings the whole result to the client first; the fields are then looked up by name and
// copied to strings of their own, as GetCellValue returns one for each cell.
std::size_t ReadStoredResult(std::string* last)
{
    const mysqlpp::StoreQueryResult result =
        Connection()->query("select sbid, sbmc, yz, gzrq from equip_main where 1 = 1").store();
    std::size_t bytes = 0;
    for (const mysqlpp::Row& row : result) {
        for (const char* field : kFields) {
            const mysqlpp::String& value = row[field];
            const std::string text(value.data(), value.length());
            bytes += text.size();
            if (last && !text.empty())
                *last = text;
        }
    }
    return bytes;
}

void FixedFill(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FillFixed(nullptr));
}

void FixedBareResult(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadStoredResult(nullptr));
}

void CheckPrintTemplates()
{
    Pelandro::CPrintTableManager manager;
    CTable* table = manager.GetTable("大模板");
    if (!table)
        BenchStats::Stop("asset_printtemplate_bench", "no template");
    BenchStats::CheckSame("asset_printtemplate_bench", "the first table's rows", table->GetInnerRowCount(), 40);
    BenchStats::CheckSame("asset_printtemplate_bench", "the tables parsed by hand",
                          static_cast<double>(DecodeAndParse()), 5.0);
    std::string ours;
    std::string bare;
    // The template's own cells hold no text, so both read the same bytes
    // and end on the same value.
    BenchStats::CheckSame("asset_printtemplate_bench", "the bytes of the records",
                          static_cast<double>(FillFixed(&ours)), static_cast<double>(ReadStoredResult(&bare)));
    // Both texts were filled by the calls in the statement above, so this comparison has to follow
    // it.
    BenchStats::CheckSame("asset_printtemplate_bench", "the last value", ours, bare);
}

BENCHMARK(TemplateGetTable)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(TemplateDecodeParse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(FixedFill)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(FixedBareResult)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!PreparePrintTemplates())
        return 1;
    CheckPrintTemplates();
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // An entry gives the label, the measured benchmark, its baseline and the target ratio. The two
    // names have to follow the functions registered with BENCHMARK if those are renamed.
    AssetBench::CpuRatioReporter reporter({{"GetTable / decode+parse", "TemplateGetTable", "TemplateDecodeParse", "1.1"},
                                           {"fixed fill / bare result", "FixedFill", "FixedBareResult", "1.3"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    FixedTemplate().reset();
    Connection()->query(std::string("DROP DATABASE IF EXISTS ") + kPrintBenchDatabase).exec();
    MysqlppConnectionManager::GetInstance()->Init(nullptr);
    return 0;
}
