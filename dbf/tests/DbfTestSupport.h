#pragma once

// Helpers of the DBF file tests: fixtures written as commented hex, tables
// made on memory, a temporary folder on disk.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dbf/DbaseFile.h"
#include "dbf/MemoryStorage.h"

namespace DbfTest {

// Reads a fixture of hex bytes: "#" starts a comment, "XX*N" repeats a byte.
inline std::string LoadHex(const std::string& name)
{
    std::ifstream in(std::string(ZK_TEST_DATA) + "/" + name);
    EXPECT_TRUE(in.is_open()) << name;
    std::string bytes, line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            std::size_t star = word.find('*');
            auto value = static_cast<char>(std::strtoul(word.substr(0, star).c_str(), nullptr, 16));
            std::size_t count = star == std::string::npos ? 1 : std::strtoul(word.c_str() + star + 1, nullptr, 10);
            bytes.append(count, value);
        }
    }
    return bytes;
}

// Header bytes 1 to 3: today's date as a new table carries it.
inline void StampToday(std::string& table)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    table[1] = static_cast<char>(local.tm_year % 100);
    table[2] = static_cast<char>(local.tm_mon + 1);
    table[3] = static_cast<char>(local.tm_mday);
}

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

// A table of the fields C(10) NAME, N(12,2) AMOUNT, D(8) DAY on memory with
// the given number of records, NAME "R<n>" and AMOUNT n.
inline void MakeTable(DfMemoryStorage& storage, const std::string& path, int records, char version = 0x03)
{
    DfDbaseFile file(path, storage);
    file.AddField("NAME", 'C', 10, 0);
    file.AddField("AMOUNT", 'N', 12, 2);
    file.AddField("DAY", 'D', 8, 0);
    ASSERT_EQ(file.Save(version), 1) << file.GetLastError();
    ASSERT_EQ(file.OpenDBF(path), 1) << file.GetLastError();
    for (int i = 1; i <= records; ++i) {
        ASSERT_EQ(file.AddByBuffer(), 1);
        file.SetFieldValue(0, "R" + std::to_string(i));
        file.SetFieldValue(1, static_cast<double>(i));
        file.SetFieldValue(2, std::string("20050513"));
        file.Update();
    }
    file.CloseDBF();
}

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/dbffile-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

}  // namespace DbfTest
