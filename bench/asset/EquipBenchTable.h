#pragma once

// The equipment records of the asset benchmarks: a database of the bench's
// own on the test fixture's server, made anew, holding `equip_main` with
// the given number of records.

#include <cstdio>
#include <memory>
#include <string>

#include <mysql++/mysql++.h>

#include "platform/testsupport/MariaDbFixture.h"

namespace AssetBench {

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
    return connection;
}

}  // namespace AssetBench
