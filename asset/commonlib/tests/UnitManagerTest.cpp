/*
 * Checks MysqlUnitManager, which presents the rows of table danwei as a tree derived from their
 * codes. The fixture builds the table with four rows and gives its connection to a manager with an
 * empty cache; tests without the fixture use a manager that has no connection. The running count
 * of SELECTs tells an answer out of the cache from one read from the table, so a test notes the
 * count before the calls it measures. Clear() empties the cache where a fresh read has to be
 * forced.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "StatementCountTest.h"
#include "asset/commonlib/database/MysqlUnitManager.h"

namespace {

using UnitIds = std::vector<int>;
using UnitCodeList = std::vector<std::string>;

// 总院 (1) over 设备处 (2) over 维修组 (3); 分院 (4) under the code
// "1000000000", which has no row.
class UnitManagerTest : public TessilonDbTest::StatementCountTest {
protected:
    // The base class goes first because Run() and Connection() come from it. A fatal assertion
    // inside it ends only that function, so HasFatalFailure() has to be asked here, or the
    // statements below could run without a usable connection.
    void SetUp() override
    {
        TessilonDbTest::StatementCountTest::SetUp();
        if (HasFatalFailure())
            return;
        Run("create table danwei (id int primary key, bm varchar(20) character set gbk, "
            "name varchar(50) character set gbk, xz varchar(4), sjid int, bjbm varchar(20), istop int, "
            "parentCODE varchar(20)) engine=InnoDB");
        // The tree has to come from bm: sjid, bjbm and parentCODE stay null in each row the tests
        // insert, so no parent can be read from them.
        Run("insert into danwei (id, bm, name, xz) values (1, '0100000000', '总院', '3'), "
            "(2, '0101000000', '设备处', '3'), (3, '0101020000', '维修组', '0'), (4, '1010000000', '分院', '1')");
        units.SetConnection(Connection());
    }

    MysqlUnitManager units;
};

TEST(UnitCodes, AncestorListsRunFromTheCodeToItsTopLevel)
{
    struct Case {
        const char* code;
        UnitCodeList list;
    };
    // Trailing zeros are trimmed, the rest is rounded up to an even length, and two characters go
    // at each step. So 0102030000 leaves 010203 and gives lengths 6, 4 and 2, each padded to ten;
    // 1010000000 leaves 101, rounded to 1010, then 10. Ancestors are listed without asking whether
    // they have rows.
    const Case cases[] = {
        {"0102030000", {"0102030000", "0102000000", "0100000000"}},
        {"1010000000", {"1010000000", "1000000000"}},  // "101" counts as four characters
        {"0100000000", {"0100000000"}},
        {"0000000000", {"0000000000"}},
        {"", {""}},
        {"010203", {"0102030000", "0102000000", "0100000000"}},  // short codes are padded
        {"0102030405", {"0102030405", "0102030400", "0102030000", "0102000000", "0100000000"}},
        {"010203040506", {"010203040506", "0102030405", "0102030400", "0102030000", "0102000000",
                          "0100000000"}},  // a longer code keeps its length
    };
    MysqlUnitManager units;
    for (const Case& c : cases)
        EXPECT_EQ(units.GetParentItems(c.code), c.list) << c.code;
}

TEST(UnitCodes, WithoutConnectionNothingIsFound)
{
    MysqlUnitManager units;
    // The leftover value shows what becomes of the output list: GetRootUnits() empties it, while
    // GetChildren() below leaves it alone for a unit it does not know.
    UnitIds ids = {7};
    units.GetRootUnits(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(units.GetUnitName(0), "库存");
    EXPECT_EQ(units.GetUnitName(1), "");
    EXPECT_EQ(units.GetIDFromCode("0100000000"), 0);
    EXPECT_EQ(units.GetCodeByID(1), "");
    EXPECT_EQ(units.IsUnitExisted(1), 0);
    EXPECT_EQ(units.GetUnitCount(), 0);
    ids = {7};
    units.GetChildren(1, ids);
    EXPECT_EQ(ids, UnitIds({7}));
    EXPECT_EQ(units.DeleteUnit("0100000000"), 1);
}

TEST_F(UnitManagerTest, LoadsOneLevelAtATime)
{
    long before = Selects();
    EXPECT_EQ(units.GetUnitName(0), "库存");
    // Unit 3 has this code in the table, but GetUnitAttrib() looks only at loaded units, so null
    // can also mean that the unit is not loaded yet.
    EXPECT_EQ(units.GetUnitAttrib("0101020000"), nullptr);
    EXPECT_EQ(Selects() - before, 0);

    UnitIds ids;
    units.GetRootUnits(ids);
    EXPECT_EQ(ids, UnitIds({1}));
    EXPECT_EQ(Selects() - before, 1);
    ASSERT_NE(units.GetUnitAttrib("0100000000"), nullptr);
    EXPECT_STREQ(units.GetUnitAttrib("0100000000"), "3");
    EXPECT_EQ(units.GetUnitName(1), "总院");

    units.GetChildren(1, ids);
    EXPECT_EQ(ids, UnitIds({2}));
    units.GetChildren(2, ids);
    EXPECT_EQ(ids, UnitIds({3}));
    EXPECT_EQ(Selects() - before, 3);
    units.GetChildren(1, ids);  // loaded once
    EXPECT_EQ(ids, UnitIds({2}));
    EXPECT_EQ(Selects() - before, 3);

    EXPECT_EQ(units.GetParentUnit(3), 2);
    EXPECT_EQ(units.GetParentUnit(2), 1);
    EXPECT_EQ(units.GetParentUnit(1), 0);
    EXPECT_EQ(units.GetParentItems("0101020000"), UnitCodeList({"0101020000", "0101000000", "0100000000"}));
    EXPECT_EQ(units.GetIDFromCode("0101000000"), 2);
    EXPECT_EQ(units.GetCodeByID(3), "0101020000");
    EXPECT_EQ(Selects() - before, 3);

    // Not cached: asked again, read again.
    EXPECT_EQ(units.GetIDFromCode("1010000000"), 4);
    EXPECT_EQ(units.GetIDFromCode("1010000000"), 4);
    EXPECT_EQ(units.GetCodeByID(99), "");
    // 3 so far, one for each of the two lookups of the same code, and one for the missing id 99.
    EXPECT_EQ(Selects() - before, 6);

    // Outside text is a value, never part of the statement.
    EXPECT_EQ(units.GetIDFromCode("01' or '1'='1"), 0);
    // The backslash is for escaping that merely doubles quotes: it would swallow the first quote
    // of the pair, the second would end the literal, and "or 1=1" would match rows.
    EXPECT_EQ(units.GetIDFromCode("\\' or 1=1 -- "), 0);

    units.Clear();
    before = Selects();
    EXPECT_EQ(units.IsUnitExisted(3), 1);
    EXPECT_EQ(Selects() - before, 1);
    EXPECT_EQ(units.IsUnitExisted(3), 1);
    EXPECT_EQ(units.IsUnitExisted(99), 0);
    EXPECT_EQ(Selects() - before, 2);
}

// The children of a unit as its own statement selects them, in code order.
UnitIds ChildrenReadAlone(mysqlpp::Connection* connection, const std::string& code, std::vector<std::string>& names)
{
    // For 0302010000 the last character other than zero is at index 5, so 6 are significant; 101
    // has three and rounds up to level 4. With zeros alone, npos + 1 wraps to 0 and the prefix is
    // empty.
    const std::size_t significant = code.find_last_not_of('0') + 1;
    const std::size_t level = significant + significant % 2;
    const std::string length = "char_length(trim(TRAILING '0' from bm))";
    mysqlpp::Query query = connection->query();
    // For 0300000000 the level is 2: codes starting with 03 whose trimmed length is 3 or 4. That
    // takes 0301000000 (0301), leaves out the unit itself (length 2) and leaves grandchildren such
    // as 0302010000 (length 6) to their own parent.
    query << "select id, name from danwei where left(bm, " << level << ") = " << mysqlpp::quote
          << code.substr(0, level) << " and " << length << " > " << level << " and " << length
          << " <= " << level + 2 << " order by bm";
    UnitIds ids;
    for (const mysqlpp::Row& row : query.store()) {
        ids.push_back(int(row[0]));
        names.emplace_back(row[1].data(), row[1].length());
    }
    return ids;
}

TEST_F(UnitManagerTest, OpeningEveryLevelGivesWhatEachUnitsOwnReadGives)
{
    // Top levels with differing numbers of children, units without
    // children beside units with them, and a branch down to the last level.
    std::string rows;
    int id = 100;
    const auto add = [&](const std::string& code) {
        rows += (rows.empty() ? "(" : ", (") + std::to_string(++id) + ", '" + code + "', '单位" +
                std::to_string(id) + "', '0')";
    };
    // Top level n gets n children, and child k gets k - 1 units below it: 4, 7 and 11 rows. With
    // the two deep codes that makes 24 new rows, 28 in the table, 27 of them reached from the top.
    for (int top = 2; top <= 4; ++top) {
        add("0" + std::to_string(top) + "00000000");
        for (int child = 1; child <= top; ++child) {
            const std::string head = "0" + std::to_string(top) + "0" + std::to_string(child);
            add(head + "000000");
            for (int leaf = 1; leaf < child; ++leaf)
                add(head + "0" + std::to_string(leaf) + "0000");
        }
    }
    add("0302010100");
    add("0302010101");
    Run("insert into danwei (id, bm, name, xz) values " + rows);

    UnitIds open;
    units.GetRootUnits(open);
    std::size_t reached = 0;
    while (!open.empty()) {
        const int unit = open.back();
        open.pop_back();
        ++reached;
        UnitIds ids;
        units.GetChildren(unit, ids);
        std::vector<std::string> names;
        EXPECT_EQ(ids, ChildrenReadAlone(Connection(), units.GetCodeByID(unit), names)) << unit;
        // A failed EXPECT_EQ does not stop the test, so the loop is bounded by both lists;
        // otherwise names[i] could run past its end.
        for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i)
            EXPECT_EQ(units.GetUnitName(ids[i]), names[i]) << ids[i];
        open.insert(open.end(), ids.begin(), ids.end());
    }
    // Every unit but 分院, whose top-level code has no row.
    EXPECT_EQ(std::to_string(reached), Scalar("select count(*) - 1 from danwei"));

    // Alone, the walk reads the top level and each level below it once.
    units.Clear();
    // ChildrenReadAlone() sends SELECTs of its own, so the walk above could not be counted. The
    // codes run from two characters to ten, as in 0302010101: five levels, five SELECTs.
    const long before = Selects();
    units.GetAllUnits(open);
    EXPECT_EQ(open.size(), reached);
    EXPECT_EQ(Selects() - before, 5);
}

TEST_F(UnitManagerTest, UnknownUnitsAreNoErrors)
{
    UnitIds ids = {7, 8};
    units.GetChildren(99, ids);
    EXPECT_EQ(ids, UnitIds({7, 8}));
    EXPECT_EQ(units.GetUnitName(99), "");
    EXPECT_EQ(units.GetParentUnit(99), 0);
    EXPECT_EQ(units.GetUnitAttrib("9900000000"), nullptr);
}

TEST_F(UnitManagerTest, ParentSkipsAnAncestorWithoutRow)
{
    // Its nearest ancestor 0102000000 has no row, so the search goes one step higher and ends at
    // 0100000000, unit 1.
    Run("insert into danwei (id, bm, name, xz) values (6, '0102030000', '孤组', '0')");
    UnitIds ids;
    units.GetRootUnits(ids);
    EXPECT_EQ(units.GetParentUnit(6), 1);
    // Nor is it placed in the tree by being looked up.
    units.GetChildren(1, ids);
    EXPECT_EQ(ids, UnitIds({2}));
}

TEST_F(UnitManagerTest, ShortCodeLeavesAGapListedAsZero)
{
    // "01020" stands at the position "0102000000", which has no row.
    Run("insert into danwei (id, bm, name, xz) values (7, '01020', '短码', '0')");
    // 01020 trims to 0102, four characters, which makes it a child of unit 1, yet no unit has the
    // padded code. The place is kept with id 0, so a caller walking the list must expect a 0 that
    // is no child.
    UnitIds ids;
    units.GetRootUnits(ids);
    units.GetChildren(1, ids);
    EXPECT_EQ(ids, UnitIds({2, 0}));
    EXPECT_EQ(units.GetUnitName(7), "短码");
}

TEST_F(UnitManagerTest, DeepCodesAreNeverAskedForChildren)
{
    Run("insert into danwei (id, bm, name, xz) values (8, '0101020310', '深一', '0'), "
        "(9, '0101020301', '深二', '0')");
    // 0101020310 trims to nine characters and rounds up to ten, the same last level as 0101020301.
    // IsUnitExisted() loads the unit before the count is taken, so the 0 below belongs to
    // GetChildren() alone.
    for (int id : {8, 9}) {
        ASSERT_EQ(units.IsUnitExisted(id), 1);
        const long before = Selects();
        UnitIds ids = {5};
        units.GetChildren(id, ids);
        EXPECT_TRUE(ids.empty()) << id;
        EXPECT_EQ(Selects() - before, 0) << id;
    }
}

TEST_F(UnitManagerTest, WholeHierarchyCountsWhatTheTreeReaches)
{
    UnitIds ids;
    units.GetAllUnits(ids);
    // 分院 hangs under a top-level code without a row: no tree walk reaches it.
    EXPECT_EQ(ids, UnitIds({1, 2, 3}));
    EXPECT_EQ(units.GetUnitCount(), 3);
}

TEST_F(UnitManagerTest, RecodingKeepsTheUnitUnderItsParent)
{
    UnitIds ids;
    units.GetRootUnits(ids);
    units.GetChildren(1, ids);
    units.GetChildren(2, ids);
    // The levels are loaded first, so the change has to reach the cache too. The new code also
    // goes to the table, the new name does not: the row still reads 维修组 while GetUnitName() gives
    // 检修组.
    units.UpdateUnit("0101020000", "0101030000", "检修组", "0");
    units.GetChildren(2, ids);
    EXPECT_EQ(ids, UnitIds({3}));
    EXPECT_EQ(units.GetCodeByID(3), "0101030000");
    EXPECT_EQ(units.GetIDFromCode("0101030000"), 3);
    EXPECT_EQ(units.GetUnitName(3), "检修组");
    EXPECT_EQ(units.GetUnitAttrib("0101020000"), nullptr);
    EXPECT_EQ(Scalar("select concat(bm, ' ', name) from danwei where id = 3"), "0101030000 维修组");

    // Recoding a unit that has children moves them along.
    units.UpdateUnit("0101000000", "0102000000", "设备科", "3");
    units.GetChildren(1, ids);
    EXPECT_EQ(ids, UnitIds({2}));
    units.GetChildren(2, ids);
    EXPECT_EQ(ids, UnitIds({3}));

    // The same code renames in memory only.
    units.UpdateUnit("0100000000", "0100000000", "医院", "4");
    EXPECT_EQ(units.GetUnitName(1), "医院");
    EXPECT_STREQ(units.GetUnitAttrib("0100000000"), "4");
    EXPECT_EQ(Scalar("select name from danwei where id = 1"), "总院");
}

TEST_F(UnitManagerTest, AddAndDeleteKeepCacheAndTableInStep)
{
    UnitIds ids;
    units.GetRootUnits(ids);
    units.GetChildren(1, ids);
    units.GetChildren(2, ids);

    // The rows go in first, because AddUnit() gets just a code and brings the existing row into
    // the cache. The levels concerned are already loaded and would not be read again for them.
    Run("insert into danwei (id, bm, name, xz) values (10, '0102000000', '财务处', '3'), "
        "(11, '0200000000', '二院', '3')");
    EXPECT_EQ(units.AddUnit("0102000000"), 1);
    EXPECT_EQ(units.AddUnit("0200000000"), 1);
    units.GetChildren(1, ids);
    EXPECT_EQ(ids, UnitIds({2, 10}));
    units.GetRootUnits(ids);
    EXPECT_EQ(ids, UnitIds({1, 11}));
    EXPECT_EQ(units.GetUnitName(10), "财务处");

    // Deleting 设备处 leaves the row of 维修组 below it.
    EXPECT_EQ(units.DeleteUnit("0101000000"), 1);
    units.GetChildren(1, ids);
    EXPECT_EQ(ids, UnitIds({10}));
    EXPECT_EQ(Scalar("select group_concat(id order by id) from danwei"), "1,3,4,10,11");
    EXPECT_EQ(units.GetIDFromCode("0101000000"), 0);

    EXPECT_EQ(units.DeleteUnit("0200000000"), 1);
    units.GetRootUnits(ids);
    EXPECT_EQ(ids, UnitIds({1}));
}

TEST_F(UnitManagerTest, CodesWithQuotesAndTrailBytesAreValues)
{
    // "縗" is BF 5C in GBK: its trail byte is a backslash.
    const std::string codes[] = {"01'縗", "0\\1", "01\"x"};
    int id = 20;
    for (const std::string& code : codes) {
        // %1q and %2q make the library quote and escape the values, %0 takes the id as it is.
        // parse() has to come before execute(), since it finds these placeholders.
        mysqlpp::Query insert = Connection()->query("insert into danwei (id, bm, name, xz) values (%0, %1q, %2q, '0')");
        insert.parse();
        insert.execute(id, code, "名" + code);
        EXPECT_EQ(units.GetIDFromCode(code.c_str()), id) << code;
        EXPECT_EQ(units.AddUnit(code.c_str()), 1);
        EXPECT_EQ(units.GetUnitName(id), "名" + code);
        units.UpdateUnit(code, code + "9", "改", "1");
        EXPECT_EQ(units.GetIDFromCode((code + "9").c_str()), id);
        // The cache already knows the new code; emptied, it lets the next lookup show that the row
        // itself was changed.
        units.Clear();
        EXPECT_EQ(units.GetIDFromCode((code + "9").c_str()), id) << "the table was recoded";
        EXPECT_EQ(units.DeleteUnit((code + "9").c_str()), 1);
        EXPECT_EQ(Scalar("select count(*) from danwei where id = " + std::to_string(id)), "0");
        ++id;
    }
    EXPECT_EQ(Scalar("select count(*) from danwei"), "4");
}

TEST_F(UnitManagerTest, AUnitCodedAllZerosReadsTheTopLevel)
{
    // Its level prefix is empty, so opening it selects the codes of one
    // significant level: they are cached (as top-level units), none of
    // them listed under it.
    Run("insert into danwei (id, bm, name, xz) values (9, '0000000000', '全部', '0')");
    UnitIds ids = {7};
    units.GetChildren(9, ids);
    EXPECT_TRUE(ids.empty());
    // Unit 1 trims to 01, two characters, so it came in with the read for unit 9 and its code
    // costs no SELECT now.
    const long before = Selects();
    EXPECT_EQ(units.GetCodeByID(1), "0100000000");
    EXPECT_EQ(Selects() - before, 0);
}

TEST_F(UnitManagerTest, CodesCountCharactersNotBytes)
{
    // "中" is one character of three UTF-8 bytes (two in the GBK column):
    // "中1" is a top-level code of its own, "中101" its child. Beside the
    // all-zeros code, whose empty prefix reads every code of one level,
    // each must be cut at whole characters before it reaches the server.
    Run("insert into danwei (id, bm, name, xz) values (9, '0000000000', '全部', '0'), "
        "(10, '中000000000', '中心', '1'), (11, '中100000000', '中一', '2'), (12, '中101000000', '中一组', '3')");
    // 中101 is four characters and steps up to 中1. A code within the first level, like 中1, comes
    // back as given and is not padded; 中中中 has three characters, so it is padded to ten and
    // followed by 中中.
    EXPECT_EQ(units.GetParentItems("中101000000"), UnitCodeList({"中101000000", "中100000000"}));
    EXPECT_EQ(units.GetParentItems("中1"), UnitCodeList({"中1"}));
    EXPECT_EQ(units.GetParentItems("中中中"), UnitCodeList({"中中中0000000", "中中00000000"}));

    UnitIds ids;
    ASSERT_NO_THROW(units.GetAllUnits(ids));
    EXPECT_EQ(ids, UnitIds({9, 1, 2, 3, 10, 11, 12}));
    EXPECT_EQ(units.GetUnitCount(), 7);
    units.GetRootUnits(ids);
    EXPECT_EQ(ids, UnitIds({9, 1, 10, 11}));
    units.GetChildren(11, ids);
    EXPECT_EQ(ids, UnitIds({12}));
    // The single character 中 rounds up to the prefix 中0, so neither 中1 nor 中101 lies below unit
    // 10; 中1 is a top-level unit beside it.
    units.GetChildren(10, ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(units.GetParentUnit(12), 11);
    EXPECT_EQ(units.GetParentUnit(11), 0);
    EXPECT_EQ(units.GetUnitName(12), "中一组");

    // Nine characters of significant part: never asked for children.
    Run("insert into danwei (id, bm, name, xz) values (13, '中中中中中中中中中0', '深', '0')");
    ASSERT_EQ(units.IsUnitExisted(13), 1);
    const long before = Selects();
    ids = {5};
    units.GetChildren(13, ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(Selects() - before, 0);
}

TEST_F(UnitManagerTest, BadRowsAndFailedStatementsReachTheCaller)
{
    // A text column can hold the id 12a, which does not convert to int. The error is passed on;
    // the row is not silently skipped.
    Run("alter table danwei modify id varchar(10)");
    Run("insert into danwei (id, bm, name, xz) values ('12a', '0200000000', '坏', '0')");
    UnitIds ids;
    EXPECT_THROW(units.GetRootUnits(ids), mysqlpp::BadConversion);

    // A second manager has nothing loaded, so its calls must go to the dropped table and cannot be
    // answered from a cache.
    MysqlUnitManager other;
    other.SetConnection(Connection());
    Run("drop table danwei");
    EXPECT_THROW(other.GetRootUnits(ids), mysqlpp::BadQuery);
    EXPECT_THROW(other.GetIDFromCode("0100000000"), mysqlpp::BadQuery);
    EXPECT_THROW(other.DeleteUnit("0100000000"), mysqlpp::BadQuery);
}

}  // namespace
