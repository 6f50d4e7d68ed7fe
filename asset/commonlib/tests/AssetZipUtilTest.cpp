/*
 * Packs small folders from a temporary directory through CZipUtil::ZipFiles and checks the entry
 * names, the caller's bar, the status text and what is left on disk. The run is stopped from
 * inside: a bar subclass raises m_abort from its own valueChanged signal while ZipFiles is still
 * at work. RecordingMessageSink takes the place of the message boxes, giving queued answers and
 * keeping the texts. The disk prompts are called directly, without an archive run.
 */
#include "asset/commonlib/maintenance/ZipUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <filesystem>

#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/tests/UnzipPeer.h"

namespace fs = std::filesystem;
using ZkTest::ReadFile;
using ZkTest::TempDir;
using ZkTest::WriteFile;

namespace {

void AssetZipTestApp()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both must
    // outlast this call. The application is left in place for later tests, since Qt allows only
    // one at a time.
    static int argc = 1;
    static char name[] = "tessilon_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Raises the abort flag when the bar first moves.
class AbortingBar : public QProgressBar {
public:
    explicit AbortingBar(Tessilon::CZipUtil& zip) : m_zip(zip)
    {
        // A new bar has no value yet, so a first setValue(0) also emits valueChanged; only a value
        // above 0 shows that a file has been counted.
        connect(this, &QProgressBar::valueChanged, this, [this](int value) {
            if (value > 0)
                m_zip.m_callback.m_abort = true;
        });
    }
    Tessilon::CZipUtil& m_zip;
};

} // namespace

// The first source is the root folder in the archive, not something to pack: "" puts work/ at the
// top, while dir/root turns x.txt into root/x.txt.
TEST(TessilonZipUtil, PacksFoldersWithARootAndAWholeRange)
{
    AssetZipTestApp();
    TempDir dir;
    fs::create_directories(dir.path / "work/sub");
    WriteFile(dir / "work/b.txt", std::string(70000, 'b'));
    WriteFile(dir / "work/a.txt", "a");
    WriteFile(dir / "work/sub/c.txt", "c");
    fs::create_directories(dir.path / "root");
    WriteFile(dir / "x.txt", "x");
    RecordingMessageSink sink;

    Tessilon::CZipUtil zip;
    zip.m_strMessage = "正在打包...";
    QProgressBar bar;
    QLabel status;
    const std::vector<std::string> sources{"", dir / "work/"};
    ASSERT_TRUE(zip.ZipFiles(dir / "p.zip", &sources, &bar, &status));
    // 70,002 bytes: past the old 16-bit bound.
    EXPECT_EQ(bar.maximum(), 70002);
    // 70,000 bytes of b.txt and one each of a.txt and c.txt: the bar must end exactly at its
    // maximum.
    EXPECT_EQ(bar.value(), 70002);
    EXPECT_EQ(status.text().toStdString(), "正在打包...");
    EXPECT_EQ(ZipTest::UnzipNames(dir / "p.zip"),
              (std::vector<std::string>{"work/", "work/a.txt", "work/b.txt", "work/sub/", "work/sub/c.txt"}));

    const std::vector<std::string> rooted{dir / "root", dir / "x.txt"};
    ASSERT_TRUE(zip.ZipFiles(dir / "r.zip", &rooted, nullptr, nullptr));
    EXPECT_EQ(ZipTest::UnzipNames(dir / "r.zip"), (std::vector<std::string>{"root/", "root/x.txt"}));
    EXPECT_TRUE(sink.Messages().empty());

    // A root with nothing after it is refused with a message, and no empty archive is left.
    const std::vector<std::string> alone{dir / "root"};
    EXPECT_FALSE(zip.ZipFiles(dir / "n.zip", &alone, nullptr, nullptr));
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, "没有文件可压缩");
    EXPECT_FALSE(fs::exists(dir.path / "n.zip"));
}

TEST(TessilonZipUtil, TheAbortFlagLeavesNoPackage)
{
    AssetZipTestApp();
    TempDir dir;
    fs::create_directories(dir.path / "work");
    // Many files of bytes that do not compress: the worker is far from done
    // when this thread sees the bar move and raises the flag.
    unsigned state = 99;
    // 100 files of 65,536 bytes make 6,553,600. The fixed seed gives the same bytes on each run,
    // unsigned overflow wraps by definition, and the higher bits are taken because the low bits of
    // such a generator repeat quickly.
    for (int f = 0; f < 100; ++f) {
        std::string bytes(65536, '\0');
        for (char& c : bytes) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 16);
        }
        WriteFile(dir / ("work/" + std::to_string(f)), bytes);
    }
    WriteFile(dir / "p.zip", "old");
    RecordingMessageSink sink;
    Tessilon::CZipUtil zip;
    AbortingBar bar(zip);
    const std::vector<std::string> sources{"", dir / "work/"};
    EXPECT_FALSE(zip.ZipFiles(dir / "p.zip", &sources, &bar, nullptr));
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_EQ(ReadFile(dir / "p.zip"), "old");
    // Just work and the old p.zip remain, so an aborted run leaves no partial file beside the
    // target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(TessilonZipUtil, DiskPromptsGroupTheBytesNeeded)
{
    EXPECT_EQ(Tessilon::GroupDigitsBySpaces(1234567), "1 234 567");
    EXPECT_EQ(Tessilon::GroupDigitsBySpaces(123), "123");
    EXPECT_EQ(Tessilon::GroupDigitsBySpaces(1000), "1 000");
    TempDir dir;
    WriteFile(dir / "p.zip", "on the disk");
    RecordingMessageSink sink;
    // Answers are used in the order queued: IDOK for the request for disk 2, IDYES for the
    // question that follows.
    sink.Answer(IDOK);
    sink.Answer(IDYES);
    Tessilon::CZipUtil::CChangeDisks disks;
    disks.m_uDiskNeeded = 2;
    disks.m_szExternalFile = dir / "p.zip";
    EXPECT_TRUE(disks.Notify(1234567));
    // On yes to this question the file at m_szExternalFile is deleted, which is why p.zip is
    // written first.
    EXPECT_TRUE(disks.Notify(-2));
    ASSERT_EQ(sink.Messages().size(), 2u);
    EXPECT_EQ(sink.Messages()[0].text, "请插入第 2 张磁盘。\n最少需要 1 234 567 字节。");
    EXPECT_EQ(sink.Messages()[1].type, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_FALSE(fs::exists(dir.path / "p.zip"));
}
