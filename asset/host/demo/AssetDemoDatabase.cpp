/*
 * Builds a filled asset database and the program folder that goes with it, and can be run again to
 * complete them. The admin account only creates the database and the demo's own account. That
 * account is saved in config.properties, and the connection manager opened from it then makes the
 * tables, rows and forms, each group of tables ahead of the forms stored for it. The program files
 * come last. Failures travel as an error text or as a mysql++ exception, which MakeDemoDatabase
 * turns into that text.
 */
#include "asset/host/demo/AssetDemoDatabase.h"

#include <ctime>
#include <memory>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/MysqlppGroupManager.h"
#include "asset/commonlib/database/MysqlppUserManager.h"
#include "asset/host/demo/DemoParts.h"
#include "common/config/Config.h"
#include "common/fileutil/EncryptString.h"
#include "common/secrets/DeploymentSecrets.h"
#include "platform/fs/SettingsFolder.h"
#include "platform/types/DateTime.h"
#include "table/Properties.h"

namespace AssetDemo {

namespace {

const char kGroup[] = "设备管理";
// Used only when the group is first made; a group that exists keeps the rights it has.
const char kPurview[] = "2,1,21,1,22,1";

// Query parameters quote values, not identifiers, so names are quoted here. A backtick inside the
// name is doubled: a`b becomes `a``b`.
std::string QuotedIdentifier(const std::string& name)
{
    std::string quoted = "`";
    for (char c : name) {
        quoted += c;
        if (c == '`')
            quoted += '`';
    }
    return quoted + "`";
}

// The account's password: the one config.properties keeps, else a new one
// the scrambler can store (it covers eight bytes, so eight characters).
std::string AccountPassword(const Config& config, std::string& stored)
{
    // Reusing the kept password lets a second run leave the account's password as it is. The
    // scrambled form goes out through stored and always matches the password returned.
    std::string password = MysqlppConnectionManager::PlainPassword(config.GetString("password", ""));
    if (password.size() == 8) {
        stored = CEncryptString::EncryptBlock(password);
        if (!stored.empty())
            return password;
    }
    // EncryptBlock can give an empty result for a candidate, so up to 100 are tried. An empty
    // return tells the caller that none could be stored.
    for (int attempt = 0; attempt < 100; ++attempt) {
        password = RandomText(8);
        stored = password.empty() ? std::string() : CEncryptString::EncryptBlock(password);
        if (!stored.empty())
            return password;
    }
    return {};
}

// The grant pattern of the staging databases: "<database>__zk" and any
// tail, the wildcards of the name itself escaped.
std::string DemoStagePattern(const std::string& database)
{
    // In a grant, _ and % are wildcards. For asset_demo the result is asset\_demo\_\_zk%, which
    // covers asset_demo__zk1 but not assetXdemo__zk1.
    std::string pattern;
    for (char c : database) {
        if (c == '_' || c == '%' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "\\_\\_zk%";
}

// Every statement here can be repeated: the database and users are created only if absent, and the
// password and grants are simply set again. Errors leave as exceptions, since the connection is
// opened with them switched on.
void MakeAccount(const ServerAccount& admin, const DemoNames& names, const std::string& password)
{
    mysqlpp::Connection server(true);
    // Options have to be set before connecting; the connection takes ownership of the object.
    server.set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    // No database is selected, because the one wanted may not exist yet.
    server.connect(nullptr, admin.host.c_str(), admin.user.c_str(), admin.password.c_str(),
                   static_cast<unsigned>(admin.port));
    const std::string database = QuotedIdentifier(names.database);
    server.query("create database if not exists " + database + " character set utf8mb4").exec();
    // The server treats these two host names as separate accounts, so each needs its own user and
    // grants.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        // Creating does nothing for an existing user, whose password may differ from the one about
        // to be saved; the alter brings both into line.
        for (const char* sql : {"create user if not exists %0q@%1q identified by %2q",
                                "alter user %0q@%1q identified by %2q"}) {
            mysqlpp::Query query = server.query(sql);
            // A template query must be parsed before execute can fill its numbered placeholders;
            // the q makes each value quoted and escaped.
            query.parse();
            query.execute(names.account, std::string(host), password);
        }
        // The restore, initialisation and import load into a database of
        // their own named after this one, and swap its tables in.
        for (const std::string& on : {database, QuotedIdentifier(DemoStagePattern(names.database))}) {
            mysqlpp::Query grant = server.query("grant all privileges on " + on + ".* to %0q@%1q");
            grant.parse();
            grant.execute(names.account, std::string(host));
        }
    }
}

// The group and its user "demo", whose password demo-password.txt keeps.
bool MakeDemoUser(mysqlpp::Connection* connection, const std::string& folder, DemoResult& result,
                  std::string& error)
{
    Authority::MysqlppGroupManager* groups = Authority::MysqlppGroupManager::GetInstance();
    std::vector<std::string> names;
    // The names themselves go unread. The list is fetched ahead of each lookup of the group, and
    // again after AddGroup.
    groups->GetAllGroup(names);
    if (!groups->GetGroupMemberManager(kGroup)) {
        if (!groups->AddGroup(kGroup, kPurview)) {
            error = "the group cannot be made";
            return false;
        }
        groups->GetAllGroup(names);
    }
    Authority::MysqlppUserManager* users = groups->GetGroupMemberManager(kGroup);
    if (!users) {
        error = "the group cannot be read";
        return false;
    }

    const std::string keep = folder + "/demo-password.txt";
    result.password = ReadFirstLine(keep);
    // A missing or empty file counts as no password, even when the user already exists; the update
    // further down then gives that user the new one.
    result.newPassword = result.password.empty();
    if (result.newPassword) {
        result.password = RandomText(16);
        // Written before the user's row is touched, so a password that could not be kept is never
        // set.
        if (result.password.empty() || !WritePrivateLine(keep, result.password)) {
            error = "cannot write " + keep;
            return false;
        }
    }
    mysqlpp::Query exists = connection->query("select count(*) from user where name = %0q");
    exists.parse();
    if (long(exists.store(std::string(kDemoUser))[0][0]) == 0) {
        if (!users->AddUser(kDemoUser, result.password)) {
            error = "the user cannot be made";
            return false;
        }
    } else if (result.newPassword) {
        // AddUser serves only a new user, so an existing row is changed directly. The column holds
        // the md5 of the password's GBK bytes.
        mysqlpp::Query update =
            connection->query("update user set password = md5(CONVERT(%0q USING gbk)) where name = %1q");
        update.parse();
        update.execute(result.password, std::string(kDemoUser));
    }
    return true;
}

// This month, open for catalogue 0 unless a month is set.
void OpenThisMonth(mysqlpp::Connection* connection)
{
    MysqlCloseAccountDate months;
    if (months.Init(connection, 0))
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: March 2024 arrives as 124 and 2 and becomes
    // 2024-03-01 00:00, by local time.
    static_cast<void>(months.SetAccountDate(COleDateTime(local.tm_year + 1900, local.tm_mon + 1, 1, 0, 0, 0), 0));
}

}  // namespace

// Host, port and password fall back to defaults when absent; only the user is required. An empty
// password is accepted and left for the server to judge.
bool ReadServerFile(const std::string& path, ServerAccount& account, std::string& error)
{
    Properties values;
    if (!values.LoadFile(path.c_str())) {
        error = "cannot read " + path;
        return false;
    }
    account.host = values.GetString("host", "127.0.0.1");
    account.port = values.GetInt("port", 3306);
    account.user = values.GetString("user", "");
    account.password = values.GetString("password", "");
    if (account.user.empty()) {
        error = path + " names no user";
        return false;
    }
    return true;
}

// Steps run in order and stop at the first failure. What was made by then stays, and the next run
// carries on from it.
bool MakeDemoDatabase(const ServerAccount& admin, const DemoNames& names, DemoResult& result, std::string& error)
{
    const std::string folder = Path::SettingsFolder();
    if (folder.empty() || !Path::CreateSettingsFolder(folder)) {
        error = "cannot make the folder " + folder;
        return false;
    }
    // Checked before the server is contacted, since the account's password can only be saved in
    // scrambled form.
    if (!DeploymentSecrets::Load().GetScrambler()) {
        error = "no scrambler secrets in " + folder + "/secrets.properties";
        return false;
    }
    try {
        Config config;
        // Attached first, because AccountPassword looks for an earlier run's password in it.
        config.Attach((folder + "/config.properties").c_str());
        std::string stored;
        const std::string password = AccountPassword(config, stored);
        if (password.empty()) {
            error = "the scrambler cannot store a password";
            return false;
        }
        // Comes before the settings are changed: if the server refuses, the exception leaves
        // config.properties as it was.
        MakeAccount(admin, names, password);
        // Host and port are the admin's, but user and password are the demo account's; the admin's
        // own login is not written here.
        config.SetString("host", admin.host.c_str());
        config.SetInt("port", admin.port);
        config.SetString("user", names.account.c_str());
        config.SetString("password", stored.c_str());
        config.SetString("database", names.database.c_str());
        if (!config.SavePrivate()) {
            error = "cannot write " + config.GetFileName();
            return false;
        }

        MysqlppConnectionManager::GetInstance()->Init(&config);
        mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
        CreateTables(connection);
        FillRows(connection);
        if (!MakeDemoUser(connection, folder, result, error))
            return false;
        OpenThisMonth(connection);
        if (!StoreCardForm(connection, error) || !StoreInputForm(connection, error))
            return false;
        CreateInventoryTables(connection);
        CreateCorrespondence(connection);
        if (!StoreInventoryForm(connection, error) || !StoreCorrespondenceForm(connection, error))
            return false;
        CreateConditionTables(connection);
        if (!StoreConditionForm(connection, error) || !StoreChooserForm(connection, error))
            return false;
        CreateQueryTables(connection);
        if (!StoreQueryForms(connection, error))
            return false;
        CreateFinanceTables(connection);
        if (!StoreFinanceForms(connection, error))
            return false;
        CreateScrapTable(connection);
        if (!StoreDialogForms(connection, error))
            return false;
        if (!StorePrintTemplates(connection, error))
            return false;
    } catch (const mysqlpp::Exception& e) {
        error = e.what();
        return false;
    }
    // Reached only once the database part is complete. The chain stops at the first file that
    // fails, whose reason is then in error.
    return WriteCategoryFiles(folder, error) && WriteAutoList(folder, error) && WriteInputScripts(folder, error) &&
           WriteAnnualReport(folder, error);
}

}  // namespace AssetDemo
