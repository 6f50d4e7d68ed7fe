/*
 * Checks how a task finds its databases on disk, chooses the current one, opens, repairs and
 * reopens it, and how the order of units is kept in a file beside the cover table. The tests
 * prepare folders and settings files first, because OnOpenTask reads them, and then call
 * EnterDataMode, which opens the database. DataEntry joins these steps for tests that start from
 * an unchanged or slightly altered demo. The UnitSortFile tests need no task and work on bytes
 * alone, while the UnitOrder tests feed such bytes to a real database.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "client/document/TaskOptions.h"
#include "client/document/UnitSortFile.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

using DocTest::DemoFolder;
using DocTest::RecordingHost;
namespace fs = std::filesystem;

namespace {

// Makes the parent folders and replaces an existing file. Binary mode and the string's own size
// keep zero bytes and line ends as given, which the index and order files need.
void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The result of the read is dropped, so a caller that depends on the content has to check it, as
// the cover index test does with the size.
std::string ReadFile(const fs::path& path)
{
    std::string bytes;
    (void)AtomicFile::ReadBytes(path.string(), bytes);
    return bytes;
}

// Keeps the document's order, which the tests compare along with the names.
std::vector<std::string> DatabaseNames(CQuorbinDoc& doc)
{
    std::vector<std::string> names;
    for (const auto& database : doc.GetDatabases())
        names.push_back(database->GetDBName());
    return names;
}

// The demo task opened into data entry, with its messages recorded.
struct DataEntry {
    // The order of the members matters: the document is destroyed first, while the folder and the
    // host it works with still exist.
    DemoFolder demo;
    RecordingHost host;
    CQuorbinDoc doc;

    // The task must open before data entry is tried, and the mode is read only after the opening.
    // Messages go to a sink that ends with the call; a test that wants to read them opens the task
    // itself.
    bool Enter()
    {
        doc.SetHost(&host);
        RecordingMessageSink quiet;
        return doc.OnOpenTask(demo.Task()) && doc.EnterDataMode(doc.GetMode()) == 1;
    }
    fs::path Database() const { return demo.dir / "演示数据"; }
};

}  // namespace

TEST(TaskDatabases, TheOrderFileListsNamedFoldersFirstAndKeepsOnlyValidOnes)
{
    DemoFolder demo;
    // The demo's own databases go first, so that only the folders made here can be listed.
    fs::remove_all(demo.dir / "演示数据");
    fs::remove_all(demo.dir / "汇总库");
    // "temp" is left out while "TEMP2" is listed, so the exclusion goes by the whole name. The
    // file FM_0.dbf is what makes a folder a database; "nocover" below has none.
    for (const char* name : {"a", "b", "c", "temp", "TEMP2"})
        WriteFile(demo.dir / name / "FM_0.dbf", "");
    fs::create_directories(demo.dir / "nocover");
    // A link to a folder outside the task is never a database.
    const fs::path outside = demo.dir.string() + "-outside";
    WriteFile(outside / "FM_0.dbf", "");
    fs::create_directory_symlink(outside, demo.dir / "linked");
    // Of these names only b and a remain: "gone" does not exist, ".." and "/x" lead out of the
    // task folder, and the second b is a duplicate. TEMP2 and c are not named and follow after
    // them.
    WriteFile(demo.dir / "dborder.config", "order=b,a,gone,..,/x,b\nother=kept\n");

    RecordingMessageSink quiet;
    auto doc = std::make_unique<CQuorbinDoc>();
    ASSERT_TRUE(doc->OnOpenTask(demo.Task()));
    EXPECT_EQ(DatabaseNames(*doc), (std::vector<std::string>{"b", "a", "TEMP2", "c"}));
    // The cleaned order is looked for after the close, and the unrelated line must still be in the
    // file.
    doc->OnCloseDocument();
    const std::string order = ReadFile(demo.dir / "dborder.config");
    EXPECT_NE(order.find("order=b,a,TEMP2,c"), std::string::npos) << order;
    EXPECT_NE(order.find("other=kept"), std::string::npos);
    fs::remove_all(outside);
}

TEST(TaskDatabases, AManyNamedOrderFileIsReadWhole)
{
    DemoFolder demo;
    fs::remove_all(demo.dir / "汇总库");
    // The loop adds 58890 bytes to one line, with the only existing folder as the last name. None
    // of the n names has a folder, so the list holds a single database.
    std::string names = "order=";
    for (int i = 0; i < 10000; ++i)
        names += "n" + std::to_string(i) + ",";
    WriteFile(demo.dir / "dborder.config", Text::Utf8ToGbk(names + "演示数据\n"));
    RecordingMessageSink quiet;
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    EXPECT_EQ(DatabaseNames(doc), std::vector<std::string>{"演示数据"});
}

TEST(TaskDatabases, TheFirstDataEntryWithoutADatabaseMakesOne)
{
    DataEntry entry;
    fs::remove_all(entry.Database());
    fs::remove_all(fs::path(entry.Database()).parent_path() / "汇总库");
    ASSERT_TRUE(entry.Enter());
    EXPECT_EQ(DatabaseNames(entry.doc), std::vector<std::string>{"新数据库1"});
    EXPECT_EQ(entry.doc.GetMode(), 1);
    // A second Config reads the file from disk, which shows that the name was written and not just
    // held in memory.
    Config start;
    start.Attach(entry.demo.File("tempconfig.properties").c_str());
    EXPECT_EQ(start.GetString("task.curdb", ""), "新数据库1");
    EXPECT_TRUE(fs::exists(entry.demo.dir / "新数据库1" / "FM_0.dbf"));
    EXPECT_EQ(entry.doc.GetUnitCount(), 0);
}

TEST(TaskDatabases, TheCurrentDatabaseIsFoundIgnoringCaseAndFallsBackToTheFirst)
{
    DemoFolder demo;
    fs::copy(demo.dir / "演示数据", demo.dir / "b", fs::copy_options::recursive);
    const struct {
        const char* curdb;
        // The place in the list, or -1 when no database has the name. With the order 演示数据,b the
        // setting "B" finds b at 1.
        int index;
        const char* opened;
    } cases[] = {{"B", 1, "b"}, {"gone", -1, "b"}, {"", -1, "b"}, {"演示数据", 0, "演示数据"}};
    // Both files are written again for each row, so that no row starts from what the previous
    // document left in them.
    for (const auto& c : cases) {
        // Settings files are GBK text.
        WriteFile(demo.dir / "dborder.config", Text::Utf8ToGbk("order=演示数据,b\n"));
        WriteFile(demo.dir / "tempconfig.properties", Text::Utf8ToGbk(std::string("task.curdb=") + c.curdb + "\n"));
        RecordingMessageSink sink;
        CQuorbinDoc doc;
        ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
        EXPECT_EQ(doc.GetCurrentDatabaseIndex(), c.index) << c.curdb;
        if (c.index >= 0) {
            ASSERT_EQ(doc.EnterDataMode(0), 1) << c.curdb;
            ASSERT_NE(doc.GetCurrentDatabase(), nullptr);
            EXPECT_EQ(doc.GetCurrentDatabase()->GetDBName(), c.opened);
        }
    }
}

TEST(TaskDatabases, CrashRepairRunsOnceAtTheFirstOpeningOfTheRun)
{
    DataEntry entry;
    const std::string options = entry.demo.File("demo.FNI");
    // Sets the flag as a run leaves it that ended without closing. It has to be on disk before the
    // task opens, since that opening decides on the repair.
    ASSERT_TRUE(TaskOptionFile::WriteCloseFlag(options, false));
    WriteFile(entry.demo.dir / "temp" / "left.tmp", "x");
    ASSERT_TRUE(entry.Enter());
    // The repair has emptied the temp folder and kept all four units.
    EXPECT_FALSE(fs::exists(entry.demo.dir / "temp" / "left.tmp"));
    EXPECT_EQ(entry.doc.GetUnitCount(), 4);
    // While the task is open its own flag stands at "0", the same value a crash leaves; only an
    // orderly close turns it to "1".
    EXPECT_EQ(TaskOptionFile::ReadCloseFlag(options), "0");

    // A period change in the same run finds this run's own "0".
    WriteFile(entry.demo.dir / "temp" / "second.tmp", "x");
    // The repair must not run again here, or it would delete temporary files that this run still
    // uses.
    entry.doc.ReopenDatabaseForPeriod();
    EXPECT_TRUE(fs::exists(entry.demo.dir / "temp" / "second.tmp"));
    EXPECT_EQ(TaskOptionFile::ReadCloseFlag(options), "0");
    entry.doc.OnCloseDocument();
    EXPECT_EQ(TaskOptionFile::ReadCloseFlag(options), "1");
}

TEST(TaskDatabases, ADamagedCoverIndexRefusesDataEntryWithItsMessage)
{
    DataEntry entry;
    const fs::path index = entry.Database() / "FM.tdx";
    std::string bytes = ReadFile(index);
    ASSERT_GT(bytes.size(), 8u);
    // Half of the index is still a file that can be opened, so its content has to be found
    // damaged.
    bytes.resize(bytes.size() / 2);
    WriteFile(index, bytes);
    entry.doc.SetHost(&entry.host);
    RecordingMessageSink sink;
    ASSERT_TRUE(entry.doc.OnOpenTask(entry.demo.Task()));
    EXPECT_EQ(entry.doc.EnterDataMode(2), 0);
    ASSERT_FALSE(sink.Texts().empty());
    // Position 0 means that the message begins with this text; more may follow it.
    EXPECT_EQ(sink.Texts().back().rfind("打开数据库失败，无法进入录入状态.", 0), 0u);
    EXPECT_NE(entry.doc.GetMode(), 1);
}

TEST(TaskDatabases, APeriodChangeReloadsTheCurrentUnitAndKeepsItsEdits)
{
    DataEntry entry;
    ASSERT_TRUE(entry.Enter());
    CQuorbinDoc& doc = entry.doc;
    doc.SetCurrentUnitKey("110000");
    ASSERT_EQ(doc.LoadUnitData(), 1);
    CTable* balance = doc.FindTable("T01");
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 2)), 100);
    (void)balance->SetCellValue(1, 1, "7");
    // The flag is what makes the reopening save the table; without it the 7 would be lost when the
    // tables are emptied.
    balance->SetTableDataModified(true);
    // Drops the messages of the opening, so that exactly the two of the reopening remain: one
    // empties the panes, the other builds them again.
    entry.host.unitMessages.clear();
    doc.ReopenDatabaseForPeriod();
    EXPECT_EQ(entry.host.unitMessages, (std::vector<std::string>{"1129(0,1)", "1128(1,1)"}));
    // The table pointer taken before the reopening is still valid: tables are emptied and
    // refilled, not made anew.
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 1)), 7) << "saved before the tables were emptied";
    EXPECT_FALSE(balance->GetTableDataModified());
    doc.SetCurrentUnitKey("");
    EXPECT_EQ(doc.LoadUnitData(), 0);
}

TEST(UnitSortFile, WritesTheArchiveFormAndReadsItBack)
{
    // The length 25 is given because the literal holds zero bytes and would otherwise end at the
    // first. Each key's length byte stands in a literal of its own, or the hex escape would
    // swallow the digits that follow.
    const std::string expected = std::string("\x06TCSORT\x71\x58\x31\x01\x02\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x02\0", 25) +
                                 "\x06" "110000" "\x06" "120000";
    const std::string bytes = UnitSortFile::Compose(2, {"110000", "120000"});
    EXPECT_EQ(bytes, expected);
    UnitSortFile::Contents contents;
    ASSERT_TRUE(UnitSortFile::Parse(bytes, contents));
    EXPECT_EQ(contents.count, 2);
    EXPECT_EQ(contents.reserved, -1);
    EXPECT_EQ(contents.keys, (std::vector<std::string>{"110000", "120000"}));

    // The wide form of a key: 0xFF 0xFFFE, its length in characters, UTF-16.
    const std::string wide =
        bytes.substr(0, 23) + std::string("\x01\0\xFF\xFE\xFF\x02", 6) + std::string("\x32\x75\x59\x4E", 4);
    // The header still announces 2 while a single key follows, and the file is accepted: Parse
    // does not compare the two numbers. The keys of the earlier call are replaced, not added to.
    ASSERT_TRUE(UnitSortFile::Parse(wide, contents));
    EXPECT_EQ(contents.keys, std::vector<std::string>{"甲乙"});
}

TEST(UnitSortFile, DamagedFilesAreRefusedWithoutAllocating)
{
    const std::string bytes = UnitSortFile::Compose(2, {"110000", "120000"});
    UnitSortFile::Contents contents;
    // Runs from the empty string to one byte short of the whole, so every cut must be noticed.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(UnitSortFile::Parse(bytes.substr(0, n), contents)) << n;
    // The file has 39 bytes, which makes 312 single-bit changes. Some still give a valid file,
    // such as one that alters a digit of a key, so the answer itself is not checked.
    for (std::size_t bit = 0; bit < bytes.size() * 8; ++bit) {
        std::string flipped = bytes;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        (void)UnitSortFile::Parse(flipped, contents);  // any answer, never a crash
    }
    std::string old = bytes;
    old[7] = '\x70';  // 20011120
    EXPECT_FALSE(UnitSortFile::Parse(old, contents));
    // 2^31 - 1 keys announced, two present.
    std::string many = bytes.substr(0, 23) + std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6) + bytes.substr(25);
    // The announced number has to be held against the bytes that are left before room is made for
    // the keys.
    EXPECT_FALSE(UnitSortFile::Parse(many, contents));
    // A key of 0xFFFFFFFF bytes.
    std::string longKey = bytes.substr(0, 25) + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7) + "110000";
    EXPECT_FALSE(UnitSortFile::Parse(longKey, contents));
}

TEST(UnitOrder, TheOrderSurvivesTheDatabaseAndUnusableFilesGiveTheDefault)
{
    DataEntry entry;
    ASSERT_TRUE(entry.Enter());
    CQuorbinDoc& doc = entry.doc;
    ASSERT_EQ(doc.GetUnitOrder(), (std::vector<int>{1, 2, 3, 4}));
    // Positions count from 0; the second argument 0 moves towards the front and 1 towards the end.
    // The first unit cannot go up and the last cannot go down, so both answer 0. Moving position 3
    // up turns 1,2,3,4 into 1,2,4,3.
    EXPECT_EQ(doc.MoveUnitOrder(0, 0), 0);
    EXPECT_EQ(doc.MoveUnitOrder(3, 1), 0);
    EXPECT_EQ(doc.MoveUnitOrder(3, 0), 1);
    ASSERT_EQ(doc.OpenDatabase(0), 1);
    EXPECT_EQ(doc.GetUnitOrder(), (std::vector<int>{1, 2, 4, 3}));
    const fs::path file = entry.Database() / "FM_0.dbf.tcx";
    ASSERT_TRUE(fs::exists(file));

    // This is not the default order, so finding 1,2,3,4 afterwards shows that the file was
    // refused.
    const std::string keys[] = {"100009", "110000", "130000", "120000"};
    const std::string good = UnitSortFile::Compose(4, {keys, keys + 4});
    std::string oldVersion = good;
    oldVersion[7] = '\x70';
    const std::string gone = UnitSortFile::Compose(4, {"100009", "110000", "130000", "999990"});
    // In turn: another version, three keys for four units, a key that no unit has, and a file of
    // 53 bytes cut to 30, inside its first key. One unusable part discards the whole file.
    for (const std::string& bad : {oldVersion, UnitSortFile::Compose(3, {keys, keys + 3}), gone, good.substr(0, 30)}) {
        // Closed before the file is written, so that the next opening reads exactly these bytes.
        ASSERT_EQ(doc.CloseDatabase(), 1);
        WriteFile(file, bad);
        ASSERT_EQ(doc.OpenDatabase(0), 1);
        EXPECT_EQ(doc.GetUnitOrder(), (std::vector<int>{1, 2, 3, 4}));
    }
}

TEST(UnitOrder, EqualNamesSortByTheWalkAndAFieldSortNeedsItsField)
{
    DataEntry entry;
    ASSERT_TRUE(entry.Enter());
    CQuorbinDoc& doc = entry.doc;
    IUnitManager* units = doc.GetUnitManager();
    // Records 1 and 3 get the same name, so the sort by name has to settle a tie.
    ASSERT_EQ(units->SetUnitName("100009", "甲"), 1);
    ASSERT_EQ(units->SetUnitName("120000", "甲"), 1);
    const auto position = [&doc](int record) {
        const auto& order = doc.GetUnitOrder();
        return std::find(order.begin(), order.end(), record) - order.begin();
    };
    // With 1 record 3 comes before record 1, with 0 it is the other way round: the flag turns the
    // tied units too.
    doc.SetOrderField("", 1);
    ASSERT_EQ(doc.SortUnitOrder(0), 1);
    EXPECT_LT(position(3), position(1));
    doc.SetOrderField("", 0);
    ASSERT_EQ(doc.SortUnitOrder(0), 1);
    EXPECT_LT(position(1), position(3));
    const std::vector<int> before = doc.GetUnitOrder();
    // Sorts 2 and 3 need an order field. Without one they answer 0 and leave the order untouched.
    EXPECT_EQ(doc.SortUnitOrder(2), 0);
    EXPECT_EQ(doc.SortUnitOrder(3), 0);
    EXPECT_EQ(doc.GetUnitOrder(), before);
    doc.SetOrderField("P_MAINCODE", 0);
    ASSERT_EQ(doc.SortUnitOrder(2), 1);
    EXPECT_EQ(doc.GetUnitOrder(), (std::vector<int>{4, 3, 2, 1}));
}
