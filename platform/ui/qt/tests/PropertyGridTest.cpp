#include <QApplication>
#include <QSpinBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/ui/qt/PropertyGrid.h"

namespace {

// The program's application object, made here unless another test made it.
void PropertyGridTestApp()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    static int argc = 1;
    static char name[] = "platform_uiqt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

TEST(PropertyGrid, TheUsersEditsReachTheOwnerAndCodeChangesDoNot)
{
    PropertyGridTestApp();
    PropertyGrid grid;
    std::vector<std::pair<int, QString>> changes;
    grid.onValueChanged = [&](PropertyGridItem& item) { changes.emplace_back(item.GetID(), item.GetValue()); };
    PropertyGridItem* category = grid.AddCategory(QStringLiteral("内容"));
    PropertyGridItem* width = grid.AddItem(category, 130, PropertyGridItem::Number, QStringLiteral("宽度"), "10");
    PropertyGridItem* check = grid.AddItem(width, 131, PropertyGridItem::Bool, QStringLiteral("等宽检查"));
    PropertyGridItem* group = grid.AddItem(category, 140, PropertyGridItem::Group, QStringLiteral("数值属性"));
    EXPECT_EQ(grid.FindItem(131), check);
    EXPECT_EQ(grid.findChild<QObject*>(QStringLiteral("131")), check);
    EXPECT_EQ(check->GetParentItem(), width);
    check->SetBool(true);
    EXPECT_EQ(check->GetValue(), QStringLiteral("真"));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(group->IsReadOnly());

    // The arrows of a number step it by one and hand the step on at once.
    grid.show();
    const QModelIndex index = grid.model()->index(0, 1, grid.model()->index(0, 0));
    grid.setCurrentIndex(index);
    grid.edit(index);
    auto* spin = grid.findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    spin->stepBy(1);
    EXPECT_EQ(width->GetNumber(), 11);
    EXPECT_EQ(changes, (std::vector<std::pair<int, QString>>{{130, "11"}}));

    // A read-only item opens no editor.
    check->SetReadOnly(true);
    const QModelIndex checkIndex = grid.model()->index(0, 1, index.siblingAtColumn(0));
    grid.setCurrentIndex(checkIndex);
    grid.edit(checkIndex);
    EXPECT_EQ(grid.findChild<QComboBox*>(), nullptr);

    grid.ResetContent();
    EXPECT_TRUE(grid.GetCategories().empty());
    EXPECT_EQ(grid.FindItem(130), nullptr);
}

}  // namespace
