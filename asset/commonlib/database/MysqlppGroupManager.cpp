/*
 * Keeps the user groups of the `user_group` table: lists them, finds a user's group, and adds,
 * deletes or changes the purview of a group by name. GetAllGroup fills a cache of one
 * MysqlppUserManager per group, which GetGroupMemberManager and DeleteGroup read without querying,
 * so it has to run before them. The other operations go straight to the database and leave that
 * cache as it was. Statements run inside Guarded, whose result tells the caller whether they went
 * through.
 */
#include "asset/commonlib/database/MysqlppGroupManager.h"

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/MysqlppUserManager.h"

namespace Authority {

std::unique_ptr<MysqlppGroupManager> MysqlppGroupManager::_instance;
std::string MysqlppGroupManager::_csCurGroupName;

// MOKUAI, DUIYINGMOKUAI and DESCRIPTION run in parallel: one index gives a number, the number it
// belongs under (0 at the top) and its label. Index 2 holds 21, 2 and the indented label of the
// stock entry under 设备子程序. A new entry must go into all three at the same index, ahead of the
// closing -1, 0 and nullptr.
const int MysqlppGroupManager::MOKUAI[] = {1,  2,  21, 22, 3, 31, 32, 4,  41, 42, 5, 51,
                                           52, 6,  7,  8,  81, 82, 83, 9, 91, 92, -1};
const int MysqlppGroupManager::DUIYINGMOKUAI[] = {0, 0, 2, 2, 0, 3, 3, 0, 4, 4, 0, 5,
                                                  5, 0, 0, 0, 8, 8, 8, 0, 9, 9, 0};
const char* const MysqlppGroupManager::DESCRIPTION[] = {
    "采购",
    "设备子程序",
    "  设备的库存管理(变动、其他)",
    "  设备的财务处理",
    "交通工具子程序",
    "  交通工具的管理",
    "  交通工具的财务处理",
    "房屋及建筑物",
    "  房屋的管理",
    "  房屋的财务处理",
    "土地管理",
    "  土地的管理",
    "  土地的财务处理",
    "库存物资",
    "统计报表",
    "系统管理",
    "  系统管理的用户管理",
    "  系统管理的数据库维护",
    "  系统管理的单位管理",
    "图书，文物及其他固定资产",
    "  图书，文物及其他固定资产管理",
    "　图书，文物及其他固定资产财务处理",
    nullptr,
};

namespace {

// Asked for again in each operation and not stored, because Init destroys the held connection. The
// callers take it outside Guarded, so a failure to connect reaches them as mysqlpp::BadQuery.
mysqlpp::Connection* GroupManagerConnection()
{
    return MysqlppConnectionManager::GetInstance()->GetConnection();
}

}  // namespace

MysqlppGroupManager::MysqlppGroupManager() = default;
MysqlppGroupManager::~MysqlppGroupManager() = default;

MysqlppGroupManager* MysqlppGroupManager::GetInstance()
{
    if (!_instance)
        _instance.reset(new MysqlppGroupManager());
    return _instance.get();
}

void MysqlppGroupManager::GetAllGroup(std::vector<std::string>& names)
{
    // Destroys the cached managers, so pointers handed out by GetGroupMemberManager before this
    // call must not be used after it.
    m_managers.clear();
    names.clear();
    mysqlpp::Connection* connection = GroupManagerConnection();
    (void)Guarded([&] {
        mysqlpp::StoreQueryResult rows = connection->query("select id, name from user_group").store();
        for (const mysqlpp::Row& row : rows) {
            // A name that occurs twice is listed twice, but only the manager of its last row is
            // kept.
            const std::string name = FieldText(row[1]);
            // The id is an INT column: read as digits, not through a stream.
            m_managers[name] = std::make_unique<MysqlppUserManager>(name, Tessilon::SqlLeadingInt(row[0]));
            names.push_back(name);
        }
    });
}

MysqlppUserManager* MysqlppGroupManager::GetGroupMemberManager(const std::string& group)
{
    auto it = m_managers.find(group);
    return it == m_managers.end() ? nullptr : it->second.get();
}

std::string MysqlppGroupManager::GetGroupName(const std::string& user)
{
    mysqlpp::Connection* connection = GroupManagerConnection();
    std::string group;
    if (!Guarded([&] {
            mysqlpp::Query member = connection->query("select groupid from user where name = %0q");
            member.parse();
            mysqlpp::StoreQueryResult users = member.store(user);
            // An unknown user or a NULL groupid ends the lookup here with an empty name, as does a
            // groupid without a row in `user_group`.
            if (users.num_rows() == 0 || users[0][0].is_null())
                return;
            mysqlpp::Query name = connection->query("select name from user_group where id = %0");
            name.parse();
            mysqlpp::StoreQueryResult groups = name.store(Tessilon::SqlLeadingInt(users[0][0]));
            if (groups.num_rows())
                group = FieldText(groups[0][0]);
        }))
        return {};
    return group;
}

bool MysqlppGroupManager::AddGroup(const std::string& group, const std::string& purview)
{
    mysqlpp::Connection* connection = GroupManagerConnection();
    bool added = false;
    return Guarded([&] {
               mysqlpp::Query exists = connection->query("select count(*) from user_group where name = %0q");
               exists.parse();
               mysqlpp::StoreQueryResult rows = exists.store(group);
               // Returning here leaves `added` false, so an existing name gives false although no
               // statement failed.
               if (rows.num_rows() && long(rows[0][0]) > 0)
                   return;
               mysqlpp::Query insert = connection->query("insert into user_group (name, purview) values (%0q, %1q)");
               insert.parse();
               insert.execute(group, purview);
               added = true;
           }) &&
           added;
}

bool MysqlppGroupManager::DeleteGroup(const std::string& group)
{
    if (group == _csCurGroupName)
        return false;
    mysqlpp::Connection* connection = GroupManagerConnection();
    // The group id needed to delete the members comes from the cached manager. For a group
    // GetAllGroup has not listed this is null, and only the `user_group` row is deleted.
    MysqlppUserManager* manager = GetGroupMemberManager(group);
    return Guarded([&] {
        mysqlpp::Query remove = connection->query("delete from user_group where name = %0q");
        remove.parse();
        remove.execute(group);
        if (manager) {
            mysqlpp::Query users = connection->query("delete from user where groupid = %0");
            users.parse();
            users.execute(manager->GetGroupID());
        }
    });
}

bool MysqlppGroupManager::ModifyGroupPurView(const std::string& group, const std::string& purview)
{
    mysqlpp::Connection* connection = GroupManagerConnection();
    return Guarded([&] {
        mysqlpp::Query update = connection->query("update user_group set purview = %0q where name = %1q");
        update.parse();
        // The arguments follow the placeholder numbers: purview is %0, group is %1. A group name
        // without a row changes nothing and is no error to the server.
        update.execute(purview, group);
    });
}

bool MysqlppGroupManager::ModifyGroupName(const std::string&, const std::string&)
{
    return false;
}

}  // namespace Authority
