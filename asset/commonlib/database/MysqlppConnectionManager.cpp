#include "asset/commonlib/database/MysqlppConnectionManager.h"

#include <strings.h>

#include <string>

#include <mysql++/mysql++.h>

#include "common/fileutil/EncryptString.h"

std::unique_ptr<MysqlppConnectionManager> MysqlppConnectionManager::_instance;

MysqlppConnectionManager::MysqlppConnectionManager() = default;

MysqlppConnectionManager::~MysqlppConnectionManager()
{
    if (m_pConnection)
        m_pConnection->disconnect();
}

MysqlppConnectionManager* MysqlppConnectionManager::GetInstance()
{
    if (!_instance)
        _instance.reset(new MysqlppConnectionManager());
    return _instance.get();
}

void MysqlppConnectionManager::Init(IProperties* settings)
{
    m_properties.RemoveAll();
    if (m_pConnection) {
        m_pConnection->disconnect();
        m_pConnection.reset();
    }
    if (settings)
        settings->CopyTo(&m_properties);
}

mysqlpp::Connection* MysqlppConnectionManager::GetConnection()
{
    if (!m_pConnection) {
        m_pConnection.reset(NewConnection(nullptr));
    } else {
        // A server restarted since the last statement left a dead socket:
        // the ping notices it and connects again, so the caller's statement
        // runs instead of failing once. When the server is still away the
        // statement reports it.
        static_cast<void>(m_pConnection->ping());
    }
    return m_pConnection.get();
}

mysqlpp::Connection* MysqlppConnectionManager::TryGetConnection() noexcept
{
    try {
        return GetConnection();
    } catch (...) {
        return nullptr;
    }
}

std::string MysqlppConnectionManager::PlainPassword(const std::string& stored)
{
    if (stored.empty() || ::strcasecmp(stored.c_str(), "password") == 0)
        return {};
    return CEncryptString::DecryptBlock(stored);
}

mysqlpp::Connection* MysqlppConnectionManager::NewConnection(Properties* settings)
{
    const Properties& from = settings ? *settings : m_properties;
    const std::string host = from.GetString("host", "localhost");
    const int port = from.GetInt("port", 3306);
    const std::string user = from.GetString("user", "mysql");
    const std::string password = PlainPassword(from.GetString("password", "password"));
    const std::string database = from.GetString("database", "viredo");
    if (port < 1 || port > 65535)
        throw mysqlpp::BadQuery("Invalid port number " + std::to_string(port));

    auto connection = std::make_unique<mysqlpp::Connection>(true);
    try {
        // The system's texts are UTF-8; the server converts each column.
        connection->set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
        connection->set_option(new mysqlpp::ConnectTimeoutOption(60));
        // A lost server must not need a new start of the program: the next
        // statement (or ping) connects again, with the same character set
        // and database. The client library never does so inside an open
        // transaction, so a transaction cut off is not continued in
        // autocommit mode; its statement fails and the guard rolls back.
        connection->set_option(new mysqlpp::ReconnectOption(true));
        // One statement per query: a slip in escaping a value can then never
        // stack a second statement behind it. SQL files go through the
        // mariadb client, not through this connection.
        connection->connect(database.c_str(), host.c_str(), user.c_str(), password.c_str(),
                            static_cast<unsigned>(port));
    } catch (const mysqlpp::BadQuery&) {
        throw;
    } catch (const mysqlpp::ConnectionFailed& e) {
        throw mysqlpp::BadQuery(e.what(), e.errnum());
    } catch (const mysqlpp::DBSelectionFailed& e) {
        throw mysqlpp::BadQuery(e.what(), e.errnum());
    } catch (const mysqlpp::Exception& e) {
        throw mysqlpp::BadQuery(e.what(), connection->errnum());
    }
    if (!connection->connected())
        throw mysqlpp::BadQuery(connection->error(), connection->errnum());
    return connection.release();
}
