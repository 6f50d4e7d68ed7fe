/*
 * Checks that temporary files are distinct, carry the given prefix and are open to their owner
 * only, and that a failure gives an empty name and one message. TMPDIR steers both halves, so the
 * test saves it first and restores it at the end.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/fileutil/TempFileName.h"
#include "platform/ui/MessageSink.h"

TEST(TempFileName, MakesAPrivateFileOrSaysWhyNot)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zk-tempname";
    std::filesystem::create_directories(folder);
    const char* saved = std::getenv("TMPDIR");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    ::setenv("TMPDIR", folder.c_str(), 1);
    RecordingMessageSink sink;
    const std::string first = CreateTempFileName("Zelkor");
    const std::string second = CreateTempFileName();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(std::filesystem::path(first).parent_path(), folder);
    EXPECT_EQ(std::filesystem::path(first).filename().string().rfind("Zelkor", 0), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(sink.Texts().empty());

    ::setenv("TMPDIR", (folder / "missing").c_str(), 1);
    EXPECT_EQ(CreateTempFileName(), "");
    // Error code 2 is ENOENT: the folder named by TMPDIR does not exist.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"产生临时文件错误，错误代码：2"});
    if (saved)
        ::setenv("TMPDIR", keep.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::filesystem::remove_all(folder);
}
