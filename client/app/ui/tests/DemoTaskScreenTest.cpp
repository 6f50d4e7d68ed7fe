#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "client/app/UserList.h"
#include "client/app/demo/DemoTask.h"
#include "client/app/tests/AppHome.h"
#include "client/app/ui/MainFrame.h"
#include "client/app/ui/QuorbinApp.h"
#include "client/app/ui/tests/AdminLogin.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"

// What scripts/run shows: after the login the demo task is open.
TEST(DemoTaskScreen, AfterTheLoginTheDemoTaskIsOpen)
{
    AppHome home;
    std::string task, error;
    ASSERT_TRUE(QuarneDemo::MakeDemoTask(home.Path(), &task, &error)) << error;
    RecordingMessageSink sink;
    CQuorbinApp app;
    LogInAsAdmin(home, app);
    auto* frame = static_cast<CMainFrame*>(app.GetMainWnd());
    ASSERT_NE(frame, nullptr);
    frame->showNormal();
    frame->resize(1024, 768);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.Texts().empty()) << (sink.Texts().empty() ? "" : sink.Texts().front());
    ASSERT_NE(app.GetTaskDocument(), nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "凯岚通用报表管理系统 - [demo]");
    auto* pane = frame->statusBar()->findChild<QLabel*>(QStringLiteral("1"));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->text().endsWith(QStringLiteral("demo/demo.kvt"))) << pane->text().toStdString();
    EXPECT_TRUE(frame->GetRouter().Query(40438).enabled);

    const QImage shot = frame->grab().toImage();
    int blue = 0;
    for (int y = shot.height() / 2; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == QColor(0, 0, 255))
                ++blue;
    EXPECT_GT(blue, 20) << "the task's name in blue on the background";
    app.ExitInstance();
}
