/*
 * Reads the test server's connection settings from a file of key=value lines. They are gathered in
 * a map and checked before any is copied, so a failure leaves `out` untouched.
 */
#include "MariaDbFixture.h"

#include <cstdlib>
#include <fstream>
#include <map>

namespace ZkTest {

bool ReadMariaDbFixture(MariaDbFixture& out, std::string& why)
{
    const char* path = std::getenv("ZK_MARIADB_FIXTURE");
    if (!path || !*path) {
        why = "ZK_MARIADB_FIXTURE is not set (run the tests through ctest)";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        why = std::string("cannot read ") + path + " (did mariadb.fixture.start run?)";
        return false;
    }
    std::map<std::string, std::string> keys;
    std::string line;
    while (std::getline(in, line)) {
        // The first "=" splits the line, so a value may contain more of them.
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    for (const char* key : {"host", "port", "socket", "user", "password"}) {
        // Indexing creates a missing key as an empty string, so absent and empty settings are
        // refused alike.
        if (keys[key].empty()) {
            why = std::string(path) + " holds no " + key;
            return false;
        }
    }
    out.host = keys["host"];
    out.port = static_cast<unsigned>(std::strtoul(keys["port"].c_str(), nullptr, 10));
    out.socket = keys["socket"];
    out.user = keys["user"];
    out.password = keys["password"];
    return true;
}

}  // namespace ZkTest
