#pragma once

// The equipment records of the asset benchmarks: a database of the bench's
// own on the test fixture's server, made anew, holding `equip_main` with
// the given number of records; and a connection of the client library's own
// for the references that store, fetch and convert rows with the C API.

#include <cstdio>
#include <memory>
#include <string>

#include <mysql.h>
#include <mysql++/mysql++.h>

#include "platform/testsupport/MariaDbFixture.h"

namespace AssetBench {

// The connection opened again on the database, after it sent the rows in:
// one that did blocks on the server's rows a tenth as often as one opened
// since, and the benchmarks read over both kinds (the C API's is new), so
// that the socket's part of the time is alike on both sides.
inline void ReopenForReading(mysqlpp::Connection& connection, const ZkTest::MariaDbFixture& server,
                             const char* database)
{
    connection.disconnect();
    connection.connect(database, server.host.c_str(), server.user.c_str(), server.password.c_str(), server.port);
}

// The connection to the database, null (after the reason) without a server.
inline std::unique_ptr<mysqlpp::Connection> MakeEquipTable(const char* database, int records)
{
    ZkTest::MariaDbFixture server;
    std::string why;
    if (!ZkTest::ReadMariaDbFixture(server, why)) {
        std::fprintf(stderr, "no database server: %s\n", why.c_str());
        return nullptr;
    }
    auto connection = std::make_unique<mysqlpp::Connection>(true);
    connection->set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    connection->connect(nullptr, server.host.c_str(), server.user.c_str(), server.password.c_str(), server.port);
    mysqlpp::Connection* c = connection.get();
    c->query(std::string("DROP DATABASE IF EXISTS ") + database).exec();
    c->query(std::string("CREATE DATABASE ") + database + " CHARACTER SET utf8mb4").exec();
    c->select_db(database);
    c->query("create table equip_main (sbid varchar(20) primary key, sbmc varchar(100) character set gbk, "
             "sblb varchar(20), dwid int, yz decimal(14,2), ljzj decimal(14,2), gzrq varchar(10)) engine=InnoDB")
        .exec();
    std::string rows;
    for (int i = 0; i < records; ++i) {
        char row[200];
        std::snprintf(row, sizeof row, "%s('SB%06d', '台式计算机%d', '010101', %d, %d.00, %d.00, '2022-03-01')",
                      i ? "," : "", i, i, i % 50, 6000 + i, i % 6000);
        rows += row;
    }
    c->query("insert into equip_main values " + rows).exec();
    ReopenForReading(*connection, server, database);
    return connection;
}

// A C API connection to the database on the fixture's server, null (after
// the reason) when there is none. The caller closes it.
inline MYSQL* ConnectDirect(const char* database)
{
    ZkTest::MariaDbFixture server;
    std::string why;
    if (!ZkTest::ReadMariaDbFixture(server, why)) {
        std::fprintf(stderr, "no database server: %s\n", why.c_str());
        return nullptr;
    }
    MYSQL* direct = mysql_init(nullptr);
    mysql_options(direct, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(direct, server.host.c_str(), server.user.c_str(), server.password.c_str(), database,
                            server.port, nullptr, 0)) {
        std::fprintf(stderr, "%s\n", mysql_error(direct));
        mysql_close(direct);
        return nullptr;
    }
    return direct;
}

// The statement's rows stored by the client library, each row handed to
// `onRow(row, lengths, fieldCount)`; false when the statement failed.
template <class OnRow>
bool StoreAndFetch(MYSQL* direct, const std::string& sql, OnRow onRow)
{
    if (mysql_real_query(direct, sql.data(), sql.size()) != 0)
        return false;
    MYSQL_RES* result = mysql_store_result(direct);
    if (!result)
        return false;
    const unsigned int fields = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result))
        onRow(row, mysql_fetch_lengths(result), fields);
    mysql_free_result(result);
    return true;
}

}  // namespace AssetBench
