#pragma once

// The asset demo of a test: a program folder of its own (QUARNE_HOME) and
// a database and account of its own on the fixture's server, made by the
// demo maker; both removed when the test ends.

#include <stdlib.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/host/demo/AssetDemoDatabase.h"
#include "platform/testsupport/MariaDbFixture.h"
#include "platform/testsupport/TestSupport.h"

namespace AssetHostTest {

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QUARNE_HOME", home.path.c_str(), 1);
        ZkTest::MariaDbFixture server;
        std::string why;
        ASSERT_TRUE(ZkTest::ReadMariaDbFixture(server, why)) << why;
        admin.host = "127.0.0.1";
        admin.port = static_cast<int>(server.port);
        admin.user = server.user;
        admin.password = server.password;
        // Suite and name: tests of two suites may share a name and run at once.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string test = std::string(info->test_suite_name()) + "." + info->name();
        const std::string key = std::to_string(std::hash<std::string>()(test) % 1000000000);
        names.database = "zkdemo_" + key;
        names.account = "zkdemo_" + key;
        MakeDemo();
    }

    void MakeDemo()
    {
        std::string error;
        ASSERT_TRUE(AssetDemo::MakeDemoDatabase(admin, names, result, error)) << error;
    }

    void TearDown() override
    {
        MysqlppConnectionManager::GetInstance()->Init(nullptr);
        try {
            mysqlpp::Connection server(true);
            server.connect(nullptr, admin.host.c_str(), admin.user.c_str(), admin.password.c_str(),
                           static_cast<unsigned>(admin.port));
            server.query("drop database if exists `" + names.database + "`").exec();
            for (const char* host : {"localhost", "127.0.0.1"}) {
                mysqlpp::Query drop = server.query("drop user if exists %0q@%1q");
                drop.parse();
                drop.execute(names.account, std::string(host));
            }
        } catch (const mysqlpp::Exception& e) {
            ADD_FAILURE() << e.what();
        }
        ::unsetenv("QUARNE_HOME");
    }

    // A statement as the admin on the demo database; the first field of
    // the first row ("<none>" without rows).
    std::string Scalar(const std::string& sql)
    {
        mysqlpp::Connection server(true);
        server.set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
        server.connect(names.database.c_str(), admin.host.c_str(), admin.user.c_str(), admin.password.c_str(),
                       static_cast<unsigned>(admin.port));
        mysqlpp::StoreQueryResult rows = server.query(sql).store();
        if (rows.num_rows() == 0)
            return "<none>";
        return rows[0][0].is_null() ? "<null>" : std::string(rows[0][0].data(), rows[0][0].length());
    }
    void Run(const std::string& sql)
    {
        mysqlpp::Connection server(true);
        server.set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
        server.connect(names.database.c_str(), admin.host.c_str(), admin.user.c_str(), admin.password.c_str(),
                       static_cast<unsigned>(admin.port));
        server.query(sql).exec();
    }

    // The launch parameter of the demo user.
    std::string Launch(const char* date = "20240115", const char* module = "0") const
    {
        return std::string(AssetDemo::kDemoUser) + "\\" + result.password + "\\" + date + "\\" + module;
    }

    ZkTest::TempDir home;
    AssetDemo::ServerAccount admin;
    AssetDemo::DemoNames names;
    AssetDemo::DemoResult result;
};

}  // namespace AssetHostTest
