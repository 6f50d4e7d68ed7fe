/*
 * Checks how the tree of tables is built from a task folder's Table.dir and the tables of the open
 * document. Each test opens the demo task through DemoTree, writes its own Table.dir over the one
 * in the folder, and then calls BuildTree, which reads the file afresh. DescribeTree flattens the
 * resulting items into one string, so that nesting, labels, kinds and table IDs are compared
 * together. The cases run from ordinary nesting to files that are cut short, missing or nested too
 * deeply.
 */
#include <fstream>
#include <string>
#include <utility>

#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/TableTreeCtrl.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "platform/xml/SaxReader.h"

namespace {

using Quarne::CTableTreeCtrl;

// The items depth first: label, kind, table ID; children in brackets.
std::string DescribeTree(const QTreeWidgetItem* item)
{
    // Siblings are parted by a space and children are added by recursion, so a catalog "a" holding
    // one table reads "a|0| [label|1|T01]". A catalog has no table ID, which leaves nothing after
    // its second bar.
    std::string out;
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem* child = item->child(i);
        out += (out.empty() ? "" : " ") + child->text(0).toStdString() + "|" +
               std::to_string(CTableTreeCtrl::GetItemKind(child)) + "|" + CTableTreeCtrl::GetItemTableID(child);
        if (child->childCount())
            out += " [" + DescribeTree(child) + "]";
    }
    return out;
}

// The demo task opened from a temporary folder, with a tree that is still empty until a test calls
// BuildTree.
struct DemoTree {
    DemoTree()
    {
        std::string error;
        EXPECT_TRUE(QuarneDemo::MakeDemoTaskFolder(dir.path.string(), &error)) << error;
        RecordingMessageSink quiet;
        EXPECT_TRUE(doc.OnOpenTask((dir.path / "demo.kvt").string()));
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before BuildTree reads it. Binary mode keeps the bytes exactly as given.
    void Write(const std::string& text) { std::ofstream(dir.path / "Table.dir", std::ios::binary) << text; }
    // Declared before the document and the tree, so the folder is removed after both are
    // destroyed.
    ZkTest::TempDir dir;
    CQuorbinDoc doc;
    CTableTreeCtrl tree;
};

TEST(TableTree, CatalogsNestAndTablesTakeTheirNamesFromTheFileOrTheTask)
{
    DemoTree demo;
    // The names are written as GBK bytes to match the declared encoding, while the expected labels
    // are UTF-8. T01 takes its name from the file and T03 from the task. The ID t02 finds table
    // T02 despite its case but is stored as written, and T99, which the task does not have, gets
    // an empty label.
    demo.Write("<?xml version=\"1.0\" encoding=\"GBK\"?>\n<TableDir>\n"
               "<Catalog Name=\"\xB2\xC6\xCE\xF1\xB1\xA8\xB1\xED\">"  // 财务报表
               "<Table ID=\"T01\" Name=\"\xD7\xCA\xB2\xFA\"/>"          // 资产
               "<Catalog Name=\"inner\"><Table ID=\"t02\"/></Catalog></Catalog>"
               "<Table ID=\"T03\"/><Table ID=\"T99\"/>\n</TableDir>");
    demo.tree.BuildTree(&demo.doc);
    EXPECT_EQ("财务报表|0| [[T01]资产|1|T01 inner|0| [[T02]利润表|1|t02]] [T03]职工明细表|1|T03 |1|T99",
              DescribeTree(demo.tree.invisibleRootItem()));

    QTreeWidgetItem* catalog = demo.tree.topLevelItem(0);
    EXPECT_EQ(CTableTreeCtrl::IMAGE_CLOSED, CTableTreeCtrl::GetItemImage(catalog));
    catalog->setExpanded(true);
    EXPECT_EQ(CTableTreeCtrl::IMAGE_OPEN, CTableTreeCtrl::GetItemImage(catalog));
    catalog->setExpanded(false);
    EXPECT_EQ(CTableTreeCtrl::IMAGE_CLOSED, CTableTreeCtrl::GetItemImage(catalog));
    EXPECT_EQ(CTableTreeCtrl::IMAGE_TABLE, CTableTreeCtrl::GetItemImage(demo.tree.topLevelItem(1)));
}

TEST(TableTree, DamagedOrMissingFilesKeepWhatWasReadAndNoTaskGivesNothing)
{
    DemoTree demo;
    // A file cut short keeps the items read before the cut.
    demo.Write("<TableDir><Catalog Name=\"a\"><Table ID=\"T01\"/></Catalog><Table ID=\"T02\"/><broken");
    demo.tree.BuildTree(&demo.doc);
    EXPECT_EQ("a|0| [[T01]资产负债表|1|T01] [T02]利润表|1|T02", DescribeTree(demo.tree.invisibleRootItem()));

    std::filesystem::remove(demo.dir.path / "Table.dir");
    demo.tree.BuildTree(&demo.doc);
    EXPECT_EQ(0, demo.tree.topLevelItemCount());

    demo.Write("<TableDir><Table ID=\"T01\"/></TableDir>");
    // The file is there, but without a document the tree is left empty.
    demo.tree.BuildTree(nullptr);
    EXPECT_EQ(0, demo.tree.topLevelItemCount());

    // Deep nesting and a long ID read without trouble; nesting deeper than
    // the reader allows stops the read there, keeping what was read.
    auto nested = [&demo](int levels) {
        std::string deep = "<TableDir>";
        for (int i = 0; i < levels; ++i)
            deep += "<Catalog Name=\"c\">";
        deep += "<Table ID=\"" + std::string(1000, 'X') + "\" Name=\"n\"/>";
        for (int i = 0; i < levels; ++i)
            deep += "</Catalog>";
        demo.Write(deep + "</TableDir>");
        demo.tree.BuildTree(&demo.doc);
        // Follows the first child down from the top item, which counts as depth 0, and returns the
        // number of steps with the table ID of the last item.
        const QTreeWidgetItem* item = demo.tree.topLevelItem(0);
        int depth = 0;
        while (item && item->childCount()) {
            item = item->child(0);
            ++depth;
        }
        return std::make_pair(depth, item ? CTableTreeCtrl::GetItemTableID(item) : std::string());
    };
    // With 200 catalogs the top one is depth 0, so the table inside the innermost is 200 steps
    // down.
    EXPECT_EQ(nested(200), std::make_pair(200, std::string(1000, 'X')));
    // The TableDir element uses one of the reader's levels and the top catalog counts as depth 0,
    // hence the 2 taken off. The read stops among the catalogs, so only the depth is compared.
    EXPECT_EQ(nested(10000).first, Xml::SaxReader::kDefaultMaxDepth - 2);
}

}  // namespace
