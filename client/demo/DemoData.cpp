// The demo task's database "演示数据": a group and its three branches,
// with figures for the current reporting period and the one before. Only
// what is missing is written, so a user's entries survive the next run and
// a new current period gets its figures.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/demo/DemoTask.h"
#include "common/config/Config.h"
#include "dbf/Database.h"
#include "platform/text/Format.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/task/DfCodeDef.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "report/unit/DBFUnitManager.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/TableModel.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"

namespace QuarneDemo {
namespace {

// One unit with its figures for a period. WritePeriod joins code and type into the unit's key, so
// 11000 with type 0 becomes 110000.
struct DemoUnit {
    const char* code;  // 单位代码, five characters
    const char* type;  // 报表类型
    const char* name;
    const char* superior;        // 上级代码
    // The last figure is the sum of the first three, as in 240 + 70 + 80 = 390.
    double balance[4];           // T01 期末数: 货币资金, 应收账款, 存货, 资产合计
    // The last figure is the first less the second, as in 600 - 540 = 60.
    double income[3];            // T02 本期数: 营业收入, 营业成本, 利润总额
};

// The group's figures are the sums of its branches and must be changed along with them: 100 + 80 +
// 60 = 240 in the first column, 50 + 40 - 30 = 60 in the last.
const DemoUnit kDemoUnits[] = {
    {"10000", "9", "演示集团", "", {240, 70, 80, 390}, {600, 540, 60}},
    {"11000", "0", "第一分公司", "10000", {100, 50, 30, 180}, {200, 150, 50}},
    {"12000", "0", "第二分公司", "10000", {80, 20, 10, 110}, {300, 260, 40}},
    {"13000", "0", "第三分公司", "10000", {60, 0, 40, 100}, {100, 130, -30}},
};

struct DemoStaff {
    const char* name;
    const char* sex;
    double pay;
};
// Last year's task "上年报表": the same units with their closing figures of
// December 2025; the third branch still had its old name.
const DemoUnit kDemoSourceUnits[] = {
    {"10000", "9", "演示集团", "", {370, 160, 90, 620}, {0, 0, 0}},
    {"11000", "0", "第一分公司", "10000", {90, 40, 30, 160}, {0, 0, 0}},
    {"12000", "0", "第二分公司", "10000", {150, 60, 20, 230}, {0, 0, 0}},
    {"13000", "0", "三分公司", "10000", {130, 60, 40, 230}, {0, 0, 0}},
};

// Only the unit 110000 gets these rows, in each period that is written.
const DemoStaff kDemoStaff[] = {{"职工甲", "1", 5000.00}, {"职工乙", "2", 4800.00}};

// The result is false whatever is passed, so failures can be returned in one expression.
bool DemoDataFail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

// The tables of the task's book, owned by the holder.
struct BookTables {
    // The destructor deletes these, so pointers handed out must not be used after the holder is
    // gone, and the holder must not be copied.
    std::vector<CTable*> tables;
    ~BookTables()
    {
        for (CTable* table : tables)
            delete table;
    }
    bool Read(const std::string& path)
    {
        auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
        SAXRegisterZelkorBook registry;
        std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
        SAXHelper helper(handlers.get());
        if (!helper.parse(path.c_str()))
            return false;
        tables = root->GetTables();
        // WritePeriod uses the tables at 0 to 3 by index, so a book with fewer is refused here.
        // Tables already taken over are still freed by the destructor.
        if (tables.size() < 4)
            return false;
        tables.front()->SetAttribute(0x1, true);  // the cover table
        return true;
    }
};

// Gives two decimals, so 240 becomes "240.00" and -30 becomes "-30.00".
std::string Number(double value)
{
    return Format("%.2f", value);
}

// One table's cells through its model, saved for the unit.
bool SaveThroughModel(CBusinessFactory& factory, CFhDBFDatabase& database, CTable* table, const CTaskTime* time,
                      const std::string& key, const std::vector<std::pair<std::pair<int, int>, std::string>>& cells)
{
    Properties settings;
    std::unique_ptr<ZelkorTable::TableModel> model =
        factory.CreateTableModel(table, time, &database, nullptr, settings);
    if (!model)
        return false;
    table->SetTableModel(model.get());
    // The same table object serves one unit after another, so the previous unit's values are
    // cleared before the new ones are set.
    table->ClearDataArea();
    for (const auto& [place, value] : cells)
        (void)table->SetCellValue(place.first, place.second, value.c_str());
    // The result is held back so that the table is detached on success and failure alike; the
    // model dies with this function and the table lives on.
    const bool saved = model->Save(key.c_str());
    table->SetTableModel(nullptr);
    return saved;
}

// The staff rows of the float table, written into its region's file.
bool SaveStaff(CFhDBFDatabase& database, CTable* staff, const CTaskTime* time, const std::string& key)
{
    // The unit needs a record in the main file, added here if it is missing, besides the staff
    // rows in region 1.
    TableDBFDatabase* set = database.GetTableDatabase(staff, time);
    MnDatabase* main = set ? set->GetMainDatabase() : nullptr;
    MnDatabase* region = set ? set->GetDatabase(1) : nullptr;
    if (!main || !region)
        return false;
    if (!main->FindRec(key.c_str())) {
        if (!main->AddRecord("", key))
            return false;
        main->SetKeyFields(key);
        if (!main->Update())
            return false;
    }
    // Rows are appended without looking for earlier ones, so a second call for the same unit and
    // period would repeat the staff. WritePeriod calls this only when the period had no figures.
    int n = 0;
    for (const DemoStaff& person : kDemoStaff) {
        if (!region->AddRecord("", key))
            return false;
        // The row key is the unit key and a nine-digit number counted from 1: 110000000000001,
        // then 110000000000002.
        region->SetKeyFields(key + Format("%09d", ++n));
        (void)region->SetFieldValue(region->GetFieldOrderFromName("XM"), person.name);
        (void)region->SetFieldValue(region->GetFieldOrderFromName("XB"), person.sex);
        (void)region->SetFieldValue(region->GetFieldOrderFromName("YGZ"), person.pay);
        if (!region->Update())
            return false;
    }
    return true;
}

// Makes the period's files if needed, opens them, and adds the missing units and figures. Taking
// the array by reference keeps its length, so either unit list can be passed.
template <std::size_t N>
bool WritePeriod(CBusinessFactory& factory, CFhDBFDatabase& database, std::vector<CTable*>& tables,
                 CTaskTime* time, DfCodeDef& codes, const DemoUnit (&demoUnits)[N], std::string* error)
{
    if (!database.MakeSureDBCreated(tables, time))
        return DemoDataFail(error, "cannot make the demo database: " + database.GetLastError());
    Properties none;
    if (!database.OpenDatabase(none, tables, time))
        return DemoDataFail(error, "cannot open the demo database");
    CDBFUnitManager units(tables[0], &database, &codes);
    TableDBFDatabase* balances = database.GetTableDatabase(tables[1], time);
    // Decided once, before the loop. Tested inside it, this would turn true as soon as 110000 was
    // saved, and the two branches after it would get no figures.
    const bool hasFigures = balances && balances->GetMainDatabase() &&
                            balances->GetMainDatabase()->FindRec("110000") > 0;
    bool written = true;
    for (const DemoUnit& unit : demoUnits) {
        const std::string key = std::string(unit.code) + unit.type;
        // A missing unit gets its cover even in a period that already has figures; code, type,
        // name and superior go into column 1, rows 0 to 3.
        if (!units.IsUnitExisted(key.c_str())) {
            written = written && units.AddUnit(key.c_str()) &&
                      SaveThroughModel(factory, database, tables[0], time, key,
                                       {{{0, 1}, unit.code}, {{1, 1}, unit.type}, {{2, 1}, unit.name},
                                        {{3, 1}, unit.superior}});
        }
        // Existing figures are left alone, and after a failure no further unit is written.
        if (hasFigures || !written)
            continue;
        std::vector<std::pair<std::pair<int, int>, std::string>> balance, income;
        // The balance goes into column 2 from row 1 on, so the total 180 of 110000 lands in row 4
        // as "180.00". Income goes into column 1, rows 1 to 3.
        for (int r = 0; r < 4; ++r)
            balance.push_back({{r + 1, 2}, Number(unit.balance[r])});
        for (int r = 0; r < 3; ++r)
            income.push_back({{r + 1, 1}, Number(unit.income[r])});
        written = SaveThroughModel(factory, database, tables[1], time, key, balance) &&
                  SaveThroughModel(factory, database, tables[2], time, key, income) &&
                  (key != "110000" || SaveStaff(database, tables[3], time, key));
    }
    (void)database.CloseDatabase();
    // The close comes before the result is judged, because MakeDemoDatabase opens the same
    // database object again for its next period.
    return written || DemoDataFail(error, "cannot write the demo units' data");
}

// The attachment "说明.txt" of 110000 in the period, when it is missing.
bool WriteDemoAttachment(const CFhDBFDatabase& database, const CTaskTime* time)
{
    const std::string folder = database.GetAttachmentFolder("110000", time);
    if (folder.empty())
        return false;
    const std::filesystem::path file = std::filesystem::path(folder) / "说明.txt";
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        return true;
    // The error code is not looked at: if the folder could not be made, opening the file fails and
    // the stream's state reports it below.
    std::filesystem::create_directories(folder, ec);
    // Binary mode keeps the "\r\n" as written; text mode on Windows would add a second "\r".
    std::ofstream out(file, std::ios::binary);
    out << "第一分公司的填报说明。\r\n";
    // Flushing first brings a late write error into the returned state.
    return static_cast<bool>(out.flush());
}

// The empty database "汇总库" that receives the packages written from
// "演示数据": its cover table and the period's tables, no unit; listed after
// "演示数据", which stays current.
bool MakeReceivingDatabase(const std::string& folder, std::vector<CTable*>& tables, CTaskTime* time,
                           std::string* error)
{
    std::error_code ec;
    // Anything of that name in the task folder counts as the finished database, so received
    // packages survive later runs.
    if (!std::filesystem::exists(std::filesystem::path(folder) / "汇总库", ec)) {
        CFhDBFDatabase receiving(folder.c_str(), "汇总库");
        if (receiving.Create(tables, time) != 1)
            return DemoDataFail(error, "cannot make the database 汇总库: " + receiving.GetLastError());
        (void)receiving.CloseDatabase();
    }
    Config order;
    order.Attach((folder + "/dborder.config").c_str());
    // An order already set is kept, even if it does not list both databases.
    if (!order.GetString("order", "").empty())
        return true;
    order.SetString("order", "演示数据,汇总库");
    return order.Save() || DemoDataFail(error, "cannot write " + folder + "/dborder.config");
}

}  // namespace

bool MakeDemoDatabase(const std::string& folder, std::string* error)
{
    // Declared before the database and the factory, the book is destroyed after them, so its
    // tables outlive both.
    BookTables book;
    if (!book.Read(folder + "/demo.TSK"))
        return DemoDataFail(error, "cannot read " + folder + "/demo.TSK");
    DfFhTaskInfo task;
    task.init((folder + "/demo.kvt").c_str());
    std::unique_ptr<CTaskTimeManager> periods = task.getTaskTimeManager();
    std::unique_ptr<CTaskTime> current = periods ? periods->getCurTaskTime() : nullptr;
    if (!current)
        return DemoDataFail(error, "the demo task has no current period");
    const int year = current->getYear(), month = current->getMonth();
    // January steps back to December of the year before: from 2026 and month 1 comes "202512",
    // from 2026 and month 3 comes "202602".
    std::unique_ptr<CTaskTime> previous =
        periods->getTaskTime(Format("%04d%02d", month == 1 ? year - 1 : year, month == 1 ? 12 : month - 1).c_str());

    DfCodeDef codes;
    codes.Load((folder + "/demo.atk").c_str());
    CDBFBusinessFactory factory(folder.c_str());
    CFhDBFDatabase database(folder.c_str(), "演示数据");
    // The earlier period may be null when the task has none, and is then skipped; the current one
    // was checked above.
    for (CTaskTime* time : {previous.get(), current.get()})
        if (time && !WritePeriod(factory, database, book.tables, time, codes, kDemoUnits, error))
            return false;
    if (!WriteDemoAttachment(database, current.get()))
        return DemoDataFail(error, "cannot write the demo attachment");
    return MakeReceivingDatabase(folder, book.tables, current.get(), error);
}

// Fills one fixed period, December 2025, from the source units. Unlike MakeDemoDatabase it makes
// neither an attachment nor a receiving database.
bool MakeDemoSourceDatabase(const std::string& folder, std::string* error)
{
    BookTables book;
    if (!book.Read(folder + "/demo2025.TSK"))
        return DemoDataFail(error, "cannot read " + folder + "/demo2025.TSK");
    DfFhTaskInfo task;
    task.init((folder + "/demo2025.kvt").c_str());
    std::unique_ptr<CTaskTimeManager> periods = task.getTaskTimeManager();
    std::unique_ptr<CTaskTime> december = periods ? periods->getTaskTime("202512") : nullptr;
    if (!december)
        return DemoDataFail(error, "the task 上年报表 has no period 202512");
    DfCodeDef codes;
    codes.Load((folder + "/demo2025.atk").c_str());
    CDBFBusinessFactory factory(folder.c_str());
    CFhDBFDatabase database(folder.c_str(), "演示数据");
    return WritePeriod(factory, database, book.tables, december.get(), codes, kDemoSourceUnits, error);
}

}  // namespace QuarneDemo
