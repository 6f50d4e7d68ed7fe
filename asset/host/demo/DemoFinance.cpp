// The finance module's part of the demo: the depreciation records of the
// three assets, the two methods with their formulas, the run's statements
// for catalogue 0 and the forms the module opens.

#include <memory>
#include <string>

#include <mysql++/mysql++.h>

#include "asset/host/demo/DemoParts.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

namespace AssetDemo {

namespace {

// The order matters: equip_main gets its columns before they are filled, and each table is made
// before its rows. The statements can be run again, as they fill gaps or skip rows whose key
// exists. The last one copies the stored row '设备查询', so the condition form must be in
// producefomula before; without that row it adds nothing. "add column if not exists" is MariaDB
// syntax.
const char* const kFinanceTables[] = {
    "alter table equip_main add column if not exists id int, add column if not exists zjfs varchar(4)",
    // The query demo may have given the records their ids already: each
    // column is filled only where it is still empty.
    "update equip_main set id = 1 where sbid = 'SB0001' and id is null",
    "update equip_main set id = 2 where sbid = 'SB0002' and id is null",
    "update equip_main set id = 3 where sbid = 'SB0003' and id is null",
    "update equip_main set zjfs = '1' where sbid = 'SB0001' and zjfs is null",
    "update equip_main set zjfs = '5' where sbid = 'SB0002' and zjfs is null",
    "update equip_main set zjfs = '1' where sbid = 'SB0003' and zjfs is null",
    "create table if not exists equip_zj (sbid int primary key, FDZJFS varchar(4), FDSYNX int, "
    "CZL decimal(8,2), CZ decimal(14,2), YJTYF int, ZjYF varchar(10), LJZJ decimal(14,2), JZ decimal(14,2), "
    "YZJE decimal(14,2), YJGZL decimal(14,2), LJGZL decimal(14,2), DYGZL decimal(14,2)) engine = InnoDB",
    "insert ignore into equip_zj (sbid, FDZJFS, FDSYNX, CZL, CZ, YJTYF, ZjYF, LJZJ, JZ, YJGZL, LJGZL) values "
    "(1, '1', 5, 5, null, 15, '2026-11-01', 1500, 4500, null, null), "
    "(2, '5', 8, 5, null, 20, '2026-11-01', 76000, 304000, 100000, 20000), "
    "(3, '1', 5, 5, null, 60, '2023-10-01', 2800, 0, null, null)",
    "create table if not exists equip_zjjl (id int auto_increment primary key, sbid int, zjyf varchar(10), "
    "qzjyf varchar(10), yzje decimal(14,2), dygzl decimal(14,2)) engine = InnoDB",
    "alter table equip_zjjl add column if not exists dz int default 0, add column if not exists cx int default 0",
    "create table if not exists dic_zjfs (CODE varchar(4) primary key, CODEMEAN varchar(50)) engine = InnoDB",
    "insert ignore into dic_zjfs (CODE, CODEMEAN) values ('1', '平均年限法'), ('5', '工作量法')",
    // A formula may be long (up to 16 MB; text would hold 64 KB), also in a
    // demo made before.
    "create table if not exists calc_zj (type int, method varchar(4), `sql` mediumtext, primary key (type, method)) "
    "engine = InnoDB",
    "alter table calc_zj modify `sql` mediumtext",
    "insert ignore into calc_zj (type, method, `sql`) values "
    "(0, '1', 'yzje = yz * (100 - czl) / (100 * fdsynx * 12);\\nljzj = qcljzj + yzje;\\njz = yz - ljzj;'), "
    "(0, '5', 'yzje = yz * (100 - czl) * dygzl / (100 * yjgzl);\\nljzj = qcljzj + yzje;\\njz = yz - ljzj;')",
    "create table if not exists statement_zj (type int, subtype int, stmt text, primary key (type, subtype)) "
    "engine = InnoDB",
    "insert ignore into statement_zj (type, subtype, stmt) values "
    "(0, 0, 'update equip_zj set YJTYF = 0, ZjYF = null where sbid in (${id})'), "
    "(0, 1, 'insert into equip_zjjl (sbid, zjyf, qzjyf, yzje, dygzl) select sbid, ''${ZJYF}'', ZjYF, "
    "''${YZJE}'', ''${DYGZL}'' from equip_zj where sbid = ''${ID}''; update equip_zj set LJZJ = ''${LJZJ}'', "
    "JZ = ''${JZ}'', YZJE = ''${YZJE}'', YJTYF = YJTYF + 1, LJGZL = LJGZL + ''${DYGZL}'', ZjYF = ''${ZJYF}'' "
    "where sbid = ''${ID}''; update equip_main set ljzj = ''${LJZJ}'' where id = ''${ID}'';'), "
    "(0, 3, 'update equip_zj set DYGZL = 0 where FDZJFS <> ''5'''), "
    "(0, 4, 'select m.id as ID, m.sbid as SBBH, m.sbmc as SBMC, m.yz as YZ, m.yz as JE, m.ljzj as QCLJZJ, "
    "z.CZL, z.CZ, z.FDZJFS, z.FDSYNX, z.YJGZL, z.LJGZL, z.DYGZL, ''${startdate}'' as ZJYF from equip_main m "
    "join equip_zj z on z.sbid = m.id where z.FDZJFS > ''0'' and m.ljzj < m.yz * (100 - z.CZL) / 100 and "
    "(z.ZjYF is null or z.ZjYF < ''${startdate}'') order by m.id')",
    // 筛选 of the first-depreciation chooser opens this condition form.
    "insert ignore into producefomula (name, template) select '设备信息查询', template from producefomula "
    "where name = '设备查询'",
};

// One field of a form, used by the depreciation form for a row and by the workload form for a
// column.
struct FormField {
    const char* caption;
    // Lower case here, while the statements in statement_zj write the same names in capitals, as
    // in ${LJZJ}.
    const char* field;
    const char* kind;
    int decimals;
};

// One record: captions in column 0, the cells bound to the fields the
// statements and formulas name in column 1.
const FormField kDepreciationFields[] = {
    {"资产编号", "id", "text", 0},          {"设备编号", "sbbh", "text", 0},
    {"设备名称", "sbmc", "text", 0},        {"折旧月份", "zjyf", "text", 0},
    {"原值", "yz", "numeric", 2},           {"金额", "je", "numeric", 2},
    {"期初累计折旧", "qcljzj", "numeric", 2}, {"残值率(%)", "czl", "numeric", 2},
    {"残值", "cz", "numeric", 2},           {"折旧方式", "fdzjfs", "text", 0},
    {"使用年限", "fdsynx", "numeric", 0},    {"预计总工作量", "yjgzl", "numeric", 2},
    {"本月工作量", "dygzl", "numeric", 2},   {"本月折旧额", "yzje", "numeric", 2},
    {"累计折旧", "ljzj", "numeric", 2},      {"净值", "jz", "numeric", 2},
};

// The form holds the inputs and results of the formulas in calc_zj. Method 1 with yz 6000, czl 5
// and fdsynx 5 gives yzje = 6000 * 95 / (100 * 5 * 12) = 95; from qcljzj 1500, ljzj becomes 1595
// and jz 4405. Method 5 goes by work done: yz 380000, czl 5, yjgzl 100000 and dygzl 1000 give
// 3610. A field renamed here must be renamed in the formulas and statements too.
bool StoreDepreciationForm(mysqlpp::Connection* connection, std::string& error)
{
    auto form = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "ZJ", "资产折旧");
    // The row count follows the array, so a new field needs no other change on the form.
    const int rows = static_cast<int>(std::size(kDepreciationFields));
    form->OnNewTable(rows, 2, 0, 0);
    form->SetColWidth(0, 360 * 3 / 2);
    form->SetColWidth(1, 360 * 3);
    for (int row = 0; row < rows; ++row) {
        const FormField& field = kDepreciationFields[row];
        form->SetRowHeight(row, 360 / 3);
        form->GetCell(row, 0).SetText(field.caption);
        form->GetCell(row, 0).SetAttribute(CCell::ATTR_STORE, false);
        BindDemoCell(*form, row, 1, field.field);
        StyleDemoCell(*form, row, 1, field.kind, 0, field.decimals);
    }
    // No script goes with this form; the arithmetic is kept as text in calc_zj.
    return StoreDemoForm(connection, form.get(), nullptr, error);
}

// A list for entering the month's work, checked by the audit script. With yjgzl 100000 and ljgzl
// 20000, 80000 is left: a dygzl of 80000 passes, 80001 and -1 are reported. Once ljgzl is above
// yjgzl, left is negative and the upper limit no longer applies, so work beyond the estimate can
// still be entered.
bool StoreWorkloadForm(mysqlpp::Connection* connection, std::string& error)
{
    auto form = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "GZL", "设置折旧工作量1");
    const FormField columns[] = {{"设备编号", "sbbh", "text", 0},       {"设备名称", "sbmc", "text", 0},
                                 {"预计总工作量", "yjgzl", "numeric", 2}, {"累计工作量", "ljgzl", "numeric", 2},
                                 {"原工作量", "ydygzl", "numeric", 2},    {"本月工作量", "dygzl", "numeric", 2}};
    const int count = static_cast<int>(std::size(columns));
    form->OnNewTable(2, count, 0, 0);
    for (int col = 0; col < count; ++col) {
        // Column 1 is the equipment name and gets two inches; the others get 450 units.
        form->SetColWidth(col, col == 1 ? 360 * 2 : 360 * 5 / 4);
        form->GetCell(0, col).SetText(columns[col].caption);
        form->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
        BindDemoCell(*form, 1, col, columns[col].field);
        StyleDemoCell(*form, 1, col, columns[col].kind, 0, columns[col].decimals);
    }
    for (int row = 0; row < 2; ++row)
        form->SetRowHeight(row, 360 / 3);
    // Rows count from 0 here but from 1 in the script, so this row 1 and getfloatrow(2) are the
    // same row.
    form->SetFloatTemplateRow(1, true);
    // The script is filed under "GZL", the ID given to the form above; the two have to stay equal.
    CTaskScript script;
    // The heading is logical row 1, the float template row 2.
    script.setAuditScript("GZL",
                          "var f = getfloatrow(2); for (var i = 1; i <= f.rowcount; i++) { f.row = i; "
                          "var left = f.yjgzl - f.ljgzl; "
                          "if (f.dygzl < 0) error(f.sbbh + '：本月工作量不能为负数'); "
                          "else if (left >= 0 && f.dygzl > left) error(f.sbbh + '：本月工作量超过剩余工作量'); }");
    // The script is a local object, which is enough because StoreDemoForm writes the book out
    // before it returns.
    return StoreDemoForm(connection, form.get(), &script, error);
}

// Lists the assets with a depreciation method for which no month has been posted. YJTYF is that
// count: statement 1 in statement_zj raises it by one, and statement 0 sets it back to 0, which
// brings an asset onto this list again.
bool StoreFirstChooserForm(mysqlpp::Connection* connection, std::string& error)
{
    auto form = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "XZ", "折旧选择设备");
    const struct {
        const char* caption;
        const char* field;
        int width;
    } columns[] = {{"选择", "xz", 360 / 2}, {"资产编号", "id", 360}, {"设备编号", "sbbh", 360},
                   {"设备名称", "sbmc", 360 * 2}};
    const int count = static_cast<int>(std::size(columns));
    form->OnNewTable(2, count, 0, 0);
    for (int col = 0; col < count; ++col) {
        form->SetColWidth(col, columns[col].width);
        form->GetCell(0, col).SetText(columns[col].caption);
        form->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
        BindDemoCell(*form, 1, col, columns[col].field);
        StyleDemoCell(*form, 1, col, "text", col == 0 ? 1 : 0);
    }
    form->SetFloatTemplateRow(1, true);
    Properties settings;
    // sbid means two things: in equip_zj it is the number that equip_main calls id, in equip_main
    // it is the code such as SB0001. Hence the join on m.id = z.sbid, with the number returned as
    // id and the code as sbbh.
    settings.SetString("Sql",
                       "select z.sbid as id, m.sbid as sbbh, m.sbmc from equip_zj z join equip_main m on m.id = z.sbid");
    // FDZJFS is a text, so it is compared with '0' as text; a null method fails the test as well.
    settings.SetString("Condition", "z.YJTYF = 0 and z.FDZJFS > '0'");
    // The same test as the condition, without the join and the alias. Change both together, or the
    // count and the list disagree.
    settings.SetString("zhejiu.count", "select count(*) from equip_zj where YJTYF = 0 and FDZJFS > '0'");
    form->SetProperties(settings);
    return StoreDemoForm(connection, form.get(), nullptr, error);
}

// A pick list of the month's depreciation records: 选择, the key "id",
// 设备编号, 设备名称, 本月折旧额.
bool StoreRecordList(mysqlpp::Connection* connection, const char* name, const char* key, const char* condition,
                     const char* count, const char* save, std::string& error)
{
    // The three record lists share this layout and differ in the name, the key column, the
    // condition, the count and the statement that saves the ticks.
    auto form = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "JL", name);
    const struct {
        const char* caption;
        const char* field;
        int width;
    } columns[] = {{"选择", "xz", 360 / 2}, {"编号", "id", 360}, {"设备编号", "sbbh", 360},
                   {"设备名称", "sbmc", 360 * 2}, {"本月折旧额", "yzje", 360}};
    const int count_ = static_cast<int>(std::size(columns));
    form->OnNewTable(2, count_, 0, 0);
    for (int col = 0; col < count_; ++col) {
        form->SetColWidth(col, columns[col].width);
        form->GetCell(0, col).SetText(columns[col].caption);
        form->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
        BindDemoCell(*form, 1, col, columns[col].field);
        // Column 0 is the tick with input type 1, and column 4 the amount yzje with two decimals.
        StyleDemoCell(*form, 1, col, col == 4 ? "numeric" : "text", col == 0 ? 1 : 0, col == 4 ? 2 : 0);
    }
    form->SetFloatTemplateRow(1, true);
    Properties settings;
    // key decides what a ticked row stands for and must fit the save statement: j.sbid where that
    // one compares sbid, j.id where it compares the record's own id.
    settings.SetString("Sql", (std::string("select ") + key +
                               " as id, m.sbid as sbbh, m.sbmc, j.yzje from equip_zjjl j join equip_main m on m.id = j.sbid")
                                  .c_str());
    settings.SetString("Condition", condition);
    // An empty count leaves the property out instead of storing an empty query.
    if (*count)
        settings.SetString("Account.count", count);
    settings.SetString("SqlSave", save);
    form->SetProperties(settings);
    return StoreDemoForm(connection, form.get(), nullptr, error);
}

}  // namespace

// Has to run after equip_main and producefomula exist, as the statements alter the first and copy
// a row within the second. The run's query stored here, statement 4, takes assets whose ljzj is
// below the part of yz that may be written off: with yz 2800 and CZL 5 the limit is 2800 * 95 /
// 100 = 2660.
void CreateFinanceTables(mysqlpp::Connection* connection)
{
    // Each array entry goes out as a query of its own. The semicolons inside some entries are part
    // of quoted texts, the formulas and the run's statements, and do not separate statements here.
    for (const char* sql : kFinanceTables)
        connection->query(sql).exec();
}

// 撤销折旧 takes back what statement 1 posted. A posting of 95 moved LJZJ from 1500 to 1595, JZ from
// 4500 to 4405 and YJTYF from 15 to 16; the undo reverses each and puts ZjYF back to the month
// kept in qzjyf. The record is not deleted but marked cx = 1, and the test j.cx = 0 keeps it from
// being subtracted twice. A change to statement 1 needs its counterpart here.
bool StoreFinanceForms(mysqlpp::Connection* connection, std::string& error)
{
    // dz decides the order of work: 资产对帐 sets it to 1, which takes the record off the undo list,
    // and 撤销对帐 sets it back to 0, after which the posting can be undone again. 资产对帐 goes by asset
    // number and so also needs ${date} to stay within one month; the other two go by the record's
    // own id. The chain stops at the first form that fails, and those already stored remain.
    return StoreDepreciationForm(connection, error) && StoreWorkloadForm(connection, error) &&
           StoreFirstChooserForm(connection, error) &&
           StoreRecordList(connection, "资产对帐", "j.sbid", "j.zjyf = '${startdate}' and j.cx = 0 and j.dz = 0",
                           "select count(*) from equip_zjjl where zjyf = '${startdate}' and cx = 0 and dz = 0",
                           "update equip_zjjl set dz = 1 where zjyf = '${date}' and cx = 0 and dz = 0 and sbid in (${id})",
                           error) &&
           StoreRecordList(connection, "撤销折旧", "j.id", "j.zjyf = '${startdate}' and j.cx = 0 and j.dz = 0", "",
                           "update equip_zjjl j join equip_zj z on z.sbid = j.sbid join equip_main m on m.id = "
                           "j.sbid set z.LJZJ = z.LJZJ - j.yzje, z.JZ = z.JZ + j.yzje, z.YJTYF = z.YJTYF - 1, "
                           "z.ZjYF = j.qzjyf, z.LJGZL = z.LJGZL - j.dygzl, m.ljzj = m.ljzj - j.yzje, j.cx = 1 "
                           "where j.cx = 0 and j.id in (${id})",
                           error) &&
           StoreRecordList(connection, "撤销对帐", "j.id", "j.zjyf = '${startdate}' and j.dz = 1 and j.cx = 0", "",
                           "update equip_zjjl set dz = 0 where dz = 1 and id in (${id})", error);
}

}  // namespace AssetDemo
