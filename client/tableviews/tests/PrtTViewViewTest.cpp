// The tree print view over a plain tree that the view does not own: every
// level expands and collapses, a long tree prints over several pages until
// the printer refuses a page, and a tree that has gone leaves the view
// printing nothing.

#include <QImage>
#include <QPainter>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include "client/tableviews/PrtTViewView.h"

namespace {

// A view that prints the tree it is given, as the derived views do.
class PlainTreePrintView : public CPrtTViewView {
public:
    void Attach(QTreeWidget* tree) { SetTreeCtrl(tree); }
};

// `branches` top items, each with a child that has a child of its own.
void FillTree(QTreeWidget& tree, int branches)
{
    tree.setHeaderHidden(true);
    for (int i = 0; i < branches; ++i) {
        auto* top = new QTreeWidgetItem(&tree, {QStringLiteral("单位%1").arg(i)});
        auto* child = new QTreeWidgetItem(top, {QStringLiteral("下级")});
        new QTreeWidgetItem(child, {QStringLiteral("末级")});
    }
}

}  // namespace

TEST(PrtTViewView, APlainTreeExpandsEveryLevelAndPrintsOverPagesWhileItLasts)
{
    PlainTreePrintView view;
    view.SetTitle("标题");
    auto* tree = new QTreeWidget;
    FillTree(*tree, 100);
    view.Attach(tree);

    ASSERT_TRUE(view.OnCommand(194));
    QTreeWidgetItem* child = tree->topLevelItem(99)->child(0);
    EXPECT_TRUE(child->isExpanded());
    EXPECT_EQ(view.CaptureTree().visibleItems, 300);
    ASSERT_TRUE(view.OnCommand(218));
    EXPECT_FALSE(tree->topLevelItem(99)->isExpanded());
    EXPECT_FALSE(child->isExpanded());
    EXPECT_EQ(view.CaptureTree().visibleItems, 100);

    // Every page after the first is asked for; when the printer refuses the
    // second, only the first is printed.
    QImage page(600, 800, QImage::Format_RGB32);
    const int dpi = view.logicalDpiY();
    for (const bool accept : {true, false}) {
        int newPages = 0;
        QPainter painter(&page);
        const int pages = view.PrintPages(painter, page.width(), page.height(), dpi, dpi, [&newPages, accept] {
            ++newPages;
            return accept;
        });
        if (accept) {
            EXPECT_GT(pages, 1);
            EXPECT_EQ(newPages, pages - 1);
        } else {
            EXPECT_EQ(pages, 1);
            EXPECT_EQ(newPages, 1);
        }
    }

    // The tree is not the view's: once it has gone the view prints nothing.
    delete tree;
    ASSERT_TRUE(view.OnCommand(194));
    EXPECT_EQ(view.CaptureTree().visibleItems, 0);
    QPainter painter(&page);
    EXPECT_EQ(view.PrintPages(painter, page.width(), page.height(), dpi, dpi, [] { return true; }), 0);
}
