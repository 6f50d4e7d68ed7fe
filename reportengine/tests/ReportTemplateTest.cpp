/*
 * Exercises how a report template holds its parts: it points at design tables it does not own,
 * looks up each table's condition and calculation script by the table's pointer, and keeps scripts
 * and properties as copies of its own. The first two tests drive the setters directly, change the
 * sources afterwards and read the template back. The other two build a template from a script
 * suite, where scripts are filed under table IDs and have to be matched to the tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportEngineTestSupport.h"
#include "reportengine/ReportTemplate.h"
#include "reportengine/ReportUtil.h"
#include "table/Properties.h"

namespace {

using ReportTest::MakeDesign;

TEST(ReportTemplateTest, CopiesAreIndependentAndShareTheDesigns)
{
    auto t1 = MakeDesign(1, 1, "T1");
    ReportTemplate source;
    source.SetTemplates({t1.get()});
    source.SetCommonScript("c");
    source.SetTemplateCondition(t1.get(), "cond");
    source.SetTemplateCalcScript(t1.get(), "calc");
    source.SetCommonCalcScript("cc");
    source.GetProperties()->SetString("k", "v");

    // The copy is made before the source changes below, so an old value read from it proves that
    // scripts, conditions and properties are not shared.
    ReportTemplate copy(source);
    source.SetCommonScript("changed");
    source.SetTemplateCondition(t1.get(), "changed");
    source.GetProperties()->SetString("k", "changed");

    // Two null entries go in and one design comes out: GetTemplates replaces the vector's contents
    // rather than adding to them.
    std::vector<const CTable*> tables{nullptr, nullptr};
    copy.GetTemplates(tables);
    EXPECT_EQ(std::vector<const CTable*>{t1.get()}, tables);
    EXPECT_STREQ("c", copy.GetCommonScript());
    EXPECT_STREQ("cond", copy.GetTemplateCondition(t1.get()));
    EXPECT_STREQ("calc", copy.GetTemplateCalcScript(t1.get()));
    EXPECT_STREQ("cc", copy.GetCommonCalcScript());
    EXPECT_EQ("v", copy.GetProperties()->GetString("k", ""));

    // A table without entries reads "", never null.
    auto t2 = MakeDesign(1, 1, "T2");
    ASSERT_NE(nullptr, copy.GetTemplateCondition(t2.get()));
    EXPECT_STREQ("", copy.GetTemplateCondition(t2.get()));
    EXPECT_STREQ("", copy.GetTemplateCalcScript(nullptr));
}

TEST(ReportTemplateTest, SetPropertiesReplacesTheBag)
{
    ReportTemplate report;
    report.GetProperties()->SetString("old", "1");
    Properties source;
    source.SetString("new", " 2 ");
    report.SetProperties(&source);
    source.SetString("later", "3");
    // The pointer is taken once and still used after the two later SetProperties calls, which must
    // refill the same bag object and not put another in its place.
    Properties* bag = static_cast<Properties*>(report.GetProperties());
    std::string value;
    EXPECT_FALSE(bag->Contains("old"));
    EXPECT_FALSE(bag->Contains("later"));
    ASSERT_TRUE(bag->Lookup("new", value));
    EXPECT_EQ(" 2 ", value);

    // Its own bag as the source keeps the entries rather than emptying them.
    report.SetProperties(report.GetProperties());
    EXPECT_TRUE(bag->Contains("new"));
    report.SetProperties(nullptr);
    EXPECT_TRUE(bag->IsEmpty());
}

// A table's audit script becomes its condition, and its calculation script is found by the same
// ID. The scripts set under a null name belong to no table: the calculation one becomes the common
// calculation script, while T02 still reads "" for both of its own.
TEST(MakeReportTemplateTest, TakesTheSuitesScriptsByTableId)
{
    auto t01 = MakeDesign(1, 1, "T01");
    auto t02 = MakeDesign(1, 1, "T02");
    ReportTest::MemorySuite suite;
    suite.setCommonScript("c");
    suite.setCalcScript(nullptr, "cc");
    suite.setAuditScript(nullptr, "cross audit");
    suite.setAuditScript("T01", "a1");
    suite.setCalcScript("T01", "k1");
    Properties bag;
    bag.SetString("unit", "1001");

    auto made = ReportUtil::MakeReportTemplate({t01.get(), t02.get()}, &bag, &suite);
    // Changed after the template was made, which must go on reading 1001 from its own copy.
    bag.SetString("unit", "changed");
    ASSERT_NE(nullptr, made);

    std::vector<const CTable*> tables;
    made->GetTemplates(tables);
    EXPECT_EQ((std::vector<const CTable*>{t01.get(), t02.get()}), tables);
    EXPECT_STREQ("a1", made->GetTemplateCondition(t01.get()));
    EXPECT_STREQ("", made->GetTemplateCondition(t02.get()));
    EXPECT_STREQ("k1", made->GetTemplateCalcScript(t01.get()));
    EXPECT_STREQ("", made->GetTemplateCalcScript(t02.get()));
    EXPECT_STREQ("c", made->GetCommonScript());
    EXPECT_STREQ("cc", made->GetCommonCalcScript());
    EXPECT_EQ("1001", made->GetProperties()->GetString("unit", ""));
}

TEST(MakeReportTemplateTest, WithoutTablesOrBagOnlyTheCommonScripts)
{
    ReportTest::MemorySuite suite;
    suite.setCommonScript("c");
    // An empty table name reaches the same script as the null name in the test above.
    suite.setCalcScript("", "cc");
    auto made = ReportUtil::MakeReportTemplate({}, nullptr, &suite);
    ASSERT_NE(nullptr, made);
    std::vector<const CTable*> tables;
    made->GetTemplates(tables);
    EXPECT_TRUE(tables.empty());
    EXPECT_STREQ("c", made->GetCommonScript());
    EXPECT_STREQ("cc", made->GetCommonCalcScript());
    EXPECT_TRUE(static_cast<Properties*>(made->GetProperties())->IsEmpty());
}

}  // namespace
