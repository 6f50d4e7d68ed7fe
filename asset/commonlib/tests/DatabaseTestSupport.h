#pragma once

// What the database tests of the asset library share: the test
// deployment's scrambler secrets in a settings folder of their own, and a
// database of each test's own on the fixture's server, reached through
// MysqlppConnectionManager.

#include <stdlib.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "common/fileutil/EncryptString.h"
#include "platform/testsupport/MariaDbFixture.h"
#include "platform/testsupport/TestSupport.h"
#include "table/Properties.h"

namespace TessilonDbTest {

// A settings folder holding invented scrambler secrets, named by
// QUARNE_HOME while it lives.
struct SecretsHome {
    ZkTest::TempDir folder;
    SecretsHome() { Write("tq7wmz"); }
    void Write(const std::string& key)
    {
        std::ofstream(folder / "secrets.properties", std::ios::binary | std::ios::trunc)
            << "scrambler.key=" << key << "\r\nscrambler.m=1013\r\nscrambler.n=8388587\r\nscrambler.a=91\r\n";
        ::setenv("QUARNE_HOME", folder.path.c_str(), 1);
    }
    // The scrambled form of `password`, under the first of a few keys whose
    // form the settings file can hold (the fixture's password is random).
    std::string Storable(const std::string& password)
    {
        for (char last = 'a'; last <= 'z'; ++last) {
            Write(std::string("tq7wm") + last);
            const std::string scrambled = CEncryptString::EncryptBlock(password);
            if (!scrambled.empty())
                return scrambled;
        }
        return {};
    }
    ~SecretsHome() { ::unsetenv("QUARNE_HOME"); }
};

// A fresh database named after the running test, and the manager's
// settings pointing at it (the password stored scrambled).
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(ZkTest::ReadMariaDbFixture(server, why)) << why;
        database = std::string("zk_tessilon_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        settings.SetString("host", "127.0.0.1");
        settings.SetInt("port", static_cast<int>(server.port));
        settings.SetString("user", server.user.c_str());
        const std::string scrambled = home.Storable(server.password);
        ASSERT_FALSE(scrambled.empty());
        settings.SetString("password", scrambled.c_str());
        settings.SetString("database", "information_schema");
        Manager()->Init(&settings);
        Run("DROP DATABASE IF EXISTS " + database);
        Run("CREATE DATABASE " + database + " CHARACTER SET utf8mb4");
        settings.SetString("database", database.c_str());
        Manager()->Init(&settings);
        ASSERT_NE(Manager()->TryGetConnection(), nullptr);
    }

    void TearDown() override
    {
        Manager()->Init(nullptr);
        Properties admin;
        settings.CopyTo(&admin);
        admin.SetString("database", "information_schema");
        Manager()->Init(&admin);
        if (Manager()->TryGetConnection())
            Run("DROP DATABASE IF EXISTS " + database);
        Manager()->Init(nullptr);
    }

    static MysqlppConnectionManager* Manager() { return MysqlppConnectionManager::GetInstance(); }

    void Run(const std::string& sql)
    {
        mysqlpp::Query query = Manager()->GetConnection()->query(sql);
        ASSERT_NO_THROW(query.exec()) << sql;
    }

    mysqlpp::StoreQueryResult Store(const std::string& sql)
    {
        mysqlpp::Query query = Manager()->GetConnection()->query(sql);
        return query.store();
    }

    // The first field of the first row, as text ("<none>" without rows).
    std::string Scalar(const std::string& sql)
    {
        mysqlpp::StoreQueryResult result = Store(sql);
        if (result.num_rows() == 0)
            return "<none>";
        return result[0][0].is_null() ? "<null>" : std::string(result[0][0].data(), result[0][0].length());
    }

    SecretsHome home;
    ZkTest::MariaDbFixture server;
    std::string database;
    Properties settings;
};

}  // namespace TessilonDbTest
