// The quick query's node tree: the trees built from tables, the file
// "QuickQuery.config" written and read, and files that do not read.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "client/analysis/quickquery/QueryNodeTreeBuilder.h"
#include "platform/fs/AtomicFile.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

using Quarne::CQueryNodeTreeBuilder;
using Node = ITreeNodeBuilder::Node;

// Collects the keys in a property bag and has the table's style manager make a style from the
// cell's present one and that bag. The cell then gets the new style.
void StyleCell(CTable& table, int row, int col, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    Properties bag;
    for (const auto& [key, value] : keys)
        bag.SetString(key, value);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

// The builder makes items of stored cells only. Clearing the flag everywhere first leaves just the
// cells that a test marks itself.
void UnstoreAll(CTable& table)
{
    for (int r = 0; r < table.GetRowCount(); ++r)
        for (int c = 0; c < table.GetColumnCount(); ++c)
            table.GetCell(r, c).SetAttribute(CCell::ATTR_STORE, false);
}

// T01 with one stored cell: a numeric C5 of two decimals, width 10, right.
std::unique_ptr<CTable> BalanceTable()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T01", "资产负债表");
    // The table needs its rows and columns before its cells can be reached. Clearing the flags
    // comes next, and C5 is marked after that, or its own flag would be lost again.
    table->OnNewTable(2, 2, 0, 0);
    UnstoreAll(*table);
    // In the written item these keys come back as dataType 1, decimal 2, textLen 10 and horialign
    // 2.
    StyleCell(*table, 1, 1, {{"a", "numeric"}, {"d", "2"}, {"b", "10"}, {"p", "right"}});
    CCell& cell = table->GetCell(1, 1);
    // The expression is built from the table identifier and this name, giving "T01.C5", not from
    // the cell's row and column. The description below becomes the item's label.
    cell.SetName("C5");
    cell.SetDescription("货币资金");
    cell.SetAttribute(CCell::ATTR_STORE, true);
    return table;
}

std::string FileText(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(AtomicFile::ReadBytes(path, bytes)) << path;
    return Text::GbkToUtf8(bytes);
}

std::vector<std::string> Codes(const std::list<Node*>& nodes)
{
    std::vector<std::string> codes;
    for (const Node* node : nodes)
        codes.push_back(node->code);
    return codes;
}

TEST(QueryNodeTree, ANumericCellIsWrittenAsAnItemWithItsExpression)
{
    auto table = BalanceTable();
    CQueryNodeTreeBuilder builder;
    // With 1 the builder makes two roots, dimensions and indicators, with a catalog for each table
    // under both. With 0 it makes the plain tree of one catalog per table.
    builder.BuildFromTables({table.get()}, 1);
    ZkTest::TempDir dir;
    const std::string path = dir / "QuickQuery.config";
    ASSERT_TRUE(builder.Save(path)) << builder.GetLastError();
    EXPECT_EQ(builder.GetFilePath(), path);
    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(path, bytes));
    // Attributes are written in the byte order of their names, so the whole tag can be searched as
    // one string. The literal is converted because the file's bytes are GBK.
    const std::string item = Text::Utf8ToGbk(
        "<item dataType=\"1\" decimal=\"2\" horialign=\"2\" isfloat=\"false\" label=\"货币资金\" nodeType=\"0\" "
        "tableid=\"T01\" textLen=\"10\">");
    const std::size_t at = bytes.find(item);
    ASSERT_NE(at, std::string::npos) << Text::GbkToUtf8(bytes);
    const std::size_t expression = bytes.find("<expression>T01.C5</expression>", at);
    // Only white space may stand between the item's tag and its expression, so no other element
    // comes in between.
    ASSERT_NE(expression, std::string::npos);
    // The expression is the item's own child.
    EXPECT_EQ(Text::Trim(bytes.substr(at + item.size(), expression - at - item.size())), "");
    // A search backwards from position 0 can match only at the start, so this checks that the file
    // begins with the declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"gb2312\"?>", 0), 0u);
    // The unit dimension and both roots are there, catalogs as catalogs.
    const std::string text = Text::GbkToUtf8(bytes);
    EXPECT_NE(text.find("<catalog label=\"维度\" nodeType=\"-1\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<catalog label=\"指标\" nodeType=\"-1\">"), std::string::npos);
    EXPECT_NE(text.find("<expression>T01.UNITID</expression>"), std::string::npos);
}

TEST(QueryNodeTree, TheDimensionTreeRegistersCatalogsAndTheirDirectChildren)
{
    auto table = BalanceTable();
    auto empty = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T09", "空表");
    empty->OnNewTable(1, 1, 0, 0);
    UnstoreAll(*empty);
    CQueryNodeTreeBuilder builder;
    // T09 has no stored cell. Its two catalogs are created and numbered but find no children,
    // which is the case this test is about.
    builder.BuildFromTables({table.get(), empty.get()}, 1);
    std::list<Node*> roots;
    builder.GetRootNodes(roots);
    EXPECT_EQ(Codes(roots), (std::vector<std::string>{"0", "1"}));
    // T01: D "2" with the unit "4", I "3" with the cell "5"; T09's catalogs
    // "6" and "7" had no children and are gone.
    std::vector<Node*> all;
    builder.GetAllNodes(all);
    std::vector<std::string> codes;
    for (const Node* node : all)
        codes.push_back(node->code);
    EXPECT_EQ(codes, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    ASSERT_NE(builder.GetNode("5"), nullptr);
    EXPECT_EQ(builder.GetNode("5")->parentCode, "3");
    // The code counts nodes in the order they are made, parents before children; the expression is
    // kept as a property beside it.
    EXPECT_EQ(builder.GetNode("5")->properties.GetString("expression", ""), "T01.C5");
    EXPECT_EQ(builder.GetNode("4")->properties.GetString("label", ""), "单位标识");
    EXPECT_EQ(builder.GetNode("2")->name, "资产负债表[T01]");
    // A dropped catalog is gone from the lookup as well, not only from the tree. Its number is not
    // given to another node.
    EXPECT_EQ(builder.GetNode("6"), nullptr);
    EXPECT_EQ(builder.GetBuilderType(), 3);
}

TEST(QueryNodeTree, ThePlainTreeHasACatalogPerTableAndTheUnitUnderTheFirst)
{
    auto table = BalanceTable();
    CQueryNodeTreeBuilder builder;
    builder.BuildFromTables({table.get()}, 0);
    std::list<Node*> roots;
    builder.GetRootNodes(roots);
    ASSERT_EQ(roots.size(), 1u);
    const Node* catalog = roots.front();
    EXPECT_EQ(catalog->name, "资产负债表[T01]");
    ASSERT_EQ(catalog->children.size(), 2u);
    // In the plain tree the unit's expression starts with FM, while the tree with dimensions uses
    // the table's own identifier, T01.UNITID.
    EXPECT_EQ(catalog->children.front()->properties.GetString("expression", ""), "FM.UNITID");
    EXPECT_EQ(catalog->children.back()->properties.GetString("expression", ""), "T01.C5");
    EXPECT_EQ(catalog->children.back()->properties.GetString("label", ""), "货币资金");
}

TEST(QueryNodeTree, ReadingNumbersTheNodesInDocumentOrder)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "QuickQuery.config";
    // Twelve nodes: identifiers "0".."11"; the roots come in text order.
    std::ostringstream xml;
    // Codes follow the opening tags: catalog A is "0", its nine items are "1" to "9", the bare
    // item is "10" and catalog B is "11".
    xml << "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<root>\n"
        << "<catalog label=\"A\" nodeType=\"0\">";
    for (int i = 0; i < 9; ++i)
        xml << "<item label=\"i" << i << "\" nodeType=\"0\"><expression>T01.A" << i << "</expression></item>";
    xml << "</catalog>\n<item label=\"bare\" nodeType=\"1\"/>\n<catalog label=\"B\"/>\n</root>\n";
    ASSERT_TRUE(AtomicFile::SaveBytes(path, xml.str()));
    CQueryNodeTreeBuilder builder;
    ASSERT_TRUE(builder.Load(path)) << builder.GetLastError();
    std::vector<Node*> all;
    builder.GetAllNodes(all);
    EXPECT_EQ(all.size(), 12u);
    std::list<Node*> roots;
    builder.GetRootNodes(roots);
    EXPECT_EQ(Codes(roots), (std::vector<std::string>{"0", "10", "11"}));
    // A catalog is a catalog whatever its nodeType said.
    EXPECT_EQ(builder.GetNode("0")->properties.GetInt("nodeType", 0), -1);
    EXPECT_EQ(builder.GetNode("0")->children.size(), 9u);
    // The items count from i0, which has code "1", so code "9" is item i8 with the expression
    // T01.A8.
    EXPECT_EQ(builder.GetNode("9")->properties.GetString("expression", ""), "T01.A8");
    EXPECT_EQ(builder.GetNode("9")->parentCode, "0");
    // An item without an expression has none, and is written with an empty one.
    const Node* bare = builder.GetNode("10");
    // Contains tells a missing expression from an empty one, which a lookup with an empty default
    // could not.
    EXPECT_FALSE(bare->properties.Contains("expression"));
    const std::string again = dir / "again.config";
    ASSERT_TRUE(builder.Save(again));
    // The line break is CR LF and children are indented by two spaces; both belong to the written
    // format.
    EXPECT_NE(FileText(again).find("<item label=\"bare\" nodeType=\"1\">\r\n  <expression></expression>"),
              std::string::npos)
        << FileText(again);
    // What was written reads as it was.
    CQueryNodeTreeBuilder reread;
    ASSERT_TRUE(reread.Load(again));
    std::vector<Node*> rereadAll;
    reread.GetAllNodes(rereadAll);
    // Has to stop the test on a mismatch, because the loop below uses the same index for both
    // vectors.
    ASSERT_EQ(rereadAll.size(), 12u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(rereadAll[i]->name, all[i]->name);
        EXPECT_EQ(rereadAll[i]->parentCode, all[i]->parentCode);
    }
    // The default "x" would come back if the property were missing. An empty result shows that the
    // save and reload turned a missing expression into an empty one.
    EXPECT_EQ(reread.GetNode("10")->properties.GetString("expression", "x"), "");
}

TEST(QueryNodeTree, AnItemsExpressionJoinsItsAttributesWhateverTheirOrder)
{
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The expected entries are in byte order of the keys, as the property bag lists them, so 名称
    // follows the ASCII names. Where an attribute is itself called expression, the child element
    // replaces its value; without a child the attribute stays.
    const struct {
        const char* item;
        Entries entries;
    } cases[] = {
        {"<item a=\"1\" label=\"x\" z=\"2\"><expression>E</expression></item>",
         {{"a", "1"}, {"expression", "E"}, {"label", "x"}, {"z", "2"}}},
        {"<item z=\"2\" a=\"1\" 名称=\"值\"><expression>E</expression></item>",
         {{"a", "1"}, {"expression", "E"}, {"z", "2"}, {"名称", "值"}}},
        {"<item a=\"1\" b=\"2\"><expression>E</expression></item>", {{"a", "1"}, {"b", "2"}, {"expression", "E"}}},
        {"<item x=\"1\"><expression>E</expression></item>", {{"expression", "E"}, {"x", "1"}}},
        {"<item expression=\"A\" x=\"1\"><expression>E</expression></item>", {{"expression", "E"}, {"x", "1"}}},
        {"<item expression=\"A\" x=\"1\"/>", {{"expression", "A"}, {"x", "1"}}},
        {"<item a=\"1\"><expression/></item>", {{"a", "1"}, {"expression", ""}}},
        {"<item a=\"1\" z=\"2\"/>", {{"a", "1"}, {"z", "2"}}},
        // An unknown child ends the item early: the expression after it is
        // the parent catalog's.
        {"<item a=\"1\"><note/><expression>E</expression></item>", {{"a", "1"}}},
        // An expression inside an expression: the outer one ends with the
        // inner text and what follows it.
        {"<item a=\"1\"><expression>x<expression>y</expression>z</expression></item>",
         {{"a", "1"}, {"expression", "yz"}}},
    };
    ZkTest::TempDir dir;
    const std::string path = dir / "QuickQuery.config";
    for (const auto& c : cases) {
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"gb2312\"?><root><catalog label=\"c\">" + std::string(c.item) +
            "</catalog></root>";
        // The text declares gb2312, so the UTF-8 literals are converted before they are written.
        ASSERT_TRUE(AtomicFile::SaveBytes(path, Text::Utf8ToGbk(xml)));
        CQueryNodeTreeBuilder builder;
        ASSERT_TRUE(builder.Load(path)) << builder.GetLastError();
        // The catalog around the item takes code "0", so the item is "1".
        const Node* item = builder.GetNode("1");
        ASSERT_NE(item, nullptr) << c.item;
        // Compares the complete bag, so a surplus property fails as well as a missing or wrong
        // one.
        EXPECT_EQ(Entries(item->properties.begin(), item->properties.end()), c.entries) << c.item;
    }
}

TEST(QueryNodeTree, NodesRegisteredOutOfOrderOrTwiceAreFoundByTheirLastRegistration)
{
    CQueryNodeTreeBuilder builder;
    // The second argument decides whether the node can be found by its code. Node "4" below is
    // made with false and appears in neither the lookup nor the lists.
    Node* two = builder.NewNode("2", true);
    Node* ten = builder.NewNode("10", true);
    // Looking up between registrations matters: nodes added later must still be found and sorted
    // in, even if the first lookup has already put the codes in order.
    EXPECT_EQ(builder.GetNode("2"), two);
    EXPECT_EQ(builder.GetNode("10"), ten);
    // Registered after a lookup, below and above what is there, and again
    // under a code in use: the later node replaces the earlier one.
    Node* one = builder.NewNode("1", true);
    Node* tenAgain = builder.NewNode("10", true);
    Node* three = builder.NewNode("3", true);
    (void)builder.NewNode("4", false);
    std::vector<Node*> all;
    builder.GetAllNodes(all);
    // Codes compare as text, so "10" comes before "2". The first node with code "10" is no longer
    // listed.
    EXPECT_EQ(all, (std::vector<Node*>{one, tenAgain, two, three}));
    EXPECT_EQ(builder.GetNode("10"), tenAgain);
    EXPECT_EQ(builder.GetNode("4"), nullptr) << "an unregistered node is reached through its parent only";
    EXPECT_EQ(builder.GetNode(""), nullptr);
    EXPECT_EQ(builder.GetNode(nullptr), nullptr);
    std::list<Node*> roots;
    builder.GetRootNodes(roots);
    // None of these nodes was given a parent, so all the registered ones are roots.
    EXPECT_EQ(Codes(roots), (std::vector<std::string>{"1", "10", "2", "3"}));
}

TEST(QueryNodeTree, ADamagedFileKeepsWhatItReadAndIsNotSavedOver)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "QuickQuery.config";
    // The text breaks off inside the second item's expression tag. By then three nodes were begun:
    // the catalog "0" and the items "1" and "2".
    const std::string damaged =
        "<?xml version=\"1.0\"?><root><catalog label=\"A\"><item label=\"x\"><expression>T01.A1</expression></item>"
        "<item label=\"y\"><expre";
    ASSERT_TRUE(AtomicFile::SaveBytes(path, damaged));
    CQueryNodeTreeBuilder builder;
    // The failed load reports an error but keeps its nodes, so callers have to look at the result
    // and not at whether the tree is empty.
    EXPECT_FALSE(builder.Load(path));
    EXPECT_FALSE(builder.GetLastError().empty());
    std::vector<Node*> all;
    builder.GetAllNodes(all);
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(builder.GetNode("1")->properties.GetString("expression", ""), "T01.A1");
    EXPECT_FALSE(builder.GetNode("2")->properties.Contains("expression")) << "cut before its expression";
    // The refusal holds for the path that failed to load. The same partial tree may be saved under
    // another name, as the next lines show.
    EXPECT_FALSE(builder.Save(path));
    EXPECT_EQ(FileText(path), damaged) << "the damaged file stays for repair";
    // Elsewhere it saves; after the tables rebuild it, the file may go.
    EXPECT_TRUE(builder.Save(dir / "part.config"));
    auto table = BalanceTable();
    // Building from tables replaces the partial tree, and this also lifts the refusal for the
    // damaged file's path.
    builder.BuildFromTables({table.get()}, 1);
    EXPECT_TRUE(builder.Save(path));
    EXPECT_TRUE(builder.Load(path));
}

TEST(QueryNodeTree, CutFlippedAndHostileFilesNeverCrash)
{
    auto table = BalanceTable();
    CQueryNodeTreeBuilder source;
    source.BuildFromTables({table.get()}, 1);
    ZkTest::TempDir dir;
    const std::string good = dir / "good.config";
    ASSERT_TRUE(source.Save(good));
    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(good, bytes));
    const std::string path = dir / "bad.config";
    CQueryNodeTreeBuilder builder;
    // The loop stays below the full length, so something is missing each time. The cut at 0 is an
    // empty file, which must fail too.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        ASSERT_TRUE(AtomicFile::SaveBytes(path, bytes.substr(0, cut)));
        EXPECT_FALSE(builder.Load(path)) << cut;
    }
    for (std::size_t at = 0; at < bytes.size(); at += 5) {
        std::string flipped = bytes;
        // The result of these loads is not checked, since a changed letter in a label can still be
        // valid XML. The loop is there to show that no change brings the reader down.
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
        ASSERT_TRUE(AtomicFile::SaveBytes(path, flipped));
        (void)builder.Load(path);
    }
    // The first refers to an external entity that names a system file. The second is well-formed:
    // &b; would stand for three times "aaaa", 12 letters. The reader has to refuse both and not
    // expand them.
    const std::string hostile[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY e SYSTEM \"/etc/passwd\">]><root><item label=\"&e;\"/></root>",
        "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><root>&b;</root>",
    };
    for (const std::string& text : hostile) {
        ASSERT_TRUE(AtomicFile::SaveBytes(path, text));
        EXPECT_FALSE(builder.Load(path)) << text;
    }
}

TEST(QueryNodeTree, DeepAndLargeTreesReadAndWrite)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "deep.config";
    {
        // 10,000 nested catalogs: the parser's depth limit refuses them, and
        // what was read is kept.
        std::string xml = "<root>";
        for (int i = 0; i < 10000; ++i)
            xml += "<catalog label=\"c\">";
        // The tags are closed properly, so it is the depth that stops the parser and not broken
        // syntax.
        for (int i = 0; i < 10000; ++i)
            xml += "</catalog>";
        xml += "</root>";
        ASSERT_TRUE(AtomicFile::SaveBytes(path, xml));
        CQueryNodeTreeBuilder builder;
        (void)builder.Load(path);
        std::vector<Node*> all;
        builder.GetAllNodes(all);
        EXPECT_GT(all.size(), 0u);
        // Saved under another name because a file that failed to load is not written over.
        EXPECT_TRUE(builder.Save(dir / "deep-part.config")) << "a deep tree writes without recursion";
    }
    {
        std::string xml = "<root><catalog label=\"all\">";
        for (int i = 0; i < 100000; ++i)
            xml += "<item label=\"n\" nodeType=\"0\"><expression>T01.A1</expression></item>";
        xml += "</catalog></root>";
        ASSERT_TRUE(AtomicFile::SaveBytes(path, xml));
        CQueryNodeTreeBuilder builder;
        ASSERT_TRUE(builder.Load(path)) << builder.GetLastError();
        std::vector<Node*> all;
        builder.GetAllNodes(all);
        // The 100,000 items and the catalog that holds them, with the codes "0" to "100000".
        EXPECT_EQ(all.size(), 100001u);
        // The order is that of text, not of numbers: "100000" comes before "99999". Lookups by
        // code in a tree this size depend on the same order.
        EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const Node* a, const Node* b) { return a->code < b->code; }));
        EXPECT_EQ(builder.GetNode("100000")->parentCode, "0");
        // The last but one item, which shows that expressions stay with their items to the end of
        // a long file.
        EXPECT_EQ(builder.GetNode("99999")->properties.GetString("expression", ""), "T01.A1");
        EXPECT_TRUE(builder.Save(dir / "large.config"));
    }
}

}  // namespace
