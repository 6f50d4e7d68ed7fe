#pragma once

// The private MariaDB server of the tests (cmake/MariaDbFixture.cmake): the
// connection settings that scripts/mariadb-fixture wrote to the file named
// by the environment variable ZK_MARIADB_FIXTURE.

#include <string>

namespace ZkTest {

struct MariaDbFixture {
    std::string host;
    unsigned port = 0;
    std::string socket;
    std::string user;
    std::string password;
};

// False, with the reason in `why`, when the variable is not set or the file
// is not complete.
bool ReadMariaDbFixture(MariaDbFixture& out, std::string& why);

}  // namespace ZkTest
