/*
 * Drives the node sum and node check dialogs over the demo document and checks which nodes they
 * accept. Each test hands WhenModal a script before calling DoModal, which then blocks while the
 * script clicks through the window. Values seen inside the window are copied to locals and
 * compared after it closes, together with the recorded messages and the dialog's members.
 */
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/document/QuorbinDoc.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "client/units/dialogs/DlgNodeCheck.h"
#include "client/units/dialogs/MnNodeSumDlg.h"
#include "client/document/tests/UnitBuilderFixture.h"
#include "report/ui/NodeTreeCtrl.h"

using DbMaintTest::Click;
using DbMaintTest::Find;
using DbMaintTest::WhenModal;

namespace {

// Returns the code of the current tree item, or an empty string when the item has no node.
std::string CurrentKey(QWidget* w)
{
    const auto* node = Report::CNodeTreeCtrl::ItemNode(Find<QTreeWidget>(w, "1251")->currentItem());
    return node ? node->code : std::string();
}

// Searches the whole tree by code. Without a match the current item stays as it was.
void MakeCurrent(QWidget* w, const char* key)
{
    auto* tree = Find<QTreeWidget>(w, "1251");
    tree->expandAll();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const auto* node = Report::CNodeTreeCtrl::ItemNode(*it); node && node->code == key)
            tree->setCurrentItem(*it);
}

}  // namespace

TEST(NodeSumDialog, ALeafIsRefusedAndOnlyTheGroupAdjustsTheDifferenceTable)
{
    UnitsTest::DemoDocument demo;
    MnNodeSumDlg dialog;
    dialog.m_pUnitTreeBuilder = demo.doc.GetUnitTreeBuilder();
    dialog.m_pUnitManager = demo.doc.GetUnitManager();
    dialog.m_pDocument = &demo.doc;
    dialog.SetCurrentUnit("110000");
    // A null key must not clear the unit set before: the window is still expected to open on
    // "110000".
    dialog.SetCurrentUnit(nullptr);
    std::string current;
    bool adjustEnabled = true, toGroup = false, adjustOnGroup = false;
    WhenModal([&](QWidget* w) {
        current = CurrentKey(w);
        adjustEnabled = Find<QRadioButton>(w, "1536")->isEnabled();
        toGroup = Find<QRadioButton>(w, "1535")->isChecked();
        // "110000" is a leaf, so OK is refused with a message and the window stays open for the
        // rest of the script.
        Click(w, "1");
        MakeCurrent(w, "100009");
        adjustOnGroup = Find<QRadioButton>(w, "1536")->isEnabled();
        // These two clicks are expected to give direction 1 and range 1.
        Click(w, "1536");
        Click(w, "1534");
        Click(w, "1");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(current, "110000");
    EXPECT_FALSE(adjustEnabled);
    EXPECT_TRUE(toGroup);
    EXPECT_TRUE(adjustOnGroup);
    ASSERT_EQ(demo.sink.Messages().size(), 1u);
    EXPECT_EQ(demo.sink.Messages()[0].text, "该节点没有子节点，无法进行节点汇总。");
    EXPECT_EQ(dialog.m_strNodeKey, "100009");
    EXPECT_EQ(dialog.m_nDirection, 1);
    EXPECT_EQ(dialog.m_nRange, 1);
}

TEST(NodeCheckDialog, NoItemAndLeavesAreRefused)
{
    UnitsTest::DemoDocument demo;
    CDlgNodeCheck dialog;
    dialog.m_pUnitTreeBuilder = demo.doc.GetUnitTreeBuilder();
    dialog.m_pDocument = &demo.doc;
    WhenModal([&](QWidget* w) {
        // First OK without a current item, then on the leaf "120000": each gives its own message,
        // and only the group "100009" closes the dialog.
        Find<QTreeWidget>(w, "1251")->setCurrentItem(nullptr);
        Click(w, "1");
        MakeCurrent(w, "120000");
        Click(w, "1");
        MakeCurrent(w, "100009");
        Click(w, "1427");
        Click(w, "1");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(demo.sink.Messages().size(), 2u);
    EXPECT_EQ(demo.sink.Messages()[0].text, "请选择要汇总的单位");
    EXPECT_EQ(demo.sink.Messages()[1].text, "该节点没有子节点，无法进行节点检查。");
    EXPECT_EQ(dialog.m_strNodeKey, "100009");
    EXPECT_EQ(dialog.m_nRange, 0);
}
