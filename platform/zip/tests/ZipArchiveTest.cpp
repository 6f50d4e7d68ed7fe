#include "platform/zip/ZipArchive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>

#include "platform/fs/SaveSteps.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/zip/ZipCallback.h"
#include "platform/zip/ZipException.h"
#include "platform/zip/ZipMemFile.h"
#include "platform/zip/ZipPlatform.h"
#include "platform/zip/tests/UnzipPeer.h"

namespace fs = std::filesystem;
using ZkTest::ReadFile;
using ZkTest::TempDir;
using ZkTest::WriteFile;

namespace {

// Records the callback's calls as text, and stops at a chosen entry.
class RecordingZipCallback : public CZipActionCallback {
public:
    void Init(const char* inArchive, const char* external) override
    {
        CZipActionCallback::Init(inArchive, external);
        log += std::string("init ") + inArchive + ";";
        ++entries;
    }
    void CallbackEnd() override { log += "end " + std::to_string(m_uProcessed) + "/" + std::to_string(m_uTotalToProcess) + ";"; }
    bool Notify(std::int64_t) override { return entries != stopAt; }

    std::string log;
    int entries = 0;
    int stopAt = -1;
};

std::vector<std::string> ZipTestNames(const std::string& path)
{
    CZipArchive zip;
    zip.Open(path, CZipArchive::zipOpenReadOnly);
    std::vector<std::string> names;
    for (int i = 0; i < zip.GetCount(); ++i) {
        CZipFileHeader header;
        EXPECT_TRUE(zip.GetFileInfo(header, i));
        names.push_back(header.GetFileName());
    }
    return names;
}

// Files of the folder other than those named: what a write left behind.
std::vector<std::string> ZipTestOthers(const fs::path& folder, const std::vector<std::string>& known)
{
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            others.push_back(name);
    }
    return others;
}

} // namespace

TEST(ZipArchive, WritesGbkNamesThatPeersAndReadersAgreeOn)
{
    TempDir dir;
    fs::create_directories(dir.path / "演示数据");
    WriteFile(dir / "演示数据/淺.txt", "backslash trail byte");
    WriteFile(dir / "plain.txt", std::string(200000, 'x'));
    const std::string archive = dir / "out.zip";

    CZipArchive zip;
    zip.Open(archive, CZipArchive::zipCreate);
    zip.AddNewFile(dir / "演示数据", "演示数据");
    zip.AddNewFile(dir / "演示数据/淺.txt", "演示数据/淺.txt");
    zip.AddNewFile(dir / "plain.txt", "plain.txt");
    CZipMemFile memory;
    memory.Write("taskID=DEMO\n", 12);
    zip.AddNewFile(memory, "metainf.properties");
    // Its GBK bytes C2 A1 happen to be valid UTF-8, which libzip flags.
    zip.AddNewFile(memory, "隆.txt");
    zip.Close();

    EXPECT_EQ(ZipTestNames(archive), (std::vector<std::string>{"演示数据/", "演示数据/淺.txt", "plain.txt",
                                                               "metainf.properties", "隆.txt"}));
    const auto raw = ZipTest::UnzipNames(archive);
    ASSERT_EQ(raw.size(), 5u);
    EXPECT_EQ(raw[4], "\xC2\xA1.txt");
    EXPECT_EQ(raw[0], "\xD1\xDD\xCA\xBE\xCA\xFD\xBE\xDD/");
    EXPECT_EQ(raw[1], Text::Utf8ToGbk("演示数据/淺.txt"));
    for (unsigned flags : ZipTest::LocalHeaderFlags(ReadFile(archive)))
        EXPECT_EQ(flags & 0x800, 0u);
    const auto test = ZipTest::RunUnzip({"-t", archive});
    EXPECT_EQ(test.status, 0) << test.output;
    EXPECT_NE(test.output.find("No errors detected in compressed data of"), std::string::npos);
    EXPECT_EQ(ZipTestOthers(dir.path, {"演示数据", "plain.txt", "out.zip"}), std::vector<std::string>{});

    // Bit 11 alone decides: above, "隆" came back from bytes that read as
    // UTF-8 with the bit clear; a peer's flagged name is taken as UTF-8.
    const std::string other = dir / "peer.zip";
    int error = 0;
    zip_t* z = zip_open(other.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_file_add(z, "涓b", zip_source_buffer(z, "b", 1, 0), ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(z), 0);
    EXPECT_EQ(ZipTestNames(other), std::vector<std::string>{"涓b"});
}

// A file is no folder for its GBK bytes: "淺" ends in the byte 0x5C, which
// is "\" only in a name read byte by byte. Folder entries end in "/" or, from
// a peer, in "\".
TEST(ZipArchive, CountsFilesByTheirDecodedNames)
{
    TempDir dir;
    fs::create_directories(dir.path / "演示数据");
    const std::string archive = dir / "count.zip";
    {
        CZipArchive zip;
        zip.Open(archive);
        CZipMemFile bytes;
        bytes.Write("x", 1);
        zip.AddNewFile(dir / "演示数据", "演示数据");
        zip.AddNewFile(bytes, "演示数据/淺");
        zip.AddNewFile(bytes, "淺");
        zip.Close();
    }
    CZipArchive read;
    read.Open(archive, CZipArchive::zipOpenReadOnly);
    EXPECT_EQ(read.GetCount(), 3);
    EXPECT_EQ(read.GetCount(true), 2);
    read.Close();

    const std::string peer = dir / "peer.zip";
    int error = 0;
    zip_t* z = zip_open(peer.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_file_add(z, "folder\\", zip_source_buffer(z, "", 0, 0), ZIP_FL_ENC_RAW);
    zip_file_add(z, "淺", zip_source_buffer(z, "b", 1, 0), ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(z), 0);
    read.Open(peer, CZipArchive::zipOpenReadOnly);
    EXPECT_EQ(read.GetCount(true), 1);
}

TEST(ZipArchive, ReportsEachEntryToTheCallbackAndStopsWhenItSaysSo)
{
    TempDir dir;
    WriteFile(dir / "a", std::string(200000, 'a'));
    WriteFile(dir / "b", "bb");
    RecordingZipCallback callback;
    {
        CZipArchive zip;
        zip.Open(dir / "p.zip");
        zip.SetCallback(&callback);
        zip.AddNewFile(dir / "a", "a");
        zip.AddNewFile(dir / "b", "b");
        zip.Close();
    }
    EXPECT_EQ(callback.log, "init a;end 200000/200000;init b;end 2/2;");

    // A cancel at the second entry leaves an old file as it was and nothing else.
    WriteFile(dir / "old.zip", "old bytes");
    RecordingZipCallback stopping;
    stopping.stopAt = 2;
    CZipArchive zip;
    zip.Open(dir / "old.zip");
    zip.SetCallback(&stopping);
    zip.AddNewFile(dir / "a", "a");
    zip.AddNewFile(dir / "b", "b");
    try {
        zip.Close();
        FAIL() << "a cancel must fail the archive";
    } catch (const CZipException& e) {
        EXPECT_EQ(e.m_iCause, CZipException::cancelled);
    }
    EXPECT_EQ(ReadFile(dir / "old.zip"), "old bytes");
    EXPECT_EQ(ZipTestOthers(dir.path, {"a", "b", "p.zip", "old.zip"}), std::vector<std::string>{});
}

TEST(ZipArchive, FailuresLeaveNoFileAndTheOldOneUnchanged)
{
    TempDir dir;
    WriteFile(dir / "a", "A");
    // A missing folder, a folder at the path.
    fs::create_directories(dir.path / "folder");
    for (const std::string& path : {dir / "missing/p.zip", dir / "folder"}) {
        CZipArchive zip;
        EXPECT_THROW(zip.Open(path), CZipException) << path;
    }
    // A file gone before the archive is written; names that cannot travel.
    WriteFile(dir / "old.zip", "old bytes");
    WriteFile(dir / "gone", "G");
    CZipArchive zip;
    zip.Open(dir / "old.zip");
    zip.AddNewFile(dir / "a", "a");
    for (const std::string& name : {std::string("a\\b"), std::string("bad\xFF"), std::string()})
        EXPECT_THROW(zip.AddNewFile(dir / "a", name), CZipException) << name;
    fs::create_symlink(dir / "a", dir.path / "link");
    EXPECT_THROW(zip.AddNewFile(dir / "link", "link"), CZipException);
    zip.AddNewFile(dir / "gone", "gone");
    fs::remove(dir.path / "gone");
    EXPECT_THROW(zip.Close(), CZipException);
    EXPECT_EQ(ReadFile(dir / "old.zip"), "old bytes");
    EXPECT_EQ(ZipTestOthers(dir.path, {"a", "old.zip", "folder", "link"}), std::vector<std::string>{});

    // An archive without entries is still an archive.
    CZipArchive empty;
    empty.Open(dir / "empty.zip");
    empty.Close();
    CZipArchive read;
    read.Open(dir / "empty.zip", CZipArchive::zipOpenReadOnly);
    EXPECT_EQ(read.GetCount(), 0);
}

// Killed before its rename, a write leaves the old archive and its fresh
// folder beside it (with libzip's file inside); the next good write of the
// archive removes the folder, and never one that a running write holds.
TEST(ZipArchive, AWriteAfterAKilledOneLeavesNoTemporaryName)
{
    TempDir dir;
    WriteFile(dir / "a", std::string(100000, 'a'));
    WriteFile(dir / "p.fdt", "old package");
    auto write = [&dir](const std::string& entry) {
        CZipArchive zip;
        zip.Open(dir / "p.fdt");
        zip.AddNewFile(dir / "a", entry);
        zip.Close();
    };
    EXPECT_EXIT(
        {
            SaveSteps::SetTestHook([](const char* step) {
                if (std::string(step) == "zip.rename")
                    ::raise(SIGKILL);
            });
            write("killed");
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(ReadFile(dir / "p.fdt"), "old package");
    const auto left = ZipTestOthers(dir.path, {"a", "p.fdt"});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("p.fdt.zip", 0), 0u);
    EXPECT_EQ(left[0].size(), std::string("p.fdt.zipXXXXXX").size());
    EXPECT_TRUE(fs::is_regular_file(dir.path / left[0] / "p.fdt"));

    write("good");
    EXPECT_EQ(ZipTestNames(dir / "p.fdt"), std::vector<std::string>{"good"});
    EXPECT_EQ(ZipTestOthers(dir.path, {"a", "p.fdt"}), std::vector<std::string>{});
}

TEST(ZipPlatform, RemovesFilesOnlyAndNeverSpans)
{
    TempDir dir;
    WriteFile(dir / "f", "F");
    EXPECT_FALSE(ZipPlatform::IsDriveRemovable("/media/usb/p.fdt"));
    EXPECT_TRUE(ZipPlatform::RemoveFile(dir / "f"));
    EXPECT_FALSE(fs::exists(dir.path / "f"));
    EXPECT_THROW(ZipPlatform::RemoveFile(dir / "f"), CZipException);
    EXPECT_FALSE(ZipPlatform::RemoveFile(dir.path.string(), false));
    EXPECT_TRUE(fs::is_directory(dir.path));
}

// More entries than the 16-bit count holds: the archive ends in zip64
// records, through which the names' flags are cleared too.
TEST(ZipArchive, ManyEntriesKeepTheirGbkNames)
{
    TempDir dir;
    const std::string archive = dir / "many.zip";
    CZipArchive zip;
    zip.Open(archive);
    CZipMemFile empty;
    constexpr int kEntries = 70000;
    for (int i = 0; i < kEntries; ++i)
        zip.AddNewFile(empty, "隆/" + std::to_string(i), 0);
    zip.Close();
    CZipArchive read;
    read.Open(archive, CZipArchive::zipOpenReadOnly);
    ASSERT_EQ(read.GetCount(), kEntries);
    for (int i : {0, 65535, kEntries - 1}) {
        CZipFileHeader header;
        ASSERT_TRUE(read.GetFileInfo(header, i));
        EXPECT_EQ(header.GetFileName(), "隆/" + std::to_string(i));
    }
    for (unsigned flags : ZipTest::LocalHeaderFlags(ReadFile(archive)))
        ASSERT_EQ(flags & 0x800, 0u);
}

TEST(ZipArchive, NamesTakenAsGivenKeepTheirBackslashesAndBareFolders)
{
    TempDir dir;
    fs::create_directories(dir.path / "Data");
    WriteFile(dir / "Data/B01.DBF", "table");
    const std::string archive = dir / "out.jio";
    CZipArchive zip;
    zip.Open(archive, CZipArchive::zipCreate);
    zip.AddNewFileAsGiven(dir / "Data", "数据");
    zip.AddNewFileAsGiven(dir / "Data/B01.DBF", "数据\\B01.DBF");
    zip.Close();

    const auto raw = ZipTest::UnzipNames(archive);
    EXPECT_EQ(raw, (std::vector<std::string>{Text::Utf8ToGbk("数据"), Text::Utf8ToGbk("数据\\B01.DBF")}));
    for (unsigned flags : ZipTest::LocalHeaderFlags(ReadFile(archive)))
        EXPECT_EQ(flags & 0x800, 0u);
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(z, nullptr);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    ASSERT_EQ(zip_file_get_external_attributes(z, 0, 0, &system, &attributes), 0);
    EXPECT_EQ(system, ZIP_OPSYS_UNIX);
    EXPECT_EQ(attributes & 0x10, 0x10u);  // the folder entry
    EXPECT_TRUE(S_ISDIR(attributes >> 16));
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(z, 1, 0, &st), 0);
    EXPECT_EQ(st.size, 5u);
    zip_discard(z);

    // An empty name is refused before anything is listed.
    CZipArchive refused;
    refused.Open(dir / "refused.jio", CZipArchive::zipCreate);
    EXPECT_THROW(refused.AddNewFileAsGiven(dir / "Data", ""), CZipException);
    refused.Close(1);
    EXPECT_FALSE(fs::exists(dir.path / "refused.jio"));
}

// Packages are written at zlib's default level: libzip's own default (9)
// costs four times the time for archives 2 % smaller.
TEST(ZipArchive, TheDefaultLevelIsZlibsDefault)
{
    TempDir dir;
    // Words of a small vocabulary in a random order, as records of a table
    // repeat their names: many candidate matches, where the levels differ.
    unsigned seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<std::string> words;
    for (int w = 0; w < 300; ++w) {
        std::string word;
        for (unsigned n = 3 + next() % 10; n > 0; --n)
            word += static_cast<char>('a' + next() % 26);
        words.push_back(word);
    }
    std::string text;
    for (int i = 0; i < 60000; ++i)
        text += words[(next() % 300) * (next() % 300) / 300] + ' ';
    WriteFile(dir.File("data.txt"), text);
    const fs::path zipPath = dir.path / "p.zip";
    {
        CZipArchive zip;
        zip.Open(zipPath.string(), CZipArchive::zipCreate);
        zip.AddNewFile(dir.File("data.txt"), "default.txt");
        zip.AddNewFile(dir.File("data.txt"), "six.txt", 6);
        zip.AddNewFile(dir.File("data.txt"), "nine.txt", 9);
        zip.Close();
    }
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    auto compressed = [&](const char* name) {
        zip_stat_t st;
        zip_stat_init(&st);
        EXPECT_EQ(zip_stat(archive, name, 0, &st), 0) << name;
        return st.comp_size;
    };
    const zip_uint64_t six = compressed("six.txt");
    EXPECT_EQ(compressed("default.txt"), six);
    EXPECT_NE(compressed("nine.txt"), six);  // the data tells the levels apart
    zip_close(archive);
}
