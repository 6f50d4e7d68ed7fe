// Makes the user list of a demo settings folder (QUARNE_HOME): one
// administrator "admin" with a random password, which is printed once and
// kept in "admin-password.txt" there, readable by its owner only. The
// folder's secrets.properties is created first when it is missing, as the
// client does at its first start. Leaves a folder that has a user list
// alone.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/document/settings/UserList.h"
#include "common/config/Config.h"
#include "common/secrets/DeploymentSecrets.h"
#include "platform/fs/SettingsFolder.h"

namespace {

bool RandomPassword(std::string& password)
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::ifstream random("/dev/urandom", std::ios::binary);
    password.clear();
    while (random && password.size() < 16) {
        const int byte = random.get();
        if (byte >= 0 && byte < 224)  // 224 = 4 x 56: no bias
            password += alphabet[byte % 56];
    }
    return password.size() == 16;
}

}  // namespace

int main()
{
    const std::string folder = Path::SettingsFolder();
    if (folder.empty() || !Path::CreateSettingsFolder(folder)) {
        std::fprintf(stderr, "cannot make the settings folder %s\n", folder.c_str());
        return 1;
    }
    const std::string users = folder + "/user.properties";
    if (std::filesystem::exists(users))
        return 0;
    const std::string key = DeploymentSecrets::Load().GetUserKey();
    std::string password;
    if (key.empty() || !RandomPassword(password)) {
        std::fprintf(stderr, "no user key in %s/secrets.properties\n", folder.c_str());
        return 1;
    }
    const std::string keep = folder + "/admin-password.txt";
    const int fd = ::open(keep.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    const std::string line = password + "\n";
    const bool kept = fd >= 0 && ::fchmod(fd, 0600) == 0 &&
                      ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0)
        ::close(fd);
    Config list;
    list.Attach(users.c_str());
    if (!kept || !UserList::AddUser(list, "admin", password, UserList::kAdminRoleText, key) ||
        !list.SavePrivate()) {
        std::fprintf(stderr, "cannot write %s\n", users.c_str());
        return 1;
    }
    std::printf("Demo user: admin\nPassword:  %s\n(kept in %s)\n", password.c_str(), keep.c_str());
    return 0;
}
