#include <filesystem>
#include <fstream>
#include <memory>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "DatabaseTestSupport.h"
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
        if (HasFatalFailure())
            return;
        second = database + "_b";
        Run("DROP DATABASE IF EXISTS " + second);
        Run("CREATE DATABASE " + second + " CHARACTER SET utf8mb4");
        Run("CREATE TABLE equip_main (id INT PRIMARY KEY, mc VARCHAR(40))");
        Run("INSERT INTO equip_main VALUES (1, '车床'), (2, '铣床')");
        Run("CREATE TABLE danwei (id INT PRIMARY KEY, bm VARCHAR(20), parentCODE VARCHAR(20), name VARCHAR(40), "
            "XZ VARCHAR(4), istop INT, sjid INT, bjbm VARCHAR(20))");
        Run("INSERT INTO danwei VALUES (1, '1100000000', '99', '某单位', '3', 1, 0, '')");
        Properties config;
        settings.CopyTo(&config);
        ASSERT_TRUE(config.Save((home.folder / "config.properties").c_str()));
    }
    void TearDown() override
    {
        if (Manager()->TryGetConnection())
            Run("DROP DATABASE IF EXISTS " + second);
        DatabaseTest::TearDown();
    }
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
    std::ofstream(files / "report/report2006-11-某单位.xml") << "<report/>";
    const std::string package = files / "上报.zip";
    {
        CDlgRunUpload dialog;
        CommandExport command(nullptr, dialog.Output(), "equip_main", "Z", "");
        dialog.m_pCommand = &command;
        dialog.m_strReportDir = files / "report/";
        dialog.OnInitDialog();
        dialog.findChild<QComboBox*>("2005")->setCurrentIndex(2);  // 2006
        dialog.findChild<QLineEdit*>("1022")->setText(QString::fromStdString(package));
        ASSERT_TRUE(dialog.Start(true)) << dialog.Output()->toPlainText().toStdString();
        EXPECT_EQ(dialog.ReportFileName(), "report2006-11-某单位.xml");
        EXPECT_TRUE(dialog.Output()->toPlainText().endsWith(QStringLiteral("完成。")));
    }
    EXPECT_EQ(EntryNames(package), (std::vector<std::string>{"__report/", "__report/data.zip",
                                                             "__report/report2006-11-某单位.xml"}));
    EXPECT_TRUE(messages.Texts().empty());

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

TEST_F(MaintenancePackageDbTest, ReceiptRefusesUnsafeAndDamagedPackages)
{
    const std::string data = files / "data.zip";
    std::ofstream(data) << "x";
    const std::string evil = files / "evil.zip";
    {
        CZipArchive archive;
        archive.Open(evil, CZipArchive::zipCreate);
        archive.AddNewFile(data, "__report/data.zip");
        archive.AddNewFile(data, "../evil");
        archive.Close();
    }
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

TEST_F(MaintenancePackageDbTest, ATableBecomesADbfFile)
{
    RecordingMessageSink messages;
    Run("CREATE TABLE `we``ird` (jz DECIMAL(10,2), t TINYINT, tu TINYINT UNSIGNED, rq DATETIME, mc VARCHAR(10), "
        "n INT)");
    Run("INSERT INTO `we``ird` VALUES (12.5, -3, 200, '2006-01-02 03:04:05', '车床', NULL), "
        "(NULL, NULL, NULL, NULL, NULL, 7), (1, 1, 1, '2007-01-01 00:00:00', 'x', 1)");
    const std::string path = files / "t.dbf";
    CMysqlToDBF exporter;
    ASSERT_TRUE(exporter.Excute("we`ird", path)) << exporter.GetLastError();
    const std::vector<CMysqlToDBF::FieldSpec>& fields = exporter.Fields();
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[0].type, 'B');
    EXPECT_EQ(fields[0].decimals, 2);
    EXPECT_EQ(fields[1].type, 'C');
    EXPECT_EQ(fields[2].type, 'B');
    EXPECT_EQ(fields[3].type, 'D');
    EXPECT_EQ(fields[3].width, 19);
    EXPECT_EQ(fields[4].width, 20);
    DfDbaseFile file;
    ASSERT_TRUE(file.OpenDBF(path));
    EXPECT_EQ(file.GetRecordCount(), 3u);
    ASSERT_TRUE(file.MoveFirst());
    std::string value;
    file.GetFieldValue(4, value);
    EXPECT_EQ(value, "车床");
    file.GetFieldValue(3, value);
    EXPECT_EQ(value, "2006-01-02 03:04:05");
    ASSERT_TRUE(file.MoveNext());
    file.GetFieldValue(4, value);
    EXPECT_EQ(value, "") << "NULL is an empty field";
    file.CloseDBF();

    EXPECT_FALSE(exporter.Excute("no_such_table", files / "none.dbf"));
    EXPECT_EQ(exporter.GetLastError(), "得到数据库结果集错误");
    EXPECT_FALSE(std::filesystem::exists(files.path / "none.dbf"));
    EXPECT_EQ(messages.Messages().size(), 1u);
}
