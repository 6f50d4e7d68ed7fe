/*
 * Checks where the settings folder is looked for and that it is created for its owner alone. The
 * environment variable belongs to the whole process, so the first case sets or clears it before
 * each lookup and leaves it unset.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/fs/SettingsFolder.h"
#include "platform/testsupport/TestSupport.h"

namespace fs = std::filesystem;

TEST(SettingsFolder, EnvironmentOverridesTheProgramFolder)
{
    const std::string program = Path::ProgramFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(fs::path(program), fs::read_symlink("/proc/self/exe").parent_path());

    ::unsetenv("QUARNE_HOME");
    EXPECT_EQ(Path::SettingsFolder(), program);  // the test folder is writable
    ::setenv("QUARNE_HOME", "/srv/quarne/", 1);
    // The trailing slash is dropped.
    EXPECT_EQ(Path::SettingsFolder(), "/srv/quarne");
    ::setenv("QUARNE_HOME", "", 1);  // empty: as if unset
    EXPECT_EQ(Path::SettingsFolder(), program);
    ::unsetenv("QUARNE_HOME");
}

TEST(SettingsFolder, CreatedPrivate)
{
    ZkTest::TempDir dir;
    const fs::path base = dir.path;
    const fs::path folder = base / "config/quarne";
    // The parent "config" does not exist yet and has to be made on the way.
    EXPECT_TRUE(Path::CreateSettingsFolder(folder.string()));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(Path::CreateSettingsFolder(folder.string()));  // already there
    EXPECT_FALSE(Path::CreateSettingsFolder(""));
    std::ofstream(base / "file") << "x";
    // A plain file stands where a parent folder is needed.
    EXPECT_FALSE(Path::CreateSettingsFolder((base / "file/sub").string()));
}
