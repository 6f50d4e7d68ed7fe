/*
 * Builds on disk the report task that the query tests load: a task file, a book of three tables, a
 * code definition, and databases for two periods. The constructor does all the writing through
 * Write() and keeps its outcome, with Fail() holding the text of the step that stopped it. Periods
 * are worked out from the saved task file, so that file has to exist before either period is asked
 * for. The table objects live just as long as the writing, while the sample units stay available
 * for comparison.
 */
#include "query/tests/QueryTaskFolder.h"

#include <ctime>

#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/TableDBFDatabase.h"
#include "report/task/DfCodeDef.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/tasktime/OpNewTaskTimeManager.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "report/tasktime/TaskTimeManagerRegister.h"
#include "report/tasktime/TaskTimeWindow.h"
#include "report/unit/DBFUnitManager.h"
#include "table/Cell.h"
#include "table/DictionFactoryImpl.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/XMLZelkorBook.h"

namespace QueryTest {
namespace {

// The new style starts from the one the cell already has, with the given keys passed on top.
void FolderStyle(CTable& table, int row, int col, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    Properties bag;
    for (const auto& [key, value] : keys)
        bag.SetString(key, value);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

void FolderLabel(CTable& table, int row, int col, const char* text)
{
    CCell& cell = table.GetCell(row, col);
    cell.SetText(text);
    cell.SetAttribute(CCell::ATTR_STORE, false);
}

// Owns the three tables and one reference to the style manager they share. The pointers in all are
// borrowed, and their order matters: the run test takes T01 as the loader's table 1.
struct FolderTables {
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager();
    std::unique_ptr<CTable> cover, balance, staff;
    std::vector<CTable*> all;

    FolderTables()
    {
        // This struct's own reference keeps the manager alive until the destructor has finished
        // with the tables.
        styles->AddRef();
        cover = std::make_unique<CTable>(styles, "FM", "封面");
        cover->OnNewTable(3, 2, 0, 0);
        const struct {
            const char *label, *name, *width;
        } fields[] = {{"单位代码", "DWDM", "5"}, {"报表类型", "BBLX", "1"}, {"单位名称", "DWMC", "40"}};
        for (int r = 0; r < 3; ++r) {
            FolderLabel(*cover, r, 0, fields[r].label);
            FolderStyle(*cover, r, 1, {{"a", "text"}, {"b", fields[r].width}});
            cover->GetCell(r, 1).SetName(fields[r].name);
        }
        // The first two cover fields form the unit key in this order: five characters of code,
        // then one of report type. "110000" is thus "11000" followed by "0".
        for (int r = 0; r < 2; ++r) {
            cover->GetCell(r, 1).SetAttribute(CCell::ATTR_KEY, true);
            cover->GetCell(r, 1).SetKeyOrder(static_cast<std::uint16_t>(r + 1));
        }
        cover->SetAttribute(0x1, true);

        // Heading row and item column take no data, so 资产合计 期末数 is
        // logical (4, 2).
        balance = std::make_unique<CTable>(styles, "T01", "资产负债表");
        balance->OnNewTable(5, 3, 0, 0);
        const char* heads[] = {"项目", "年初数", "期末数"};
        const char* items[] = {"货币资金", "应收账款", "存货", "资产合计"};
        for (int c = 0; c < 3; ++c)
            FolderLabel(*balance, 0, c, heads[c]);
        for (int r = 1; r <= 4; ++r) {
            FolderLabel(*balance, r, 0, items[r - 1]);
            for (int c = 1; c <= 2; ++c)
                FolderStyle(*balance, r, c, {{"a", "numeric"}, {"d", "2"}});
        }
        balance->SetEmptyRow(0);
        balance->SetEmptyCol(0);
        balance->CreateRefTable();

        staff = std::make_unique<CTable>(styles, "T03", "职工明细表");
        staff->OnNewTable(2, 3, 0, 0);
        const char* staffHeads[] = {"姓名", "性别", "月工资"};
        for (int c = 0; c < 3; ++c)
            FolderLabel(*staff, 0, c, staffHeads[c]);
        FolderStyle(*staff, 1, 0, {{"a", "text"}, {"b", "20"}});
        FolderStyle(*staff, 1, 1, {{"a", "text"}, {"b", "1"}});
        FolderStyle(*staff, 1, 2, {{"a", "numeric"}, {"d", "2"}});
        staff->GetCell(1, 0).SetName("XM");
        staff->GetCell(1, 1).SetName("XB");
        staff->GetCell(1, 2).SetName("YGZ");
        staff->SetEmptyRow(0);
        // Row 1 is a pattern that repeats for each person, so a unit may have no staff rows or
        // several. Write() therefore fills a separate database for them instead of the table's
        // main one.
        staff->SetFloatTemplateRow(1, true);
        staff->CreateRefTable();
        all = {cover.get(), balance.get(), staff.get()};
    }
    ~FolderTables()
    {
        // Reset by hand because members are destroyed after the destructor body, which would be
        // after Release() has given up the style manager.
        all.clear();
        cover.reset();
        balance.reset();
        staff.reset();
        styles->Release();
    }
};

// Monthly periods, registered as a program does at start-up.
class FolderMonthPeriods : public OpNewTaskTimeManager {
public:
    // The register is handed a bare pointer to this object, so the object must outlive its use
    // there. The name has to equal the task.type that Write() saves.
    FolderMonthPeriods() { CTaskTimeManagerRegister::getInstance()->registerDefaultTaskTimeManager("月报", this); }
    std::unique_ptr<CTaskTimeManager> create(const IProperties*) override
    {
        return std::make_unique<CMonthTaskTimeManager>(TaskTimeWindow{1, 1, 1, 1});
    }
};

std::unique_ptr<CTaskTimeManager> FolderPeriods(const std::string& taskPath)
{
    // The static registers once, at the first call and before the manager is requested below, and
    // stays until the program ends.
    static FolderMonthPeriods registered;
    DfFhTaskInfo info;
    info.init(taskPath.c_str());
    return info.getTaskTimeManager();
}

} // namespace

// The first total is the sum of the other three: 180 + 110 + 100 = 390. The name "{a" puts a brace
// into script text, and a single unit has staff, so float queries meet both filled and empty
// units.
const std::vector<UnitData>& Units()
{
    static const std::vector<UnitData> units = {
        {"100009", "总部", 390, {}},
        {"110000", "北京分公司", 180, {{"张三", "1", 5000}, {"李四", "2", 4800}}},
        {"120000", "{a", 110, {}},
        {"130000", "上海分公司", 100, {}},
    };
    return units;
}

// Five digits of code and a report type of 0: i = 7 gives "200070". Starting at 20000 avoids the
// fixed units, and the width holds up to i = 79999.
std::string ExtraUnitCode(int i)
{
    return Format("%05d0", 20000 + i);
}

QueryTaskFolder::QueryTaskFolder(int extraUnits) : m_nExtraUnits(extraUnits)
{
    // A failure does not throw; it is kept here with the error text for the caller to check.
    m_bOk = Write();
}

QueryTaskFolder::~QueryTaskFolder() = default;

bool QueryTaskFolder::Fail(const std::string& text)
{
    // Returning false lets a failing step record its reason and leave Write() in one statement.
    m_strError = text;
    return false;
}

std::unique_ptr<CTaskTime> QueryTaskFolder::CurrentPeriod() const
{
    auto periods = FolderPeriods(TaskPath());
    return periods ? periods->getCurTaskTime() : nullptr;
}

std::unique_ptr<CTaskTime> QueryTaskFolder::OtherPeriod() const
{
    auto periods = FolderPeriods(TaskPath());
    auto current = CurrentPeriod();
    if (!periods || !current)
        return nullptr;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so in 2024 it is 124 and the year asked for is 124 + 1900 - 1 =
    // 2023. The result is the first period of that year, and the caller owns it.
    return periods->getFirstTaskTime(local.tm_year + 1900 - 1);
}

bool QueryTaskFolder::Write()
{
    Properties task;
    task.SetString("task.id", "DEMO");
    task.SetString("task.name", "演示报表");
    // FolderPeriods() finds the monthly manager by this type, so the file is saved before any
    // period is requested.
    task.SetString("task.type", "月报");
    if (!AtomicFile::Save(TaskPath(), [&](std::ostream& out) {
            task.Save(out);
            return static_cast<bool>(out);
        }))
        return Fail("cannot write the task file");

    FolderTables tables;
    ZelkorTable::DictionFactoryImpl dictions;
    nsXMLZelkorBook::XMLZelkorBook writer;
    Properties parameters;
    parameters.SetInt("currency.base", 1);
    writer.Init(tables.all, &parameters, &dictions, nullptr);
    if (!writer.WriteXML((dir / "demo.TSK").c_str()))
        return Fail("cannot write demo.TSK: " + writer.GetLastError());

    DfCodeDef codes;
    codes.SetMainNameDesc("DWMC");
    codes.SetMainCodeDesc("DWDM");
    codes.SetReportTypeDesc("BBLX");
    if (!codes.Save((dir / "demo.atk").c_str()))
        return Fail("cannot write demo.atk");

    auto current = CurrentPeriod();
    auto other = OtherPeriod();
    if (!current || !other)
        return Fail("the task has no periods");
    // The offset separates the data and also marks the pass: 0 is the current period, with units
    // and staff, and 1000 is the other, with T01 alone. Unit 110000 gets 180 in one and 1180 in
    // the other.
    const std::pair<CTaskTime*, double> periods[] = {{current.get(), 0}, {other.get(), 1000}};
    for (const auto& [period, offset] : periods) {
        CFhDBFDatabase db(Folder().c_str(), DB_NAME);
        if (!db.MakeSureDBCreated(tables.all, period))
            return Fail("cannot create the database: " + db.GetLastError());
        const Properties none;
        if (!db.OpenDatabase(none, tables.all, period))
            return Fail("cannot open the database: " + db.GetLastError());
        DfCodeDef codeDef;
        codeDef.SetMainNameDesc("DWMC");
        CDBFUnitManager units(tables.cover.get(), &db, &codeDef);
        MnDatabase* balance = db.GetTableDatabase(tables.balance.get(), period)->GetMainDatabase();
        MnDatabase* staffRows = db.GetTableDatabase(tables.staff.get(), period)->GetDatabase(1);
        // Fields are looked up by the database name of their cell, so no field order is assumed.
        // Cell (4, 2) is the total that the queries read.
        const int totalField = balance->GetFieldOrderFromName(tables.balance->GetCellDBFieldName(4, 2));
        const int cashField = balance->GetFieldOrderFromName(tables.balance->GetCellDBFieldName(1, 2));
        std::vector<UnitData> all = Units();
        std::vector<std::string> extraCodes, extraNames;
        for (int i = 0; i < m_nExtraUnits; ++i) {
            extraCodes.push_back(ExtraUnitCode(i));
            extraNames.push_back(Format("单位%d", i));
        }
        // A second loop, because the units take c_str() pointers. Growing the vectors could move
        // the strings and leave earlier pointers dangling, so both are complete first. Totals
        // repeat after 999: unit 1234 gets 234.
        for (int i = 0; i < m_nExtraUnits; ++i)
            all.push_back({extraCodes[i].c_str(), extraNames[i].c_str(), static_cast<double>(i % 1000), {}});
        for (const UnitData& unit : all) {
            if (offset == 0) {
                if (!units.AddUnit(unit.code) || !units.SetUnitName(unit.code, unit.name))
                    return Fail(std::string("cannot add the unit ") + unit.code);
            }
            if (!balance->AddRecord("", unit.code))
                return Fail("cannot add a T01 record");
            // The key is set after the record is added and before the fields are filled; Update()
            // then writes them.
            balance->SetKeyFields(unit.code);
            balance->SetFieldValue(totalField, unit.total + offset);
            // The same positive amount for each unit, so a condition such as t01[1,2]>=0 holds for
            // them all.
            balance->SetFieldValue(cashField, 1.0);
            if (!balance->Update())
                return Fail("cannot write a T01 record");
            if (offset != 0)
                continue;
            // Numbering restarts with each unit and is part of the row key, keeping several rows
            // of one unit apart. The second person of 110000 gets "110000" + "000000002".
            int n = 0;
            for (const Staff& person : unit.staff) {
                if (!staffRows->AddRecord("", unit.code))
                    return Fail("cannot add a T03 row");
                staffRows->SetKeyFields(std::string(unit.code) + Format("%09d", ++n));
                staffRows->SetFieldValue(staffRows->GetFieldOrderFromName("XM"), person.name);
                staffRows->SetFieldValue(staffRows->GetFieldOrderFromName("XB"), person.sex);
                staffRows->SetFieldValue(staffRows->GetFieldOrderFromName("YGZ"), person.salary);
                if (!staffRows->Update())
                    return Fail("cannot write a T03 row");
            }
        }
        // Each period's database is closed before the next is opened, and a failed close counts as
        // a failed write.
        if (!db.CloseDatabase())
            return Fail("cannot close the database");
    }
    return true;
}

} // namespace QueryTest
