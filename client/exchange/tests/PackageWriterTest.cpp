/*
 * Writes packages through CDownLoadPageGenerate::WritePackage and reads them back with other tools
 * than the writer: an unzip program for names and raw members, CZipArchive and CFhDBFDatabase for
 * the records. The suffix of the path selects the form: ".fdt" in upper or lower case gives a
 * database folder, the other names used here an XML file. A failed write must return 0, leave an
 * existing file at the target as it was and leave TMPDIR empty. Failures that need a file-size
 * limit run in a forked child, because the limit holds for a whole process.
 */
#include "client/exchange/DataTransferOut.h"
#include "client/exchange/DownLoadPageGenerate.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "client/exchange/tests/PackageFixture.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/tests/UnzipPeer.h"

namespace fs = std::filesystem;
using PackageTest::PackageTask;
using ZkTest::ReadFile;
using ZkTest::WriteFile;

namespace {

// Every entry of the archive extracted under folder, by its stored path.
void PackageExtractAll(const std::string& archive, const std::string& folder)
{
    CZipArchive zip;
    zip.Open(archive, CZipArchive::zipOpenReadOnly);
    for (int i = 0; i < zip.GetCount(); ++i)
        zip.ExtractFile(i, folder);
}

// Collects field 1, the unit key, of every record. A multiset keeps duplicates, so a unit written
// twice does not compare equal to the chosen set. The text "no table" tells a table that is
// missing from one that is merely empty.
std::multiset<std::string> PackageUnits(MnDatabase* table)
{
    std::multiset<std::string> units;
    if (!table)
        return {"no table"};
    for (bool more = table->MoveFirst(); more && !table->IsEOF(); more = table->MoveNext()) {
        std::string unit;
        table->GetFieldValue(1, unit);
        units.insert(unit);
    }
    return units;
}

// The records of each table of a package's database, by table ID.
std::map<std::string, std::multiset<std::string>> PackageRecords(PackageTask& task, const std::string& root)
{
    // Takes the folder that contains the database folder, not the database folder itself.
    CFhDBFDatabase read(root.c_str(), "演示数据");
    std::vector<CTable*> tables = task.doc.GetTables();
    Properties none;
    // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_EQ(read.OpenDatabase(none, tables, task.doc.GetCurTaskTime()), 1);
    std::map<std::string, std::multiset<std::string>> records;
    for (CTable* table : tables) {
        TableDBFDatabase* set = read.GetTableDatabase(table, task.doc.GetCurTaskTime());
        records[table->GetTableID()] = PackageUnits(set ? set->GetMainDatabase() : nullptr);
    }
    read.CloseDatabase();
    return records;
}

// Makes a new page for each call, so no state carries over between writes. The result is
// WritePackage's own: 1 for success, 0 for failure.
int PackageWrite(PackageTask& task, const std::list<std::string>& units, const std::string& path, int desc = 0,
                 std::vector<std::string> tables = {"FM", "T01"}, bool allLevels = true)
{
    CDownLoadPageGenerate page;
    page.m_bAllLevels = allLevels;
    return page.WritePackage(&task.doc, units, path.c_str(), desc, tables);
}

} // namespace

TEST(FdtPackage, HoldsTheChosenUnitsOfTheChosenTablesAndTheDescription)
{
    PackageTask task;
    RecordingMessageSink sink;
    // The table models are remembered to show that writing, which opens a second database, leaves
    // the document's tables with the very same model objects.
    std::vector<ZelkorTable::TableModel*> models;
    for (CTable* table : task.doc.GetTables())
        models.push_back(table->GetTableModel());
    const std::string path = task.out / "pkg.FDT";
    // The table ID "T99" is not in the task and must be passed over without a message or a
    // failure.
    ASSERT_EQ(PackageWrite(task, {"110000", "120000", "130000"}, path, 0, {"FM", "T01", "T99"}), 1);
    EXPECT_TRUE(sink.Messages().empty());
    for (std::size_t i = 0; i < models.size(); ++i)
        EXPECT_EQ(task.doc.GetTables()[i]->GetTableModel(), models[i]);
    EXPECT_TRUE(task.tmp.Empty());

    const auto names = ZipTest::UnzipNames(path);
    ASSERT_FALSE(names.empty());
    // The folder's own entry comes first, its name stored in GBK bytes; extracting it below yields
    // the UTF-8 name again.
    EXPECT_EQ(names[0], "\xD1\xDD\xCA\xBE\xCA\xFD\xBE\xDD/");
    const auto test = ZipTest::RunUnzip({"-t", path});
    EXPECT_EQ(test.status, 0) << test.output;

    PackageExtractAll(path, task.out.path.string());
    const auto records = PackageRecords(task, task.out.path.string());
    const std::multiset<std::string> chosen{"110000", "120000", "130000"};
    EXPECT_EQ(records.at("FM"), chosen);
    EXPECT_EQ(records.at("T01"), chosen);
    // Tables that were not chosen are still present but hold no records; a missing one would give
    // "no table" here.
    EXPECT_EQ(records.at("T02"), std::multiset<std::string>{});
    EXPECT_EQ(records.at("T03"), std::multiset<std::string>{});
    EXPECT_EQ(ReadFile(task.out / "演示数据/metaData.txt"),
              Text::Utf8ToGbk("taskid=DEMO\r\ntaskname=演示报表\r\ntasktime=" + task.Period() + "\r\n"));
    EXPECT_EQ(ReadFile(task.out / ("演示数据/" + task.Period() + "/附件/120000/scan.txt")), "attachment of 120000");
}

TEST(FdtPackage, SecondLevelDataGoesUpAsTheSuperiorsOwnType)
{
    for (bool allLevels : {true, false}) {
        // A new task for each round, so the second package is not extracted over the files of the
        // first.
        PackageTask task;
        const std::string path = task.out / "pkg.fdt";
        ASSERT_EQ(PackageWrite(task, {"100019", "110000"}, path, 0, {"FM"}, allLevels), 1);
        PackageExtractAll(path, task.out.path.string());
        CFhDBFDatabase read(task.out.path.c_str(), "演示数据");
        // The package was written with the cover table alone, so no other table is opened.
        std::vector<CTable*> tables{task.doc.GetCoverTable()};
        Properties none;
        ASSERT_EQ(read.OpenDatabase(none, tables, task.doc.GetCurTaskTime()), 1);
        MnDatabase* cover = read.GetCoverTableDatabase()->GetMainDatabase();
        std::map<std::string, std::string> types;
        for (bool more = cover->MoveFirst(); more && !cover->IsEOF(); more = cover->MoveNext()) {
            std::string unit;
            cover->GetFieldValue(1, unit);
            types[unit] = cover->GetFieldValueByFieldName("BBLX");
        }
        read.CloseDatabase();
        // 100019 has SJDM "10000" and no QYDM field; 110000 has no SJDM.
        EXPECT_EQ(types["100019"], allLevels ? "9" : "0");
        EXPECT_EQ(types["110000"], "0");
    }
}

TEST(FapPackage, HoldsTheXmlAndTheDescriptionWhenAskedFor)
{
    PackageTask task;
    RecordingMessageSink sink;
    const std::string xml = "db_" + task.Period() + ".xml";
    // Names with another suffix or none at all are written in the same form as ".fap".
    for (const char* name : {"pkg.fap", "pkg.txt", "pkg"}) {
        const std::string path = task.out / name;
        ASSERT_EQ(PackageWrite(task, {"110000", "130000"}, path), 1) << name;
        EXPECT_EQ(ZipTest::UnzipNames(path), std::vector<std::string>{xml}) << name;
    }
    const std::string path = task.out / "desc.fap";
    ASSERT_EQ(PackageWrite(task, {"110000"}, path, 1), 1);
    // The description follows the XML as a second member. The list stands in parentheses because
    // the macro would otherwise split it at its comma.
    EXPECT_EQ(ZipTest::UnzipNames(path), (std::vector<std::string>{xml, "metainf.properties"}));
    const auto member = ZipTest::RunUnzip({"-p", path, "metainf.properties"});
    // Encoded in GBK like the .fdt's metaData.txt, but with bare LF line ends where that file has
    // CRLF.
    EXPECT_EQ(member.output, Text::Utf8ToGbk("taskID=DEMO\nuserName=张三\n"));
    const auto content = ZipTest::RunUnzip({"-p", path, xml});
    EXPECT_NE(content.output.find("110000"), std::string::npos);
    EXPECT_EQ(content.output.find("130000"), std::string::npos);
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_TRUE(task.tmp.Empty());
}

TEST(PackageFailures, LeaveNoPackageNoWorkFilesAndTheOldPackage)
{
    PackageTask task;
    WriteFile(task.out / "old.fdt", "old package");
    WriteFile(task.out / "old.fap", "old package");
    fs::create_directories(task.out.path / "folder.fdt");
    struct Case {
        std::string path;
        std::list<std::string> units;
    };
    // Two targets in a folder that does not exist, one for each form, and one target that is
    // itself a folder.
    const std::vector<Case> cases = {
        {task.out / "missing/p.fdt", {"110000"}},
        {task.out / "missing/p.fap", {"110000"}},
        {task.out / "folder.fdt", {"110000"}},
    };
    for (const Case& c : cases) {
        RecordingMessageSink sink;
        // Each failure must be reported exactly once, and the work files must be gone by the time
        // the call returns.
        EXPECT_EQ(PackageWrite(task, c.units, c.path), 0) << c.path;
        ASSERT_EQ(sink.Messages().size(), 1u) << c.path;
        EXPECT_EQ(sink.Messages()[0].text.rfind("压缩文件失败： ", 0), 0u) << sink.Messages()[0].text;
        EXPECT_TRUE(task.tmp.Empty()) << c.path;
    }
    EXPECT_FALSE(fs::exists(task.out.path / "missing"));
    EXPECT_TRUE(fs::is_directory(task.out.path / "folder.fdt"));

    // Unit keys that are no folder names reach no folder; the package holds
    // what exists of the rest.
    // The sibling's name is the output folder's own, so that nothing else in
    // the shared temporary folder can stand in for it.
    RecordingMessageSink sink;
    const std::string sibling = task.out.path.filename().string() + "-x";
    // The two odd keys are skipped and do not fail the package, so the result is still 1.
    ASSERT_EQ(PackageWrite(task, {"..", "../" + sibling, "110000"}, task.out / "odd.fdt"), 1);
    EXPECT_FALSE(fs::exists(task.out.path.parent_path() / sibling));
    EXPECT_TRUE(task.tmp.Empty());

    // The XML cannot be written whole under a file-size limit: no package,
    // no temporary file, the old package as it was.
    for (const char* name : {"old.fap", "old.fdt"}) {
        // The child shares the folders with this process but not its limits, so the parent can
        // check the files afterwards without being limited itself.
        const pid_t child = fork();
        if (child == 0) {
            // Ignoring the signal makes an oversized write fail with EFBIG; by default SIGXFSZ
            // would kill the child before the writer could clean up.
            signal(SIGXFSZ, SIG_IGN);
            // The limit counts bytes per file, not in total. Four units and four tables are
            // written so that the output outgrows it.
            rlimit limit{2000, 2000};
            setrlimit(RLIMIT_FSIZE, &limit);
            RecordingMessageSink quiet;
            // _exit() skips destructors and exit handlers, which in the child would remove the
            // temporary folders the parent still needs. The exit code is 0 when the write failed
            // as expected.
            _exit(PackageWrite(task, {"110000", "120000", "130000", "140000"}, task.out / name, 0,
                               {"FM", "T01", "T02", "T03"}) == 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
        EXPECT_EQ(ReadFile(task.out / name), "old package");
        EXPECT_TRUE(task.tmp.Empty()) << name;
    }
}

TEST(PackageFailures, AFapWhoseXmlCannotBeWrittenSaysSoOnceNamingTheFile)
{
    PackageTask task;
    const pid_t child = fork();
    // A failed fork must end the test here, as waiting for process -1 would mean waiting for any
    // child.
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{2000, 2000};
        setrlimit(RLIMIT_FSIZE, &limit);
        RecordingMessageSink sink;
        const int written = PackageWrite(task, {"110000", "120000", "130000", "140000"}, task.out / "new.fap", 0,
                                         {"FM", "T01", "T02", "T03"});
        // "生成上报数据失败：<TMPDIR>/xmlXXXXXX: <reason>"
        const std::string start = "生成上报数据失败：" + (task.tmp.dir.path / "xml").string();
        const std::string end = std::string(": ") + std::strerror(EFBIG);
        const auto texts = sink.Texts();
        // The file name ends in six characters that differ with each run, so the text is checked
        // by its start, its end and its length. The length is compared first, which keeps the
        // subtraction in the last test from going below zero.
        const bool told = texts.size() == 1 && texts[0].rfind(start, 0) == 0 &&
                          texts[0].size() == start.size() + 6 + end.size() &&
                          texts[0].compare(texts[0].size() - end.size(), end.size(), end) == 0;
        // The verdict travels in the exit code, since a failed expectation in the child would not
        // count in the parent.
        _exit(written == 0 && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, hence the test with WIFEXITED first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not one message naming the file";
    EXPECT_FALSE(fs::exists(task.out / "new.fap"));
    EXPECT_TRUE(task.tmp.Empty());
}
