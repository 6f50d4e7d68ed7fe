// The factory and the builders by schema and by dictionary over the demo
// task, with the real script engine for the conditions.

#include <gtest/gtest.h>

#include "client/document/SelSumSchemaManager.h"
#include "client/document/UnitTreeBuilderByDict.h"
#include "client/document/UnitTreeBuilerFactory.h"
#include "client/document/tests/UnitBuilderFixture.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/Diction.h"
#include "table/DictionImpl.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

using UnitsTest::DemoDocument;
using UnitsTest::TreeShape;

std::string Schema(const std::string& global, const std::string& nodes)
{
    return "<selsum name=\"S\"><script>var limit = 0;</script><scriptglobalcondition>" + global +
           "</scriptglobalcondition>" + nodes + "</selsum>";
}

std::unique_ptr<IUnitTreeBuilder> Make(CQuorbinDoc& doc, unsigned type)
{
    CUnitTreeBuilerFactory factory(&doc);
    return std::unique_ptr<IUnitTreeBuilder>(factory.CreateBuilder(type));
}

// The cover's 上级代码 cell (SJDM) as the dictionary "1" input, and the
// dictionary: 10000 (the group's branches) and 20000 (no units).
void UseDictionary(CQuorbinDoc& doc, const char* prefix, const char* width = nullptr)
{
    CTable* cover = doc.GetCoverTable();
    CCell& cell = cover->GetCell(3, 1);
    Properties bag;
    bag.SetString("l", "2");
    cell.SetStyle(cover->GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
    cell.SetDictName("1");
    if (width) {
        CCell& code = cover->GetCell(0, 1);
        Properties size;
        size.SetString("b", width);
        code.SetStyle(cover->GetStyleManager()->NewStyle(code.GetStyle(), size, nullptr));
    }
    auto* dictionary = new ZelkorTable::DictionImpl("1", "1");
    dictionary->SetLevels({5});
    (void)dictionary->AddDictItem("10000", "集团");
    (void)dictionary->AddDictItem("20000", "空");
    doc.GetDictionFactory()->AddDiction(dictionary);
    std::ofstream(doc.GetTaskDir() + "/codedictsum.properties") << "codedictnum.1.prefix=" << prefix << "\n";
}

TEST(UnitTreeBuilerFactoryTest, KindsAndDictionaryNumbers)
{
    DemoDocument demo;
    EXPECT_EQ(0, Make(demo.doc, 0)->GetBuilderType());
    EXPECT_EQ(1, Make(demo.doc, 1)->GetBuilderType());
    EXPECT_EQ(nullptr, Make(demo.doc, 3));
    EXPECT_EQ(nullptr, Make(demo.doc, 2 + 8 * 1));  // no cover cell reads 1 yet
    UseDictionary(demo.doc, "9");
    EXPECT_EQ(2, Make(demo.doc, 2 + 8 * 1)->GetBuilderType());
    EXPECT_EQ(nullptr, Make(demo.doc, 2 + 8 * 2));
}

TEST(UnitTreeBuilderBySumSchemaTest, GroupsUnitsByTheirConditions)
{
    DemoDocument demo;
    demo.UseSchema(Schema("fm.b2 == \"0\"",
                          "<node id=\"10001\" name=\"盈利单位\" logicexpr=\"t02.b4 &gt; limit\">"
                          "<node id=\"10003\" name=\"大\" logicexpr=\"t02.b4 &gt; 45\"/></node>"
                          "<node id=\"10002\" name=\"亏损单位\" logicexpr=\"t02.b4 &lt; limit\"/>"));
    demo.doc.SetCurrentUnitKey("120000");
    ASSERT_EQ(1, demo.doc.LoadUnitData());
    auto builder = Make(demo.doc, 1);
    builder->Build();
    // The child is tried first; nodes without units go; 100009 fails the
    // global condition.
    // The schema's units do not exist: their nodes carry empty keys.
    EXPECT_EQ("盈利单位()[,120000] 亏损单位()[130000] 其他()[100009]", TreeShape(*builder));
    EXPECT_EQ("10001H", builder->GetNode("10003H")->parentCode);
    EXPECT_EQ("110000", builder->GetNode("10003H")->children.front()->code);
    std::vector<ITreeNodeBuilder::Node*> all;
    builder->GetAllNodes(all);
    EXPECT_EQ(4u, all.size());  // units only: the schema's units do not exist
    // The current unit and its data come back after the build.
    EXPECT_EQ("120000", demo.doc.GetCurrentUnitKey());
    EXPECT_EQ("40.00", demo.doc.FindTable("T02")->GetCellValue(3, 1));
    EXPECT_TRUE(demo.sink.Texts().empty());
}

TEST(UnitTreeBuilderBySumSchemaTest, TheDemoSchemaByProfitAndLoss)
{
    DemoDocument demo;
    std::list<CSelSumSchema*> schemas;
    CSelSumSchemaManager(demo.doc.GetTaskDir()).LoadSchemas(schemas, 0);
    ASSERT_EQ(1u, schemas.size());
    std::shared_ptr<CSelSumSchema> schema(schemas.front());
    EXPECT_EQ("按盈亏", schema->GetName());
    demo.doc.SetSumSchema(schema);
    auto builder = Make(demo.doc, 1);
    builder->Build();
    EXPECT_EQ("盈利单位()[110000,120000] 亏损单位()[130000] 其他()[100009]", TreeShape(*builder));
}

TEST(UnitTreeBuilderBySumSchemaTest, WhatConditionsAdmit)
{
    const struct {
        const char* global;
        const char* condition;
        bool admitted;
    } cases[] = {
        {"", "1", true},          {"", "1.5", false},     {"", "'1'", false},   {"", "({})", false},
        {"", "2/2", true},        {"", "true", true},     {"", "0", false},     {"", "null", false},
        {"0", "true", true},      // only the boolean false refuses
        {"false", "true", false}, {"1 +", "true", true},  // a global condition that does not compile is none
    };
    DemoDocument demo;
    for (const auto& c : cases) {
        demo.UseSchema(Schema(c.global, std::string("<node id=\"10001\" name=\"N\" logicexpr=\"") + c.condition +
                                            "\"/>"));
        auto builder = Make(demo.doc, 1);
        builder->Build();
        EXPECT_EQ(c.admitted ? "N()[100009,110000,120000,130000]" : "其他()[100009,110000,120000,130000]",
                  TreeShape(*builder))
            << c.global << " / " << c.condition;
    }
    demo.UseSchema(Schema("", "<node id=\"10001\" name=\"N\" logicexpr=\"(\"/>"));
    Make(demo.doc, 1)->Build();
    EXPECT_EQ((std::vector<std::string>{"10001H公式错：\nvar limit = 0;\n("}), demo.sink.Texts());
    // A child whose condition did not compile is passed over for its parent.
    demo.sink.Clear();
    demo.UseSchema(Schema("", "<node id=\"10002\" name=\"M\" logicexpr=\"true\">"
                              "<node id=\"10001\" name=\"N\" logicexpr=\"(\"/></node>"));
    auto skipping = Make(demo.doc, 1);
    skipping->Build();
    EXPECT_EQ("M()[100009,110000,120000,130000]", TreeShape(*skipping));
    EXPECT_EQ(1u, demo.sink.Texts().size());
}

TEST(UnitTreeBuilderBySumSchemaTest, ExistingAggregateUnitsKeepTheirKeysAndAreNeverPlaced)
{
    DemoDocument demo;
    ASSERT_EQ(1, demo.Units().AddUnit("10001H"));
    demo.UseSchema(Schema("", "<node id=\"10001\" name=\"N\" logicexpr=\"true\"/>"));
    auto builder = Make(demo.doc, 1);
    builder->Build();
    EXPECT_EQ("N(10001H)[100009,110000,120000,130000]", TreeShape(*builder));
    // Without a schema the tree is empty.
    demo.doc.SetSumSchema(nullptr);
    auto empty = Make(demo.doc, 1);
    empty->Build();
    EXPECT_EQ("", TreeShape(*empty));
}

TEST(UnitTreeBuilderByDictTest, AggregateCodes)
{
    const struct {
        const char* prefix;
        const char* code;
        int width;
        const char* expected;
    } cases[] = {{"99", "110", 9, "991100000"}, {"99", "110", 4, "9911"}, {"", "innerother", 5, "inner"},
                 {"99", "110", 0, "99110"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, DictAggregateCode(c.prefix, c.code, c.width)) << c.width;
}

TEST(UnitTreeBuilderByDictTest, ItemsWithUnitsGetAggregateUnitsThatGoWithTheTree)
{
    DemoDocument demo;
    UseDictionary(demo.doc, "99");
    demo.doc.SetCurrentUnitKey("110000");
    ASSERT_EQ(1, demo.doc.LoadUnitData());
    {
        auto builder = Make(demo.doc, 2 + 8);
        builder->Build();
        // Width 5: "99" + "10000" is cut to "99100"; "其他" gets "99inn".
        EXPECT_EQ("集团(99100H)[110000,120000,130000] 其他(99innH)[100009]", TreeShape(*builder));
        EXPECT_EQ("演示集团", demo.Units().GetUnitName("100009"));
        EXPECT_EQ("集团", demo.Units().GetUnitName("99100H"));
        std::vector<ITreeNodeBuilder::Node*> all;
        builder->GetAllNodes(all);
        EXPECT_EQ(4u, all.size());
        EXPECT_EQ("110000", demo.doc.GetCurrentUnitKey());
        EXPECT_EQ("50.00", demo.doc.FindTable("T02")->GetCellValue(3, 1));
    }
    EXPECT_EQ(0, demo.Units().IsUnitExisted("99100H"));
    EXPECT_EQ(0, demo.Units().IsUnitExisted("99innH"));
    // Without a current unit none is current afterwards either.
    demo.doc.SetCurrentUnitKey("");
    demo.doc.ClearAllTables();
    auto again = Make(demo.doc, 2 + 8);
    again->Build();
    EXPECT_EQ("", demo.doc.GetCurrentUnitKey());
}

// An aggregate unit that existed before is no unit of the tree: it keeps
// its data through builds and the builder's end.
TEST(UnitTreeBuilderByDictTest, AnExistingAggregateUnitSurvivesBuilds)
{
    DemoDocument demo;
    UseDictionary(demo.doc, "99");
    ASSERT_EQ(1, demo.Units().AddUnit("99100H"));
    ASSERT_EQ(1, demo.Units().SetUnitName("99100H", "旧汇总"));
    {
        auto builder = Make(demo.doc, 2 + 8);
        builder->Build();
        builder->Build();
        EXPECT_NE(0, demo.Units().IsUnitExisted("99100H"));
        EXPECT_EQ(0u, dynamic_cast<CUnitTreeBuilderByDict&>(*builder).GetGeneratedKeys().count("99100H"));
    }
    EXPECT_NE(0, demo.Units().IsUnitExisted("99100H"));
    EXPECT_EQ("旧汇总", demo.Units().GetUnitName("99100H"));
}

// A code of the wrong width cannot be added: its node keeps an empty key
// and nothing is recorded to delete later.
TEST(UnitTreeBuilderByDictTest, RefusedAggregateUnitsKeepAnEmptyKey)
{
    DemoDocument demo;
    UseDictionary(demo.doc, "99", "4");
    auto builder = Make(demo.doc, 2 + 8);
    builder->Build();
    EXPECT_EQ("集团()[110000,120000,130000] 其他()[100009]", TreeShape(*builder));
    EXPECT_TRUE(dynamic_cast<CUnitTreeBuilderByDict&>(*builder).GetGeneratedKeys().empty());
    EXPECT_EQ(4, demo.Units().GetUnitCount());
}

}  // namespace
