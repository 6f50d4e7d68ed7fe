// The print templates of `printreport`, written as the print designer
// writes them (CXMLTablesWriter, Base64): "设备卡片" (fixed: one block per
// record of the card's statement), "设备清单" (float: one row per record),
// "设备附件卡" (a multi-table card whose float template row shows the
// asset's attachments of `equip_fj`) and "设备报表" (a set of two tables
// that write 原值 back). Templates already there are kept, designs stored
// by a user included.

#include "asset/host/demo/DemoParts.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "platform/text/Base64.h"
#include "print/PrintBookXml.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/print/TablePrintSetup.h"

namespace AssetDemo {

namespace {

const char* const kPrintTables[] = {
    "create table if not exists printreport (name varchar(100) primary key, template longtext, tabletype int, "
    "dbname varchar(100))",
    "create table if not exists equip_fj (id int primary key, sbid int, fjmc varchar(100) character set gbk, sl int)",
};

struct Column {
    const char* caption;
    const char* field;
    int decimals;  // of a numeric cell; -1 for a text
};

const Column kCardColumns[] = {{"设备编号", "sbid", -1}, {"设备名称", "sbmc", -1}, {"原值", "yz", 2},
                               {"累计折旧", "ljzj", 2},  {"购置日期", "gzrq", -1}};
const Column kListColumns[] = {
    {"设备编号", "sbid", -1}, {"设备名称", "sbmc", -1}, {"原值", "yz", 2}, {"购置日期", "gzrq", -1}};
const Column kAttachmentColumns[] = {{"附件名称", "fjmc", -1}, {"数量", "sl", 0}};

void Caption(CTable& table, int row, int col, const char* text)
{
    CCell& cell = table.GetCell(row, col);
    cell.SetText(text);
    cell.SetAttribute(CCell::ATTR_STORE, false);
}

void Field(CTable& table, int row, int col, const Column& column)
{
    BindDemoCell(table, row, col, column.field);
    if (column.decimals >= 0)
        StyleDemoCell(table, row, col, "numeric", 0, column.decimals);
}

// A title row, `heading` (a caption per column) and the float template row
// of the fields, then the rows after it.
std::unique_ptr<CTable> MakeTemplate(const char* id, const char* title, const std::vector<Column>& columns,
                                     int after = 0)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id, title);
    const int cols = static_cast<int>(columns.size());
    table->OnNewTable(3 + after, cols, 0, 0);
    Caption(*table, 0, 0, title);
    for (int col = 0; col < cols; ++col) {
        Caption(*table, 1, col, columns[col].caption);
        Field(*table, 2, col, columns[col]);
        table->SetColWidth(col, 360 * 3 / 2);
    }
    table->SetColWidth(1, 360 * 3);
    table->SetFloatTemplateRow(2, true);
    // The title and the captions head every page.
    table->GetPrintSetup()->SetTableHead(2, 0);
    return table;
}

std::string TemplateText(const std::vector<CTable*>& tables, std::string& error)
{
    Pelandro::CXMLTablesWriter writer;
    Properties none;
    writer.Init(tables, &none, nullptr, nullptr);
    std::ostringstream out;
    if (!writer.WriteXML(&out)) {
        error = "a print template cannot be written: " + writer.GetLastError();
        return {};
    }
    return Base64::Encode(out.str());
}

bool StoreTemplate(mysqlpp::Connection* connection, const char* name, const std::vector<CTable*>& tables,
                   int type, std::string& error)
{
    const std::string text = TemplateText(tables, error);
    if (text.empty())
        return false;
    mysqlpp::Query query =
        connection->query("insert ignore into printreport (name, template, tabletype, dbname) values (%0q, %1q, %2, %3q)");
    query.parse();
    query.execute(std::string(name), text, type, std::string("equip_main"));
    return true;
}

}  // namespace

bool StorePrintTemplates(mysqlpp::Connection* connection, std::string& error)
{
    for (const char* sql : kPrintTables)
        connection->query(sql).exec();
    mysqlpp::Query attachments =
        connection->query("insert ignore into equip_fj (id, sbid, fjmc, sl) values (2, 1, %0q, 1), (3, 1, %1q, 2)");
    attachments.parse();
    attachments.execute(std::string("键盘"), std::string("鼠标"));

    auto card = MakeTemplate("P1", "设备卡片", {std::begin(kCardColumns), std::end(kCardColumns)});
    Properties cardSettings;
    cardSettings.SetString("print", "select sbid, sbmc, yz, ljzj, gzrq from equip_main");
    card->SetProperties(cardSettings);

    auto list = MakeTemplate("P2", "设备清单", {std::begin(kListColumns), std::end(kListColumns)});
    Properties listSettings;
    // The float model appends no clause to an empty condition.
    listSettings.SetString("print", "select sbid, sbmc, yz, gzrq from equip_main order by sbid");
    list->SetProperties(listSettings);

    auto attachment =
        MakeTemplate("P3", "设备附件卡", {std::begin(kAttachmentColumns), std::end(kAttachmentColumns)}, 1);
    Caption(*attachment, 3, 0, "附件合计以实物为准");

    auto head = MakeTemplate("T1", "设备报表", {std::begin(kListColumns), std::begin(kListColumns) + 3});
    head->SetFloatTemplateRow(2, false);
    Properties headSettings;
    headSettings.SetString("InitValue", "select sbid, sbmc, yz from equip_main where sbid = 'SB0001'");
    headSettings.SetString("DBSave", "update equip_main set yz = '${YZ}' where sbid = '${SBID}'");
    headSettings.SetString("readonly", "sbid");
    head->SetProperties(headSettings);
    auto rows = MakeTemplate("T2", "设备原值表", {std::begin(kListColumns), std::begin(kListColumns) + 3});
    Properties rowSettings;
    rowSettings.SetString("InitValue", "select sbid, sbmc, yz from equip_main");
    rowSettings.SetString("DBSave", "update equip_main set yz = '${YZ}' where sbid = '${SBID}'");
    rows->SetProperties(rowSettings);

    return StoreTemplate(connection, "设备卡片", {card.get()}, 0, error) &&
           StoreTemplate(connection, "设备清单", {list.get()}, 1, error) &&
           StoreTemplate(connection, "设备附件卡", {attachment.get()}, 2, error) &&
           StoreTemplate(connection, "设备报表", {head.get(), rows.get()}, 9, error);
}

}  // namespace AssetDemo
