// Selective-sum schema files: what the reader keeps, which files the loader
// lists, and damaged files.

#include <filesystem>
#include <fstream>
#include <list>
#include <memory>

#include <gtest/gtest.h>

#include "client/document/SelSumSchema.h"
#include "client/document/SelSumSchemaManager.h"
#include "platform/ui/MessageSink.h"

namespace {

// Serves both as the valid sample and as the base that the damage test cuts and flips. X2 sits
// inside an element that is no node, and X3 has no logicexpr.
const char kSchema[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<selsum name=\"S\" idprefix=\"X\">"
    "<script>var k = 1;</script>"
    "<scriptglobalcondition>k == 1</scriptglobalcondition>"
    "<node id=\"X1\" name=\"一\" logicexpr=\"a &gt; 0\"><other><node id=\"X2\" name=\"二\" logicexpr=\"b\"/></other></node>"
    "<node id=\"X3\" name=\"三\"/>"
    "</selsum>";

TEST(SelSumSchemaTest, ReadsNamesScriptsAndNesting)
{
    CSelSumSchema schema;
    // ASSERT rather than EXPECT, because the lines below dereference the first node.
    ASSERT_TRUE(schema.LoadBytes(kSchema));
    EXPECT_EQ("S", schema.GetName());
    EXPECT_EQ("X", schema.GetIdPrefix());
    EXPECT_EQ("var k = 1;", schema.GetScript());
    EXPECT_EQ("k == 1", schema.GetGlobalConditionScript());
    // Two top-level nodes: X1 and X3. X2 is reached through the children of X1.
    ASSERT_EQ(2u, schema.GetNodes().size());
    const CSelSumSchema::SelSumNode* x1 = schema.GetNodes().front();
    EXPECT_EQ("X1", x1->id);
    EXPECT_EQ("一", x1->name);
    EXPECT_EQ("a > 0", x1->logicExpr);
    // A node inside another element still belongs to the open node.
    ASSERT_EQ(1u, x1->children.size());
    EXPECT_EQ("X2", x1->children.front()->id);
    // A missing logicexpr attribute reads as an empty string.
    EXPECT_EQ("", schema.GetNodes().back()->logicExpr);
    // The count covers nested levels: X1, X2 and X3 give 3, although the top list holds 2.
    EXPECT_EQ(3, CountSchemaNodes(schema.GetNodes()));
}

TEST(SelSumSchemaTest, ScriptWithChildElementKeepsTheTextAfterIt)
{
    CSelSumSchema schema;
    ASSERT_TRUE(schema.LoadBytes("<selsum name=\"S\"><script>before<b/>after</script></selsum>"));
    // The child element discards the text collected before it, so "before" is lost.
    EXPECT_EQ("after", schema.GetScript());
}

// A schema nested far deeper than any file may nest (the reader refuses
// those) is freed node by node, not by one call per level.
TEST(SelSumSchemaTest, ADeepSchemaIsFreedWithoutRecursion)
{
    // The tags are balanced, 40000 opened and 40000 closed, so the refusal is due to depth and not
    // to a missing end tag.
    std::string deep = "<selsum name=\"S\">";
    for (int i = 0; i < 40000; ++i)
        deep += "<node id=\"X\">";
    for (int i = 0; i < 40000; ++i)
        deep += "</node>";
    deep += "</selsum>";
    CSelSumSchema schema;
    EXPECT_FALSE(schema.LoadBytes(deep));
    EXPECT_TRUE(schema.GetNodes().empty());

    // Built by hand because the reader will not produce such depth. Following the last node down
    // keeps the building itself free of recursion.
    auto* root = new CSelSumSchema::SelSumNode;
    CSelSumSchema::SelSumNode* last = root;
    for (int i = 0; i < 300000; ++i) {
        last->children.push_back(new CSelSumSchema::SelSumNode);
        last = last->children.back();
    }
    // A node owns its children, so this one delete has to free the whole chain. One destructor
    // call per level could exhaust the stack at 300000 levels.
    delete root;
}

// A damaged file yields nothing: no nodes read before the damage.
TEST(SelSumSchemaTest, DamagedFilesGiveNothingAndNeverCrash)
{
    const std::string bytes = kSchema;
    // Cuts run from the empty input up to one byte short of the whole. The checks apply where
    // loading fails: no nodes, no name, and an error text.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        CSelSumSchema schema;
        if (!schema.LoadBytes(bytes.substr(0, cut))) {
            EXPECT_TRUE(schema.GetNodes().empty()) << cut;
            EXPECT_EQ("", schema.GetName()) << cut;
            EXPECT_FALSE(schema.GetLastError().empty()) << cut;
        }
    }
    // Flips bits 0, 3 and 6 of each byte in turn. A flip may leave a loadable file, for instance a
    // changed letter in a name, so the result is ignored and the test asks just that the call
    // returns.
    for (std::size_t at = 0; at < bytes.size(); ++at)
        for (int bit = 0; bit < 8; bit += 3) {
            std::string flipped = bytes;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            CSelSumSchema schema;
            (void)schema.LoadBytes(flipped);
        }
    std::string deep = "<selsum name=\"D\">";
    for (int i = 0; i < 10000; ++i)
        deep += "<node id=\"N\">";
    CSelSumSchema schema;
    EXPECT_FALSE(schema.LoadBytes(deep));
    EXPECT_TRUE(schema.GetNodes().empty());
    // Entities are neither expanded nor fetched.
    CSelSumSchema entity;
    EXPECT_FALSE(entity.LoadBytes("<!DOCTYPE selsum [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                  "<selsum name=\"&e;\"/>"));
    EXPECT_EQ("", entity.GetName());
}

struct SchemaFolder {
    // The process id and the test name keep parallel runs out of each other's folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("zk-schemas-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    SchemaFolder() { std::filesystem::create_directories(dir); }
    ~SchemaFolder() { std::filesystem::remove_all(dir); }
    void Write(const char* name, const std::string& text) const
    {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a loader opens the file.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
};

// LoadSchemas hands over raw pointers that the caller must delete. The names are copied first, and
// the schemas outlive the temporary manager.
std::vector<std::string> LoadedNames(const std::string& folder, int kind)
{
    std::list<CSelSumSchema*> schemas;
    CSelSumSchemaManager(folder).LoadSchemas(schemas, kind);
    std::vector<std::string> names;
    for (CSelSumSchema* schema : schemas) {
        names.push_back(schema->GetName());
        delete schema;
    }
    return names;
}

TEST(SelSumSchemaManagerTest, ListsNamedSchemasOfTheKindInNameOrder)
{
    SchemaFolder folder;
    // Written before a.SumSchema, so the expected order A, B cannot come from the order of
    // creation. The mixed-case extension of the other file is accepted too.
    folder.Write("b.sumschema", "<selsum name=\"B\"/>");
    folder.Write("a.SumSchema", "<selsum name=\"A\"/>");
    // This one parses but has no name. Like the broken file and the directory with a matching
    // extension, it is left out without a message.
    folder.Write("noname.sumschema", "<selsum idprefix=\"P\"><node id=\"1\"/></selsum>");
    folder.Write("broken.sumschema", "<selsum name=\"C\"><node id=\"1\">");
    folder.Write("g.grpcaliber", "<selsum name=\"G\"/>");
    std::filesystem::create_directory(folder.dir / "d.sumschema");
    RecordingMessageSink sink;
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), LoadedNames(folder.dir.string(), 0));
    EXPECT_EQ((std::vector<std::string>{"G"}), LoadedNames(folder.dir.string(), 1));
    EXPECT_TRUE(sink.Texts().empty());
    // Kind 2 is unknown: the list stays empty and exactly one message is raised, whereas kinds 0
    // and 1 raised none.
    EXPECT_TRUE(LoadedNames(folder.dir.string(), 2).empty());
    EXPECT_EQ((std::vector<std::string>{"无法识别的模式"}), sink.Texts());
}

}  // namespace
