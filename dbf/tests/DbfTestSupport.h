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
#include "platform/testsupport/TestSupport.h"

namespace DbfTest {

// Reads a fixture of this folder's data.
inline std::string LoadHex(const std::string& name) { return ZkTest::LoadHex(std::string(ZK_TEST_DATA) + "/" + name); }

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

using ZkTest::Be32;
using ZkTest::Le16;
using ZkTest::Le32;
using ZkTest::SetLe32;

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

using TempFolder = ZkTest::TempDir;

}  // namespace DbfTest
