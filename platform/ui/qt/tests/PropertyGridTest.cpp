/*
 * Exercises PropertyGrid through its item objects, its model and its real cell editors. The tests
 * fill categories with items, edit a value cell as a user would, then compare the item's value
 * with what onValueChanged reported. Column 1 of the model holds the values, and the rows of a
 * category are the children of its column 0 index. The last case covers the paint themes.
 */
#include <QApplication>
#include <QSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/ui/qt/PropertyGrid.h"

namespace {

// The program's application object, made here unless another test made it.
void PropertyGridTestApp()
{
    // The cast also fails for a plain QCoreApplication, which could not show widgets.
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
    // Records id and value in the order of the calls, so the list shows both a missing report and
    // one too many.
    grid.onValueChanged = [&](PropertyGridItem& item) { changes.emplace_back(item.GetID(), item.GetValue()); };
    PropertyGridItem* category = grid.AddCategory(QStringLiteral("内容"));
    PropertyGridItem* width = grid.AddItem(category, 130, PropertyGridItem::Number, QStringLiteral("宽度"), "10");
    // Added below width and not below the category: an item can be a parent itself, and FindItem
    // has to reach this deeper level.
    PropertyGridItem* check = grid.AddItem(width, 131, PropertyGridItem::Bool, QStringLiteral("等宽检查"));
    PropertyGridItem* group = grid.AddItem(category, 140, PropertyGridItem::Group, QStringLiteral("数值属性"));
    EXPECT_EQ(grid.FindItem(131), check);
    EXPECT_EQ(grid.findChild<QObject*>(QStringLiteral("131")), check);
    EXPECT_EQ(check->GetParentItem(), width);
    check->SetBool(true);
    EXPECT_EQ(check->GetValue(), QStringLiteral("真"));
    // SetBool has changed the value to "真" but is a change made by code, so the owner hears
    // nothing.
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(group->IsReadOnly());

    // The arrows of a number step it by one and hand the step on at once.
    grid.show();
    // The inner index is the first category, the outer one its first row, width, in the value
    // column.
    const QModelIndex index = grid.model()->index(0, 1, grid.model()->index(0, 0));
    grid.setCurrentIndex(index);
    grid.edit(index);
    auto* spin = grid.findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    // 10 becomes 11 and is reported as {130, "11"} while the editor is still open; nothing here
    // closes it or moves the focus.
    spin->stepBy(1);
    EXPECT_EQ(width->GetNumber(), 11);
    EXPECT_EQ(changes, (std::vector<std::pair<int, QString>>{{130, "11"}}));

    // A read-only item opens no editor.
    check->SetReadOnly(true);
    // Children hang on column 0, so the value index of width is first moved there to serve as the
    // parent of check.
    const QModelIndex checkIndex = grid.model()->index(0, 1, index.siblingAtColumn(0));
    grid.setCurrentIndex(checkIndex);
    grid.edit(checkIndex);
    // No combo box exists, so the request to edit the read-only item was refused.
    EXPECT_EQ(grid.findChild<QComboBox*>(), nullptr);

    // Afterwards neither the categories nor the lookup by id may still know the old items.
    grid.ResetContent();
    EXPECT_TRUE(grid.GetCategories().empty());
    EXPECT_EQ(grid.FindItem(130), nullptr);
}

// Edits the value cell of the item in row `row` of the first category and
// ends the edit with the typed text.
void TypeInto(PropertyGrid& grid, int row, const QString& text)
{
    // Only rows directly below the first category can be reached this way, not items nested
    // deeper.
    const QModelIndex index = grid.model()->index(row, 1, grid.model()->index(0, 0));
    // QTreeWidget hides this overload behind one that takes an item, so the cast to the base class
    // is needed to pass an index.
    static_cast<QAbstractItemView&>(grid).openPersistentEditor(index);
    QWidget* editor = grid.indexWidget(index);
    // A fatal assertion leaves only this helper; the calling test goes on and reports its own
    // failures too.
    ASSERT_NE(editor, nullptr);
    // Some editors are a line edit themselves, others are a widget that contains one beside a
    // button.
    auto* line = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->setText(text);
    // Commits through the delegate directly, the way the view does at the end of an edit, so the
    // test needs neither focus nor key events.
    grid.itemDelegate()->setModelData(editor, grid.model(), index);
    static_cast<QAbstractItemView&>(grid).closePersistentEditor(index);
}

TEST(PropertyGrid, DecimalsDatesAndDropDowns)
{
    PropertyGridTestApp();
    PropertyGrid grid;
    std::vector<QString> changes;
    grid.onValueChanged = [&](PropertyGridItem& item) { changes.push_back(item.GetValue()); };
    PropertyGridItem* pressed = nullptr;
    grid.onButton = [&](PropertyGridItem& item) { pressed = &item; };
    PropertyGridItem* category = grid.AddCategory(QStringLiteral("参数集合"));
    PropertyGridItem* amount = grid.AddItem(category, 1, PropertyGridItem::Decimal, QStringLiteral("原值"), "2.50");
    grid.AddItem(category, 2, PropertyGridItem::Date, QStringLiteral("日期"), "2024-01-15");
    PropertyGridItem* codes = grid.AddItem(category, 3, PropertyGridItem::Tree, QStringLiteral("类别"));
    grid.show();

    // The rows build on each other, starting from 2.50. "3" is kept as 3.00; "abc" and "2,5" are
    // refused and leave 3.00; " -1.256 " loses its blanks and is rounded to -1.26; "1e5" is
    // refused, so -1.26 stays.
    const struct {
        const char* typed;
        const char* kept;
    } decimals[] = {{"3", "3.00"}, {"abc", "3.00"}, {"2,5", "3.00"}, {" -1.256 ", "-1.26"}, {"1e5", "-1.26"}};
    for (const auto& one : decimals) {
        TypeInto(grid, 0, QString::fromUtf8(one.typed));
        EXPECT_EQ(amount->GetValue(), QString::fromUtf8(one.kept)) << one.typed;
    }
    // Five entries were typed but two reports arrived: refused text does not reach the owner. The
    // check stands before the edit of the codes item, whose value would be added to the list.
    EXPECT_EQ(changes, (std::vector<QString>{"3.00", "-1.26"}));

    const QModelIndex date = grid.model()->index(1, 1, grid.model()->index(0, 0));
    static_cast<QAbstractItemView&>(grid).openPersistentEditor(date);
    auto* calendar = qobject_cast<QDateEdit*>(grid.indexWidget(date));
    ASSERT_NE(calendar, nullptr);
    // The item's text "2024-01-15" has to arrive in the editor as a real date, year first.
    EXPECT_EQ(calendar->date(), QDate(2024, 1, 15));
    static_cast<QAbstractItemView&>(grid).closePersistentEditor(date);

    // A Tree item takes typed text as well as a choice from its button, and "01" keeps its leading
    // zero.
    TypeInto(grid, 2, QStringLiteral("01"));
    EXPECT_EQ(codes->GetValue(), QStringLiteral("01"));
    const QModelIndex tree = grid.model()->index(2, 1, grid.model()->index(0, 0));
    static_cast<QAbstractItemView&>(grid).openPersistentEditor(tree);
    QWidget* editor = grid.indexWidget(tree);
    ASSERT_NE(editor, nullptr);
    auto* button = editor->findChild<QToolButton*>(QStringLiteral("dropdown"));
    ASSERT_NE(button, nullptr);
    // The button opens nothing by itself here: the click is passed to onButton with the item it
    // belongs to, and the owner decides what to show.
    button->click();
    EXPECT_EQ(pressed, codes);
    static_cast<QAbstractItemView&>(grid).closePersistentEditor(tree);
}

TEST(PropertyGrid, PaintThemesFollowThePaneSettingAndReachEveryCategory)
{
    PropertyGridTestApp();
    struct Case {
        int paneSetting;
        int theme;
    };
    // Setting 1 gives theme 2 and setting 2 gives theme 3; 0 and the values outside, 3 and -1,
    // give the default theme 0.
    for (const Case& c : {Case{1, 2}, Case{2, 3}, Case{0, 0}, Case{3, 0}, Case{-1, 0}})
        EXPECT_EQ(PropertyGrid::PaintThemeOfPaneSetting(c.paneSetting), c.theme) << c.paneSetting;

    // One category is added before the theme is set and one after it. Both must have the colour,
    // so the theme is applied to existing rows and remembered for new ones.
    PropertyGrid grid;
    (void)grid.AddCategory(QStringLiteral("早"));
    grid.SetPaintTheme(2);
    (void)grid.AddCategory(QStringLiteral("晚"));
    for (int row : {0, 1})
        EXPECT_EQ(grid.topLevelItem(row)->background(0).color(), QColor(216, 228, 248)) << row;

    grid.SetPaintTheme(3);
    EXPECT_EQ(grid.GetPaintTheme(), 3);
    // Theme 3 takes its colour from the palette, so the expected value is read from the grid and
    // not written as a number.
    EXPECT_EQ(grid.topLevelItem(0)->background(0).color(), grid.palette().color(QPalette::Button));
    EXPECT_TRUE(grid.alternatingRowColors());

    // An unknown number is the default look again, not a half-set theme.
    grid.SetPaintTheme(7);
    EXPECT_EQ(grid.GetPaintTheme(), 0);
    // The category's own background has to be removed altogether; a leftover brush of theme 3
    // would still cover the default look.
    EXPECT_EQ(grid.topLevelItem(1)->background(0).style(), Qt::NoBrush);
    EXPECT_FALSE(grid.alternatingRowColors());
}

}  // namespace
