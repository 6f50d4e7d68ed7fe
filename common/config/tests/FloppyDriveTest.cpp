/*
 * Checks the mount-point test on real folders, and the matching of targets to mount folders on
 * paths that need not exist.
 */
#include "common/config/FloppyDrive.h"

#include <gtest/gtest.h>

#include "common/config/Config.h"
#include "platform/testsupport/TestSupport.h"

namespace {

TEST(FloppyDrive, AFolderThatIsNoMountPointHoldsNoDisk)
{
    ZkTest::TempDir dir;
    CMountedFloppyDrive drive;
    EXPECT_FALSE(drive.IsPresent(dir.path.string()));
    EXPECT_FALSE(drive.IsPresent(dir.File("missing")));
    // On Linux /proc is a mount of its own, so it stands in for a drive with a disk.
    EXPECT_TRUE(drive.IsPresent("/proc"));
    EXPECT_GT(drive.FreeBytes(dir.path.string()), 0u);
}

TEST(FloppyDrive, ATargetInsideANamedMountFolderIsOnTheFloppy)
{
    ZkTest::TempDir dir;
    Config global;
    global.SetString("tb.floppy.a", dir.File("a").c_str());
    // The trailing slash is deliberate: it must neither prevent a match nor vanish from the
    // returned root.
    global.SetString("tb.floppy.b", dir.File("b/").c_str());
    EXPECT_EQ(FloppyRoot(&global, dir.File("a") + "/out/"), dir.File("a"));
    EXPECT_EQ(FloppyRoot(&global, dir.File("a")), dir.File("a"));
    EXPECT_EQ(FloppyRoot(&global, dir.File("b") + "/x/../y"), dir.File("b/"));
    // "ab" begins with the text of "a" but is another component, so a plain prefix comparison
    // would fail here.
    EXPECT_EQ(FloppyRoot(&global, dir.File("ab")), "");
    // The ".." is resolved before the comparison, which leads this target out of the drive.
    EXPECT_EQ(FloppyRoot(&global, dir.File("a") + "/../c"), "");
    EXPECT_EQ(FloppyRoot(&global, dir.path.string()), "");
    EXPECT_EQ(FloppyRoot(nullptr, dir.File("a")), "");
}

}  // namespace
