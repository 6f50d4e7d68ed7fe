/*
 * Builds the demo task on disk: its tables, first made in memory, the settings, schema and formula
 * files around them, last year's task beside it and an entry in the recent-file list. MakeDemoTask
 * drives the two folder functions, which call the small writers one after another and stop at the
 * first failure. What was written before a failure stays, and a later run skips it, because the
 * writers keep a file that exists. The order counts: config.properties must exist before single
 * settings are added to it, and the book, codes and database come before the profit list template,
 * which loads the finished task.
 */
#include "client/demo/DemoTask.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <QSettings>
#include <QString>

#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"
#include "report/formulaset/FormulaSetManager.h"
#include "report/formulaset/FormulaSetManagerNew.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/task/DfCodeDef.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/XMLZelkorBook.h"

namespace QuarneDemo {
namespace {

namespace fs = std::filesystem;

// Derives the new style from the one the cell has now, so a second call builds on the first: the
// XB cell of T03 gets its text style from DemoText and then one more key.
void DemoStyle(CTable& table, int row, int col, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    Properties bag;
    for (const auto& [key, value] : keys)
        bag.SetString(key, value);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

// A caption cell: shown, never stored.
void DemoLabel(CTable& table, int row, int col, const char* text)
{
    CCell& cell = table.GetCell(row, col);
    cell.SetText(text);
    cell.SetAttribute(CCell::ATTR_STORE, false);
}

// Makes an entry cell with a field name. The name is what other code finds the cell by, such as
// DWMC in the code definition and the profit list template, so renaming a field here means
// changing it there too.
void DemoText(CTable& table, int row, int col, const char* name, const char* description, const char* width)
{
    DemoStyle(table, row, col, {{"a", "text"}, {"b", width}});
    CCell& cell = table.GetCell(row, col);
    cell.SetName(name);
    cell.SetDescription(description);
}

// A figure with two decimals. The cells of T01 and T02 pass no name, since the formulas address
// them by position, such as B4; YGZ of T03 is named because the staff query asks for it by that
// name.
void DemoNumber(CTable& table, int row, int col, const char* name = "")
{
    DemoStyle(table, row, col, {{"a", "numeric"}, {"d", "2"}});
    table.GetCell(row, col).SetName(name);
}

// The four tables and two dictionaries of the demo, held in memory while WriteDemoBook writes
// them. Both this year's and last year's task are written from it, so a change of the layout here
// reaches both.
struct DemoBook {
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager();
    std::vector<std::unique_ptr<CTable>> tables;
    ZelkorTable::DictionFactoryImpl dictions;

    DemoBook()
    {
        // The book's own reference to the style manager that its four tables share; the destructor
        // gives it back.
        styles->AddRef();
        auto cover = std::make_unique<CTable>(styles, "FM", "封面");
        cover->OnNewTable(4, 2, 0, 0);
        const struct {
            const char *label, *name, *width;
        } fields[] = {{"单位代码", "DWDM", "5"}, {"报表类型", "BBLX", "1"}, {"单位名称", "DWMC", "40"},
                      {"上级代码", "SJDM", "5"}};
        // Column 0 holds the caption and column 1 the entry cell; the caption serves as the
        // field's description as well.
        for (int r = 0; r < 4; ++r) {
            DemoLabel(*cover, r, 0, fields[r].label);
            DemoText(*cover, r, 1, fields[r].name, fields[r].label, fields[r].width);
        }
        // The first two rows form the key, in this order: DWDM gets order 1 and BBLX order 2.
        // Moving the rows of the fields list changes the key.
        for (int r = 0; r < 2; ++r) {
            cover->GetCell(r, 1).SetAttribute(CCell::ATTR_KEY, true);
            cover->GetCell(r, 1).SetKeyOrder(static_cast<std::uint16_t>(r + 1));
        }
        // Table units (1/360 inch): the labels and a unit's name whole at
        // 100 %, as the figures tables' 270 units hold theirs.
        cover->SetColWidth(0, 360);
        cover->SetColWidth(1, 720);

        auto balance = std::make_unique<CTable>(styles, "T01", "资产负债表");
        balance->OnNewTable(5, 3, 0, 0);
        // The figures tables are sum tables: aggregation adds them up.
        balance->SetAttribute(0x8, true);
        const char* heads[] = {"项目", "年初数", "期末数"};
        const char* items[] = {"货币资金", "应收账款", "存货", "资产合计"};
        for (int c = 0; c < 3; ++c)
            DemoLabel(*balance, 0, c, heads[c]);
        // Row 0 is the heading, so the items are shifted by one: row 1 takes items[0], 货币资金, and
        // row 4 takes items[3], 资产合计.
        for (int r = 1; r <= 4; ++r) {
            DemoLabel(*balance, r, 0, items[r - 1]);
            DemoNumber(*balance, r, 1);
            DemoNumber(*balance, r, 2);
        }
        // The heading row and the item column are no entry lines, so that a
        // chart of the figures takes its names from them.
        if (!balance->IsEmptyRow(0))
            balance->SetEmptyRow(0);
        if (!balance->IsEmptyCol(0))
            balance->SetEmptyCol(0);

        // Unlike T01, this table keeps its heading row and item column as ordinary lines, so they
        // count in the cell names: 营业收入 in row 1, column 1 is B2, and 利润总额 in row 3 is B4. The
        // formulas, the sum schema and the unit conditions rely on that.
        auto income = std::make_unique<CTable>(styles, "T02", "利润表");
        income->OnNewTable(4, 2, 0, 0);
        income->SetAttribute(0x8, true);
        DemoLabel(*income, 0, 0, "项目");
        DemoLabel(*income, 0, 1, "本期数");
        const char* lines[] = {"营业收入", "营业成本", "利润总额"};
        for (int r = 1; r <= 3; ++r) {
            DemoLabel(*income, r, 0, lines[r - 1]);
            DemoNumber(*income, r, 1);
            income->GetCell(r, 1).SetDescription(lines[r - 1]);
        }

        auto staff = std::make_unique<CTable>(styles, "T03", "职工明细表");
        // One heading row and one template row; the staff records are float rows modelled on row
        // 1.
        staff->OnNewTable(2, 3, 0, 0);
        DemoLabel(*staff, 0, 0, "姓名");
        DemoLabel(*staff, 0, 1, "性别");
        DemoLabel(*staff, 0, 2, "月工资");
        DemoText(*staff, 1, 0, "XM", "姓名", "20");
        DemoText(*staff, 1, 1, "XB", "性别", "1");
        // Added after DemoText on purpose, since it extends the style that call has set.
        DemoStyle(*staff, 1, 1, {{"l", "2"}});
        staff->GetCell(1, 1).SetDictName("性别");
        staff->GetCell(1, 1).SetDisplayType(1);
        DemoNumber(*staff, 1, 2, "YGZ");
        // Named as its heading says, as the indicator trees show it.
        staff->GetCell(1, 2).SetDescription("月工资");
        // Rows count from 0 here but from 1 in the sort settings of config.properties: row 1 is
        // the 2 in "float.2", and 月工资 in column 2 is its column 3.
        staff->SetFloatTemplateRow(1, true);

        // The name ties the dictionary to the XB cell, which refers to it through SetDictName. The
        // code length 1 agrees with the width given to that cell.
        auto* sex = new ZelkorTable::DictionImpl("性别", "性别");
        sex->SetLength(1);
        sex->AddDictItem("1", "男");
        sex->AddDictItem("2", "女");
        dictions.AddDiction(sex);

        // Stored by the short codes of its upper level: "1" over "101".
        auto* trade = new ZelkorTable::DictionImpl("HY", "行业");
        // The length is that of the longest code, and the levels are code lengths counted from the
        // start: "201" has three characters and belongs under "2", its first one.
        trade->SetLength(3);
        trade->SetLevels({1, 3});
        for (const auto& [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"1", "工业"}, {"101", "制造业"}, {"102", "采矿业"}, {"2", "服务业"}, {"201", "零售"}})
            trade->AddDictItem(code, name);
        dictions.AddDiction(trade);

        // The cover must go in first, because MakeDemoProfitListTemplate takes the first table of
        // the loaded task as the cover.
        tables.push_back(std::move(cover));
        tables.push_back(std::move(balance));
        tables.push_back(std::move(income));
        tables.push_back(std::move(staff));
    }
    ~DemoBook()
    {
        // The tables go before the style manager is released, since their cells use its styles.
        // Left to the member order, they would be destroyed only after this body, and so after the
        // release.
        tables.clear();
        styles->Release();
    }
};

// Returns false so that a caller can report and leave in one statement. A null error drops the
// text but still fails.
bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

// Shared by demo.kvt and the book demo.TSK, so that both carry the same ID, name and type.
void DemoTaskKeys(IProperties& keys)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    keys.SetString("task.id", "DEMO");
    keys.SetString("task.name", "演示报表");
    keys.SetString("task.type", "月报");
    // tm_year counts from 1900, so 126 gives 2026. The year is that of the first run: a file that
    // exists is not written again, and the value in it does not move on with the calendar.
    keys.SetInt("task.year", local.tm_year + 1900);
}

// The conversions the task's 传送 menu offers: last year's closing figures
// from the task beside it, and the income statement from a DBF folder.
const std::pair<const char*, const char*> kDemoConversionSettings[] = {
    {"zvconvertdata1", "上年期末数转入"},
    {"zvconvertdata1.task", "..\\demo2025\\demo2025.kvt"},
    {"zvconvertdata1.FM", "FM_0"},
    {"zvconvertdata1.UnitIDField", "P_MAINCODE"},
    {"zvconvertdata1.UnitNameField", "DWMC"},
    {"zvconvertdata1.UnitParentField", "P_PARENT"},
    {"zvconvertdata2", "与上年任务核对"},
    {"zvconvertdata2.task", "..\\demo2025\\demo2025.kvt"},
    {"zvconvertdata2.Audit", "true"},
    {"zvconvertdata2.FM", "FM_0"},
    {"zvconvertdata2.UnitIDField", "P_MAINCODE"},
    {"zvconvertdata2.UnitNameField", "DWMC"},
    {"zvconvertdata2.UnitParentField", "P_PARENT"},
    {"zvconvertdata3", "导入利润表DBF"},
    {"zvconvertdata3.task", "NULL"},
    {"zvconvertdata3.FM", "DW"},
    {"zvconvertdata3.UnitIDField", "DWDM"},
    {"zvconvertdata3.UnitNameField", "DWMC"},
    {"zvconvertdata3.UnitParentField", "SJDM"},
};

// Writes the whole file or, when it exists, nothing, so a key added to values later does not reach
// an older folder. AddMissingDemoSetting is there for that.
bool WriteProperties(const fs::path& path, const Properties& values, std::string* error)
{
    if (fs::exists(path))
        return true;
    // The callback hands back the state of the stream, so that a failed write makes the save fail
    // too.
    if (!AtomicFile::Save(path.string(), [&](std::ostream& out) {
            values.Save(out);
            return static_cast<bool>(out);
        }))
        return Fail(error, "cannot write " + path.string());
    return true;
}

// A demo folder made before a setting existed gets it, its other settings
// kept as they are.
bool AddMissingDemoSetting(const fs::path& path, const char* key, const char* value, std::string* error)
{
    Properties settings;
    // The file must exist already; MakeDemoTaskFolder writes config.properties before its first
    // call of this.
    if (!settings.Load(path.string().c_str()))
        return Fail(error, "cannot read " + path.string());
    std::string present;
    // Only the presence of the key counts. A value the user has changed is found here and kept,
    // and the file is not rewritten.
    if (settings.Lookup(key, present))
        return true;
    settings.SetString(key, value);
    if (!AtomicFile::Save(path.string(), [&](std::ostream& out) {
            settings.Save(out);
            return static_cast<bool>(out);
        }))
        return Fail(error, "cannot write " + path.string());
    return true;
}

// The selective-sum schema "按盈亏": profitable and loss-making units by
// their 利润总额 (T02 B4). Only units of report type "0" take part, so that
// an aggregate unit is never summed a second time.
bool WriteDemoSumSchema(const fs::path& path, std::string* error)
{
    if (fs::exists(path))
        return true;
    // The signs in logicexpr are escaped because they stand inside an XML attribute. Both
    // comparisons are strict, so a unit with a 利润总额 of exactly 0 falls under neither node.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
        "<selsum name=\"按盈亏\" idprefix=\"1000\">\r\n"
        "  <script></script>\r\n"
        "  <scriptglobalcondition>fm.b2 == \"0\"</scriptglobalcondition>\r\n"
        "  <node id=\"10001\" name=\"盈利单位\" logicexpr=\"t02.b4 &gt; 0\"/>\r\n"
        "  <node id=\"10002\" name=\"亏损单位\" logicexpr=\"t02.b4 &lt; 0\"/>\r\n"
        "</selsum>\r\n";
    // The source text is UTF-8 while the XML heading declares gb2312. GBK contains GB2312 with the
    // same codes, so the bytes agree with the heading as long as the text keeps to GB2312
    // characters.
    const std::string bytes = Text::Utf8ToGbk(text);
    if (!AtomicFile::Save(path.string(), [&](std::ostream& out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return static_cast<bool>(out);
        }))
        return Fail(error, "cannot write " + path.string());
    return true;
}

// "Table.dir": the financial statements with their names, and the staff
// list named from the task.
bool WriteDemoTableDir(const fs::path& path, std::string* error)
{
    if (fs::exists(path))
        return true;
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
        "<TableDir>\r\n"
        "  <Catalog Name=\"财务报表\">\r\n"
        "    <Table ID=\"T01\" Name=\"资产负债表\"/>\r\n"
        "    <Table ID=\"T02\" Name=\"利润表\"/>\r\n"
        "  </Catalog>\r\n"
        "  <Catalog Name=\"人员报表\">\r\n"
        "    <Table ID=\"T03\"/>\r\n"
        "  </Catalog>\r\n"
        "</TableDir>\r\n";
    // Converted for the same reason as the sum schema: the heading declares gb2312.
    const std::string bytes = Text::Utf8ToGbk(text);
    if (!AtomicFile::Save(path.string(), [&](std::ostream& out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return static_cast<bool>(out);
        }))
        return Fail(error, "cannot write " + path.string());
    return true;
}

// The task's book of tables with the task keys, when it is missing.
bool WriteDemoBook(const fs::path& path, Properties& keys, std::string* error)
{
    if (fs::exists(path))
        return true;
    DemoBook book;
    // Plain pointers for the writer; book keeps the ownership and must live until WriteXML has
    // returned.
    std::vector<CTable*> tables;
    for (auto& table : book.tables)
        tables.push_back(table.get());
    nsXMLZelkorBook::XMLZelkorBook writer;
    // No script suite is passed, where the query designs pass theirs: the formulas of the demo
    // task go into a formula set of their own.
    writer.Init(tables, &keys, &book.dictions, nullptr);
    if (!writer.WriteXML(path.string().c_str()))
        return Fail(error, "cannot write " + path.string() + ": " + writer.GetLastError());
    return true;
}

// The code definition naming the cover's fields, when it is missing.
bool WriteDemoCodes(const fs::path& path, std::string* error)
{
    if (fs::exists(path))
        return true;
    // These must be the field names that DemoBook gives the cover's cells.
    DfCodeDef codes;
    codes.SetMainNameDesc("DWMC");
    codes.SetMainCodeDesc("DWDM");
    codes.SetSuperiorCodeDesc("SJDM");
    codes.SetReportTypeDesc("BBLX");
    if (!codes.Save(path.string().c_str()))
        return Fail(error, "cannot write " + path.string());
    return true;
}

}  // namespace

// Runs on a fresh folder as well as on one from an earlier run, so the steps either keep an
// existing file or add just the keys it lacks.
bool MakeDemoTaskFolder(const std::string& folder, std::string* error)
{
    std::error_code ec;
    // An existing folder is no error here; ec is set only when the folder cannot be made.
    fs::create_directories(folder, ec);
    if (ec)
        return Fail(error, "cannot make " + folder + ": " + ec.message());
    const fs::path dir(folder);

    Properties task;
    DemoTaskKeys(task);
    if (!WriteProperties(dir / "demo.kvt", task, error))
        return false;

    // A second set of keys, because currency.base belongs in the book and not in demo.kvt.
    Properties parameters;
    DemoTaskKeys(parameters);
    parameters.SetInt("currency.base", 1);
    if (!WriteDemoBook(dir / "demo.TSK", parameters, error) || !WriteDemoCodes(dir / "demo.atk", error))
        return false;

    Properties config;
    config.SetString("program.bgtext.show", "true");
    // The input mode of the two financial statements beside the built-in
    // ones; the default stays "所有报表".
    config.SetString("inputmodes", "财务报表");
    // The key ends in the mode's name as listed under "inputmodes"; the two must agree.
    config.SetString("inputmode.财务报表", "T01, T02");
    // Repeated in the list below, which brings it to a config.properties from an earlier run.
    config.SetString("formulaeditable", "1");
    if (!WriteProperties(dir / "config.properties", config, error))
        return false;
    // The staff list's float rows (template logical row 2) load ordered by
    // 月工资, lowest first; the attachment tab shows.
    const std::pair<const char*, const char*> added[] = {{"formulaeditable", "1"},
                                                         {"attachment.display", "true"},
                                                         {"table.T03.sort.float.2.cols", "3"},
                                                         {"table.T03.sort.float.2.cols.3.ascend", "true"},
                                                         // The extraction scheme of 跨任务提取数据.
                                                         {"getdatamodes", "全部报表"},
                                                         {"getdatamode.全部报表", "FM,T01,T02,T03"},
                                                         {"getdatamode.default", "全部报表"},
                                                         {"docfile", "说明.txt"}};
    // A fresh config.properties passes through here too: it has formulaeditable already and gets
    // the other seven settings now.
    for (const auto& [key, value] : added)
        if (!AddMissingDemoSetting(dir / "config.properties", key, value, error))
            return false;
    // The filling guide that 录入 → 查看填报说明 opens.
    if (!fs::exists(dir / "说明.txt") &&
        !AtomicFile::SaveBytes((dir / "说明.txt").string(), "演示报表的填报说明。\r\n"))
        return Fail(error, "cannot write 说明.txt");
    if (!WriteDemoSumSchema(dir / "demo.sumschema", error))
        return false;
    // The unit selection's named conditions over 利润总额 (T02 B4) and its
    // plan of the three branches.
    Properties conditions;
    // The same cell as t02.b4 in the sum schema, written in the notation of the unit conditions.
    conditions.SetString("盈利单位", "T02[B4] > 0");
    conditions.SetString("亏损单位", "T02[B4] < 0");
    if (!WriteProperties(dir / "UnitCondition.properties", conditions, error))
        return false;
    Properties plans;
    // "defined" names the plan, the key of that name lists its unit codes, and the "_count" key
    // repeats how many there are; a branch added to the list needs the count raised as well.
    plans.SetString("defined", "分公司");
    plans.SetString("分公司", "110000,120000,130000");
    plans.SetString("分公司_count", "3");
    if (!WriteProperties(dir / "unitselect.properties", plans, error))
        return false;
    if (!WriteDemoTableDir(dir / "Table.dir", error))
        return false;

    for (const auto& [key, value] : kDemoConversionSettings)
        if (!AddMissingDemoSetting(dir / "config.properties", key, value, error))
            return false;

    // The default formula set in the formula-list form.
    const std::string set = CFormulaSetManager::DEFAULT_FORMULASET;
    if (!fs::exists(dir / (set + ".formulas"))) {
        const std::string base = CFormulaSetManager::m_basePath;
        // The base path is a static member shared by the whole program. It points to the demo
        // folder just while the set is written, and nothing between here and the restoring line
        // returns early.
        CFormulaSetManager::m_basePath = folder;
        auto factory = CFormulaSetManagerFactory::getInstance();
        auto manager = factory->getFormulaSetManager(1);
        // Null when the factory hands out another kind of manager; the check of formulas below
        // turns that into a failed write.
        auto* formulas = dynamic_cast<CFormulaSetManagerNew*>(manager.get());
        CNewTaskScript suite;
        suite.setName(set.c_str());
        // T01's heading row and item column are no-entry lines, so its cells
        // are named from the first figure: A1 is 货币资金's 年初数.
        suite.AddFormula("T01", KIND_CALC, "A4=A1+A2+A3");
        suite.AddFormula("T01", KIND_CALC, "B4=B1+B2+B3");
        // With the heading row counted, B2 is 营业收入, B3 营业成本 and B4 利润总额: 100 and 60 give 40.
        suite.AddFormula("T02", KIND_CALC, "B4=B2-B3");
        suite.AddFormula("T02", KIND_AUDIT, "B4 >= 0 //利润总额不能为负数");
        // 资产合计 期末数, across the tables.
        suite.AddFormula("", KIND_AUDIT, "t01[4,2] >= 0 //资产合计不能为负数");
        // The set is added, made current and then saved, and the chain stops at the first step
        // that fails.
        const bool written = formulas && formulas->addFormulaSet(set) && formulas->setCurrentFormulaSet(set.c_str()) &&
                             formulas->saveFormulaSet(set, &suite);
        // Put back before the result is looked at, so that a failure does not leave the program on
        // the demo folder.
        CFormulaSetManager::m_basePath = base;
        if (!written)
            return Fail(error, "cannot write the formula set " + set);
    }
    if (!MakeDemoQueryTemplates(folder, error) || !MakeDemoConditions(folder, error) ||
        !MakeDemoConversionFiles(folder, error) || !MakeDemoAuditFiles(folder, error) ||
        !MakeDemoTbFiles(folder, error) ||
        !MakeDemoReportFiles(folder, error) || !MakeDemoJioFiles(folder, error))
        return false;
    // The database comes first, because the template step loads the task together with "演示数据".
    return MakeDemoDatabase(folder, error) && MakeDemoProfitListTemplate(folder, error);
}

// The year is fixed, unlike that of the current task, and the folder and file names match the path
// in the conversion settings. One set of keys serves both the task file and the book.
bool MakeDemoSourceTaskFolder(const std::string& folder, std::string* error)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return Fail(error, "cannot make " + folder + ": " + ec.message());
    const fs::path dir(folder);
    Properties task;
    task.SetString("task.id", "DEMO2025");
    task.SetString("task.name", "上年报表");
    task.SetString("task.type", "月报");
    task.SetInt("task.year", 2025);
    if (!WriteProperties(dir / "demo2025.kvt", task, error))
        return false;
    return WriteDemoBook(dir / "demo2025.TSK", task, error) && WriteDemoCodes(dir / "demo2025.atk", error) &&
           MakeDemoSourceDatabase(folder, error);
}

bool MakeDemoTask(const std::string& settingsFolder, std::string* taskPath, std::string* error)
{
    // "demo" and "demo2025" must stay side by side: the conversions reach last year's task through
    // the relative path "..\demo2025\demo2025.kvt".
    const std::string folder = settingsFolder + "/demo";
    if (!MakeDemoTaskFolder(folder, error) || !AddDemoTbConstants(settingsFolder, error) ||
        !MakeDemoSourceTaskFolder(settingsFolder + "/demo2025", error) ||
        !MakeDemoImportFolder(settingsFolder + "/导入数据", error))
        return false;
    const std::string path = folder + "/demo.kvt";
    // Set before the profile is touched, so the caller has the path even when writing profile.ini
    // fails.
    if (taskPath)
        *taskPath = path;
    // File1 is filled only when it is missing or empty, so a task the user opened last keeps its
    // place.
    QSettings profile(QString::fromStdString(settingsFolder + "/profile.ini"), QSettings::IniFormat);
    const QString key = QStringLiteral("Recent File List/File1");
    if (profile.value(key).toString().isEmpty())
        profile.setValue(key, QString::fromStdString(path));
    // setValue may only hold the change in memory. sync writes it out, and status can report a
    // failed write only after that.
    profile.sync();
    if (profile.status() != QSettings::NoError)
        return Fail(error, "cannot write " + settingsFolder + "/profile.ini");
    return true;
}

}  // namespace QuarneDemo
