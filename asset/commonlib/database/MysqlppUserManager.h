#pragma once

// The users of one group in the MySQL table `user` (groupid, name,
// password: the server's md5 of the GBK form of the password), and the
// rights of the group (`purview` of its `user_group` row): right numbers
// and flags in pairs, "1,1,2,0,21,1" grants 1 and 21 and withholds 2. A
// group named "Administrator" in any letter case holds every right.
//
// Every operation reports the errors of its own statements in a message
// box and then fails; a failure to connect reaches the caller.

#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "platform/types/DateTime.h"

namespace Authority {

class TESSILON_API MysqlppUserManager {
public:
    MysqlppUserManager(const std::string& groupName, int groupId);

    // Logs in a user of this group whose password matches; false and
    // nothing changed when there is none. When the rights cannot be read
    // the manager is logged out again and the result is false.
    [[nodiscard]] bool Login(const std::string& user, const std::string& password, const COleDateTime& when);
    void Logout();
    // Whether the logged-in user's group names the right, with its flag in
    // `enabled`; false (and `enabled` untouched) when nobody is logged in.
    // A last right number without a flag is not held.
    [[nodiscard]] bool Verify(int right, bool& enabled) const;
    // The group's right numbers and their flags, read afresh.
    void GetPurview(std::vector<int>& rights, std::vector<int>& flags);
    void GetAllUser(std::vector<std::string>& names);
    // False when the name is taken in any group.
    [[nodiscard]] bool AddUser(const std::string& user, const std::string& password);
    // False for the logged-in user and for "Admin" (any letter case).
    [[nodiscard]] bool DeleteUser(const std::string& user);
    [[nodiscard]] bool ChangePassword(const std::string& user, const std::string& oldPassword,
                                      const std::string& newPassword);

    const std::string& GetCurUser() const { return m_strCurUser; }
    const COleDateTime& GetLoginTime() const { return m_loginTime; }
    int GetGroupID() const { return m_nGroupId; }

private:
    std::string m_strCurUser;
    COleDateTime m_loginTime;
    std::string m_strPurview;
    std::string m_strGroupName;
    int m_nGroupId;
};

// The numbers of a rights text split at commas; empty tokens are skipped
// and a token that is no number counts as 0.
TESSILON_API std::vector<int> SplitPurview(const std::string& text);

}  // namespace Authority
