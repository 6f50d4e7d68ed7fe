// The schema run over the demo task: aggregate units made under their
// parents, members by condition, sums into the nodes; a unit manager that
// refuses an aggregate unit.

#include <gtest/gtest.h>

#include "client/document/SelSumSchemaSum.h"
#include "client/document/tests/UnitBuilderFixture.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "report/unit/IUnitSum.h"
#include "table/Properties.h"

namespace {

using UnitsTest::DemoDocument;

// The document's unit manager, refusing to add the listed keys.
struct RefusingUnits : IUnitManager {
    // Held by reference and not owned, so the wrapped manager must outlive this object. Units
    // added through the wrapper are visible when a test reads demo.Units() directly.
    IUnitManager& inner;
    // Compared as whole keys, with the trailing H included. While the set is empty the wrapper
    // simply forwards.
    std::set<std::string> refused;
    explicit RefusingUnits(IUnitManager& units) : inner(units) {}
    int GetKeyLen() override { return inner.GetKeyLen(); }
    // A listed key returns 0 without reaching the inner manager, so no unit is created. A key that
    // is not listed can still be refused by the inner manager, as 1000H is.
    int AddUnit(const char* key) override { return refused.count(key) ? 0 : inner.AddUnit(key); }
    int DeleteUnit(const char* key) override { return inner.DeleteUnit(key); }
    int UpdateUnit(const char* a, const char* b) override { return inner.UpdateUnit(a, b); }
    void GetAllUnits(std::vector<std::string>& units) override { inner.GetAllUnits(units); }
    int GetUnitCount() const override { return inner.GetUnitCount(); }
    int IsUnitExisted(const char* key) override { return inner.IsUnitExisted(key); }
    void GetProperties(const char* key, Properties& p) override { inner.GetProperties(key, p); }
    std::string GetProperty(const char* key, const char* field) override { return inner.GetProperty(key, field); }
    void SetProperties(const char* key, const Properties& p) override { inner.SetProperties(key, p); }
    int ModifyParentUnit(const char* a, const char* b) override { return inner.ModifyParentUnit(a, b); }
    std::string GetParentUnit(const char* key) override { return inner.GetParentUnit(key); }
    int SetParentUnit(const char* key, const char* parent) override { return inner.SetParentUnit(key, parent); }
    std::string GetUnitName(const char* key) override { return inner.GetUnitName(key); }
    int SetUnitName(const char* key, const char* name) override { return inner.SetUnitName(key, name); }
    std::string GetUnitReportType(const char* key) override { return inner.GetUnitReportType(key); }
    int SetUnitReportType(const char* key, const char* type) override { return inner.SetUnitReportType(key, type); }
    std::string GetGroupUnit(const char* key) override { return inner.GetGroupUnit(key); }
    int SetGroupUnit(const char* key, const char* code) override { return inner.SetGroupUnit(key, code); }
};

// Records every selective sum as "target:unit,unit".
struct RecordingSum : IUnitSum {
    // Kept in call order. The tests compare the whole vector, so a sum that is missing, added or
    // moved fails them.
    std::vector<std::string> sums;
    int CompleteSum(const char*) override { return 0; }
    int SelSum(const char* target, std::list<std::string> units, ProgressCallback*) override
    {
        std::string text = std::string(target) + ":";
        // The comma is left out for the unit equal to the last one: target 10001H with 110000 and
        // 120000 gives "10001H:110000,120000", and an empty list leaves "10001H:".
        for (const std::string& unit : units)
            text += unit + (unit == units.back() ? "" : ",");
        sums.push_back(text);
        return 1;
    }
    // These three do nothing, so a call to them would leave no trace in sums.
    void NodeSum(const char*, int, int) override {}
    void NodeCheck(const char*, int, std::list<NodeCheckError>&) override {}
    void CodeDictSum(ITreeNodeBuilder::Node*) override {}
};

// The comparison signs are escaped because they stand in XML attributes. The bound 45 separates
// 110000, which has 50 in t02.b4, from 120000, which has 40. The condition of 1000 is simply true,
// so its absence from the sums comes from the unit that could not be added, not from a lack of
// members.
const char kRunSchema[] =
    "<selsum name=\"S\"><script></script><scriptglobalcondition>fm.b2 == \"0\"</scriptglobalcondition>"
    "<node id=\"10001\" name=\"盈利单位\" logicexpr=\"t02.b4 &gt; 0\">"
    "<node id=\"10003\" name=\"大\" logicexpr=\"t02.b4 &gt; 45\"/></node>"
    "<node id=\"10002\" name=\"亏损单位\" logicexpr=\"t02.b4 &lt; 0\"/>"
    "<node id=\"1000\" name=\"短\" logicexpr=\"true\"/>"
    "</selsum>";

TEST(SelSumSchemaSumTest, CreatesAggregateUnitsAndSumsTheMembers)
{
    DemoDocument demo;
    // The handle is kept in a local because the run below is given just the raw pointer from
    // get().
    auto schema = demo.UseSchema(kRunSchema);
    RefusingUnits units(demo.Units());
    RecordingSum sum;
    // Membership is decided with the document's own data source and script engine; the test
    // doubles stand in for adding units and summing.
    CSelSumSchemaSum run(schema.get(), &units, &sum, demo.doc.GetScriptDataSource(), demo.doc.GetScriptEngine());
    run.Sum();
    EXPECT_EQ("盈利单位", demo.Units().GetUnitName("10001H"));
    EXPECT_EQ("", demo.Units().GetParentUnit("10001H"));
    // The parent is stored as a unit key, the schema id 10001 plus H. A top-level node gets an
    // empty parent instead.
    EXPECT_EQ("10001H", demo.Units().GetParentUnit("10003H"));
    // Membership does not follow the tree; a parent holds what its own
    // condition admits. "1000H" is one character short: never added.
    EXPECT_EQ((std::vector<std::string>{"10001H:110000,120000", "10002H:130000", "10003H:110000"}), sum.sums);
    EXPECT_EQ((std::vector<std::string>{"下列汇总单位不能增加，不参加汇总:\n1000H"}), demo.sink.Texts());
    EXPECT_EQ(0, demo.Units().IsUnitExisted("1000H"));
}

// The child keeps the parent code the schema gives, so that it hangs under
// the parent once that unit is made.
TEST(SelSumSchemaSumTest, ARefusedParentIsNeitherNamedNorSummedButKeepsItsChild)
{
    DemoDocument demo;
    auto schema = demo.UseSchema(kRunSchema);
    RefusingUnits units(demo.Units());
    // Filled before Sum, which adds the units. 110000 and 120000 still meet the condition of
    // 10001, so its missing sum follows from the refusal.
    units.refused = {"10001H"};
    RecordingSum sum;
    CSelSumSchemaSum run(schema.get(), &units, &sum, demo.doc.GetScriptDataSource(), demo.doc.GetScriptEngine());
    run.Sum();
    EXPECT_EQ(0, demo.Units().IsUnitExisted("10001H"));
    EXPECT_EQ("10001H", demo.Units().GetParentUnit("10003H"));
    EXPECT_EQ((std::vector<std::string>{"10002H:130000", "10003H:110000"}), sum.sums);
    // Two causes share one message: the wrapper refuses 10001H and the inner manager refuses
    // 1000H.
    EXPECT_EQ((std::vector<std::string>{"下列汇总单位不能增加，不参加汇总:\n10001H\n1000H"}), demo.sink.Texts());
}

}  // namespace
