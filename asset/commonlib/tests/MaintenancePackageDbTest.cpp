/*
 * Exercises the building and receipt of a report package, and the export of a table to a dBASE
 * file, against a live database server. The fixture keeps a second database beside the test's own,
 * so a package made from the first can be received into the second and its rows compared there.
 * Export and receipt are two command objects that write to a dialog's output, and the dialog runs
 * whichever one it was handed. Failures come from a file size limit or from hand-made archives,
 * and the tests then check the reported text and that no partial file stays behind.
 */
#include <filesystem>
#include <fstream>
#include <memory>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "DatabaseTestSupport.h"
#include "DbfPeerSupport.h"
#include "asset/commonlib/maintenance/DbCommands.h"
#include "asset/commonlib/maintenance/DlgRunUpload.h"
#include "asset/commonlib/maintenance/MysqlToDBF.h"
#include "dbf/DbaseFile.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"

using namespace Tessilon;

class MaintenancePackageDbTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so the failure has to
        // be asked for here before the statements below use a connection that may not exist.
        if (HasFatalFailure())
            return;
        second = database + "_b";
        // A run that was killed before TearDown leaves this database behind, and CREATE would then
        // fail.
        Run("DROP DATABASE IF EXISTS " + second);
        Run("CREATE DATABASE " + second + " CHARACTER SET utf8mb4");
        Run("CREATE TABLE equip_main (id INT PRIMARY KEY, mc VARCHAR(40))");
        Run("INSERT INTO equip_main VALUES (1, '车床'), (2, '铣床')");
        Run("CREATE TABLE danwei (id INT PRIMARY KEY, bm VARCHAR(20), parentCODE VARCHAR(20), name VARCHAR(40), "
            "XZ VARCHAR(4), istop INT, sjid INT, bjbm VARCHAR(20))");
        // The name in this row comes back in the report file name the tests expect, so changing it
        // here means changing the file names below.
        Run("INSERT INTO danwei VALUES (1, '1100000000', '99', '某单位', '3', 1, 0, '')");
        Properties config;
        settings.CopyTo(&config);
        ASSERT_TRUE(config.Save((home.folder / "config.properties").c_str()));
    }
    void TearDown() override
    {
        // Google Test calls TearDown even after a fatal failure in SetUp, so there may be no
        // connection to drop with. The drop stands before the base TearDown so that it can still
        // use the fixture's connection.
        if (Manager()->TryGetConnection())
            Run("DROP DATABASE IF EXISTS " + second);
        DatabaseTest::TearDown();
    }
    // Names come back in the archive's own index order, so comparing the result with a list also
    // fixes the order in which entries were added.
    static std::vector<std::string> EntryNames(const std::string& path)
    {
        CZipArchive archive;
        archive.Open(path, CZipArchive::zipOpenReadOnly);
        std::vector<std::string> names;
        for (int i = 0; i < archive.GetCount(); ++i) {
            CZipFileHeader header;
            archive.GetFileInfo(header, i);
            names.push_back(header.GetFileName());
        }
        return names;
    }
    std::string second;
    ZkTest::TempDir files;
};

TEST_F(MaintenancePackageDbTest, APackageCarriesTheYearsReportAndIsReceived)
{
    RecordingMessageSink messages;
    std::filesystem::create_directories(files.path / "report");
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the dialog looks for the file.
    std::ofstream(files / "report/report2006-11-某单位.xml") << "<report/>";
    const std::string package = files / "上报.zip";
    {
        CDlgRunUpload dialog;
        // The command writes into the dialog's output and the dialog runs the command, so the
        // dialog is built first and then given the pointer, ahead of OnInitDialog and Start.
        CommandExport command(nullptr, dialog.Output(), "equip_main", "Z", "");
        dialog.m_pCommand = &command;
        dialog.m_strReportDir = files / "report/";
        dialog.OnInitDialog();
        dialog.findChild<QComboBox*>("2005")->setCurrentIndex(2);  // 2006
        dialog.findChild<QLineEdit*>("1022")->setText(QString::fromStdString(package));
        ASSERT_TRUE(dialog.Start(true)) << dialog.Output()->toPlainText().toStdString();
        // The 2006 is the year picked in the box above, and the last part is the name stored in
        // danwei.
        EXPECT_EQ(dialog.ReportFileName(), "report2006-11-某单位.xml");
        EXPECT_TRUE(dialog.Output()->toPlainText().endsWith(QStringLiteral("完成。")));
    }
    EXPECT_EQ(EntryNames(package), (std::vector<std::string>{"__report/", "__report/data.zip",
                                                             "__report/report2006-11-某单位.xml"}));
    EXPECT_TRUE(messages.Texts().empty());

    // Receipt is tested without OnInitDialog: the command and its target database are enough. The
    // import names the second database, where equip_main does not exist until the package brings
    // it.
    CDlgRunUpload receiver;
    CommandImport import(nullptr, receiver.Output(), "Z", second.c_str(), "");
    receiver.m_pCommand = &import;
    std::string error;
    EXPECT_TRUE(receiver.Receive(package.c_str(), &error)) << error;
    EXPECT_EQ(Scalar("SELECT mc FROM " + second + ".equip_main WHERE id = 2"), "铣床");

    // A name that could leave its folder counts as a missing report.
    Run("UPDATE danwei SET name = '../x'");
    EXPECT_EQ(receiver.ReportFileName(), "");
}

TEST_F(MaintenancePackageDbTest, AReportThatCannotBeCopiedFailsThePackage)
{
    RecordingMessageSink messages;
    std::filesystem::create_directories(files.path / "report");
    // Larger than the child may write: the copy fails as on a full disk.
    std::ofstream(files / "report/report2006-11-某单位.xml") << std::string(256 * 1024, 'r');
    const std::string package = files / "上报.zip";
    // The lambda's result is turned round: it returns true when Start failed with the expected
    // text. The dialog's output leaves through why, which explains a mismatch.
    EXPECT_TRUE(ZkTest::SucceedsUnderFileSizeLimit(64 * 1024, [&](std::string& why) {
        CDlgRunUpload dialog;
        CommandExport command(nullptr, dialog.Output(), "equip_main", "Z", "");
        dialog.m_pCommand = &command;
        dialog.m_strReportDir = files / "report/";
        dialog.OnInitDialog();
        dialog.findChild<QComboBox*>("2005")->setCurrentIndex(2);  // 2006
        dialog.findChild<QLineEdit*>("1022")->setText(QString::fromStdString(package));
        const bool started = dialog.Start(true);
        why = dialog.Output()->toPlainText().toStdString();
        return !started && why.find("文件不能复制：" + files / "report/report2006-11-某单位.xml") != std::string::npos &&
               dialog.Output()->toPlainText().endsWith("\n失败。");
    }));
    EXPECT_FALSE(std::filesystem::exists(package)) << "no package goes out without its report";
}

TEST_F(MaintenancePackageDbTest, ReceiptRefusesUnsafeAndDamagedPackages)
{
    const std::string data = files / "data.zip";
    std::ofstream(data) << "x";
    const std::string evil = files / "evil.zip";
    {
        CZipArchive archive;
        archive.Open(evil, CZipArchive::zipCreate);
        // The first entry has the name a real package uses, so the name alone gives no ground for
        // refusal; the second climbs out of the folder it is unpacked in.
        archive.AddNewFile(data, "__report/data.zip");
        archive.AddNewFile(data, "../evil");
        // The archive has to be complete on disk before Receive opens it by its path.
        archive.Close();
    }
    // A file of zero bytes lacks even the end record of a zip archive, so opening it must end in
    // an error text, not in an empty success.
    const std::string empty = files / "empty.zip";
    std::ofstream(empty) << "";
    for (const std::string& package : {evil, empty}) {
        CDlgRunUpload receiver;
        CommandImport import(nullptr, receiver.Output(), "Z", second.c_str(), "");
        receiver.m_pCommand = &import;
        std::string error;
        EXPECT_FALSE(receiver.Receive(package.c_str(), &error)) << package;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(files.path.parent_path() / "evil"));
}

TEST_F(MaintenancePackageDbTest, ATableBecomesADbfFileThatOtherProgramsRead)
{
    RecordingMessageSink messages;
    // The table name holds a backtick, doubled here as SQL demands. Excute below gets the plain
    // name and has to do the quoting itself. The gbk column beside the utf8mb4 one shows that both
    // character sets reach the file as the same kind of text.
    Run("CREATE TABLE `we``ird` (jz DECIMAL(10,2), t TINYINT, tu TINYINT UNSIGNED, rq DATETIME, mc VARCHAR(10), "
        "n INT, d DATE, f DOUBLE, big DECIMAL(30,4), mg VARCHAR(10) CHARACTER SET gbk)");
    Run("INSERT INTO `we``ird` VALUES (12.5, -3, 200, '2006-01-02 03:04:05', '车床', NULL, '2006-01-02', 0.25, "
        "-12345678.5, '铣床'), "
        "(NULL, NULL, NULL, NULL, NULL, 7, NULL, NULL, NULL, NULL), "
        "(-99999999.99, 1, 1, '2007-01-01 00:00:00', 'x', -2147483648, '0000-00-00', -1e300, "
        "12345678901234567890123456.1234, '')");
    const std::string path = files / "t.dbf";
    CMysqlToDBF exporter;
    ASSERT_TRUE(exporter.Excute("we`ird", path)) << exporter.GetLastError();
    // Numbers as dBASE writes them, with the column's width and places;
    // a date as eight digits; a time of day kept in a text.
    const std::vector<std::string> fields = {"jz N 12 2", "t C 4 0",   "tu N 3 0", "rq C 19 0",  "mc C 20 0",
                                             "n N 11 0",  "d D 8 0",   "f N 20 6", "big N 20 4", "mg C 20 0"};
    // The widths are tight: -99999999.99 takes 1 sign, 8 digits, the point and 2 places, exactly
    // the 12 of jz, and -2147483648 fills the 11 of n. A NULL reads as null in number and date
    // fields but as empty text in C fields, which includes t. The zero date also reads as null.
    const std::vector<std::vector<std::string>> rows = {
        {"12.50", "-3", "200", "2006-01-02 03:04:05", "车床", "<null>", "20060102", "0.250000", "-12345678.5000",
         "铣床"},
        {"<null>", "", "<null>", "", "", "7", "<null>", "<null>", "<null>", ""},
        {"-99999999.99", "1", "1", "2007-01-01 00:00:00", "x", "-2147483648", "<null>", "<null>", "<null>", ""},
    };
    // -1e300 and the 26 integer digits fit no number field: left blank and
    // counted.
    EXPECT_EQ(exporter.GetLastError(), "有2个值被截断");
    // Two independent readers see the same file, so a mistake shared by the writer and the
    // project's own reader still shows up against dbfread.
    for (const DbfPeer::Table& table : {DbfPeer::ReadWithDbfread(path), DbfPeer::ReadWithOwnReader(path)}) {
        ASSERT_EQ(table.error, "");
        EXPECT_EQ(table.fields, fields);
        EXPECT_EQ(DbfPeer::Differences(fields, table.records, rows), "");
    }
    const std::string bytes = ZkTest::ReadFile(path);
    // The size is asserted first because byte 29 of the header is read by index.
    ASSERT_GT(bytes.size(), 32u);
    EXPECT_EQ(bytes[0], '\x03');
    EXPECT_EQ(bytes[29], '\x7A') << "the code page of GBK";
    EXPECT_EQ(bytes.back(), '\x1A');

    // The same exporter is used again, so its message must be replaced: the truncation notice from
    // the first export may not survive.
    EXPECT_FALSE(exporter.Excute("no_such_table", files / "none.dbf"));
    EXPECT_EQ(exporter.GetLastError(), "得到数据库结果集错误");
    EXPECT_FALSE(std::filesystem::exists(files.path / "none.dbf"));
    // Counted over both exports together.
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(MaintenancePackageDbTest, AFullDiskFailsTheDbfExportWithItsMessage)
{
    Run("CREATE TABLE many (id INT PRIMARY KEY, mc VARCHAR(40))");
    // The seq_1_to_400 table comes from MariaDB's sequence engine, so the test needs that server.
    // An INT field alone takes 11 bytes, so 400 records need at least 4400, more than the 4096
    // allowed below.
    Run("INSERT INTO many SELECT seq, CONCAT('设备', seq) FROM seq_1_to_400");
    const std::string path = files / "many.dbf";
    // The header fits under the limit, the records do not.
    EXPECT_TRUE(ZkTest::SucceedsUnderFileSizeLimit(4096, [&](std::string& why) {
        // An exception is caught inside the lambda so that its text reaches why and the test can
        // tell a throw from a wrong message.
        try {
            CMysqlToDBF exporter;
            if (exporter.Excute("many", path))
                return (why = "the export succeeded"), false;
            why = exporter.GetLastError();
            return why == "写入dbf数据库时出错" && !std::filesystem::exists(path);
        } catch (const std::exception& error) {
            why = std::string("the export threw: ") + error.what();
            return false;
        }
    }));
    // A default-constructed iterator is the end, so the distance is the number of entries in the
    // folder, whatever a leftover might be called.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path), {}), 0) << "no temporary file is left";
}
