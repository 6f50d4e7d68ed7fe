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

// A short tree on an A4 page: its names print at reading size (12 points,
// larger than the screen's font) and its rows run across the page's width.
TEST(PrtTViewView, AShortTreePrintsAtReadingSizeAcrossThePage)
{
    PlainTreePrintView view;
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    for (const char* name : {"演示集团", "第一分公司", "第二分公司"})
        new QTreeWidgetItem(tree, {QString::fromUtf8(name)});
    QFont small = tree->font();
    small.setPixelSize(12);
    tree->setFont(small);
    tree->resize(200, 120);
    view.Attach(tree);
    const int dpi = view.logicalDpiY();
    // A4 at the screen's resolution.
    QImage page(dpi * 210 * 10 / 254, dpi * 297 * 10 / 254, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        ASSERT_EQ(view.PrintPages(painter, page.width(), page.height(), dpi, dpi, [] { return true; }), 1);
    }
    // The rows of ink between the title and the page number.
    int top = -1, bottom = -1;
    for (int y = page.height() / 20; y < page.height() * 9 / 10; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    ASSERT_GE(top, 0);
    // Three rows of 12 points (16 screen pixels at 96 dpi) and more.
    EXPECT_GE(bottom - top, 2 * 16 * dpi / 96 + 12 * dpi / 96) << top << " " << bottom;
    delete tree;
}
