#include "asset/host/demo/DemoParts.h"

#include <memory>
#include <sstream>
#include <string>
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

struct CardField {
    const char* caption;
    const char* field;
    const char* kind;  // the style's data type
    int decimals;
};

const CardField kFields[] = {
    {"设备编号", "sbid", "text", 0},    {"设备名称", "sbmc", "text", 0},   {"设备类别", "sblb", "text", 0},
    {"使用单位", "dwid", "text", 0},    {"单位名称", "dwmc", "text", 0},   {"原值", "yz", "numeric", 2},
    {"累计折旧", "ljzj", "numeric", 2}, {"净值", "jz", "numeric", 2},      {"购置日期", "gzrq", "text", 0},
};

// Table units are 1/360 inch.
constexpr int kCaptionWidth = 360 * 5 / 4;
constexpr int kValueWidth = 360 * 3;
constexpr int kRowHeight = 360 / 3;

void SetKind(CTable& table, int row, int col, const char* kind, int decimals)
{
    Properties keys;
    keys.SetString("a", kind);
    keys.SetInt("d", decimals);
    // An amount of nothing reads 0.00 (净值 of a written-off asset), not
    // an empty cell.
    if (std::string(kind) == "numeric")
        keys.SetString("f", "true");
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
}

std::unique_ptr<CTable> MakeCard()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", kCardForm);
    const int rows = static_cast<int>(std::size(kFields));
    table->OnNewTable(rows, 2, 0, 0);
    table->SetColWidth(0, kCaptionWidth);
    table->SetColWidth(1, kValueWidth);
    for (int row = 0; row < rows; ++row) {
        const CardField& field = kFields[row];
        table->SetRowHeight(row, kRowHeight);
        table->GetCell(row, 0).SetText(field.caption);
        // A caption is no field: the records never overwrite it.
        table->GetCell(row, 0).SetAttribute(CCell::ATTR_STORE, false);
        CCell& cell = table->GetCell(row, 1);
        cell.SetName(field.field);
        cell.SetAttribute(CCell::ATTR_STORE, true);
        SetKind(*table, row, 1, field.kind, field.decimals);
    }
    // The using unit's cell is a unit cell (input type 7): it is found by
    // its unit's name.
    Properties unitInput;
    unitInput.SetInt("l", 7);
    CCell& unit = table->GetCell(3, 1);
    unit.SetStyle(table->GetStyleManager()->NewStyle(unit.GetStyle(), unitInput, nullptr));
    // The equipment name is looked up by its short code (input type 8).
    Properties lookupInput;
    lookupInput.SetInt("l", 8);
    CCell& name = table->GetCell(1, 1);
    name.SetStyle(table->GetStyleManager()->NewStyle(name.GetStyle(), lookupInput, nullptr));
    Properties settings;
    settings.SetString("Sql", "select * from equip_main");
    settings.SetString("SqlCount", "select count(*) from equip_main");
    settings.SetString("UniqueKey", "sbid");
    table->SetProperties(settings);
    return table;
}

}  // namespace

bool StoreCardForm(mysqlpp::Connection* connection, std::string& error)
{
    std::unique_ptr<CTable> card = MakeCard();
    CTaskScript script;
    script.setCalcScript("T1", "jz = yz - ljzj; dwmc = equip.getunitname(dwid);");
    // The audit names the cells it compares (B6 原值, B7 累计折旧), so that
    // the card marks them.
    script.setAuditScript("T1", "ge(yz, ljzj, '原值不能小于累计折旧', _b6, _b7);");
    Properties bookSettings;
    nsXMLZelkorBook::XMLZelkorBook writer;
    const std::vector<CTable*> tables = {card.get()};
    writer.Init(tables, &bookSettings, nullptr, &script);
    std::ostringstream out;
    if (!writer.WriteXML(&out)) {
        error = "the card form cannot be written";
        return false;
    }
    mysqlpp::Query query = connection->query("replace into Table_TEMPLATE (Name, Templ) values (%0q, %1q)");
    query.parse();
    query.execute(std::string(kCardForm), Base64::Encode(out.str()));
    return true;
}

}  // namespace AssetDemo
