// The chooser model loading 10,000 equipment records and every cell of
// them read through ChooseTableModel::GetCellValue, against storing the
// same query with mysql++ and reading it field by field into texts. Times
// are the process's CPU time. The server is the test fixture's: start it
// with
//   scripts/mariadb-fixture start /tmp/fixture.env
// and run with ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/asset_chooser_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env).

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/ChooseTableModel.h"
#include "bench/BenchStats.h"
#include "bench/asset/CpuRatioReporter.h"
#include "bench/asset/EquipBenchTable.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

const char kChooserBenchDatabase[] = "zk_tessilon_chooser_bench";
constexpr int kChooserRecords = 10000;
const char* const kChooserFields[] = {"sbid", "sbmc", "sblb", "dwid", "yz", "ljzj", "gzrq"};
constexpr int kChooserColumns = 1 + static_cast<int>(std::size(kChooserFields));

std::unique_ptr<mysqlpp::Connection>& ChooserConnection()
{
    static std::unique_ptr<mysqlpp::Connection> connection;
    return connection;
}

bool PrepareChooser()
{
    ChooserConnection() = AssetBench::MakeEquipTable(kChooserBenchDatabase, kChooserRecords);
    return ChooserConnection() != nullptr;
}

// The chooser form: a heading row and the float template, column 0 the
// tick, the others the fields.
std::unique_ptr<CTable> ChooserForm()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "设备选择");
    table->OnNewTable(2, kChooserColumns, 0, 0);
    for (int col = 0; col < kChooserColumns; ++col) {
        CCell& cell = table->GetCell(1, col);
        cell.SetName(col == 0 ? "xz" : kChooserFields[col - 1]);
        cell.SetAttribute(CCell::ATTR_STORE, true);
    }
    table->SetFloatTemplateRow(1, true);
    Properties settings;
    settings.SetString("Sql", "select * from equip_main");
    settings.SetString("Condition", "ljzj < yz");
    table->SetProperties(settings);
    return table;
}

void ChooserLoadAndRead(benchmark::State& state)
{
    std::unique_ptr<CTable> table = ChooserForm();
    for (auto _ : state) {
        // Installed on the form, as the chooser window does: the model finds
        // a column's field through the form's rows.
        ChooseTableModel model(ChooserConnection().get(), nullptr, nullptr, nullptr, nullptr, "sbid", "");
        model.SetTable(table.get());
        table->SetTableModel(&model);
        if (!model.Load("")) {
            table->SetTableModel(nullptr);
            state.SkipWithError("the chooser did not load");
            break;
        }
        std::size_t bytes = 0;
        const int rows = model.GetRowCount();
        for (int row = 2; row < rows; ++row)
            for (int col = 0; col < kChooserColumns; ++col)
                bytes += model.GetCellValue(row, col).size();
        benchmark::DoNotOptimize(bytes);
        table->SetTableModel(nullptr);
    }
}

void ChooserStoreByHand(benchmark::State& state)
{
    for (auto _ : state) {
        mysqlpp::Query query = ChooserConnection()->query("select * from equip_main where (ljzj < yz)");
        mysqlpp::StoreQueryResult result = query.store();
        std::size_t bytes = 0;
        for (const mysqlpp::Row& row : result) {
            bytes += 1;  // the tick mark
            for (std::size_t field = 0; field < row.size(); ++field) {
                const std::string text = row[field].is_null() ? std::string() : std::string(row[field].data(), row[field].length());
                bytes += text.size();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
}

// The chooser's rows and the rows by hand: the same records, the same texts.
void CheckChooser()
{
    std::unique_ptr<CTable> table = ChooserForm();
    ChooseTableModel model(ChooserConnection().get(), nullptr, nullptr, nullptr, nullptr, "sbid", "");
    model.SetTable(table.get());
    table->SetTableModel(&model);
    if (!model.Load(""))
        BenchStats::Stop("asset_chooser_bench", "the chooser did not load");
    std::string ours;
    for (int row = 2; row < model.GetRowCount(); ++row) {
        for (int col = 1; col < kChooserColumns; ++col)
            ours += model.GetCellValue(row, col) + "\t";
        ours += "\n";
    }
    table->SetTableModel(nullptr);
    std::string byHand;
    for (const mysqlpp::Row& row : ChooserConnection()->query("select * from equip_main where (ljzj < yz)").store()) {
        for (std::size_t field = 0; field < row.size(); ++field)
            byHand += (row[field].is_null() ? std::string() : std::string(row[field].data(), row[field].length())) + "\t";
        byHand += "\n";
    }
    BenchStats::CheckSame("asset_chooser_bench", "the rows", ours, byHand);
    if (ours.empty())
        BenchStats::Stop("asset_chooser_bench", "no row was chosen");
}

BENCHMARK(ChooserLoadAndRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(ChooserStoreByHand)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!PrepareChooser())
        return 1;
    CheckChooser();
    AssetBench::CpuRatioReporter reporter(
        {{"chooser Load + every cell / mysql++ by hand", "ChooserLoadAndRead", "ChooserStoreByHand", "1.5"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ChooserConnection()->query(std::string("DROP DATABASE IF EXISTS ") + kChooserBenchDatabase).exec();
    ChooserConnection().reset();
    return 0;
}
