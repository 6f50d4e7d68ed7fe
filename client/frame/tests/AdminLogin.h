#pragma once

// Starts an application through its login as the administrator "admin" of
// a test home (AppHome), whose user list and last login it writes first.
// It defines no names of the dialog drivers (ModalDriver.h), so that test
// programs whose files drive dialogs with helpers of their own can use it.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/document/settings/UserList.h"
#include "client/document/settings/tests/AppHome.h"
#include "client/frame/QuorbinApp.h"
#include "common/config/Config.h"

// Answers the login dialog once its exec runs: the password, then OK.
inline void AnswerAdminLogin()
{
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerAdminLogin();
            return;
        }
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("1594"));
        ASSERT_NE(password, nullptr);
        password->setText(QStringLiteral("pw"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
}

inline void LogInAsAdmin(const AppHome& home, CQuorbinApp& app)
{
    Config users;
    users.Attach(home.File("user.properties").c_str());
    ASSERT_TRUE(UserList::AddUser(users, "admin", "pw", "管理员", "kelma"));
    ASSERT_TRUE(users.Save());
    Config settings;
    settings.Attach(home.File("global.properties").c_str());
    settings.SetString("lastlogin", "admin");
    ASSERT_TRUE(settings.Save());
    AnswerAdminLogin();
    ASSERT_TRUE(app.InitInstance());
}
