/*
 * Makes the tables of offered units and inventory records with their starting rows, and stores a
 * float form for the records in Table_TEMPLATE. The form holds no SQL of its own; its template
 * cells are named after the columns sbid, dwid and pd of equip_pd, so the two must change
 * together. Table rows are only added when missing, whereas the form is replaced on each call.
 */
#include "asset/host/demo/DemoParts.h"

#include <memory>
#include <sstream>
#include <vector>

#include <mysql++/mysql++.h>

#include "asset/host/demo/AssetDemoDatabase.h"
#include "platform/text/Base64.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"
#include "table/xml/XMLZelkorBook.h"

namespace AssetDemo {

namespace {

const char* const kInventoryTables[] = {
    "create table if not exists unit_sel (dm varchar(20) character set gbk primary key, "
    "mc varchar(100) character set gbk)",
    // The unit is kept as text: a row added and saved before its unit is
    // chosen stores the empty text.
    "create table if not exists equip_pd (ID int primary key, sbid varchar(20), dwid varchar(11), pd varchar(4))",
};

const char kOfferedUnits[] = "insert ignore into unit_sel (dm, mc) values ('11', '演示省卫生厅')";

// The fixed IDs make a repeated run harmless to edits: with `insert ignore`, a record whose ID
// exists keeps its present unit and pd. At first only SB0001 has pd '1'.
const char kInventoryRows[] =
    "insert ignore into equip_pd (ID, sbid, dwid, pd) values "
    "(1, 'SB0001', '2', '1'), (2, 'SB0002', '5', '0'), (3, 'SB0003', '3', '0')";

// One column of the form, used for both its heading and its template cell; an inputType of 0 means
// none.
struct InventoryColumn {
    const char* caption;
    const char* field;
    int inputType;  // 7 a unit, 1 a check box
    int width;      // 1/360 inch
};

const InventoryColumn kInventoryColumns[] = {
    {"设备编号", "sbid", 0, 360 * 3 / 2},
    {"使用单位", "dwid", 7, 360 * 2},
    {"已盘点", "pd", 1, 360},
};

// Adds a single key to the cell's present style, so calls for one cell build on each other.
// Numbers are passed as text too, such as "7" for the unit input.
void InventoryStyle(CTable& table, int row, int col, const char* key, const std::string& value)
{
    Properties keys;
    keys.SetString(key, value.c_str());
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
}

// A heading row and the float template row of the records.
std::unique_ptr<CTable> MakeInventoryForm()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "PD", kInventoryForm);
    const int cols = static_cast<int>(std::size(kInventoryColumns));
    // Row 0 holds the headings and row 1 the template cells; the row numbers below rely on this.
    table->OnNewTable(2, cols, 0, 0);
    table->SetFloatTemplateRow(1, true);
    for (int col = 0; col < cols; ++col) {
        const InventoryColumn& column = kInventoryColumns[col];
        table->SetColWidth(col, column.width);
        // The heading is no field: a card of the records shows it as it is.
        table->GetCell(0, col).SetText(column.caption);
        table->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
        CCell& cell = table->GetCell(1, col);
        cell.SetName(column.field);
        cell.SetAttribute(CCell::ATTR_STORE, true);
        InventoryStyle(*table, 1, col, "a", "text");
        // For sbid the key "l" is left out altogether; dwid gets 7 and pd gets 1, on top of the
        // kind "text".
        if (column.inputType != 0)
            InventoryStyle(*table, 1, col, "l", std::to_string(column.inputType));
    }
    for (int row = 0; row < 2; ++row)
        table->SetRowHeight(row, 360 / 3);
    return table;
}

}  // namespace

void CreateInventoryTables(mysqlpp::Connection* connection)
{
    // The tables come first, since both inserts need them.
    for (const char* sql : kInventoryTables)
        connection->query(sql).exec();
    connection->query(kOfferedUnits).exec();
    connection->query(kInventoryRows).exec();
}

bool StoreInventoryForm(mysqlpp::Connection* connection, std::string& error)
{
    std::unique_ptr<CTable> form = MakeInventoryForm();
    CTaskScript script;
    Properties bookSettings;
    nsXMLZelkorBook::XMLZelkorBook writer;
    // Holds plain pointers; `form` keeps ownership and has to live until WriteXML is done.
    const std::vector<CTable*> tables = {form.get()};
    writer.Init(tables, &bookSettings, nullptr, &script);
    std::ostringstream out;
    if (!writer.WriteXML(&out)) {
        error = "the inventory form cannot be written";
        return false;
    }
    // The q in %0q and %1q makes MySQL++ quote and escape the values; parse() must run before
    // execute() can fill them in.
    mysqlpp::Query query = connection->query("replace into Table_TEMPLATE (Name, Templ) values (%0q, %1q)");
    query.parse();
    query.execute(std::string(kInventoryForm), Base64::Encode(out.str()));
    return true;
}

}  // namespace AssetDemo
