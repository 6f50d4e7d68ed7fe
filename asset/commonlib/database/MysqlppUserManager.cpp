/*
 * Answers for one user group from MySQL: who may log in, which rights the group has and which
 * users belong to it. Each public method that queries the server takes the shared connection first
 * and then runs its template queries inside Guarded, which turns a failed statement into a false
 * result. Login stores the group's rights text, Verify answers from that stored text without a
 * query, and GetPurview refreshes it. Verify therefore finds nothing before a successful Login,
 * and Logout empties the state they share.
 */
#include "asset/commonlib/database/MysqlppUserManager.h"

#include <strings.h>

#include <cstdlib>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/MysqlppGroupManager.h"

namespace Authority {

namespace {

mysqlpp::Connection* UserManagerConnection()
{
    return MysqlppConnectionManager::GetInstance()->GetConnection();
}

// Stands for "nobody is logged in": the invalid status keeps the value from passing as a real
// login time.
COleDateTime UserManagerNoTime()
{
    COleDateTime none;
    none.SetStatus(COleDateTime::invalid);
    return none;
}

// The group's rights text; false when the group has no row.
bool UserManagerReadPurview(mysqlpp::Connection* connection, int groupId, std::string& purview)
{
    mysqlpp::Query query = connection->query("select purview from user_group where id = %0");
    // The template must be parsed before store() or execute() is given values, or the %0
    // placeholders would not be filled in; the same holds for the queries below.
    query.parse();
    mysqlpp::StoreQueryResult rows = query.store(groupId);
    // Without a row `purview` keeps what the caller put in, so Login and GetPurview, which pass a
    // copy of the text held, go on with that text.
    if (rows.num_rows() == 0)
        return false;
    purview = FieldText(rows[0][0]);
    return true;
}

}  // namespace

// Each round takes the token up to the next comma or the end: "2,0" gives 2, then 0, and `from`
// becomes 4, past the size 3, which ends the loop. A skipped empty token moves later numbers
// forward: "1,,2,0" gives 1, 2, 0, so a reader of pairs takes 2 as the flag of 1.
std::vector<int> SplitPurview(const std::string& text)
{
    std::vector<int> numbers;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t comma = text.find(',', from);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > from)
            numbers.push_back(std::atoi(text.substr(from, comma - from).c_str()));
        from = comma + 1;
    }
    return numbers;
}

MysqlppUserManager::MysqlppUserManager(const std::string& groupName, int groupId)
    : m_loginTime(UserManagerNoTime()), m_strGroupName(groupName), m_nGroupId(groupId)
{
}

bool MysqlppUserManager::Login(const std::string& user, const std::string& password, const COleDateTime& when)
{
    mysqlpp::Connection* connection = UserManagerConnection();
    bool found = false;
    // The user must belong to this group: a login through another group's
    // manager would hand out that group's rights.
    if (!Guarded([&] {
            // The server hashes and compares, so one returned row means a match; the q in %0q and
            // %1q makes mysql++ quote and escape the text.
            mysqlpp::Query query = connection->query(
                "select name from user where name = %0q and password = md5(CONVERT(%1q USING gbk)) "
                "and groupid = %2");
            query.parse();
            found = query.store(user, password, m_nGroupId).num_rows() > 0;
        }))
        return false;
    if (!found)
        return false;
    m_strCurUser = user;
    m_loginTime = when;
    std::string purview = m_strPurview;
    if (!Guarded([&] { UserManagerReadPurview(connection, m_nGroupId, purview); })) {
        // Without its rights the login does not stand.
        m_strCurUser.clear();
        m_strPurview.clear();
        m_loginTime = UserManagerNoTime();
        return false;
    }
    m_strPurview = purview;
    // Set only after the rights were read, so a failed login leaves the group that DeleteGroup
    // refuses to delete as it was.
    MysqlppGroupManager::_csCurGroupName = m_strGroupName;
    return true;
}

// Clears the group's name and id as well as the user, so queries made through this object
// afterwards ask for group id 0.
void MysqlppUserManager::Logout()
{
    m_strCurUser.clear();
    m_strPurview.clear();
    m_strGroupName.clear();
    m_nGroupId = 0;
    m_loginTime = UserManagerNoTime();
}

bool MysqlppUserManager::Verify(int right, bool& enabled) const
{
    if (m_strCurUser.empty())
        return false;
    // Decided before the rights text is looked at, so this group needs no entries in it.
    if (::strcasecmp(m_strGroupName.c_str(), "Administrator") == 0) {
        enabled = true;
        return true;
    }
    enabled = false;
    const std::vector<int> numbers = SplitPurview(m_strPurview);
    // Steps over number and flag together; the first pair with the number decides. For
    // "1,1,2,0,21" right 2 returns true with `enabled` false, while 21 at index 4 has no partner
    // and returns false.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
        if (numbers[i] == right) {
            enabled = numbers[i + 1] != 0;
            return true;
        }
    }
    return false;
}

// Also renews the text Verify uses. On an error both lists stay empty and the held text is
// unchanged. An odd count leaves `rights` one longer than `flags`: "1,1,2" gives rights 1, 2 and
// flag 1.
void MysqlppUserManager::GetPurview(std::vector<int>& rights, std::vector<int>& flags)
{
    rights.clear();
    flags.clear();
    mysqlpp::Connection* connection = UserManagerConnection();
    std::string purview = m_strPurview;
    if (!Guarded([&] { UserManagerReadPurview(connection, m_nGroupId, purview); }))
        return;
    m_strPurview = purview;
    const std::vector<int> numbers = SplitPurview(m_strPurview);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        (i % 2 == 0 ? rights : flags).push_back(numbers[i]);
}

void MysqlppUserManager::GetAllUser(std::vector<std::string>& names)
{
    // Cleared before the query, so an error does not leave the caller with names from an earlier
    // call.
    names.clear();
    mysqlpp::Connection* connection = UserManagerConnection();
    (void)Guarded([&] {
        mysqlpp::Query query = connection->query("select name from user where groupid = %0");
        query.parse();
        for (const mysqlpp::Row& row : query.store(m_nGroupId))
            names.push_back(FieldText(row[0]));
    });
}

bool MysqlppUserManager::AddUser(const std::string& user, const std::string& password)
{
    mysqlpp::Connection* connection = UserManagerConnection();
    bool added = false;
    // The early return for a taken name leaves only the lambda, which Guarded counts as success;
    // `added` tells that case from a real insert.
    return Guarded([&] {
               mysqlpp::Query exists = connection->query("select count(*) from user where name = %0q");
               exists.parse();
               mysqlpp::StoreQueryResult rows = exists.store(user);
               if (rows.num_rows() && long(rows[0][0]) > 0)
                   return;
               mysqlpp::Query insert = connection->query(
                   "insert into user (groupid, name, password) values (%0, %1q, md5(CONVERT(%2q USING gbk)))");
               insert.parse();
               insert.execute(m_nGroupId, user, password);
               added = true;
           }) &&
           added;
}

bool MysqlppUserManager::DeleteUser(const std::string& user)
{
    // Refused before the connection is used. While nobody is logged in the current user is "", so
    // an empty name is refused too.
    if (::strcasecmp(user.c_str(), m_strCurUser.c_str()) == 0 || ::strcasecmp(user.c_str(), "Admin") == 0)
        return false;
    mysqlpp::Connection* connection = UserManagerConnection();
    // True means the statement ran, even when no row matched the name in this group.
    return Guarded([&] {
        mysqlpp::Query query = connection->query("delete from user where name = %0q and groupid = %1");
        query.parse();
        query.execute(user, m_nGroupId);
    });
}

bool MysqlppUserManager::ChangePassword(const std::string& user, const std::string& oldPassword,
                                        const std::string& newPassword)
{
    mysqlpp::Connection* connection = UserManagerConnection();
    bool changed = false;
    // The count query checks the old password within this group first; without a match the lambda
    // ends early and `changed` stays false, so the update is never sent.
    return Guarded([&] {
               mysqlpp::Query match = connection->query(
                   "select count(*) from user where name = %0q and groupid = %1 "
                   "and password = md5(CONVERT(%2q USING gbk))");
               match.parse();
               mysqlpp::StoreQueryResult rows = match.store(user, m_nGroupId, oldPassword);
               if (!rows.num_rows() || long(rows[0][0]) == 0)
                   return;
               mysqlpp::Query update = connection->query(
                   "update user set password = md5(CONVERT(%0q USING gbk)) where name = %1q and groupid = %2");
               update.parse();
               update.execute(newPassword, user, m_nGroupId);
               changed = true;
           }) &&
           changed;
}

}  // namespace Authority
