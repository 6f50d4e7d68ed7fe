// What scripts/run shows of pane 229 "查询条件" beside the query design
// window: the demo's two conditions, one added through the dialogs, the
// toolbar's three buttons; closing the task's windows writes the library.
// One screenshot at 1024 x 768.

#include <filesystem>

#include <QAction>
#include <QDockWidget>
#include <QImage>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "client/frame/tests/ConditionTestSupport.h"
#include "client/frame/tests/WindowTestSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"

namespace {

// Counts the pixels with lightness below 140. QRect's right() and bottom() are the last pixels
// inside, hence <=: left 5 and width 10 give right 14, ten columns. Points outside the shot are
// skipped, so a clipped rectangle gives a lower count.
int ConditionInkIn(const QImage& shot, const QRect& rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (shot.rect().contains(x, y) && shot.pixelColor(x, y).lightness() < 140)
                ++n;
    return n;
}

TEST(ConditionScreen, TheDemosConditionsAndOneAddedBesideTheDesignWindow)
{
    AnalysisTest::RunningClient client;
    ASSERT_NE(client.frame, nullptr);
    ASSERT_TRUE(client.Run(40440));
    QDockWidget* dock = client.frame->GetPane(229);
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("查询条件"));
    EXPECT_EQ(client.frame->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    auto* pane = client.PaneWindow<Quarne::CConditionWnd>(229);
    ASSERT_NE(pane, nullptr);

    // Goes through the pane's own OnAdd with both dialogs answered; the empty sink afterwards
    // shows that adding raised no message.
    AnalysisTest::AddNamedCondition(*pane, "T02.B4 > 0", "利润为正");
    EXPECT_TRUE(client.sink.Texts().empty());
    QCoreApplication::processEvents();

    const QImage shot = client.frame->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
    (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/query-conditions.png"));

    QToolBar* bar = pane->GetToolBar();
    ASSERT_EQ(bar->actions().size(), 3);
    for (QAction* action : bar->actions()) {
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << action->objectName().toStdString();
        // The shot is of the whole frame, so the button's corner is mapped to frame coordinates;
        // two pixels on each side are left out to keep the border from counting as ink.
        const QRect rect(button->mapTo(client.frame, QPoint(0, 0)), button->size());
        EXPECT_GT(ConditionInkIn(shot, rect.adjusted(2, 2, -2, -2)), 5) << "the button's image";
    }
    Quarne::CConditionListCtrl* list = pane->GetList();
    ASSERT_EQ(list->count(), 3);
    // The demo's own two come first and the added one goes to the end, at index 2.
    const char* names[] = {"基层单位", "汇总单位", "利润为正"};
    for (int i = 0; i < 3; ++i) {
        QListWidgetItem* item = list->item(i);
        EXPECT_EQ(item->text().toStdString(), names[i]);
        const QRect row = list->visualItemRect(item);
        // visualItemRect answers in viewport coordinates, so the mapping starts from the viewport.
        // The first 20 pixels of the row are not counted.
        const QRect onShot(list->viewport()->mapTo(client.frame, row.topLeft()), row.size());
        EXPECT_GT(ConditionInkIn(shot, onShot.adjusted(20, 1, 0, -1)), 20) << "the text of " << names[i];
    }
    EXPECT_TRUE(list->item(2)->isSelected());

    // The task closes: the pane goes with its windows, and the library is
    // written.
    const std::string library = client.TaskFolder() + "/Conditon.dat";
    // The path is taken before this command, while the task is still open. Afterwards the document
    // and the pane are gone, so pane, list and dock must not be used below.
    ASSERT_TRUE(client.Run(57602));
    EXPECT_EQ(client.app.GetTaskDocument(), nullptr);
    EXPECT_EQ(client.frame->GetPane(229), nullptr);
    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(library, bytes));
    // The library is stored as GBK and is converted before it is compared with the UTF-8 literal.
    // The formula's > is written as &gt; in the file.
    EXPECT_NE(Text::GbkToUtf8(bytes).find("<Condition name=\"利润为正\">T02.B4 &gt; 0</Condition>"), std::string::npos);
}

}  // namespace
