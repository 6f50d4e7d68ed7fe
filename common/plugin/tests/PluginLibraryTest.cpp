/*
 * Runs the loader against real shared libraries and files, from opening a path to calling an entry
 * through its typed pointer. The fixture gives each test a temporary folder and a log path, passed
 * to the test plug-in through the environment. Calls are checked by the log's content and the
 * returned number, failures by the texts a message sink recorded. The plug-in folder and the
 * environment are process-wide, so a test that changes them relies on TearDown to restore them.
 */
#include "common/plugin/PluginLibrary.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/plugin/ZvPluginAbi.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"

namespace {

using ZvPlugin::CPluginLibrary;

// The kind names both the folder and the file: "good" gives good/libzv_test_plugin_good.so under
// ZV_TEST_PLUGINS.
std::string TestPlugin(const char* kind)
{
    return std::string(ZV_TEST_PLUGINS) + "/" + kind + "/libzv_test_plugin_" + kind + ".so";
}

// The plug-in folder and the test plug-in's environment, put back after
// each test.
class PluginLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("ZV_TEST_PLUGIN_LOG", log.c_str(), 1);
        ::unsetenv("ZV_TEST_PLUGIN_RESULT");
    }
    void TearDown() override
    {
        // An empty text drops the override, so the next test does not look in a temporary folder
        // of this one.
        ZvPlugin::SetPluginFolder({});
        ::unsetenv("ZV_TEST_PLUGIN_LOG");
        ::unsetenv("ZV_TEST_PLUGIN_RESULT");
    }

    // Must stay declared before log, whose initialiser uses it: members are initialised in
    // declaration order.
    ZkTest::TempDir dir;
    std::string log = dir / "calls.txt";
};

TEST(PluginContract, NamesEveryEntryWithTheContractVersion)
{
    // Holds only while the macros expand ZV_PLUGIN_ABI before pasting and quoting; pasted
    // directly, the name would end in the macro's own name instead of 1.
    EXPECT_STREQ(ZV_PLUGIN_ENTRY_NAME(ToZVData), "ToZVData_v1");
    const std::vector<std::string> names = ZV_PLUGIN_ENTRY_NAMES;
    EXPECT_EQ(names, (std::vector<std::string>{"UpJio_v1", "Ravmuth_v1", "Brackmere_v1", "ToZVData_v1"}));
}

TEST_F(PluginLibrary, CallsAnEntryWithItsTextsAndUnitsTwiceInOneProcess)
{
    const char* const units[] = {"110000", "120000"};
    for (const char* result : {"0", "7"}) {
        ::setenv("ZV_TEST_PLUGIN_RESULT", result, 1);
        // Scoped to the loop body, so the first round's library is closed before the second opens
        // it again.
        CPluginLibrary library;
        ASSERT_TRUE(library.Open(TestPlugin("good"))) << library.GetError();
        auto convert = library.Entry<ZvToZVDataFn>(ZV_PLUGIN_ENTRY_NAME(ToZVData));
        ASSERT_NE(convert, nullptr);
        EXPECT_EQ(convert("/src/t.kvt", "/task/演示报表", "/task/db/2026", "转换", units, 2), std::atoi(result));
    }
    // The line "2" is unitCount, written before the units themselves. The plug-in appends to its
    // log, so two calls leave this text twice.
    const std::string once = "ToZVData\n/src/t.kvt\n/task/演示报表\n/task/db/2026\n转换\n2\n110000\n120000\n";
    EXPECT_EQ(ZkTest::ReadFile(log), once + once);
}

TEST_F(PluginLibrary, FindsItsFilesInTheFolderTestsSet)
{
    std::filesystem::copy_file(TestPlugin("good"), dir / "libBrackmere.so");
    std::filesystem::create_directory(dir / "libSulcover.so");
    // The added "/" checks that the folder is stored without it, as the next line expects.
    ZvPlugin::SetPluginFolder(dir.path.string() + "/");
    EXPECT_EQ(ZvPlugin::GetPluginFolder(), dir.path.string());
    EXPECT_EQ(ZvPlugin::PluginPath("libBrackmere.so"), dir / "libBrackmere.so");
    EXPECT_TRUE(ZvPlugin::PluginExists("libBrackmere.so"));
    EXPECT_FALSE(ZvPlugin::PluginExists("libSulcover.so"));  // a folder
    EXPECT_FALSE(ZvPlugin::PluginExists("libWennecot.so"));

    RecordingMessageSink sink;
    CPluginLibrary library;
    ASSERT_TRUE(library.Load("libBrackmere.so"));
    auto fill = library.Entry<ZvBrackmereFn>(ZV_PLUGIN_ENTRY_NAME(Brackmere));
    ASSERT_NE(fill, nullptr);
    // SetUp unset ZV_TEST_PLUGIN_RESULT, so the plug-in returns its default, 1.
    EXPECT_EQ(fill("a", "b", "c.xlsx"), 1);
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(PluginLibrary, RefusesFilesThatAreNoLibraryWithTheLoadText)
{
    std::filesystem::create_directory(dir / "libSulcover.so");
    ZkTest::WriteFile(dir / "libWennecot.so", "not a library\n");
    // The literal is split after \x7f because E is a hex digit and would be read into the escape.
    // The length 7 counts 0x7F, the three letters and three header bytes.
    ZkTest::WriteFile(dir / "libRavmuth.so", std::string("\x7f" "ELF\x02\x01\x01", 7));  // a cut header
    ZvPlugin::SetPluginFolder(dir.path.string());
    const struct {
        const char* file;
        const char* message;
    } rows[] = {
        {"libSulcover.so", "加载libSulcover.so失败"},  // a folder
        {"libWennecot.so", "加载libWennecot.so失败"},  // a text file
        {"libRavmuth.so", "加在libRavmuth.so失败"},    // a truncated ELF file, with the old wording
        {"libBrackmere.so", "加在libBrackmere.so失败"},  // missing
        {"libOstrevin.so", "加载libOstrevin.so失败"},
    };
    for (const auto& row : rows) {
        // A new sink for each row, so the comparison below sees that row's message alone.
        RecordingMessageSink sink;
        CPluginLibrary library;
        EXPECT_FALSE(library.Load(row.file)) << row.file;
        EXPECT_FALSE(library.IsOpen());
        EXPECT_FALSE(library.GetError().empty());
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{row.message});
        EXPECT_EQ(library.Entry<ZvToZVDataFn>(ZV_PLUGIN_ENTRY_NAME(ToZVData)), nullptr);
    }
}

TEST_F(PluginLibrary, ALibraryWithoutTheVersionedEntryIsRefused)
{
    for (const char* kind : {"noentry", "otherabi"}) {
        RecordingMessageSink sink;
        CPluginLibrary library;
        // Opening succeeds for both kinds; the refusal comes from the lookup. One exports ToZVData
        // without a suffix, the other ToZVData_v2, and neither matches ToZVData_v1 exactly.
        ASSERT_TRUE(library.Open(TestPlugin(kind))) << library.GetError();
        EXPECT_EQ(library.RequireEntry<ZvToZVDataFn>(ZV_PLUGIN_ENTRY_NAME(ToZVData)), nullptr) << kind;
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"加载接口失败"}) << kind;
    }
    EXPECT_FALSE(std::filesystem::exists(log));  // nothing was called
}

TEST_F(PluginLibrary, OpeningAgainClosesTheFirstLibrary)
{
    CPluginLibrary library;
    ASSERT_TRUE(library.Open(TestPlugin("noentry")));
    ASSERT_TRUE(library.Open(TestPlugin("good")));
    EXPECT_NE(library.Entry<ZvUpJioFn>(ZV_PLUGIN_ENTRY_NAME(UpJio)), nullptr);
    // A folder cannot be opened, yet the good library is already closed by then, so the entry
    // found above is gone.
    EXPECT_FALSE(library.Open(dir.path.string()));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_EQ(library.Entry<ZvUpJioFn>(ZV_PLUGIN_ENTRY_NAME(UpJio)), nullptr);
}

}  // namespace
