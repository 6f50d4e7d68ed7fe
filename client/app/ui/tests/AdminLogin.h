#pragma once

// Starts an application through its login as the administrator "admin" of
// a test home (AppHome), whose user list and last login it writes first.

#include <gtest/gtest.h>

#include "client/app/UserList.h"
#include "client/app/tests/AppHome.h"
#include "client/app/ui/QuorbinApp.h"
#include "client/app/ui/tests/ModalDriver.h"
#include "common/config/Config.h"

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
    WhenModal([](QDialog* d) {
        TypeInto(d, "1594", QStringLiteral("pw"));
        Click(d, "1");
    });
    ASSERT_TRUE(app.InitInstance());
}
