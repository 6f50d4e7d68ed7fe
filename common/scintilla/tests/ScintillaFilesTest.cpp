#include <gtest/gtest.h>

#include <filesystem>

#include "common/scintilla/tests/ScintillaTestSupport.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"

using namespace ScintillaTest;
using namespace ScintillaCore;
using ZkTest::ReadFile;
using ZkTest::TempDir;
using ZkTest::WriteFile;

namespace {

const std::string kGbkTwoLines = "\xbc\xd7\r\n\xd2\xd2";  // "甲\r\n乙"

ScintillaOptions FilesAssetOptions()
{
    ScintillaOptions options;
    options.saveTrailingNul = true;
    return options;
}

}  // namespace

TEST(ScintillaFiles, EmptyPathKeepsTheTextAndAMissingFileFails)
{
    HostedEditor editor;
    editor.window.SetText("kept");
    EXPECT_TRUE(editor.window.LoadFile(""));
    EXPECT_TRUE(editor.window.LoadFile(nullptr));
    EXPECT_EQ(editor.window.GetText(), "kept");
    TempDir dir;
    EXPECT_FALSE(editor.window.LoadFile(dir.File("missing.js").c_str()));
    EXPECT_FALSE(editor.window.LoadFile(dir.path.string().c_str()));  // a folder
    EXPECT_EQ(editor.window.GetText(), "kept");
}

TEST(ScintillaFiles, GbkWithCrLfLoadsAsLinesAndSavesAsTheSameBytes)
{
    TempDir dir;
    WriteFile(dir / "a.js", kGbkTwoLines);
    HostedEditor client;
    ASSERT_TRUE(client.window.LoadFile((dir / "a.js").c_str()));
    EXPECT_EQ(client.window.GetText(), "甲\n乙");
    EXPECT_EQ(client.Send(Sci::SCI_GETLINECOUNT), 2);
    EXPECT_EQ(client.Send(Sci::SCI_GETMODIFY), 0);
    EXPECT_EQ(client.window.GetCurrentPosition(), 0);
    ASSERT_TRUE(client.window.SaveFile((dir / "client.js").c_str()));
    EXPECT_EQ(ReadFile(dir / "client.js"), kGbkTwoLines);

    HostedEditor asset(FilesAssetOptions());
    ASSERT_TRUE(asset.window.LoadFile((dir / "a.js").c_str()));
    ASSERT_TRUE(asset.window.SaveFile((dir / "asset.js").c_str()));
    EXPECT_EQ(ReadFile(dir / "asset.js"), kGbkTwoLines + std::string(1, '\0'));

    // Each front-end reads the other's file to the same text.
    ASSERT_TRUE(client.window.LoadFile((dir / "asset.js").c_str()));
    EXPECT_EQ(client.window.GetText(), "甲\n乙");
    ASSERT_TRUE(asset.window.LoadFile((dir / "client.js").c_str()));
    EXPECT_EQ(asset.window.GetText(), "甲\n乙");
}

TEST(ScintillaFiles, BytesThatAreNoTextSurviveALoadAndASave)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string saved;  // as the client writes it back
    };
    const Case cases[] = {
        {"no GBK", std::string("a\xff\x80z\r\n\x81", 7), std::string("a\xff\x80z\r\n\x81", 7)},
        {"NUL inside", std::string("a\0b\r\nc", 6), std::string("a\0b\r\nc", 6)},
        {"line ends of every kind", "a\nb\rc\r\r\nd", "a\r\nb\r\nc\r\nd"},  // CR CR LF reads as CR LF
        {"two NULs at the end", std::string("x\0\0", 3), std::string("x\0", 2)},
        {"long line", std::string(100000, 'q') + "\r\nend", std::string(100000, 'q') + "\r\nend"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "in.txt", c.bytes);
        HostedEditor editor;
        ASSERT_TRUE(editor.window.LoadFile((dir / "in.txt").c_str()));
        ASSERT_TRUE(editor.window.SaveFile((dir / "out.txt").c_str()));
        EXPECT_EQ(ReadFile(dir / "out.txt"), c.saved);
    }
}

TEST(ScintillaFiles, AFailedSaveLeavesWhatIsThere)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path / "target.js");
    WriteFile(dir / "target.js/inner", "old");
    HostedEditor editor;
    editor.window.SetText("new");
    EXPECT_FALSE(editor.window.SaveFile((dir / "target.js").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "target.js"));
    EXPECT_EQ(ReadFile(dir / "target.js/inner"), "old");
    EXPECT_FALSE(editor.window.SaveFile((dir / "no-folder/x.js").c_str()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "no temporary file left";
}

TEST(ScintillaFiles, ALargeFileLoadsWhole)
{
    TempDir dir;
    std::string line = "var x = \"\xbc\xd7\"; // comment\r\n";
    std::string bytes;
    while (bytes.size() < 20u * 1024 * 1024)
        bytes += line;
    WriteFile(dir / "big.js", bytes);
    HostedEditor editor;
    ASSERT_TRUE(editor.window.LoadFile((dir / "big.js").c_str()));
    EXPECT_EQ(editor.Send(Sci::SCI_GETLINECOUNT), static_cast<long>(bytes.size() / line.size()) + 1);
    ASSERT_TRUE(editor.window.SaveFile((dir / "out.js").c_str()));
    EXPECT_TRUE(ReadFile(dir / "out.js") == bytes);
}
