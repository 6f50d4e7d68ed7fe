#pragma once

// Runs the unzip peer (unzip -l, -Z1, -t) on an archive with an argument
// vector, for the tests of every writer of archives.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace ZipTest {

struct PeerResult {
    int status = -1;  // the exit status, -1 when the program did not run
    std::string output;
};

inline PeerResult RunUnzip(const std::vector<std::string>& args)
{
    PeerResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<std::string> all{"unzip"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "unzip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The raw names that unzip -Z1 lists, one per line.
inline std::vector<std::string> UnzipNames(const std::string& archive)
{
    const PeerResult result = RunUnzip({"-Z1", archive});
    std::vector<std::string> names;
    std::string line;
    for (char c : result.output) {
        if (c == '\n') {
            names.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return names;
}

// The general-purpose flags of every local header, in file order.
inline std::vector<unsigned> LocalHeaderFlags(const std::string& bytes)
{
    std::vector<unsigned> flags;
    for (std::size_t at = 0; at + 30 <= bytes.size(); ++at)
        if (bytes.compare(at, 4, "PK\x03\x04") == 0)
            flags.push_back(static_cast<unsigned char>(bytes[at + 6]) | static_cast<unsigned char>(bytes[at + 7]) << 8);
    return flags;
}

} // namespace ZipTest
