/*
 * Checks how a CUnitSelectCore changes a set of selected unit keys: inversion over all nodes or
 * the first two levels, condition files and their lookup, pattern search, and queries by script.
 * The core works on the caller's own set, so the tests preset and read that set directly.
 * SelectTreeBuilder supplies the nodes, and their order of adding gives the indexes a search
 * returns. For queries, QueryFixture owns the tables bound in the script engine and is also the
 * source that loads each unit's values into them. A search finds nothing until StartFind is
 * called.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/UnitSelectCore.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "script/ScriptProxy.h"
#include "script/ScriptTable.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

namespace fs = std::filesystem;
using Report::CUnitSelectCore;
using Node = ITreeNodeBuilder::Node;
using Keys = std::set<std::string>;
using ZkTest::TempDir;

// Units (code, parent, name) in the order given; roots are those whose
// parent is no node.
class SelectTreeBuilder : public IUnitTreeBuilder {
public:
    // Links a node to its parent only if the parent was added earlier, so parents go first. Codes
    // must be unique, because m_nodes owns the nodes while m_order and the children lists hold
    // plain pointers to them.
    void Add(const std::string& code, const std::string& parent, const std::string& name)
    {
        auto node = std::make_unique<Node>();
        node->code = code;
        node->name = name;
        node->parentCode = parent;
        // The pointer is taken before the move below empties node; the child link then reads it
        // back from m_order.
        m_order.push_back(node.get());
        m_nodes[code] = std::move(node);
        if (Node* up = GetNode(parent.c_str()))
            up->children.push_back(m_order.back());
    }
    void Build() override {}
    // Roots are worked out at the time of the call, so a node whose parent was added after it is
    // no root, although it is missing from that parent's children.
    void GetRootNodes(std::list<Node*>& nodes) override
    {
        for (Node* node : m_order)
            if (!GetNode(node->parentCode.c_str()))
                nodes.push_back(node);
    }
    Node* GetNode(const char* code) override
    {
        const auto found = m_nodes.find(code);
        return found == m_nodes.end() ? nullptr : found->second.get();
    }
    // Appends in the order of Add, without clearing what the caller's vector holds.
    void GetAllNodes(std::vector<Node*>& nodes) override { nodes.insert(nodes.end(), m_order.begin(), m_order.end()); }
    void SetSelUnits(std::set<std::string>*) override {}
    int GetBuilderType() override { return 0; }
    void OnUnitChanged(const std::list<std::string>&, const std::list<std::string>&) override {}
    void OnUnitNameChanged(const char*, const char*) override {}

private:
    std::map<std::string, std::unique_ptr<Node>> m_nodes;
    std::vector<Node*> m_order;
};

// The demo's four units.
struct DemoUnits {
    // Members are built in this order, so the set exists before the core that refers to it, and
    // both the set and the builder outlive the core.
    SelectTreeBuilder builder;
    Keys selection;
    CUnitSelectCore core{selection};
    DemoUnits()
    {
        builder.Add("100009", "", "演示集团");
        builder.Add("110000", "100009", "第一分公司");
        builder.Add("120000", "100009", "第二分公司");
        builder.Add("130000", "100009", "第三分公司");
        core.SetBuilder(&builder);
    }
};

// Binary mode keeps the \r\n of the test texts as written on every platform. The stream closes on
// return, so the file is complete before a core loads it.
void WriteGbk(const fs::path& path, const std::string& utf8)
{
    std::ofstream out(path, std::ios::binary);
    out << Text::Utf8ToGbk(utf8);
}

}  // namespace

TEST(UnitSelectCore, SelectAllNoneAndInvertWorkOnKeysOfNodesOnly)
{
    DemoUnits units;
    units.builder.Add("", "100009", "没有代码");
    units.core.SelectAll();
    EXPECT_EQ(units.selection, (Keys{"100009", "110000", "120000", "130000"}));
    units.core.Invert();
    EXPECT_TRUE(units.selection.empty());
    // A preset no node has drops out of an inversion.
    units.selection = {"999999"};
    units.core.Invert();
    EXPECT_EQ(units.selection, (Keys{"100009", "110000", "120000", "130000"}));
    units.selection = {"110000", "999999"};
    // The first inversion gives 100009, 120000 and 130000, and the second gives back 110000 alone:
    // 999999 is lost on the way because no node has it.
    units.core.Invert();
    units.core.Invert();
    EXPECT_EQ(units.selection, (Keys{"110000"}));
    EXPECT_EQ(units.core.CountText(), "已选择1个单位");
    units.core.ClearAll();
    EXPECT_EQ(units.core.CountText(), "已选择0个单位");
}

TEST(UnitSelectCore, TheSecondLevelScopeKeepsTheFirstTwoLevels)
{
    SelectTreeBuilder builder;
    builder.Add("A", "", "A");
    builder.Add("B", "A", "B");
    builder.Add("C", "B", "C");
    builder.Add("D", "", "D");
    Keys selection{"A", "B", "C"};
    CUnitSelectCore core(selection);
    core.SetBuilder(&builder);
    EXPECT_EQ(core.FirstTwoLevelKeys(), (Keys{"A", "B", "D"}));
    // C lies on the third level, outside the scope, yet it leaves the selection too: the result is
    // built from A, B and D only, of which D alone was not selected. That is why the second
    // inversion gives A and B without C.
    core.InvertSecondLevel();
    EXPECT_EQ(selection, (Keys{"D"}));
    core.InvertSecondLevel();
    EXPECT_EQ(selection, (Keys{"A", "B"}));
}

TEST(UnitSelectCore, ConditionFilesGiveTheComboItems)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string text;  // null: no file
        // Decides alone whether the file is written; a missing file and an empty one must both
        // give just the first item.
        bool write;
        std::vector<std::string> items;
    } cases[] = {
        {"missing", "", false, {"......"}},
        {"empty", "", true, {"......"}},
        {"named and unnamed", "盈利单位=T02[B4] > 0\r\n=T01[A1] > 5\r\n亏损单位=T02[B4] < 0\r\n", true,
         {"......", "T01[A1] > 5", "<亏损单位>", "<盈利单位>"}},
        {"a lone =", "=\r\n", true, {"......", ""}},
    };
    // The third case fixes the order of the items: the placeholder, then the condition without a
    // name as its text, then the named ones in angle brackets, with 亏损单位 ahead of 盈利单位 although
    // the file has them the other way round.
    for (const Case& c : cases) {
        // A folder for each case keeps one case from reading the file of another.
        const fs::path folder = dir.path / c.name;
        fs::create_directories(folder);
        if (c.write)
            WriteGbk(folder / "UnitCondition.properties", c.text);
        DemoUnits units;
        units.core.LoadConditions(folder.string());
        std::vector<std::string> texts;
        for (const auto& item : units.core.GetConditionItems())
            texts.push_back(item.text);
        EXPECT_EQ(texts, c.items) << c.name;
    }
    // Ten thousand conditions.
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += "条件" + std::to_string(i) + "=T02[B4] > " + std::to_string(i) + "\r\n";
    WriteGbk(dir.path / "UnitCondition.properties", many);
    DemoUnits units;
    units.core.LoadConditions(dir.path.string());
    // The 10000 conditions and the placeholder item.
    EXPECT_EQ(units.core.GetConditionItems().size(), 10001u);
    EXPECT_EQ(units.core.NamedCondition("条件9999"), "T02[B4] > 9999");
}

TEST(UnitSelectCore, ConditionsResolveByTheirNameOrTheirText)
{
    TempDir dir;
    WriteGbk(dir.path / "UnitCondition.properties", "盈利单位=T02[B4] > 0\r\n空条件=\r\n");
    DemoUnits units;
    units.core.LoadConditions(dir.path.string());
    using R = CUnitSelectCore::QueryResult;
    // With index -1 nothing is chosen in the combo and the typed text counts, its outer blanks
    // removed. Otherwise data tells how to read the item: 0 is a name in brackets to look up, 1 is
    // the condition text itself, and 2 is the placeholder, which stops without a message. An
    // unknown name and a name without a condition both end as Empty with the message.
    struct Case {
        int index;
        const char* item;
        int data;
        const char* typed;
        R result;
        const char* condition;
        bool message;
    } cases[] = {
        {-1, "", -1, "  ", R::Empty, "", true},
        {-1, "", -1, " T02[B4] > 1 ", R::Done, "T02[B4] > 1", false},
        {0, "......", 2, "", R::Stopped, "", false},
        {1, "<盈利单位>", 0, "", R::Done, "T02[B4] > 0", false},
        {1, "<<盈利单位>>", 0, "", R::Done, "T02[B4] > 0", false},
        {1, "<没有的>", 0, "", R::Empty, "", true},
        {1, "<空条件>", 0, "", R::Empty, "", true},
        {1, "<>", 0, "", R::Empty, "", true},
        {2, "T01[A1] > 5", 1, "", R::Done, "T01[A1] > 5", false},
    };
    for (const Case& c : cases) {
        // A new sink for each case, so that the count below covers only this case's messages.
        RecordingMessageSink sink;
        std::string condition;
        EXPECT_EQ(units.core.ResolveCondition(c.index, c.item, c.data, c.typed, condition), c.result) << c.item;
        EXPECT_EQ(condition, c.condition) << c.item;
        ASSERT_EQ(sink.Messages().size(), c.message ? 1u : 0u) << c.item;
        if (c.message) {
            EXPECT_EQ(sink.Messages()[0].text, "单位条件不能为空");
        }
    }
}

TEST(UnitSelectCore, FindSearchesKeysThenNamesWithCursors)
{
    DemoUnits units;
    RecordingMessageSink sink;
    EXPECT_EQ(units.core.FindNext("^12", false, false, true), -1) << "nothing before 查找";
    units.core.StartFind();
    // Results are positions in the order of adding: 120000 is the third unit, hence 2.
    EXPECT_EQ(units.core.FindNext("^12", false, false, true), 2);
    // No key holds "集团": the key pass closes and the name of 100009 is found.
    units.core.StartFind();
    EXPECT_EQ(units.core.FindNext("集团", false, false, true), 0);
    EXPECT_FALSE(units.core.IsCodePassOpen());
    // Only names now: "1" is in every key but in no name.
    EXPECT_EQ(units.core.FindNext("1", false, false, true), -1);
    // Opens the key pass again; without it "1" would still be sought in names only.
    units.core.StartFind();
    EXPECT_EQ(units.core.FindNext("1", false, false, true), 0);
    EXPECT_EQ(units.core.FindNext("1", false, false, true), 1);
    // Upwards from where the cursor stands.
    EXPECT_EQ(units.core.FindNext("0000$", false, false, false), 2);
    // The downward hit on 1 left the cursor at 2, so the upward search meets 120000 first and
    // 110000 next.
    EXPECT_EQ(units.core.FindNext("0000$", false, false, false), 1);
    // A Chinese character is one character; case is ignored unless asked.
    units.builder.Add("abc001", "", "Abc公司");
    units.core.StartFind();
    EXPECT_EQ(units.core.FindNext("^.分公司$", false, true, true), -1);
    units.core.StartFind();
    // 第一分公司 has five characters, so one dot between 第 and 分 matches it, while the pattern before,
    // with room for four, does not.
    EXPECT_EQ(units.core.FindNext("^第.分公司$", false, true, true), 1);
    units.core.StartFind();
    EXPECT_EQ(units.core.FindNext("ABC", false, false, true), 4);
    units.core.StartFind();
    // The same letters with the second argument true: abc001 would match only if case were
    // ignored.
    EXPECT_EQ(units.core.FindNext("ABC\\d", true, false, true), -1);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(UnitSelectCore, APatternBoostRefusesIsShownAndSearchesNothing)
{
    DemoUnits units;
    units.core.StartFind();
    // Moves the cursor past 110000. If a refused pattern reset it, the last search of this test
    // would give 1 again instead of 2.
    ASSERT_EQ(units.core.FindNext("^11", false, false, true), 1);
    // An open group, an open set, a repeat range that runs backwards, and a lone backslash.
    for (const char* bad : {"(", "[", "a{2,1}", "\\"}) {
        RecordingMessageSink sink;
        EXPECT_EQ(units.core.FindNext(bad, false, false, true), -1) << bad;
        ASSERT_EQ(sink.Messages().size(), 1u) << bad;
        EXPECT_EQ(sink.Messages()[0].text, std::string("查找内容不是有效的正则表达式: ") + bad);
        // A valid pattern that no key matches closes the key pass; a refused one must not.
        EXPECT_TRUE(units.core.IsCodePassOpen());
    }
    // The cursors stayed where they were.
    EXPECT_EQ(units.core.FindNext("0000$", false, false, true), 2);
}

TEST(UnitSelectCore, InvertOverTwentyThousandNodes)
{
    SelectTreeBuilder builder;
    // Codes run from 100000 to 119999, the first being the root and the others its children, so
    // two levels cover all 20000.
    for (int i = 0; i < 20000; ++i)
        builder.Add(std::to_string(100000 + i), i ? "100000" : "", "单位");
    Keys selection{"100001", "999999"};
    CUnitSelectCore core(selection);
    core.SetBuilder(&builder);
    core.Invert();
    // 20000 nodes less the selected 100001; 999999 belongs to no node and does not count.
    EXPECT_EQ(selection.size(), 19999u);
    EXPECT_FALSE(selection.count("100001"));
    EXPECT_EQ(core.FirstTwoLevelKeys().size(), 20000u);
}

namespace {

// A cover table FM and a table T02 whose stored numeric B4 each unit of the
// source sets, both bound in a script engine as the tables of a task are.
struct QueryFixture : Report::IUnitQuerySource {
    RecordingMessageSink sink;
    CTable fm{new ZelkorTable::StyleManager(), "FM", "封面"};
    CTable t02{new ZelkorTable::StyleManager(), "T02", "损益表"};
    CScriptEngine engine;
    // LoadUnit reads this map at each load, so a test changes a unit's data by writing here.
    std::map<std::string, std::string> b4{{"a", "1"}, {"b", "0"}, {"c", "5"}};
    std::map<std::string, std::string> names{{"a", "{a"}, {"b", "b"}, {"c", "{a}"}};

    QueryFixture()
    {
        fm.OnNewTable(2, 2, 0, 0);
        t02.OnNewTable(5, 3, 0, 0);
        Properties numeric;
        numeric.SetString("a", "numeric");
        // Cells are addressed by row and column from 0, so B4 is row 3, column 1.
        CCell& cell = t02.GetCell(3, 1);
        cell.SetStyle(t02.GetStyleManager()->NewStyle(cell.GetStyle(), numeric, nullptr));
        cell.SetAttribute(CCell::ATTR_STORE, true);
        fm.GetCell(0, 0).SetAttribute(CCell::ATTR_STORE, true);
        Properties text;
        text.SetString("a", "text");
        text.SetString("b", "40");
        CCell& name = fm.GetCell(0, 1);
        name.SetStyle(fm.GetStyleManager()->NewStyle(name.GetStyle(), text, nullptr));
        // Lets a condition write FM[DWMC] for this cell.
        name.SetName("DWMC");
        name.SetAttribute(CCell::ATTR_STORE, true);
        fm.CreateRefTable();
        Bind();
    }
    // A fresh global object with the two tables in it, as a task's engine
    // gets when it is set up again.
    void Bind()
    {
        // Init comes first, because the script objects below are made in the context and under the
        // global object the engine has after it.
        ASSERT_EQ(engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()), 1);
        for (CTable* table : {&fm, &t02}) {
            auto* object = new CScriptTable(table);
            CScriptProxy::pushObject(
                engine.GetContext(),
                object->newJSObject(engine.GetContext(), engine.GetGlobalJsObject(), object->getID().c_str()),
                object);
        }
    }
    std::vector<std::string> GetUnits() override { return {"a", "b", "c"}; }
    // Overwrites the same two cells for each unit, in the tables the script objects were made for,
    // so no unit needs a new Bind. A key must be in both maps, since operator[] would add a
    // missing one.
    void LoadUnit(const std::string& key) override
    {
        t02.SetCellValue(3, 1, b4[key].c_str());
        fm.SetCellValue(0, 1, names[key].c_str());
    }
    // An empty list means both tables, so a test that wants T02 left out names FM explicitly.
    CUnitSelectCore::QueryResult Run(CUnitSelectCore& core, const std::string& condition,
                                     std::vector<CTable*> tables = {})
    {
        if (tables.empty())
            tables = {&fm, &t02};
        return core.RunQuery(condition, tables, "FM", engine, *this, nullptr);
    }
};

}  // namespace

TEST(UnitSelectQuery, ARepeatedQueryFollowsTheDataAndEveryChangeOfWhatItWasCompiledFrom)
{
    QueryFixture f;
    Keys selection;
    {
        // One core serves all the runs below, so anything it keeps from an earlier compilation
        // would show in a later result.
        CUnitSelectCore core(selection);
        using Result = CUnitSelectCore::QueryResult;
        ASSERT_EQ(f.Run(core, "T02[B4] > 0"), Result::Done) << ::testing::PrintToString(f.sink.Texts());
        EXPECT_EQ(selection, (Keys{"a", "c"}));
        // The same condition again sees the data of now.
        f.b4["b"] = "2";
        ASSERT_EQ(f.Run(core, "T02[B4] > 0"), Result::Done);
        EXPECT_EQ(selection, (Keys{"a", "b", "c"}));
        // Now a is 1, b is 2 and c is 5, so a drops out.
        ASSERT_EQ(f.Run(core, "T02[B4] > 1"), Result::Done);
        EXPECT_EQ(selection, (Keys{"b", "c"}));
        // Without T02 among the tables the condition does not compile,
        // though it did a moment ago; nor does it the second time.
        for (int i = 0; i < 2; ++i) {
            f.sink.Clear();
            // A key that is no unit: it survives only if the failed query leaves the selection
            // alone.
            selection = {"x"};
            EXPECT_EQ(f.Run(core, "T02[B4] > 1", {&f.fm}), Result::CompileError);
            EXPECT_EQ(selection, Keys{"x"});
            ASSERT_EQ(f.sink.Texts().size(), 1u);
            // Tests for the prefix only; the rest of the message is left open.
            EXPECT_EQ(f.sink.Texts()[0].rfind("公式错：\n", 0), 0u) << f.sink.Texts()[0];
        }
        ASSERT_EQ(f.Run(core, "T02[B4] > 1"), Result::Done);
        EXPECT_EQ(selection, (Keys{"b", "c"}));
        // The engine set up again has lost every script compiled in it.
        f.Bind();
        ASSERT_EQ(f.Run(core, "T02[B4] > 1"), Result::Done) << ::testing::PrintToString(f.sink.Texts());
        EXPECT_EQ(selection, (Keys{"b", "c"}));
        // A script that does not compile is shown every time.
        for (int i = 0; i < 2; ++i) {
            f.sink.Clear();
            EXPECT_EQ(f.Run(core, "T02[B4] >"), Result::CompileError);
            EXPECT_EQ(f.sink.Texts().size(), 1u);
        }
        // A failed compilation must not spoil the condition that worked before it.
        ASSERT_EQ(f.Run(core, "T02[B4] > 1"), Result::Done);
    }
}

TEST(UnitSelectQuery, ABraceInATextConstantOfTheConditionOpensNoBlock)
{
    QueryFixture f;
    Keys selection;
    CUnitSelectCore core(selection);
    // The stored names are "{a" for a, "b" for b and "{a}" for c, so an unbalanced brace and a
    // balanced one are both compared as plain text.
    const std::pair<const char*, Keys> cases[] = {
        {"FM[DWMC] = \"{a\"", {"a"}},
        {"FM[DWMC] = \"{a}\"", {"c"}},
        {"FM[DWMC] <> \"{a\"", {"b", "c"}},
    };
    for (const auto& [condition, selected] : cases) {
        ASSERT_EQ(f.Run(core, condition), CUnitSelectCore::QueryResult::Done)
            << ::testing::PrintToString(f.sink.Texts());
        EXPECT_EQ(selection, selected) << condition;
    }
}
