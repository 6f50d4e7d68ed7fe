/*
 * Builds template folders in temporary directories, scans them with the directory tree builder and
 * checks both the nodes and the disk after each operation. Nodes are reached through text keys
 * handed out by Build, and name, path and rootpath must stay in step with the files. The fixture
 * writes its files first and scans afterwards, because Build reads what is on disk at that moment.
 * Refusals are observed through a recording message sink that has to exist before the call it
 * watches. The last test checks the name rule by itself.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "query/DirectoryTreeBuilder.h"
#include "query/TemplateName.h"

namespace fs = std::filesystem;

namespace {

using Node = ITreeNodeBuilder::Node;

// Creates the missing parent folders first, since an output stream cannot create them. An existing
// file is truncated, so a second call replaces its content.
void Touch(const fs::path& path, const std::string& bytes = "x")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Dereferences the node unchecked, so the key handed to GetNode in a nested call has to exist.
std::string Prop(const Node* node, const char* key)
{
    std::string value;
    node->properties.Lookup(key, value);
    return value;
}

// Copies the names in the builder's own order, so a comparison checks order as well as content.
std::vector<std::string> RootNames(Query::CDirectoryTreeBuilder& tree)
{
    std::list<Node*> roots;
    tree.GetRootNodes(roots);
    std::vector<std::string> names;
    for (const Node* node : roots)
        names.push_back(node->name);
    return names;
}

// The folder of the acceptance: a, b, g at the root, x.y in g.
struct DirectoryTreeTest : ::testing::Test {
    // Three of the five files lead to root entries: a, b and, through its folder, g. c.txt and the
    // hidden .d.template must be left out, and b.TEMPLATE shows that the extension matches in
    // upper case too.
    void SetUp() override
    {
        Touch(root / "a.template");
        Touch(root / "b.TEMPLATE");
        Touch(root / "c.txt");
        Touch(root / ".d.template");
        Touch(root / "g" / "x.y.template");
        tree.Build();
    }
    // Searches groups and their contents alike and returns the first match, or nullptr. The tests
    // dereference the result directly, so a wrong name here crashes instead of failing an
    // expectation.
    Node* Named(const std::string& name)
    {
        std::vector<Node*> all;
        tree.GetAllNodes(all);
        for (Node* node : all)
            if (node->name == name)
                return node;
        return nullptr;
    }

    // Declaration order matters: root and tree are initialized from dir.path, and in reverse order
    // the tree is destroyed before the directory object.
    ZkTest::TempDir dir;
    fs::path root = dir.path / "模板";
    Query::CDirectoryTreeBuilder tree{(dir.path / "模板").string().c_str()};
};

// The keys number the nodes from 0: a, b and g take 0 to 2, and x.y inside g takes 3.
TEST_F(DirectoryTreeTest, ScanShowsTemplatesAndGroupsInNameOrderWithTheirProperties)
{
    std::list<Node*> roots;
    tree.GetRootNodes(roots);
    ASSERT_EQ(3u, roots.size());
    std::vector<std::string> keys;
    for (const Node* node : roots)
        keys.push_back(node->code);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), keys);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "g"}), RootNames(tree));

    // rootpath is the containing folder with a trailing slash, while the path of a group has none.
    // For g they are root + "/" and root + "/g".
    const std::string rootPath = root.string() + "/";
    const Node* g = tree.GetNode("2");
    EXPECT_EQ("false", Prop(g, "file"));
    EXPECT_EQ(root.string() + "/g", Prop(g, "path"));
    EXPECT_EQ(rootPath, Prop(g, "rootpath"));
    // Asserted, not expected, because front() on an empty list is undefined.
    ASSERT_EQ(1u, g->children.size());
    const Node* xy = g->children.front();
    EXPECT_EQ("x.y", xy->name);
    EXPECT_EQ("3", xy->code);
    EXPECT_EQ("2", xy->parentCode);
    // The extension starts at the first dot although the name only loses ".template": x.y.template
    // has the name x.y and the extension .y.template.
    EXPECT_EQ(".y.template", Prop(xy, "ext"));
    EXPECT_EQ("true", Prop(xy, "file"));
    EXPECT_EQ(rootPath + "g/", Prop(xy, "rootpath"));
    EXPECT_EQ(".TEMPLATE", Prop(tree.GetNode("1"), "ext"));
    // Four nodes use up the keys 0 to 3, so 4 is the first unknown one.
    EXPECT_EQ(nullptr, tree.GetNode("4"));
    EXPECT_EQ(0, tree.GetBuilderType());
}

// A rename changes the disk and the node together, and a renamed group passes its new path on to
// the nodes below it. The node pointer taken at the start is used throughout, so renaming must
// update nodes in place and not replace them.
TEST_F(DirectoryTreeTest, RenameMovesTheFileAndUpdatesPathsBelowARenamedGroup)
{
    RecordingMessageSink sink;
    Node* xy = Named("x.y");
    // The new name is put before the stored extension: "z" plus ".y.template" gives z.y.template.
    // The node is then called z, not z.y.
    tree.RenameNode(xy->code.c_str(), "z");
    EXPECT_EQ("z", xy->name);
    EXPECT_TRUE(fs::exists(root / "g" / "z.y.template"));
    EXPECT_FALSE(fs::exists(root / "g" / "x.y.template"));
    EXPECT_EQ((root / "g" / "z.y.template").string(), Prop(xy, "path"));

    // The group's new name reaches the template inside it.
    tree.RenameNode("2", "财务 分析");
    EXPECT_EQ((root / "财务 分析" / "z.y.template").string(), Prop(xy, "path"));
    EXPECT_EQ((root / "财务 分析").string() + "/", Prop(xy, "rootpath"));
    EXPECT_TRUE(fs::exists(Prop(xy, "path")));
    EXPECT_TRUE(sink.Texts().empty());

    // A later delete finds the file where it is now.
    tree.DeleteNode(xy->code.c_str());
    EXPECT_FALSE(fs::exists(root / "财务 分析" / "z.y.template"));
}

// Each refusal gives exactly one message and leaves the node's name and the files as they were.
TEST_F(DirectoryTreeTest, RenameRefusalsLeaveFilesAndNames)
{
    struct Case {
        const char* key;
        const char* name;
        const char* message;
    };
    // Written after Build, so the tree has no node for it. The clash in the first case can only be
    // noticed on disk.
    Touch(root / "n.template", "kept");
    for (const Case& c : std::vector<Case>{{"0", "n", "更改名称已存在"},
                                           {"0", "../x", "名称不合法!"},
                                           {"0", "a/b", "名称不合法!"},
                                           {"0", ".hidden", "名称不合法!"}}) {
        // A new sink for each case, so the comparison sees just the message of this rename.
        RecordingMessageSink sink;
        Node* node = tree.GetNode(c.key);
        const std::string before = node->name;
        tree.RenameNode(c.key, c.name);
        EXPECT_EQ(std::vector<std::string>{c.message}, sink.Texts()) << c.name;
        EXPECT_EQ(before, node->name);
    }
    EXPECT_TRUE(fs::exists(root / "a.template"));
    EXPECT_EQ("kept", ZkTest::ReadFile((root / "n.template").string()));
    // This is where "../x" would have put the file, one level above the root.
    EXPECT_FALSE(fs::exists(dir.path / "x.template"));

    // The file went behind the tree's back: the system refuses the rename.
    fs::remove(root / "a.template");
    RecordingMessageSink sink;
    tree.RenameNode("0", "m");
    // The message quotes the full old path, not the name asked for. Name and path keep their old
    // values, so the node may change only once the rename on disk has succeeded.
    EXPECT_EQ(std::vector<std::string>{"重命名\"" + (root / "a.template").string() + "\"失败!"}, sink.Texts());
    EXPECT_EQ("a", tree.GetNode("0")->name);
    EXPECT_EQ((root / "a.template").string(), Prop(tree.GetNode("0"), "path"));
}

// A move takes the key of the entry and the key of the target group, where an empty target means
// the root. The entry keeps its key, so "0" still finds a after both moves.
TEST_F(DirectoryTreeTest, MoveTakesTheEntryIntoAGroupOrBackToTheRoot)
{
    RecordingMessageSink sink;
    tree.MoveNode("0", "2");
    Node* a = tree.GetNode("0");
    EXPECT_EQ("2", a->parentCode);
    EXPECT_TRUE(fs::exists(root / "g" / "a.template"));
    EXPECT_EQ((root / "g" / "a.template").string(), Prop(a, "path"));
    // x.y was there already and a has joined it, which makes two. After the move back the count
    // must drop to one again.
    EXPECT_EQ(2u, tree.GetNode("2")->children.size());
    EXPECT_EQ((std::vector<std::string>{"b", "g"}), RootNames(tree));

    tree.MoveNode("0", "");
    EXPECT_TRUE(a->parentCode.empty());
    EXPECT_TRUE(fs::exists(root / "a.template"));
    EXPECT_EQ(1u, tree.GetNode("2")->children.size());
    EXPECT_TRUE(sink.Texts().empty());

    // Never over another entry, never into itself; nodes stay.
    Touch(root / "g" / "b.TEMPLATE", "other");
    // The tree does not know the file just written into g, so the refusal has to come from the
    // disk and "other" must survive.
    tree.MoveNode("1", "2");
    tree.MoveNode("2", "2");
    EXPECT_EQ(2u, sink.Texts().size());
    EXPECT_EQ("other", ZkTest::ReadFile((root / "g" / "b.TEMPLATE").string()));
    EXPECT_TRUE(tree.GetNode("1")->parentCode.empty());
    // Into a template or an unknown key: nothing.
    tree.MoveNode("1", "0");
    tree.MoveNode("1", "99");
    EXPECT_TRUE(fs::exists(root / "b.TEMPLATE"));
}

// Deleting a group takes everything below it from the disk and from the tree, including the node
// that is current.
TEST_F(DirectoryTreeTest, DeleteRemovesAGroupWithReadOnlyContentAndItsNodes)
{
    Touch(root / "g" / "locked" / "deep.template");
    // The fixture has already scanned, so the new folder only gets nodes through a second Build.
    tree.Build();
    // Without write permission on a folder an ordinary user cannot remove its entries, so the
    // delete has to deal with the permission before it can empty the folder.
    fs::permissions(root / "g" / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    tree.SetCurrentNode(Named("deep"));
    RecordingMessageSink sink;
    tree.DeleteNode("2");
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_FALSE(fs::exists(root / "g"));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), RootNames(tree));
    std::vector<Node*> all;
    tree.GetAllNodes(all);
    EXPECT_EQ(2u, all.size());
    // The current node lay inside the deleted group. Keeping it would leave a pointer to a node
    // that is no longer in the tree.
    EXPECT_EQ(nullptr, tree.GetCurrentNode());
}

// The node may go only when its file has gone, otherwise the tree would hide an entry that is
// still on disk.
TEST_F(DirectoryTreeTest, ARefusedDeleteKeepsTheNode)
{
    // A folder in the way of the template file: it cannot be removed as a file.
    fs::remove(root / "a.template");
    // Creates a.template as a folder, because it is the parent of the file written here.
    Touch(root / "a.template" / "inside");
    RecordingMessageSink sink;
    tree.DeleteNode("0");
    EXPECT_EQ(std::vector<std::string>{"删除\"" + (root / "a.template").string() + "\"失败!"}, sink.Texts());
    EXPECT_NE(nullptr, tree.GetNode("0"));
    EXPECT_EQ(3u, RootNames(tree).size());
    // Unknown keys do nothing.
    tree.DeleteNode("77");
    tree.RenameNode("77", "x");
    // Still the one message from the refused delete: unknown keys are passed over silently.
    EXPECT_EQ(1u, sink.Texts().size());
}

// The second argument decides the place: a template's key gives a sibling in the same group, a
// group's key a child, and an empty key a root node. An unknown key or an invalid name gives
// nullptr.
TEST_F(DirectoryTreeTest, NewNodesArePlacedByTheirReference)
{
    Node* xy = Named("x.y");
    Node* sibling = tree.NewTemplateNode("t", xy->code.c_str());
    ASSERT_NE(nullptr, sibling);
    EXPECT_EQ("2", sibling->parentCode);
    EXPECT_EQ((root / "g").string() + "/", Prop(sibling, "rootpath"));
    EXPECT_EQ((root / "g" / "t.template").string(), Prop(sibling, "path"));
    EXPECT_EQ(".template", Prop(sibling, "ext"));
    EXPECT_EQ("true", Prop(sibling, "file"));

    Node* child = tree.NewGroupNode("h", "2");
    ASSERT_NE(nullptr, child);
    EXPECT_EQ("2", child->parentCode);
    EXPECT_EQ((root / "g" / "h").string(), Prop(child, "path"));
    EXPECT_EQ("false", Prop(child, "file"));
    // x.y, t and h.
    EXPECT_EQ(3u, tree.GetNode("2")->children.size());

    Node* atRoot = tree.NewTemplateNode("r", "");
    ASSERT_NE(nullptr, atRoot);
    EXPECT_TRUE(atRoot->parentCode.empty());
    EXPECT_EQ(root.string() + "/r.template", Prop(atRoot, "path"));
    EXPECT_EQ(nullptr, tree.NewTemplateNode("t", "99"));
    EXPECT_EQ(nullptr, tree.NewGroupNode("..", ""));
    EXPECT_EQ(nullptr, tree.NewTemplateNode("a\\b", ""));
}

// Eleven entries are the fewest that produce a two-digit key. Compared as text, "10" comes after
// "1" and before "2", so root order is not numeric order.
TEST(DirectoryTree, RootKeysSortAsText)
{
    ZkTest::TempDir dir;
    for (int i = 0; i < 11; ++i)
        Touch(dir.path / ("t" + std::string(1, static_cast<char>('a' + i)) + ".template"));
    Query::CDirectoryTreeBuilder tree(dir.path.string().c_str());
    tree.Build();
    std::list<Node*> roots;
    tree.GetRootNodes(roots);
    std::vector<std::string> keys;
    for (const Node* node : roots)
        keys.push_back(node->code);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "10", "2", "3", "4", "5", "6", "7", "8", "9"}), keys);
}

// The scan must end despite a link back to its own root, stay below that root, and judge entries
// by their kind and not by their name alone.
TEST(DirectoryTree, OddFoldersScanWithoutLoopingOrLeaving)
{
    ZkTest::TempDir dir;
    const fs::path root = dir.path / "root";
    fs::path deep = root;
    for (int i = 0; i < 100; ++i)
        deep /= "d";
    Touch(deep / "bottom.template");
    Touch(root / "x.template" / "in.template");       // a folder named like a template
    Touch(root / std::string("\xff\xfe.template"));   // a name that is no UTF-8
    Touch(root / "empty.template", "");
    fs::create_directory_symlink(root, root / "loop");  // a link back up
    // Points to the parent of the root, so following it would leave the scanned folder.
    fs::create_directory_symlink(dir.path, root / "out");
    fs::create_symlink(root / "empty.template", root / "linked.template");
    fs::create_symlink(root / "gone.template", root / "dangling.template");
    ASSERT_EQ(0, ::mkfifo((root / "pipe.template").c_str(), 0600));
    Query::CDirectoryTreeBuilder tree(root.string().c_str());
    tree.Build();
    std::vector<Node*> all;
    tree.GetAllNodes(all);
    // 100 folders and the bottom template, the folder x and its template,
    // the two files and the link to one; links to folders are not followed,
    // a dangling link and a pipe are no templates.
    EXPECT_EQ(106u, all.size());
    // 106 nodes use the keys 0 to 105.
    EXPECT_EQ(nullptr, tree.GetNode("106"));
    std::vector<std::string> names;
    for (const Node* node : all)
        if (node->parentCode.empty())
            names.push_back(node->name);
    // std::string compares its bytes as unsigned, so the name starting with 0xff sorts last.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"d", "empty", "linked", "x", "\xff\xfe"}), names);
    bool folderX = false;
    for (const Node* node : all)
        if (node->name == "x")
            folderX = Prop(node, "file") == "false";
    EXPECT_TRUE(folderX);

    // Deleting the deepest chain keeps the linked folders' targets.
    RecordingMessageSink sink;
    tree.DeleteNode("0");
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_TRUE(fs::exists(root / "empty.template"));
    EXPECT_FALSE(fs::exists(root / "d"));
}

// Checks that keys stay unique and findable in a large folder, and that an empty or nonexistent
// root path gives an empty tree.
TEST(DirectoryTree, ManyEntriesAndAnEmptyRoot)
{
    ZkTest::TempDir dir;
    for (int i = 0; i < 10000; ++i)
        Touch(dir.path / ("t" + std::to_string(i) + ".template"), "");
    Query::CDirectoryTreeBuilder tree(dir.path.string().c_str());
    tree.Build();
    std::vector<Node*> all;
    tree.GetAllNodes(all);
    ASSERT_EQ(10000u, all.size());
    // Every key once, in text order, each found by its key.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Node* node = tree.GetNode(std::to_string(i).c_str());
        ASSERT_NE(nullptr, node) << i;
        EXPECT_EQ(std::to_string(i), node->code);
        if (i > 0) {
            EXPECT_LT(all[i - 1]->code, all[i]->code);
        }
    }

    Query::CDirectoryTreeBuilder none("");
    none.Build();
    all.clear();
    none.GetAllNodes(all);
    EXPECT_TRUE(all.empty());
    Query::CDirectoryTreeBuilder missing((dir.path / "missing").string().c_str());
    missing.Build();
    missing.GetAllNodes(all);
    EXPECT_TRUE(all.empty());
}

}  // namespace

namespace {

// A name must be 1 to 250 characters long here, must not start with a dot, and must hold no
// separator, wildcard, quote or control character. Spaces and Chinese text pass.
TEST(TemplateName, OnlyNamesThatStayInTheirFolderPass)
{
    struct Case {
        // A std::string and not a C string, so that the last case can carry a zero byte. Its
        // length of 3 is given explicitly, since otherwise the text would end at "a" and be valid.
        std::string name;
        bool valid;
    };
    for (const Case& c : std::vector<Case>{{"利润清单", true},
                                           {"a b", true},
                                           {std::string(250, 'a'), true},
                                           {std::string(251, 'a'), false},
                                           {"", false},
                                           {".", false},
                                           {"..", false},
                                           {".x", false},
                                           {"..\\x", false},
                                           {"a/b", false},
                                           {"a:b", false},
                                           {"a*", false},
                                           {"a?", false},
                                           {"\"a\"", false},
                                           {"<a>", false},
                                           {"a|b", false},
                                           {"a\tb", false},
                                           {std::string("a\0b", 3), false}})
        EXPECT_EQ(c.valid, Query::IsValidTemplateName(c.name)) << c.name;
}

}  // namespace
