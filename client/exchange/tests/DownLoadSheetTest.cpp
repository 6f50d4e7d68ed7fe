/*
 * Tests the upload wizard's path proposal and its last page, which writes the units into a package
 * that is then read back. The sheet gets its document, path, units and selection pages before
 * AddPages is called. The tests call initializePage and validatePage on the last page directly
 * instead of clicking through the wizard, and validatePage does the writing. The package is
 * checked with the unzip tool, and its units are looked up in the unpacked database or in the XML.
 */
#include "client/exchange/DownLoadSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWizard>
#include <QWizardPage>

#include "client/exchange/DownLoadPageGenerate.h"
#include "client/exchange/tests/PackageFixture.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/tests/UnzipPeer.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

using PackageTest::PackageTask;

TEST(CDownLoadSheet, ProposesAPathInTheHomeFolderThatStaysThere)
{
    struct Case {
        const char* unit;
        const char* path;
    };
    // The unit name becomes part of a file name, so path separators and the tab turn into
    // underscores, and so does a leading dot, while a later dot stays: ../a/b\c becomes _._a_b_c.
    const Case cases[] = {
        {"演示集团", "/home/u/演示集团_202412.fdt"},
        {"../a/b\\c", "/home/u/_._a_b_c_202412.fdt"},
        {".hidden", "/home/u/_hidden_202412.fdt"},
        {"a\tb", "/home/u/a_b_202412.fdt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultPackagePath("/home/u", c.unit, "202412"), c.path) << c.unit;
}

// The last page over the fixture database in file mode: it writes every
// unit, tells the result and leaves only "完成"; the page is grabbed as the
// user sees it.
TEST(CDownLoadSheet, WritesEveryUnitAndShowsTheResult)
{
    // The extension of the path decides the content: .fdt holds database files, .fap an XML file.
    // Each round starts with a fresh task.
    for (const char* name : {"演示集团.fdt", "演示集团.fap"}) {
        PackageTask task;
        RecordingMessageSink sink;
        const std::string path = task.out / name;
        CDownLoadSheet sheet;
        sheet.m_pDoc = &task.doc;
        sheet.m_strPath = path;
        sheet.m_units = {"100019", "110000", "120000", "130000"};
        std::vector<std::string> ids;
        for (CTable* table : task.doc.GetTables())
            ids.push_back(table->GetTableID());
        // Blank pages fill the places of the selection pages, and the callback, which holds its
        // own copy of the ids, selects every table.
        sheet.SetSelectionPages(new QWizardPage, new QWizardPage, [ids] { return ids; });
        sheet.AddPages();
        sheet.resize(1024, 768);
        sheet.show();
        sheet.m_pGenerate->initializePage();
        EXPECT_EQ(sheet.m_pGenerate->m_pProgressText->text().toStdString(), "点击下一步开始上报文件。");
        // validatePage writes the package and still returns false, which makes a QWizard stay on
        // the page, so the user can read the result.
        EXPECT_FALSE(sheet.m_pGenerate->validatePage()) << name;
        EXPECT_TRUE(sink.Messages().empty());

        const QImage shot = sheet.grab().toImage();
        EXPECT_EQ(shot.size(), QSize(1024, 768));
        EXPECT_FALSE(shot.isNull());
        EXPECT_EQ(sheet.m_pGenerate->m_pInfo->text().toStdString(), "输出文件：" + path + "\n单位户数：4。");
        EXPECT_EQ(sheet.m_pGenerate->m_pProgressText->text().toStdString(), "上报文件完成。");
        QProgressBar* bar = sheet.m_pGenerate->m_pProgress;
        EXPECT_EQ(bar->value(), bar->maximum());
        // A bar with value and maximum both 0 would pass the check above, so this one proves that
        // there were steps to count.
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_TRUE(sheet.m_pFinish->isEnabled());
        // With Next and Back both disabled, the user cannot start a second write from this page.
        EXPECT_FALSE(sheet.m_pNext->isEnabled());
        EXPECT_FALSE(sheet.m_pBack->isEnabled());
        EXPECT_FALSE(sheet.button(QWizard::CancelButton)->isEnabled());

        const auto listing = ZipTest::RunUnzip({"-l", path});
        EXPECT_EQ(listing.status, 0);
        const auto test = ZipTest::RunUnzip({"-t", path});
        EXPECT_EQ(test.status, 0) << test.output;
        EXPECT_NE(test.output.find("No errors detected in compressed data of"), std::string::npos);
        sheet.close();

        // What the superior body reads back: the four units.
        const std::multiset<std::string> units(sheet.m_units.begin(), sheet.m_units.end());
        if (std::string(name).ends_with(".fdt")) {
            CZipArchive zip;
            // The entries are unpacked into the fixture's output folder first, because the
            // database is opened from files on disk and not from the archive.
            zip.Open(path, CZipArchive::zipOpenReadOnly);
            for (int i = 0; i < zip.GetCount(); ++i)
                zip.ExtractFile(i, task.out.path.string());
            CFhDBFDatabase read(task.out.path.c_str(), "演示数据");
            std::vector<CTable*> tables = task.doc.GetTables();
            Properties none;
            ASSERT_EQ(read.OpenDatabase(none, tables, task.doc.GetCurTaskTime()), 1);
            MnDatabase* cover = read.GetCoverTableDatabase()->GetMainDatabase();
            std::multiset<std::string> found;
            // MoveFirst also decides whether the loop runs at all, and field 1 of the cover table
            // holds the unit's key.
            for (bool more = cover->MoveFirst(); more && !cover->IsEOF(); more = cover->MoveNext()) {
                std::string unit;
                cover->GetFieldValue(1, unit);
                found.insert(unit);
            }
            EXPECT_EQ(found, units);
            EXPECT_TRUE(std::filesystem::exists(task.out / "演示数据/FM_0.dbf"));
        } else {
            // The -p option prints one entry to standard output, here the XML named after the
            // period. Each unit must appear in it as an ID attribute.
            const std::string xml = ZipTest::RunUnzip({"-p", path, "db_" + task.Period() + ".xml"}).output;
            for (const std::string& unit : units)
                EXPECT_NE(xml.find("ID=\"" + unit + "\""), std::string::npos) << unit;
        }
    }
}

// The upload of the demo as the user meets it: the demo task in data entry
// over its own database "演示数据", every unit of it written into the
// package the proposed path names.
TEST(CDownLoadSheet, WritesTheDemoDatabaseOfDataEntry)
{
    ExchangeTestApp();
    DocTest::DemoFolder demo;
    DocTest::RecordingHost host;
    CQuorbinDoc doc;
    doc.SetHost(&host);
    {
        // This sink takes the messages of opening the task and ends with the block, so the one
        // made further down sees only those of the upload.
        RecordingMessageSink quiet;
        ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
        ASSERT_EQ(doc.EnterDataMode(doc.GetMode()), 1);
    }
    ZkTest::TempDir out;
    ASSERT_NE(doc.GetUnitManager(), nullptr);
    std::vector<std::string> keys;
    doc.GetUnitManager()->GetAllUnits(keys);
    // Sorted because the vectors are compared element by element, so the order in which
    // GetAllUnits returns the keys does not matter.
    std::sort(keys.begin(), keys.end());
    ASSERT_EQ(keys, (std::vector<std::string>{"100009", "110000", "120000", "130000"}));
    // As the unit pane does after the login: the first root unit current.
    doc.SetCurrentUnitKey("100009");
    // The current unit is set before its data is loaded, and its name then supplies 演示集团 for the
    // proposed path.
    ASSERT_EQ(doc.LoadUnitData(), 1);
    const std::string current = doc.GetCurrentUnitKey();
    const std::string period = doc.GetCurTaskTime()->toString();
    const std::string path =
        DefaultPackagePath(out.path.string(), doc.GetUnitManager()->GetUnitName(current.c_str()), period);
    EXPECT_EQ(path, (out / ("演示集团_" + period + ".fdt")));

    RecordingMessageSink sink;
    CDownLoadSheet sheet;
    sheet.m_pDoc = &doc;
    sheet.m_strPath = path;
    sheet.m_strCurUnit = current;
    sheet.m_units.assign(keys.begin(), keys.end());
    std::vector<std::string> ids;
    for (CTable* table : doc.GetTables())
        ids.push_back(table->GetTableID());
    sheet.SetSelectionPages(new QWizardPage, new QWizardPage, [ids] { return ids; });
    sheet.AddPages();
    sheet.resize(1024, 768);
    sheet.show();
    sheet.m_pGenerate->initializePage();
    EXPECT_FALSE(sheet.m_pGenerate->validatePage());
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_EQ(sheet.m_pGenerate->m_pInfo->text().toStdString(), "输出文件：" + path + "\n单位户数：4。");
    EXPECT_EQ(sheet.m_pGenerate->m_pProgressText->text().toStdString(), "上报文件完成。");
    EXPECT_EQ(sheet.grab().toImage().size(), QSize(1024, 768));
    const auto test = ZipTest::RunUnzip({"-t", path});
    EXPECT_EQ(test.status, 0) << test.output;
    sheet.close();

    // The superior body's read: the four demo units in the cover table.
    const std::string read = out / "read";
    // A folder of its own keeps the unpacked files apart from the package, which lies directly in
    // the output folder.
    std::filesystem::create_directories(read);
    CZipArchive zip;
    zip.Open(path, CZipArchive::zipOpenReadOnly);
    for (int i = 0; i < zip.GetCount(); ++i)
        zip.ExtractFile(i, read);
    CFhDBFDatabase unpacked(read.c_str(), "演示数据");
    std::vector<CTable*> tables = doc.GetTables();
    Properties none;
    ASSERT_EQ(unpacked.OpenDatabase(none, tables, doc.GetCurTaskTime()), 1);
    MnDatabase* cover = unpacked.GetCoverTableDatabase()->GetMainDatabase();
    std::set<std::string> found;
    for (bool more = cover->MoveFirst(); more && !cover->IsEOF(); more = cover->MoveNext()) {
        std::string unit;
        cover->GetFieldValue(1, unit);
        found.insert(unit);
    }
    EXPECT_EQ(found, std::set<std::string>(keys.begin(), keys.end()));
    unpacked.CloseDatabase();
}
