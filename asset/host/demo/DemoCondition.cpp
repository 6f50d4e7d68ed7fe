// The condition queries of the demo: the short-code table of equipment
// names and its line in autolist.properties, the condition form "设备查询"
// in `producefomula`, and the chooser form "设备选择".

#include "asset/host/demo/DemoParts.h"

#include <memory>
#include <sstream>
#include <vector>

#include <mysql++/mysql++.h>

#include "asset/host/demo/AssetDemoDatabase.h"
#include "common/config/Config.h"
#include "platform/text/Base64.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"
#include "table/xml/XMLZelkorBook.h"

namespace AssetDemo {

namespace {

// Run in this order by CreateConditionTables, since the insert needs its table. jianma is unique,
// so "insert ignore" skips a short code that is already there and its changed name or category
// stays, while a deleted one comes back on the next run. No rows go into producefomula here;
// StoreConditionForm adds its own.
const char* const kConditionTables[] = {
    "create table if not exists jm_sbmc (ID int auto_increment primary key, jianma varchar(20) unique, "
    "hanyi varchar(100) character set gbk, cyjf varchar(20))",
    "insert ignore into jm_sbmc (jianma, hanyi, cyjf) values ('TSJSJ', '台式计算机', 'JSJ'), "
    "('CSCSZDY', '彩色超声诊断仪', 'BC'), ('JGDYJ', '激光打印机', 'DYJ'), ('XDTJ', '心电图机', 'XDT'), "
    "('JHC', '救护车', 'CHE')",
    "create table if not exists producefomula (name varchar(100) character set gbk primary key, "
    "template longtext)",
};

}  // namespace

// The new style is built on the one the cell has, so a second call adds to the first, as the
// equipment list does for its column 3. Input 0 leaves the key "l" out altogether instead of
// storing a zero.
void StyleDemoCell(CTable& table, int row, int col, const char* kind, int input, int decimals)
{
    Properties keys;
    keys.SetString("a", kind);
    keys.SetInt("d", decimals);
    if (input)
        keys.SetInt("l", input);
    CCell& cell = table.GetCell(row, col);
    // The style comes from this table's own StyleManager, so the result belongs on a cell of the
    // same table.
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
}

// Gives the cell the field name that the SQL texts and formulas refer to and marks it as stored.
// Caption cells get the opposite mark from the form builders.
void BindDemoCell(CTable& table, int row, int col, const char* field)
{
    CCell& cell = table.GetCell(row, col);
    cell.SetName(field);
    cell.SetAttribute(CCell::ATTR_STORE, true);
}

// An empty result is the failure sign, with the reason in error; callers test for it before they
// touch the database. The script may be null for a form without one.
std::string BookText(CTable* table, std::string& error, CTaskScript* script)
{
    Properties bookSettings;
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init({table}, &bookSettings, nullptr, script);
    std::ostringstream out;
    if (!writer.WriteXML(&out)) {
        error = "a demo form cannot be written";
        return {};
    }
    // Base64 is plain ASCII, so the Chinese captions in the XML do not depend on the character set
    // of the column or the connection.
    return Base64::Encode(out.str());
}


// False means that the form could not be turned into text; no statement has been sent then, and a
// form stored earlier stays as it was.
bool StoreDemoForm(mysqlpp::Connection* connection, CTable* form, CTaskScript* script, std::string& error)
{
    const std::string text = BookText(form, error, script);
    if (text.empty())
        return false;
    mysqlpp::Query query = connection->query("replace into Table_TEMPLATE (Name, Templ) values (%0q, %1q)");
    // parse() finds the numbered places and must come before execute(), which fills %0q and %1q by
    // position, quoted and escaped.
    query.parse();
    query.execute(form->GetTableName(), text);
    return true;
}

void CreateConditionTables(mysqlpp::Connection* connection)
{
    for (const char* sql : kConditionTables) {
        mysqlpp::Query query = connection->query(sql);
        query.exec();
    }
}

// Writes to producefomula, so CreateConditionTables has to run first. The name is the primary key
// there, and "replace" overwrites a condition form already stored under it, with any changes made
// to it.
bool StoreConditionForm(mysqlpp::Connection* connection, std::string& error)
{
    // The table ID names the MySQL table the conditions are for.
    auto form = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "equip_main", kConditionForm);
    // The position in this array is the row on the form. The dictionary below is set on row 3 by
    // number, so a field put in before 设备类别 must move that number too.
    const struct {
        const char* caption;
        const char* field;
        const char* kind;
        int input;
    } fields[] = {{"设备名称", "sbmc", "text", 0},
                  {"原值", "yz", "numeric", 0},
                  {"使用单位", "dwid", "text", 10},
                  {"设备类别", "sblb", "text", 11}};
    form->OnNewTable(static_cast<int>(std::size(fields)), 2, 0, 0);
    // Integer arithmetic, multiplied first: 360 * 5 / 4 is 450, one and a quarter inches.
    form->SetColWidth(0, 360 * 5 / 4);
    form->SetColWidth(1, 360 * 3);
    for (int row = 0; row < static_cast<int>(std::size(fields)); ++row) {
        form->SetRowHeight(row, 360 / 3);
        form->GetCell(row, 0).SetText(fields[row].caption);
        form->GetCell(row, 0).SetAttribute(CCell::ATTR_STORE, false);
        BindDemoCell(*form, row, 1, fields[row].field);
        StyleDemoCell(*form, row, 1, fields[row].kind, fields[row].input);
        form->GetCell(row, 1).SetDescription(fields[row].caption);
    }
    // The code set of 设备类别 is the dictionary registered under ID "1".
    form->GetCell(3, 1).SetDictName("1");
    const std::string text = BookText(form.get(), error);
    if (text.empty())
        return false;
    // StoreDemoForm cannot be used here because it writes to Table_TEMPLATE.
    mysqlpp::Query query = connection->query("replace into producefomula (name, template) values (%0q, %1q)");
    query.parse();
    query.execute(std::string(kConditionForm), text);
    return true;
}

bool StoreChooserForm(mysqlpp::Connection* connection, std::string& error)
{
    auto form = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", kChooserForm);
    const struct {
        const char* caption;
        const char* field;
        const char* kind;
        int width;
    } columns[] = {{"选择", "xz", "text", 360 / 2},
                   {"设备编号", "sbid", "text", 360},
                   {"设备名称", "sbmc", "text", 360 * 2},
                   {"原值", "yz", "numeric", 360},
                   {"累计折旧", "ljzj", "numeric", 360}};
    form->OnNewTable(2, static_cast<int>(std::size(columns)), 0, 0);
    for (int col = 0; col < static_cast<int>(std::size(columns)); ++col) {
        form->SetColWidth(col, columns[col].width);
        form->GetCell(0, col).SetText(columns[col].caption);
        form->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
        BindDemoCell(*form, 1, col, columns[col].field);
        // The column numbers carry meaning: column 0 is the tick with input type 1, and columns 3
        // and 4, yz and ljzj, show two decimals.
        StyleDemoCell(*form, 1, col, columns[col].kind, col == 0 ? 1 : 0, col >= 3 ? 2 : 0);
    }
    form->SetFloatTemplateRow(1, true);
    Properties settings;
    settings.SetString("Sql", "select * from equip_main");
    // Leaves out equipment that is written off in full: with yz 6000, a record with ljzj 1500
    // passes and one with 6000 does not. A null in either field also fails the comparison.
    settings.SetString("Condition", "ljzj < yz");
    form->SetProperties(settings);
    const std::string text = BookText(form.get(), error);
    if (text.empty())
        return false;
    mysqlpp::Query query = connection->query("replace into Table_TEMPLATE (Name, Templ) values (%0q, %1q)");
    query.parse();
    query.execute(std::string(kChooserForm), text);
    return true;
}

bool WriteAutoList(const std::string& folder, std::string& error)
{
    Config list;
    list.Attach((folder + "/autolist.properties").c_str());
    // An empty value counts as missing and is filled in again; any other entry is kept, and the
    // file is then not written at all.
    if (!list.GetString("T1.SBMC", "").empty())
        return true;
    list.SetString("T1.SBMC", "jm_sbmc");
    if (!list.Save()) {
        error = "cannot write " + list.GetFileName();
        return false;
    }
    return true;
}

}  // namespace AssetDemo
