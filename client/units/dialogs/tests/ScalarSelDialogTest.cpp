// The member choice of a dimension: every member chosen when opened with
// none, ticks by a click on the check image, the screen edge, Cancel.

#include <QScreen>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/tableviews/ArrayTreeBuilder.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "client/units/dialogs/DlgScalarSel.h"
#include "platform/ui/MessageSink.h"

using DbMaintTest::Click;
using DbMaintTest::Find;
using DbMaintTest::WhenModal;

namespace {

using Set = std::set<std::string>;

TEST(ScalarSelDialog, OpenedWithNothingChosenEveryMemberIsChosen)
{
    Quarne::CArrayTreeBuilder builder({"女", "男", "未知"});
    CDlgScalarSel dialog;
    dialog.m_pNodeBuilder = &builder;
    int items = -1;
    WhenModal([&](QWidget* w) {
        EXPECT_EQ(w->objectName(), "538");
        items = Find<QTreeWidget>(w, "1285")->topLevelItemCount();
        Click(w, "1");
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(items, 3);
    EXPECT_EQ(dialog.m_setSelected, (Set{"女", "男", "未知"}));
}

TEST(ScalarSelDialog, AClickOnTheCheckImageTicksAndCancelKeepsTheChoice)
{
    Quarne::CArrayTreeBuilder builder({"a", "b", "c"});
    CDlgScalarSel dialog;
    dialog.m_pNodeBuilder = &builder;
    dialog.m_setSelected = {"b"};
    WhenModal([&](QWidget* w) {
        auto* tree = Find<QTreeWidget>(w, "1285");
        QTreeWidgetItem* first = tree->topLevelItem(0);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->text(0), "a");
        const QRect row = tree->visualItemRect(first);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 6, row.center().y()));
        Click(w, "1");
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_setSelected, (Set{"a", "b"}));

    // Far right of the screen: the dialog moves left into it; Cancel keeps
    // the set as it was.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    dialog.m_ptPos = CPoint(screen.right() - 5, screen.top() + 10);
    QRect placed;
    WhenModal([&](QWidget* w) {
        placed = w->frameGeometry();
        Click(w, "2");
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_LE(placed.right(), screen.right());
    EXPECT_EQ(placed.top(), screen.top() + 10);
    EXPECT_EQ(dialog.m_setSelected, (Set{"a", "b"}));
}

}  // namespace
