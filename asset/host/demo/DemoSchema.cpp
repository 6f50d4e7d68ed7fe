/*
 * Builds the demo database over the caller's connection: CreateTables makes the tables, and
 * FillRows, which has to come after it, puts in units, dictionary descriptions, equipment and
 * dictionary codes. The statements are written so that a second run leaves existing tables and
 * rows as they are. Plain rows go in as SQL through Exec; the codes go through the dictionary
 * objects, which are loaded from the same connection once their descriptions are there.
 */
#include "asset/host/demo/DemoParts.h"

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/DictionFactoryMysqlpp.h"
#include "asset/commonlib/database/DictionMysqlpp.h"

namespace AssetDemo {

namespace {

// The statements run in this order: dic_syzk takes its columns from dic_sblb and so has to follow
// it.
const char* const kTables[] = {
    "create table if not exists user (groupid int, name varchar(50) character set gbk, password varchar(32))",
    "create table if not exists user_group (id int auto_increment primary key, "
    "name varchar(50) character set gbk, purview varchar(4000))",
    "create table if not exists closeaccount (id int auto_increment primary key, START varchar(10), TYPE int, "
    "STATUS int, CATALOG int)",
    "create table if not exists danwei (id int primary key, bm varchar(20) character set gbk, "
    "name varchar(50) character set gbk, xz varchar(4), sjid int, bjbm varchar(20), istop int, "
    "parentCODE varchar(20))",
    "create table if not exists allcodedesc (id varchar(10) primary key, tablename varchar(64), "
    "name varchar(50) character set gbk, length varchar(10), remark varchar(50), levels text, leaf varchar(10))",
    "create table if not exists dic_sblb (code varchar(40) character set gbk primary key, "
    "CodeMean varchar(100) character set gbk, IsCustom int, SYSTEMCODE varchar(40), `show` int)",
    "create table if not exists dic_syzk like dic_sblb",
    "create table if not exists equip_main (sbid varchar(20) primary key, sbmc varchar(100) character set gbk, "
    "sblb varchar(20), dwid int, yz decimal(14,2), ljzj decimal(14,2), gzrq varchar(10), syzk varchar(4))",
    "create table if not exists Table_TEMPLATE (Name varchar(1100) character set gbk primary key, Templ longtext)",
    "create table if not exists QUERY_TEMPLATE (ID int primary key, TEMPLATE longtext)",
    "create table if not exists db_count (type varchar(50), subKey varchar(50), ID int, "
    "primary key (type, subKey))",
};

const char kUnits[] =
    "insert ignore into danwei (id, bm, name, xz, istop) values "
    "(1, '0100000000', '总院', '1', 0), (2, '0101000000', '设备处', '1', 0), "
    "(3, '0102000000', '财务处', '1', 0), (4, '0200000000', '分院', '1', 0), "
    "(5, '0201000000', '检验科', '1', 0)";

// 总院 heads the line when no unit does: the upload package is its.
const char kTopUnit[] =
    "update danwei set istop = 1 where id = 1 and "
    "(select n from (select count(*) as n from danwei where istop = 1) as marked) = 0";

// The names here are the ones FillRows passes to SaveCodes, so a change has to be made in both
// places. The levels 2,4,6 agree with the code lengths in kKinds: 01, 0101, 010101.
const char kDictionaries[] =
    "insert ignore into allcodedesc (id, tablename, name, length, remark, levels, leaf) values "
    "('1', 'dic_sblb', '设备类别', '6', '', '2,4,6', '1'), ('2', 'dic_syzk', '使用状况', '1', '', '', '0')";

// Each row refers to the other demo data by value: dwid to an id in kUnits, sblb to a code in
// kKinds, syzk to one in kStates. SB0001, for example, belongs to unit 2 and has state 1.
const char kEquipment[] =
    "insert ignore into equip_main (sbid, sbmc, sblb, dwid, yz, ljzj, gzrq, syzk) values "
    "('SB0001', '台式计算机', '010101', 2, 6000.00, 1500.00, '2022-03-01', '1'), "
    "('SB0002', '彩色超声诊断仪', '0201', 5, 380000.00, 76000.00, '2021-07-15', '1'), "
    "('SB0003', '激光打印机', '0101', 3, 2800.00, 2800.00, '2018-11-20', '2')";

struct Code {
    const char* code;
    const char* meaning;
};

const Code kKinds[] = {{"01", "通用设备"},   {"0101", "计算机设备"}, {"010101", "台式计算机"},
                       {"02", "专用设备"},   {"0201", "医疗设备"}};
const Code kStates[] = {{"1", "在用"}, {"2", "闲置"}, {"3", "待修"}, {"4", "报废"}};

void Exec(mysqlpp::Connection* connection, const char* sql)
{
    mysqlpp::Query query = connection->query(sql);
    query.exec();
}

// N is taken from the array, so the loop covers the whole table. A dictionary that is missing and
// one of another class both end in the exception, since the cast gives null for either.
template <std::size_t N>
void SaveCodes(DictionFactoryMysqlpp& dictions, const char* name, const Code (&codes)[N])
{
    auto* diction = dynamic_cast<DictionMysqlpp*>(dictions.GetDiction(name));
    if (!diction)
        throw mysqlpp::BadQuery(std::string("no dictionary ") + name);
    for (const Code& code : codes) {
        // A code that already has a name keeps it; an empty name counts as absent.
        if (diction->GetItemName(code.code).empty())
            diction->AddDictItem(code.code, code.meaning);
        diction->SaveCode(code.code);
    }
}

}  // namespace

void CreateTables(mysqlpp::Connection* connection)
{
    for (const char* sql : kTables)
        Exec(connection, sql);
}

void FillRows(mysqlpp::Connection* connection)
{
    Exec(connection, kUnits);
    // Needs the row with id 1 from kUnits. The count is wrapped in a derived table because MySQL
    // refuses an update that selects directly from its own target.
    Exec(connection, kTopUnit);
    Exec(connection, kDictionaries);
    Exec(connection, kEquipment);
    DictionFactoryMysqlpp dictions;
    // Loaded after kDictionaries has run, so that both descriptions are there to be found by name.
    dictions.LoadAllDictionary(connection);
    SaveCodes(dictions, "设备类别", kKinds);
    SaveCodes(dictions, "使用状况", kStates);
}

}  // namespace AssetDemo
