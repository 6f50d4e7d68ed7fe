// AssetDemoDatabase <server file>: makes the asset demo (AssetDemoDatabase.h)
// on the server that the key=value file names (scripts/mariadb-fixture
// writes one), in the folder QUARNE_HOME names, else
// ~/.local/share/asset-demo. Prints the password of "demo" when it makes
// one.

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "asset/host/demo/AssetDemoDatabase.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: AssetDemoDatabase <server file>\n");
        return 2;
    }
    if (!::getenv("QUARNE_HOME")) {
        const char* data = ::getenv("XDG_DATA_HOME");
        const char* home = ::getenv("HOME");
        const std::string base = data && *data ? data : std::string(home ? home : "") + "/.local/share";
        ::setenv("QUARNE_HOME", (base + "/asset-demo").c_str(), 1);
    }
    AssetDemo::ServerAccount admin;
    AssetDemo::DemoResult result;
    std::string error;
    if (!AssetDemo::ReadServerFile(argv[1], admin, error) ||
        !AssetDemo::MakeDemoDatabase(admin, AssetDemo::DemoNames(), result, error)) {
        std::fprintf(stderr, "AssetDemoDatabase: %s\n", error.c_str());
        return 1;
    }
    const std::string folder = ::getenv("QUARNE_HOME");
    if (result.newPassword)
        std::printf("Demo user: %s\nPassword:  %s\n(kept in %s/demo-password.txt)\n", AssetDemo::kDemoUser,
                    result.password.c_str(), folder.c_str());
    return 0;
}
