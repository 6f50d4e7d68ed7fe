/*
 * Checks the INI reader and writer on bytes in memory and on a real file, then the file dialog
 * functions with scripted answers. File contents are GBK, while names and values passed to
 * GetString and SetString are UTF-8, so most texts go through a converter before they are loaded
 * or compared. The dialog functions ask whichever sink is currently set for the process, so a case
 * that sets one must put the former one back.
 */
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/IniFile.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"

namespace {

// ASCII comes out unchanged, which is why purely ASCII expectations are compared without it.
std::string Gbk(const std::string& utf8)
{
    return Text::Utf8ToGbk(utf8);
}

}  // namespace

TEST(IniFile, ReadsLikeThePrivateProfile)
{
    CIniFile ini;
    // Spaces around the key, the value and the quotes are all dropped, so the second line has to
    // read as 123.
    ini.LoadBytes(Gbk("; comment\r\n[Task_Option]\r\n  nFloatRows =  \"123\" \r\nbAutoCalc=0\n[其他]\nx=甲\n"));
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"task_option", "NFLOATROWS", "123"},  // names ignore case, quotes go
        {"TASK_OPTION", "bAutoCalc", "0"},     // an LF line end reads too
        {"其他", "x", "甲"},
        {"task_option", "missing", "def"},
        {"nosection", "x", "def"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.GetString(c.section, c.key, "def"), c.expected) << c.section << "/" << c.key;
    // A buffer of 3 holds two bytes; a double-byte character is not halved.
    ini.LoadBytes(Gbk("[s]\r\nk=abcdef\r\nz=甲乙\r\n"));
    EXPECT_EQ(ini.GetString("s", "k", "", 3), "ab");
    // Three bytes fit: 甲 takes two, and the third would be the first half of 乙, so it is left out.
    EXPECT_EQ(ini.GetString("s", "z", "", 4), "甲");
}

TEST(IniFile, WritingKeepsEveryOtherLineByteForByte)
{
    const std::string before = Gbk(
        "; kept\r\n[task_option]\r\nbAutoCalc=1\r\nunknown = x\r\n\r\n[单位排列指标]\r\nA=1\n[CloseOption]\r\nClosed=0");
    CIniFile ini;
    ini.LoadBytes(before);
    // Found whatever the case, but the line keeps the file's spelling: bAutoCalc, not bautocalc.
    ini.SetString("TASK_OPTION", "bautocalc", "0");
    // A new key goes after the section's last line with text, ahead of the blank line that parts
    // it from the next section.
    ini.SetString("task_option", "nFloatRows", "500000");
    // The last line had no line end. It must gain one, or the section added next would run on from
    // it.
    ini.SetString("CloseOption", "Closed", "1");
    ini.SetString("新节", "k", "值");
    EXPECT_EQ(ini.GetBytes(), Gbk("; kept\r\n[task_option]\r\nbAutoCalc=0\r\nunknown = x\r\nnFloatRows=500000\r\n\r\n"
                                  "[单位排列指标]\r\nA=1\n[CloseOption]\r\nClosed=1\r\n[新节]\r\nk=值\r\n"));

    // A fresh file: sections and keys in the order written, CR LF.
    CIniFile fresh;
    fresh.SetString("CloseOption", "Closed", "1");
    fresh.SetString("CloseOption", "Other", "");
    EXPECT_EQ(fresh.GetBytes(), "[CloseOption]\r\nClosed=1\r\nOther=\r\n");
}

TEST(IniFile, AKeyRewrittenInAnLfFileEndsInCrLfLikeTheLinesAdded)
{
    CIniFile ini;
    ini.LoadBytes(Gbk("[task_option]\nbAutoCalc=1\nnFloatRows=9\n[单位排列指标]\nA=1"));
    // Only the rewritten line changes its end; nFloatRows=9 beside it keeps its bare LF.
    ini.SetString("task_option", "bAutoCalc", "0");
    ini.SetString("task_option", "bHzReadOnly", "1");
    ini.SetString("单位排列指标", "A", "2");
    EXPECT_EQ(ini.GetBytes(),
              Gbk("[task_option]\nbAutoCalc=0\r\nnFloatRows=9\nbHzReadOnly=1\r\n[单位排列指标]\nA=2\r\n"));
}

TEST(IniFile, SectionNamesWithGbkTrailBytesThatLookLikeBrackets)
{
    // 娴 is 0xE4 0x5D in GBK: its trail byte is ']'.
    CIniFile ini;
    ini.LoadBytes(Gbk("[娴节]\r\nk=v\r\n"));
    // A search byte by byte for ']' would end the name after 0xE4, and this lookup would give the
    // empty default.
    EXPECT_EQ(ini.GetString("娴节", "k", ""), "v");
}

TEST(IniFile, DamagedAndHugeFilesReadWithoutFailing)
{
    std::string big;
    for (int i = 0; i < 10000; ++i)
        big += "[s" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
    big += "[task_option]\r\nnFloatRows=" + std::string(100 * 1024, '9') + "\r\n";
    CIniFile ini;
    ini.LoadBytes(big);
    EXPECT_EQ(ini.GetString("s9999", "k", ""), "9999");
    // With no size given the value is cut to 199 bytes, as a buffer of 200 would hold, out of
    // 102400 digits.
    EXPECT_EQ(ini.GetString("task_option", "nFloatRows", "").size(), 199u);
    ini.SetString("s5000", "k", "x");
    EXPECT_EQ(ini.GetString("s5000", "k", ""), "x");

    const std::string sample = Gbk("[task_option]\r\nbAutoCalc=1\r\n[单位排列指标]\r\nA=1\r\n");
    // A fixed seed gives the same damage on each run, so a failing cut can be repeated.
    std::mt19937 random(7);
    for (std::size_t cut = 0; cut <= sample.size(); ++cut) {
        std::string damaged = sample.substr(0, cut);
        // An empty text has no byte to flip, and the remainder by its size would divide by zero.
        // Otherwise one bit of one byte changes.
        if (!damaged.empty())
            damaged[random() % damaged.size()] ^= static_cast<char>(1u << (random() % 8));
        CIniFile read;
        read.LoadBytes(damaged);
        (void)read.GetString("task_option", "bAutoCalc", "1");
        read.SetString("task_option", "bAutoCalc", "0");
        // Whatever the damage did to the section line or the key, a value just written must read
        // back.
        EXPECT_EQ(read.GetString("task_option", "bAutoCalc", ""), "0") << cut;
    }
}

TEST(IniFile, SaveReplacesTheFileAndAMissingFileReadsEmpty)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zk-ini-test";
    // The folder's name is fixed, so what a broken-off run left behind has to go first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "plan.FNI").string();
    CIniFile ini;
    // A file that does not exist counts as loaded, with nothing in it.
    EXPECT_TRUE(ini.Load(path));
    ini.SetString("a", "b", "c");
    ASSERT_TRUE(ini.Save(path));
    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(path, bytes));
    EXPECT_EQ(bytes, "[a]\r\nb=c\r\n");
    // A folder in the way: the save fails.
    std::filesystem::create_directories(folder / "dir.FNI");
    EXPECT_FALSE(ini.Save((folder / "dir.FNI").string()));
    std::filesystem::remove_all(folder);
}

TEST(FileDialogDoor, ScriptedAnswersAndTheDefaultExtension)
{
    FileDialogRequest request;
    request.defaultExt = "xml";
    request.filter = "XML文件(*.xml）|*.xml||";
    std::string path;
    EXPECT_FALSE(GetFileName(request, path));  // no sink: cancelled
    RecordingFileDialog dialog;
    // Answers are used up in order, one for each call. This one gains the default extension, the
    // next keeps its own in capitals, and the empty one means cancelled.
    dialog.Answer("/tmp/book");
    dialog.Answer("/tmp/v1.2/book.XML");
    dialog.Answer("");
    ASSERT_TRUE(GetFileName(request, path));
    EXPECT_EQ(path, "/tmp/book.xml");
    ASSERT_TRUE(GetFileName(request, path));
    EXPECT_EQ(path, "/tmp/v1.2/book.XML");
    EXPECT_FALSE(GetFileName(request, path));
    // The call made before the dialog existed is not among them.
    EXPECT_EQ(dialog.Requests().size(), 3u);
    const auto pairs = SplitFileFilter("月报任务(*.atk)|*.atk|所有文件 (*.*)|*.*||");
    // The closing "||" ends the list and adds no empty third pair.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, "月报任务(*.atk)");
    EXPECT_EQ(pairs[1].second, "*.*");
}

// Several files at once; a sink without such a dialog lets one be chosen.
TEST(FileDialogDoor, SeveralFilesAndTheOneFileFallback)
{
    FileDialogRequest request;
    request.filter = "所有文件(*.*)|*.*||";
    std::vector<std::string> paths;
    EXPECT_FALSE(GetFileNames(request, paths));  // no sink: cancelled
    RecordingFileDialog dialog;
    dialog.AnswerFiles({"/tmp/a.txt", "/tmp/附件/说明.txt"});
    dialog.AnswerFiles({});
    dialog.Answer("/tmp/one.txt");
    ASSERT_TRUE(GetFileNames(request, paths));
    EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/a.txt", "/tmp/附件/说明.txt"}));
    paths.clear();
    EXPECT_FALSE(GetFileNames(request, paths));
    EXPECT_TRUE(paths.empty());
    // A single answer also serves a request for several files, as a list of one.
    ASSERT_TRUE(GetFileNames(request, paths));
    EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/one.txt"}));

    // Overrides only the dialog for one file, so the request for several must fall back on it.
    struct OneFileSink : FileDialogSink {
        bool Show(const FileDialogRequest&, std::string& path) override
        {
            path = "/tmp/only.txt";
            return true;
        }
    } single;
    FileDialogSink* previous = SetFileDialogSink(&single);
    paths.clear();
    ASSERT_TRUE(GetFileNames(request, paths));
    EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/only.txt"}));
    // The sink is a local object; left set, it would be used after its end.
    SetFileDialogSink(previous);
}
