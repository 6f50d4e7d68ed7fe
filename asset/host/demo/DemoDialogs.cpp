/*
 * Creates the table of scrapped equipment with a sample record and stores three forms: a list for
 * deleting scrap records, a card for one piece of equipment and an equipment list. Both lists come
 * from one template function, the card from a function of its own, and all are built in memory
 * before the first is stored. The scrap list and the card carry their SQL as properties, whose
 * ${...} places are still open when the form is stored. Storing therefore does not need equip_bf,
 * but using the scrap list does.
 */
#include "asset/host/demo/DemoParts.h"

#include <iterator>
#include <memory>
#include <string>

#include <mysql++/mysql++.h>

#include "asset/host/demo/AssetDemoDatabase.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace AssetDemo {

namespace {

// sbid has no unique key in this table, so "insert ignore" would add SB0003 again on each run. The
// "not exists" test in the row statement prevents that and also keeps the date of the first run.
const char kScrapTable[] =
    "create table if not exists equip_bf (id int auto_increment primary key, sbid varchar(20), bfrq date)";
// SB0003 was scrapped this month, unless a record of it is there already.
const char kScrapRow[] =
    "insert into equip_bf (sbid, bfrq) select 'SB0003', curdate() from dual "
    "where not exists (select 1 from equip_bf where sbid = 'SB0003')";

// One column of a list form; its position in the array is the column number on the form.
struct ListColumn {
    const char* caption;
    const char* field;
    // "numeric" gives the column two decimals; the text also goes to StyleDemoCell unchanged.
    const char* kind;
    int width;  // 1/360 inch
};

// A heading row and the float template row of the records; column 0 the
// tick (input type 1).
template <std::size_t N>
std::unique_ptr<CTable> MakeListForm(const char* name, const ListColumn (&columns)[N])
{
    // N is deduced from the caller's array, so the form has as many columns as the caller lists
    // and no count has to be kept in step.
    auto form = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", name);
    form->OnNewTable(2, static_cast<int>(N), 0, 0);
    for (int col = 0; col < static_cast<int>(N); ++col) {
        const ListColumn& column = columns[col];
        form->SetColWidth(col, column.width);
        form->GetCell(0, col).SetText(column.caption);
        form->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
        BindDemoCell(*form, 1, col, column.field);
        // Made a std::string because == on two char pointers would compare addresses, not the
        // text.
        const bool numeric = std::string(column.kind) == "numeric";
        StyleDemoCell(*form, 1, col, column.kind, col == 0 ? 1 : 0, numeric ? 2 : 0);
    }
    form->SetFloatTemplateRow(1, true);
    return form;
}

// A card for one record at a time: captions in column 0, bound cells in column 1, without a float
// row.
std::unique_ptr<CTable> MakeBrowseCard()
{
    const struct {
        const char* caption;
        const char* field;
        const char* kind;
    } fields[] = {{"设备编号", "sbid", "text"}, {"设备名称", "sbmc", "text"}, {"设备类别", "sblb", "text"},
                  {"原值", "yz", "numeric"},    {"累计折旧", "ljzj", "numeric"}, {"购置日期", "gzrq", "text"}};
    auto card = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", kBrowseForm);
    const int rows = static_cast<int>(std::size(fields));
    card->OnNewTable(rows, 2, 0, 0);
    card->SetColWidth(0, 360 * 5 / 4);
    card->SetColWidth(1, 360 * 3);
    for (int row = 0; row < rows; ++row) {
        card->GetCell(row, 0).SetText(fields[row].caption);
        card->GetCell(row, 0).SetAttribute(CCell::ATTR_STORE, false);
        BindDemoCell(*card, row, 1, fields[row].field);
        const bool numeric = std::string(fields[row].kind) == "numeric";
        StyleDemoCell(*card, row, 1, fields[row].kind, 0, numeric ? 2 : 0);
    }
    Properties settings;
    settings.SetString("Sql", "select * from equip_main");
    // Counts the whole table; the condition is a property of its own and is not part of either
    // query.
    settings.SetString("SqlCount", "select count(*) from equip_main");
    // Every record for no key, else the record of the key typed.
    settings.SetString("Condition", "('${sbid}' = '' or sbid = '${sbid}')");
    settings.SetString("UniqueKey", "sbid");
    // sbid picks the record and is not changed itself. The card also shows yz and ljzj, but the
    // update leaves them out, so an amount typed there does not reach equip_main through it.
    settings.SetString("SqlUpdate", "update equip_main set sbmc = '${SBMC}', sblb = '${SBLB}', gzrq = '${GZRQ}' "
                                    "where sbid = '${SBID}'");
    card->SetProperties(settings);
    return card;
}

}  // namespace

void CreateScrapTable(mysqlpp::Connection* connection)
{
    // The row statement reads and fills equip_bf, so the table statement must come first.
    for (const char* sql : {kScrapTable, kScrapRow}) {
        mysqlpp::Query query = connection->query(sql);
        query.exec();
    }
}

bool StoreDialogForms(mysqlpp::Connection* connection, std::string& error)
{
    const ListColumn scrapColumns[] = {{"选择", "xz", "text", 360 / 2},
                                       {"设备编号", "sbid", "text", 360},
                                       {"报废日期", "bfrq", "text", 360}};
    auto scrap = MakeListForm(kRevokeForm, scrapColumns);
    // find_in_set wants the keys as one text joined by commas without blanks. With SB0001,SB0003
    // for ${id}, the record of SB0003 is deleted if its bfrq is on or after ${date}; an older one
    // stays although it was ticked.
    Properties scrapSettings;
    scrapSettings.SetString("Sql", "select * from equip_bf");
    // The ticked keys come escaped and joined by ",", the date is the start
    // of the finance month one month back.
    scrapSettings.SetString("SqlSave", "delete from equip_bf where find_in_set(sbid, '${id}') and bfrq >= '${date}'");
    scrap->SetProperties(scrapSettings);

    const ListColumn listColumns[] = {{"选择", "xz", "text", 360 / 2},        {"设备编号", "sbid", "text", 360},
                                      {"设备名称", "sbmc", "text", 360 * 2},  {"使用状况", "syzk", "text", 360},
                                      {"原值", "yz", "numeric", 360},         {"累计折旧", "ljzj", "numeric", 360}};
    auto list = MakeListForm(kEquipListForm, listColumns);
    // 使用状况 shows the names of the code set registered under ID "2";
    // the code stays what is stored.
    StyleDemoCell(*list, 1, 3, "text", 2, 0);
    // Column 3 is syzk in listColumns. MakeListForm has styled the cell already, and the extra
    // StyleDemoCell call adds input type 2 to that style; moving the column means changing the
    // number in all three calls.
    list->GetCell(1, 3).SetDictName("2");
    list->GetCell(1, 3).SetDisplayType(1);
    auto card = MakeBrowseCard();
    // The chain stops at the first form that fails, with its reason in error. Forms stored before
    // it stay stored, and a repeated call writes them again.
    return StoreDemoForm(connection, scrap.get(), nullptr, error) &&
           StoreDemoForm(connection, card.get(), nullptr, error) &&
           StoreDemoForm(connection, list.get(), nullptr, error);
}

}  // namespace AssetDemo
