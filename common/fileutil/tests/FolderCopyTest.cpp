/*
 * Checks folder copying, moving a file to the trash and binding the application settings, all on
 * real files in a temporary folder per test. CopyDirectory takes the target before the source and
 * returns 0 on success, otherwise a count of failures; the tests then read the target back. The
 * trash and settings tests steer the code through environment variables, which must be set before
 * the call.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "platform/testsupport/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using CopyTempDir = ZkTest::TempDir;

void WriteCopyFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a match with non-empty text also
// proves that the file exists.
std::string ReadCopyFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Holds an environment variable for one scope. The destructor unsets it whatever it held before,
// so a test that needs it must set its own. Declared after the temporary folder, it is destroyed
// first.
struct ScopedEnvVar {
    std::string name;
    ScopedEnvVar(const char* var, const std::string& value) : name(var) { ::setenv(var, value.c_str(), 1); }
    ~ScopedEnvVar() { ::unsetenv(name.c_str()); }
};

}  // namespace

TEST(CopyDirectory, CopiesTheTreeAndKeepsLinksAsLinks)
{
    CopyTempDir dir;
    const fs::path source = dir.path / "source";
    fs::create_directories(source / "sub/deep");
    WriteCopyFile(source / "a.dbf", "A");
    WriteCopyFile(source / "sub/deep/b.dbf", "B");
    fs::create_directories(dir.path / "outside");
    WriteCopyFile(dir.path / "outside/secret", "S");
    fs::create_directory_symlink(dir.path / "outside", source / "to-outside");
    // A relative link is copied with its text unchanged, so in the target it points to the
    // target's own a.dbf.
    fs::create_symlink("a.dbf", source / "to-a");
    const fs::path target = dir.path / "target";
    fs::create_directories(target);
    // The copy merges into an existing folder: a file of the same name is overwritten, while one
    // unknown to the source stays.
    WriteCopyFile(target / "a.dbf", "old");
    WriteCopyFile(target / "kept", "K");

    EXPECT_EQ(CopyDirectory(target.c_str(), source.c_str(), "复制", 1), 0);
    EXPECT_EQ(ReadCopyFile(target / "a.dbf"), "A");
    EXPECT_EQ(ReadCopyFile(target / "sub/deep/b.dbf"), "B");
    EXPECT_EQ(ReadCopyFile(target / "kept"), "K");
    // Fatal on failure, because read_symlink below throws for anything that is not a link.
    ASSERT_TRUE(fs::is_symlink(target / "to-outside"));
    EXPECT_EQ(fs::read_symlink(target / "to-outside"), dir.path / "outside");
    EXPECT_EQ(fs::read_symlink(target / "to-a"), "a.dbf");
    // Five entries: a.dbf, sub, to-outside and to-a from the source, plus kept.
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 5);

    // A target that does not exist yet is made.
    EXPECT_EQ(CopyDirectory((dir.path / "new/place").c_str(), source.c_str(), "", 0), 0);
    EXPECT_EQ(ReadCopyFile(dir.path / "new/place/sub/deep/b.dbf"), "B");
}

TEST(CopyDirectory, RefusesATargetInsideItsSource)
{
    CopyTempDir dir;
    const fs::path source = dir.path / "source";
    fs::create_directories(source / "sub");
    WriteCopyFile(source / "a", "A");
    fs::create_directory_symlink(source / "sub", dir.path / "via-link");
    // Comparing path text alone would miss "sub/.." and via-link/x, which lead into the source
    // only once resolved. The target sub/new does not exist yet and must be refused all the same.
    for (const fs::path& target : {source, source / "sub", source / "sub/new", fs::path(source.string() + "/"),
                                   source / "sub/..", dir.path / "via-link/x"}) {
        EXPECT_EQ(CopyDirectory(target.c_str(), source.c_str(), "", 1), 1) << target;
        // These are the traces a started copy would leave: sub/a for the target sub, sub/new for
        // the target of that name, and sub/x through via-link.
        EXPECT_FALSE(fs::exists(source / "sub/a")) << target;
        EXPECT_FALSE(fs::exists(source / "sub/new")) << target;
        EXPECT_FALSE(fs::exists(source / "sub/x")) << target;
    }
    // A sibling whose name begins like the source's is no folder inside it.
    CopyDirectory((dir.path / "source2").c_str(), source.c_str(), "", 1);
    EXPECT_EQ(ReadCopyFile(dir.path / "source2/a"), "A");
    // A missing source copies nothing.
    EXPECT_EQ(CopyDirectory((dir.path / "t").c_str(), (dir.path / "missing").c_str(), "", 1), 1);
    // The source has to be checked before the target is made, or an empty folder t would remain.
    EXPECT_FALSE(fs::exists(dir.path / "t"));
}

TEST(CopyDirectory, CountsTheEntriesThatDidNotReachTheTarget)
{
    CopyTempDir dir;
    const fs::path source = dir.path / "source";
    fs::create_directories(source / "sub");
    WriteCopyFile(source / "a", "A");
    WriteCopyFile(source / "b", "B");
    WriteCopyFile(source / "sub/c", "C");
    WriteCopyFile(source / "sub/d", "D");
    const fs::path target = dir.path / "target";
    // A folder in the way of the file a, and a file in the way of the folder sub.
    fs::create_directories(target / "a/x");
    WriteCopyFile(target / "sub", "in the way");
    // The file a counts once, and the blocked folder sub counts once as a whole, without its files
    // c and d: 2, not 4. The copy goes on past a failure, so b still arrives.
    EXPECT_EQ(CopyDirectory(target.c_str(), source.c_str(), "", 1), 2);
    EXPECT_EQ(ReadCopyFile(target / "b"), "B");
    EXPECT_EQ(ReadCopyFile(target / "sub"), "in the way");
}

TEST(DeleteFileSafely, MovesTheFileToTheTrash)
{
    CopyTempDir dir;
    // The trash lies under XDG_DATA_HOME, so this keeps the test out of the user's own trash. The
    // data folder does not exist yet and has to be made during the move.
    ScopedEnvVar data("XDG_DATA_HOME", (dir.path / "data").string());
    const fs::path file = dir.path / "old.xls";
    WriteCopyFile(file, "X");
    EXPECT_EQ(DeleteFileSafely(file.c_str()), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(dir.path / "data/Trash/files/old.xls"));
    EXPECT_NE(DeleteFileSafely(file.c_str()), 0);  // nothing left to move
    EXPECT_NE(DeleteFileSafely(""), 0);
    EXPECT_NE(DeleteFileSafely(nullptr), 0);
}

TEST(AppConfig, BindsConfigPropertiesOfTheSettingsFolder)
{
    CopyTempDir dir;
    ScopedEnvVar home("QUARNE_HOME", dir.path.string());
    // With CRLF line ends, a carriage return left on the value would make the exact comparison of
    // host fail.
    WriteCopyFile(dir.path / "config.properties", "host=db.example\r\nport=3307\r\n");
    Config config;
    GetAppConfig(&config);
    EXPECT_EQ(config.GetFileName(), (dir.path / "config.properties").string());
    // The defaults differ from the stored values, so a failed lookup cannot pass for a read.
    EXPECT_EQ(config.GetString("host", ""), "db.example");
    EXPECT_EQ(config.GetInt("port", 0), 3307);
    GetAppConfig(nullptr);  // nothing to bind
}
