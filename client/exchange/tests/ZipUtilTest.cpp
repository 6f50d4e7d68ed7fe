/*
 * Checks CZipUtil through real archives, which a separate unzip helper lists and tests, and drives
 * its callbacks by hand with made-up sizes and error codes. A RecordingMessageSink collects the
 * messages, so the tests can count them and choose the answers. Progress is read from the bar that
 * was passed in or from the bar inside the utility's own dialog.
 */
#include "client/exchange/ZipUtil.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QWidget>
#include <filesystem>

#include "client/exchange/tests/ExchangeTestApp.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/tests/UnzipPeer.h"

namespace fs = std::filesystem;
using ZkTest::ReadFile;
using ZkTest::TempDir;
using ZkTest::WriteFile;

namespace {

// Gives -1 if the dialog has no window or no bar, which cannot be mistaken for a bar standing at
// 0.
int ZipUtilDialogValue(Report::CProgressDlg& dlg)
{
    QWidget* window = dlg.GetSafeHwnd();
    QProgressBar* bar = window ? window->findChild<QProgressBar*>() : nullptr;
    return bar ? bar->value() : -1;
}

} // namespace

TEST(CZipUtil, CompressesIntoTheCallersBarOrItsOwnDialog)
{
    ExchangeTestApp();
    TempDir dir;
    fs::create_directories(dir.path / "x/sub");
    WriteFile(dir / "x/b.txt", std::string(120000, 'b'));
    WriteFile(dir / "x/a.txt", std::string(80000, 'a'));
    WriteFile(dir / "x/sub/c.txt", "");
    RecordingMessageSink sink;
    QProgressBar bar;
    CZipUtil zip;
    zip.m_strTitle = "正在压缩文件...";
    ASSERT_TRUE(zip.CompressFiles(dir / "p.zip", {"", dir / "x/"}, &bar, nullptr));
    EXPECT_EQ(bar.minimum(), 0);
    // The caller's bar counts bytes: 120000 + 80000 + 0 for the empty file makes 200000.
    EXPECT_EQ(bar.maximum(), 200000);
    EXPECT_EQ(bar.value(), 200000);
    EXPECT_EQ(ZipTest::UnzipNames(dir / "p.zip"),
              (std::vector<std::string>{"x/", "x/a.txt", "x/b.txt", "x/sub/", "x/sub/c.txt"}));
    EXPECT_EQ(ZipTest::RunUnzip({"-t", dir / "p.zip"}).status, 0);

    CZipUtil own;
    // The first element is not packed; its last part names the folder the other entries go into.
    // So x/sub puts a.txt at sub/a.txt, and the c.txt inside x/sub stays out of the archive.
    ASSERT_TRUE(own.CompressFiles(dir / "q.zip", {dir / "x/sub", dir / "x/a.txt"}, nullptr, nullptr));
    // With no bar given, the utility shows its own dialog, which must be closed again when the
    // call returns.
    EXPECT_EQ(own.m_dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(ZipTest::UnzipNames(dir / "q.zip"), (std::vector<std::string>{"sub/", "sub/a.txt"}));
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(CZipUtil, AFailedArchiveIsAbsentAndSaysWhy)
{
    ExchangeTestApp();
    TempDir dir;
    fs::create_directories(dir.path / "x");
    WriteFile(dir / "x/a.txt", "a");
    fs::create_directories(dir.path / "bad");
    // The file's name itself contains a backslash, and an entry like that makes the whole archive
    // fail.
    WriteFile(dir / "bad/a\\b.txt", "cannot travel");
    WriteFile(dir / "old.fdt", "old package");
    struct Case {
        std::string archive;
        std::vector<std::string> files;
        std::string message;
    };
    // The cases fail at different points: the target folder does not exist, no file follows the
    // first element, and a file cannot be stored. The last two aim at an existing package, which
    // has to survive.
    const std::vector<Case> cases = {
        {dir / "missing/p.fdt", {"", dir / "x/"}, "压缩文件失败： "},
        {dir / "old.fdt", {""}, "没有文件可压缩"},
        {dir / "old.fdt", {"", dir / "bad/"}, "压缩文件失败： "},
    };
    for (const Case& c : cases) {
        // A new sink for each case, so the count of one message belongs to that case alone.
        RecordingMessageSink sink;
        CZipUtil zip;
        EXPECT_FALSE(zip.CompressFiles(c.archive, c.files, nullptr, nullptr)) << c.archive;
        ASSERT_EQ(sink.Messages().size(), 1u);
        EXPECT_EQ(sink.Messages()[0].text.rfind(c.message, 0), 0u) << sink.Messages()[0].text;
    }
    EXPECT_EQ(ReadFile(dir / "old.fdt"), "old package");
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
    // Just x, bad and old.fdt remain, so no half-written or temporary archive is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 3);
}

TEST(CZipUtilCallbacks, BarsCountLargeEntriesAndEmptyOnes)
{
    ExchangeTestApp();
    // 64-bit percent: 50 MB of 100 MB is half, where 32 bits overflowed.
    QProgressBar bar;
    CZipUtil::CSingleTheadProgress single(&bar);
    single.m_iType = CZipActionCallback::cbAdd;
    single.Init("db_2024.xml", "/tmp/x");
    EXPECT_EQ(bar.maximum(), 100);
    single.SetTotal(100000000);
    // As a percentage this needs 50000000 * 100 = 5000000000, which is above the 32-bit limit of
    // 4294967296.
    single(50000000);
    EXPECT_EQ(bar.value(), 50);

    // Three entries done and one of 0 bytes: 400.
    CZipUtil::CSelfProgressCallback self(nullptr, 4);
    self.Begin("演示");
    self.m_iType = CZipActionCallback::cbExtract;
    for (int i = 0; i < 3; ++i) {
        self.Init("a", "b");
        self.SetTotal(10);
        self(10);
        // Closes the entry, so the next one counts on from the following hundred.
        self.CallbackEnd();
    }
    self.Init("empty", "b");
    self.SetTotal(0);
    // An entry of 0 bytes has no percentage to compute and must count as complete: 3 * 100 + 100 =
    // 400, even without a CallbackEnd.
    EXPECT_TRUE(self.Notify(0));
    EXPECT_EQ(ZipUtilDialogValue(self.m_dlg), 400);
    EXPECT_EQ(self.m_dlg.GetSafeHwnd()->windowTitle().toStdString(), "正在解压缩演示数据...");
}

TEST(CZipUtilCallbacks, DiskPromptsAskAsTheOldDialogsDid)
{
    TempDir dir;
    struct Case {
        std::int64_t code;
        int answer;
        std::string text;
        unsigned type;
        bool result;
    };
    const std::string existing = dir / "p.fdt";
    // A positive code means too little space and negative codes are errors; -7 has no text of its
    // own, so its second line is empty. For an existing file, Yes deletes it and goes on, No goes
    // on and keeps it, and Cancel stops. The Yes case must stay last, because the file is written
    // once, before the loop.
    const Case cases[] = {
        {4096, IDOK, "请插入第 2 张磁盘。\n磁盘空间不足", MB_OKCANCEL | MB_ICONQUESTION, true},
        {-3, IDCANCEL, "请插入第 2 张磁盘。\n插入的磁盘可能有写保护。请换一张磁盘。", MB_OKCANCEL | MB_ICONQUESTION, false},
        {-4, IDOK, "请插入第 2 张磁盘。\n不能在插入的磁盘上创建文件。", MB_OKCANCEL | MB_ICONQUESTION, true},
        {-7, IDOK, "请插入第 2 张磁盘。\n", MB_OKCANCEL | MB_ICONQUESTION, true},
        {-2, IDNO, "请插入第 2 张磁盘。\n文件 " + existing + " 已经存在。要删除这个文件吗？", MB_YESNOCANCEL | MB_ICONQUESTION, true},
        {-2, IDCANCEL, "请插入第 2 张磁盘。\n文件 " + existing + " 已经存在。要删除这个文件吗？", MB_YESNOCANCEL | MB_ICONQUESTION, false},
        {-2, IDYES, "请插入第 2 张磁盘。\n文件 " + existing + " 已经存在。要删除这个文件吗？", MB_YESNOCANCEL | MB_ICONQUESTION, true},
    };
    WriteFile(existing, "on the disk");
    for (const Case& c : cases) {
        RecordingMessageSink sink;
        sink.Answer(c.answer);
        CZipUtil::CChangeDisks disks;
        disks.m_uDiskNeeded = 2;
        disks.m_szExternalFile = existing;
        EXPECT_EQ(disks.Notify(c.code), c.result) << c.code;
        ASSERT_EQ(sink.Messages().size(), 1u);
        EXPECT_EQ(sink.Messages()[0].text, c.text);
        EXPECT_EQ(sink.Messages()[0].type, c.type);
        // Only the Yes of the last case deletes the file.
        EXPECT_EQ(fs::exists(existing), c.answer != IDYES) << c.code;
    }

    RecordingMessageSink sink;
    // The file is already gone, so each removal fails. The second argument decides whether the
    // user is told, and an empty path fails silently even with true.
    EXPECT_FALSE(RemoveExistingFile("", true));
    EXPECT_FALSE(RemoveExistingFile(existing.c_str(), false));
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_FALSE(RemoveExistingFile(existing.c_str(), true));
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, "不能删除文件 " + existing + "。");
}
