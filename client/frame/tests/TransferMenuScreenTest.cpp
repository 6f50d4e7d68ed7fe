#include <filesystem>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <gtest/gtest.h>

#include "client/frame/tests/DemoScreen.h"
#include "platform/ui/qt/CommandRouter.h"

namespace {

QAction* ItemOf(QMenu* menu, unsigned id)
{
    for (QAction* action : menu->actions())
        if (CommandIdOf(action) == id)
            return action;
    return nullptr;
}

}  // namespace

using TransferMenuScreen = DemoScreenTest;

// 传送 in data entry on the demo: the task XML commands at its end are
// enabled, and so are the TB rows (the demo has their settings files) and
// the upload-format plug-in's item (JIO/config.properties, with the plug-in
// the build puts beside the program); the items of plug-ins the demo does
// not configure stay hidden.
TEST_F(TransferMenuScreen, TheTaskXmlCommandsAreOffered)
{
    QMenu* transfer = nullptr;
    QAction* title = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == QStringLiteral("传送(&C)") && top->menu()) {
            title = top;
            transfer = top->menu();
        }
    ASSERT_NE(transfer, nullptr);
    transfer->popup(frame->mapToGlobal(frame->menuBar()->actionGeometry(title).bottomLeft()));
    QCoreApplication::processEvents();
    frame->GetRouter().UpdateAll();
    QCoreApplication::processEvents();

    for (unsigned id : {40360u, 436u}) {
        QAction* item = ItemOf(transfer, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->isVisible()) << id;
        EXPECT_TRUE(item->isEnabled()) << id;
    }
    EXPECT_EQ(ItemOf(transfer, 40360)->text(), QStringLiteral("生成任务XML(&X)..."));
    for (unsigned id : {61504u, 40397u, 225u, 61503u}) {
        QAction* item = ItemOf(transfer, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->isVisible()) << id;
        EXPECT_TRUE(item->isEnabled()) << id;
    }
    EXPECT_EQ(ItemOf(transfer, 61503)->text(), QStringLiteral("上报excel数据(&E)"));
    for (unsigned id : {61458u})
        EXPECT_FALSE(ItemOf(transfer, id)->isVisible()) << id;
    EXPECT_TRUE(ItemOf(transfer, 61502)->isVisible());
    EXPECT_TRUE(ItemOf(transfer, 61502)->isEnabled());
    EXPECT_EQ(ItemOf(transfer, 61502)->text(), QStringLiteral("上报久其数据(&J)"));

    QImage shot = frame->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    {
        QPainter painter(&shot);
        painter.drawImage(frame->mapFromGlobal(transfer->pos()), transfer->grab().toImage());
    }
    std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
    (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/transfer-menu.png"));
    transfer->hide();
    EXPECT_TRUE(sink.Texts().empty()) << (sink.Texts().empty() ? "" : sink.Texts().front());
}
