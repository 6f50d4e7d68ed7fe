#include "platform/zip/ZipArchive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/testsupport/TestSupport.h"
#include "platform/zip/ZipCallback.h"
#include "platform/zip/ZipException.h"

namespace fs = std::filesystem;
using ZkTest::ReadFile;
using ZkTest::TempDir;
using ZkTest::WriteFile;

namespace {

// An archive written by libzip itself, as a peer could write it: each
// entry a raw name with its bytes, link entries marked as Unix links.
void ZipPeerArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                    bool asLinks = false)
{
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(z, name.c_str(), source, ZIP_FL_ENC_CP437);
        ASSERT_GE(index, 0) << name;
        if (asLinks)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

bool ZipFolderEmpty(const fs::path& folder) { return fs::is_empty(folder); }

} // namespace

TEST(ZipExtract, RefusesUnsafeEntriesBeforeWritingAnything)
{
    struct Case {
        const char* name;
        bool link;
    };
    const Case cases[] = {
        {"../x", false}, {"/x", false},          {"C:\\x", false}, {"C:x", false},
        {"a\\..\\..\\x", false}, {"a/../../x", false}, {"a/\x01x", false}, {"./", false},
        {"x", true},  // a link entry whose target would be "../../etc"
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directories(dir.path / "out");
        ZipPeerArchive(dir / "p.zip", {{c.name, "../../etc"}}, c.link);
        CZipArchive zip;
        zip.Open(dir / "p.zip", CZipArchive::zipOpenReadOnly);
        for (bool fullPath : {true, false}) {
            try {
                zip.ExtractFile(0, dir / "out", fullPath);
                ADD_FAILURE() << c.name << " was extracted";
            } catch (const CZipException& e) {
                EXPECT_EQ(e.m_iCause, CZipException::badName) << c.name;
                EXPECT_EQ(std::string(e.what()).rfind("文件名不安全：", 0), 0u) << e.what();
            }
        }
        EXPECT_TRUE(ZipFolderEmpty(dir.path / "out")) << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2) << c.name;
    }
}

TEST(ZipExtract, WritesEntriesUnderTheirPathsAndNeverThroughALink)
{
    TempDir dir;
    ZipPeerArchive(dir / "p.zip", {{"db/", ""}, {"db/./sub//a.txt", "A"}, {"db\\b.txt", "B"}, {"c.txt", "C"}});
    fs::create_directories(dir.path / "out");
    CZipArchive zip;
    zip.Open(dir / "p.zip", CZipArchive::zipOpenReadOnly);
    for (int i = 0; i < zip.GetCount(); ++i)
        zip.ExtractFile(i, dir / "out");
    EXPECT_EQ(ReadFile(dir / "out/db/sub/a.txt"), "A");
    EXPECT_EQ(ReadFile(dir / "out/db/b.txt"), "B");
    EXPECT_EQ(ReadFile(dir / "out/c.txt"), "C");
    // By the last part alone, and under a new name.
    fs::create_directories(dir.path / "flat");
    zip.ExtractFile(1, dir / "flat", false);
    zip.ExtractFile(3, dir / "flat", false, "renamed.txt");
    EXPECT_EQ(ReadFile(dir / "flat/a.txt"), "A");
    EXPECT_EQ(ReadFile(dir / "flat/renamed.txt"), "C");
    // What a killed extraction of a name left goes with the next one of
    // that name, and nothing else.
    WriteFile(dir / "flat/.a.txt.Killed", "half");
    WriteFile(dir / "flat/.renamed.txt.Killed", "half");
    zip.ExtractFile(1, dir / "flat", false);
    EXPECT_FALSE(fs::exists(dir.path / "flat/.a.txt.Killed"));
    EXPECT_TRUE(fs::exists(dir.path / "flat/.renamed.txt.Killed"));

    // A link in the target where a folder of the entry goes.
    fs::create_directories(dir.path / "elsewhere");
    fs::create_directories(dir.path / "linked");
    fs::create_directory_symlink(dir.path / "elsewhere", dir.path / "linked/db");
    EXPECT_THROW(zip.ExtractFile(1, dir / "linked"), CZipException);
    EXPECT_TRUE(ZipFolderEmpty(dir.path / "elsewhere"));
}

TEST(ZipExtract, DamagedArchivesFailWithoutLeavingFiles)
{
    TempDir dir;
    const std::string content(5000, 'q');
    ZipPeerArchive(dir / "good.zip", {{"a.txt", content}});
    const std::string good = ReadFile(dir / "good.zip");
    fs::create_directories(dir.path / "out");

    // Truncated at every length, and every byte flipped in turn: either the
    // archive does not open, or an entry fails, or it reads back whole.
    std::vector<std::string> damaged;
    for (std::size_t length = 0; length < good.size(); length += 7)
        damaged.push_back(good.substr(0, length));
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        damaged.push_back(flipped);
    }
    for (const std::string& bytes : damaged) {
        WriteFile(dir / "bad.zip", bytes);
        try {
            CZipArchive zip;
            zip.Open(dir / "bad.zip", CZipArchive::zipOpenReadOnly);
            for (int i = 0; i < zip.GetCount(); ++i)
                zip.ExtractFile(i, dir / "out", false);
        } catch (const CZipException&) {
        }
        for (const auto& entry : fs::directory_iterator(dir.path / "out")) {
            const std::string name = entry.path().filename().string();
            // A flipped name byte gives another name; a written file is whole.
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
            if (name == "a.txt") {
                EXPECT_EQ(ReadFile(entry.path().string()), content);
            }
            fs::remove_all(entry.path());
        }
    }
}

// Files of several folders in any order, and two extractions into one
// private folder one after another: each file lands in its own folder,
// with the mode the umask gives a new file.
TEST(ZipExtract, APrivateFolderTakesFilesOfFoldersInAnyOrder)
{
    TempDir dir;
    ZipPeerArchive(dir / "mixed.zip", {{"task/", ""},
                                       {"task/a.txt", "A"},
                                       {"task/sub/b.txt", "B"},
                                       {"task/c.txt", "C"},
                                       {"top.txt", "T"},
                                       {"task/sub/d.txt", "D"}});
    ZipPeerArchive(dir / "second.zip", {{"task/e.txt", "E"}});
    fs::create_directories(dir.path / "private");
    fs::create_directories(dir.path / "other");
    const mode_t mask = ::umask(027);
    for (const char* archive : {"mixed.zip", "second.zip"}) {
        CZipArchive zip;
        zip.Open(dir / archive, CZipArchive::zipOpenReadOnly);
        zip.SetPrivateFolder(dir / "private");
        for (int i = 0; i < zip.GetCount(); ++i)
            zip.ExtractFile(i, dir / "private");
        zip.ExtractFile(zip.GetCount() - 1, dir / "other");  // not private: the temporary way
    }
    ::umask(mask);
    const std::pair<const char*, const char*> expected[] = {{"task/a.txt", "A"}, {"task/sub/b.txt", "B"},
                                                            {"task/c.txt", "C"}, {"top.txt", "T"},
                                                            {"task/sub/d.txt", "D"}, {"task/e.txt", "E"}};
    for (const auto& [name, bytes] : expected) {
        EXPECT_EQ(ReadFile((dir.path / "private" / name).string()), bytes) << name;
        EXPECT_EQ(fs::status(dir.path / "private" / name).permissions(), fs::perms(0640)) << name;
    }
    EXPECT_EQ(ReadFile(dir / "other/task/e.txt"), "E");
    EXPECT_EQ(ReadFile(dir / "other/task/sub/d.txt"), "D");
    EXPECT_EQ(fs::status(dir.path / "other/task/e.txt").permissions(), fs::perms(0640));
}

TEST(ZipExtract, APrivateFolderTakesFilesUnderTheirNamesAndKeepsNoDamagedOne)
{
    TempDir dir;
    const std::string content(5000, 'q');
    ZipPeerArchive(dir / "good.zip", {{"task/", ""}, {"task/a.txt", content}, {"task/b.txt", "B"}});
    fs::create_directories(dir.path / "private/task");
    WriteFile(dir / "private/task/b.txt", "there before");
    {
        CZipArchive zip;
        zip.Open(dir / "good.zip", CZipArchive::zipOpenReadOnly);
        zip.SetPrivateFolder(dir / "private");
        for (int i = 0; i < zip.GetCount(); ++i)
            zip.ExtractFile(i, dir / "private");
    }
    EXPECT_EQ(ReadFile(dir / "private/task/a.txt"), content);
    EXPECT_EQ(ReadFile(dir / "private/task/b.txt"), "B");  // a name already there is replaced
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "private/task"), fs::directory_iterator()), 2);

    // Every byte flipped in turn: an entry that fails leaves nothing under
    // its name, one that is written is whole.
    const std::string good = ReadFile(dir / "good.zip");
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        WriteFile(dir / "bad.zip", flipped);
        fs::remove_all(dir.path / "out");
        fs::create_directories(dir.path / "out");
        try {
            CZipArchive zip;
            zip.Open(dir / "bad.zip", CZipArchive::zipOpenReadOnly);
            zip.SetPrivateFolder(dir / "out");
            for (int i = 0; i < zip.GetCount(); ++i)
                zip.ExtractFile(i, dir / "out");
        } catch (const CZipException&) {
        }
        if (fs::exists(dir.path / "out/task/a.txt")) {
            EXPECT_EQ(ReadFile(dir / "out/task/a.txt"), content) << at;
        }
    }
}
