#include <algorithm>
#include <csignal>
#include <fstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "client/document/DBFPackup.h"
#include "client/document/tests/UnitsTestSupport.h"
#include "dbf/Database.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileSetSwap.h"
#include "table/Properties.h"
#include "table/Cell.h"

using namespace UnitsTest;

namespace {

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
        if (name.rfind("T02", 0) == 0) {
            EXPECT_EQ(bytes, after.at(name)) << name;
        }
    }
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
    EXPECT_EQ(before, FolderBytes(demo.PeriodFolder()));
}

namespace {

int g_packKillAt = 0;
int g_packSteps = 0;

void PackKillAtStep()
{
    if (++g_packSteps == g_packKillAt)
        ::raise(SIGKILL);
}

using PackRecords = std::map<std::string, std::map<std::string, std::string>>;

// Every keyed table of the database folder and of its period folder, read
// whole, grouped by the task table they belong to (a table with its
// float-row tables).
std::map<std::string, std::map<std::string, PackRecords>> PackTables(const OpenDemo& demo, const char* name)
{
    std::map<std::string, std::map<std::string, PackRecords>> tables;
    for (const fs::path& folder : {demo.Root(name), demo.PeriodFolder(name)}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            if (file.size() <= 6 || file.compare(file.size() - 6, 6, "_0.dbf") != 0)
                continue;
            const std::string set = file.substr(0, file.size() - 6);
            const std::string owner = set.substr(0, set.find("_Float"));
            tables[owner][set] = ReadRecords(folder, set);
        }
    }
    return tables;
}

// The bytes of every file of the database folder and its period folder, by
// the task table the file belongs to ("T03_Float2.tdx" to T03).
std::map<std::string, std::map<std::string, std::string>> PackFiles(const OpenDemo& demo, const char* name)
{
    std::map<std::string, std::map<std::string, std::string>> tables;
    for (const fs::path& folder : {demo.Root(name), demo.PeriodFolder(name)}) {
        for (const auto& [file, bytes] : FolderBytes(folder))
            tables[file.substr(0, file.find_first_of("._"))][file] = bytes;
    }
    return tables;
}

// What a pack leaves in a folder that it should not.
std::vector<std::string> PackLeftovers(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".packnew") != std::string::npos || name == FileSetSwap::CommitMarker)
            names.push_back(name);
    }
    return names;
}

}  // namespace

TEST(DatabasePack, AKillAtEveryStepLeavesEachTableWholeAndTheNextOpenShowsIt)
{
    OpenDemo demo;
    ASSERT_TRUE(DeleteRecord(demo.Root(), "FM", "130000"));
    // Records of the unit that is gone in a table and in its float-row
    // table: the pack takes them out of both, so the two of different
    // generations would show.
    for (const std::string& set : {std::string("T03"), FloatSetName(demo.Table("T03"))}) {
        const std::string key = set == "T03" ? "130000" : "130000000000001";
        MnDatabase table;
        ASSERT_TRUE(table.Open(demo.PeriodFolder().string().c_str(), set.c_str())) << set;
        if (!table.Find(key.c_str())) {
            ASSERT_TRUE(table.AddRecord("", "130000")) << set;
            table.SetKeyFields(key);
            ASSERT_TRUE(table.Update()) << set;
        }
        ASSERT_TRUE(table.Close()) << set;
    }
    demo.CopyDatabase("原样");
    demo.CopyDatabase("打包后");
    const std::vector<CTable*> tables = demo.doc.GetTables();
    {
        CFhDBFDatabase packed(demo.demo.dir.string().c_str(), "打包后");
        CDBFPackup packup(&packed, tables);
        ASSERT_EQ(1, packup.PackTo(demo.doc.GetCurTaskTime(), demo.doc.GetTempDir()));
    }
    const auto before = PackTables(demo, "原样");
    const auto after = PackTables(demo, "打包后");
    const auto filesBefore = PackFiles(demo, "原样");
    const auto filesAfter = PackFiles(demo, "打包后");
    ASSERT_EQ(before.size(), after.size());
    ASSERT_NE(before, after);

    bool reachedTheEnd = false;
    int kills = 0;
    for (int step = 1; step < 200 && !reachedTheEnd; ++step) {
        fs::remove_all(demo.Root());
        fs::copy(demo.Root("原样"), demo.Root(), fs::copy_options::recursive);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_packKillAt = step;
            FileSetSwap::SetTestHook(PackKillAtStep);
            CFhDBFDatabase database(demo.demo.dir.string().c_str(), "演示数据");
            CDBFPackup packup(&database, tables);
            ::_exit(packup.PackTo(demo.doc.GetCurTaskTime(), demo.doc.GetTempDir()) == 1 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        reachedTheEnd = WIFEXITED(status);
        if (reachedTheEnd) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << step;
        }
        kills += reachedTheEnd ? 0 : 1;

        // The next open completes or rolls back what the kill cut short.
        {
            CFhDBFDatabase database(demo.demo.dir.string().c_str(), "演示数据");
            std::vector<CTable*> opened = tables;
            Properties none;
            ASSERT_EQ(1, database.OpenDatabase(none, opened, demo.doc.GetCurTaskTime())) << step;
            (void)database.CloseDatabase();
        }
        EXPECT_TRUE(PackLeftovers(demo.Root()).empty()) << step;
        EXPECT_TRUE(PackLeftovers(demo.PeriodFolder()).empty()) << step;
        const auto now = PackTables(demo, "演示数据");
        for (const auto& [id, sets] : before) {
            const bool whole = now.count(id) && (now.at(id) == sets || now.at(id) == after.at(id));
            EXPECT_TRUE(whole) << id << " after a kill at step " << step;
        }
        // Each table's files are of one generation.
        const auto files = PackFiles(demo, "演示数据");
        for (const auto& [id, bytes] : filesBefore) {
            const bool one = files.count(id) && (files.at(id) == bytes || files.at(id) == filesAfter.at(id));
            EXPECT_TRUE(one) << id << "'s files after a kill at step " << step;
        }
        if (reachedTheEnd) {
            EXPECT_EQ(now, after);
        }
    }
    EXPECT_TRUE(reachedTheEnd);
    // Every table's replacement has steps to be killed at.
    EXPECT_GE(kills, static_cast<int>(tables.size()));
}

// A pack that the disk stops midway, its records in blocks: the pack stops
// at that table, names it, and leaves the table's files in the period folder
// as they were (the rebuilt set never takes their place). The float rows
// are some megabytes, more than one block of the pack's writes.
TEST(DatabasePack, ADiskThatFillsUpMidwayKeepsTheTableAsItWas)
{
    constexpr int kRows = 70000;
    OpenDemo demo;
    const std::string rows = FloatSetName(demo.Table("T03"));
    // The demo's two rows of the unit, then the rest.
    ASSERT_TRUE(AppendStaffRows(demo.PeriodFolder().string(), rows, "110000", 3, kRows));
    std::uintmax_t rowBytes = 0;
    for (const auto& [name, bytes] : FolderBytes(demo.PeriodFolder()))
        if (name.rfind(rows, 0) == 0)
            rowBytes = std::max<std::uintmax_t>(rowBytes, bytes.size());
    ASSERT_GT(rowBytes, std::uintmax_t{3} << 20);
    const auto before = FolderBytes(demo.PeriodFolder());

    // The pack runs in a child whose files may not grow past half the rows.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = rowBytes / 2 + 777;
        rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CFhDBFDatabase database(demo.demo.dir.string().c_str(), "演示数据");
        CDBFPackup packup(&database, demo.doc.GetTables());
        const int packed = packup.PackTo(demo.doc.GetCurTaskTime(), demo.doc.GetTempDir());
        ::_exit(packed == 0 && packup.GetFailedTableID() == "T03" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto after = FolderBytes(demo.PeriodFolder());
    for (const auto& [name, bytes] : before)
        if (name.rfind("T03", 0) == 0) {
            ASSERT_TRUE(after.count(name)) << name;
            EXPECT_TRUE(after.at(name) == bytes) << name;
        }
    EXPECT_TRUE(PackLeftovers(demo.PeriodFolder()).empty());
}
