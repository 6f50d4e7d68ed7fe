/*
 * Builds small print tables in code, turns them into book XML and stores or reads them as rows of
 * `printreport`. A test makes a table with MakeTable, marks its field cells with Bind and gives it
 * statements with SetProperty; the table then goes to a model directly, or through BookXml, Base64
 * and StoreTemplate into the database. The fixture's tables exist once its SetUp has run, so the
 * storing helpers belong in test bodies or later set-up. TempFolder stands apart from the database
 * and works through the process environment.
 */
#pragma once

// The database of the print template tests: `equip_main` with three
// records, `equip_fj` with two attachments of asset 1, `printreport`, and
// templates built in code, written by the print designer's writer and
// stored as Base64.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "asset/commonlib/tests/StatementCountTest.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Base64.h"
#include "print/PrintBookXml.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace PrintTemplateTest {

// Switches ATTR_STORE off in each cell, so that only the cells given to Bind afterwards are stored
// ones. The id serves for both text arguments of the table.
inline std::unique_ptr<CTable> MakeTable(const char* id, int rows, int cols)
{
    // Each call makes a new style manager. A second table for the same book has to be constructed
    // with the first one's GetStyleManager() instead, as tables of one book share their styles.
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id, id);
    table->OnNewTable(rows, cols, 0, 0);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col)
            table->GetCell(row, col).SetAttribute(CCell::ATTR_STORE, false);
    }
    return table;
}

// A stored cell bound to the field, showing `text` as designed.
inline void Bind(CTable& table, int row, int col, const char* field, const char* text = "")
{
    CCell& cell = table.GetCell(row, col);
    cell.SetName(field);
    cell.SetText(text);
    cell.SetAttribute(CCell::ATTR_STORE, true);
}

inline void SetProperty(CTable& table, const char* key, const std::string& value)
{
    // Works on a copy of the present properties, so keys set earlier go back in together with the
    // new one.
    Properties settings(*table.GetProperties());
    settings.SetString(key, value.c_str());
    table.SetProperties(settings);
}

inline std::string BookXml(const std::vector<CTable*>& tables)
{
    Pelandro::CXMLTablesWriter writer;
    Properties none;
    writer.Init(tables, &none, nullptr, nullptr);
    std::ostringstream out;
    // A failed write gives an empty string, which a caller can test for before storing it.
    return writer.WriteXML(&out) ? out.str() : std::string();
}

// The temporary folder of a test: TMPDIR names a folder of its own while
// it lives, so a test can tell that nothing was left there.
struct TempFolder {
    // Declared first: it is created before the constructor body points TMPDIR at it and destroyed
    // after the destructor body has put TMPDIR back.
    ZkTest::TempDir folder;
    std::string previous;
    // Tells a TMPDIR that was unset from one that was set but empty; `previous` is empty in both
    // cases.
    bool had = false;
    TempFolder()
    {
        // The value is copied into a string at once, because setenv may make the pointer from
        // getenv invalid.
        if (const char* old = std::getenv("TMPDIR")) {
            had = true;
            previous = old;
        }
        ::setenv("TMPDIR", folder.path.c_str(), 1);
    }
    ~TempFolder()
    {
        if (had)
            ::setenv("TMPDIR", previous.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    std::size_t Files() const
    {
        // Counts the direct entries only; a subfolder counts as one, whatever it holds.
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            (void)entry;
            ++count;
        }
        return count;
    }
};

class PrintDbTest : public TessilonDbTest::StatementCountTest {
protected:
    void SetUp() override
    {
        // Must come first: the statements below need what the base fixture sets up.
        StatementCountTest::SetUp();
        Run("create table equip_main (id int, sbid varchar(20) primary key, sbmc varchar(100), "
            "yz decimal(14,2), gzrq varchar(10)) engine=InnoDB");
        // gzrq is text, so the zero date is kept as it stands; the records give a real date, a
        // zero date and a null.
        Run("insert into equip_main values (1, 'SB0001', '台式计算机', 6000.00, '2022-03-01'), "
            "(2, 'SB0002', '彩色超声诊断仪', 380000.00, '0000-00-00'), (3, 'SB0003', '激光打印机', 2800.00, null)");
        Run("create table equip_fj (id int primary key, sbid int, fjmc varchar(100), sl int) engine=InnoDB");
        // The sbid here is a number that matches equip_main.id, not its textual sbid: the value 1
        // means the asset SB0001.
        Run("insert into equip_fj values (1, 1, '键盘', 1), (2, 1, '鼠标', 2), (3, 2, '探头', 2)");
        Run("create table allcodedesc (id varchar(10) primary key, tablename varchar(64), name varchar(50), "
            "length varchar(10), remark varchar(50), levels text, leaf varchar(10))");
        // The index covers 700 characters, at up to four bytes each 2800 bytes, within InnoDB's
        // limit of 3072; the full 1100 could need 4400. It is not unique, so a name can be stored
        // twice.
        Run("create table printreport (name varchar(1100), template longtext, tabletype int, "
            "dbname varchar(100), key (name(700))) engine=InnoDB");
    }

    void StoreTemplate(const std::string& name, const std::string& text, const char* type = "0",
                       const char* dbname = "equip_main")
    {
        mysqlpp::Query query = Connection()->query();
        // The type is written without quotes, so it has to be the text of a number.
        query << "insert into printreport values (" << mysqlpp::quote << name << ", " << mysqlpp::quote << text
              << ", " << type << ", " << mysqlpp::quote << std::string(dbname) << ")";
        // A refused insert fails the test but returns from this helper only; the test body goes
        // on.
        ASSERT_NO_THROW(query.exec());
    }
    void StoreTables(const std::string& name, const std::vector<CTable*>& tables, const char* type = "0")
    {
        StoreTemplate(name, Base64::Encode(BookXml(tables)), type);
    }
    std::string StoredTemplate(const std::string& name)
    {
        mysqlpp::Query query = Connection()->query();
        query << "select template from printreport where name = " << mysqlpp::quote << name;
        mysqlpp::StoreQueryResult rows = query.store();
        return rows.num_rows() ? std::string(rows[0][0].data(), rows[0][0].length()) : "<none>";
    }

    // A fixed card: a title, a caption row and the template row of sbid,
    // sbmc, yz and gzrq, then a footer.
    static std::unique_ptr<CTable> FixedCard()
    {
        auto table = MakeTable("P1", 4, 4);
        table->GetCell(0, 0).SetText("设备卡片");
        table->GetCell(1, 0).SetText("编号");
        Bind(*table, 2, 0, "sbid", "编号?");
        Bind(*table, 2, 1, "sbmc");
        Bind(*table, 2, 2, "yz");
        Bind(*table, 2, 3, "gzrq", "无日期");
        table->SetFloatTemplateRow(2, true);
        table->GetCell(3, 0).SetText("页脚");
        // The statement is kept under `print`, whereas the float tables of the model tests keep
        // theirs under `InitValue`.
        SetProperty(*table, "print", "select sbid, sbmc, yz, gzrq from equip_main");
        return table;
    }
};

}  // namespace PrintTemplateTest
