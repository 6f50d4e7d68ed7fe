// What a row of the demo's query "设备主表" opens: the record form
// "设备查询主表" of the equipment, keyed by its number `id`, and the form
// "设备附件查询" of its attachments in `equip_fj`, selected by ${sbid}
// (the condition of the form).
// The other detail forms of the record dialog are not made.

#include "asset/host/demo/DemoParts.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "platform/text/Base64.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/XMLZelkorBook.h"

namespace AssetDemo {

namespace {

// The column has to exist before the update fills it. Only null ids are filled, so numbers already
// given stay. The cast starts at the third character and thus counts on a two-letter prefix in
// every code. `add column if not exists` is MariaDB syntax. The statement for equip_fj matches the
// one in kPrintTables, so either may run first.
const char* const kReverseTables[] = {
    "alter table equip_main add column if not exists id int",
    // SB0002 is number 2.
    "update equip_main set id = cast(substring(sbid, 3) as unsigned) where id is null",
    "create table if not exists equip_fj (id int primary key, sbid int, fjmc varchar(100) character set gbk, sl int)",
};

struct RecordField {
    const char* caption;
    const char* field;
};

// The names must be columns of equip_main, which the form reads with select *; `id` is among them
// as the form's unique key.
const RecordField kMainFields[] = {
    {"序号", "id"},       {"设备编号", "sbid"}, {"设备名称", "sbmc"}, {"设备类别", "sblb"},
    {"使用单位", "dwid"}, {"原值", "yz"},       {"累计折旧", "ljzj"}, {"购置日期", "gzrq"},
};

// Has to match the select list of the attachment form, fjmc and sl.
const RecordField kAttachmentFields[] = {{"附件名称", "fjmc"}, {"数量", "sl"}};

// Caption cells beside (card) or above (list) the record's field cells.
std::unique_ptr<CTable> MakeRecordTable(const char* id, const char* name, const std::vector<RecordField>& fields,
                                        bool card)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id, name);
    const int count = static_cast<int>(fields.size());
    if (card)
        table->OnNewTable(count, 2, 0, 0);
    else
        table->OnNewTable(2, count, 0, 0);
    for (int i = 0; i < count; ++i) {
        // For i = 2 a card puts the caption at (2, 0) and the value at (2, 1); a list puts them at
        // (0, 2) and (1, 2).
        const int captionRow = card ? i : 0;
        const int captionCol = card ? 0 : i;
        const int valueRow = card ? i : 1;
        const int valueCol = card ? 1 : i;
        table->GetCell(captionRow, captionCol).SetText(fields[i].caption);
        // A caption is no field: the records never overwrite it.
        table->GetCell(captionRow, captionCol).SetAttribute(CCell::ATTR_STORE, false);
        CCell& cell = table->GetCell(valueRow, valueCol);
        cell.SetName(fields[i].field);
        cell.SetAttribute(CCell::ATTR_STORE, true);
    }
    // Widens to 3 inches the value column of a card, or the first column of a list, which is the
    // attachment's name here.
    table->SetColWidth(card ? 1 : 0, 360 * 3);
    return table;
}

// Stores the table as a book of its own under its table name, so the name given to MakeRecordTable
// is the key the form is found by. The caller keeps ownership of the table.
bool StoreForm(mysqlpp::Connection* connection, CTable& table, std::string& error)
{
    Properties bookSettings;
    nsXMLZelkorBook::XMLZelkorBook writer;
    const std::vector<CTable*> tables = {&table};
    writer.Init(tables, &bookSettings, nullptr, nullptr);
    std::ostringstream out;
    if (!writer.WriteXML(&out)) {
        error = "a record form cannot be written";
        return false;
    }
    mysqlpp::Query query = connection->query("replace into Table_TEMPLATE (Name, Templ) values (%0q, %1q)");
    query.parse();
    query.execute(table.GetTableName(), Base64::Encode(out.str()));
    return true;
}

}  // namespace

// Needs equip_main to be there already. The attachment belongs to asset number 2, SB0002, as
// equip_fj.sbid holds the number and not the code. Its own id is 1; StorePrintTemplates uses 2 and
// 3 in the same table.
void CreateReverseQueryTables(mysqlpp::Connection* connection)
{
    for (const char* sql : kReverseTables) {
        mysqlpp::Query query = connection->query(sql);
        query.exec();
    }
    mysqlpp::Query attachment = connection->query("insert ignore into equip_fj (id, sbid, fjmc, sl) values (1, 2, %0q, 2)");
    attachment.parse();
    attachment.execute(std::string("探头"));
}

// Both tables may have the id T1, since each goes into a separate book.
bool StoreReverseQueryForms(mysqlpp::Connection* connection, std::string& error)
{
    std::unique_ptr<CTable> main = MakeRecordTable(
        "T1", "设备查询主表", std::vector<RecordField>(std::begin(kMainFields), std::end(kMainFields)), true);
    Properties mainSettings;
    mainSettings.SetString("Sql", "select * from equip_main");
    mainSettings.SetString("SqlCount", "select count(*) from equip_main");
    // The number identifies a record here, not the equipment code as in the card form, because the
    // query's rows carry the number under "sbid".
    mainSettings.SetString("UniqueKey", "id");
    main->SetProperties(mainSettings);

    std::unique_ptr<CTable> attachments = MakeRecordTable(
        "T1", "设备附件查询", std::vector<RecordField>(std::begin(kAttachmentFields), std::end(kAttachmentFields)),
        false);
    Properties attachmentSettings;
    attachmentSettings.SetString("Sql", "select fjmc, sl from equip_fj");
    attachmentSettings.SetString("SqlCount", "select count(*) from equip_fj");
    // ${sbid} stands for that same number: for SB0002 the condition reads sbid = '2'.
    attachmentSettings.SetString("Condition", "sbid = '${sbid}'");
    attachments->SetProperties(attachmentSettings);
    // If the first form fails, the second is not attempted and `error` keeps the first reason.
    return StoreForm(connection, *main, error) && StoreForm(connection, *attachments, error);
}

}  // namespace AssetDemo
