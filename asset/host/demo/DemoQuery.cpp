// The queries of the demo: the query-setting type "0" offering three
// queries of the equipment, each a report template over equip_main with
// its fixed filter, and the condition form "设备查询" for all. The third,
// "设备主表", has three parameters (设备类别, 使用状况, 最低原值) and rows
// that open the equipment's record on a double click.

#include "asset/host/demo/DemoParts.h"

#include <memory>
#include <sstream>
#include <vector>

#include <mysql++/mysql++.h>

#include "asset/host/demo/AssetDemoDatabase.h"
#include "platform/text/Base64.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/XMLZelkorBook.h"

namespace AssetDemo {

namespace {

// Run in order, each statement relying on the tables made before it. The update serves a database
// whose type '0' still lists '1,2': `insert ignore` leaves that row alone, so the third query is
// added here. A list with other contents is kept.
const char* const kQueryTables[] = {
    "create table if not exists query_setting (type varchar(16) primary key, ids text)",
    "create table if not exists query_template (id int primary key, name varchar(100) character set gbk, "
    "condname varchar(100) character set gbk)",
    "insert ignore into query_setting (type, ids) values ('0', '1,2,3')",
    "update query_setting set ids = '1,2,3' where type = '0' and ids = '1,2'",
    "create table if not exists query_param (id int primary key, name varchar(50) character set gbk, "
    "caption varchar(50) character set gbk, type varchar(10), definition text character set gbk, "
    "multiselect varchar(10))",
    "create table if not exists query_param_members (queryid int, ParamID int, primary key (queryid, ParamID))",
    "insert ignore into query_param_members (queryid, ParamID) values (3, 1), (3, 2), (3, 3)",
};

// One result column: the caption goes into the heading row, the field and its style into the
// detail row.
struct QueryColumn {
    const char* caption;
    const char* field;
    const char* kind;
    int decimals;
    int input;  // 7: a unit, shown by its name
    int width;
};

const std::vector<QueryColumn> kQueryColumns = {
    {"设备编号", "sbid", "text", 0, 0, 360},     {"设备名称", "sbmc", "text", 0, 0, 360 * 2},
    {"使用单位", "dwid", "text", 0, 7, 360 * 3 / 2}, {"原值", "yz", "numeric", 2, 0, 360},
    {"累计折旧", "ljzj", "numeric", 2, 0, 360},
};

// 设备主表 leads with the record's number under the heading "sbid", in a
// hidden column.
const std::vector<QueryColumn> kMainColumns = {
    {"sbid", "sbid", "text", 0, 0, 360},         {"设备编号", "sbbh", "text", 0, 0, 360},
    {"设备名称", "sbmc", "text", 0, 0, 360 * 2}, {"使用单位", "dwid", "text", 0, 7, 360 * 3 / 2},
    {"原值", "yz", "numeric", 2, 0, 360},         {"累计折旧", "ljzj", "numeric", 2, 0, 360},
};

// `sql` and `fixed` are stored as separate settings, the second being the filter. `columns` must
// follow the select list of `sql`, aliases included.
struct DemoQuery {
    int id;
    const char* tableId;
    const char* name;
    const char* sql;
    const char* fixed;
    const std::vector<QueryColumn>* columns;
};

// The first two filters split the records by depreciation: 原值 1000 with 累计折旧 400 falls under query
// 1, with 1000 under query 2; a record where either is null matches neither. Query 3 renames its
// columns, so there "sbid" means the number `id` and "sbbh" the equipment code. With '02' for
// ${sblb} its first test reads like '02%'.
const DemoQuery kQueries[] = {
    {1, "T1", "设备清单", "select sbid, sbmc, dwid, yz, ljzj from equip_main", "ljzj < yz", &kQueryColumns},
    {2, "T1", "已提足折旧设备", "select sbid, sbmc, dwid, yz, ljzj from equip_main", "ljzj >= yz", &kQueryColumns},
    {3, "SBZB", "设备主表", "select id as sbid, sbid as sbbh, sbmc, dwid, yz, ljzj from equip_main",
     "sblb like '${sblb}%' and syzk like '${syzk}%' and yz >= '${minyz}'", &kMainColumns},
};

// A caption row over one detail row of the fields, one result row per
// record (the first field is a key).
std::unique_ptr<CTable> MakeQueryTable(const DemoQuery& query)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), query.tableId, query.name);
    const std::vector<QueryColumn>& columns = *query.columns;
    const int cols = static_cast<int>(columns.size());
    // One heading row and one detail row, so the detail cells are addressed as row 1 below.
    table->OnNewTable(1, cols, 1, 0);
    for (int col = 0; col < cols; ++col) {
        const QueryColumn& column = columns[col];
        table->SetColWidth(col, column.width);
        table->GetCell(0, col).SetText(column.caption);
        Properties keys;
        keys.SetString("a", column.kind);
        keys.SetInt("d", column.decimals);
        if (column.input)
            keys.SetInt("l", column.input);
        CCell& cell = table->GetCell(1, col);
        cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
        // Here the field's name is the cell's value, unlike the input and record forms, which bind
        // a field through SetName.
        table->SetCellValue(1, col, column.field);
        if (col == 0)
            ReportEngine::SetCellFill(&cell, 2);
    }
    // Compares addresses, not contents: only a query pointing at kMainColumns itself hides its
    // first column. That column carries the record number a row is opened by, which the user need
    // not see.
    if (query.columns == &kMainColumns)
        table->SetColHidden(0, true);
    Properties settings;
    settings.SetString("Sql", query.sql);
    settings.SetString("Condition", query.fixed);
    table->SetProperties(settings);
    return table;
}

}  // namespace

// equip_main must exist before this call, because the last step alters it. That step also adds the
// `id` column which query 3 selects, so the query cannot run without it.
void CreateQueryTables(mysqlpp::Connection* connection)
{
    for (const char* sql : kQueryTables) {
        mysqlpp::Query query = connection->query(sql);
        query.exec();
    }
    // %3q appears three times but is passed once: all three queries share the one condition form.
    mysqlpp::Query names = connection->query(
        "insert ignore into query_template (id, name, condname) values (1, %0q, %3q), (2, %1q, %3q), (3, %2q, %3q)");
    names.parse();
    names.execute(std::string("设备清单"), std::string("已提足折旧设备"), std::string("设备主表"),
                  std::string(kConditionForm));
    // %0q fills both the caption and the definition of the first parameter. The ids 1 to 3 are the
    // ParamIDs linked to query 3 in query_param_members, and the names are the placeholders of its
    // filter.
    mysqlpp::Query parameters = connection->query(
        "insert ignore into query_param (id, name, caption, type, definition, multiselect) values "
        "(1, 'sblb', %0q, '4', %0q, '0'), (2, 'syzk', %1q, '6', '1|2|3|4', '0'), (3, 'minyz', %2q, '3', '0', '0')");
    parameters.parse();
    parameters.execute(std::string("设备类别"), std::string("使用状况"), std::string("最低原值"));
    CreateReverseQueryTables(connection);
}

// Writes each query as a book of its own, then the record forms its rows open. A query that cannot
// be written ends the run at once, without undoing those stored before it.
bool StoreQueryForms(mysqlpp::Connection* connection, std::string& error)
{
    for (const DemoQuery& query : kQueries) {
        std::unique_ptr<CTable> table = MakeQueryTable(query);
        Properties book;
        nsXMLZelkorBook::XMLZelkorBook writer;
        writer.Init({table.get()}, &book, nullptr, nullptr);
        std::ostringstream out;
        if (!writer.WriteXML(&out)) {
            error = "a demo query cannot be written";
            return false;
        }
        // `insert ignore` keeps a template already stored under the ID, so a change to kQueries
        // does not reach it. %0 has no q because the ID is a number.
        mysqlpp::Query store = connection->query("insert ignore into QUERY_TEMPLATE (ID, TEMPLATE) values (%0, %1q)");
        store.parse();
        store.execute(query.id, Base64::Encode(out.str()));
    }
    return StoreReverseQueryForms(connection, error);
}

}  // namespace AssetDemo
