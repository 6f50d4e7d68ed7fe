#pragma once

// What the test programs of every folder share: a temporary folder removed
// with everything in it, whole-file reads and writes, fixtures written as
// commented hex, and little- and big-endian reads of file bytes. Linked into
// every test program; never into a deliverable.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace ZkTest {

// A new, empty folder below the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The path of a name inside the folder.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::string File(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Creates or replaces the file with the bytes.
void WriteFile(const std::string& path, const std::string& bytes);

// Runs `write` in a child process whose files may grow to `limit` bytes at
// most (a write past it fails with EFBIG, as on a full disk), and tells
// whether it gave true there. What `write` puts in `why` is printed when it
// gives false, for the test's output.
bool SucceedsUnderFileSizeLimit(std::size_t limit, const std::function<bool(std::string& why)>& write);

// The bytes a hex fixture describes: "#" starts a comment, "XX*N" repeats a
// byte N times. Throws std::runtime_error when the file cannot be read.
std::string LoadHex(const std::string& path);

inline unsigned Le16(const std::string& b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
inline std::uint32_t Le32(const std::string& b, std::size_t at)
{
    return Le16(b, at) | static_cast<std::uint32_t>(Le16(b, at + 2)) << 16;
}
inline std::uint32_t Be32(const std::string& b, std::size_t at)
{
    return std::uint32_t(static_cast<unsigned char>(b[at])) << 24 |
           std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16 |
           std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8 | static_cast<unsigned char>(b[at + 3]);
}
inline void SetLe32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace ZkTest
