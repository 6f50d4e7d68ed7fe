/*
 * Implements the shared test helpers: temporary folders, whole-file access, hex fixtures and a run
 * under a file size limit. They keep no common state.
 */
#include "platform/testsupport/TestSupport.h"

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace ZkTest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zktest.XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so afterwards pattern holds the real folder
    // name.
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path = pattern;
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string LoadHex(const std::string& path)
{
    std::ifstream in(path);
    if (!in.is_open())
        throw std::runtime_error("cannot read the fixture " + path);
    std::string bytes, line;
    while (std::getline(in, line)) {
        // Without a "#" the length is npos and the whole line stays.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            std::size_t star = word.find('*');
            auto value = static_cast<char>(std::strtoul(word.substr(0, star).c_str(), nullptr, 16));
            // "00*16" gives sixteen zero bytes; a word without a star gives one byte.
            std::size_t count = star == std::string::npos ? 1 : std::strtoul(word.c_str() + star + 1, nullptr, 10);
            bytes.append(count, value);
        }
    }
    return bytes;
}

bool SucceedsUnderFileSizeLimit(std::size_t limit, const std::function<bool(std::string& why)>& write)
{
    // The limit holds for a whole process, so a child takes it and the test program keeps its own.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // A write past the limit then fails instead of killing the child.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit bytes{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        ::setrlimit(RLIMIT_FSIZE, &bytes);
        std::string why;
        // The child leaves through _exit, which skips the exit handlers and static destructors
        // inherited from the test program.
        const bool ok = write(why);
        if (!ok)
            std::fprintf(stderr, "%s\n", why.c_str());
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    // A child ended by a signal counts as failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ZkTest
