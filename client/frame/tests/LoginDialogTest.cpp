/*
 * Runs the login dialog against a user list built in memory and checks its result, its messages,
 * the first focus and what it draws. Where the dialog runs modally, a callback is left with
 * WhenModal first, because exec() does not return until the dialog has closed. Fields and buttons
 * are found by object name: 1251 takes the user name, 1594 the password, and 1 submits.
 */
#include <QLabel>
#include <QLineEdit>

#include <string>

#include <gtest/gtest.h>

#include "client/document/settings/UserList.h"
#include "client/document/settings/tests/AppHome.h"
#include "client/frame/DlgLogin.h"
#include "client/units/tests/ModalDriver.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"

namespace {

// Both users are stored under the key "kelma" and the list is overwritten last, so a test can list
// a user who has no entry, or space the names oddly, while the stored passwords stay the same.
Config LoginUsers(const char* list)
{
    Config users;
    EXPECT_TRUE(UserList::AddUser(users, "admin", "pw1", "管理员", "kelma"));
    EXPECT_TRUE(UserList::AddUser(users, "op", "pw2", "普通操作员", "kelma"));
    users.SetString("users", list);
    return users;
}

// True as soon as one pixel differs from the top-left one, so a flat colour has no ink. The image
// must not be empty, since pixel (0, 0) is read before the loops.
bool LoginImageHasInk(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

}  // namespace

TEST(LoginDialog, RefusalsKeepTheDialogOpen)
{
    // The rows fix the matching rules: "Admin" is not "admin", the list "admin, op" does not yield
    // "op" because the space is kept, and without a key even the right password is refused.
    struct Row {
        const char* list;
        const char* name;
        const char* password;
        const char* key;
        const char* message;  // null: the login succeeds
    } rows[] = {
        {"admin,op", "", "pw1", "kelma", "请输入用户名!"},
        {"admin,op", "Admin", "pw1", "kelma", "用户名不存在!"},
        {"admin,op", "admin", "wrong", "kelma", "密码错误!"},
        {"admin, op", "op", "pw2", "kelma", "用户名不存在!"},
        {"admin,op,ghost", "ghost", "", "kelma", "密码错误!"},  // listed without a password
        {"admin,op", "admin", "pw1", "", "未配置用户口令密钥，不能登录!"},
        {"admin,op", "admin", "pw1", "kelma", nullptr},
        {"admin,op", "op", "pw2", "kelma", nullptr},
    };
    for (const Row& row : rows) {
        const Config users = LoginUsers(row.list);
        RecordingMessageSink sink;
        CDlgLogin dialog(users, row.key);
        bool stillOpen = false;
        // A refused login leaves the dialog open and exec() would go on waiting, so its state is
        // noted first and the dialog rejected afterwards.
        WhenModal([&](QDialog* d) {
            TypeInto(d, "1251", QString::fromUtf8(row.name));
            TypeInto(d, "1594", QString::fromUtf8(row.password));
            Click(d, "1");
            stillOpen = d->isVisible();
            if (stillOpen)
                d->reject();
        });
        const int result = dialog.exec();
        if (row.message) {
            EXPECT_EQ(result, QDialog::Rejected) << row.name;
            EXPECT_TRUE(stillOpen) << row.name;
            EXPECT_EQ(sink.Texts(), std::vector<std::string>{row.message}) << row.name;
        } else {
            EXPECT_EQ(result, QDialog::Accepted) << row.name;
            EXPECT_TRUE(sink.Texts().empty()) << row.name;
            EXPECT_EQ(dialog.m_strUser, row.name);
            EXPECT_EQ(dialog.m_strRole, std::string(row.name) == "admin" ? "1" : "2");
        }
    }
}

TEST(LoginDialog, FocusGoesToThePasswordWhenTheNameIsPreset)
{
    const Config users = LoginUsers("admin,op");
    for (const char* preset : {"admin", ""}) {
        CDlgLogin dialog(users, "kelma");
        dialog.m_strUser = preset;
        QString focused;
        QString shownName;
        WhenModal([&](QDialog* d) {
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            shownName = d->findChild<QLineEdit*>(QStringLiteral("1251"))->text();
            d->reject();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        // An empty preset starts with its terminating zero, so *preset is false and the name field
        // is expected to have the focus.
        EXPECT_EQ(focused.toStdString(), *preset ? "1594" : "1251") << preset;
        EXPECT_EQ(shownName.toStdString(), preset);
    }
}

TEST(LoginDialog, ScreenShowsChineseLabelsAndHidesThePassword)
{
    const Config users = LoginUsers("admin");
    CDlgLogin dialog(users, "kelma");
    dialog.show();
    for (const char* name : {"userLabel", "passwordLabel"}) {
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        const std::string family = label->fontInfo().family().toStdString();
        EXPECT_TRUE(family == "Noto Serif CJK SC" || family == "WenQuanYi Micro Hei") << family;
        EXPECT_TRUE(LoginImageHasInk(label->grab().toImage())) << name;
    }
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("1594"));
    TypeInto(&dialog, "1594", QStringLiteral("secret"));
    EXPECT_EQ(password->text(), QStringLiteral("secret"));
    // A focused field may draw a cursor or a focus frame; without the focus the grabs compared
    // below differ by their text alone.
    password->clearFocus();
    const QImage typed = password->grab().toImage();

    // Other characters of the same number look the same; the typed text
    // shown in the clear looks different.
    password->setText(QStringLiteral("zzzzzz"));
    EXPECT_EQ(password->grab().toImage(), typed);
    password->setEchoMode(QLineEdit::Normal);
    password->setText(QStringLiteral("secret"));
    EXPECT_NE(password->grab().toImage(), typed);
    password->setEchoMode(QLineEdit::Password);
    EXPECT_TRUE(LoginImageHasInk(typed));
}
