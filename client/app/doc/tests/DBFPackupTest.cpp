/*
 * Runs the pack of one period's tables against a demo database on disk and judges it by the files
 * left behind. Each test prepares the demo, calls PackTo and compares records or raw bytes from
 * before and after. Covered are a normal pack, a table that fails midway and a cover that does not
 * open.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "client/app/doc/DBFPackup.h"
#include "client/app/doc/tests/UnitsTestSupport.h"
#include "platform/fs/AtomicFile.h"
#include "table/Cell.h"

using namespace UnitsTest;

namespace {

// Takes a snapshot keyed by file name, so two of them can be compared directly; subfolders are
// left out.
std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::string bytes;
        (void)AtomicFile::ReadBytes(entry.path().string(), bytes);
        files[entry.path().filename().string()] = bytes;
    }
    return files;
}

// Looks at the unit code field of every record, not at the map's key. A record without that field
// makes at() throw, which fails the test.
bool HasUnit(const std::map<std::string, std::map<std::string, std::string>>& records, const std::string& unit)
{
    for (const auto& [key, fields] : records)
        if (fields.at("P_MAINCODE") == unit)
            return true;
    return false;
}

}  // namespace

TEST(DatabasePack, UnitsGoneFromTheCoverLeaveEveryTableOfThePeriod)
{
    OpenDemo demo;
    // Only the cover record is deleted, so the unit's rows in the period tables are left for the
    // pack to remove.
    ASSERT_TRUE(DeleteRecord(demo.Root(), "FM", "130000"));
    // A float row of the unit that is gone, to see the float-row sets packed.
    ASSERT_TRUE(SetField(demo.PeriodFolder(), FloatSetName(demo.Table("T03")), "110000000000001", "XM", "留下"));
    const auto coverBefore = ReadRecords(demo.Root(), "FM");
    CFhDBFDatabase database(demo.demo.dir.string().c_str(), "演示数据");
    CDBFPackup packup(&database, demo.doc.GetTables());
    ASSERT_EQ(1, packup.PackTo(demo.doc.GetCurTaskTime(), demo.doc.GetTempDir()));
    EXPECT_EQ(coverBefore, ReadRecords(demo.Root(), "FM"));
    for (const char* id : {"T01", "T02"}) {
        const auto rows = ReadRecords(demo.PeriodFolder(), id);
        EXPECT_FALSE(HasUnit(rows, "130000")) << id;
        EXPECT_TRUE(HasUnit(rows, "120000")) << id;
    }
    // The lookup throws if the float row did not survive, so this checks both its presence and its
    // text.
    const auto staff = ReadRecords(demo.PeriodFolder(), FloatSetName(demo.Table("T03")));
    EXPECT_EQ("留下", staff.at("110000000000001").at("XM"));
    // No temporary file stays beside the tables.
    for (const auto& [name, bytes] : FolderBytes(demo.PeriodFolder()))
        EXPECT_EQ(std::string::npos, name.find(".packnew")) << name;
}

TEST(DatabasePack, ATableThatCannotBeRebuiltStopsThePackAndKeepsItsFiles)
{
    OpenDemo demo;
    ASSERT_TRUE(DeleteRecord(demo.Root(), "FM", "130000"));
    // Two cells of T02 naming one field: its set cannot be made.
    CTable* income = demo.Table("T02");
    income->GetCell(1, 1).SetName("SAME");
    income->GetCell(2, 1).SetName("SAME");
    const auto before = FolderBytes(demo.PeriodFolder());
    CFhDBFDatabase database(demo.demo.dir.string().c_str(), "演示数据");
    CDBFPackup packup(&database, demo.doc.GetTables());
    EXPECT_EQ(0, packup.PackTo(demo.doc.GetCurTaskTime(), demo.doc.GetTempDir()));
    EXPECT_EQ("T02", packup.GetFailedTableID());
    const auto after = FolderBytes(demo.PeriodFolder());
    for (const auto& [name, bytes] : before) {
        // A prefix test: rfind from position 0 matches only names that begin with T02, whatever
        // their extension.
        if (name.rfind("T02", 0) == 0) {
            EXPECT_EQ(bytes, after.at(name)) << name;
        }
    }
    // A failure does not undo earlier work: tables finished before the failing one stay packed.
    EXPECT_FALSE(HasUnit(ReadRecords(demo.PeriodFolder(), "T01"), "130000"));  // packed before T02
}

TEST(DatabasePack, ACoverThatDoesNotOpenChangesNothing)
{
    OpenDemo demo;
    const auto before = FolderBytes(demo.PeriodFolder());
    CFhDBFDatabase database(demo.demo.dir.string().c_str(), "没有");
    CDBFPackup packup(&database, demo.doc.GetTables());
    EXPECT_EQ(0, packup.PackTo(demo.doc.GetCurTaskTime(), demo.doc.GetTempDir()));
    EXPECT_EQ("FM", packup.GetFailedTableID());
    // Comparing whole snapshots also catches added or missing files, not just changed bytes.
    EXPECT_EQ(before, FolderBytes(demo.PeriodFolder()));
}
