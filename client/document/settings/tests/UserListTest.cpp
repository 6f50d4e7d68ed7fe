/*
 * Checks the user list kept as keys of a Config: "users" holds the names joined by commas, each
 * name is itself the key of its password entry, and "role_" plus the name holds the role code. The
 * tests go from splitting the list, through the login results and the names a new user may take,
 * to adding, saving, reading back and removing users in a file. A password is stored with a user
 * key, and a login succeeds only with that same key.
 */
#include <string>

#include <gtest/gtest.h>

#include "client/document/settings/UserList.h"
#include "client/document/settings/tests/AppHome.h"
#include "common/config/Config.h"

namespace {

// Gives admin and op a password and a role, but leaves "users" exactly as passed in, so a test can
// list a name such as ghost that has no entries of its own.
Config MakeUserList(const char* users)
{
    Config list;
    list.SetString("users", users);
    EXPECT_TRUE(UserList::AddUser(list, "admin", "pw1", "管理员", "kelma"));
    EXPECT_TRUE(UserList::AddUser(list, "op", "", "普通操作员", "kelma"));
    // AddUser maintains "users" too, so the list is set again to undo any change it made.
    list.SetString("users", users);
    return list;
}

}  // namespace

TEST(UserList, SplitsAtEveryComma)
{
    using V = std::vector<std::string>;
    // Empty text gives no names rather than one empty name; empty pieces between or after commas
    // are kept, as are blanks, so Join restores the text.
    EXPECT_EQ(UserList::Split(""), V{});
    EXPECT_EQ(UserList::Split("a"), V{"a"});
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(UserList::Split("a,,b"), (V{"a", "", "b"}));
    EXPECT_EQ(UserList::Split("a, b,"), (V{"a", " b", ""}));
    EXPECT_EQ(UserList::Join(V{"a", " b", ""}), "a, b,");
}

TEST(UserList, LoginChecks)
{
    const Config list = MakeUserList("admin,op,ghost");
    struct Row {
        const char* users;  // null: as made
        const char* name;
        const char* password;
        const char* key;
        UserList::LoginResult result;
    } rows[] = {
        {nullptr, "", "pw1", "kelma", UserList::LoginResult::NoName},
        {nullptr, "admin", "pw1", "", UserList::LoginResult::NoUserKey},
        {nullptr, "Admin", "pw1", "kelma", UserList::LoginResult::UnknownUser},  // case counts
        {nullptr, "admin", "pw2", "kelma", UserList::LoginResult::WrongPassword},
        {nullptr, "admin", "pw1", "other", UserList::LoginResult::WrongPassword},  // another key
        {nullptr, "admin", "pw1", "kelma", UserList::LoginResult::Ok},
        {nullptr, "op", "", "kelma", UserList::LoginResult::Ok},
        {nullptr, "ghost", "", "kelma", UserList::LoginResult::WrongPassword},  // listed, no password key
        {"admin, op", "op", "", "kelma", UserList::LoginResult::UnknownUser},
        {"", "admin", "pw1", "kelma", UserList::LoginResult::UnknownUser},
    };
    for (const Row& row : rows) {
        // A fresh copy for each row, so a replaced "users" does not reach the next one.
        Config users = list;
        if (row.users)
            users.SetString("users", row.users);
        // The "?" shows up in the check below if a successful login leaves the role unset.
        std::string role = "?";
        EXPECT_EQ(UserList::CheckLogin(users, row.name, row.password, row.key, role), row.result)
            << row.name << " / " << row.password;
        if (row.result == UserList::LoginResult::Ok) {
            EXPECT_EQ(role, std::string(row.name) == "admin" ? "1" : "2");
        }
    }
    Config damaged = list;
    damaged.SetString("admin", "@@no base64@@");
    std::string role;
    EXPECT_EQ(UserList::CheckLogin(damaged, "admin", "pw1", "kelma", role), UserList::LoginResult::WrongPassword);
}

TEST(UserList, NewNamesThatWouldBreakTheFileAreRefused)
{
    // A comma would split the list, "users" and "role_..." would collide with the list's own keys,
    // and the others have a meaning in a properties file or are control characters or outer
    // blanks.
    for (const char* name : {"", "a,b", "users", "role_admin", "role_", "a=b", "a:b", "a\nb", "a\rb", "a\tb", " a",
                             "a ", "#a", "!a", "a\x7f"})
        EXPECT_FALSE(UserList::IsValidNewName(name)) << name;
    // Only the exact "users" and a leading "role_" are reserved, and # matters only in front.
    for (const char* name : {"a", "张三", "a b", "Users", "role", "a#", "x_role_"})
        EXPECT_TRUE(UserList::IsValidNewName(name)) << name;
}

TEST(UserList, AddAndRemoveKeepTheFileConsistent)
{
    AppHome home;
    Config users;
    users.Attach(home.File("user.properties").c_str());
    ASSERT_TRUE(UserList::AddUser(users, "admin", "a", "管理员", "kelma"));
    ASSERT_TRUE(UserList::AddUser(users, "op", "b", "普通操作员", "kelma"));
    ASSERT_TRUE(UserList::AddUser(users, "张三", "c", "普通操作员", "kelma"));
    EXPECT_EQ(users.GetString("users", ""), "admin,op,张三");
    EXPECT_EQ(users.GetString("role_admin", ""), "1");
    EXPECT_EQ(users.GetString("role_op", ""), "2");
    EXPECT_FALSE(UserList::AddUser(users, "x", "p", "管理员", ""));  // no key: nothing stored
    EXPECT_FALSE(users.Contains("x"));
    EXPECT_EQ(users.GetString("users", ""), "admin,op,张三");

    ASSERT_TRUE(users.Save());
    Config again;
    again.Attach(home.File("user.properties").c_str());
    std::string role;
    EXPECT_EQ(UserList::CheckLogin(again, "张三", "c", "kelma", role), UserList::LoginResult::Ok);
    UserList::RemoveUser(again, "op");
    EXPECT_EQ(again.GetString("users", ""), "admin,张三");
    EXPECT_FALSE(again.Contains("op"));
    EXPECT_FALSE(again.Contains("role_op"));
    ASSERT_TRUE(UserList::SetPassword(again, "admin", "new", "kelma"));
    EXPECT_EQ(UserList::CheckLogin(again, "admin", "new", "kelma", role), UserList::LoginResult::Ok);
}

TEST(UserList, TenThousandUsers)
{
    Config users;
    std::string list;
    for (int i = 0; i < 10000; ++i)
        list += (i ? ",u" : "u") + std::to_string(i);
    users.SetString("users", list.c_str());
    ASSERT_TRUE(UserList::SetPassword(users, "u9999", "p", "kelma"));
    std::string role;
    EXPECT_EQ(UserList::CheckLogin(users, "u9999", "p", "kelma", role), UserList::LoginResult::Ok);
    // u1000 is listed, so this also shows that whole names are compared, not beginnings.
    EXPECT_EQ(UserList::CheckLogin(users, "u10000", "p", "kelma", role), UserList::LoginResult::UnknownUser);
}
