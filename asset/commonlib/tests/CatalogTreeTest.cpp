/*
 * Follows a catalogue from XML text through tree nodes to filter conditions. Most tests parse a
 * short XML text into Catalog items, pass the first item to a tree builder with Init, call Build
 * and then query nodes by id. The condition tests put CatalogHelper in front of the builder, which
 * fills it and turns templates with ${id} into Include, Equal and Equip values. Builders and
 * helpers get raw pointers to catalogues and sources held by the test, so these have to outlive
 * their use. Counters in the fakes show which queries load from the source.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CatalogTreeFakes.h"
#include "asset/commonlib/database/tree/Catalog.h"
#include "asset/commonlib/database/tree/CatalogHelper.h"
#include "asset/commonlib/database/tree/ContentHandlerCatalogImpl.h"
#include "asset/commonlib/database/tree/CustomTreeBuilder.h"
#include "asset/commonlib/database/tree/DictCommonTreeBuilder.h"
#include "asset/commonlib/database/tree/DictionTreeBuilderManager.h"
#include "asset/commonlib/database/tree/TreeBuilderFactory.h"
#include "asset/commonlib/database/tree/UnitTreeBuilder.h"
#include "table/DictionFactoryImpl.h"

namespace {

using CatalogTreeTest::FakeDiction;
using CatalogTreeTest::FakeUnits;
using Tessilon::Catalog;
using Tessilon::ITreeNodeBuilder;

// Returns the root whether or not the parse succeeded, so tests of broken input can look at what
// is left in it. Both out parameters are optional; a null error is passed on as it is.
std::unique_ptr<Catalog> ReadCatalog(const std::string& xml, bool* parsed = nullptr, std::string* error = nullptr)
{
    auto root = std::make_unique<Catalog>();
    const bool ok = Tessilon::ContentHandlerCatalogImpl::ParseBytes(xml, root.get(), error);
    if (parsed)
        *parsed = ok;
    return root;
}

// Turns a missing key into the marker "<absent>", which keeps it apart from a key that is present
// with an empty value.
std::string Parameter(const Catalog& item, const std::string& key)
{
    std::string value;
    return item.parameters.Lookup(key, value) ? value : "<absent>";
}

// Keeps the order of the list, so a comparison with the result checks the order of the nodes as
// well as their number and ids.
std::vector<std::string> Ids(const ITreeNodeBuilder::NodeList& nodes)
{
    std::vector<std::string> ids;
    for (const ITreeNodeBuilder::Node* node : nodes)
        ids.push_back(node->id);
    return ids;
}

using Texts = std::vector<std::string>;

TEST(CatalogFile, ItemsParametersAndTextsAsWritten)
{
    const auto root = ReadCatalog(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<C><Catalog Name=\" 按单位 \" Type=\"-2\"><Item Name=\"全部\" Type=\"0\"><Parameters>"
        "<Parameter><Key>k</Key><Value>1</Value></Parameter><Parameter><Key>k</Key><Value>2</Value></Parameter>"
        "</Parameters></Item></Catalog><Catalog Name=\"x\"/></C>");
    // The file's outermost element is no Catalog: its Catalog children are the root's items.
    ASSERT_EQ(root->items.size(), 2u);
    EXPECT_EQ(root->items[0]->name, "按单位");
    EXPECT_EQ(root->items[0]->type, -2);
    EXPECT_EQ(root->items[1]->name, "x");
    // Without a Type attribute the item has type -1, which differs from the 0 given for a Type
    // that holds no number.
    EXPECT_EQ(root->items[1]->type, -1);
    ASSERT_EQ(root->items[0]->items.size(), 1u);
    EXPECT_EQ(Parameter(*root->items[0]->items[0], "k"), "1");  // the first of a block wins
}

TEST(CatalogFile, NamesOfEveryLengthAsWritten)
{
    // Around the string's own buffer (15 bytes) and the twice of it that a
    // copy would grow to; with blanks around, trimmed; and a name written to
    // afterwards, as callers do.
    const std::vector<std::string> names = {std::string(15, 'a'), std::string(16, 'b'), "按使用状况12345",
                                            std::string(30, 'c'), std::string(31, 'd'), std::string(200, 'e'),
                                            " " + std::string(20, 'f') + " "};
    std::string xml = "<C>";
    for (const std::string& name : names)
        xml += "<Catalog Name=\"" + name + "\"><Item Name=\"" + name + "\"/></Catalog>";
    const auto root = ReadCatalog(xml + "</C>");
    ASSERT_EQ(root->items.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name alone is written with blanks around it, so its 20 letters are expected
        // without them; the others must come back exactly as given.
        const std::string expected = i + 1 < names.size() ? names[i] : std::string(20, 'f');
        EXPECT_EQ(root->items[i]->name, expected) << i;
        ASSERT_EQ(root->items[i]->items.size(), 1u);
        EXPECT_EQ(root->items[i]->items[0]->name, expected) << i;
    }
    // Growing the 16-byte name by 40 bytes has to give a proper 56-byte string, whatever capacity
    // the parser left it with, and must not disturb the names beside it.
    root->items[1]->name += std::string(40, 'g');
    EXPECT_EQ(root->items[1]->name, std::string(16, 'b') + std::string(40, 'g'));
}

TEST(CatalogFile, ParametersInAnyKeyOrderAsTheBagOrdersThem)
{
    // Keys out of order, GBK keys whose UTF-8 order differs (啊 B0A1 before
    // 吧 B0C9, 一 D2BB after both), a key twice in the block and the Include
    // and Equal elements before, between and after it: the item's bag holds
    // what one SetString a key (the first of the block, the last of the
    // elements) leaves, in the bag's order.
    const auto root = ReadCatalog(
        "<C><Catalog Name=\"c\"><Include>i1</Include><Parameters>"
        "<Parameter><Key>一</Key><Value>1</Value></Parameter><Parameter><Key>z</Key><Value>2</Value></Parameter>"
        "<Parameter><Key>吧</Key><Value>3</Value></Parameter><Parameter><Key>Include</Key><Value>p</Value></Parameter>"
        "<Parameter><Key>a</Key><Value>4</Value></Parameter><Parameter><Key>啊</Key><Value>5</Value></Parameter>"
        "<Parameter><Key>z</Key><Value>6</Value></Parameter><Parameter><Key>B</Key><Value>7</Value></Parameter>"
        "</Parameters><Equal>e1</Equal><Include>i2</Include><Equal>e2</Equal></Catalog></C>");
    ASSERT_EQ(root->items.size(), 1u);
    // Filled through SetString, so the expected order comes from the bag itself. Eight parameters
    // and four elements leave eight keys: the second z, the parameter Include=p and the elements
    // i1 and e1 lose to another value of their key.
    Properties expected;
    const char* const set[][2] = {{"Include", "i2"}, {"一", "1"}, {"z", "2"}, {"吧", "3"},
                                  {"a", "4"},       {"啊", "5"}, {"B", "7"}, {"Equal", "e2"}};
    for (const auto& [key, value] : set)
        expected.SetString(key, value);
    using Entries = std::vector<std::pair<std::string, std::string>>;
    const Entries read(root->items[0]->parameters.begin(), root->items[0]->parameters.end());
    EXPECT_EQ(read, Entries(expected.begin(), expected.end()));
    ASSERT_EQ(read.size(), 8u);
    // B is 42 in hex and comes before the small letters, while 一 begins with D2 in GBK and ends
    // the order. By UTF-8 bytes 一 (E4) would stand before 吧 and 啊 (both E5), so this line would
    // fail if the bag compared UTF-8.
    EXPECT_EQ(read.front().first, "B");
    EXPECT_EQ(read.back().first, "一");
}

TEST(CatalogFile, IncludeAgainstParametersAndInnerItems)
{
    const auto root = ReadCatalog(
        "<C>"
        "<Catalog Name=\"after\"><Parameters><Parameter><Key>Include</Key><Value>p</Value></Parameter></Parameters>"
        "<Include>e</Include></Catalog>"
        "<Catalog Name=\"before\"><Include>e</Include>"
        "<Parameters><Parameter><Key>Include</Key><Value>p</Value></Parameter></Parameters></Catalog>"
        "<Catalog Name=\"text\"><Parameters><Parameter><Key>v</Key><Value>a\n\nb</Value></Parameter>"
        "<Parameter><Key></Key><Value>blank key</Value></Parameter></Parameters>"
        "<Item Name=\"inner\"><Equal> x = 1 </Equal><Item/></Item><Item Name=\"second\"/></Catalog>"
        "</C>");
    ASSERT_EQ(root->items.size(), 3u);
    // The element wins on either side of the block: here it replaces the parameter p read before
    // it, and in the next item the parameter coming after it is dropped.
    EXPECT_EQ(Parameter(*root->items[0], "Include"), "e");
    EXPECT_EQ(Parameter(*root->items[1], "Include"), "e");
    const Catalog& text = *root->items[2];
    EXPECT_EQ(Parameter(text, "v"), "a\n\nb");
    EXPECT_EQ(Parameter(text, ""), "blank key");
    // The Equal element stands inside the inner item and belongs to it alone; the catalogue around
    // it must not get the key.
    EXPECT_EQ(Parameter(text, "Equal"), "<absent>");
    ASSERT_EQ(text.items.size(), 2u);
    // Element text keeps its blanks, whereas a Name is trimmed.
    EXPECT_EQ(Parameter(*text.items[0], "Equal"), " x = 1 ");
    // An Item without any attribute still becomes an item, with an empty name.
    EXPECT_EQ(text.items[0]->items.size(), 1u);
    EXPECT_EQ(text.items[0]->items[0]->name, "");
    EXPECT_EQ(text.items[1]->name, "second");
}

// Where a parameter goes: to the item whose block is open, even while an
// inner item is open; an inner block ends the outer one; a parameter outside
// any block, or of a later block for a key the item has, is dropped, while an
// Include or Equal element replaces the key's value; a block of the file's
// own level goes to the root, which keeps the keys it had.
TEST(CatalogFile, ParametersOfNestedBlocksAndOfTheRoot)
{
    auto root = std::make_unique<Catalog>();
    // Set before parsing so that the block at the file's own level meets a key that already
    // exists: r stays "old", while s is new and is added.
    root->parameters["r"] = "old";
    ASSERT_TRUE(Tessilon::ContentHandlerCatalogImpl::ParseBytes(
        "<C><Parameters><Parameter><Key>r</Key><Value>new</Value></Parameter>"
        "<Parameter><Key>s</Key><Value>1</Value></Parameter></Parameters><Equal>top</Equal>"
        "<Catalog Name=\"o\"><Parameters><Parameter><Key>a</Key><Value>1</Value></Parameter>"
        "<Item Name=\"i\"><Parameter><Key>x</Key><Value>1</Value></Parameter>"
        "<Parameters><Parameter><Key>b</Key><Value>2</Value></Parameter></Parameters></Item>"
        "<Parameter><Key>c</Key><Value>3</Value></Parameter></Parameters>"
        "<Parameters><Parameter><Key>a</Key><Value>2</Value></Parameter>"
        "<Parameter><Key>Equal</Key><Value>p</Value></Parameter></Parameters><Equal>e1</Equal><Equal>e2</Equal></Catalog>"
        "<Catalog Name=\"n\"><Parameters><Item Name=\"j\"/><Parameter><Key>d</Key><Value>4</Value></Parameter>"
        "</Parameters><Parameter><Key>z</Key><Value>9</Value></Parameter></Catalog></C>",
        root.get()));
    EXPECT_EQ(Parameter(*root, "r"), "old");
    EXPECT_EQ(Parameter(*root, "s"), "1");
    EXPECT_EQ(Parameter(*root, "Equal"), "top");
    ASSERT_EQ(root->items.size(), 2u);
    const Catalog& outer = *root->items[0];
    EXPECT_EQ(Parameter(outer, "a"), "1");
    EXPECT_EQ(Parameter(outer, "x"), "1");  // the inner item's block had not begun
    // By the time c is read, the inner item's block has ended the outer one and has closed itself,
    // so no block is open to take c.
    EXPECT_EQ(Parameter(outer, "c"), "<absent>");
    // The parameter value p gives way to e1, and e1 to e2, because each Equal element replaces
    // what the key held.
    EXPECT_EQ(Parameter(outer, "Equal"), "e2");
    // The three keys are a, x and Equal; the a=2 of the second block changes nothing.
    EXPECT_EQ(outer.parameters.GetCount(), 3u);
    ASSERT_EQ(outer.items.size(), 1u);
    EXPECT_EQ(Parameter(*outer.items[0], "b"), "2");
    EXPECT_EQ(outer.items[0]->parameters.GetCount(), 1u);
    const Catalog& next = *root->items[1];
    // The item j opens and closes inside the block without a block of its own, so d still goes to
    // the catalogue n and j stays without parameters.
    EXPECT_EQ(Parameter(next, "d"), "4");
    // z stands after the block's end and is dropped, which leaves d alone.
    EXPECT_EQ(next.parameters.GetCount(), 1u);
    ASSERT_EQ(next.items.size(), 1u);
    EXPECT_TRUE(next.items[0]->parameters.IsEmpty());
}

// An element's text is what came since the last start tag of any element:
// an element inside another cuts what the outer one had gathered, and an
// outer element read after an inner one gets the inner text and what
// follows. Names are compared whole, prefix included; character references
// and CDATA sections reach the handler in several calls and are joined.
TEST(CatalogFile, TextsAroundInnerElements)
{
    // Two cases traced: in "a<Note/>b" the start of Note discards a, and Include ends with b. In
    // "<Equal>e</Equal>t" the start of Equal clears the text, e is gathered and read at its end,
    // then t is added with no start tag between, so Include ends with et.
    const struct {
        const char* content;     // inside <Catalog Name="c">
        const char* parameters;  // of the catalogue, in the bag's order
        std::size_t items;
    } cases[] = {
        {"<Include>a<Note/>b</Include>", "Include=b;", 0},
        {"<Equal>a<Note>n</Note></Equal>", "Equal=n;", 0},
        {"<Include><Equal>e</Equal>t</Include>", "Equal=e;Include=et;", 0},
        {"<Include>a<Item Name=\"i\"/>b</Include>", "Include=b;", 1},
        {"<Include>a&amp;b&#x4e00;c<![CDATA[<d>]]></Include>", "Include=a&b一c<d>;", 0},
        {"<x:Include xmlns:x=\"u\">p</x:Include><Include xmlns=\"u\">q</Include>", "Include=q;", 0},
        {"<Parameters><Parameter><Key>k<b/>ey</Key><Value>v</Value></Parameter></Parameters>", "ey=v;", 0},
        {"<Parameters><Parameter><Key>k<Value>v</Value>x</Key></Parameter></Parameters>", "vx=v;", 0},
        // The outer parameter ends with the inner one's key: the first value stays.
        {"<Parameters><Parameter><Parameter><Key>a</Key><Value>1</Value></Parameter><Value>2</Value>"
         "</Parameter></Parameters>",
         "a=1;", 0},
        {"<Parameters><Parameter><Value>v</Value><Key>k</Key><Value>w</Value></Parameter>"
         "<Parameter><Value>u</Value></Parameter></Parameters>",
         "=u;k=w;", 0},
        // A parameter taken leaves the text read after it as it was.
        {"<Include><Parameters><Parameter><Key>k</Key><Value>v</Value></Parameter></Parameters></Include>",
         "Include=v;k=v;", 0},
        {"<Equal><Parameters><Parameter><Value>v</Value><Key>k</Key></Parameter></Parameters></Equal>", "Equal=k;k=v;",
         0},
        {"<Include><Value>v</Value>w</Include><Equal><Key>k</Key></Equal>", "Equal=k;Include=vw;", 0},
        {"<Parameters><Parameter><Key><Value>v</Value></Key></Parameter>"
         "<Parameter><Value><Key>k</Key></Value></Parameter></Parameters>",
         "k=k;v=v;", 0},
        {"<Include><Include>a</Include></Include><Equal><Include>b</Include></Equal>", "Equal=b;Include=b;", 0},
        {"<Equal><Include>a</Include>b</Equal><Include><Key>k</Key></Include>", "Equal=ab;Include=k;", 0},
        {"<Include><Item Name=\"i\"><Include>x</Include></Item></Include>", "Include=x;", 1},
    };
    for (const auto& c : cases) {
        bool parsed = false;
        const auto root = ReadCatalog(std::string("<C><Catalog Name=\"c\">") + c.content + "</Catalog></C>", &parsed);
        ASSERT_TRUE(parsed) << c.content;
        ASSERT_EQ(root->items.size(), 1u) << c.content;
        std::string read;
        // Joins the entries into one string, so a single comparison covers keys, values, their
        // order and any surplus entry. A Parameter without a Key is stored under the empty key,
        // which gives "=u;", and of two Values in one Parameter the later is taken, as in "k=w;".
        for (const auto& [key, value] : root->items[0]->parameters)
            read += key + "=" + value + ";";
        EXPECT_EQ(read, c.parameters) << c.content;
        EXPECT_EQ(root->items[0]->items.size(), c.items) << c.content;
    }
}

// The file's own level the same way: a value taken stays in the element
// around, and a second end of a parameter finds it gone.
TEST(CatalogFile, RootTextsAroundItsParameters)
{
    const auto root = ReadCatalog(
        "<C><Include><Parameters><Parameter><Key>r</Key><Value>x</Value></Parameter></Parameters></Include>"
        "<Parameters><Parameter><Parameter><Key>s</Key><Value>1</Value></Parameter><Key>t</Key></Parameter>"
        "</Parameters></C>");
    std::string read;
    for (const auto& [key, value] : root->parameters)
        read += key + "=" + value + ";";
    // x is stored under r at the end of its Parameter, yet stays the gathered text, so the end of
    // Include reads it again. The inner Parameter's end stores s=1 and uses up the value, so the
    // outer one ends with the key t and nothing to go with it: "t=;".
    EXPECT_EQ(read, "Include=x;r=x;s=1;t=;");
}

TEST(CatalogFile, TypeAttributes)
{
    const struct {
        const char* attribute;
        // Three results need telling apart: -1 when the attribute is missing, 0 when the text
        // gives no number that fits an int, and the number itself otherwise. The limits are tried
        // from both sides: 2147483647 is kept, 2147483648 gives 0. The smallest int is written as
        // a subtraction because 2147483648 does not fit an int literal.
        int type;
    } cases[] = {
        {"", -1},
        {"Type=\"3\"", 3},
        {"Type=\" -4\"", -4},
        {"Type=\"abc\"", 0},
        {"Type=\"99999999999\"", 0},  // no int holds it: no builder's number
        {"Type=\"-99999999999\"", 0},
        {"Type=\"\"", 0},
        {"Type=\"-\"", 0},
        {"Type=\"-0\"", 0},
        {"Type=\"007\"", 7},
        {"Type=\"+2\"", 2},
        {"Type=\"2x\"", 2},  // read as far as it is a number
        {"Type=\"-999999999\"", -999999999},
        {"Type=\"2147483647\"", 2147483647},
        {"Type=\"-2147483648\"", -2147483647 - 1},
        {"Type=\"2147483648\"", 0},
        {"type=\"5\"", -1},  // names are compared with case
    };
    for (const auto& c : cases) {
        const auto root = ReadCatalog(std::string("<C><Catalog ") + c.attribute + "/></C>");
        ASSERT_EQ(root->items.size(), 1u) << c.attribute;
        EXPECT_EQ(root->items[0]->type, c.type) << c.attribute;
    }
}

TEST(CatalogFile, FilesThatDoNotParseLeaveNoItems)
{
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<Item Name=\"d\">";
    // The third text holds a complete Catalog before the broken tag. A failure that comes late
    // must therefore also take back the items read up to then, not just stop adding new ones.
    const std::string cases[] = {
        "<C><Catalog Name=\"a\"></C>",
        "<C><Catalog Name=\"a\"><Item Name=\"b\"",  // cut in the middle
        "<C><Catalog Name=\"a\"/><Catalog",
        "<C>" + deep,  // refused by the reader's depth limit, no deep recursion
        "<C><Catalog Name=\"a\" Name=\"b\"/></C>",
        "",
    };
    for (const std::string& xml : cases) {
        // Starts with the opposite of the expected result, so a flag left unwritten would fail the
        // test.
        bool parsed = true;
        std::string error;
        const auto root = ReadCatalog(xml, &parsed, &error);
        // The nested text is about 150,000 bytes long, so the messages show just the first 60.
        EXPECT_FALSE(parsed) << xml.substr(0, 60);
        EXPECT_TRUE(root->items.empty()) << xml.substr(0, 60);
        EXPECT_FALSE(error.empty()) << xml.substr(0, 60);
    }
    std::string error;
    Catalog root;
    // A file that cannot be opened is reported the same way as a bad one, by false and an error
    // text, and the text has to name the path.
    EXPECT_FALSE(Tessilon::ContentHandlerCatalogImpl::ParseFile("/nonexistent/catalog.xml", &root, &error));
    EXPECT_NE(error.find("/nonexistent/catalog.xml"), std::string::npos);
}

TEST(CatalogFile, TruncatedAndBitFlippedFilesNeverCrash)
{
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"gb2312\"?><C><Catalog Name=\"按单位\" Type=\"-2\"><Item Name=\"全部\" "
        "Type=\"0\"><Parameters><Parameter><Key>InheritInclude</Key><Value>dwid in (${id})</Value></Parameter>"
        "</Parameters><Include>a</Include></Item></Catalog></C>";
    // The full length is left out on purpose: each prefix tried, from the empty one on, lacks at
    // least the last ">" and so cannot be well formed.
    for (std::size_t cut = 0; cut < xml.size(); ++cut) {
        bool parsed = true;
        const auto root = ReadCatalog(xml.substr(0, cut), &parsed);
        EXPECT_FALSE(parsed) << cut;
        EXPECT_TRUE(root->items.empty()) << cut;
    }
    for (std::size_t at = 0; at < xml.size(); ++at)
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = xml;
            // Flips exactly one bit, so the two loops together try eight variants of each byte, in
            // the markup and in the text alike.
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            bool parsed = false;
            const auto root = ReadCatalog(flipped, &parsed);
            // A flip can leave well-formed XML, for example when it turns one letter of a name
            // into another, so success is allowed. A failure has to leave the root without items.
            if (!parsed) {
                EXPECT_TRUE(root->items.empty()) << at << ":" << bit;
            }
        }
}

// A (B, C) and D.
std::unique_ptr<Catalog> CustomCatalog()
{
    // In depth-first order A, B, C and D get the ids _0, _1, _2 and _3. A has type 2 and an
    // Include, B has neither, so tests can compare a node with parameters to one without.
    return ReadCatalog("<C><Catalog Name=\"c\" Type=\"-4\"><Item Name=\"A\" Type=\"2\"><Include>i</Include>"
                       "<Item Name=\"B\"/><Item Name=\"C\"/></Item><Item Name=\"D\"/></Catalog></C>");
}

// A catalogue nested far deeper than any file may nest (the reader refuses
// those) is freed item by item, not by one call per level.
TEST(CatalogFile, ADeepCatalogueIsFreedWithoutRecursion)
{
    std::string deep = "<C>";
    for (int i = 0; i < 50000; ++i)
        deep += "<Catalog Name=\"d\">";
    for (int i = 0; i < 50000; ++i)
        deep += "</Catalog>";
    deep += "</C>";
    bool parsed = true;
    // The returned root is a temporary that lives to the end of this statement, long enough to
    // look at its items; parsed is read in the next statement, when it is sure to be set.
    EXPECT_TRUE(ReadCatalog(deep, &parsed)->items.empty());
    EXPECT_FALSE(parsed);

    // Built by hand, since the reader refuses such depth. Each item owns the next in a chain of
    // 300000; if destroying an item called the destructor of its child directly, the calls would
    // nest as deep and could exhaust the stack.
    auto root = std::make_unique<Catalog>();
    Catalog* last = root.get();
    for (int i = 0; i < 300000; ++i) {
        last->items.push_back(std::make_unique<Catalog>());
        // The vector holds pointers, so the address of the new item stays the same however the
        // vector moves its elements.
        last = last->items.back().get();
    }
    // The check is that this call returns at all.
    root.reset();
}

// Items come out of blocks each thread carves on its own: an item keeps its
// memory after the thread that made it has ended, may be freed on any
// thread, and items freed in any order leave each other intact.
TEST(CatalogFile, ItemsOutliveTheThreadThatMadeThem)
{
    constexpr int kItems = 3000;  // several blocks' worth
    auto make = [](std::vector<std::unique_ptr<Catalog>>& made) {
        for (int i = 0; i < kItems; ++i) {
            made.push_back(std::make_unique<Catalog>());
            // The name is too long for a string's own buffer, so each item also owns heap memory,
            // and a block reused too early would show as a damaged name.
            made.back()->name = "item " + std::to_string(i) + " with a name longer than a short string";
            made.back()->type = i;
            made.back()->parameters["k"] = std::to_string(i);
        }
    };
    std::vector<std::unique_ptr<Catalog>> fromWorker;
    // std::thread copies its arguments, hence std::ref to fill this vector itself. The join comes
    // before any read, and it also makes sure the maker's thread has ended while its items live
    // on.
    std::thread(make, std::ref(fromWorker)).join();
    std::vector<std::unique_ptr<Catalog>> fromHere;
    make(fromHere);
    // Every other item freed here, the rest of the worker's on a new thread.
    for (int i = 0; i < kItems; i += 2)
        fromWorker[static_cast<std::size_t>(i)].reset();
    for (int i = 0; i < kItems; ++i) {
        const auto& item = fromWorker[static_cast<std::size_t>(i)];
        // The even items were freed just above, so the odd ones are the neighbours that must have
        // kept their type and parameters.
        if (i % 2) {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->type, i);
            EXPECT_EQ(Parameter(*item, "k"), std::to_string(i));
        }
    }
    // Frees the remaining 1500 items on a thread that neither made them nor freed the others. The
    // joins keep these steps one after another; items are not touched by two threads at once.
    std::thread([&fromWorker] { fromWorker.clear(); }).join();
    std::thread([&fromHere] {
        // Runs backwards in steps of three, from 2999 down to 2, and so frees 1000 items in an
        // order unlike that of their making.
        for (int i = kItems - 1; i >= 0; i -= 3)
            fromHere[static_cast<std::size_t>(i)].reset();
    }).join();
    for (int i = 0; i < kItems; ++i) {
        // The distance from the last index tells what was freed: 2999 and 2996 give the remainder
        // 0 and are gone, 2998 gives 1 and must be intact.
        if ((kItems - 1 - i) % 3) {
            EXPECT_EQ(fromHere[static_cast<std::size_t>(i)]->name,
                      "item " + std::to_string(i) + " with a name longer than a short string");
        }
    }
}

TEST(CustomTree, ItemsNumberedDepthFirst)
{
    const auto root = CustomCatalog();
    Tessilon::CustomTreeBuilder builder;
    builder.Build();  // before Init: nothing
    EXPECT_EQ(builder.GetNode("_0"), nullptr);
    builder.Init(root->items[0].get(), nullptr);
    builder.Build();
    EXPECT_EQ(builder.GetBuilderType(), 2);
    const Texts texts = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        const ITreeNodeBuilder::Node* node = builder.GetNode(("_" + std::to_string(i)).c_str());
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->text, texts[i]);
    }
    EXPECT_EQ(builder.GetNode("_0")->props.GetString("Include", ""), "i");
    // The item's type is carried into the node's props next to its parameters. The fallback 9 is
    // no type in this catalogue, so it shows a missing key; B has no Type and still gives -1, not
    // 9.
    EXPECT_EQ(builder.GetNode("_0")->props.GetInt("Type", 9), 2);
    EXPECT_EQ(builder.GetNode("_1")->props.GetInt("Type", 9), -1);

    ITreeNodeBuilder::Node sentinel;
    ITreeNodeBuilder::NodeList roots{&sentinel};  // appended to, not replaced
    builder.GetRootNodes(roots);
    EXPECT_EQ(Ids(roots), (Texts{"", "_0", "_3"}));
    ITreeNodeBuilder::NodeList children{&sentinel};
    // In contrast to GetRootNodes, this replaces the list when the id is known, so the sentinel is
    // gone from the result.
    builder.GetChildren("_0", children);
    EXPECT_EQ(Ids(children), (Texts{"_1", "_2"}));
    EXPECT_EQ(builder.GetChildrenCount("_0"), 2);
    builder.GetChildren("_9", children);
    EXPECT_EQ(Ids(children), (Texts{"_1", "_2"}));  // unknown id: untouched
    EXPECT_EQ(builder.GetChildrenCount("_9"), 0);
    // Source and target are the same list here. A version that emptied the target before copying
    // would lose the children, and the count after it would be 0 instead of 2.
    builder.GetChildren("_0", builder.GetNode("_0")->children);  // its own list stays
    EXPECT_EQ(builder.GetChildrenCount("_0"), 2);

    builder.Build();  // afresh: the numbering starts again
    ITreeNodeBuilder::NodeVector all;
    builder.GetAllNodes(all);
    // Four and not eight: a second Build first drops the nodes of the first.
    EXPECT_EQ(all.size(), 4u);
}

TEST(CustomTree, RootsComeInByteOrderOfTheirIds)
{
    std::string xml = "<C><Catalog>";
    for (int i = 0; i < 12; ++i)
        xml += "<Item Name=\"r" + std::to_string(i) + "\"/>";
    const auto root = ReadCatalog(xml + "</Catalog></C>");
    Tessilon::CustomTreeBuilder builder;
    builder.Init(root->items[0].get(), nullptr);
    builder.Build();
    ITreeNodeBuilder::NodeList roots;
    builder.GetRootNodes(roots);
    // Ids are compared as strings, so "_10" stands before "_2". Twelve items are needed to see
    // this, since for the ids _0 to _9 byte order and number order agree.
    EXPECT_EQ(Ids(roots), (Texts{"_0", "_1", "_10", "_11", "_2", "_3", "_4", "_5", "_6", "_7", "_8", "_9"}));
}

// Levels 2, 4, 6; roots 01 and 02, 01 with children 0101, 0102, 0101 with child 010101.
struct DictionFixture {
    FakeDiction diction;
    std::unique_ptr<Catalog> root =
        ReadCatalog("<C><Catalog Name=\"按设备类别\" Type=\"-3\"><Parameters><Parameter><Key>dictname</Key>"
                    "<Value>设备类别</Value></Parameter></Parameters><Item Name=\"类别\" Type=\"1\"/></Catalog></C>");
    DictionFixture()
    {
        // The same text as the dictname parameter of the catalogue, so that a lookup by that
        // parameter can find this dictionary.
        diction.SetName("设备类别");
        diction.roots = {"01", "02"};
        diction.children = {{"01", {"0101", "0102"}}, {"0101", {"010101"}}};
        // 0102 and 010101 are left without a name, and GetItemName gives an empty string for them.
        diction.names = {{"01", "通用设备"}, {"02", "专用设备"}, {"0101", "锅炉"}};
    }
    // Points into root, so it is valid as long as the fixture lives.
    Catalog* catalog() { return root->items[0].get(); }
};

TEST(DictionTree, CodesLoadWhenTheirCountIsAsked)
{
    DictionFixture f;
    Tessilon::DictionTreeBuilder builder;
    builder.Init(f.catalog(), &f.diction, nullptr);
    // The filter is a list of codes per item name and is handed over as a raw pointer; the test
    // does not delete it. It lacks 02 and 010101, which the dictionary does offer, so both have to
    // be missing from the tree.
    builder.SetFilterCodes(new Tessilon::DictionTreeBuilder::FilterCodes{{"类别", {"01", "0101", "0102"}}});
    builder.Build();
    EXPECT_EQ(builder.GetBuilderType(), 1);
    ITreeNodeBuilder::NodeList codes;
    builder.GetChildren("_0", codes);
    // Items have ids with an underscore and codes have plain numbers, so the two series cannot
    // collide. Of the roots 01 and 02 the filter lets 01 through, and it becomes node 0.
    ASSERT_EQ(Ids(codes), (Texts{"0"}));
    const ITreeNodeBuilder::Node* code = codes.front();
    EXPECT_EQ(code->text, "[01]通用设备");
    EXPECT_EQ(code->props.GetString("DictID", ""), "01");
    EXPECT_EQ(code->props.GetString("Catalog", ""), "类别");
    EXPECT_EQ(builder.GetNode("_0")->props.GetInt("Type", 9), -1);
    // Build takes the root codes and does not ask for the children of any code; that request waits
    // for the first count.
    EXPECT_EQ(f.diction.childrenCalls, 0);

    // This count makes the load: 0101 and 0102 both pass the filter and become nodes 1 and 2.
    EXPECT_EQ(builder.GetChildrenCount("0"), 2);
    EXPECT_EQ(f.diction.childrenCalls, 1);
    EXPECT_EQ(builder.GetChildrenCount("0"), 2);
    EXPECT_EQ(f.diction.childrenCalls, 1);  // loaded once
    EXPECT_TRUE(builder.GetNode("0")->props.GetBool("Expand", false));
    // A node made by that load has no "Expand": its children wait for its count.
    ITreeNodeBuilder::NodeList below;
    builder.GetChildren("1", below);
    EXPECT_TRUE(below.empty());
    EXPECT_EQ(f.diction.childrenCalls, 1);
    EXPECT_EQ(builder.GetChildrenCount("1"), 0);  // 010101 is not in the filter
    // The dictionary was asked about 0101 and did return 010101; the count of 0 comes from the
    // filter, not from a skipped request.
    EXPECT_EQ(f.diction.childrenCalls, 2);
}

TEST(DictionTree, ManagerKeepsOneTreePerDictionary)
{
    DictionFixture f;
    FakeDiction other;
    other.roots = {"9"};
    Tessilon::DictionTreeBuilderManager manager;
    EXPECT_EQ(manager.GetNode("_0"), nullptr);
    EXPECT_EQ(manager.GetChildrenCount("_0"), 0);
    EXPECT_EQ(manager.GetBuilderType(), 1);
    manager.Build();
    manager.SetFilterCodes(new Tessilon::DictionTreeBuilder::FilterCodes);  // freed without a tree

    manager.Init(f.catalog(), &f.diction, nullptr);
    // False tells the caller that the tree picked by this Init still has to be built. Coming back
    // to a dictionary whose tree is built gives true further down, and no Build follows there.
    EXPECT_FALSE(manager.IsInit());
    manager.Build();
    ITreeNodeBuilder::NodeList codes;
    manager.GetChildren("_0", codes);
    EXPECT_EQ(codes.size(), 2u);  // no filter: both roots
    // Kept to show later by its address that the first tree was not made anew.
    ITreeNodeBuilder::Node* first = manager.GetNode("0");

    manager.Init(f.catalog(), &other, nullptr);
    EXPECT_FALSE(manager.IsInit());
    manager.Build();
    // Both trees have a node 0. The answer comes from the tree of the latest Init, whose
    // dictionary has 9 as its root.
    EXPECT_EQ(manager.GetNode("0")->props.GetString("DictID", ""), "9");

    // A null catalogue is enough here because the tree for this dictionary exists already.
    manager.Init(nullptr, &f.diction, nullptr);
    EXPECT_TRUE(manager.IsInit());
    EXPECT_EQ(manager.GetNode("0"), first);  // the first tree, kept
}

TEST(DictionTree, TwentyThousandCodesUnderOneItem)
{
    DictionFixture f;
    f.diction.roots.clear();
    f.diction.children.clear();
    for (int i = 0; i < 20000; ++i)
        f.diction.roots.push_back(std::to_string(100000 + i));
    Tessilon::DictionTreeBuilder builder;
    builder.Init(f.catalog(), &f.diction, nullptr);
    builder.Build();
    EXPECT_EQ(builder.GetChildrenCount("_0"), 20000);
    // The codes run from 100000 to 119999 and are numbered in the order of the roots, so node
    // 19999 holds the last one.
    EXPECT_EQ(builder.GetNode("19999")->props.GetString("DictID", ""), "119999");
}

TEST(DictionTree, CommonTreeOfAWholeDictionary)
{
    DictionFixture f;
    // Works from the dictionary alone, without a catalogue, and uses the codes themselves as node
    // ids, so 0101 is found under "0101" and not under a running number.
    Tessilon::DictCommonTreeBuilder builder(&f.diction);
    builder.Build();
    ITreeNodeBuilder::Node sentinel;
    ITreeNodeBuilder::NodeList roots{&sentinel};
    builder.GetRootNodes(roots);  // emptied first
    EXPECT_EQ(Ids(roots), (Texts{"01", "02"}));
    EXPECT_EQ(builder.GetChildrenCount("01"), 2);
    ITreeNodeBuilder::NodeList children;
    builder.GetChildren("01", children);
    builder.GetChildren("01", children);
    EXPECT_EQ(Ids(children), (Texts{"0101", "0102"}));
    // The count loaded the children of 01, and both GetChildren calls were served from those
    // nodes. The second call also replaced the list; appending would have given four ids.
    EXPECT_EQ(f.diction.childrenCalls, 1);
    EXPECT_EQ(builder.GetNode("0101")->text, "[0101]锅炉");
    EXPECT_EQ(builder.GetBuilderType(), 2);
}

TEST(TreeBuilderRegistry, FilledAtCreation)
{
    // One instance serves the whole process, so the builder registered under 7 below stays there
    // after this test.
    Tessilon::TreeBuilderFactory* factory = Tessilon::TreeBuilderFactory::getInstance();
    EXPECT_EQ(factory, Tessilon::TreeBuilderFactory::getInstance());
    ASSERT_NE(factory->getTreeBuilder(-2), nullptr);
    EXPECT_EQ(factory->getTreeBuilder(-2)->GetBuilderType(), 0);
    EXPECT_EQ(factory->getTreeBuilder(-4)->GetBuilderType(), 2);
    EXPECT_NE(dynamic_cast<Tessilon::DictionTreeBuilderManager*>(factory->getTreeBuilder(-3)), nullptr);
    auto spare = std::make_unique<Tessilon::CustomTreeBuilder>();
    // Passes get(), not release(): a refused builder stays with the caller, and giving it up here
    // would leave it without an owner. In the accepted call below release() hands it over, so it
    // has one owner in both cases.
    EXPECT_FALSE(factory->RegisterBuilder(-2, spare.get()));  // the caller keeps it
    EXPECT_EQ(factory->getTreeBuilder(-2)->GetBuilderType(), 0);
    EXPECT_EQ(factory->getTreeBuilder(7), nullptr);
    EXPECT_TRUE(factory->RegisterBuilder(7, spare.release()));
    EXPECT_EQ(factory->getTreeBuilder(7)->GetBuilderType(), 2);
}

std::unique_ptr<Catalog> UnitCatalog()
{
    // Two templates with the same placeholder are filled differently: InheritInclude receives the
    // ids of the whole subtree, InheritEqual the one id of the node asked about.
    return ReadCatalog("<C><Catalog Name=\"按单位\" Type=\"-2\"><Item Name=\"全部\" Type=\"0\"><Parameters>"
                       "<Parameter><Key>InheritInclude</Key><Value>dwid in (${id})</Value></Parameter>"
                       "<Parameter><Key>InheritEqual</Key><Value>dwid = '${id}'</Value></Parameter>"
                       "</Parameters></Item></Catalog></C>");
}

TEST(UnitTree, UnitsHangUnderTheirItemAndOpenLevelByLevel)
{
    FakeUnits units;
    const auto root = UnitCatalog();
    Tessilon::UnitTreeBuilder builder;
    // The last argument leaves out the inventory node, so the item has the root unit as its single
    // child.
    builder.Init(&units, root->items[0].get(), nullptr, false);
    builder.Build();
    EXPECT_EQ(builder.GetBuilderType(), 0);
    ITreeNodeBuilder::NodeList list;
    builder.GetChildren("_0", list);
    ASSERT_EQ(Ids(list), (Texts{"1"}));
    EXPECT_EQ(list.front()->text, "总院");
    // The attribute is looked up by code, not by id: unit 1 has the code "01", for which the fake
    // answers "3".
    EXPECT_EQ(list.front()->props.GetString("attr", "?"), "3");
    EXPECT_EQ(builder.GetNode("_0")->props.GetInt("Type", 9), -1);

    // Asks the source how many children there are but makes no nodes, unlike the dictionary tree,
    // where a count loads them.
    EXPECT_EQ(builder.GetChildrenCount("1"), 2);
    EXPECT_EQ(builder.GetNode("2"), nullptr);  // counted, not made
    builder.GetChildren("1", list);
    builder.GetChildren("1", list);
    EXPECT_EQ(Ids(list), (Texts{"2", "3"}));
    // One request came from the count and one from the first GetChildren. The second GetChildren
    // used the nodes already made, and it replaced the list instead of doubling it.
    EXPECT_EQ(units.childrenCalls, 2);
    // The fake answers null for the code "03". The node then has an empty attribute, not a missing
    // one, which would give "?".
    EXPECT_EQ(builder.GetNode("3")->props.GetString("attr", "?"), "");
}

TEST(UnitTree, WithoutCatalogueAndWithTheInventory)
{
    FakeUnits units;
    Tessilon::UnitTreeBuilder builder;
    builder.Build();  // no unit interface: nothing
    // Without a catalogue there are no item nodes and the units themselves become roots. The last
    // argument puts the inventory node with the id 0 in front of them.
    builder.Init(&units, nullptr, nullptr, true);
    builder.Build();
    ITreeNodeBuilder::NodeList roots;
    builder.GetRootNodes(roots);
    EXPECT_EQ(Ids(roots), (Texts{"0", "1"}));
    EXPECT_EQ(builder.GetNode("0")->text, "库存");
    EXPECT_EQ(builder.GetChildrenCount("0"), 0);
    builder.Build();  // afresh, not twice the nodes
    ITreeNodeBuilder::NodeVector all;
    builder.GetAllNodes(all);
    // The inventory and unit 1; a Build that kept the old nodes would give four.
    EXPECT_EQ(all.size(), 2u);
}

TEST(UnitTree, OneUnitUnderTwoItemsIsFreedOnce)
{
    FakeUnits units;
    // Both items have type 0, so the root unit 1 is hung under each of them as a node of its own,
    // and two nodes share the id "1".
    const auto root =
        ReadCatalog("<C><Catalog><Item Name=\"a\" Type=\"0\"/><Item Name=\"b\" Type=\"0\"/></Catalog></C>");
    auto builder = std::make_unique<Tessilon::UnitTreeBuilder>();
    builder->Init(&units, root->items[0].get(), nullptr, false);
    builder->Build();
    ITreeNodeBuilder::NodeList underA, underB;
    builder->GetChildren("_0", underA);
    builder->GetChildren("_1", underB);
    ASSERT_EQ(underA.size(), 1u);
    ASSERT_EQ(underB.size(), 1u);
    EXPECT_NE(underA.front(), underB.front());
    // An id leads to one node, so the node under the first item can no longer be found by id. It
    // still has to be freed, which means the builder cannot rely on the id lookup to find all it
    // owns.
    EXPECT_EQ(builder->GetNode("1"), underB.front());  // the one made last
    ITreeNodeBuilder::NodeList children;
    builder->GetChildren("1", children);
    builder->Build();  // both nodes freed here, once each (the sanitizer build checks)
    // The list still holds pointers to nodes freed by the Build before, so it has to be refilled
    // without following them.
    builder->GetChildren("1", children);
    // Clear, the next Build and the destructor each release nodes; a node still listed after an
    // earlier release would be freed a second time.
    builder->Clear();
    builder->Build();
    builder.reset();
}

TEST(CatalogConditions, UnitNodesGiveTheirSubtree)
{
    FakeUnits units;
    const auto root = UnitCatalog();
    Tessilon::UnitTreeBuilder builder;
    // This helper ends with the statement. The nodes live in the builder, which is why a second
    // helper with the same arguments can answer from them.
    Tessilon::CatalogHelper(root->items[0].get(), &builder, nullptr, &units, nullptr).Build();
    Properties out;
    Tessilon::CatalogHelper(root->items[0].get(), &builder, nullptr, &units, nullptr).GetConditions("1", out);
    // The list starts with the unit itself and goes down through all levels: 1, its children 2 and
    // 3, and 4 below 3.
    EXPECT_EQ(out.GetString("Include", "?"), "dwid in (1,2,3,4)");
    EXPECT_EQ(out.GetString("Equal", "?"), "dwid = '1'");

    Properties none;
    Tessilon::CatalogHelper helper(root->items[0].get(), &builder, nullptr, &units, nullptr);
    helper.GetConditions("77", none);
    helper.GetCustomCondition("77", none);
    // An unknown id writes no key at all, so values from an earlier call would stay in the bag.
    EXPECT_TRUE(none.IsEmpty());
    helper.GetConditions("_0", none);  // no template above the catalogue item
    // The key is present and empty here, since the fallback "?" does not come back; this differs
    // from the unknown id above, which wrote nothing.
    EXPECT_EQ(none.GetString("Include", "?"), "");
}

TEST(CatalogConditions, DictionaryNodesGiveTheirCodeEscaped)
{
    DictionFixture f;
    f.root->items[0]->items[0]->parameters.SetString("InheritEqual", "sblb = '${id}'");
    f.root->items[0]->items[0]->parameters.SetString("InheritInclude", "sblb like '${id}%'");
    // The roots become the nodes 0, 1 and 2 in this order. The second contains a quote and the
    // third ends in a backslash, either of which would break the quoted text if put in unchanged.
    f.diction.roots = {"0101", "01'x", "01\\"};
    ZelkorTable::DictionFactoryImpl dictions;
    Tessilon::DictionTreeBuilderManager manager;
    {
        // The factory owns what it holds: lend it the fixture's dictionary.
        auto* lent = new FakeDiction(f.diction);
        // Lent is a copy made after the roots were set, so the factory can delete it without
        // touching the fixture's member. Later changes to f.diction would not reach it.
        dictions.AddDiction(lent);
        Tessilon::CatalogHelper(f.catalog(), &manager, &dictions, nullptr, nullptr).Build();
    }
    Properties out;
    Tessilon::CatalogHelper helper(f.catalog(), &manager, &dictions, nullptr, nullptr);
    const struct {
        const char* id;
        const char* equal;
    } cases[] = {{"0", "sblb = '0101'"}, {"1", "sblb = '01\\'x'"}, {"2", "sblb = '01\\\\'"}};
    for (const auto& c : cases) {
        // The same bag serves all the cases, so each call has to overwrite the Equal of the one
        // before.
        helper.GetConditions(c.id, out);
        EXPECT_EQ(out.GetString("Equal", "?"), c.equal) << c.id;
    }
    helper.GetConditions("0", out);
    // The placeholder may stand inside a longer text; what follows it, here the percent sign, is
    // kept.
    EXPECT_EQ(out.GetString("Include", "?"), "sblb like '0101%'");
    helper.GetDictionCondition("01'", out);  // the catalogue has no templates of its own
    EXPECT_EQ(out.GetString("Include", "?"), "");
    EXPECT_EQ(out.GetString("Equip", "?"), "");
}

TEST(CatalogConditions, AncestorsAndCustomNodes)
{
    const auto root =
        ReadCatalog("<C><Catalog Type=\"-4\"><Include>c = '${id}'</Include><Equal>e = '${id}'</Equal>"
                    "<Item Name=\"top\"><Parameters><Parameter><Key>InheritInclude</Key><Value>ti</Value></Parameter>"
                    "</Parameters><Item Name=\"mid\"><Parameters><Parameter><Key>InheritEqual</Key><Value>me</Value>"
                    "</Parameter><Parameter><Key>Equip</Key><Value>q</Value></Parameter></Parameters>"
                    "<Item Name=\"own\"><Include>oi</Include><Equal>oe</Equal></Item><Item Name=\"bare\"/>"
                    "</Item></Item></Catalog></C>");
    Tessilon::CustomTreeBuilder builder;
    Tessilon::CatalogHelper helper(root->items[0].get(), &builder, nullptr, nullptr, nullptr);
    helper.Build();
    // The items top, mid, own and bare are the nodes _0 to _3. From bare the walk passes mid,
    // which has an InheritEqual alone, and top, which has an InheritInclude alone. The result is
    // top's pair, "ti" and empty; mid's "me" is not mixed in.
    const struct {
        const char* id;
        const char* include;
        const char* equal;
    } cases[] = {
        {"_2", "oi", "oe"},  // its own texts, whatever is above
        {"_3", "ti", ""},    // no ancestor has both: the topmost visited counts
        {"_0", "", ""},
    };
    for (const auto& c : cases) {
        Properties out;
        helper.GetConditions(c.id, out);
        EXPECT_EQ(out.GetString("Include", "?"), c.include) << c.id;
        EXPECT_EQ(out.GetString("Equal", "?"), c.equal) << c.id;
    }
    Properties custom;
    helper.GetCustomCondition("_1", custom);
    EXPECT_EQ(custom.GetString("Include", "?"), "");
    // GetCustomCondition reads the node's own texts and delivers Equip. The templates of the
    // parents play no part, so Include stays empty although top has one to inherit.
    EXPECT_EQ(custom.GetString("Equip", "?"), "q");
    Properties dictionary;
    helper.GetDictionCondition("a'b", dictionary);
    // Here the catalogue's own Include and Equal are the templates. The filled Equal comes out
    // under the key Equip, and the quote in the code is escaped in both.
    EXPECT_EQ(dictionary.GetString("Include", "?"), "c = 'a\\'b'");
    EXPECT_EQ(dictionary.GetString("Equip", "?"), "e = 'a\\'b'");
}

TEST(CatalogConditions, ParentsInACircleEndTheWalk)
{
    const auto root =
        ReadCatalog("<C><Catalog Type=\"-4\"><Item Name=\"top\"><Parameters><Parameter><Key>InheritInclude</Key>"
                    "<Value>ti</Value></Parameter></Parameters><Item Name=\"mid\"><Parameters><Parameter>"
                    "<Key>InheritEqual</Key><Value>me</Value></Parameter></Parameters><Item Name=\"own\"/>"
                    "<Item Name=\"bare\"/></Item></Item></Catalog></C>");
    // A walk in circles fails the test instead of hanging it.
    struct Bounded : Tessilon::CustomTreeBuilder {
        int calls = 0;
        Node* GetNode(const char* id) override
        {
            // The tree has four nodes, so an ending walk stays far below 1000 lookups. This relies
            // on the walk finding each parent through GetNode.
            if (++calls > 1000)
                throw std::runtime_error("the walk goes round");
            return CustomTreeBuilder::GetNode(id);
        }
    } builder;
    Tessilon::CatalogHelper helper(root->items[0].get(), &builder, nullptr, nullptr, nullptr);
    helper.Build();
    const struct {
        const char* node;
        const char* parent;  // the node's new parent
        const char* from;    // where the conditions are asked
        const char* include;
        const char* equal;
    } cases[] = {
        {"_3", "_3", "_3", "", ""},    // its own parent: no ancestor
        {"_0", "_3", "_3", "ti", ""},  // _3, _1, _0 and back to _3
        {"_0", "_1", "_3", "ti", ""},  // a circle above the node
        {"_0", "_1", "_1", "ti", ""},  // and through it
    };
    for (const auto& c : cases) {
        // Build makes the nodes afresh and so undoes the parent changed by the case before. The
        // counter is reset after it, so that each walk has the full bound.
        builder.Build();
        builder.calls = 0;
        ASSERT_NE(builder.GetNode(c.node), nullptr);
        // Changes the upward link alone; the child lists stay as they were, so the circle exists
        // just for a walk towards the root.
        builder.GetNode(c.node)->parentId = c.parent;
        Properties out;
        // In the third case the walk goes from _3 to _1 and _0 and would then reach _1 again. It
        // ends there, and _0 as the last node visited gives "ti". The fourth starts at _1, visits
        // _0 and ends on coming back to its start.
        ASSERT_NO_THROW(helper.GetConditions(c.from, out)) << c.node << " under " << c.parent;
        EXPECT_EQ(out.GetString("Include", "?"), c.include) << c.node << " under " << c.parent;
        EXPECT_EQ(out.GetString("Equal", "?"), c.equal) << c.node << " under " << c.parent;
    }

    // A unit listed below its own descendant is counted once.
    struct CircularUnits : FakeUnits {
        void GetChildren(int id, std::vector<int>& out) override
        {
            // The base class does the counting, so the bound works on the same counter that the
            // other tests read.
            if (childrenCalls > 1000)
                throw std::runtime_error("the walk goes round");
            FakeUnits::GetChildren(id, out);
        }
    } units;
    // Closes the circle 1, 3, 4, 1 by giving unit 4, which had no children, the root unit as a
    // child.
    units.children[4] = {1};
    const auto unitRoot = UnitCatalog();
    Tessilon::UnitTreeBuilder unitBuilder;
    Tessilon::CatalogHelper(unitRoot->items[0].get(), &unitBuilder, nullptr, &units, nullptr).Build();
    Properties out;
    ASSERT_NO_THROW(Tessilon::CatalogHelper(unitRoot->items[0].get(), &unitBuilder, nullptr, &units, nullptr)
                        .GetConditions("1", out));
    // The same list as without the circle: unit 1 is met again below 4 but not added a second
    // time, and its children are not opened again.
    EXPECT_EQ(out.GetString("Include", "?"), "dwid in (1,2,3,4)");
}

TEST(CatalogConditions, BuilderTypeChoosesTheFilling)
{
    const auto root = CustomCatalog();
    struct OtherBuilder : Tessilon::CustomTreeBuilder {
        // A number that none of the builders in these tests reports; they give 0, 1 or 2.
        int GetBuilderType() override { return 5; }
    } other;
    Tessilon::CatalogHelper(root->items[0].get(), &other, nullptr, nullptr, nullptr).Build();
    // The class is still a CustomTreeBuilder, which makes a node _0 from this catalogue once it is
    // initialised and built. Its absence shows that the helper goes by the reported type, not by
    // the class, and fills nothing for a type it does not know.
    EXPECT_EQ(other.GetNode("_0"), nullptr);
}

}  // namespace
