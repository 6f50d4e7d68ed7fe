/*
 * Builds small catalogues, in code or from XML, and runs CatalogHelper over them against tables of
 * the fixture's database. An item's InitValue is a query whose codes, with their ancestors, decide
 * which dictionary entries enter the tree. InheritEqual and InheritInclude are condition templates
 * that GetConditions fills for a chosen tree node. The helper works on the connection it is given,
 * so each query, even a failing one, must leave that connection ready for the next statement.
 */
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "CatalogTreeFakes.h"
#include "StatementCountTest.h"
#include "asset/commonlib/database/MysqlUnitManager.h"
#include "asset/commonlib/database/tree/Catalog.h"
#include "asset/commonlib/database/tree/CatalogHelper.h"
#include "asset/commonlib/database/tree/ContentHandlerCatalogImpl.h"
#include "asset/commonlib/database/tree/DictionTreeBuilderManager.h"
#include "asset/commonlib/database/tree/UnitTreeBuilder.h"
#include "table/DictionFactoryImpl.h"

namespace {

using Tessilon::Catalog;
using Tessilon::ITreeNodeBuilder;
using CodeSet = std::set<std::string>;

// Takes over the constructors and makes GetFilterCodes callable from the tests, so the codes can
// be checked without building a tree.
class FilterProbe : public Tessilon::CatalogHelper {
public:
    using CatalogHelper::CatalogHelper;
    using CatalogHelper::GetFilterCodes;
};

std::unique_ptr<Catalog> ReadCatalogText(const std::string& xml)
{
    // The check is EXPECT because ASSERT cannot be used in a function that returns a value; after
    // a failed parse the root is still returned.
    auto root = std::make_unique<Catalog>();
    EXPECT_TRUE(Tessilon::ContentHandlerCatalogImpl::ParseBytes(xml, root.get()));
    return root;
}

// A catalogue item of type 1 under the dictionary catalogue, with the query.
std::unique_ptr<Catalog> InitValueCatalog(const std::string& query)
{
    // The root owns the catalogue and the catalogue its item. Tests pass items[0].get() to the
    // helper, so the root must outlive every helper made from it.
    auto root = std::make_unique<Catalog>();
    auto catalog = std::make_unique<Catalog>();
    auto item = std::make_unique<Catalog>();
    item->name = "类别";
    item->type = 1;
    item->parameters.SetString("InitValue", query.c_str());
    item->parameters.SetString("InheritEqual", "code = '${id}'");
    catalog->parameters.SetString("dictname", "设备类别");
    catalog->items.push_back(std::move(item));
    root->items.push_back(std::move(catalog));
    return root;
}

class CatalogHelperDbTest : public TessilonDbTest::StatementCountTest {};

TEST_F(CatalogHelperDbTest, InitValueCodesWithTheirAncestors)
{
    // Each level but the last that is shorter than the code gives two ancestors: the code cut to
    // that length, and the same filled with zeros to the last level's length. For 110203 and
    // levels 2, 4, 6 these are 11 and 110000, then 1102 and 110200. With levels 2 and 20 there
    // would be 18 zeros, but eleven is the limit.
    Run("create table codes (n int, code varchar(64))");
    Run("insert into codes values (1, '110203'), (2, null), (3, '11'), "
        "(4, '1234567890123456789012345678901234567890ab')");
    const struct {
        const char* where;
        std::vector<int> levels;
        CodeSet codes;
    } cases[] = {
        {"n = 1", {2, 4, 6}, {"110203", "11", "110000", "1102", "110200"}},
        {"n = 3", {2, 4}, {"11"}},   // the first level is not shorter than the code
        {"n = 1", {6}, {"110203"}},  // one level: the code alone
        {"n = 2", {2, 4, 6}, {}},    // NULL rows give nothing
        {"n = 4", {2, 4, 6}, {"1234567890123456789012345678901234567890ab", "12", "120000", "1234", "123400"}},
        {"n = 1", {2, 20}, {"110203", "11", "1100000000000"}},  // at most eleven zeros
    };
    for (const auto& c : cases) {
        const auto root = InitValueCatalog(std::string("select code from codes where ") + c.where);
        // Collecting codes needs only the connection; builder, dictionaries and units may be null.
        FilterProbe helper(root->items[0].get(), nullptr, nullptr, nullptr, Connection());
        Tessilon::CatalogHelper::FilterCodes filter;
        helper.GetFilterCodes(root->items[0].get(), filter, c.levels);
        // The item has its entry even when the query gives no code, as for n = 2. It is checked
        // first because operator[] on the next line would create a missing entry.
        ASSERT_EQ(filter.count("类别"), 1u) << c.where;
        EXPECT_EQ(filter["类别"], c.codes) << c.where;
    }
}

TEST_F(CatalogHelperDbTest, InitValueRunsOneStatementAndKeepsInStep)
{
    // A procedure's rows are followed by its status result.
    Run("create procedure kinds() select '01' union select '02'");
    const auto root = InitValueCatalog("call kinds()");
    FilterProbe helper(root->items[0].get(), nullptr, nullptr, nullptr, Connection());
    Tessilon::CatalogHelper::FilterCodes filter;
    helper.GetFilterCodes(root->items[0].get(), filter, {2, 4});
    EXPECT_EQ(filter["类别"], (CodeSet{"01", "02"}));
    // The server takes no new statement while a result is unread, so this works only if the
    // procedure's status result was fetched too.
    EXPECT_EQ(Scalar("select 7"), "7");  // no "Commands out of sync"

    // Two statements in one InitValue are refused as a whole with BadQuery, and the connection
    // stays usable.
    const auto stacked = InitValueCatalog("select '01'; select '02'");
    FilterProbe stackedHelper(stacked->items[0].get(), nullptr, nullptr, nullptr, Connection());
    EXPECT_THROW(stackedHelper.GetFilterCodes(stacked->items[0].get(), filter, {2, 4}), mysqlpp::BadQuery);
    EXPECT_EQ(Scalar("select 9"), "9");

    const auto failing = InitValueCatalog("select no_such_column from no_such_table");
    FilterProbe failingHelper(failing->items[0].get(), nullptr, nullptr, nullptr, Connection());
    // A query that fails on the server reaches the caller as BadQuery instead of an empty set of
    // codes.
    EXPECT_THROW(failingHelper.GetFilterCodes(failing->items[0].get(), filter, {2, 4}), mysqlpp::BadQuery);
    EXPECT_EQ(Scalar("select 8"), "8");
}

TEST_F(CatalogHelperDbTest, DictionTreeFilteredOnceEscaped)
{
    Run("create table equip (code varchar(20))");
    // The doubled quote stores 01'x, a code that itself holds a quote and so tests the escaping
    // further down.
    Run("insert into equip values ('01''x'), ('0101'), ('02')");
    CatalogTreeTest::FakeDiction* diction = new CatalogTreeTest::FakeDiction;
    diction->SetName("设备类别");
    diction->roots = {"01'x", "02", "03"};
    ZelkorTable::DictionFactoryImpl dictions;
    dictions.AddDiction(diction);
    const auto root = InitValueCatalog("select code from equip");
    Tessilon::DictionTreeBuilderManager manager;

    const long before = Selects();
    // Both helpers are temporary, but the manager they share keeps the finished tree. The second
    // Build therefore finds it and does not run the InitValue query again.
    Tessilon::CatalogHelper(root->items[0].get(), &manager, &dictions, nullptr, Connection()).Build();
    Tessilon::CatalogHelper(root->items[0].get(), &manager, &dictions, nullptr, Connection()).Build();
    EXPECT_EQ(Selects() - before, 1);  // the tree of a dictionary is built once
    ITreeNodeBuilder::NodeList codes;
    manager.GetChildren("_0", codes);
    ASSERT_EQ(codes.size(), 2u);  // 03 is not among the query's codes
    EXPECT_EQ(codes.front()->props.GetString("DictID", ""), "01'x");

    Tessilon::CatalogHelper helper(root->items[0].get(), &manager, &dictions, nullptr, Connection());
    // With NO_BACKSLASH_ESCAPES a backslash is an ordinary character and a quote can only be
    // doubled. The condition is made after each change of mode and must match exactly one of the
    // three rows in both.
    for (const char* mode : {"", "NO_BACKSLASH_ESCAPES"}) {
        Run(std::string("set session sql_mode = '") + mode + "'");
        Properties out;
        helper.GetConditions("0", out);
        const std::string equal = out.GetString("Equal", "");
        EXPECT_EQ(Scalar("select count(*) from equip where " + equal), "1") << mode << ": " << equal;
    }
}

TEST_F(CatalogHelperDbTest, UnitTreeOverTheUnitTable)
{
    Run("create table danwei (id int primary key, bm varchar(20), name varchar(50), xz varchar(4)) engine=InnoDB");
    // The place in the tree comes from bm, two digits a level: 0101 and 0102 lie under 01, and
    // 010201 under 0102. The ids only name the nodes.
    Run("insert into danwei values (1, '0100000000', '总院', '3'), (2, '0101000000', '设备处', '3'), "
        "(3, '0102000000', '分院', '1'), (4, '0102010000', '维修组', '0')");
    MysqlUnitManager units;
    units.SetConnection(Connection());
    const auto root =
        ReadCatalogText("<C><Catalog Name=\"按单位\" Type=\"-2\"><Item Name=\"全部\" Type=\"0\"><Parameters>"
                        "<Parameter><Key>InheritInclude</Key><Value>dwid in (${id})</Value></Parameter>"
                        "<Parameter><Key>InheritEqual</Key><Value>dwid = '${id}'</Value></Parameter>"
                        "</Parameters></Item></Catalog></C>");
    Tessilon::UnitTreeBuilder builder;
    Tessilon::CatalogHelper helper(root->items[0].get(), &builder, nullptr, &units, Connection());
    helper.Build();
    // Units 2 and 3 are the direct children; unit 4 is one level deeper and does not count.
    EXPECT_EQ(builder.GetChildrenCount("1"), 2);
    // Checked straight after Build, when the children are already counted but unit 2 has no node
    // to return. Unit 4 is looked up only after GetConditions, so keep this order.
    EXPECT_EQ(builder.GetNode("2"), nullptr);
    Properties out;
    helper.GetConditions("1", out);
    // Include lists the unit and everything below it, down to unit 4 under unit 3, while Equal
    // names the unit alone.
    EXPECT_EQ(out.GetString("Include", ""), "dwid in (1,2,3,4)");
    EXPECT_EQ(out.GetString("Equal", ""), "dwid = '1'");
    ASSERT_NE(builder.GetNode("4"), nullptr);
    EXPECT_EQ(builder.GetNode("4")->text, "维修组");
    // The default "?" tells a missing attr from the real "0", which is the xz value of unit 4.
    EXPECT_EQ(builder.GetNode("4")->props.GetString("attr", "?"), "0");
}

}  // namespace
