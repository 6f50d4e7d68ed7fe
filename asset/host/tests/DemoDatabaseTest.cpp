// The demo maker: what it makes, the private files, and a second run that
// completes without making copies.

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "DemoHome.h"
#include "asset/common/InputScript.h"
#include "common/config/Config.h"

namespace {

using AssetHostTest::DemoTest;

// Checks what the demo maker leaves behind: rows in the database, files in the program folder and
// their permissions. The base fixture has already made the demo when a test body starts, so the
// first test reads that result and then runs the maker a second time to compare. Database facts
// are fetched as single strings, file facts directly from the home folder. The mode helper gives 0
// for a file it cannot stat, so a missing file fails the comparison with 0600.
unsigned Mode(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

class DemoDatabaseTest : public DemoTest {
protected:
    // Gives one "table count" string per table, in the order of the list, so a difference names
    // its table. The two spellings query_template and QUERY_TEMPLATE are asked for separately,
    // since table names can be case-sensitive on the server.
    std::vector<std::string> Counts()
    {
        std::vector<std::string> counts;
        for (const char* table : {"danwei", "equip_main", "user", "user_group", "closeaccount", "Table_TEMPLATE",
                                  "dic_sblb", "dic_syzk", "allcodedesc", "unit_sel", "equip_pd", "weisheng_gb",
                                  "jm_sbmc", "producefomula", "query_setting", "query_template", "QUERY_TEMPLATE",
                                  "equip_zj", "equip_zjjl", "dic_zjfs", "calc_zj", "statement_zj", "equip_bf"})
            counts.push_back(std::string(table) + " " + Scalar(std::string("select count(*) from ") + table));
        return counts;
    }
};

// The second run has to find everything in place: same row counts, same password, and newPassword
// false.
TEST_F(DemoDatabaseTest, MakesTheDemoOnceAndASecondRunAddsNothing)
{
    // Compared as a whole vector, so an added table needs its entry here at the same position as
    // in Counts().
    const std::vector<std::string> expected = {"danwei 5",       "equip_main 3", "user 1",     "user_group 1",
                                               "closeaccount 1", "Table_TEMPLATE 16", "dic_sblb 5", "dic_syzk 4",
                                               "allcodedesc 2", "unit_sel 1",   "equip_pd 3",   "weisheng_gb 2",
                                               "jm_sbmc 5",     "producefomula 2", "query_setting 1",
                                               "query_template 3", "QUERY_TEMPLATE 3", "equip_zj 3",
                                               "equip_zjjl 0", "dic_zjfs 2", "calc_zj 2", "statement_zj 4",
                                               "equip_bf 1"};
    EXPECT_EQ(Counts(), expected);
    EXPECT_TRUE(result.newPassword);
    EXPECT_EQ(result.password.size(), 16u);
    EXPECT_EQ(Scalar("select purview from user_group where name = '设备管理'"), "2,1,21,1,22,1");
    EXPECT_EQ(Scalar("select name from danwei where id = 2"), "设备处");
    // group_concat would list further names after a comma, so this also proves that only one unit
    // has istop = 1.
    EXPECT_EQ(Scalar("select group_concat(name) from danwei where istop = 1"), "总院");
    EXPECT_EQ(Scalar("select CodeMean from dic_sblb where code = '010101'"), "台式计算机");
    EXPECT_EQ(Scalar("select CATALOG from closeaccount"), "0");
    EXPECT_EQ(Scalar("select concat(dm, mc) from unit_sel"), "11演示省卫生厅");
    EXPECT_EQ(Scalar("select ids from query_setting where type = '0'"), "1,2,3");
    // Scalar() returns just the first field of the first row. Folding the rows into one string,
    // ordered by id, lets a single call check the whole table.
    EXPECT_EQ(Scalar("select group_concat(concat_ws(' ', id, name, condname) order by id) from query_template"),
              "1 设备清单 设备查询,2 已提足折旧设备 设备查询,3 设备主表 设备查询");
    EXPECT_EQ(Scalar("select group_concat(concat_ws(' ', id, name, type, definition) order by id) from query_param"),
              "1 sblb 4 设备类别,2 syzk 6 1|2|3|4,3 minyz 3 0");
    EXPECT_EQ(Scalar("select group_concat(concat_ws(' ', sbid, id) order by id) from equip_main"),
              "SB0001 1,SB0002 2,SB0003 3");
    EXPECT_EQ(Scalar("select concat_ws(' ', sbid, fjmc, sl) from equip_fj"), "2 探头 2");
    // The row is looked up by the server's current date, because the demo dates it on the day it
    // is made.
    EXPECT_EQ(Scalar("select sbid from equip_bf where bfrq = curdate()"), "SB0003");
    EXPECT_EQ(Scalar("select group_concat(concat_ws(' ', ID, sbid, dwid, pd) order by ID) from equip_pd"),
              "1 SB0001 2 1,2 SB0002 5 0,3 SB0003 3 0");
    // Ordered by seq_in_index, so the order of the key's columns counts as well: "subKey,type"
    // would fail.
    EXPECT_EQ(Scalar("select group_concat(column_name order by seq_in_index) from information_schema.statistics "
                     "where table_schema = database() and table_name = 'db_count' and index_name = 'PRIMARY'"),
              "type,subKey");

    // Copied first, because MakeDemo() writes into the same result and would otherwise be compared
    // with itself.
    const std::string password = result.password;
    MakeDemo();
    EXPECT_EQ(Counts(), expected);
    EXPECT_FALSE(result.newPassword);
    EXPECT_EQ(result.password, password);
    EXPECT_EQ(ZkTest::ReadFile(home / "demo-password.txt"), password + "\n");
}

// Two passwords are involved: the demo user's, kept in demo-password.txt, and the database
// account's, kept in a changed form in config.properties.
TEST_F(DemoDatabaseTest, KeepsPasswordsPrivateAndScrambled)
{
    // Owner may read and write, group and others nothing; a file left at 0644 fails here.
    EXPECT_EQ(Mode(home / "config.properties"), 0600u);
    EXPECT_EQ(Mode(home / "demo-password.txt"), 0600u);
    EXPECT_EQ(Mode(home / "secrets.properties"), 0600u);
    Config config;
    config.Attach((home / "config.properties").c_str());
    EXPECT_EQ(config.GetString("database", ""), names.database);
    EXPECT_EQ(config.GetString("user", ""), names.account);
    const std::string stored = config.GetString("password", "");
    EXPECT_FALSE(stored.empty());
    // PlainPassword turns the stored text back into the 8 characters of the account's password.
    // That the two differ shows that the file does not hold the plain text.
    EXPECT_EQ(MysqlppConnectionManager::PlainPassword(stored).size(), 8u);
    EXPECT_NE(MysqlppConnectionManager::PlainPassword(stored), stored);

    Config category;
    category.Attach((home / "config/equip.properties").c_str());
    EXPECT_EQ(category.GetString("moduleName", ""), "equip");
    EXPECT_EQ(category.GetString("CatalogTree", ""), "catalog.xml");
    EXPECT_EQ(category.GetString("MainTable", ""), "equip_main");
    // Only looks for the encoding's name somewhere in the raw text; the file is not parsed.
    EXPECT_NE(ZkTest::ReadFile(home / "catalog.xml").find("gb2312"), std::string::npos);

    // This year's report of the top unit for the upload package.
    char year[8];
    // The report's name carries the current local year, so it is built at run time: in 2024 the
    // file is report/report2024-01-总院.xml. Four digits and the terminating zero fit the buffer of
    // 8.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    (void)std::strftime(year, sizeof year, "%Y", &local);
    EXPECT_TRUE(std::filesystem::exists(home / (std::string("report/report") + year + "-01-总院.xml")));

    // The input form's script set reads back whole from the file written.
    CInputScript scripts;
    // Scripts are looked up by "T1." and the field's name. The default is compared whole, while
    // the edit and audit scripts are only searched for a characteristic part.
    ASSERT_TRUE(scripts.loadXml((home / AssetDemo::kInputScriptFile).c_str()));
    EXPECT_EQ(scripts.getDefaultValueScript("T1.equip_main_syzk"), "equip_main_syzk = '1';");
    EXPECT_NE(scripts.getEditValueScript("T1.equip_main_ljzj").find("jz = "), std::string::npos);
    EXPECT_NE(scripts.getAuditScript("T1.equip_main_ljzj").find("原值不能小于累计折旧"), std::string::npos);
}

}  // namespace
