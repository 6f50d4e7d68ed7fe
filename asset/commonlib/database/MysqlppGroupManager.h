#pragma once

// The user groups of the asset line (MySQL table `user_group`: id, name,
// purview) and one user manager per group, which this manager owns.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

namespace Authority {

class MysqlppUserManager;

class TESSILON_API MysqlppGroupManager {
public:
    ~MysqlppGroupManager();
    MysqlppGroupManager(const MysqlppGroupManager&) = delete;
    MysqlppGroupManager& operator=(const MysqlppGroupManager&) = delete;

    static MysqlppGroupManager* GetInstance();

    // Drops every user manager held (pointers handed out before become
    // invalid) and makes one per group row, names in the server's order.
    void GetAllGroup(std::vector<std::string>& names);
    MysqlppUserManager* GetGroupMemberManager(const std::string& group);
    // The group of a user; "" when not found or on an error.
    std::string GetGroupName(const std::string& user);
    [[nodiscard]] bool AddGroup(const std::string& group, const std::string& purview);
    // False for the group last logged into (exact spelling); otherwise
    // deletes the group and, when its manager is held, its users.
    [[nodiscard]] bool DeleteGroup(const std::string& group);
    [[nodiscard]] bool ModifyGroupPurView(const std::string& group, const std::string& purview);
    // Renaming is not offered: always false.
    [[nodiscard]] bool ModifyGroupName(const std::string& oldName, const std::string& newName);

    // The rights catalogue, index by index: right numbers (ended by -1),
    // the module each belongs to (0 for a top-level module), display texts.
    static const int MOKUAI[];
    static const int DUIYINGMOKUAI[];
    static const char* const DESCRIPTION[];

    // The group of the last successful login; kept after Logout.
    static std::string _csCurGroupName;

private:
    MysqlppGroupManager();
    static std::unique_ptr<MysqlppGroupManager> _instance;
    std::map<std::string, std::unique_ptr<MysqlppUserManager>> m_managers;
};

}  // namespace Authority
