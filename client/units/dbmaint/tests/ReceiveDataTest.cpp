// Receiving packages into the demo's empty database "汇总库": the packages
// are written from "演示数据" by the upload's own writer, then read by the
// load page of the receive sheet, as "接收数据" runs it.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include "client/document/ContentHandlerDataImpl.h"
#include "client/document/UnitMergeChoices.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "client/exchange/DownLoadPageGenerate.h"
#include "client/units/dbmaint/DlgDBUploadPage2.h"
#include "client/units/dbmaint/DownLoadPageSelTable.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "dbf/Database.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipMemFile.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "table/Table.h"

using namespace DbMaintTest;
namespace fs = std::filesystem;

namespace {

// Holds an open demo task together with the steps the tests share: Write makes a package,
// MakeSumCurrent chooses the target and Receive loads files into it. That is also the order they
// are needed in, as packages are taken from the database that is current. The destructor closes
// the document while the host and the folder still exist.
struct ReceiveTask {
    DocTest::DemoFolder demo;
    DocTest::RecordingHost host;
    CQuorbinDoc doc;
    fs::path out;

    ReceiveTask()
    {
        doc.SetHost(&host);
        RecordingMessageSink quiet;
        EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
        EXPECT_EQ(1, doc.EnterDataMode(doc.GetMode()));
        out = demo.dir / "out";
        fs::create_directories(out);
    }
    ~ReceiveTask() { doc.OnCloseDocument(); }

    // The text of the current period is also the name of its folder below each database, so it
    // serves to build paths.
    std::string Period() const { return doc.GetCurTaskTime()->toString(); }
    std::string Folder(const char* database) const { return (demo.dir / database).string(); }

    // A package of the units from 演示数据, all tables.
    std::string Write(const char* name, std::list<std::string> units, int needDesc = 0)
    {
        std::vector<std::string> ids;
        for (CTable* table : doc.GetTables())
            ids.push_back(table->GetTableID());
        // Used without its wizard: WritePackage gets all it needs as arguments, and 1 means that
        // the file was written.
        CDownLoadPageGenerate page;
        const std::string path = (out / name).string();
        EXPECT_EQ(1, page.WritePackage(&doc, units, path.c_str(), needDesc, ids)) << name;
        return path;
    }

    // Makes "汇总库" the target of the next load. SelectDatabase counts from 1 and GetDatabases from
    // 0, so 2 and [1] name the same database, which the two name checks confirm. It is left again
    // at the end so that the document does not hold its tables during the load.
    void MakeSumCurrent()
    {
        doc.LeaveCurrentDatabase();
        ASSERT_EQ(doc.GetDatabases().size(), 2u);
        ASSERT_EQ(doc.GetDatabases()[1]->GetDBName(), "汇总库");
        doc.SelectDatabase(2);
        ASSERT_EQ(doc.GetCurrentDatabase()->GetDBName(), "汇总库");
        doc.LeaveCurrentDatabase();
    }

    // The load page's run over the files with every table; its closing text.
    std::string Receive(const std::vector<std::string>& files,
                        const std::function<void(CSheetDataBaseCombine&)>& before = {})
    {
        // Made anew for each call, so no choice or temporary code from an earlier load carries
        // over.
        CSheetDataBaseCombine sheet("接收下级数据");
        // Called while the sheet exists but before anything is loaded. Tests use it to queue steps
        // for the duplicates dialog, whose address is valid until this function returns.
        if (before)
            before(sheet);
        sheet.m_pDocument = &doc;
        // The table page goes through its usual life by hand: filled, entered and left. Leaving it
        // settles the selection that the load then uses.
        sheet.m_pPageSelTable->SetTables(doc.GetTables());
        sheet.m_pPageSelTable->initializePage();
        (void)sheet.m_pPageSelTable->validatePage();
        sheet.m_vecPackageFiles = files;
        // Runs the load to its end before returning, so the label can be read straight away. A
        // duplicates dialog opens inside this call.
        sheet.m_pUploadPage2->OnWizardNext();
        return Find<QLabel>(&sheet, "1163")->text().toStdString();
    }
};

// Every field of a unit's record, "" when the table or the record is missing.
std::string Record(const std::string& folder, const char* table, const char* key)
{
    // A missing table or record gives "", so two missing records compare as equal. Tests that
    // compare source and target should first check that the source is not empty.
    MnDatabase dbf;
    if (!dbf.Open(folder.c_str(), table))
        return "";
    std::string all;
    for (bool more = dbf.MoveFirst(); more && !dbf.IsEOF(); more = dbf.MoveNext()) {
        // Field 1 holds the unit key that records are matched by.
        std::string unit;
        (void)dbf.GetFieldValue(1, unit);
        if (unit != key)
            continue;
        // Starts after the key, so the key itself is not part of the text. Values of 5 and 7 would
        // give "5|7|", where the bar keeps 5 and 7 apart from 57.
        for (int i = 2; i < dbf.GetFieldCount(); ++i) {
            std::string value;
            (void)dbf.GetFieldValue(i, value);
            all += value + "|";
        }
        // Only the first record with the key is read.
        break;
    }
    (void)dbf.Close();
    return all;
}

// The named field of a unit's record, "" when any of them is missing.
std::string FieldOf(const std::string& folder, const char* table, const char* key, const char* field)
{
    MnDatabase dbf;
    if (!dbf.Open(folder.c_str(), table))
        return "";
    std::string value;
    const int order = dbf.GetFieldOrderFromName(field);
    // A negative order means the table has no such field. The loop is then skipped and the empty
    // value returned after the table is closed.
    for (bool more = order >= 0 && dbf.MoveFirst(); more && !dbf.IsEOF(); more = dbf.MoveNext()) {
        std::string unit;
        (void)dbf.GetFieldValue(1, unit);
        if (unit == key) {
            (void)dbf.GetFieldValue(order, value);
            break;
        }
    }
    (void)dbf.Close();
    return value;
}

// A vector and not a set, so a unit stored twice appears twice and fails a comparison. Sorting
// removes the effect of the order in the table.
std::vector<std::string> Keys(const std::string& folder, const char* table)
{
    MnDatabase dbf;
    std::vector<std::string> keys;
    if (!dbf.Open(folder.c_str(), table))
        return keys;
    for (bool more = dbf.MoveFirst(); more && !dbf.IsEOF(); more = dbf.MoveNext()) {
        std::string unit;
        (void)dbf.GetFieldValue(1, unit);
        keys.push_back(unit);
    }
    (void)dbf.Close();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Entry names are written as given, even one such as "../evil", so tests can build packages the
// upload would not produce.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    CZipArchive zip;
    zip.Open(path, CZipArchive::zipCreate);
    for (const auto& [name, bytes] : entries) {
        // Each entry gets a memory file of its own, so no bytes of the previous one remain in it.
        CZipMemFile file;
        file.Write(bytes.data(), bytes.size());
        (void)zip.AddNewFile(file, name);
    }
    zip.Close();
}

}  // namespace

TEST(ReceiveData, PackagesOfBothKindsArriveInTheEmptyDatabase)
{
    ReceiveTask task;
    // The two packages share no unit and the target is empty, so no duplicates dialog opens and no
    // steps need to be queued.
    const std::string fdt = task.Write("a.fdt", {"110000", "120000"});
    const std::string fap = task.Write("b.fap", {"130000"}, 1);  // with its description member
    task.MakeSumCurrent();
    RecordingMessageSink sink;
    EXPECT_EQ(task.Receive({fdt, fap}), "装入数据库完成");
    // The text after << is evaluated only when the check fails, so Texts()[0] is read only if
    // there is a message.
    EXPECT_TRUE(sink.Messages().empty()) << sink.Texts()[0];

    const std::string source = task.Folder("演示数据"), target = task.Folder("汇总库");
    EXPECT_EQ(Keys(target, "FM"), (std::vector<std::string>{"110000", "120000", "130000"}));
    const std::string period = "/" + task.Period();
    for (const char* table : {"T01", "T02"})
        for (const char* unit : {"110000", "120000", "130000"}) {
            // Has to come first: if the source had no record either, the comparison below would
            // hold for two empty texts.
            EXPECT_FALSE(Record(source + period, table, unit).empty()) << table << unit;
            EXPECT_EQ(Record(target + period, table, unit), Record(source + period, table, unit)) << table << unit;
        }
    EXPECT_TRUE(fs::exists(target + period + "/附件/110000/说明.txt"));
    // Nothing is left in the work folder.
    EXPECT_TRUE(fs::is_empty(task.doc.GetTempDir()));
}

TEST(ReceiveData, DuplicatesAreDecidedOrTheLoadIsCancelled)
{
    ReceiveTask task;
    const std::string fdt = task.Write("a.fdt", {"110000", "120000"});
    task.MakeSumCurrent();
    {
        // The first load into the empty database meets no duplicates. It only prepares the units
        // that the second load collides with.
        RecordingMessageSink quiet;
        ASSERT_EQ(task.Receive({fdt}), "装入数据库完成");
    }
    const std::string target = task.Folder("汇总库"), period = "/" + task.Period();
    // Kept for the comparison at the end, after a load that replaces units and one that is
    // cancelled.
    const std::string before = Record(target + period, "T02", "120000");

    // The units of the package are listed under its name only; 110000 goes
    // in under a temporary code.
    std::vector<std::string> rows;
    // Passed to Receive, which calls it once the sheet exists. The dialog is a member of the
    // sheet's load page, so its address is known before it is shown.
    const auto decide = [&rows](CSheetDataBaseCombine& sheet) {
        CDlgLoadSameUnitCode* dialog = &sheet.m_pUploadPage2->m_dlgSameUnits;
        WhenModal([dialog, &rows](QWidget* window) {
            CTable& grid = *dialog->GetGridTable();
            for (int r = 1; r < grid.GetInnerRowCount(); ++r) {
                rows.push_back(grid.GetCellValue(r, 1) + " " + grid.GetCellValue(r, 2));
                // Only 110000 is given method 2. The row of 120000 is left as the dialog offers
                // it.
                if (grid.GetCellValue(r, 1) == "110000")
                    (void)grid.SetCellValue(r, 4, "2");
            }
            Click(window, "1");
        });
    };
    {
        RecordingMessageSink quiet;
        EXPECT_EQ(task.Receive({fdt}, decide), "装入数据库完成");
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"110000 a.fdt", "120000 a.fdt"}));
    // The new key is the temporary code ##001 and the last character of the old key, the 0 of
    // 110000. It comes first because # sorts before the digits.
    EXPECT_EQ(Keys(target, "FM"), (std::vector<std::string>{"##0010", "110000", "120000"}));
    // The cover's code cell follows the temporary key, the name stays.
    EXPECT_EQ(FieldOf(target, "FM", "##0010", "DWDM"), "##001");
    EXPECT_EQ(FieldOf(target, "FM", "##0010", "DWMC"), "第一分公司");
    // The original unit keeps its own code, which is its key without the last character. That is
    // why ##0010 is matched by ##001 in the same field.
    EXPECT_EQ(FieldOf(target, "FM", "110000", "DWDM"), "11000");
    {
        RecordingMessageSink quiet;
        // Reads the new unit through the document as well, to show that a temporary key can be
        // selected and loaded like another. Row 0 of the cover holds the code and row 2 the name.
        task.doc.SelectDatabase(2);
        ASSERT_EQ(task.doc.GetCurrentDatabase()->GetDBName(), "汇总库");
        task.doc.SetCurrentUnitKey("##0010");
        task.doc.ClearAllTables();
        ASSERT_EQ(task.doc.LoadUnitData(), 1);
        EXPECT_EQ(task.doc.GetCoverTable()->GetCellValue(0, 1), "##001");
        EXPECT_EQ(task.doc.GetCoverTable()->GetCellValue(2, 1), "第一分公司");
        // The next load goes into this database again, so the document must not keep its tables
        // open.
        task.doc.LeaveCurrentDatabase();
    }

    // Cancelled: nothing merged, and the page says so.
    {
        RecordingMessageSink quiet;
        const auto cancel = [](CSheetDataBaseCombine&) { WhenModal([](QWidget* window) { Click(window, "2"); }); };
        EXPECT_EQ(task.Receive({fdt}, cancel), "已取消装入，数据库没有改变。");
    }
    EXPECT_EQ(Record(target + period, "T02", "120000"), before);
}

// The units that more than one source holds, in key order whatever order
// the covers list them in (the target's lists 120000 first), under the
// packages with each one's name of them as its cover reads it: the second
// package was written after 120000 was renamed to a name that ends in white
// space besides the blanks.
TEST(ReceiveData, DuplicatesAreListedInKeyOrderWithEachPackagesName)
{
    ReceiveTask task;
    // Loading the package with 120000 before the one with 110000 makes the target's cover list
    // them in the opposite of key order.
    const std::string later = task.Write("later.fdt", {"120000"}), sooner = task.Write("sooner.fdt", {"110000"});
    const std::string first = task.Write("a.fdt", {"110000", "120000"});
    task.doc.LeaveCurrentDatabase();  // its tables are held while it is current
    {
        MnDatabase cover;
        ASSERT_TRUE(cover.Open(task.Folder("演示数据").c_str(), "FM"));
        const int name = cover.GetFieldOrderFromName("DWMC");
        bool renamed = false;
        // The loop stops at the end of the table or once the record is changed. The flag becomes
        // true only if Edit, SetFieldValue and Update have all succeeded.
        for (bool more = name >= 0 && cover.MoveFirst(); more && !cover.IsEOF() && !renamed; more = cover.MoveNext()) {
            std::string unit;
            (void)cover.GetFieldValue(1, unit);
            // The tab at the end must not show in the dialog, where the name is expected as 新名称
            // alone.
            if (unit == "120000")
                renamed = cover.Edit() && cover.SetFieldValue(name, "新名称\t") && cover.Update();
        }
        ASSERT_TRUE(renamed);
        ASSERT_TRUE(cover.Close());
    }
    // The source was left for the change above. It has to be current again before the second
    // package is written from it, or that package would not be made from the renamed record.
    task.doc.SelectDatabase(1);
    ASSERT_EQ(task.doc.GetCurrentDatabase()->GetDBName(), "演示数据");
    const std::string second = task.Write("b.fdt", {"120000"});
    task.MakeSumCurrent();
    RecordingMessageSink quiet;
    ASSERT_EQ(task.Receive({later}), "装入数据库完成");
    ASSERT_EQ(task.Receive({sooner}), "装入数据库完成");

    std::vector<std::string> rows;
    const auto look = [&rows](CSheetDataBaseCombine& sheet) {
        CDlgLoadSameUnitCode* dialog = &sheet.m_pUploadPage2->m_dlgSameUnits;
        WhenModal([dialog, &rows](QWidget* window) {
            // Collects code, package and name for each row after the heading and then cancels,
            // since only the listing matters here.
            CTable& grid = *dialog->GetGridTable();
            for (int r = 1; r < grid.GetInnerRowCount(); ++r)
                rows.push_back(grid.GetCellValue(r, 1) + " " + grid.GetCellValue(r, 2) + " " + grid.GetCellValue(r, 3));
            Click(window, "2");
        });
    };
    EXPECT_EQ(task.Receive({first, second}, look), "已取消装入，数据库没有改变。");
    // 120000 has a row for each package and 110000 only one, as b.fdt does not contain it. The
    // target holds both units but has no row of its own.
    EXPECT_EQ(rows,
              (std::vector<std::string>{"110000 a.fdt 第一分公司", "120000 a.fdt 第二分公司", "120000 b.fdt 新名称"}));
}

// A unit taken in under a temporary key a second time gets a key the
// database does not hold yet; the unit that arrived first keeps its record.
TEST(ReceiveData, ATemporaryKeyIsNeverOneTheDatabaseHolds)
{
    ReceiveTask task;
    const std::string fdt = task.Write("a.fdt", {"110000"});
    task.MakeSumCurrent();
    // Sets every duplicate to method 2 and confirms without asking for a code, so the dialog has
    // to choose one itself.
    const auto asTemporary = [](CSheetDataBaseCombine& sheet) {
        CDlgLoadSameUnitCode* dialog = &sheet.m_pUploadPage2->m_dlgSameUnits;
        WhenModal([dialog](QWidget* window) {
            CTable& grid = *dialog->GetGridTable();
            for (int r = 1; r < grid.GetInnerRowCount(); ++r)
                (void)grid.SetCellValue(r, 4, "2");
            Click(window, "1");
        });
    };
    RecordingMessageSink quiet;
    ASSERT_EQ(task.Receive({fdt}), "装入数据库完成");
    // The first load stored 110000 under its own key. This one stores it again as ##0010, and the
    // third must move on to ##0020 because the target already holds ##001 with the same last
    // character.
    ASSERT_EQ(task.Receive({fdt}, asTemporary), "装入数据库完成");
    const std::string target = task.Folder("汇总库"), period = "/" + task.Period();
    // Must not be empty, or the last comparison would also hold if the record had been lost.
    const std::string first = Record(target + period, "T02", "##0010");
    ASSERT_FALSE(first.empty());
    // A fresh sheet, as the next 接收数据 makes it.
    ASSERT_EQ(task.Receive({fdt}, asTemporary), "装入数据库完成");
    EXPECT_EQ(Keys(target, "FM"), (std::vector<std::string>{"##0010", "##0020", "110000"}));
    // The cover table lies in the database folder and T02 in the period folder, so both are
    // checked for the same set of keys.
    EXPECT_EQ(Keys(target + period, "T02"), (std::vector<std::string>{"##0010", "##0020", "110000"}));
    EXPECT_EQ(FieldOf(target, "FM", "##0020", "DWDM"), "##002");
    EXPECT_EQ(Record(target + period, "T02", "##0010"), first);
}

TEST(ReceiveData, BadPackagesArePassedOverAndTheOthersLoad)
{
    ReceiveTask task;
    const std::string good = task.Write("a.fdt", {"110000"});
    const fs::path out = task.out;
    // Opening the stream is enough to create the file, which stays at length zero.
    std::ofstream(out / "empty.fdt").flush();
    std::ofstream(out / "text.fdt") << "not a zip";
    // Each of these is a valid archive that is wrong in one respect: an entry name that leaves the
    // folder, a different task ID, a description without data, and a period that is no date.
    WriteZip((out / "evil.fdt").string(), {{"../evil", "x"}});
    WriteZip((out / "other.fdt").string(), {{"db/metaData.txt", "taskid=X\r\n"}});
    WriteZip((out / "nodata.fap").string(), {{"metainf.properties", "taskID=DEMO\n"}});
    WriteZip((out / "abc.fap").string(),
             {{"db_1.xml", "<?xml version=\"1.0\"?><taskModel ID=\"DEMO\"><taskTime taskTime=\"abc\"/></taskModel>"}});
    task.MakeSumCurrent();
    RecordingMessageSink sink;
    // The good file stands between the bad ones, so a failure must neither end the load nor undo
    // what is already in. Seven files less one good one gives the 6 in the text.
    const std::string text = task.Receive({(out / "empty.fdt").string(), (out / "text.fdt").string(), good,
                                           (out / "evil.fdt").string(), (out / "other.fdt").string(),
                                           (out / "nodata.fap").string(), (out / "abc.fap").string()});
    EXPECT_EQ(text, "装入数据库完成：6个文件没有装入。");
    const std::vector<std::string> texts = sink.Texts();
    // Compares only the beginning of each message, because what follows can hold details of the
    // failure.
    const auto shown = [&texts](const std::string& start) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.starts_with(start); });
    };
    EXPECT_TRUE(shown("接收文件empty.fdt失败："));
    EXPECT_TRUE(shown("接收文件text.fdt失败："));
    EXPECT_TRUE(shown("接收文件evil.fdt失败：文件名不安全"));
    EXPECT_TRUE(shown("装入任务idX与本任务id" + task.doc.GetTaskInfo().getTaskID() + "不一致，不能装入"));
    EXPECT_TRUE(shown("文件格式不一致,导入失败!"));
    EXPECT_EQ(Keys(task.Folder("汇总库"), "FM"), (std::vector<std::string>{"110000"}));
    // The entry "../evil" would land in one of two places, depending on the folder it was unpacked
    // from. Neither may contain it.
    EXPECT_FALSE(fs::exists(task.demo.dir / "evil"));
    EXPECT_FALSE(fs::exists(fs::path(task.doc.GetTempDir()).parent_path() / "evil"));
}

// The loader on its own: names from the file that are no keys, float rows
// that point nowhere and an attachment that does not decode are passed over.
TEST(ReceiveData, TheLoaderTakesInOnlyWhatItCanPlace)
{
    ReceiveTask task;
    const std::string id = task.doc.GetTaskInfo().getTaskID();
    const std::string time = "2024-12-01T00:00:00+08:00";
    // Three units: one whose ID is a path, one whose ID is 200 characters long, and 150000 with a
    // negative float row, a row number beyond 32 bits and an attachment that is not base64.
    const std::string xml = "<?xml version=\"1.0\"?><taskModel ID=\"" + id + "\"><taskTime taskTime=\"" + time +
                            "\">"
                            "<unit ID=\"../x\"><table ID=\"FM\"/></unit>"
                            "<unit ID=\"" + std::string(200, '1') + "\"/>"
                            "<unit ID=\"150000\"><table ID=\"T03\"><floatRow ID=\"-5\"><row/></floatRow>"
                            "<floatRow ID=\"99999999999\"><row/></floatRow></table>"
                            "<attachment>@@not base64@@</attachment></unit>"
                            "</taskTime></taskModel>";
    const fs::path file = task.out / "db_x.xml";
    std::ofstream(file) << xml;
    std::vector<CTable*> tables = task.doc.GetTables();
    // A database of its own in the folder "0" below the output folder, so the demo's databases
    // stay out of this test. Its tables are created for the period and closed again before the
    // loader uses them.
    CFhDBFDatabase database(task.out.c_str(), "0");
    std::unique_ptr<CTaskTime> period = task.doc.GetTaskTimeManager()->getTaskTime(task.Period().c_str());
    ASSERT_NE(period, nullptr);
    ASSERT_EQ(database.Create(tables, period.get()), 1);
    (void)database.CloseDatabase();
    UnitMergeChoices none;
    {
        // The inner block ends the handler's life before the tables are examined. They belong to
        // the document, so no table model may be left on them.
        ContentHandlerDataImpl handler(id.c_str(), tables, period.get(), &database, &task.doc.GetCodeDef(),
                                       task.doc.GetBusinessFactory());
        handler.SetUnitChoices(&none);
        EXPECT_TRUE(handler.ReadFile(file.string())) << handler.GetLastError();
        // The two bad IDs count as refused. 150000 counts as loaded although its rows and its
        // attachment were passed over, since the unit itself could be placed.
        EXPECT_EQ(handler.GetRefusedUnits(), 2);
        EXPECT_EQ(handler.GetLoadedUnits(), 1);
    }
    for (CTable* table : tables)
        EXPECT_EQ(table->GetTableModel(), nullptr);
    EXPECT_EQ(Keys((task.out / "0").string(), "FM"), (std::vector<std::string>{"150000"}));
    // Taken from the database folder "0", the ID "../x" would have led here.
    EXPECT_FALSE(fs::exists(task.out / "x"));

    struct Day {
        const char* text;
        bool valid;
    };
    // A time after the day is accepted, but other text such as the x in 2024-1-5x is not.
    // 2024-02-30 has the right form and still fails, as February 2024 had 29 days.
    const Day days[] = {{"2024-12-01T00:00:00+08:00", true}, {"2024/1/5", true}, {"abc", false},
                        {"2024-02-30", false}, {"2024-1-5x", false}, {"", false}, {"-1-1-1", false}};
    for (const Day& day : days) {
        int y = 0, m = 0, d = 0;
        EXPECT_EQ(ContentHandlerDataImpl::ParseTaskDay(day.text, y, m, d), day.valid) << day.text;
    }
}

// A table the task gained after the target's period folder was made: the
// receipt makes it there and takes its figures in.
TEST(ReceiveData, ATableTheTargetLacksIsMadeAndItsFiguresArrive)
{
    ReceiveTask task;
    // Written while "演示数据" is still current, so the package has T02 and only the target lacks it.
    const std::string fdt = task.Write("a.fdt", {"110000", "120000"});
    task.MakeSumCurrent();
    const std::string source = task.Folder("演示数据") + "/" + task.Period();
    const std::string target = task.Folder("汇总库") + "/" + task.Period();
    // Removes every file of the period folder whose name begins with T02, so the table is gone
    // together with any files beside it.
    for (const auto& entry : fs::directory_iterator(target))
        if (entry.path().filename().string().rfind("T02", 0) == 0)
            fs::remove(entry.path());
    RecordingMessageSink sink;
    EXPECT_EQ(task.Receive({fdt}), "装入数据库完成");
    for (const char* unit : {"110000", "120000"}) {
        // Checked first because Record also gives "" for a missing table, and two empty texts
        // would compare as equal.
        EXPECT_FALSE(Record(source, "T02", unit).empty()) << unit;
        EXPECT_EQ(Record(target, "T02", unit), Record(source, "T02", unit)) << unit;
    }
}

// A target table that another program holds without sharing: the receipt
// takes the other tables in and names the one it could not.
TEST(ReceiveData, ATableAnotherProgramHoldsIsNamedAsNotTakenIn)
{
    ReceiveTask task;
    const std::string fdt = task.Write("a.fdt", {"110000"});
    task.MakeSumCurrent();
    const std::string source = task.Folder("演示数据") + "/" + task.Period();
    const std::string target = task.Folder("汇总库") + "/" + task.Period();
    // An flock belongs to the open file and not to the process, so this lock also shuts out
    // another open of the table from the same program.
    const int held = ::open((target + "/T02_0.dbf").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    // LOCK_NB makes the call fail at once if the table is still locked, where a blocking call
    // could hang the test.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    RecordingMessageSink sink;
    const std::string text = task.Receive({fdt});
    ::close(held);
    // The lock was released just before, so the checks below can open T02 again. The text must
    // name both the package and the table, and the load counts as unfinished.
    EXPECT_EQ(text, "装入数据库未完成：a.fdt的表T02没有装入。");
    // T01 must have arrived in full: one table that is held does not stop the others.
    EXPECT_EQ(Record(target, "T01", "110000"), Record(source, "T01", "110000"));
    EXPECT_TRUE(Record(target, "T02", "110000").empty());
}
