// The queries of the demo: the query-setting type "0" offering two queries
// of the equipment, each a report template over equip_main with its fixed
// filter, and the condition form "设备查询" for both.

#include "asset/host/demo/DemoParts.h"

#include <memory>
#include <sstream>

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

const char* const kQueryTables[] = {
    "create table if not exists query_setting (type varchar(16) primary key, ids text)",
    "create table if not exists query_template (id int primary key, name varchar(100) character set gbk, "
    "condname varchar(100) character set gbk)",
    "insert ignore into query_setting (type, ids) values ('0', '1,2')",
};

struct QueryColumn {
    const char* caption;
    const char* field;
    const char* kind;
    int decimals;
    int input;  // 7: a unit, shown by its name
    int width;
};

const QueryColumn kQueryColumns[] = {
    {"设备编号", "sbid", "text", 0, 0, 360},     {"设备名称", "sbmc", "text", 0, 0, 360 * 2},
    {"使用单位", "dwid", "text", 0, 7, 360 * 3 / 2}, {"原值", "yz", "numeric", 2, 0, 360},
    {"累计折旧", "ljzj", "numeric", 2, 0, 360},
};

// A caption row over one detail row of the fields, one result row per
// record (the first field is a key).
std::unique_ptr<CTable> MakeQueryTable(const char* name, const char* fixed)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", name);
    const int cols = static_cast<int>(std::size(kQueryColumns));
    table->OnNewTable(1, cols, 1, 0);
    for (int col = 0; col < cols; ++col) {
        const QueryColumn& column = kQueryColumns[col];
        table->SetColWidth(col, column.width);
        table->GetCell(0, col).SetText(column.caption);
        Properties keys;
        keys.SetString("a", column.kind);
        keys.SetInt("d", column.decimals);
        if (column.input)
            keys.SetInt("l", column.input);
        CCell& cell = table->GetCell(1, col);
        cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
        table->SetCellValue(1, col, column.field);
        if (col == 0)
            ReportEngine::SetCellFill(&cell, 2);
    }
    Properties settings;
    settings.SetString("Sql", "select sbid, sbmc, dwid, yz, ljzj from equip_main");
    settings.SetString("Condition", fixed);
    table->SetProperties(settings);
    return table;
}

}  // namespace

void CreateQueryTables(mysqlpp::Connection* connection)
{
    for (const char* sql : kQueryTables) {
        mysqlpp::Query query = connection->query(sql);
        query.exec();
    }
    mysqlpp::Query names =
        connection->query("insert ignore into query_template (id, name, condname) values (1, %0q, %2q), (2, %1q, %2q)");
    names.parse();
    names.execute(std::string("设备清单"), std::string("已提足折旧设备"), std::string(kConditionForm));
}

bool StoreQueryForms(mysqlpp::Connection* connection, std::string& error)
{
    const struct {
        int id;
        const char* name;
        const char* fixed;
    } queries[] = {{1, "设备清单", "ljzj < yz"}, {2, "已提足折旧设备", "ljzj >= yz"}};
    for (const auto& query : queries) {
        std::unique_ptr<CTable> table = MakeQueryTable(query.name, query.fixed);
        Properties book;
        nsXMLZelkorBook::XMLZelkorBook writer;
        writer.Init({table.get()}, &book, nullptr, nullptr);
        std::ostringstream out;
        if (!writer.WriteXML(&out)) {
            error = "a demo query cannot be written";
            return false;
        }
        mysqlpp::Query store = connection->query("insert ignore into QUERY_TEMPLATE (ID, TEMPLATE) values (%0, %1q)");
        store.parse();
        store.execute(query.id, Base64::Encode(out.str()));
    }
    return true;
}

}  // namespace AssetDemo
