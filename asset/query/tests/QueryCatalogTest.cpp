// The catalogue of a query window over query_setting and query_template:
// ids as listed (the whole value, empty pieces skipped), bad ids ending the
// build with the client's text, and a rebuild giving the same nodes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset/commonlib/tests/DatabaseTestSupport.h"
#include "asset/query/QueryCatalagTreeBuilder.h"
#include "asset/query/QueryModule.h"
#include "platform/ui/MessageSink.h"

namespace {

using Kestrune::QueryCatalagTreeBuilder;
using Node = Tessilon::ITreeNodeBuilder::Node;

// Gives each test the two catalogue tables, empty, and a sink that records the messages shown. A
// test inserts its rows, builds a catalogue, and then checks both the nodes and the messages.
class QueryCatalogTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Run("CREATE TABLE query_setting (type VARCHAR(16), ids TEXT)");
        Run("CREATE TABLE query_template (id INT PRIMARY KEY, name VARCHAR(50) NULL, condname VARCHAR(50) NULL)");
        // The type is reached through free functions and so outlives a single test. It is set back
        // to "0" here because the test of type lengths leaves another value behind.
        Kestrune::SetQueryCatalogType("0");
    }

    // Inserts the ids 1 to count with the names q1, q2 and so on, so a node's text shows which row
    // was really looked up.
    void Names(int count)
    {
        for (int id = 1; id <= count; ++id)
            Run("INSERT INTO query_template VALUES (" + std::to_string(id) + ", 'q" + std::to_string(id) + "', NULL)");
    }

    // "id:queryid:name" of each child of the root.
    static std::vector<std::string> Children(QueryCatalagTreeBuilder& builder)
    {
        std::list<Node*> children;
        builder.GetChildren("1", children);
        std::vector<std::string> out;
        for (const Node* node : children)
            out.push_back(node->id + ":" + node->props.GetString("queryid", "") + ":" + node->text);
        return out;
    }

    RecordingMessageSink messages;
};

TEST_F(QueryCatalogTest, ListedIdsBecomeChildrenOfTheRoot)
{
    // Only the row whose type matches the current "0" counts, so query 5 must not appear even
    // though its template exists.
    Run("INSERT INTO query_setting VALUES ('0', '3,,7'), ('1', '5')");
    Run("INSERT INTO query_template VALUES (3, '设备清单', 'equip_main'), (7, NULL, NULL), (5, 'other', NULL)");
    QueryCatalagTreeBuilder builder;
    builder.Build();

    std::list<Node*> roots;
    builder.GetRootNodes(roots);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots.front()->id, "1");
    EXPECT_EQ(roots.front()->text, "统计表");
    EXPECT_EQ(roots.front()->props.GetString("type", ""), "0");
    // Node ids run on from the root's "1": query 3 becomes node 2 and query 7 node 3, the empty
    // piece between them using up no number. The NULL name of query 7 turns into an empty text.
    EXPECT_EQ(Children(builder), (std::vector<std::string>{"2:3:设备清单", "3:7:"}));
    EXPECT_EQ(builder.GetNode("3")->parentId, "1");
    // The "type" property tells the levels apart: "0" on the root, "1" on a query.
    EXPECT_EQ(builder.GetNode("3")->props.GetString("type", ""), "1");
    EXPECT_EQ(builder.GetChildrenCount("1"), 2);
    EXPECT_EQ(builder.GetChildrenCount("9"), 0);
    // An unknown id gives null here, and a child count of zero above, rather than an error.
    EXPECT_EQ(builder.GetNode("4"), nullptr);
    EXPECT_TRUE(messages.Texts().empty());

    // A rebuild gives the same ids, not new numbers after the old ones.
    builder.Build();
    EXPECT_EQ(Children(builder), (std::vector<std::string>{"2:3:设备清单", "3:7:"}));
    Tessilon::ITreeNodeBuilder::NodeVector all;
    builder.GetAllNodes(all);
    // The root and two queries, in id order. Nodes left over from the first build would make this
    // five or more.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->id, "1");
    EXPECT_EQ(all[2]->id, "3");
}

TEST_F(QueryCatalogTest, WithoutASettingRowOnlyTheRootIsShown)
{
    // A row exists, but for another type. That counts as having no setting, which is a normal
    // state: the root is still built and no message is shown.
    Run("INSERT INTO query_setting VALUES ('1', '3')");
    QueryCatalagTreeBuilder builder;
    builder.Build();
    EXPECT_EQ(builder.GetChildrenCount("1"), 0);
    EXPECT_NE(builder.GetNode("1"), nullptr);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(QueryCatalogTest, LongListsAreReadWhole)
{
    // Far past 254 characters: the last ids are shown and none is cut into another.
    std::string ids;
    // Builds "1,2,...,300": 792 digits and 299 commas, 1091 characters in all.
    for (int id = 1; id <= 300; ++id)
        ids += (id > 1 ? "," : "") + std::to_string(id);
    Names(300);
    Run("INSERT INTO query_setting VALUES ('0', '" + ids + "')");
    QueryCatalagTreeBuilder builder;
    builder.Build();
    // The count is asserted first because node 301 is dereferenced below. It stands for query 300,
    // since the root took the first number.
    ASSERT_EQ(builder.GetChildrenCount("1"), 300);
    EXPECT_EQ(builder.GetNode("301")->props.GetString("queryid", ""), "300");
    EXPECT_EQ(builder.GetNode("301")->text, "q300");
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(QueryCatalogTest, AnIdIsLookedUpByTheIntegerItReadsAs)
{
    Names(7);
    // Each piece is looked up as a number but kept as written: "007" finds q7 and "3.00" finds q3,
    // while queryid keeps "007" and "3.00". The blank before 3.00 is dropped, and leading zeros do
    // not make the last piece too long.
    Run("INSERT INTO query_setting VALUES ('0', '007,+2, 3.00,0000000000000000005')");
    QueryCatalagTreeBuilder builder;
    builder.Build();
    EXPECT_EQ(Children(builder),
              (std::vector<std::string>{"2:007:q7", "3:+2:q2", "4:3.00:q3", "5:0000000000000000005:q5"}));
    // The streamed text is evaluated only when the check fails, and then the list is not empty, so
    // index 0 exists.
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
}

TEST_F(QueryCatalogTest, ABadIdEndsTheBuildWithAMessage)
{
    Names(3);
    // Nodes made before the bad id stay: "1,x,2" shows query 1 and never reaches 2, while "-1,1"
    // fails at once and shows none. The two long numbers exceed 32 and 64 bits. In "2,9" the
    // second id is well formed but has no row, as only 1 to 3 exist. An empty text accepts any
    // wording.
    const struct {
        const char* ids;
        int shown;        // query nodes made before the error
        const char* text; // start of the message
    } cases[] = {
        {"1,x,2", 1, "Bad type conversion"},
        {"1,2a", 1, "Bad type conversion"},
        {"-1,1", 0, ""},
        {"99999999999", 0, ""},
        {"99999999999999999999", 0, ""},
        {"2,9", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids);
        Run("DELETE FROM query_setting");
        Run(std::string("INSERT INTO query_setting VALUES ('0', '") + c.ids + "')");
        // Messages and setting rows are cleared for each case, so exactly one message must come
        // from this build.
        messages.Clear();
        QueryCatalagTreeBuilder builder;
        builder.Build();
        EXPECT_EQ(builder.GetChildrenCount("1"), c.shown);
        ASSERT_EQ(messages.Texts().size(), 1u);
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(messages.Texts()[0].rfind(c.text, 0), 0u) << messages.Texts()[0];
        // Where no wording is given above, this still requires something more specific than the
        // general unknown-error text.
        EXPECT_NE(messages.Texts()[0], "未知错误.");
    }
}

TEST_F(QueryCatalogTest, TheTypeIsBoundAndKeptToFourteenGbkBytes)
{
    // The doubled quote is SQL's way of writing one quote, so the stored type is a'b. It is found
    // only if the type reaches the query as a bound value.
    Run("INSERT INTO query_setting VALUES ('0', '1'), ('a''b', '2'), ('统计统计统计统', '3')");
    Names(3);
    // A Chinese character takes two bytes in GBK, so fourteen bytes hold seven of them: the eighth
    // is cut off, and so is an "x" in its place. Two hundred zeros shrink to fourteen, which
    // matches no row; the null queryid marks that case.
    const struct {
        std::string type;
        std::string kept;
        const char* queryid;
    } cases[] = {
        {"a'b", "a'b", "2"},
        {"统计统计统计统计", "统计统计统计统", "3"},
        {"统计统计统计统x计", "统计统计统计统", "3"},
        {std::string(200, '0'), std::string(14, '0'), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Kestrune::SetQueryCatalogType(c.type);
        EXPECT_EQ(Kestrune::QueryCatalogType(), c.kept);
        QueryCatalagTreeBuilder builder;
        builder.Build();
        if (c.queryid) {
            ASSERT_EQ(builder.GetChildrenCount("1"), 1);
            EXPECT_EQ(builder.GetNode("2")->props.GetString("queryid", ""), c.queryid);
        } else {
            EXPECT_EQ(builder.GetChildrenCount("1"), 0);
        }
    }
    EXPECT_TRUE(messages.Texts().empty());
}

}  // namespace
