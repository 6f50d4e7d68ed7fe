#include <errno.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "asset/commonlib/maintenance/DumpFiles.h"
#include "platform/testsupport/TestSupport.h"

// A backup that unpacks into a folder that fills up is a good backup: the
// user is told what happened to the unpacked file, not that the backup is
// damaged.
TEST(DumpFiles, AFailedWriteOfTheUnpackedFileGivesItsOwnReason)
{
    ZkTest::TempDir files;
    const std::string backup = files / "good.gz";
    std::string script;
    for (int i = 0; script.size() < (1u << 20); ++i)
        script += "INSERT INTO equip_a VALUES (" + std::to_string(i) + ", 'row');\n";
    gzFile file = ::gzopen(backup.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::gzwrite(file, script.data(), static_cast<unsigned>(script.size())), static_cast<int>(script.size()));
    ASSERT_EQ(::gzclose(file), Z_OK);
    const std::string target = files / "restore.sql";
    EXPECT_TRUE(ZkTest::SucceedsUnderFileSizeLimit(1 << 16, [&](std::string& why) {
        const int result = Tessilon::UnpackGzipFile(backup, target, {}, why);
        return result == 0 && why == target + ": " + std::strerror(EFBIG) && !std::filesystem::exists(target);
    }));
}
