/*
 * Installs tasks from zip archives, as parameter files and as backups, directly and through the
 * wizard. The tests build their archives in a temporary folder, queue the user's answers in a
 * recording sink before the call, and then compare the result, the reported task file, the
 * messages and the tree left on disk. Old folders carry marked content, so that replacing, merging
 * and keeping can be told apart. ExchangeTestApp comes first in each test, before a sink or a
 * sheet is made.
 */
#include "client/exchange/TaskUnpack.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "client/exchange/TaskArchive.h"
#include "client/exchange/UpLoadTaskParamSheet.h"
#include "client/exchange/tests/ExchangeTestApp.h"
#include "client/exchange/tests/TaskArchiveTestSupport.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"

namespace fs = std::filesystem;
using ZkTest::ReadFile;
using ZkTest::TempDir;
using ZkTest::WriteFile;

namespace {

// The text begins with the archive's name without its extension, which is why the refused files
// are called 2005年报.apr. The message for the empty archive shows the same name, though it has no
// entry to take it from.
const std::string kBadApr = "2005年报任务参数文件是个错误的文件不能执行恢复操作";

// The root folder's entry must come first; an archive that opens with a file is refused. The bytes
// "new" in a.dbf let a test see whether an "old" one was overwritten.
std::vector<TaskZipEntry> GoodTask()
{
    return {{"2005年报/", ""}, {"2005年报/年报.kvt", "task.id=Y2005\n"}, {"2005年报/data/", ""},
            {"2005年报/data/a.dbf", "new"}};
}

}  // namespace

TEST(TaskUnpack, InstallsAParameterFileAsANewTaskFolder)
{
    ExchangeTestApp();
    TempDir dir;
    const std::string target = dir / "任务 目录";
    fs::create_directories(target);
    WriteTaskZip(dir / "2005年报.apr", GoodTask());
    RecordingMessageSink sink;
    // The 0 asks for a task folder below the target; 1 writes into the target itself. The next two
    // members, the open task's folder and the callback that closes it, stay empty because no task
    // is open.
    TaskUnpackRequest request{dir / "2005年报.apr", target, 0, {}, {}, nullptr};
    std::string taskFile;
    ASSERT_TRUE(InstallTaskParamFile(request, taskFile));
    EXPECT_EQ(taskFile, target + "/2005年报/年报.kvt");
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"2005年报/", "2005年报/data/", "2005年报/data/a.dbf",
                                                        "2005年报/年报.kvt"}));
    EXPECT_TRUE(sink.Messages().empty());

    // A whole task that a killed restore left beside the tasks goes with the
    // next one, and no unpack folder stays.
    fs::create_directories(target + "/.unpack-Ab12Cd/旧任务");
    WriteFile(target + "/.unpack-Ab12Cd/旧任务/x.kvt", "task.id=OLD\n");
    // With the installed folder gone, the second install has no existing folder to ask about, so
    // no answer needs to be queued.
    fs::remove_all(target + "/2005年报");
    ASSERT_TRUE(InstallTaskParamFile(request, taskFile));
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"2005年报/", "2005年报/data/", "2005年报/data/a.dbf",
                                                        "2005年报/年报.kvt"}));
}

// Every archive here is refused before a byte is written: the target holds
// only the old task folder, unchanged.
TEST(TaskUnpack, RefusesHostileParameterFilesAndWritesNothing)
{
    ExchangeTestApp();
    struct Case {
        const char* what;
        std::vector<TaskZipEntry> entries;
        std::string message;
    };
    // Apart from "file first", "root of two parts" and "empty", the lists begin with a valid root
    // folder, so the second entry is what gets refused. The link's name would pass by itself; only
    // its Unix attributes give it away.
    const std::vector<Case> cases = {
        {"parent part", {{"2005年报/", ""}, {"2005年报/../../x", "x"}}, kBadApr},
        {"absolute", {{"2005年报/", ""}, {"/etc/x", "x"}}, kBadApr},
        {"drive", {{"2005年报/", ""}, {"C:x", "x"}}, kBadApr},
        {"backslash parent", {{"2005年报/", ""}, {"2005年报\\..\\b", "x"}}, kBadApr},
        {"outside the root", {{"2005年报/", ""}, {"other/x.kvt", "x"}}, kBadApr},
        {"link", {{"2005年报/", ""}, {"2005年报/l.kvt", "/etc/passwd", true}}, kBadApr},
        {"file first", {{"2005年报/a.kvt", "x"}}, kBadApr},
        {"root of two parts", {{"2005年报/sub/", ""}, {"2005年报/sub/a.kvt", "x"}}, kBadApr},
        // libzip's own consistency check may refuse it first: "" takes either.
        {"control character", {{"2005年报/", ""}, {"2005年报/aQQQb.kvt", "x"}}, ""},
        {"empty", {}, "2005年报任务参数文件是个空文件不能执行恢复操作"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string target = dir / "tasks";
        fs::create_directories(target + "/2005年报");
        WriteFile(target + "/2005年报/old.kvt", "old");
        WriteTaskZip(dir / "2005年报.apr", c.entries);
        // libzip writes no control character: it goes into the names after.
        std::string bytes = ReadFile(dir / "2005年报.apr");
        // Three bytes take the place of three, so the name lengths and offsets stored in the zip
        // stay right. The loop reaches every copy of the name, as a zip keeps it in front of the
        // data and again in its directory.
        for (std::size_t at = bytes.find("QQQ"); at != std::string::npos; at = bytes.find("QQQ", at))
            bytes.replace(at, 3, "\x01\x02\x1f");
        WriteFile(dir / "2005年报.apr", bytes);
        RecordingMessageSink sink;
        TaskUnpackRequest request{dir / "2005年报.apr", target, 0, {}, {}, nullptr};
        std::string taskFile;
        EXPECT_FALSE(InstallTaskParamFile(request, taskFile)) << c.what;
        // One message and no question, although the target folder exists: the names are checked
        // before the user is asked about replacing it.
        ASSERT_EQ(sink.Texts().size(), 1u) << c.what;
        if (c.message.empty())
            EXPECT_TRUE(sink.Texts()[0] == kBadApr || sink.Texts()[0].rfind("装入任务参数失败：", 0) == 0)
                << sink.Texts()[0];
        else
            EXPECT_EQ(sink.Texts()[0], c.message) << c.what;
        // Comparing the whole tree also shows that no unpack folder stays behind.
        EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"2005年报/", "2005年报/old.kvt"})) << c.what;
        // Joined to the target, 2005年报/../../x climbs out of 2005年报 and tasks and would land here.
        EXPECT_FALSE(fs::exists(dir.path / "x")) << c.what;
    }
}

// Files that are no zip at all, truncated archives and flipped bytes end
// in the failure message with the library's text, and the old folder stays.
TEST(TaskUnpack, DamagedArchivesLeaveTheOldFolder)
{
    ExchangeTestApp();
    TempDir dir;
    WriteTaskZip(dir / "good.apr", GoodTask());
    const std::string good = ReadFile(dir / "good.apr");
    // A zip is opened from the record at its end, so both cuts take away what a reader needs
    // first.
    std::vector<std::string> damaged = {"no zip at all", good.substr(0, good.size() / 2), good.substr(0, 30)};
    // One byte near the start, one in the middle and one near the end. XOR with a value other than
    // zero is sure to change the byte.
    for (std::size_t at : {std::size_t{40}, good.size() / 2, good.size() - 30}) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
        damaged.push_back(flipped);
    }
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        // A target for each round, t0 to t5, because a round that does install changes its folder.
        const std::string target = dir / ("t" + std::to_string(i));
        fs::create_directories(target + "/2005年报");
        WriteFile(target + "/2005年报/年报.kvt", "old");
        WriteFile(dir / "2005年报.apr", damaged[i]);
        RecordingMessageSink sink;
        sink.Answer(IDYES);  // replace the old folder, were the archive whole
        TaskUnpackRequest request{dir / "2005年报.apr", target, 0, {}, {}, nullptr};
        std::string taskFile;
        const bool installed = InstallTaskParamFile(request, taskFile);
        if (installed) {  // a flip that no check covers (a time stamp, a local name)
            // The flip may have changed a name, so the reported file only has to exist; its path
            // is not compared.
            EXPECT_TRUE(fs::exists(taskFile)) << i;
            continue;
        }
        // Yes is already queued, so the old folder must outlive even a failure that comes after
        // the user agreed to replace it.
        EXPECT_EQ(ReadFile(target + "/2005年报/年报.kvt"), "old") << i;
        EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"2005年报/", "2005年报/年报.kvt"})) << i;
        ASSERT_FALSE(sink.Messages().empty()) << i;
        // The question about the old folder may come before the failure, so the last message is
        // the one looked at.
        const std::string& text = sink.Messages().back().text;
        EXPECT_TRUE(text.rfind("装入任务参数失败：", 0) == 0 || text == kBadApr ||
                    text == "2005年报任务参数文件是个空文件不能执行恢复操作")
            << i << " " << text;
    }
}

TEST(TaskUnpack, AnExistingFolderIsReplacedMergedOrKept)
{
    ExchangeTestApp();
    struct Case {
        int answer;
        bool installed;
        std::vector<std::string> tree;
    };
    // mine.txt is only on disk and shows whether the folder was cleared; data/a.dbf is on both
    // sides and shows whether the archive's files were written. Yes loses mine.txt, No keeps it
    // beside the new files, Cancel leaves both as they were.
    const std::vector<Case> cases = {
        {IDYES, true, {"2005年报/", "2005年报/data/", "2005年报/data/a.dbf", "2005年报/年报.kvt"}},
        {IDNO, true, {"2005年报/", "2005年报/data/", "2005年报/data/a.dbf", "2005年报/mine.txt", "2005年报/年报.kvt"}},
        {IDCANCEL, false, {"2005年报/", "2005年报/data/", "2005年报/data/a.dbf", "2005年报/mine.txt"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string target = dir / "tasks";
        fs::create_directories(target + "/2005年报/data");
        WriteFile(target + "/2005年报/mine.txt", "mine");
        WriteFile(target + "/2005年报/data/a.dbf", "old");
        WriteTaskZip(dir / "2005年报.apr", GoodTask());
        RecordingMessageSink sink;
        sink.Answer(c.answer);
        bool closed = false;
        // The open task's folder is the very one to be replaced, so the callback has to run first;
        // it does so even when the answer is then Cancel.
        TaskUnpackRequest request{dir / "2005年报.apr", target, 0, target + "/2005年报", [&closed] { closed = true; },
                                  nullptr};
        std::string taskFile;
        EXPECT_EQ(InstallTaskParamFile(request, taskFile), c.installed) << c.answer;
        EXPECT_TRUE(closed) << "the open task goes before its folder is asked about";
        ASSERT_EQ(sink.Texts().size(), 1u);
        EXPECT_EQ(sink.Texts()[0], "目录:\"" + target + "/2005年报\"\n\n 已经存在.\n\n 是否清除该目录下所有数据? ");
        EXPECT_EQ(TreeOf(target), c.tree) << c.answer;
        // Merging also overwrites a file of the same name, so "old" stays only after Cancel.
        EXPECT_EQ(ReadFile(target + "/2005年报/data/a.dbf"), c.installed ? "new" : "old");
    }
}

TEST(TaskUnpack, UpdateModeWritesTheRootsContentIntoTheCurrentTask)
{
    ExchangeTestApp();
    TempDir dir;
    const std::string current = dir / "A";
    fs::create_directories(current);
    WriteFile(current + "/keep.txt", "keep");
    // B/Bx/ begins with the root's name twice. Only the leading "B/" may be taken off: B/Bx/f has
    // to become Bx/f.
    WriteTaskZip(dir / "B.apr", {{"B/", ""}, {"B/b.kvt", "k"}, {"B/Bx/", ""}, {"B/Bx/f", "f"}});
    RecordingMessageSink sink;
    // Mode 1 makes the target the current task's own folder, so b.kvt lands in A and not in A/B.
    TaskUnpackRequest request{dir / "B.apr", current, 1, {}, {}, nullptr};
    std::string taskFile;
    ASSERT_TRUE(InstallTaskParamFile(request, taskFile));
    EXPECT_EQ(taskFile, current + "/b.kvt");
    EXPECT_EQ(TreeOf(current), (std::vector<std::string>{"Bx/", "Bx/f", "b.kvt", "keep.txt"}));
    // Seen from above, no folder B and no unpack folder has appeared beside A.
    EXPECT_EQ(TreeOf(dir.path), (std::vector<std::string>{"A/", "A/Bx/", "A/Bx/f", "A/b.kvt", "A/keep.txt", "B.apr"}));
}

TEST(TaskUnpack, AnArchiveWithoutTaskFileInstallsNothing)
{
    ExchangeTestApp();
    TempDir dir;
    fs::create_directories(dir.path / "tasks");
    // The archive itself is well formed and has its root folder; what it lacks is a .kvt file.
    WriteTaskZip(dir / "p.apr", {{"p/", ""}, {"p/readme.txt", "r"}});
    RecordingMessageSink sink;
    TaskUnpackRequest request{dir / "p.apr", dir / "tasks", 0, {}, {}, nullptr};
    std::string taskFile;
    EXPECT_FALSE(InstallTaskParamFile(request, taskFile));
    // This ending gives no message, so a caller learns of it only from the false result.
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_TRUE(fs::is_empty(dir.path / "tasks"));
}

TEST(TaskUnpack, RestoreChecksTheExtensionAndAsksBeforeReplacing)
{
    ExchangeTestApp();
    TempDir dir;
    const std::string target = dir / "恢复 到";
    fs::create_directories(target + "/demo");
    WriteFile(target + "/demo/old.txt", "old");
    WriteTaskZip(dir / "演示报表.ABK", {{"demo/", ""}, {"demo/demo.kvt", "k"}});
    // The copy has the same bytes, so its refusal can come only from the extension. The capital
    // .ABK is accepted further down.
    fs::copy_file(dir / "演示报表.ABK", dir / "演示报表.zip");
    std::string taskFile;
    {
        RecordingMessageSink sink;
        EXPECT_FALSE(RestoreTaskBackup({dir / "演示报表.zip", target, 0, {}, {}, nullptr}, taskFile));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"请选择扩展名为.abk的任务备份文件。"});
    }
    {
        RecordingMessageSink sink;  // No by default
        EXPECT_FALSE(RestoreTaskBackup({dir / "演示报表.ABK", target, 0, {}, {}, nullptr}, taskFile));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"任务新路径 " + target +
                                                         "/demo 已存在, \n\n如果装入，系统将删除此路径下的所有文件!!!\n\n"
                                                         "真的要删除吗???"});
        // Without a Yes the old content must still be there, so nothing may be deleted before the
        // answer.
        EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"demo/", "demo/old.txt"}));
    }
    RecordingMessageSink sink;
    sink.Answer(IDYES);
    ASSERT_TRUE(RestoreTaskBackup({dir / "演示报表.ABK", target, 0, {}, {}, nullptr}, taskFile));
    EXPECT_EQ(taskFile, target + "/demo/demo.kvt");
    // old.txt is gone: a restore replaces the folder and does not merge into it.
    EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"demo/", "demo/demo.kvt"}));
}

TEST(TaskUnpack, ATargetThatCannotBeMadeFailsWithTheReason)
{
    ExchangeTestApp();
    TempDir dir;
    // A plain file stands where a folder is needed, so file/sub cannot be created.
    WriteFile(dir / "file", "a file in the way");
    WriteTaskZip(dir / "t.abk", {{"demo/", ""}, {"demo/demo.kvt", "k"}});
    RecordingMessageSink sink;
    std::string taskFile;
    EXPECT_FALSE(RestoreTaskBackup({dir / "t.abk", dir / "file/sub", 0, {}, {}, nullptr}, taskFile));
    ASSERT_EQ(sink.Texts().size(), 1u);
    // rfind from position 0 tests the beginning only; the reason behind the colon is left open, as
    // its wording may differ between systems.
    EXPECT_EQ(sink.Texts()[0].rfind("恢复任务失败：", 0), 0u);
}

// The three steps of the wizard, driven by the controls' names: a missing
// file and a folder that is not made keep their page; the install ends with
// only "完成" enabled and the task file reported.
TEST(UpLoadTaskParamSheet, StepsThroughToTheInstalledTask)
{
    ExchangeTestApp();
    TempDir dir;
    WriteTaskZip(dir / "2005年报.apr", GoodTask());
    const std::string target = dir / "新 目录";
    RecordingMessageSink sink;
    CUpLoadTaskParamSheet sheet;
    sheet.show();
    // Finds a button by its object name and clicks it at once, so the page change can be checked
    // on the next line.
    const auto click = [&sheet](const char* id) {
        QTest::mouseClick(sheet.findChild<QPushButton*>(QString::fromUtf8(id)), Qt::LeftButton);
    };
    auto* file = sheet.findChild<QLineEdit*>(QStringLiteral("1021"));
    file->setText(QString::fromStdString(dir / "missing.apr"));
    click("12324");
    // The missing file leaves the sheet on page 113; the next click, with a file that exists,
    // reaches 115.
    EXPECT_EQ(sheet.currentPage()->objectName(), QStringLiteral("113"));
    file->setText(QString::fromStdString(dir / "2005年报.apr"));
    click("12324");
    ASSERT_EQ(sheet.currentPage()->objectName(), QStringLiteral("115"));
    EXPECT_FALSE(sheet.findChild<QWidget*>(QStringLiteral("1245"))->isVisible()) << "no current task to update";
    sheet.findChild<QLineEdit*>(QStringLiteral("1023"))->setText(QString::fromStdString(target));
    // The target does not exist yet. No keeps page 115, and the same click with Yes goes on to
    // 114.
    sink.Answer(IDNO);
    click("12324");
    EXPECT_EQ(sheet.currentPage()->objectName(), QStringLiteral("115"));
    sink.Answer(IDYES);
    click("12324");
    ASSERT_EQ(sheet.currentPage()->objectName(), QStringLiteral("114"));
    // The third step does the install, and the sheet then reports the task file.
    click("12324");
    EXPECT_TRUE(sheet.IsFinishOnly());
    EXPECT_EQ(sheet.GetTaskFile(), target + "/2005年报/年报.kvt");
    // The folder question appears twice, once for No and once for Yes; the install itself adds no
    // text.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                                "要装入的任务参数文件不存在. 无法继续.\n\n 请检查文件名是否正确.",
                                " 目录\"" + target + "\" 不存在.\n\n 要创建吗?",
                                " 目录\"" + target + "\" 不存在.\n\n 要创建吗?"}));
    EXPECT_TRUE(sheet.findChild<QPushButton*>(QStringLiteral("12325"))->isEnabled());
}
