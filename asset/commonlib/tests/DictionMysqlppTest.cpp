/*
 * Checks a code dictionary that reads its table piece by piece: shown roots first, children when a
 * code is opened, single codes on lookup, or everything through LoadAllCodes. The DictionCodes
 * tests work on entries added by hand without a connection, which isolates the rules for levels
 * and padding. The fixture tests run against a real table and count SELECTs to tell an answer from
 * memory from one that was read. Changes stay in memory until SaveCode, while DeleteItem acts on
 * the table at once, so tests of stored values use a fresh dictionary or query the table directly.
 */
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "StatementCountTest.h"
#include "asset/commonlib/database/DictionMysqlpp.h"
#include "table/Properties.h"

namespace {

using DictCodes = std::vector<std::string>;

// What the progress window showed when it went away.
class ProgressWatch : public QObject {
public:
    // A filter on the application object sees the events of every object in the main thread. The
    // application must therefore exist before a watch is made and outlive it.
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    // The starting values differ from what the test expects, so a window or widget that was not
    // found makes the checks fail.
    int closed = 0;
    std::string status;
    int lower = -1;
    int upper = -1;
    int value = -1;
    bool cancelShown = true;

protected:
    // Reads the window at its Hide event, when its child widgets still exist and hold their last
    // values. The test cannot look later, because the load returns after the window has gone.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && watched->objectName() == "104") {
            auto* window = static_cast<QWidget*>(watched);
            ++closed;
            if (auto* label = window->findChild<QLabel*>("1005"))
                status = label->text().toStdString();
            if (auto* bar = window->findChild<QProgressBar*>("1003")) {
                lower = bar->minimum();
                upper = bar->maximum();
                value = bar->value();
            }
            // isHidden asks about the button itself, whereas isVisible would also be false when
            // just its window is hidden.
            if (auto* cancel = window->findChild<QPushButton*>("2"))
                cancelShown = !cancel->isHidden();
        }
        // Returning false lets the event go on to its receiver.
        return false;
    }
};

// Levels 2, 4, 6 over variable-length codes: 01 通用设备 > 0101 计算机 >
// 010101 台式机, 02 专用设备, and 03 停用类, hidden.
class DictionMysqlppTest : public TessilonDbTest::StatementCountTest {
protected:
    // A process can have one QApplication, so one is made if none exists yet. QApplication keeps a
    // reference to argc and uses argv for its whole life, hence the static variables.
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "tessilon_database_tests";
            static char* argv[] = {name, nullptr};
            s_app = std::make_unique<QApplication>(argc, argv);
        }
    }
    // Destroys the application this suite made; if another one was already there, s_app is null
    // and nothing happens.
    static void TearDownTestSuite() { s_app.reset(); }

    void SetUp() override
    {
        TessilonDbTest::StatementCountTest::SetUp();
        if (HasFatalFailure())
            return;
        Run("create table dic_sblb (code varchar(40) character set gbk, CodeMean varchar(100) character set gbk, "
            "IsCustom int, SYSTEMCODE varchar(40) character set gbk, `show` int) engine=InnoDB");
        Run("insert into dic_sblb values ('01', '通用设备', 0, 'S01', 1), ('0101', '计算机', 0, '', 1), "
            "('010101', '台式机', 0, '', 1), ('02', '专用设备', 0, '', 1), ('03', '停用类', 0, '', 0)");
    }

    // Builds a dictionary with the settings a registry row would supply. It reads nothing, so a
    // test can take its SELECT count before or after this call.
    std::unique_ptr<DictionMysqlpp> Make(const char* table = "dic_sblb", std::vector<int> levels = {2, 4, 6})
    {
        auto diction = std::make_unique<DictionMysqlpp>();
        diction->SetName("设备类别");
        diction->SetID("1");
        diction->SetAlias(table);
        diction->SetLength(6);
        diction->SetLevels(levels);
        diction->SetConnection(Connection());
        return diction;
    }

    // "code meaning IsCustom SYSTEMCODE show" of the table's rows, by code.
    DictCodes Rows(const char* table = "dic_sblb")
    {
        DictCodes out;
        // concat_ws skips NULL but keeps empty texts, so an empty SYSTEMCODE appears as two blanks
        // in a row: "02 专用设备 0  1". The column name show is a reserved word and needs its
        // backticks.
        for (const mysqlpp::Row& row : Store(std::string("select concat_ws(' ', code, CodeMean, IsCustom, SYSTEMCODE, "
                                                         "`show`) from ") + table + " order by code"))
            out.emplace_back(row[0].data(), row[0].length());
        return out;
    }

    static std::unique_ptr<QApplication> s_app;
};

std::unique_ptr<QApplication> DictionMysqlppTest::s_app;

TEST(DictionCodes, AncestorListsFollowWhatIsLoaded)
{
    struct Case {
        DictCodes loaded;
        const char* code;
        DictCodes list;
    };
    // The code is cut at each level above its last. The cut form is used if it is loaded,
    // otherwise it is filled with zeros: "010101" gives "01" and then "010000". The number of
    // zeros is the length minus the level, so "0" gets 4 and then 2 of them, which makes "00000"
    // and "000". The list stops when it reaches the code itself.
    const Case cases[] = {
        {{}, "010101", {"010000", "010100"}},
        {{"01", "0101"}, "010101", {"01", "0101"}},
        {{"01", "0102"}, "0102", {"01", "0102"}},  // the code ends its own list
        {{"01"}, "01", {"01"}},
        {{}, "010000", {"010000"}},
        {{}, "010200", {"010000", "010200"}},
        {{}, "0", {"00000", "000"}},  // a short code is padded by the level, not to its length
    };
    for (const Case& c : cases) {
        DictionMysqlpp diction;
        diction.SetLength(6);
        diction.SetLevels({2, 4, 6});
        for (const std::string& code : c.loaded)
            diction.AddDictItem(code.c_str(), "x");
        EXPECT_EQ(diction.GetParentItems(c.code), c.list) << c.code;
    }
    // With no levels or a single one there is no hierarchy, and the list is the code itself.
    for (const std::vector<int>& flat : {std::vector<int>{}, std::vector<int>{6}}) {
        DictionMysqlpp diction;
        diction.SetLevels(flat);
        EXPECT_EQ(diction.GetParentItems("0102"), DictCodes({"0102"}));
    }
}

TEST(DictionCodes, FixedLengthCodesLinkUnderTheirPaddedParents)
{
    DictionMysqlpp diction;
    diction.SetLength(6);
    diction.SetLevels({2, 4, 6});
    for (const char* code : {"010203", "010200", "010000", "020000"})
        EXPECT_EQ(diction.AddDictItem(code, code), 1);
    // A second add under the same code returns 0 and leaves the first meaning in place.
    EXPECT_EQ(diction.AddDictItem("010000", "again"), 0);
    EXPECT_EQ(diction.GetItemName("010000"), "010000");
    DictCodes out;
    diction.GetRootItems(out);
    EXPECT_EQ(out, DictCodes({"010000", "020000"}));
    out.clear();
    diction.GetChildren("010000", out);
    diction.GetChildren("010200", out);
    EXPECT_EQ(out, DictCodes({"010200", "010203"}));
    // Counts direct children: 010200 is one, while 010203 belongs to 010200.
    EXPECT_EQ(diction.GetChildrenCount("010000"), 1);
}

TEST(DictionCodes, LevelsFarApartAreNotCountedUpTo)
{
    // A registry row may hold any numbers: finding the level of a code must
    // not take as many steps as the levels are long.
    DictionMysqlpp diction;
    diction.SetLevels({2, 4, 2000000000});
    diction.AddDictItem("0101", "x");
    // The 7 characters lie between the levels 4 and 2000000000. Going up one length at a time to
    // the next level would take almost two billion steps.
    EXPECT_EQ(diction.GetChildrenCount("0101011"), 0);
    DictCodes out;
    diction.GetChildren("0101011", out);
    EXPECT_TRUE(out.empty());
}

// No connection is set, so every call has to answer from memory. An unknown code counts as shown,
// renaming needs an existing entry, and saving reports 1 although there is no table to write to.
TEST(DictionCodes, WithoutConnectionNothingIsRead)
{
    DictionMysqlpp diction;
    diction.SetLevels({2, 4});
    DictCodes out;
    diction.GetRootItems(out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(diction.GetItemName("01"), "");
    EXPECT_EQ(diction.GetSize(), 0);
    EXPECT_EQ(diction.GetChildrenCount("01"), 0);
    EXPECT_EQ(diction.IsHasCode("01"), 0);
    EXPECT_EQ(diction.GetShow("01"), 1);
    EXPECT_EQ(diction.SetDictionName("01", "x"), 0);
    EXPECT_EQ(diction.AddDictItem("01", "一"), 1);
    EXPECT_EQ(diction.SaveCode("01"), 1);
    diction.DeleteItem("01");
    EXPECT_EQ(diction.IsHasCode("01"), 0);
}

TEST_F(DictionMysqlppTest, ReadsRootsFirstAndChildrenWhenOpened)
{
    const long before = Selects();
    auto diction = Make();
    EXPECT_EQ(Selects() - before, 0);

    DictCodes out;
    // One statement reads the roots, and the hidden 03 is left out. Names and system codes of the
    // roots are then answered from memory.
    diction->GetRootItems(out);
    EXPECT_EQ(out, DictCodes({"01", "02"}));
    EXPECT_EQ(Selects() - before, 1);
    EXPECT_EQ(diction->GetItemName("01"), "通用设备");
    EXPECT_EQ(diction->GetSysCode("01"), "S01");
    EXPECT_EQ(Selects() - before, 1);

    EXPECT_EQ(diction->GetChildrenCount("01"), 1);
    EXPECT_EQ(Selects() - before, 2);
    EXPECT_EQ(diction->GetItemCode("计算机"), "") << "counting loads nothing";
    // The list still holds the two roots and the child is appended to it. Opening the code is what
    // loads 0101, so its meaning can be found from here on.
    diction->GetChildren("01", out);
    EXPECT_EQ(out, DictCodes({"01", "02", "0101"}));
    EXPECT_EQ(Selects() - before, 3);
    EXPECT_EQ(diction->GetItemCode("计算机"), "0101");
    EXPECT_EQ(diction->Find("010"), "0101");

    // The hidden code is not a root, but a lookup finds it.
    EXPECT_EQ(diction->GetItemName("03"), "停用类");
    EXPECT_EQ(diction->GetShow("03"), 0);
    // The lookup of 03 took one statement, and GetShow used the entry it loaded.
    EXPECT_EQ(Selects() - before, 4);
    out.clear();
    diction->GetRootItems(out);
    // Hidden codes are left out when the roots are read, not when they are listed, so 03 appears
    // once a lookup has loaded it.
    EXPECT_EQ(out, DictCodes({"01", "02", "03"}));

    EXPECT_EQ(diction->GetParentItems("010101"), DictCodes({"01", "0101"}));
    EXPECT_EQ(diction->GetItemName("99"), "");
    EXPECT_EQ(diction->GetItemName(""), "");
    // The size matches the five rows of the table, although 010101 is not loaded yet; GetAllItems
    // at the end of the test does not have it.
    EXPECT_EQ(diction->GetSize(), 5);

    // The last level has no children: nothing is asked.
    const long counted = Selects();
    out.clear();
    diction->GetChildren("010101", out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(diction->IsHasChildren("010101"), 0);
    EXPECT_EQ(diction->GetChildrenCount("010101"), 0);
    EXPECT_EQ(Selects() - counted, 0);

    Properties all;
    diction->GetAllItems(&all);
    EXPECT_EQ(all.GetString("0101", "?"), "计算机");
    EXPECT_EQ(all.GetString("010101", "?"), "?");
}

TEST_F(DictionMysqlppTest, ChildrenAreCountedOnlyBelowTheLastLevel)
{
    auto diction = Make();
    DictCodes out;
    diction->GetRootItems(out);
    struct Case {
        std::string code;
        long statements;
        int children;
    };
    // A code whose length is not a level is first fitted to one: a shorter one is filled with
    // zeros to 2 characters, another is cut back to the next lower level, so "01010" is counted as
    // "0101". From the last level on, no statement is sent, however long the code is.
    const Case cases[] = {
        {"", 1, 0},       // stands for "00"
        {"1", 1, 0},      // "10"
        {"010", 1, 1},    // "01", whose child is 0101
        {"01010", 1, 1},  // "0101"
        {"010101", 0, 0},  // the last level
        {"123456789", 0, 0},  // longer than every level
        {"0123456789", 0, 0},
        {"01234567891", 0, 0},
        {std::string(40, '7'), 0, 0},
    };
    for (const Case& c : cases) {
        const long before = Selects();
        EXPECT_EQ(diction->GetChildrenCount(c.code.c_str()), c.children) << c.code;
        EXPECT_EQ(Selects() - before, c.statements) << c.code;
    }
    const long before = Selects();
    out.clear();
    diction->GetChildren(std::string(40, '7').c_str(), out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Selects() - before, 0);
}

TEST_F(DictionMysqlppTest, FlatDictionariesListEveryShownCodeAsRoot)
{
    Run("insert into dic_sblb values ('9', '九', 0, '', 1), ('10', '十', 0, '', 1)");
    for (const std::vector<int>& levels : {std::vector<int>{}, std::vector<int>{6}}) {
        auto diction = Make("dic_sblb", levels);
        DictCodes out;
        diction->GetRootItems(out);
        // The codes come in text order, so "10" stands before "9" and 010101 before 02. The hidden
        // 03 is absent.
        EXPECT_EQ(out, DictCodes({"01", "0101", "010101", "02", "10", "9"}));
        const long before = Selects();
        out.clear();
        diction->GetChildren("01", out);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(diction->GetChildrenCount("01"), 0);
        EXPECT_EQ(Selects() - before, 0);
    }
    // This table builds its whole tree at once, by its levels.
    Run("create table Dic_DXSB like dic_sblb");
    Run("insert into Dic_DXSB select * from dic_sblb");
    auto whole = Make("Dic_DXSB");
    DictCodes out;
    whole->GetRootItems(out);
    EXPECT_EQ(out, DictCodes({"01", "02", "10", "9"}));
    // Counted after the roots were listed: the children of 0101 are already in memory and cost no
    // statement.
    const long before = Selects();
    out.clear();
    whole->GetChildren("0101", out);
    EXPECT_EQ(out, DictCodes({"010101"}));
    EXPECT_EQ(Selects() - before, 0);
}

// Follows one code through adding, saving, changing and saving again, reading the table directly
// after each save to see what was really stored.
TEST_F(DictionMysqlppTest, CustomCodesAreWrittenBack)
{
    auto diction = Make();
    EXPECT_EQ(diction->AddDictItem("04", "O'Brien"), 1);
    EXPECT_EQ(diction->AddDictItem("04", "again"), 0);
    EXPECT_EQ(Rows().size(), 5u) << "adding writes nothing";
    EXPECT_EQ(diction->SaveCode("04"), 1);
    // The two bars in a row are the empty system code. IsCustom is 1 because the code was added
    // here.
    EXPECT_EQ(Scalar("select concat_ws('|', CodeMean, IsCustom, SYSTEMCODE, `show`) from dic_sblb where code = '04'"),
              "O'Brien|1||1");
    diction->SetShow("04", 0);
    // The C++ literal is X, one backslash and 1. The backslash has to reach the table as it is and
    // not be taken for an SQL escape.
    diction->SetSysCode("04", "X\\1");
    EXPECT_EQ(diction->SetDictionName("04", "奥布莱恩"), 1);
    EXPECT_EQ(diction->SetDictionName("98", "无"), 0);
    diction->SaveCode("04");
    EXPECT_EQ(Scalar("select concat_ws('|', CodeMean, IsCustom, SYSTEMCODE, `show`) from dic_sblb where code = '04'"),
              "奥布莱恩|1|X\\1|0");
    // Five rows plus the new one: the second save changed the existing row and did not add
    // another.
    EXPECT_EQ(Scalar("select count(*) from dic_sblb"), "6");

    // Saving a delivered code marks it custom.
    diction->SaveCode("02");
    EXPECT_EQ(Scalar("select IsCustom from dic_sblb where code = '02'"), "1");
    // A fresh dictionary has no entries in memory, so these values come from the table.
    auto fresh = Make();
    EXPECT_EQ(fresh->IsCustomItem("02"), 1);
    EXPECT_EQ(fresh->GetShow("04"), 0);
}

TEST_F(DictionMysqlppTest, DeletingTakesTheLoadedDescendantsAlong)
{
    Run("insert into dic_sblb values ('0102', '其他', 0, '', 1)");
    auto diction = Make();
    // These lookups load 0101 and 010101, and 0102 stays unread. Deleting 01 removes the loaded
    // descendants from the table as well, while the row of 0102 survives.
    diction->GetItemName("0101");
    diction->GetItemName("010101");
    diction->DeleteItem("01");
    EXPECT_EQ(Rows(), DictCodes({"0102 其他 0  1", "02 专用设备 0  1", "03 停用类 0  0"}));
    EXPECT_EQ(diction->IsHasCode("0101"), 0);
    DictCodes out;
    diction->GetRootItems(out);
    EXPECT_EQ(out, DictCodes({"02"}));

    Run("insert into dic_sblb values ('0201', '子', 0, '', 1)");
    auto other = Make();
    out.clear();
    other->GetChildren("02", out);
    EXPECT_EQ(out, DictCodes({"0201"}));
    other->DeleteItem("0201");
    out.clear();
    // The deleted child must not come back from memory or from the table. Three rows remain: 0102,
    // 02 and 03.
    other->GetChildren("02", out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Scalar("select count(*) from dic_sblb"), "3");
}

TEST_F(DictionMysqlppTest, LoadingEverythingShowsProgress)
{
    auto diction = Make();
    {
        // The watch lives in a block of its own, so its filter is gone before the later loads.
        ProgressWatch watch;
        EXPECT_EQ(diction->LoadAllCodes(true), 1);
        EXPECT_EQ(watch.closed, 1);
        EXPECT_EQ(watch.status, "正在装载代码字典 : 设备类别...");
        EXPECT_EQ(watch.lower, 0);
        // The bar runs from 0 to the number of rows, here 5, the hidden one included.
        EXPECT_EQ(watch.upper, 5);
        EXPECT_EQ(watch.value, 5);
        EXPECT_FALSE(watch.cancelShown);
    }
    DictCodes out;
    diction->GetRootItems(out);
    // The bulk load reads hidden rows too, so 03 is now among the roots.
    EXPECT_EQ(out, DictCodes({"01", "02", "03"}));
    out.clear();
    diction->GetChildren("0101", out);
    EXPECT_EQ(out, DictCodes({"010101"}));

    // The same flag again, or after a lookup: nothing is read.
    auto shown = Make();
    shown->GetItemName("01");
    const long before = Selects();
    shown->LoadAllCodes(false);
    diction->LoadAllCodes(true);
    EXPECT_EQ(Selects() - before, 0);
    // Loading with the other flag does read, with one statement, even though a lookup has already
    // filled part of the dictionary.
    shown->LoadAllCodes(true);
    EXPECT_EQ(Selects() - before, 1);
    EXPECT_EQ(shown->GetItemCode("停用类"), "03");
}

TEST_F(DictionMysqlppTest, QuotesBackslashesAndTrailBytesAreValues)
{
    // "縗" is BF 5C in GBK: its trail byte is a backslash.
    const std::string codes[] = {"05'", "06\\", "07縗", "08\"'\\"};
    auto diction = Make();
    for (const std::string& code : codes) {
        // Code and meaning both contain special characters, so escaping is tested in the key as
        // well as in the value. The fresh dictionary below takes such codes through lookup, count
        // and delete.
        ASSERT_EQ(diction->AddDictItem(code.c_str(), (code + "名'縗").c_str()), 1);
        diction->SaveCode(code.c_str());
    }
    auto fresh = Make();
    for (const std::string& code : codes) {
        EXPECT_EQ(fresh->GetItemName(code.c_str()), code + "名'縗") << code;
        EXPECT_EQ(fresh->GetChildrenCount(code.c_str()), 0) << code;
        fresh->DeleteItem(code.c_str());
    }
    // Back to the five original rows: each delete hit its own code and nothing else.
    EXPECT_EQ(Rows().size(), 5u);
}

TEST_F(DictionMysqlppTest, RootStatementKeepsItsMeaningUnderAnySqlMode)
{
    // In this mode || joins texts and no longer means OR, so a statement that used it as OR would
    // select other rows.
    Run("SET SESSION sql_mode = CONCAT(@@sql_mode, ',PIPES_AS_CONCAT')");
    auto diction = Make();
    DictCodes out;
    diction->GetRootItems(out);
    EXPECT_EQ(out, DictCodes({"01", "02"}));
    // Read as "||" would be, the test would select every row.
    EXPECT_EQ(diction->GetItemCode("计算机"), "");
}

TEST_F(DictionMysqlppTest, BadRowsAndMissingTables)
{
    // As a text column IsCustom can hold values that are not plain integers, which the inserts
    // below need.
    Run("alter table dic_sblb modify IsCustom varchar(10)");
    Run("insert into dic_sblb values ('0201', '半', '1.5', '', 1), ('05', NULL, NULL, NULL, NULL), "
        "('0202', '整', ' 1.000 ', '', 1)");
    auto diction = Make();
    // A single lookup converts strictly: 1.5 has a fraction and throws, while " 1.000 " passes as
    // 1 despite its blanks and zeros. The bulk load below takes the leading 1 of 1.5 instead.
    EXPECT_THROW(diction->GetItemName("0201"), mysqlpp::BadConversion);
    EXPECT_EQ(diction->GetItemName("0202"), "整");
    EXPECT_EQ(diction->IsCustomItem("0202"), 1);

    auto bulk = Make();
    bulk->LoadAllCodes(true);
    EXPECT_EQ(bulk->IsCustomItem("0201"), 1) << "the bulk loaders read the leading integer";
    // A row of NULLs still counts as a code. Its meaning and system code read as empty and its
    // show flag as 0.
    EXPECT_EQ(bulk->GetItemName("05"), "");
    EXPECT_EQ(bulk->IsHasCode("05"), 1);
    EXPECT_EQ(bulk->GetShow("05"), 0);
    EXPECT_EQ(bulk->GetSysCode("05"), "");

    auto missing = Make("no_such_table");
    DictCodes out;
    EXPECT_THROW(missing->GetRootItems(out), mysqlpp::BadQuery);
    EXPECT_THROW(missing->LoadAllCodes(true), mysqlpp::BadQuery);

    // Not even a connection that reports nothing makes a failure look like
    // an empty table.
    std::unique_ptr<mysqlpp::Connection> quiet(Manager()->NewConnection(nullptr));
    // With exceptions off, the connection signals errors through return values, so the dictionary
    // has to check the outcome itself and throw. The connection is declared before the dictionary
    // that uses it and is therefore destroyed after it.
    quiet->disable_exceptions();
    auto unchecked = Make("no_such_table");
    unchecked->SetConnection(quiet.get());
    EXPECT_THROW(unchecked->GetRootItems(out), mysqlpp::BadQuery);
    EXPECT_THROW(unchecked->GetItemName("01"), mysqlpp::BadQuery);
}

TEST_F(DictionMysqlppTest, TablesOfOtherWidths)
{
    // Fewer than the five columns fail on the first row, more are ignored.
    Run("create table dic_narrow (code varchar(40), CodeMean varchar(100), `show` int)");
    Run("insert into dic_narrow values ('01', 'a', 1)");
    Run("create table dic_wide like dic_sblb");
    Run("alter table dic_wide add column extra int");
    Run("insert into dic_wide values ('01', '宽', ' 2', 'S', 1, 7), ('0101', NULL, 0, NULL, 0, NULL)");
    DictCodes out;
    EXPECT_THROW(Make("dic_narrow")->GetRootItems(out), mysqlpp::BadIndex);
    EXPECT_THROW(Make("dic_narrow")->LoadAllCodes(true), mysqlpp::BadIndex);
    // Without rows no field is fetched, so the narrow table loads without an error.
    Run("delete from dic_narrow");
    EXPECT_EQ(Make("dic_narrow")->LoadAllCodes(true), 1);

    auto wide = Make("dic_wide");
    wide->LoadAllCodes(true);
    EXPECT_EQ(wide->GetItemName("01"), "宽");
    // The text ' 2' is read as 2 and kept as that number, not reduced to a yes or no.
    EXPECT_EQ(wide->IsCustomItem("01"), 2);
    EXPECT_EQ(wide->GetSysCode("01"), "S");
    EXPECT_EQ(wide->GetShow("0101"), 0);
    wide->GetChildren("01", out);
    EXPECT_EQ(out, DictCodes({"0101"}));
}

TEST_F(DictionMysqlppTest, TwentyThousandCodesInOneLevel)
{
    Run("create table dic_big like dic_sblb");
    std::string insert = "insert into dic_big values ";
    for (int i = 0; i < 20000; ++i) {
        char code[16];
        // Five digits with leading zeros, 00000 to 19999, put every code on the first level of {5,
        // 10}, and all rows go in with one statement.
        std::snprintf(code, sizeof code, "%05d", i);
        insert += std::string(i ? "," : "") + "('" + code + "', 'm', 0, '', 1)";
    }
    Run(insert);
    auto diction = Make("dic_big", {5, 10});
    DictCodes out;
    diction->GetRootItems(out);
    EXPECT_EQ(out.size(), 20000u);
    // The roots are already loaded when the bulk load reads the same rows again. The count must
    // stay at 20000, with no code listed twice.
    EXPECT_EQ(diction->LoadAllCodes(true), 1);
    out.clear();
    diction->GetRootItems(out);
    EXPECT_EQ(out.size(), 20000u);
    EXPECT_EQ(out.back(), "19999");
}

TEST_F(DictionMysqlppTest, CopiesOwnTheirEntries)
{
    auto diction = Make();
    DictCodes out;
    diction->GetRootItems(out);
    // Changes to the copy, a hidden code and an added one, must not show in the original.
    DictionMysqlpp copy(*diction);
    copy.SetShow("01", 0);
    copy.AddDictItem("09", "副本");
    EXPECT_EQ(diction->GetShow("01"), 1);
    EXPECT_EQ(diction->IsHasCode("09"), 0);
    DictionMysqlpp assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetShow("01"), 0);
    EXPECT_EQ(assigned.GetItemName("09"), "副本");
    // Entries are held by pointer, so equal contents are not proof enough; different addresses
    // show that assignment cloned the entry and did not share it.
    EXPECT_NE(assigned.begin()->second.get(), copy.begin()->second.get());
}

}  // namespace
