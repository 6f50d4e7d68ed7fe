// The asset pick list (COMMON::TableModel_CheckBox) loading 10,000
// equipment records and every cell of them read through GetCellValue,
// against the MariaDB C API storing the same statement's rows, fetching
// them and converting every field to the text the list shows (target: at
// most 1.5); and the row-colour painter's GetBackgroundColor over
// 10,000 rows that name RGB(r,g,b), against a hand-written parse of the
// same text. Times are the process's CPU time, the pairs interleaved; the
// pick list is timed one load at a time, in turn with one fetch by hand, as
// a user opens it (loads back to back would meet the caches the last one
// left warm). The server is the test fixture's: start it with
//   scripts/mariadb-fixture start /tmp/fixture.env
// and run with ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/asset_picklist_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env).

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "asset/common/QuellixSelfRowbkclrCellRenderer.h"
#include "asset/common/TableModel_CheckBox.h"
#include "bench/BenchStats.h"
#include "bench/asset/CpuRatioReporter.h"
#include "bench/asset/EquipBenchTable.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace {

const char kPickBenchDatabase[] = "zk_corvasse_picklist_bench";
constexpr int kPickRecords = 10000;
const char* const kPickFields[] = {"sbid", "sbmc", "sblb", "dwid", "yz", "ljzj", "gzrq"};
constexpr int kPickColumns = 1 + static_cast<int>(std::size(kPickFields));
const char kPickStatement[] = "select * from `equip_main` where ljzj < yz";

std::unique_ptr<mysqlpp::Connection>& PickConnection()
{
    static std::unique_ptr<mysqlpp::Connection> connection;
    return connection;
}

// The pick list on the bench's connection.
class BenchPickList : public COMMON::TableModel_CheckBox {
protected:
    mysqlpp::Connection* Connection() const override { return PickConnection().get(); }
};

MYSQL*& PickDirect()
{
    static MYSQL* direct = nullptr;
    return direct;
}

bool PreparePickList()
{
    PickConnection() = AssetBench::MakeEquipTable(kPickBenchDatabase, kPickRecords);
    if (PickConnection())
        PickDirect() = AssetBench::ConnectDirect(kPickBenchDatabase);
    return PickDirect() != nullptr;
}

// A heading row and the float template, column 0 the tick, the others the
// fields.
std::unique_ptr<CTable> PickForm()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "设备清单");
    table->OnNewTable(2, kPickColumns, 0, 0);
    for (int col = 0; col < kPickColumns; ++col) {
        CCell& cell = table->GetCell(1, col);
        cell.SetName(col == 0 ? "xz" : kPickFields[col - 1]);
        cell.SetAttribute(CCell::ATTR_STORE, true);
    }
    table->SetFloatTemplateRow(1, true);
    return table;
}

bool LoadPickList(BenchPickList& model, CTable* table)
{
    model.SetDBTable("equip_main");
    model.SetTable(table);
    table->SetTableModel(&model);
    return model.Load("ljzj < yz") && model.GetLastSql() == kPickStatement;
}

// One load of the list and a read of every cell.
std::size_t PickListLoadAndRead(CTable* table)
{
    BenchPickList model;
    if (!LoadPickList(model, table)) {
        table->SetTableModel(nullptr);
        BenchStats::Stop("asset_picklist_bench", "the pick list did not load");
    }
    std::size_t bytes = 0;
    const int rows = model.GetRowCount();
    for (int row = 2; row < rows; ++row)
        for (int col = 0; col < kPickColumns; ++col)
            bytes += model.GetCellValue(row, col).size();
    table->SetTableModel(nullptr);
    return bytes;
}

// The statement's rows stored, fetched and converted to the texts of the
// list's cells (a clear tick before the fields) by the client library alone.
bool PickListRowsByHand(std::vector<std::vector<std::string>>& rows)
{
    rows.clear();
    return AssetBench::StoreAndFetch(PickDirect(), kPickStatement,
                                     [&](MYSQL_ROW row, const unsigned long* lengths, unsigned int fields) {
                                         std::vector<std::string>& texts = rows.emplace_back();
                                         texts.reserve(fields + 1);
                                         texts.emplace_back("0");
                                         for (unsigned int f = 0; f < fields; ++f)
                                             texts.emplace_back(row[f] ? std::string(row[f], lengths[f]) : std::string());
                                     });
}

// Timed: each field converted to a text of its own, a tick's text before
// the fields, as the list hands out its cells; nothing kept.
std::size_t PickListStoreByHand()
{
    std::size_t bytes = 0;
    const bool stored = AssetBench::StoreAndFetch(
        PickDirect(), kPickStatement, [&](MYSQL_ROW row, const unsigned long* lengths, unsigned int fields) {
            bytes += std::string("0").size();
            for (unsigned int f = 0; f < fields; ++f) {
                const std::string text = row[f] ? std::string(row[f], lengths[f]) : std::string();
                bytes += text.size();
                benchmark::DoNotOptimize(text.data());
            }
        });
    if (!stored)
        BenchStats::Stop("asset_picklist_bench", std::string("the rows by hand: ") + mysql_error(PickDirect()));
    return bytes;
}

// One load of the list, then one fetch by hand, the first of a pair
// alternating.
void TimePickListAgainstCApi()
{
    constexpr int kRounds = 21;
    std::unique_ptr<CTable> table = PickForm();
    std::size_t bytes = 0;
    BenchStats::Interleave(
        kRounds, [&] { bytes += PickListLoadAndRead(table.get()); }, [&] { bytes += PickListStoreByHand(); })
        .Print("pick list Load + every cell / C API by hand", "at most 1.5");
    benchmark::DoNotOptimize(bytes);
}

// The pick list's rows and the rows by hand: the same records, the same
// texts, every tick clear.
void CheckPickList()
{
    std::unique_ptr<CTable> table = PickForm();
    BenchPickList model;
    if (!LoadPickList(model, table.get()))
        BenchStats::Stop("asset_picklist_bench", "the pick list did not load");
    std::string ours;
    for (int row = 2; row < model.GetRowCount(); ++row) {
        for (int col = 0; col < kPickColumns; ++col)
            ours += model.GetCellValue(row, col) + "\t";
        ours += "\n";
    }
    table->SetTableModel(nullptr);
    std::vector<std::vector<std::string>> rows;
    if (!PickListRowsByHand(rows))
        BenchStats::Stop("asset_picklist_bench", std::string("the rows by hand: ") + mysql_error(PickDirect()));
    std::string byHand;
    for (const std::vector<std::string>& texts : rows) {
        for (const std::string& text : texts)
            byHand += text + "\t";
        byHand += "\n";
    }
    BenchStats::CheckSame("asset_picklist_bench", "the rows", ours, byHand);
    if (ours.empty())
        BenchStats::Stop("asset_picklist_bench", "no record was listed");
}

// Rows that name their colours, as the pick list of 设备清单 does.
class ColouredRows : public ZelkorTable::TableModel {
public:
    ColouredRows()
    {
        for (int row = 0; row < kPickRecords; ++row)
            m_colours.push_back("RGB(255," + std::to_string(row % 256) + ",220)");
    }
    bool Load(const char*) override { return true; }
    bool Save(const char*) override { return true; }
    void Clear() override {}
    int GetRowCount() const override { return kPickRecords; }
    bool IsCellEditable(int, int) const override { return false; }
    int SetCellValue(int, int, const char*) override { return 0; }
    int SetCellValue(int, int, Variant&) override { return 0; }
    std::string GetCellValue(int, int) const override { return {}; }
    bool IsFloatRow(int) const override { return false; }
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override
    {
        phyRow = row;
        floatIndex = 0;
    }
    int OriPhyRowToFloatRow(int phyRow) const override { return phyRow; }
    int InsertFloatRow(int, int, int) override { return -1; }
    int DeleteFloatRow(int, int) override { return -1; }
    int GetFloatRowCount(int) const override { return 0; }
    bool IsReadOnly() const override { return true; }
    void SetReadOnly(bool) override {}
    void ResetProperties(const IProperties*) override {}
    std::string GetRowProperty(int row, const char*) const override { return m_colours[static_cast<std::size_t>(row)]; }

private:
    std::vector<std::string> m_colours;
};

std::unique_ptr<CTable> ColourTable(ColouredRows& rows)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "T1");
    table->OnNewTable(1, 1, 0, 0);
    table->SetTableModel(&rows);
    return table;
}

void RowColourRenderer(benchmark::State& state)
{
    ColouredRows rows;
    std::unique_ptr<CTable> table = ColourTable(rows);
    QuellixSelfRowbkclrCellRenderer renderer;
    const CCell* cell = &table->GetCell(0, 0);
    for (auto _ : state) {
        COLORREF sum = 0;
        for (int row = 0; row < kPickRecords; ++row)
            sum += renderer.GetBackgroundColor(table.get(), row, 0, nullptr, cell, false);
        benchmark::DoNotOptimize(sum);
    }
    table->SetTableModel(nullptr);
}

// "RGB(" digits "," digits "," digits ")" read by hand.
bool ParseByHand(const std::string& text, COLORREF& colour)
{
    const std::size_t at = text.find("RGB(");
    if (at == std::string::npos)
        return false;
    std::size_t pos = at + 4;
    unsigned parts[3] = {};
    for (int k = 0; k < 3; ++k) {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            parts[k] = (parts[k] * 10 + static_cast<unsigned>(text[pos++] - '0')) % 256;
        if (pos == start || pos >= text.size() || text[pos] != (k < 2 ? ',' : ')'))
            return false;
        ++pos;
    }
    colour = parts[0] + parts[1] * 256 + parts[2] * 65536;
    return true;
}

void RowColourByHand(benchmark::State& state)
{
    ColouredRows rows;
    std::unique_ptr<CTable> table = ColourTable(rows);
    for (auto _ : state) {
        COLORREF sum = 0;
        for (int row = 0; row < kPickRecords; ++row) {
            COLORREF colour = 0;
            if (ParseByHand(table->GetRowProperty(row, "bkcolor"), colour))
                sum += colour;
        }
        benchmark::DoNotOptimize(sum);
    }
    table->SetTableModel(nullptr);
}

void CheckColours()
{
    ColouredRows rows;
    std::unique_ptr<CTable> table = ColourTable(rows);
    QuellixSelfRowbkclrCellRenderer renderer;
    std::string ours;
    std::string byHand;
    for (int row = 0; row < kPickRecords; ++row) {
        ours += std::to_string(renderer.GetBackgroundColor(table.get(), row, 0, nullptr, &table->GetCell(0, 0), false)) + ",";
        COLORREF colour = 0;
        (void)ParseByHand(table->GetRowProperty(row, "bkcolor"), colour);
        byHand += std::to_string(colour) + ",";
    }
    table->SetTableModel(nullptr);
    BenchStats::CheckSame("asset_picklist_bench", "the row colours", ours, byHand);
}

BENCHMARK(RowColourRenderer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(RowColourByHand)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!PreparePickList())
        return 1;
    CheckPickList();
    CheckColours();
    AssetBench::CpuRatioReporter reporter(
        {{"row colour / RGB parse by hand", "RowColourRenderer", "RowColourByHand", "2"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    TimePickListAgainstCApi();
    PickConnection()->query(std::string("DROP DATABASE IF EXISTS ") + kPickBenchDatabase).exec();
    PickConnection().reset();
    mysql_close(PickDirect());
    return 0;
}
