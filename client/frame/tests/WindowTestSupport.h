/*
 * Starts a whole client in a constructor and shuts it down in the destructor, so a test only needs
 * to hold one RunningClient. The task, the two window hooks, the user file and the last login name
 * must all be in place before InitInstance, which shows the login dialog and blocks until it is
 * answered. Afterwards tests send command ids through Run and look at the windows that result.
 */
#pragma once

// The client as scripts/run starts it, for the result window's tests: the
// demo task in a settings folder of its own, the login answered as the
// demo's administrator, the data-entry window and the query result window
// installed as the program installs them.

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "client/analysis/results/QueryChildFrame.h"
#include "client/frame/QueryWindows.h"
#include "client/analysis/results/ResultsTree.h"
#include "client/document/settings/UserList.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/settings/tests/AppHome.h"
#include "client/frame/MainFrame.h"
#include "client/frame/QuorbinApp.h"
#include "client/tableviews/InputChildFrame.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"

namespace AnalysisTest {

struct RunningClient {
    AppHome home;
    RecordingMessageSink sink;
    CQuorbinApp app;
    // Borrowed from app, and null if the start failed. Run and PaneWindow use it unchecked, so a
    // test should assert it first.
    CMainFrame* frame = nullptr;

    RunningClient()
    {
        std::string task, error;
        EXPECT_TRUE(QuarneDemo::MakeDemoTask(home.Path(), &task, &error)) << error;
        app.SetInputFrameFactory([](CQuorbinDoc& document) { return new Quarne::CInputChildFrame(document); });
        // The inner lambda asks for the document at each call instead of keeping a pointer, as it
        // is set up before InitInstance has run. Both lambdas hold this, so the object must stay
        // at its address.
        app.SetFrameInstaller([this](CMainFrame& main) {
            Quarne::InstallQueryResultWindow(main, [this] { return app.GetTaskDocument(); });
        });
        LogIn();
        frame = static_cast<CMainFrame*>(app.GetMainWnd());
        if (frame != nullptr) {
            frame->showNormal();
            frame->resize(1024, 768);
        }
        QCoreApplication::processEvents();
    }
    ~RunningClient() { app.ExitInstance(); }

    // A failed ASSERT leaves only this method; the constructor carries on, which is why it tests
    // frame for null.
    void LogIn()
    {
        Config users;
        users.Attach(home.File("user.properties").c_str());
        ASSERT_TRUE(UserList::AddUser(users, "admin", "pw", "管理员", "kelma"));
        ASSERT_TRUE(users.Save());
        Config settings;
        settings.Attach(home.File("global.properties").c_str());
        // The answer below types only a password, so the name has to come from this entry.
        settings.SetString("lastlogin", "admin");
        ASSERT_TRUE(settings.Save());
        // The dialog runs inside InitInstance: the answer lives until then.
        std::function<void()> answer;
        answer = [&answer] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                // The dialog is not up yet, so the function queues itself again for the next turn
                // of the event loop.
                QTimer::singleShot(0, answer);
                return;
            }
            dialog->findChild<QLineEdit*>(QStringLiteral("1594"))->setText(QStringLiteral("pw"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        };
        QTimer::singleShot(0, answer);
        ASSERT_TRUE(app.InitInstance());
    }

    bool Run(unsigned id) { return frame->GetRouter().Execute(id, CommandSource::Code); }
    Quarne::CQueryChildFrame* ResultWindow() const { return Quarne::ActiveQueryFrame(frame); }
    // Gives null both when the pane does not exist and when its widget is not a T.
    template <class T>
    T* PaneWindow(int pane) const
    {
        QDockWidget* dock = frame->GetPane(pane);
        return dock != nullptr ? dynamic_cast<T*>(dock->widget()) : nullptr;
    }
    // Needs an open task, since the document is used without a null check.
    std::string TaskFolder() const { return app.GetTaskDocument()->GetTaskDir(); }
};

}  // namespace AnalysisTest
