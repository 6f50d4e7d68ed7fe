#pragma once

// The client as scripts/run shows it, for the screen tests of the demo: the
// demo task in a settings folder of its own, the program's data-entry
// window, the login answered as the demo's administrator and the main frame
// at 1024 x 768. A test names its suite after its screen with an alias:
//     using AuditScreen = DemoScreenTest;
//     TEST_F(AuditScreen, ...)

#include <string>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/settings/tests/AppHome.h"
#include "client/frame/MainFrame.h"
#include "client/frame/QuorbinApp.h"
#include "client/frame/tests/AdminLogin.h"
#include "client/frame/tests/InputWindowSupport.h"
#include "platform/ui/MessageSink.h"

class DemoScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.made) << demo.error;
        InputWindowTest::InstallInputWindow(app);
        LogInAsAdmin(home, app);
        frame = static_cast<CMainFrame*>(app.GetMainWnd());
        ASSERT_NE(frame, nullptr);
        frame->showNormal();
        frame->resize(1024, 768);
        QCoreApplication::processEvents();
        doc = app.GetTaskDocument();
        ASSERT_NE(doc, nullptr);
    }

    // The task is made before the message recorder and the application
    // exist, as the program finds it at its start.
    struct DemoTask {
        std::string task, error;
        bool made;
        explicit DemoTask(const AppHome& home) : made(QuarneDemo::MakeDemoTask(home.Path(), &task, &error)) {}
    };

    AppHome home;
    DemoTask demo{home};
    RecordingMessageSink sink;
    CQuorbinApp app;
    // However the test ends, the windows go before the document.
    InputWindowTest::AppExit exit{app};
    CMainFrame* frame = nullptr;
    CQuorbinDoc* doc = nullptr;
};
