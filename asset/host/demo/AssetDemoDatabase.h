#pragma once

// The asset demo: a database "asset_demo" on a MariaDB server and the
// program folder an asset program runs in (Path::SettingsFolder), made
// with the asset line's own code:
//
//   config.properties       the connection of the demo's own account
//                           (password scrambled; mode 0600)
//   secrets.properties      when missing
//   config/equip.properties the equipment category; catalog.xml its tree
//   demo-password.txt       the password of the user "demo" (mode 0600)
//
// and in the database the tables of the asset line, the group "设备管理"
// with the user "demo", this month open for catalogue 0, five units, the
// dictionaries 设备类别 and 使用状况, three equipment records and the card
// form "设备卡片"; the offered unit of `unit_sel`, three inventory records
// in `equip_pd` and their float form "设备盘点"; the code correspondence
// weisheng_gb with its form "国别_卫生部"; the short-code table jm_sbmc of
// equipment names (autolist.properties: "T1.SBMC=jm_sbmc"), the condition
// form "设备查询" in `producefomula`, the chooser form "设备选择", and the
// query-setting type "0" with the queries 1 "设备清单" and 2 "已提足折旧设备"
// (condition form "设备查询"); the scrapping records of `equip_bf` (SB0003
// this month) and the forms "撤销报废", "设备浏览" and "设备清单" of the
// tools menu. A second run completes what is
// missing and leaves one copy of everything; the passwords stay as the
// first run made them.

#include <string>

namespace AssetDemo {

// An account of the server that may create databases and users.
struct ServerAccount {
    std::string host = "127.0.0.1";
    int port = 3306;
    std::string user;
    std::string password;
};

// The database and the server account the demo gets; tests that share one
// server give each of theirs other names.
struct DemoNames {
    std::string database = "asset_demo";
    std::string account = "asset_demo";
};

struct DemoResult {
    // The password of "demo", and whether this run made it.
    std::string password;
    bool newPassword = false;
};

// Reads host, port, user and password from a key=value file (the one
// scripts/mariadb-fixture writes); false with the reason.
bool ReadServerFile(const std::string& path, ServerAccount& account, std::string& error);

// Makes or completes the demo; false with the reason. The asset
// connection manager is left pointing at the demo database.
bool MakeDemoDatabase(const ServerAccount& admin, const DemoNames& names, DemoResult& result, std::string& error);

// The names the demo's contents use.
inline constexpr const char* kCardForm = "设备卡片";
// The input form of a new record, and its scripts' file in the program folder.
inline constexpr const char* kInputForm = "设备录入";
inline constexpr const char* kInputScriptFile = "script/设备录入.xml";
inline constexpr const char* kInventoryForm = "设备盘点";
inline constexpr const char* kConditionForm = "设备查询";
inline constexpr const char* kChooserForm = "设备选择";
inline constexpr const char* kDemoUser = "demo";
inline constexpr const char* kRevokeForm = "撤销报废";
inline constexpr const char* kBrowseForm = "设备浏览";
inline constexpr const char* kEquipListForm = "设备清单";

}  // namespace AssetDemo
