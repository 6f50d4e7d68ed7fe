/*
 * Drives the user dialogs the way a user would and checks the messages, the values they hand back
 * and the user file they leave behind. Each test queues its answers with WhenModal before the
 * blocking exec() or OnChangePassword() call, because the code after that call runs only once the
 * dialog has closed. Tests that touch the file build a UserFile first and read it back through a
 * fresh Config, so a change that stayed in memory would fail. The RecordingMessageSink collects
 * the message texts compared afterwards.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/settings/UserList.h"
#include "client/document/settings/tests/AppHome.h"
#include "client/frame/DlgAddUser.h"
#include "client/frame/DlgUserManage.h"
#include "client/frame/QuorbinApp.h"
#include "client/units/tests/ModalDriver.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"

namespace {

using Texts = std::vector<std::string>;

// A user list in the test's settings folder with admin and op.
struct UserFile {
    // Uses EXPECT because gtest's ASSERT macros return from the function and do not compile in a
    // constructor; a failed setup is recorded and the test runs on.
    UserFile()
    {
        users.Attach(home.File("user.properties").c_str());
        EXPECT_TRUE(UserList::AddUser(users, "admin", "a", "管理员", "kelma"));
        // The order of the two AddUser calls matters: the tests expect the stored list to begin
        // "admin,op".
        EXPECT_TRUE(UserList::AddUser(users, "op", "b", "普通操作员", "kelma"));
        EXPECT_TRUE(users.Save());
    }
    Config Reloaded() const
    {
        Config again;
        again.Attach(home.File("user.properties").c_str());
        return again;
    }
    // Declared before users, so it is constructed first and destroyed after the Config that is
    // attached to a path inside it.
    AppHome home;
    Config users;
};

void FillUserDialog(QDialog* d, const char* name, const char* password, const char* confirm)
{
    TypeInto(d, "1593", QString::fromUtf8(name));
    TypeInto(d, "1592", QString::fromUtf8(password));
    TypeInto(d, "1338", QString::fromUtf8(confirm));
}

// The ASSERT returns from this helper only. After a failed lookup the calling test goes on with
// the previous selection.
void SelectUser(QDialog* manage, const char* name)
{
    auto* list = manage->findChild<QTreeWidget*>(QStringLiteral("1591"));
    const auto found = list->findItems(QString::fromUtf8(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
}

}  // namespace

TEST(UserInfoDialog, ChecksBeforeItAccepts)
{
    // The first five rows are each refused for one reason. A comma would split the name in the
    // "users" entry, which is stored like "admin,op"; "role_admin" is the form of key that holds a
    // user's role, and "users" is the key of the list itself. A null message marks input that must
    // be accepted.
    struct Row {
        const char* name;
        const char* password;
        const char* confirm;
        const char* message;
    } rows[] = {
        {"", "a", "a", "用户名为空!"},
        {"x", "a", "b", "两次输入密码不匹配!"},
        {"a,b", "a", "a", "用户名不合法!"},
        {"role_admin", "a", "a", "用户名不合法!"},
        {"users", "a", "a", "用户名不合法!"},
        {"张三", "密码", "密码", nullptr},
    };
    for (const Row& row : rows) {
        RecordingMessageSink sink;
        CDlgAddUser dialog;
        dialog.m_strRole = "普通操作员";
        WhenModal([&](QDialog* d) {
            FillUserDialog(d, row.name, row.password, row.confirm);
            Click(d, "1");
            // Refused input leaves the dialog open, and exec() would then never return. After an
            // accepted click the dialog is already hidden, so reject() is skipped and the result
            // stays Accepted.
            if (d->isVisible())
                d->reject();
        });
        const int result = dialog.exec();
        if (row.message) {
            EXPECT_EQ(result, QDialog::Rejected) << row.name;
            EXPECT_EQ(sink.Texts(), Texts{row.message}) << row.name;
            EXPECT_TRUE(dialog.m_strAccepted.empty());
        } else {
            EXPECT_EQ(result, QDialog::Accepted) << row.name;
            EXPECT_EQ(dialog.m_strUser, row.name);
            EXPECT_EQ(dialog.m_strAccepted, row.password);
            EXPECT_EQ(dialog.m_strRole, "普通操作员");
        }
    }
}

TEST(UserManageDialog, AddsNewUsersOnlyAndSavesAtOnce)
{
    UserFile file;
    RecordingMessageSink sink;
    CDlgUserManage manage(file.users, "admin", "kelma");
    WhenModal([&](QDialog* m) {
        // A name that exists: the message, then the dialog again with what
        // was typed; the second time a new name.
        WhenModal(
            [&](QDialog* add) {
                FillUserDialog(add, "op", "p", "p");
                Click(add, "1");
                // Queued before control goes back to the manage dialog, so that it is waiting when
                // the add dialog comes up a second time.
                WhenModal(
                    [&](QDialog* again) {
                        EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("1593"))->text().toStdString(), "op");
                        EXPECT_EQ(again->findChild<QComboBox*>(QStringLiteral("1004"))->currentText().toStdString(),
                                  "普通操作员");
                        FillUserDialog(again, "张三", "p3", "p3");
                        Click(again, "1");
                    },
                    m);
            },
            m);
        // Returns only after both add dialogs have closed, so the count below can be checked at
        // once: two users from UserFile plus 张三 make 3, and the refused "op" adds none.
        Click(m, "1419");
        auto* list = m->findChild<QTreeWidget*>(QStringLiteral("1591"));
        EXPECT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->headerItem()->text(0).toStdString(), "用户名称");
        m->accept();
    });
    manage.exec();
    EXPECT_EQ(sink.Texts(), Texts{"存在同名用户"});
    const Config saved = file.Reloaded();
    EXPECT_EQ(saved.GetString("users", ""), "admin,op,张三");
    // The role is stored as a code, not as the text in the combo box: 普通操作员 becomes "2".
    EXPECT_EQ(saved.GetString("role_张三", ""), "2");
    std::string role;
    // Logging in with "p3" shows that the second round's password was stored, not the "p" typed
    // with the duplicate name.
    EXPECT_EQ(UserList::CheckLogin(saved, "张三", "p3", "kelma", role), UserList::LoginResult::Ok);

    // A duplicate and then Cancel leaves the list as it was.
    sink.Clear();
    WhenModal([&](QDialog* m) {
        WhenModal(
            [&](QDialog* add) {
                FillUserDialog(add, "admin", "p", "p");
                Click(add, "1");
                // Rejecting the reopened dialog ends the retry and lets the click on "1419"
                // return.
                WhenModal([](QDialog* again) { again->reject(); }, m);
            },
            m);
        Click(m, "1419");
        m->accept();
    });
    manage.exec();
    EXPECT_EQ(sink.Texts(), Texts{"存在同名用户"});
    EXPECT_EQ(file.Reloaded().GetString("users", ""), "admin,op,张三");
}

TEST(UserManageDialog, DeletesOthersButNotTheCurrentUser)
{
    UserFile file;
    RecordingMessageSink sink;
    CDlgUserManage manage(file.users, "admin", "kelma");
    WhenModal([&](QDialog* m) {
        Click(m, "1313");  // nothing selected: nothing happens
        SelectUser(m, "admin");
        Click(m, "1313");
        SelectUser(m, "op");
        Click(m, "1313");
        EXPECT_EQ(m->findChild<QTreeWidget*>(QStringLiteral("1591"))->topLevelItemCount(), 1);
        m->accept();
    });
    manage.exec();
    // Three clicks on delete give one message: the first has no selection and is silent, admin is
    // refused, and op goes without a message.
    EXPECT_EQ(sink.Texts(), Texts{"不允许删除当前用户"});
    const Config saved = file.Reloaded();
    EXPECT_EQ(saved.GetString("users", ""), "admin");
    // A user occupies three places in the file: the list in "users", a key with the name and a
    // "role_" key. Deleting must clear them all.
    EXPECT_FALSE(saved.Contains("op"));
    EXPECT_FALSE(saved.Contains("role_op"));
    EXPECT_TRUE(saved.Contains("admin"));
}

TEST(ChangePassword, EditModeChangesOnlyThePasswordOfTheUser)
{
    UserFile file;
    RecordingMessageSink sink;
    CQuorbinApp app;
    // User and role are set directly in place of a login; the dialog takes the name and role it
    // shows from them or from the file.
    app.m_strUser = "op";
    app.m_strRole = "2";
    EXPECT_FALSE(app.IsUserManageEnabled());
    WhenModal([&](QDialog* d) {
        EXPECT_FALSE(d->findChild<QLineEdit*>(QStringLiteral("1593"))->isEnabled());
        EXPECT_FALSE(d->findChild<QComboBox*>(QStringLiteral("1004"))->isEnabled());
        EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("1004"))->currentText().toStdString(), "普通操作员");
        EXPECT_EQ(d->focusWidget()->objectName().toStdString(), "1592");
        d->reject();
    });
    app.OnChangePassword();
    std::string role;
    // Cancelling must leave the file alone, so the old password "b" still logs in.
    EXPECT_EQ(UserList::CheckLogin(file.Reloaded(), "op", "b", "kelma", role), UserList::LoginResult::Ok);

    WhenModal([&](QDialog* d) {
        TypeInto(d, "1592", QStringLiteral("新密码"));
        TypeInto(d, "1338", QStringLiteral("新密码"));
        Click(d, "1");
    });
    app.OnChangePassword();
    EXPECT_EQ(UserList::CheckLogin(file.Reloaded(), "op", "新密码", "kelma", role), UserList::LoginResult::Ok);
    // admin's password must survive the change made for op, since both live in the same file.
    EXPECT_EQ(UserList::CheckLogin(file.Reloaded(), "admin", "a", "kelma", role), UserList::LoginResult::Ok);
    EXPECT_TRUE(sink.Texts().empty());
    // The same app object answers differently once the role changes from "2" to "1", so the check
    // follows the current role.
    app.m_strRole = "1";
    EXPECT_TRUE(app.IsUserManageEnabled());
}
