#pragma once

// The one MySQL connection of an asset module. The module hands the settings
// of its "config.properties" to Init once; from then on every part of the
// module takes the connection from GetConnection and never deletes it.
//
// Settings (defaults when absent): host "localhost", port 3306, user
// "mysql", password (scrambled; empty or "password" in any letter case
// means none), database "viredo". The connection speaks utf8mb4 and runs
// one statement per query text (a second one behind it is refused by the
// server). When the server goes away, the statements fail with its error;
// the connection object stays and connects again on its next use, so a
// server restart needs no new start of the program.

#include <memory>

#include "asset/commonlib/TessilonExport.h"
#include "table/Properties.h"

class IProperties;

namespace mysqlpp {
class Connection;
}

class TESSILON_API MysqlppConnectionManager {
public:
    virtual ~MysqlppConnectionManager();
    MysqlppConnectionManager(const MysqlppConnectionManager&) = delete;
    MysqlppConnectionManager& operator=(const MysqlppConnectionManager&) = delete;

    static MysqlppConnectionManager* GetInstance();

    // Replaces the settings with a copy of `settings` (none when null) and
    // drops the held connection; does not connect.
    void Init(IProperties* settings);
    // The held connection, made from the settings on first use and pinged
    // (connecting again when it was lost) on every later one. Every
    // failure to connect or to select the database throws
    // mysqlpp::BadQuery with the client library's text and number; nothing
    // is kept then and the next call tries again. The manager owns it.
    mysqlpp::Connection* GetConnection();
    // GetConnection that throws nothing: null when it cannot connect.
    mysqlpp::Connection* TryGetConnection() noexcept;
    // The connection held now, without connecting: null when none is open.
    mysqlpp::Connection* HeldConnection() const noexcept { return m_pConnection.get(); }
    // A new connection from `settings` (the manager's own when null),
    // owned by the caller; throws as GetConnection.
    [[nodiscard]] mysqlpp::Connection* NewConnection(Properties* settings);

    // A copy of the settings Init received (for the command-line tools,
    // which connect on their own).
    void CopySettings(Properties& target) const { m_properties.CopyTo(&target); }

    // The plain password of a `password` value: "" for an empty value or
    // "password" in any letter case, else the unscrambled value.
    static std::string PlainPassword(const std::string& stored);

protected:
    MysqlppConnectionManager();

private:
    static std::unique_ptr<MysqlppConnectionManager> _instance;
    std::unique_ptr<mysqlpp::Connection> m_pConnection;
    Properties m_properties;
};
