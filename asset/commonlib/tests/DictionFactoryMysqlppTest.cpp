/*
 * Runs the dictionary registry against a database of the test's own, then checks its ownership
 * rules without one. The fixture creates the registry table allcodedesc and two code tables; each
 * fixture test then loads a DictionFactoryMysqlpp from them and looks dictionaries up by ID or
 * name. SELECT counts taken before and after show when the database is read: once for the
 * registry, and for a code table when its codes are first asked for. Loading has to come first,
 * since the lookups work on what it registered. The last test registers objects by hand to pin
 * down who deletes them.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "StatementCountTest.h"
#include "asset/commonlib/database/DictionFactoryMysqlpp.h"
#include "asset/commonlib/database/DictionMysqlpp.h"

namespace {

using RegistryCodes = std::vector<std::string>;

// Reduces a listing to its IDs so that content and order can be checked in one comparison. The IDs
// come in text order, which puts "10" before "2".
std::vector<std::string> RegistryIds(const std::vector<ZelkorTable::Diction*>& dictions)
{
    std::vector<std::string> ids;
    for (const ZelkorTable::Diction* diction : dictions)
        ids.push_back(diction->GetID());
    return ids;
}

// Gives every test the same three registry rows: 1 with levels, 2 without, and 10, which the
// registry treats as the country table whatever its row says.
class DictionFactoryMysqlppTest : public TessilonDbTest::StatementCountTest {
protected:
    void SetUp() override
    {
        TessilonDbTest::StatementCountTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the statements below would run with no usable connection.
        if (HasFatalFailure())
            return;
        Run("create table allcodedesc (id varchar(10), tablename varchar(64), name varchar(50) character set gbk, "
            "length varchar(10), remark varchar(50), levels text, leaf varchar(10)) engine=InnoDB");
        // The levels of row 1 hold a blank and a tab on purpose, and row 10 carries another name
        // and a table "x" that is not created here, so a test can tell whether the row or the
        // built-in table was used.
        Run("insert into allcodedesc values ('1', 'dic_sblb', '设备类别', '6', '', '2 ,\t4, 6', '1'), "
            "('2', 'dic_syzk', '使用状况', '1', NULL, '', '0'), ('10', 'x', '假国别', '3', '', '', '0')");
        Run("create table dic_sblb (code varchar(40) character set gbk, CodeMean varchar(100) character set gbk, "
            "IsCustom int, SYSTEMCODE varchar(40), `show` int) engine=InnoDB");
        Run("insert into dic_sblb values ('01', '通用设备', 0, '', 1), ('0101', '计算机', 0, '', 1)");
        Run("create table dic_syzk like dic_sblb");
        Run("insert into dic_syzk values ('1', '在用', 0, '', 1), ('2', '闲置', 0, '', 1)");
    }
};

TEST_F(DictionFactoryMysqlppTest, RegistersEveryRowAndTheCountryTable)
{
    DictionFactoryMysqlpp registry;
    // Selects() is a running count, so the test compares differences and not absolute numbers.
    const long before = Selects();
    EXPECT_EQ(registry.LoadAllDictionary(Connection()), 1);
    EXPECT_EQ(Selects() - before, 1) << "no code table is read before first use";

    EXPECT_EQ(RegistryIds(registry.GetAllDictions()), RegistryCodes({"1", "10", "2"}));
    auto* kinds = dynamic_cast<DictionMysqlpp*>(registry.GetDictionByID("1"));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->GetName(), "设备类别");
    EXPECT_EQ(kinds->GetAlias(), "dic_sblb");
    EXPECT_EQ(kinds->GetLength(), 6);
    EXPECT_EQ(kinds->GetLevels(), std::vector<int>({2, 4, 6}));
    EXPECT_EQ(kinds->IsOnlyLeafSelectable(), 1);

    // Row 2 has a NULL remark and an empty levels text; the result is an empty list of levels and
    // not a single 0.
    ZelkorTable::Diction* states = registry.GetDiction("使用状况");
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->GetID(), "2");
    EXPECT_TRUE(states->GetLevels().empty());
    EXPECT_EQ(states->IsOnlyLeafSelectable(), 0);
    // Name, alias, length, levels and leaf flag come from the registry row, so asking for them
    // costs no further statement.
    EXPECT_EQ(Selects() - before, 1);

    // For ID 10 the name from the row is dropped in favour of "国别", and the 240 entries are there
    // at once without a code table being read.
    ZelkorTable::Diction* countries = registry.GetDictionByID("10");
    ASSERT_NE(countries, nullptr);
    EXPECT_EQ(registry.GetDiction("国别"), countries);
    EXPECT_EQ(registry.GetDiction("假国别"), nullptr);
    EXPECT_EQ(countries->GetName(), "国别");
    EXPECT_EQ(countries->GetLength(), 3);
    EXPECT_EQ(countries->GetSize(), 240);
    EXPECT_EQ(countries->GetItemName("156"), "中国");

    // The first request for codes is what makes a dictionary read its own table. The failed
    // lookups that follow must not leave entries behind, which the repeated listing confirms.
    RegistryCodes out;
    states->GetRootItems(out);
    EXPECT_EQ(out, RegistryCodes({"1", "2"}));
    EXPECT_EQ(kinds->GetItemName("0101"), "计算机");
    EXPECT_EQ(registry.GetDictionByID("99"), nullptr);
    EXPECT_EQ(registry.GetDiction(""), nullptr);
    EXPECT_EQ(RegistryIds(registry.GetAllDictions()), RegistryCodes({"1", "10", "2"}));
}

TEST_F(DictionFactoryMysqlppTest, LoadingAgainReplacesEveryDictionary)
{
    DictionFactoryMysqlpp registry;
    registry.LoadAllDictionary(Connection());
    // These edits stay in memory, while the update below changes the table. After the second load
    // the values must come from the table alone, so the dictionaries are looked up again and no
    // earlier pointer is used.
    registry.GetDictionByID("1")->SetName("旧");
    registry.GetDictionByID("1")->AddDictItem("09", "旧码");
    registry.GetDictionByID("10")->SetName("旧国别");
    Run("update allcodedesc set levels = '2,4' where id = '1'");
    registry.LoadAllDictionary(Connection());
    ZelkorTable::Diction* kinds = registry.GetDictionByID("1");
    EXPECT_EQ(kinds->GetName(), "设备类别");
    EXPECT_EQ(kinds->GetLevels(), std::vector<int>({2, 4}));
    // "09" was added to the replaced object and not saved, so the new one finds it neither in
    // memory nor in dic_sblb.
    EXPECT_EQ(kinds->GetItemName("09"), "");
    EXPECT_EQ(registry.GetDiction("国别"), registry.GetDictionByID("10"));
    EXPECT_EQ(RegistryIds(registry.GetAllDictions()), RegistryCodes({"1", "10", "2"}));
}

TEST_F(DictionFactoryMysqlppTest, LevelsTexts)
{
    Run("delete from allcodedesc");
    std::string many;
    // Writes "1,2,...,500", which is 1392 digits and 499 commas, 1891 characters in all, to show
    // that a long list is not cut off.
    for (int i = 1; i <= 500; ++i)
        many += (i > 1 ? "," : "") + std::to_string(i);
    struct Case {
        const char* id;
        std::string levels;
        std::vector<int> expected;
    };
    // The text is split at commas and each part is read as a number, blanks and tabs around it
    // ignored. A part without a number counts as 0: "2,,x" gives 2, 0, 0, and the trailing comma
    // of "2,4," adds a 0. An empty text gives no levels.
    const Case cases[] = {
        {"a", "2,4,6", {2, 4, 6}},
        {"b", "2 ,\t4 , 6", {2, 4, 6}},
        {"c", "6", {6}},
        {"d", "", {}},
        {"e", "2,,x", {2, 0, 0}},
        {"f", "2,4,", {2, 4, 0}},
        {"g", " 3 ", {3}},
        {"h", many, {}},
    };
    for (const Case& c : cases) {
        // The q placeholders quote and escape their values. A template query has to be parsed
        // before it is executed with parameters.
        mysqlpp::Query insert = Connection()->query("insert into allcodedesc values (%0q, 't', %1q, '4', '', %2q, '0')");
        insert.parse();
        insert.execute(c.id, std::string("级") + c.id, c.levels);
    }
    DictionFactoryMysqlpp registry;
    registry.LoadAllDictionary(Connection());
    for (const Case& c : cases) {
        ZelkorTable::Diction* diction = registry.GetDictionByID(c.id);
        ASSERT_NE(diction, nullptr) << c.id;
        // Row h is checked by its size and last number, as its expected list is left empty.
        if (c.levels == many) {
            ASSERT_EQ(diction->GetLevels().size(), 500u);
            EXPECT_EQ(diction->GetLevels().back(), 500);
        } else {
            EXPECT_EQ(diction->GetLevels(), c.expected) << c.id;
        }
    }
}

TEST_F(DictionFactoryMysqlppTest, BadRegistryRowsAndMissingCodeTables)
{
    // A length of 'abc' or NULL and a leaf flag of NULL must not stop the load; for row 3 both
    // read as 0.
    Run("insert into allcodedesc values ('3', 'no_such_table', '缺表', 'abc', NULL, NULL, NULL), "
        "('4', 'odd`name', '怪名', NULL, NULL, '2,4', 'x'), ('', 'dic_sblb', '无号', '2', '', '', '0')");
    // Inside a quoted identifier a doubled backtick stands for one, so this creates the table
    // odd`name that row 4 refers to.
    Run("create table `odd``name` like dic_sblb");
    Run("insert into `odd``name` values ('01', '怪', 0, '', 1)");
    DictionFactoryMysqlpp registry;
    registry.LoadAllDictionary(Connection());
    ZelkorTable::Diction* missing = registry.GetDictionByID("3");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetLength(), 0);
    EXPECT_EQ(missing->IsOnlyLeafSelectable(), 0);
    RegistryCodes out;
    // The load did not look for the code table, so its absence shows up at the first read, as an
    // exception, and the other dictionaries stay usable.
    EXPECT_THROW(missing->GetRootItems(out), mysqlpp::BadQuery);
    EXPECT_EQ(registry.GetDictionByID("1")->GetItemName("01"), "通用设备");

    // The table name is an identifier, quoted as such.
    ZelkorTable::Diction* odd = registry.GetDictionByID("4");
    odd->GetRootItems(out);
    EXPECT_EQ(out, RegistryCodes({"01"}));

    // The entry without an ID is dropped (and deleted) by the listing.
    EXPECT_NE(registry.GetDictionByID(""), nullptr);
    EXPECT_EQ(RegistryIds(registry.GetAllDictions()), RegistryCodes({"1", "10", "2", "3", "4"}));
    EXPECT_EQ(registry.GetDictionByID(""), nullptr);

    DictionFactoryMysqlpp empty;
    Run("drop table allcodedesc");
    // The failure reaches the caller, and the registry is left empty.
    EXPECT_THROW(empty.LoadAllDictionary(Connection()), mysqlpp::BadQuery);
    EXPECT_TRUE(empty.GetAllDictions().empty());
}

// Needs no database, because the dictionaries are created and filled by hand. The ID is set before
// AddDiction, which files the object under it and makes the registry its owner.
TEST(DictionFactoryMysqlppOwnership, RegisteringAndDeleting)
{
    DictionFactoryMysqlpp registry;
    ZelkorTable::Diction* first = registry.CreateDiction();
    first->SetID("7");
    first->SetName("甲");
    registry.AddDiction(first);
    registry.AddDiction(first);  // the same object stays
    EXPECT_EQ(registry.GetDictionByID("7"), first);
    EXPECT_EQ(first->GetName(), "甲");

    ZelkorTable::Diction* second = registry.CreateDiction();
    second->SetID("7");
    second->SetName("乙");
    // From here on `first` points to a deleted object, so its absence is checked by name and not
    // through the pointer.
    registry.AddDiction(second);  // deletes the first
    EXPECT_EQ(registry.GetDiction("乙"), second);
    EXPECT_EQ(registry.GetDiction("甲"), nullptr);

    // Renamed after registering: it moves instead of being owned twice.
    second->SetID("8");
    registry.AddDiction(second);
    EXPECT_EQ(registry.GetDictionByID("7"), nullptr);
    EXPECT_EQ(registry.GetDictionByID("8"), second);

    ZelkorTable::Diction* country = registry.CreateGBDiction();
    country->SetID("10");
    // The country table takes no new items, but this call fills it with its built-in rows. Lookups
    // alone would not, and "156" would then have no name in the copy below.
    country->AddDictItem("", "");
    registry.AddDiction(country);

    // Copying the registry clones its dictionaries: same ID and name, another object. Each
    // registry can then delete its own, as the removal of "8" further down shows.
    DictionFactoryMysqlpp copy(registry);
    ASSERT_NE(copy.GetDictionByID("8"), nullptr);
    EXPECT_NE(copy.GetDictionByID("8"), second);
    EXPECT_EQ(copy.GetDictionByID("8")->GetName(), "乙");
    EXPECT_EQ(copy.GetDictionByID("10")->GetItemName("156"), "中国");
    copy = registry;
    EXPECT_EQ(RegistryIds(copy.GetAllDictions()), RegistryCodes({"10", "8"}));

    registry.DeleteDiction("8");
    // Deleting an ID that is not registered does nothing.
    registry.DeleteDiction("99");
    EXPECT_EQ(RegistryIds(registry.GetAllDictions()), RegistryCodes({"10"}));
    EXPECT_NE(copy.GetDictionByID("8"), nullptr);

    // A dictionary that was created but not added still belongs to the caller, who has to delete
    // it.
    std::unique_ptr<ZelkorTable::Diction> unregistered(registry.CreateDiction());
    EXPECT_NE(dynamic_cast<DictionMysqlpp*>(unregistered.get()), nullptr);
}

}  // namespace
