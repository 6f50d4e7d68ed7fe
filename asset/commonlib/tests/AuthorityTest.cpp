/*
 * Runs the group and user managers against user and user_group tables filled anew for each test.
 * The group manager is a single instance that hands out a user manager by group name, from the
 * groups GetAllGroup last read. A login through such a manager checks name and password within its
 * group and loads the rights that Verify then answers from. The name of the current group is a
 * static string shared by all managers, so it outlives a logout and even a test. Rights are stored
 * as text, a comma-separated list of right and flag pairs.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "DatabaseTestSupport.h"
#include "asset/commonlib/database/MysqlppGroupManager.h"
#include "asset/commonlib/database/MysqlppUserManager.h"
#include "platform/types/DateTime.h"
#include "platform/ui/MessageSink.h"

namespace {

using Authority::MysqlppGroupManager;
using Authority::MysqlppUserManager;

// Groups "op" (id 1) and "ADMINISTRATOR" (id 2); users "Bob" of op with
// password "secret" and "root" of ADMINISTRATOR with "toor".
class AuthorityTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        TessilonDbTest::DatabaseTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so this one has to
        // stop by itself before using a database that may not be there.
        if (HasFatalFailure())
            return;
        Run("create table user (groupid int, name varchar(50) character set gbk, password varchar(32)) "
            "engine=InnoDB");
        Run("create table user_group (id int auto_increment primary key, name varchar(50) character set gbk, "
            "purview varchar(4000)) engine=InnoDB");
        Run("insert into user_group (id, name, purview) values (1, 'op', '2,1,1,0'), (2, 'ADMINISTRATOR', '')");
        Run("insert into user values (1, 'Bob', md5('secret')), (2, 'root', md5('toor'))");
        // The static name and the single group manager survive from the test before: the name is
        // cleared here, and GetAllGroup reloads the groups from the new tables.
        MysqlppGroupManager::_csCurGroupName.clear();
        std::vector<std::string> names;
        Groups()->GetAllGroup(names);
        ASSERT_EQ(names, std::vector<std::string>({"op", "ADMINISTRATOR"}));
    }

    static MysqlppGroupManager* Groups() { return MysqlppGroupManager::GetInstance(); }
    static MysqlppUserManager* Op() { return Groups()->GetGroupMemberManager("op"); }
    static COleDateTime Now() { return COleDateTime(2026, 1, 2, 3, 4, 5); }
};

TEST_F(AuthorityTest, VerifyReadsTheRightsPairs)
{
    // Without a login Verify returns false and leaves the caller's flag as it was.
    bool enabled = true;
    EXPECT_FALSE(Op()->Verify(1, enabled));
    EXPECT_TRUE(enabled);

    // 275 pairs of four characters reach 1,100, and the last pair makes it 1,104. Right 77 is
    // found only if the whole text is read.
    std::string longText;
    while (longText.size() < 1100)
        longText += "1,0,";
    longText += "77,1";
    struct Case {
        const char* purview;  // SQL literal
        int right;
        bool held;
        bool on;
    };
    // An item that is no number counts as a flag of 0, so '1,abc,2,1' holds right 1 switched off.
    // An empty item is skipped: '1,,1,5,0' reads as 1,1,5,0. A last right without a flag, like 9
    // in '7,1,9', is not held.
    const Case cases[] = {
        {"'2,1,1,0'", 1, true, false},   {"'2,1,1,0'", 2, true, true},  {"'2,1,1,0'", 3, false, false},
        {"'1,abc,2,1'", 1, true, false}, {"'1,abc,2,1'", 2, true, true}, {"'1,,1,5,0'", 1, true, true},
        {"'1,,1,5,0'", 5, true, false},  {"'7,1,9'", 9, false, false},  {"'7,1,9'", 7, true, true},
        {"NULL", 1, false, false},       {"''", 1, false, false},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Case keeps only a pointer, so this string must live until the loop is done.
    const std::string longLiteral = "'" + longText + "'";
    all.push_back({longLiteral.c_str(), 77, true, true});
    for (const Case& c : all) {
        SCOPED_TRACE(std::string(c.purview).substr(0, 20) + " right " + std::to_string(c.right));
        Run(std::string("update user_group set purview = ") + c.purview + " where id = 1");
        ASSERT_TRUE(Op()->Login("Bob", "secret", Now()));
        // Starts as the opposite of the expected flag, so a Verify that returns true without
        // setting it fails.
        enabled = !c.on;
        EXPECT_EQ(Op()->Verify(c.right, enabled), c.held);
        if (c.held) {
            EXPECT_EQ(enabled, c.on);
        }
    }

    // No login follows this update, yet GetPurview sees the new text. The unpaired 21 is returned
    // as a right without a flag, so flags can be shorter than rights and must not be indexed by
    // the same count.
    std::vector<int> rights, flags;
    Run("update user_group set purview = '2,1,1,0,21' where id = 1");
    Op()->GetPurview(rights, flags);
    EXPECT_EQ(rights, std::vector<int>({2, 1, 21}));
    EXPECT_EQ(flags, std::vector<int>({1, 0}));
}

TEST_F(AuthorityTest, AdministratorGroupHoldsEveryRightOfItsOwnUsersOnly)
{
    // The group's purview is empty, so right 999 is granted by the group alone, and only while one
    // of its users is logged in.
    MysqlppUserManager* admin = Groups()->GetGroupMemberManager("ADMINISTRATOR");
    ASSERT_NE(admin, nullptr);
    // A user of another group is no administrator through this manager.
    EXPECT_FALSE(admin->Login("Bob", "secret", Now()));
    EXPECT_EQ(admin->GetCurUser(), "");
    EXPECT_EQ(MysqlppGroupManager::_csCurGroupName, "");

    ASSERT_TRUE(admin->Login("root", "toor", Now()));
    EXPECT_EQ(admin->GetCurUser(), "root");
    EXPECT_EQ(admin->GetLoginTime(), Now());
    EXPECT_EQ(MysqlppGroupManager::_csCurGroupName, "ADMINISTRATOR");
    bool enabled = false;
    EXPECT_TRUE(admin->Verify(999, enabled));
    EXPECT_TRUE(enabled);

    // Logging out clears the user, the login time and the rights, but the shared group name keeps
    // its last value.
    admin->Logout();
    EXPECT_EQ(admin->GetCurUser(), "");
    EXPECT_NE(admin->GetLoginTime().GetStatus(), COleDateTime::valid);
    EXPECT_FALSE(admin->Verify(1, enabled));
    EXPECT_EQ(MysqlppGroupManager::_csCurGroupName, "ADMINISTRATOR");
}

TEST_F(AuthorityTest, FailedRightsReadLogsOut)
{
    // This login sets the group name first, so the last check can show that the failed login of
    // Bob did not replace it.
    ASSERT_TRUE(Groups()->GetGroupMemberManager("ADMINISTRATOR")->Login("root", "toor", Now()));
    // Name and password can still be checked without this column; only the reading of the rights
    // fails. The login must then be undone as a whole, with the server's message shown.
    Run("alter table user_group drop column purview");
    RecordingMessageSink sink;
    EXPECT_FALSE(Op()->Login("Bob", "secret", Now()));
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_NE(sink.Messages()[0].text.find("purview"), std::string::npos) << sink.Messages()[0].text;
    EXPECT_EQ(Op()->GetCurUser(), "");
    EXPECT_NE(Op()->GetLoginTime().GetStatus(), COleDateTime::valid);
    bool enabled = false;
    EXPECT_FALSE(Op()->Verify(1, enabled));
    EXPECT_EQ(MysqlppGroupManager::_csCurGroupName, "ADMINISTRATOR");
}

TEST_F(AuthorityTest, UsersAreAddedAndRemovedSafely)
{
    ASSERT_TRUE(Op()->AddUser("张三", "口令"));
    // The fixed digest pins the bytes that are hashed. Another encoding of the same characters
    // would give another md5, and passwords already stored would no longer match.
    EXPECT_EQ(Scalar("select password from user where name = '张三'"), "932dc46d6aa76a8489f3bb2d4c40f8aa");
    EXPECT_TRUE(Op()->Login("张三", "口令", Now()));
    EXPECT_EQ(Groups()->GetGroupName("张三"), "op");

    ASSERT_TRUE(Op()->AddUser("O'Brien", "p'w\\"));
    EXPECT_TRUE(Op()->Login("O'Brien", "p'w\\", Now()));
    EXPECT_FALSE(Op()->AddUser("O'Brien", "other"));
    EXPECT_FALSE(Op()->AddUser("root", "x"));  // a name of another group
    // Quotes and comment marks have to be compared as plain text. The byte 0xBF can start a GBK
    // character and take in a backslash put before the quote, so the escaping must follow the
    // character set.
    for (const char* attack : {"x' or '1'='1", "Bob' -- ", "\xBF' or 1=1 -- "}) {
        EXPECT_FALSE(Op()->Login(attack, "x' or '1'='1", Now())) << attack;
        EXPECT_FALSE(Op()->Login("Bob", attack, Now())) << attack;
    }
    // Bob, root and the two users added above; the refused adds left no row.
    EXPECT_EQ(Scalar("select count(*) from user"), "4");

    ASSERT_TRUE(Op()->Login("Bob", "secret", Now()));
    // "admin" is refused though no such user exists, and "BOB" because Bob is logged in, whatever
    // the case of the letters.
    EXPECT_FALSE(Op()->DeleteUser("admin"));
    EXPECT_FALSE(Op()->DeleteUser("BOB"));
    EXPECT_FALSE(Op()->ChangePassword("Bob", "wrong", "new"));
    // MySQL by default counts no affected row when the new value equals the old one, so that count
    // alone cannot decide success.
    EXPECT_TRUE(Op()->ChangePassword("Bob", "secret", "secret"));
    EXPECT_TRUE(Op()->ChangePassword("Bob", "secret", "neu"));
    EXPECT_TRUE(Op()->Login("Bob", "neu", Now()));
    EXPECT_TRUE(Op()->DeleteUser("root"));  // not of this group: nothing deleted
    EXPECT_TRUE(Op()->DeleteUser("O'Brien"));
    std::vector<std::string> names;
    Op()->GetAllUser(names);
    EXPECT_EQ(names, std::vector<std::string>({"Bob", "张三"}));
    EXPECT_EQ(Groups()->GetGroupName("root"), "ADMINISTRATOR");
    EXPECT_EQ(Groups()->GetGroupName("nobody"), "");
}

TEST_F(AuthorityTest, GroupsAreAddedAndDeleted)
{
    ASSERT_TRUE(Op()->Login("Bob", "secret", Now()));
    EXPECT_FALSE(Groups()->AddGroup("op", "1,1"));
    ASSERT_TRUE(Groups()->AddGroup("审计's", "8,1"));
    // A new group has no user manager until GetAllGroup reads the groups again, as it does at the
    // end of this test.
    EXPECT_EQ(Groups()->GetGroupMemberManager("审计's"), nullptr);
    EXPECT_TRUE(Groups()->ModifyGroupPurView("审计's", "8,0"));
    EXPECT_EQ(Scalar("select purview from user_group where name = '审计''s'"), "8,0");
    EXPECT_FALSE(Groups()->ModifyGroupName("op", "ops"));

    // Bob's login made op the current group, which cannot be deleted; all three groups remain.
    EXPECT_FALSE(Groups()->DeleteGroup("op"));
    EXPECT_EQ(Scalar("select count(*) from user_group"), "3");
    ASSERT_TRUE(Groups()->DeleteGroup("OP"));
    EXPECT_EQ(Scalar("select count(*) from user_group where id = 1"), "0");
    // "OP" names no held manager, so the users of op stay.
    EXPECT_EQ(Scalar("select count(*) from user where groupid = 1"), "1");
    // This name matches a held manager exactly, so the group's users are deleted with it.
    ASSERT_TRUE(Groups()->DeleteGroup("ADMINISTRATOR"));
    EXPECT_EQ(Scalar("select count(*) from user where groupid = 2"), "0");

    std::vector<std::string> names;
    Groups()->GetAllGroup(names);
    EXPECT_EQ(names, std::vector<std::string>({"审计's"}));
    EXPECT_NE(Groups()->GetGroupMemberManager("审计's"), nullptr);
    EXPECT_EQ(Groups()->GetGroupMemberManager("op"), nullptr);
}

TEST(AuthorityCatalogue, RightsAndModulesLineUp)
{
    std::size_t count = 0;
    // The three arrays run in parallel and -1 ends the first. Rights below 10 belong to module 0,
    // others to the right divided by ten: 21 gives 2. A right added to one array needs an entry at
    // the same index in the others.
    while (MysqlppGroupManager::MOKUAI[count] != -1) {
        const int right = MysqlppGroupManager::MOKUAI[count];
        const int module = MysqlppGroupManager::DUIYINGMOKUAI[count];
        EXPECT_EQ(module, right < 10 ? 0 : right / 10) << right;
        ASSERT_NE(MysqlppGroupManager::DESCRIPTION[count], nullptr);
        ++count;
    }
    EXPECT_EQ(count, 22u);
    EXPECT_STREQ(MysqlppGroupManager::DESCRIPTION[21], "　图书，文物及其他固定资产财务处理");
}

}  // namespace
