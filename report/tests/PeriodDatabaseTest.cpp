/*
 * Exercises a period database on real files: creation and its rollback, deletion, opening, unit
 * rows in float tables, and unit attachments. Tests that need data call Create first, then
 * OpenDatabase, and reach a float table through the table's database and its zero-based template
 * row. Results are checked both through the return codes and by looking at the folder tree, the
 * DBF fields or the zip archive directly. Each test builds its own PeriodTask, so no files are
 * shared between tests.
 */
#include <cstdlib>
#include <filesystem>
#include <set>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/UnitKey.h"
#include "report/model/DBFFloatTableModel.h"
#include "report/tests/PeriodDatabaseSupport.h"

using ReportTest::PeriodTask;

namespace {

// Gives one string per field as name, type, length and decimals, for example "KB C 2.0". A table
// that cannot be opened gives an empty list, which is why callers check the size before they
// index.
std::vector<std::string> PeriodFieldLayout(const std::string& folder, const char* name)
{
    MnDatabase table;
    std::vector<std::string> layout;
    // The name is passed without the suffix the file has on disk: "FM" opens FM_0.dbf.
    if (!table.Open(folder.c_str(), name))
        return layout;
    for (int i = 0; i < table.GetFieldCount(); ++i) {
        DBASE_FIELD f;
        table.GetFieldInfo(i, f);
        layout.push_back(std::string(f.Name()) + " " + f.type + " " + std::to_string(f.length) + "."
                         + std::to_string(f.decimals));
    }
    return layout;
}

}  // namespace

TEST(PeriodDatabaseTest, CreatesTheLayoutOfCoverDataAndFloatTables)
{
    PeriodTask task;
    // With the cover alone the call succeeds but makes nothing, not even the DB folder.
    std::vector<CTable*> coverOnly{task.cover.get()};
    EXPECT_EQ(task.db->MakeSureDBCreated(coverOnly, &task.period), 1);
    EXPECT_FALSE(std::filesystem::exists(task.dir / "DB"));

    ASSERT_EQ(task.db->MakeSureDBCreated(task.tables, &task.period), 1) << task.db->GetLastError();
    for (const char* file : {"DB/FM_0.dbf", "DB/200503/T1_0.dbf", "DB/200503/T1_Float7_0.dbf",
                             "DB/200503/T1_Float12_0.dbf"})
        EXPECT_TRUE(std::filesystem::exists(task.dir / file)) << file;

    const std::vector<std::string> cover = PeriodFieldLayout(task.dir / "DB", "FM");
    // KB stands before KA because fields follow the cell order, not the key order.
    const std::vector<std::string> expected{"P_DATE C 8.0", "P_MAINCODE C 6.0", "P_TABLESET C 10.0",
                                            "P_PARENT C 6.0", "P_TYPE C 1.0", "P_TRANS C 1.0", "P_CHECK C 1.0",
                                            "P_SEL C 1.0", "KB C 2.0", "KA C 4.0", "NAME C 254.0"};
    EXPECT_EQ(cover, expected);
    const std::vector<std::string> data = PeriodFieldLayout(task.Period(), "T1");
    // T1's cells start at index 2 and run row by row over three columns, so A3, in the third row,
    // is at 2 + 2 * 3 = 8.
    ASSERT_GE(data.size(), 9u);
    EXPECT_EQ(data[2], "A1 C 10.0");
    EXPECT_EQ(data[3], "B1 D 8.0");
    EXPECT_EQ(data[4], "C1 B 8.0");
    EXPECT_EQ(data[8], "A3 M 4.0");
    const std::vector<std::string> float7 = PeriodFieldLayout(task.Period(), "T1_Float7");
    ASSERT_GE(float7.size(), 4u);
    // Nine characters, the same width as the %09d row numbers that later tests put after the unit
    // code.
    EXPECT_EQ(float7[2], "P_FLOAT C 9.0");
    EXPECT_EQ(float7[3], "A7 C 20.0");
    EXPECT_EQ(float7[4], "B7 B 8.0");

    // The cover table is made once; a second period adds its own folder.
    CMonthTaskTime april(2005, 4, 1, 1, 1, 1);
    EXPECT_EQ(task.db->MakeSureDBCreated(task.tables, &april), 1);
    EXPECT_TRUE(std::filesystem::exists(task.dir / "DB/200504/T1_0.dbf"));
}

TEST(PeriodDatabaseTest, RefusesCellsThatWouldShareAFieldAndKeysWithoutFields)
{
    PeriodTask task;
    // Both names have eleven characters and share the first ten, LONGNAME_0. A DBF field name
    // holds ten, so the two cells would end up in one field.
    task.t1->GetCell(1, 0).SetName("LONGNAME_01");
    task.t1->GetCell(2, 0).SetName("LONGNAME_02");
    EXPECT_EQ(task.db->Create(task.tables, &task.period), 0);
    EXPECT_NE(task.db->GetLastError().find("T1"), std::string::npos);
    // The cells at rows 1 and 2 of the first column are A2 and A3; the message has to name both
    // along with the table.
    EXPECT_NE(task.db->GetLastError().find("A2"), std::string::npos);
    EXPECT_NE(task.db->GetLastError().find("A3"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(task.Period() + "/T1_0.dbf"));
}

TEST(PeriodDatabaseTest, ARefusedCreateLeavesNoHalfPeriod)
{
    // Refused by this class: a float cell whose name is a field of the
    // float table itself.
    {
        PeriodTask task;
        // Written in lower case to show that the clash with P_FLOAT is found regardless of case.
        task.t1->GetCell(6, 0).SetName("p_float");
        EXPECT_EQ(task.db->Create(task.tables, &task.period), 0);
        EXPECT_NE(task.db->GetLastError().find("P_FLOAT"), std::string::npos) << task.db->GetLastError();
        EXPECT_FALSE(std::filesystem::exists(task.dir / "DB"));
        EXPECT_EQ(task.db->MakeSureDBCreated(task.tables, &task.period), 0);
        EXPECT_FALSE(std::filesystem::exists(task.dir / "DB"));
    }
    // Refused by the DBF library part way: the last float table cannot be
    // made. What this call made goes; what was there stays.
    {
        PeriodTask task;
        CMonthTaskTime april(2005, 4, 1, 1, 1, 1);
        // Creating April first puts the cover table and another period in place, so the failed
        // call for March has something it must not remove.
        ASSERT_EQ(task.db->Create(task.tables, &april), 1);
        // A folder that occupies the file name of the last float table makes its creation fail
        // after the earlier tables were handled.
        std::filesystem::create_directories(task.Period() + "/T1_Float12_0.dbf");
        ReportTest::WriteFile(task.Period() + "/keep.txt", "keep");
        EXPECT_EQ(task.db->Create(task.tables, &task.period), 0);
        std::set<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(task.Period()))
            left.insert(entry.path().filename().string());
        // The exact set matters: the blocking folder and the foreign file remain, and none of the
        // files made by the failed call do.
        EXPECT_EQ(left, (std::set<std::string>{"T1_Float12_0.dbf", "keep.txt"}));
        EXPECT_TRUE(std::filesystem::exists(task.dir / "DB/FM_0.dbf"));
        EXPECT_TRUE(std::filesystem::exists(task.dir / "DB/200504/T1_0.dbf"));
        EXPECT_EQ(task.db->MakeSureDBCreated(task.tables, &task.period), 0);
    }
}

TEST(PeriodDatabaseTest, DeleteStaysInsideTheTaskFolder)
{
    PeriodTask task;
    ASSERT_EQ(task.db->Create(task.tables, &task.period), 1);
    // The database name must be a single folder name. A parent step, a nested path and an empty
    // name are each refused with 0, and the existing files stay.
    CFhDBFDatabase outside(task.dir.path.string().c_str(), "..");
    EXPECT_EQ(outside.Delete(), 0);
    CFhDBFDatabase nested(task.dir.path.string().c_str(), "DB/200503");
    EXPECT_EQ(nested.Delete(), 0);
    EXPECT_TRUE(std::filesystem::exists(task.Period()));
    CFhDBFDatabase empty(task.dir.path.string().c_str(), "");
    EXPECT_EQ(empty.Delete(), 0);
    EXPECT_TRUE(std::filesystem::exists(task.dir / "DB"));
    EXPECT_EQ(task.db->Delete(), 1);
    EXPECT_FALSE(std::filesystem::exists(task.dir / "DB"));
    // Deleting a database that does not exist counts as success, so the call can be repeated.
    EXPECT_EQ(task.db->Delete(), 1);  // already gone
}

namespace {

// Every path below the folder.
std::set<std::string> PeriodTree(const std::filesystem::path& folder)
{
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        paths.insert(entry.path().string());
    return paths;
}

}  // namespace

TEST(PeriodDatabaseTest, NamesThatLeaveTheTaskFolderCreateAndOpenNothing)
{
    PeriodTask task;
    // The task folder sits one level below the temporary folder, so a database that escaped
    // through ".." would still appear in the tree compared below.
    const std::filesystem::path taskFolder = task.dir.path / "task";
    std::filesystem::create_directory(taskFolder);
    const auto before = PeriodTree(task.dir.path);
    Properties none;
    // A backslash is refused as well, although it is an ordinary file name character on POSIX
    // systems.
    for (const char* name : {"..", "../evil", ".", "a/b", "", "x\\y"}) {
        CFhDBFDatabase db(taskFolder.string().c_str(), name);
        EXPECT_EQ(db.Create(task.tables, &task.period), 0) << name;
        EXPECT_EQ(db.MakeSureDBCreated(task.tables, &task.period), 0) << name;
        EXPECT_EQ(db.OpenDatabase(none, task.tables, &task.period), 0) << name;
        EXPECT_EQ(db.GetAttachmentFolder("000001", &task.period), "") << name;
        EXPECT_EQ(db.SetUnitAttachment("000001", &task.period, "/nonexistent.zip"), 0) << name;
        // Compared after all five calls, so a folder left behind by any of them fails the test for
        // that name.
        EXPECT_EQ(PeriodTree(task.dir.path), before) << name;
    }
    // Without a task folder the database would land at the top of the file
    // system.
    CFhDBFDatabase rootless("", "DB");
    EXPECT_EQ(rootless.Create(task.tables, &task.period), 0);
    EXPECT_EQ(rootless.MakeSureDBCreated(task.tables, &task.period), 0);
}

TEST(PeriodDatabaseTest, ADamagedDescriptionFileShowsOneMessage)
{
    PeriodTask task;
    ASSERT_EQ(task.db->Create(task.tables, &task.period), 1);
    ReportTest::WriteFile(task.Period() + "/T1.fdi", "junk");
    RecordingMessageSink sink;
    Properties none;
    EXPECT_EQ(task.db->OpenDatabase(none, task.tables, &task.period), 0);
    // Fatal on purpose, since the next line reads the first message.
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, "数据库已损坏，请换一个数据再试");
    EXPECT_NE(task.db->GetCoverTableDatabase(), nullptr);  // opened before the failure
    EXPECT_EQ(task.db->GetTableDatabase(task.t1.get(), &task.period), nullptr);
}

TEST(PeriodDatabaseTest, AppendFloatTableCopiesRowsAboveTheUnitsHighest)
{
    PeriodTask task;
    ASSERT_EQ(task.db->Create(task.tables, &task.period), 1);
    Properties none;
    ASSERT_EQ(task.db->OpenDatabase(none, task.tables, &task.period), 1);
    // Selected by the zero-based template row 6, the table stored as T1_Float7.
    MnDatabase* region = task.db->GetTableDatabase(task.t1.get(), &task.period)->GetDatabase(6);
    ASSERT_NE(region, nullptr);
    const int aField = region->GetFieldOrderFromName("A7");
    // Adds one float row. The key is the unit followed by nine digits, so unit AAAAAA with n = 5
    // gets AAAAAA000000005; Update comes last, once the key and the value are set.
    auto add = [&](const std::string& unit, int n, const char* text) {
        ASSERT_TRUE(region->AddRecord("", unit));
        region->SetKeyFields(unit + Format("%09d", n));
        region->SetFieldValue(aField, text);
        ASSERT_TRUE(region->Update());
    };
    add("AAAAAA", 5, "a5");
    add("BBBBBB", 1, "b1");
    add("BBBBBB", 2, "b2");
    add("CCCCCC", 1, "c1");
    add("CCCCCC", 2, "c2");
    // The target is listed among its own sources and must be skipped, or its row a5 would be
    // copied too.
    task.db->AppendFloatTable(task.t1.get(), &task.period, "AAAAAA", {"BBBBBB", "AAAAAA", "CCCCCC"});
    std::vector<std::string> got;
    std::string key;
    // Walks the rows whose key starts with the unit; cutting off the first six characters leaves
    // the row number.
    for (bool more = region->FindFirst("AAAAAA", key); more; more = region->FindNext(key)) {
        std::string text;
        region->GetFieldValue(aField, text);
        got.push_back(key.substr(6) + "=" + text);
    }
    // The highest existing row is 5 and the first copy gets 15, ten further on. Numbering then
    // runs on across the sources: b1 and b2 take 15 and 16, c1 and c2 take 17 and 18.
    const std::vector<std::string> expected{"000000005=a5", "000000015=b1", "000000016=b2", "000000017=c1",
                                            "000000018=c2"};
    EXPECT_EQ(got, expected);

    // Float tables hold data by their rows; fixed tables by their values.
    EXPECT_EQ(task.db->GetTablesHasData("AAAAAA", &task.period, task.tables).count(task.t1.get()), 1u);
    EXPECT_EQ(task.db->GetTablesHasData("DDDDDD", &task.period, task.tables).count(task.t1.get()), 0u);
    struct Case {
        const char* value;
        bool data;
    };
    // A value close to zero counts as no data, and so does infinity. The limit lies above 0.000001
    // and below 0.001, and the sign does not matter.
    for (const Case& c : {Case{"0.000001", false}, Case{"-0.001", true}, Case{"inf", false}}) {
        task.cover->GetCell(0, 2).SetText("");
        ReportTest::SetCellStyle(*task.cover, 0, 2, {{"a", "numeric"}});
        task.cover->GetCell(0, 2).SetText(c.value);
        // The key cells are emptied so that NAME alone decides whether the cover has data.
        task.cover->GetCell(0, 0).SetText("");
        task.cover->GetCell(0, 1).SetText("");
        EXPECT_EQ(task.db->GetTablesHasData("X", &task.period, task.tables).count(task.cover.get()),
                  c.data ? 1u : 0u)
            << c.value;
    }
}

TEST(PeriodDatabaseTest, AUnitsRowsAreFoundByItsWholeCode)
{
    // Older folders and received packages can hold codes shorter than the
    // key: "AB" must not take the rows of "ABC".
    PeriodTask task;
    ASSERT_EQ(task.db->Create(task.tables, &task.period), 1);
    Properties none;
    ASSERT_EQ(task.db->OpenDatabase(none, task.tables, &task.period), 1);
    MnDatabase* region = task.db->GetTableDatabase(task.t1.get(), &task.period)->GetDatabase(6);
    ASSERT_NE(region, nullptr);
    const int aField = region->GetFieldOrderFromName("A7");
    // Each code is the beginning of the next, so a search by bare prefix would mix their rows.
    // ABC000 would also collide with ABC if short codes were filled up with zeros.
    for (const char* unit : {"AB", "ABC", "ABC000"}) {
        for (int n = 1; n <= 2; ++n) {
            ASSERT_TRUE(region->AddRecord("", unit));
            // The row number follows the result of PadUnitKey here, not the bare code as in the
            // append test, where the codes already have six characters.
            region->SetKeyFields(PadUnitKey(*region, unit) + Format("%09d", n));
            region->SetFieldValue(aField, Format("%s-%d", unit, n).c_str());
            ASSERT_TRUE(region->Update());
        }
    }
    // Loads a unit through the model and returns the first-column texts that contain a dash. The
    // rows added above have one, as in "AB-1", which filters out the table's other rows.
    auto modelTexts = [&](const char* unit) {
        DBFFloatTableModel model;
        model.Init(task.t1.get(), task.db->GetTableDatabase(task.t1.get(), &task.period), nullptr, none);
        task.t1->SetTableModel(&model);
        model.Load(unit);
        std::vector<std::string> texts;
        for (int r = 0; r < model.GetRowCount(); ++r) {
            const std::string text = task.t1->GetCellValue(r, 0);
            if (text.find('-') != std::string::npos)
                texts.push_back(text);
        }
        // Detached before the local model is destroyed; the table outlives it and is used again by
        // the next call.
        task.t1->SetTableModel(nullptr);
        return texts;
    };
    EXPECT_EQ(modelTexts("AB"), (std::vector<std::string>{"AB-1", "AB-2"}));
    EXPECT_EQ(modelTexts("ABC"), (std::vector<std::string>{"ABC-1", "ABC-2"}));

    task.db->AppendFloatTable(task.t1.get(), &task.period, "AB", {"ABC"});
    // The copied rows follow the unit's own, and ABC keeps its originals, as the check after the
    // deletion shows.
    EXPECT_EQ(modelTexts("AB"), (std::vector<std::string>{"AB-1", "AB-2", "ABC-1", "ABC-2"}));
    task.db->DeleteTableData("AB", task.t1.get(), &task.period);
    EXPECT_TRUE(modelTexts("AB").empty());
    EXPECT_EQ(task.db->GetTablesHasData("AB", &task.period, task.tables).count(task.t1.get()), 0u);
    // Deleting AB must leave the longer codes that begin with the same letters untouched.
    EXPECT_EQ(modelTexts("ABC"), (std::vector<std::string>{"ABC-1", "ABC-2"}));
    EXPECT_EQ(modelTexts("ABC000"), (std::vector<std::string>{"ABC000-1", "ABC000-2"}));
    EXPECT_EQ(task.db->GetTablesHasData("ABC", &task.period, task.tables).count(task.t1.get()), 1u);
}

TEST(PeriodDatabaseTest, AttachmentsZipAndUnzipFlatIntoTheUnitsFolder)
{
    PeriodTask task;
    ASSERT_EQ(task.db->Create(task.tables, &task.period), 1);
    RecordingMessageSink sink;
    EXPECT_EQ(task.db->GetAttachmentFolder("", &task.period), "");
    // Unit codes become folder names. Besides separators and dot names, two dots inside a code and
    // a control character are refused, by all three attachment calls.
    for (const char* bad : {".", "..", "a/b", "a\\b", "x..y", "a\tb"}) {
        EXPECT_EQ(task.db->GetAttachmentFolder(bad, &task.period), "") << bad;
        EXPECT_EQ(task.db->SetUnitAttachment(bad, &task.period, "/nonexistent.zip"), 0) << bad;
        EXPECT_EQ(task.db->GetUnitAttachment(bad, &task.period), "") << bad;
    }
    // Temporary files go to TMPDIR; a unit without files makes none.
    const std::string tmp = task.dir / "tmp";
    std::filesystem::create_directory(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied at once because setenv may invalidate the pointer that getenv returned. Afterwards
    // oldTmp serves just to tell an unset variable from a set one.
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    EXPECT_EQ(task.db->GetUnitAttachment("000001", &task.period), "");
    EXPECT_TRUE(std::filesystem::is_empty(tmp));

    // The returned path ends in a slash, so file names are appended to it directly.
    const std::string folder = task.db->GetAttachmentFolder("000001", &task.period);
    EXPECT_EQ(folder, task.Period() + "/附件/000001/");
    std::filesystem::create_directories(folder + "a");
    ReportTest::WriteFile(folder + "a/b.txt", "bee");
    ReportTest::WriteFile(folder + "报告.txt", "中文");
    const std::string zipPath = task.db->GetUnitAttachment("000001", &task.period);
    // The environment is restored before the first fatal check that follows, so a failure there
    // cannot leave TMPDIR changed for later tests.
    if (oldTmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_FALSE(zipPath.empty());
    // rfind with position 0 tests for a prefix: the archive must lie in the redirected temporary
    // folder.
    EXPECT_EQ(zipPath.rfind(tmp + "/xml", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(zipPath.c_str(), &st), 0);
    // Only the owner may read or write the archive, as temporary folders are often shared between
    // users.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, nullptr);
        ASSERT_NE(archive, nullptr);
        EXPECT_GE(zip_name_locate(archive, "a/b.txt", 0), 0);
        // The Chinese name is stored as GBK bytes, without the UTF-8 flag.
        bool found = false;
        // The raw flag returns the name bytes as stored, without conversion, so they can be
        // compared with the GBK form.
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
            found = found || std::string(zip_get_name(archive, i, ZIP_FL_ENC_RAW)) == Text::Utf8ToGbk("报告.txt");
        EXPECT_TRUE(found);
        // Closes the archive without writing anything back.
        zip_discard(archive);
    }

    // Unpacked for another unit: flat, by file name.
    ASSERT_EQ(task.db->SetUnitAttachment("000002", &task.period, zipPath.c_str()), 1);
    const std::string other = task.db->GetAttachmentFolder("000002", &task.period);
    EXPECT_EQ(ReportTest::ReadFile(other + "b.txt"), "bee");
    EXPECT_EQ(ReportTest::ReadFile(other + "报告.txt"), "中文");
    EXPECT_FALSE(std::filesystem::exists(other + "a"));

    // A damaged archive leaves the old files in place.
    const std::string good = ReportTest::ReadFile(zipPath);
    // A zip keeps its directory at the end, so either cut removes it.
    for (std::size_t cut : {good.size() / 2, std::size_t(10)}) {
        std::string bad = good.substr(0, cut);
        ReportTest::WriteFile(zipPath, bad);
        // Cleared on each pass so that the count below covers this unpack alone.
        sink.Clear();
        EXPECT_EQ(task.db->SetUnitAttachment("000002", &task.period, zipPath.c_str()), 0);
        ASSERT_EQ(sink.Messages().size(), 1u);
        EXPECT_EQ(sink.Messages()[0].text.rfind("解压缩文件失败： ", 0), 0u);
        EXPECT_EQ(ReportTest::ReadFile(other + "b.txt"), "bee");
    }
    std::string flipped = good;
    // The outcome depends on what the changed byte belongs to, so the result is ignored and the
    // call merely has to return.
    flipped[flipped.size() / 3] ^= 0x5A;
    ReportTest::WriteFile(zipPath, flipped);
    (void)task.db->SetUnitAttachment("000002", &task.period, zipPath.c_str());
    std::filesystem::remove(zipPath);
}

// An archive with an entry that could lead out of the folder is refused
// whole, before anything is written (the reader's rule for every archive).
TEST(PeriodDatabaseTest, UnsafeEntriesFailTheUnpackAndKeepTheOldFiles)
{
    PeriodTask task;
    ASSERT_EQ(task.db->Create(task.tables, &task.period), 1);
    const std::string folder = task.db->GetAttachmentFolder("000001", &task.period);
    std::filesystem::create_directories(folder);
    ReportTest::WriteFile(folder + "old.txt", "old");
    const std::string zipPath = task.dir / "in.zip";
    struct Case {
        const char* name;
        bool link;
    };
    // From the unit's folder, two levels below the period folder, the first name would reach
    // evil.txt in the period folder. The third has a harmless name but is stored as a symbolic
    // link.
    for (const Case& c : {Case{"../../evil.txt", false}, Case{"x/../../evil.txt", false}, Case{"link", true}}) {
        zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        ASSERT_NE(archive, nullptr);
        // The final 0 tells libzip not to free the buffer. It must stay valid until zip_close,
        // which a string literal does.
        zip_source_t* ok = zip_source_buffer(archive, "data", 4, 0);
        // Added ahead of the bad entry: an unpacker that checked names one at a time would already
        // have written ok.txt, and the test requires that it is absent.
        ASSERT_GE(zip_file_add(archive, "ok.txt", ok, 0), 0);
        zip_source_t* source = zip_source_buffer(archive, "/etc/passwd", 11, 0);
        const zip_int64_t index = zip_file_add(archive, c.name, source, 0);
        ASSERT_GE(index, 0) << c.name;
        if (c.link) {
            // For Unix entries the upper 16 bits of the external attributes hold the file mode;
            // the link type there makes the entry's content its target.
            ASSERT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                       (S_IFLNK | 0777u) << 16),
                      0);
        }
        // The archive is written to disk here, so this has to come before the unpack.
        ASSERT_EQ(zip_close(archive), 0);
        RecordingMessageSink sink;
        EXPECT_EQ(task.db->SetUnitAttachment("000001", &task.period, zipPath.c_str()), 0) << c.name;
        ASSERT_EQ(sink.Messages().size(), 1u);
        // The message ends with the offending name exactly as it stands in the archive.
        EXPECT_EQ(sink.Messages()[0].text, std::string("解压缩文件失败： 文件名不安全：") + c.name);
        EXPECT_EQ(ReportTest::ReadFile(folder + "old.txt"), "old");
        EXPECT_FALSE(std::filesystem::exists(folder + "ok.txt"));
        EXPECT_FALSE(std::filesystem::exists(task.dir / "evil.txt"));
        EXPECT_FALSE(std::filesystem::exists(task.Period() + "/evil.txt"));
    }
}
