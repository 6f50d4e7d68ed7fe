// Saving a table and its memo file on disk: a save that fails part-way
// leaves both files as they were, and a successful save removes what saves
// that were killed left beside the file.

#include "dbf/DbaseFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "DbfTestSupport.h"
#include "dbf/DbfStorage.h"
#include "platform/fs/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

std::string SaveRollbackBytes(const std::string& path)
{
    std::string bytes;
    AtomicFile::ReadBytes(path, bytes);
    return bytes;
}

std::set<std::string> SaveRollbackEntries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

void SaveRollbackDefine(DfDbaseFile& file)
{
    file.AddField("NAME", 'C', 10, 0);
    file.AddField("NOTE", 'M', 4, 0);
}

// A table with three records and their memos, on disk.
void SaveRollbackMakeTable(const std::string& path)
{
    DfDbaseFile file(path);
    SaveRollbackDefine(file);
    ASSERT_EQ(file.Save(0x30), 1) << file.GetLastErrorDetail();
    ASSERT_EQ(file.OpenDBF(path), 1) << file.GetLastErrorDetail();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(file.AddByBuffer(), 1);
        file.GetCurrentBuffer();
        file.SetFieldValue(0, "R" + std::to_string(i));
        file.SetMemoFieldValue(1, "memo " + std::to_string(i));
        file.ReleaseCurrentBuffer();
        file.Update();
    }
    file.CloseDBF();
}

TEST(SaveRollbackTest, AFailedMemoFileLeavesTheTableAsItWas)
{
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "over an existing table" : "a new table");
        DbfTest::TempFolder folder;
        const std::string table = folder.File("T.dbf");
        std::string before;
        if (existing) {
            SaveRollbackMakeTable(table);
            before = SaveRollbackBytes(table);
            ASSERT_GE(before.size(), 360u + 3 * 15);
            fs::remove(folder.File("T.FPT"));
        }
        // A folder stands where the memo file goes: its rename must fail.
        fs::create_directory(folder.File("T.FPT"));
        const std::set<std::string> entries = SaveRollbackEntries(folder.File(""));

        DfDbaseFile file(table);
        SaveRollbackDefine(file);
        EXPECT_EQ(file.Save(0x30), 0);
        EXPECT_NE(file.GetLastError().find("T.FPT"), std::string::npos) << file.GetLastError();
        EXPECT_EQ(fs::exists(table), existing);
        if (existing) {
            EXPECT_EQ(SaveRollbackBytes(table), before) << "the old table, byte for byte";
        }
        EXPECT_EQ(SaveRollbackEntries(folder.File("")), entries) << "no temporary file is left";
    }
}

TEST(SaveRollbackTest, ASuccessfulSaveRemovesTemporariesOfKilledSaves)
{
    DbfTest::TempFolder folder;
    const std::string table = folder.File("T.dbf");
    SaveRollbackMakeTable(table);
    // What killed saves leave: the target's name between a dot and six
    // random characters. Names that only look alike stay.
    const std::set<std::string> stale {".T.dbf.a1B2c3", ".T.FPT.ZZ9xq0", ".X.tdx.000000"};
    const std::set<std::string> kept {".T.dbf.abc", ".T.dbf.a1B2c3d", ".U.dbf.a1B2c3", "T.dbf.a1B2c3", ".T.dbf.a1B-c3"};
    for (const std::string& name : stale)
        std::ofstream(folder.File(name)) << "partial";
    for (const std::string& name : kept)
        std::ofstream(folder.File(name)) << "other";

    DfDbaseFile file(table);
    SaveRollbackDefine(file);
    ASSERT_EQ(file.Save(0x30), 1) << file.GetLastErrorDetail();
    std::string error;
    ASSERT_TRUE(DfStorage::Files().Replace(folder.File("X.tdx"), "index", error)) << error;

    std::set<std::string> expected = kept;
    expected.insert({"T.dbf", "T.FPT", "X.tdx"});
    EXPECT_EQ(SaveRollbackEntries(folder.File("")), expected);
}

}  // namespace
