// The unit pickers: building a unit tree of 5,010 units in CUnitTreeCtrl
// and expanding every item (the children inserted as the items open),
// against filling a bare QTreeWidget with the same texts and expanding it;
// and 1,000 blocks allocated by CGetUniqueID against 1,000 bare UPDATEs of
// the counter. Times are the process's CPU time, so the server's work
// counts for neither side. The tree needs no server; the blocks use the
// test fixture's when ZK_MARIADB_FIXTURE names it:
//   scripts/mariadb-fixture start /tmp/fixture.env
//   QT_QPA_PLATFORM=offscreen ZK_MARIADB_FIXTURE=/tmp/fixture.env build/bin/asset_unitpicker_bench
// (stop it with scripts/mariadb-fixture stop /tmp/fixture.env).

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTreeWidget>
#include <mysql++/mysql++.h>

#include "asset/commonlib/database/GetUniqueID.h"
#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/database/ui/UnitTreeCtrl.h"
#include "bench/BenchStats.h"
#include "bench/asset/CpuRatioReporter.h"
#include "platform/testsupport/MariaDbFixture.h"

namespace {

// Compares two parts of the unit pickers with their barest equivalents: a control filled from
// units in memory against a plain QTreeWidget, and numbers from the CGetUniqueID singleton against
// direct updates of the same db_count row. Both trees draw on the one set that Units() keeps, and
// both block benchmarks use the connection BenchConnection() owns. Equality checks run before the
// timing, and the block half is registered only after PrepareServer succeeds. At the end the
// singleton has to let go of the connection before it is destroyed.
const char kUnitPickerBenchDatabase[] = "zk_tessilon_unitpicker_bench";

// 10 top-level units, 10 under each, 49 under each of those.
class BenchUnits : public IUnit {
public:
    // Numbers the units depth first from 1, leaving 0 for the inventory. A top-level unit and all
    // below it take 501 ids (1 + 10 × 50), so the second top-level unit is 502; 10 + 100 + 4,900
    // units make 5,010.
    BenchUnits()
    {
        // Room for ten digits and the terminating null. A code uses two digits a level and zeros
        // for the rest: a = 3, b = 7, c = 12 gives 0307120000.
        char code[11];
        int id = 0;
        for (int a = 1; a <= 10; ++a) {
            std::snprintf(code, sizeof code, "%02d00000000", a);
            const int top = Add(++id, code, 0);
            roots.push_back(top);
            for (int b = 1; b <= 10; ++b) {
                std::snprintf(code, sizeof code, "%02d%02d000000", a, b);
                const int middle = Add(++id, code, top);
                for (int c = 1; c <= 49; ++c) {
                    std::snprintf(code, sizeof code, "%02d%02d%02d0000", a, b, c);
                    Add(++id, code, middle);
                }
            }
        }
    }
    void GetRootUnits(std::vector<int>& out) override { out = roots; }
    std::string GetUnitName(int id) override { return id == 0 ? "库存" : units[id].name; }
    // The inventory (id 0) is no unit and has no children, as with the
    // database's units: the tree opens it like any item.
    void GetChildren(int id, std::vector<int>& out) override
    {
        auto it = id == 0 ? children.end() : children.find(id);
        out = it == children.end() ? std::vector<int>() : it->second;
    }
    int GetUnitCount() override { return static_cast<int>(units.size()); }
    // The map is ordered by id, so the units come out in the order the constructor added them.
    void GetAllUnits(std::vector<int>& out) override
    {
        out.clear();
        for (const auto& [id, unit] : units)
            out.push_back(id);
    }
    // This and GetIDFromCode answer 0 whatever they are asked; the links between units are kept
    // only downwards, in children.
    int GetParentUnit(int) override { return 0; }
    int GetIDFromCode(const char*) override { return 0; }
    // Gives an empty text for an id that isn't a unit, 0 included, without adding an entry to the
    // map as units[id] would.
    std::string GetCodeByID(int id) override
    {
        auto it = units.find(id);
        return it == units.end() ? std::string() : it->second.code;
    }
    const char* GetUnitAttrib(const char*) override { return "1"; }
    void Clear() override {}

    struct Unit {
        std::string code;
        std::string name;
    };
    std::map<int, Unit> units;
    std::vector<int> roots;
    // Keyed by the parent's id. Units at the lowest level have no entry, and the top-level units
    // are in roots instead.
    std::map<int, std::vector<int>> children;

private:
    // A parent of 0 marks a top-level unit: it isn't entered in children, and the constructor puts
    // the returned id in roots itself.
    int Add(int id, const char* code, int parent)
    {
        units[id] = {code, "单位" + std::to_string(id)};
        if (parent != 0)
            children[parent].push_back(id);
        return id;
    }
};

// Built at the first call, which comes from CheckTrees, so making the units falls outside the
// measured time.
BenchUnits& Units()
{
    static BenchUnits units;
    return units;
}

// Opens the item before counting its children: the control inserts them as the item opens, so a
// count taken earlier could miss them.
void ExpandAll(QTreeWidgetItem* item)
{
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        ExpandAll(item->child(i));
}

// The control is created once and rebuilt in each iteration, so Create isn't measured, but
// building over the previous tree is.
void UnitTreeBuildAndExpand(benchmark::State& state)
{
    QWidget parent;
    Tessilon::CUnitTreeCtrl tree;
    if (!tree.Create(&parent, 0, false))
        state.SkipWithError("no tree");
    for (auto _ : state) {
        tree.BuildTree(&Units(), true);
        QTreeWidget* window = tree.GetWindow();
        for (int i = 0; i < window->topLevelItemCount(); ++i)
            ExpandAll(window->topLevelItem(i));
        benchmark::DoNotOptimize(window->topLevelItemCount());
    }
}

// Builds the whole branch under id before it is attached to a widget; the caller owns the item
// until a parent or a tree takes it. For id 3 the text is "0101010000 单位3".
QTreeWidgetItem* BareItem(BenchUnits& units, int id)
{
    // The ids come from roots or children, so units[id] finds an existing entry and adds none.
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(units.units[id].code + " " + units.units[id].name)));
    item->setData(0, Qt::UserRole, id);
    auto it = units.children.find(id);
    if (it != units.children.end())
        for (int child : it->second)
            item->addChild(BareItem(units, child));
    return item;
}

void FillBare(QTreeWidget& tree)
{
    BenchUnits& units = Units();
    // Deletes the items of the previous iteration, so that cost is in the measured time too.
    tree.clear();
    QList<QTreeWidgetItem*> items;
    // Written out here because the inventory isn't in units; CheckTrees compares this text with
    // the one the control shows.
    items.append(new QTreeWidgetItem(QStringList(QStringLiteral("0000000000 库存"))));
    for (int id : units.roots)
        items.append(BareItem(units, id));
    tree.addTopLevelItems(items);
    // Expanding has to wait until the items are in the tree, because setExpanded has no effect on
    // an item that belongs to no view.
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        ExpandAll(tree.topLevelItem(i));
}

void BareTreeWidgetFill(benchmark::State& state)
{
    QTreeWidget tree;
    for (auto _ : state) {
        FillBare(tree);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
}

// The items' texts, each child indented below its parent.
void TreeTexts(const QTreeWidgetItem* item, int depth, std::string& texts)
{
    // One space a level: id 3, two levels down, gets two spaces before its code, so an item at the
    // wrong depth changes the text.
    texts.append(static_cast<std::size_t>(depth), ' ');
    texts += item->text(0).toStdString() + "\n";
    for (int i = 0; i < item->childCount(); ++i)
        TreeTexts(item->child(i), depth + 1, texts);
}

std::string TreeTexts(const QTreeWidget& tree)
{
    std::string texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        TreeTexts(tree.topLevelItem(i), 0, texts);
    return texts;
}

// Both trees must show the same items in the same places.
void CheckTrees()
{
    QWidget parent;
    Tessilon::CUnitTreeCtrl tree;
    if (!tree.Create(&parent, 0, false))
        BenchStats::Stop("asset_unitpicker_bench", "no tree");
    // Goes through the same steps as an iteration of the benchmark. The expansion matters here
    // too, as children not yet inserted would be missing from the texts.
    tree.BuildTree(&Units(), true);
    for (int i = 0; i < tree.GetWindow()->topLevelItemCount(); ++i)
        ExpandAll(tree.GetWindow()->topLevelItem(i));
    QTreeWidget bare;
    FillBare(bare);
    BenchStats::CheckSame("asset_unitpicker_bench", "the trees", TreeTexts(*tree.GetWindow()), TreeTexts(bare));
}


// Owns the connection that the allocator gets as a raw pointer. It stays empty when there is no
// fixture, which tells main whether there is anything to clean up.
std::unique_ptr<mysqlpp::Connection>& BenchConnection()
{
    static std::unique_ptr<mysqlpp::Connection> connection;
    return connection;
}

// Returns false only when no fixture can be read, and main then goes on with the trees alone. The
// connection has exceptions on, so a refused login or statement throws instead.
bool PrepareServer()
{
    ZkTest::MariaDbFixture server;
    std::string why;
    if (!ZkTest::ReadMariaDbFixture(server, why)) {
        std::fprintf(stderr, "no database server (%s): the block benchmarks are left out\n", why.c_str());
        return false;
    }
    auto connection = std::make_unique<mysqlpp::Connection>(true);
    // The character set is an option of the connection to be made, so it is set before connect();
    // the connection takes over the option object.
    connection->set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    connection->connect(nullptr, server.host.c_str(), server.user.c_str(), server.password.c_str(), server.port);
    connection->query(std::string("DROP DATABASE IF EXISTS ") + kUnitPickerBenchDatabase).exec();
    connection->query(std::string("CREATE DATABASE ") + kUnitPickerBenchDatabase + " CHARACTER SET utf8mb4").exec();
    // The database didn't exist when the connection was made, so it is selected here; the
    // statements below name db_count without it.
    connection->select_db(kUnitPickerBenchDatabase);
    connection->query("create table db_count (type varchar(50), subKey varchar(50), ID int, "
                      "primary key (type, subKey)) engine=InnoDB").exec();
    connection->query("insert into db_count values ('equip_pd', '', 1)").exec();
    BenchConnection() = std::move(connection);
    // The move above emptied the local pointer, so the allocator is given the connection from its
    // new owner.
    CGetUniqueID::GetInstance()->SwitchConnection(BenchConnection().get());
    return true;
}

// Each allocation takes the next number, as each bare UPDATE adds one.
void CheckBlocks()
{
    mysqlpp::Connection* connection = BenchConnection().get();
    // Reads the counter afresh at each call; -1 means that the select didn't return exactly one
    // row.
    auto stored = [&] {
        const mysqlpp::StoreQueryResult result =
            connection->query("select ID from db_count where type = 'equip_pd' and subKey = ''").store();
        return result.num_rows() == 1 ? int(result[0][0]) : -1;
    };
    const int before = stored();
    for (int i = 0; i < 10; ++i) {
        int number = 0;
        if (CGetUniqueID::GetInstance()->GetUniqueIDs("equip_pd", "", number, 1) != 1)
            BenchStats::Stop("asset_unitpicker_bench", "allocation failed");
    }
    // Marks the point between the two halves: from 1, ten allocations reach 11 and ten updates 21,
    // a difference of 10 on each side. An allocator that moved the counter in larger steps would
    // show up here.
    const int allocated = stored();
    for (int i = 0; i < 10; ++i)
        connection->query().exec("update db_count set ID = ID + 1 where type = 'equip_pd' and subKey = ''");
    BenchStats::CheckSame("asset_unitpicker_bench", "the numbers taken by 10 allocations and by 10 updates",
                          allocated - before, stored() - allocated);
}

// Asks for one number a call, 1,000 calls an iteration, to stand against as many updates. The
// counter isn't put back between iterations, as neither side depends on its value.
void BlocksThroughAllocator(benchmark::State& state)
{
    CGetUniqueID* ids = CGetUniqueID::GetInstance();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            int number = 0;
            if (ids->GetUniqueIDs("equip_pd", "", number, 1) != 1)
                state.SkipWithError("allocation failed");
        }
    }
}

void BlocksBareUpdates(benchmark::State& state)
{
    mysqlpp::Connection* connection = BenchConnection().get();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // The updates are sent one by one, not joined into a single statement, so an iteration
            // makes 1,000 trips to the server.
            mysqlpp::Query query = connection->query();
            query.exec("update db_count set ID = ID + 1 where type = 'equip_pd' and subKey = ''");
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to exist before the first widget, and takes Qt's own options out of argc and argv before
    // the benchmark library gets the rest.
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Registered at run time and not with BENCHMARK, so that the block pair below can be left out
    // when there is no server.
    benchmark::RegisterBenchmark("UnitTreeBuildAndExpand", UnitTreeBuildAndExpand)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("BareTreeWidgetFill", BareTreeWidgetFill)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    CheckTrees();
    if (PrepareServer()) {
        CheckBlocks();
        benchmark::RegisterBenchmark("BlocksThroughAllocator", BlocksThroughAllocator)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("BlocksBareUpdates", BlocksBareUpdates)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    // The second pair stays in this list even when its two benchmarks were not registered.
    AssetBench::CpuRatioReporter reporter(
        {{"unit tree / QTreeWidget", "UnitTreeBuildAndExpand", "BareTreeWidgetFill", "2"},
         {"blocks / bare UPDATE", "BlocksThroughAllocator", "BlocksBareUpdates", "1.5"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (BenchConnection()) {
        // Takes the raw pointer back from the singleton first, since reset() destroys the
        // connection it points to. The drop still needs the connection and so comes before the
        // reset.
        CGetUniqueID::GetInstance()->SwitchConnection(nullptr);
        BenchConnection()->query(std::string("DROP DATABASE IF EXISTS ") + kUnitPickerBenchDatabase).exec();
        BenchConnection().reset();
    }
    return 0;
}
