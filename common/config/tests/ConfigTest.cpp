/*
 * Checks Config against real files in a temporary folder: binding and loading, saving, failed
 * saves and the owner-only save. Each test makes its own folder, so none depends on another's
 * files. Results are read back from disk byte for byte where the stored form matters, and through
 * a second Config where the reading matters.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/config/Config.h"
#include "platform/text/Text.h"
#include "platform/testsupport/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using ZkTest::ReadFile;
using ZkTest::TempDir;
using ZkTest::WriteFile;

}  // namespace

TEST(Config, AttachLoadsTheFileAndDropsWhatWasThere)
{
    TempDir dir;
    // The file holds GBK bytes while the bag hands out UTF-8, so the name below also proves the
    // conversion on loading.
    WriteFile(dir / "global.properties", Text::Utf8ToGbk("lastlogin=张三\r\ntaskcount=2\r\n"));
    Config config;
    config.SetString("stale", "1");
    config.Attach((dir / "global.properties").c_str());
    EXPECT_EQ(config.GetFileName(), dir / "global.properties");
    EXPECT_EQ(config.GetString("lastlogin", ""), "张三");
    EXPECT_EQ(config.GetInt("taskcount", 0), 2);
    EXPECT_FALSE(config.Contains("stale"));

    // Binding to a missing file is no error for Attach, but the entries of the file bound before
    // must be gone.
    config.Attach((dir / "missing.properties").c_str());
    EXPECT_TRUE(config.IsEmpty());
    config.SetString("x", "1");
    // An empty name unbinds the bag: the entry just set is dropped, and Save has no file to write
    // to.
    config.Attach("");
    EXPECT_TRUE(config.IsEmpty());
    EXPECT_FALSE(config.Save());
}

TEST(Config, SaveReplacesTheFileAndKeepsUnknownKeys)
{
    TempDir dir;
    std::string path = dir / "config.properties";
    WriteFile(path, "# settings\r\nzeta=1\r\nalpha=2\r\n");
    Config config;
    config.Attach(path.c_str());
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(ReadFile(path), "# settings\r\nzeta=1\r\nalpha=2\r\n");  // untouched: the same bytes

    config.SetString("名称", "值");
    ASSERT_TRUE(config.Save());
    // Once an entry changes, the text is written anew from the entries: the comment line is gone
    // and alpha now precedes zeta, while both keys survive although no caller asked for them.
    EXPECT_EQ(Text::GbkToUtf8(ReadFile(path)), "alpha=2\r\nzeta=1\r\n名称=值\r\n");

    Config again;
    again.Attach(path.c_str());
    EXPECT_EQ(again.GetString("名称", ""), "值");
    EXPECT_EQ(again.GetInt("zeta", 0), 1);
}

TEST(Config, LoadReadsTheFileAfresh)
{
    TempDir dir;
    std::string path = dir / "c.properties";
    WriteFile(path, "a=1\r\n");
    Config config;
    config.Attach(path.c_str());
    // The file changes behind the bag and "c" exists in memory only, so Load has to drop both "a"
    // and "c" rather than merge.
    WriteFile(path, "b=2\r\n");
    config.SetString("c", "3");
    EXPECT_TRUE(config.Load());
    EXPECT_FALSE(config.Contains("a"));
    EXPECT_FALSE(config.Contains("c"));
    EXPECT_EQ(config.GetInt("b", 0), 2);

    fs::remove(path);
    // A failed Load empties the bag too; the value of "b" read a moment ago must not linger.
    EXPECT_FALSE(config.Load());
    EXPECT_TRUE(config.IsEmpty());
}

TEST(Config, FailedSaveLeavesTheOldFile)
{
    TempDir dir;
    Config config;
    config.Attach((dir / "no-such-folder/c.properties").c_str());
    config.SetString("a", "1");
    EXPECT_FALSE(config.Save());
    // Save must not create the missing folder on its way to failing.
    EXPECT_FALSE(fs::exists(dir.path / "no-such-folder"));

    // A folder in the way of the file: the save fails and the folder stays.
    fs::create_directory(dir.path / "taken");
    config.Attach((dir / "taken").c_str());
    config.SetString("a", "1");
    EXPECT_FALSE(config.Save());
    EXPECT_TRUE(fs::is_directory(dir.path / "taken"));
    // Only "taken" may be left in the folder: a second entry would be a temporary file that the
    // failed save forgot.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(Config, SavePrivateLeavesTheFileToItsOwner)
{
    TempDir dir;
    // Covers both ways SavePrivate opens the file: creating a new one, and falling back to the
    // existing one after EEXIST.
    for (bool existing : {false, true}) {
        const std::string path = dir / (existing ? "old.properties" : "new.properties");
        if (existing) {
            WriteFile(path, "password=old\r\n");
            ::chmod(path.c_str(), 0644);
        }
        Config config;
        config.Attach(path.c_str());
        config.SetString("password", "scrambled");
        ASSERT_TRUE(config.SavePrivate()) << path;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The existing file started as 0644, so this shows that the mode is narrowed and that
        // replacing the file does not bring the old mode back.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
        EXPECT_EQ(ReadFile(path), "password=scrambled\r\n");
    }
    Config unbound;
    EXPECT_FALSE(unbound.SavePrivate());
    // A folder in the way: nothing is written and the result says so.
    Config blocked;
    // The parent folder is missing, so the open fails with an error other than EEXIST and
    // SavePrivate returns before it writes.
    blocked.Attach((dir / "missing/x.properties").c_str());
    EXPECT_FALSE(blocked.SavePrivate());
}
