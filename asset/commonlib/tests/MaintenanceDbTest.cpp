/*
 * Runs the backup, restore, export, import, initialisation and SQL file commands against a live
 * MySQL server, using the real client tools as child processes. The config.properties written by
 * WriteConfig decides which database a backup, restore or initialisation works on, so a round trip
 * dumps first, then points the file at the second database and restores. A command either refuses
 * its input, giving no run and a message in the output box, or hands back a CRedirect whose Run
 * returns the tool's result. Success is judged by the server's own state, such as checksums, row
 * counts and the tables that exist, and by what is left on disk.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "DatabaseTestSupport.h"
#include "asset/commonlib/maintenance/DbCommands.h"
#include "asset/commonlib/maintenance/DlgRun.h"
#include "asset/commonlib/maintenance/ExecuteSqlFile.h"
#include "asset/commonlib/maintenance/MysqlToDBF.h"
#include "platform/ui/MessageSink.h"

using namespace Tessilon;

namespace {

// A file that can't be opened reads as an empty string, just like an empty one. Reading to the end
// instead of asking for the size first also suits /proc entries, which report a size of 0.
std::string MaintenanceRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Each test gets two databases: the fixture's own, filled with sample tables, and an empty second
// one as the target of restores and imports.
class MaintenanceDbTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A fatal failure in the base SetUp returns only from that method, so it has to be looked
        // for here before any statement is run.
        if (HasFatalFailure())
            return;
        second = database + "_b";
        Run("DROP DATABASE IF EXISTS " + second);
        Run("CREATE DATABASE " + second + " CHARACTER SET utf8mb4");
        Run("CREATE TABLE equip_main (id INT PRIMARY KEY, mc VARCHAR(40), jz DECIMAL(10,2), note TEXT)");
        // Values that a dump could easily spoil: the SQL text 'a\bb' is stored as a, a backspace
        // and b, and the other rows hold a line that looks like a console prompt, a semicolon and
        // a comment mark inside a string, an escaped quote, and NULL next to 0.
        Run("INSERT INTO equip_main VALUES (1, '车床', 12.50, 'a\\bb'), (2, 'Press any key to continue . . .', NULL, "
            "'中文;--x'), (3, 'q\\'uote', 0, NULL)");
        Run("CREATE TABLE danwei (dwid INT PRIMARY KEY, dwmc VARCHAR(40))");
        Run("INSERT INTO danwei VALUES (1, '总院'), (2, '分院')");
        WriteConfig(database);
    }
    void TearDown() override
    {
        // When the connection could not be made there is nothing to send the DROP through. It
        // comes before the base TearDown, while the connection is still in use.
        if (Manager()->TryGetConnection())
            Run("DROP DATABASE IF EXISTS " + second);
        DatabaseTest::TearDown();
    }

    // config.properties of the program folder, as the commands read it.
    void WriteConfig(const std::string& name, const std::string& port = "")
    {
        // Starts from the fixture's settings and replaces only the database, and the port when one
        // is given; an empty port keeps the one in the settings.
        Properties config;
        settings.CopyTo(&config);
        config.SetString("database", name.c_str());
        if (!port.empty())
            config.SetString("port", port.c_str());
        ASSERT_TRUE(config.Save((home.folder / "config.properties").c_str()));
    }

    // CHECKSUM TABLE of the table in a database.
    std::string Checksum(const std::string& db, const std::string& table)
    {
        // The server works the checksum out from the rows, so equal tables in two databases give
        // equal values. Column 0 of the answer is the table's name, column 1 the checksum.
        mysqlpp::StoreQueryResult result = Store("CHECKSUM TABLE " + db + "." + table);
        return result.num_rows() ? std::string(result[0][1].data(), result[0][1].length()) : "<none>";
    }

    // Returns 1 when the command refuses to make a run, otherwise the tool's own result. A refusal
    // can therefore be mistaken neither for success, 0, nor for the -7 that the tests expect of a
    // tool that failed.
    static int RunCommand(CDlgRun::CommandRun& command, const std::string& file)
    {
        std::unique_ptr<CRedirect> run(command.NewCommand(file.c_str()));
        if (!run)
            return 1;
        run->SetSleepInterval(5);
        return run->Run();
    }

    std::string second;
    QPlainTextEdit output;
    ZkTest::TempDir files;
};

TEST_F(MaintenanceDbTest, ABackupRestoresIntoAnEmptyDatabase)
{
    const std::string dump = files / "demo.gz";
    CommandBackup backup(nullptr, &output, "");
    std::unique_ptr<CRedirect> run(backup.NewCommand(dump.c_str()));
    ASSERT_NE(run, nullptr) << output.toPlainText().toStdString();
    run->SetSleepInterval(5);
    // The cast is unchecked; it holds as long as a backup's run is a ToolRedirect.
    auto* tool = static_cast<ToolRedirect*>(run.get());
    // The password travels in a private file that no folder names, never
    // on the command line.
    ASSERT_NE(tool->m_pOptionFile, nullptr);
    // Copied now, because m_pOptionFile is null once the run is over and the path is compared
    // after that.
    const std::string optionFile = tool->m_pOptionFile->Path();
    // The path names the descriptor's number in the child, which need not be the number this
    // process uses for the same file.
    EXPECT_EQ(optionFile, "/dev/fd/" + std::to_string(tool->m_pOptionFile->ChildDescriptor()));
    struct stat info {};
    ASSERT_EQ(::fstat(tool->m_pOptionFile->Descriptor(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No links means that no folder entry leads to the file, so it disappears when the last
    // descriptor on it is closed, even if a process is killed.
    EXPECT_EQ(info.st_nlink, 0u);
    // Opening the file through /proc/self/fd reads from its start and leaves the descriptor's own
    // offset, which the child may depend on, where it was.
    EXPECT_NE(MaintenanceRead("/proc/self/fd/" + std::to_string(tool->m_pOptionFile->Descriptor())).find(server.password),
              std::string::npos);
    std::string cmdline;
    QTimer::singleShot(0, [&] { cmdline = MaintenanceRead("/proc/" + std::to_string(run->ChildPid()) + "/cmdline"); });
    EXPECT_EQ(run->Run(), 0) << output.toPlainText().toStdString();
    // The child may be gone before the timer runs; the vector it was
    // started with is the same.
    for (const std::string& argument : run->Arguments())
        EXPECT_EQ(argument.find(server.password), std::string::npos) << argument;
    // Argument 0 is the program. The MySQL tools accept this option only ahead of all others, so
    // it has to be argument 1.
    EXPECT_EQ(run->Arguments().at(1), "--defaults-extra-file=" + optionFile);
    if (!cmdline.empty()) {
        EXPECT_NE(cmdline.find("--defaults-extra-file=" + optionFile), std::string::npos) << cmdline;
        EXPECT_EQ(cmdline.find(server.password), std::string::npos);
    }
    EXPECT_EQ(tool->m_pOptionFile, nullptr) << "the option file goes with the run";
    run.reset();

    WriteConfig(second);
    CommandRestore restore(nullptr, &output);
    EXPECT_EQ(RunCommand(restore, dump), 0) << output.toPlainText().toStdString();
    for (const char* table : {"equip_main", "danwei"})
        EXPECT_EQ(Checksum(second, table), Checksum(database, table)) << table;
    // The backspace must come back as one character, not as a backslash followed by a letter.
    EXPECT_EQ(Scalar("SELECT note FROM " + second + ".equip_main WHERE id = 1"), "a\bb");
}

TEST_F(MaintenanceDbTest, AFailedDumpLeavesTheOldFile)
{
    const std::string dump = files / "old.gz";
    std::ofstream(dump) << "old";
    WriteConfig("zk_no_such_database");
    CommandBackup backup(nullptr, &output, "");
    EXPECT_EQ(RunCommand(backup, dump), -7);
    EXPECT_EQ(MaintenanceRead(dump), "old");
    const std::string text = output.toPlainText().toStdString();
    EXPECT_NE(text.find("zk_no_such_database"), std::string::npos) << "the tool's error is shown: " << text;
    EXPECT_NE(text.find("备份文件没有写入：" + dump), std::string::npos) << text;
    // Only old.gz may be in the folder. The count is taken here because a dump's temporary file
    // stands beside its target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path), {}), 1) << "no temporary file is left";

    // Refused before anything runs.
    struct Case {
        std::string database, port, file, message;
    };
    const std::string missingFolder = files / "missing/x.gz";
    // One setting or path is wrong in each case: a folder that does not exist, a port that is no
    // number, and a database name whose leading dash a tool could take for an option.
    const Case cases[] = {
        {database, "", missingFolder, "文件不能创建：" + missingFolder},
        {database, "abc", dump, "端口号不合法：abc"},
        {"-x", "", dump, "数据库名称不合法：-x"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a message found below comes from the case at hand.
        output.clear();
        WriteConfig(c.database, c.port);
        CommandBackup refused(nullptr, &output, "");
        EXPECT_EQ(std::unique_ptr<CRedirect>(refused.NewCommand(c.file.c_str())), nullptr) << c.message;
        EXPECT_NE(output.toPlainText().toStdString().find(c.message), std::string::npos)
            << output.toPlainText().toStdString();
    }
    CommandBackup badTable(nullptr, &output, "equip_main -x");
    EXPECT_EQ(std::unique_ptr<CRedirect>(badTable.NewCommand(dump.c_str())), nullptr);
}

TEST_F(MaintenanceDbTest, RestoreRefusesFilesThatDoNotUnpackWhole)
{
    const std::string dump = files / "good.gz";
    CommandBackup backup(nullptr, &output, "");
    ASSERT_EQ(RunCommand(backup, dump), 0);
    const std::string bytes = MaintenanceRead(dump);
    const std::string truncated = files / "truncated.gz", flipped = files / "flipped.gz", plain = files / "plain.gz",
                      empty = files / "empty.gz";
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::string damaged = bytes;
    // A gzip file ends with a CRC of four bytes and a length of four. The sixth byte from the end
    // thus lies in the CRC: all the data unpacks without trouble and only the final comparison can
    // tell that something is wrong.
    damaged[damaged.size() - 6] ^= 0x40;  // the CRC
    std::ofstream(flipped, std::ios::binary) << damaged;
    // zlib's reading functions pass a file without a gzip header through unchanged and read an
    // empty one as no data, both without an error, so these two need a check of their own.
    std::ofstream(plain) << "DROP DATABASE x;";
    std::ofstream(empty) << "";
    WriteConfig(second);
    struct Case {
        std::string file, message;
    };
    const Case cases[] = {
        {truncated, "文件不是完整的gzip文件："}, {flipped, "文件不是完整的gzip文件："},
        {plain, "文件不是完整的gzip文件："},     {empty, "文件不是完整的gzip文件："},
        {files / "none.gz", "文件不能打开："},
    };
    for (const Case& c : cases) {
        output.clear();
        CommandRestore restore(nullptr, &output);
        EXPECT_EQ(std::unique_ptr<CRedirect>(restore.NewCommand(c.file.c_str())), nullptr) << c.file;
        EXPECT_NE(output.toPlainText().toStdString().find(c.message + c.file), std::string::npos)
            << output.toPlainText().toStdString();
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '" + second + "'"), "0");

    // What unpacks whole is private to the host, whatever the umask says.
    const mode_t mask = ::umask(022);
    std::string error;
    const std::string unpacked = files / "unpacked.sql";
    // EXPECT, not ASSERT, because returning here would leave the changed umask in force for the
    // whole process.
    EXPECT_EQ(UnpackGzipFile(dump, unpacked, {}, error), 1) << error;
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(unpacked.c_str(), &info), 0);
    // Under a umask of 022 a file created with the usual 0666 would end up as 0644, so 0600 shows
    // that the narrower mode was asked for.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(MaintenanceDbTest, AnExportImportsWithItsMarkerOnly)
{
    const std::string exported = files / "export.gz";
    CommandExport exporter(nullptr, &output, "equip_main danwei", "A", "");
    ASSERT_EQ(RunCommand(exporter, exported), 0) << output.toPlainText().toStdString();
    // The exporter lives until the end of the test, so its stream is closed by hand before the
    // imports open the file.
    exporter.CloseStream();

    CommandImport wrongMarker(nullptr, &output, "Z", second.c_str(), "");
    EXPECT_EQ(std::unique_ptr<CRedirect>(wrongMarker.NewCommand(exported.c_str())), nullptr);
    EXPECT_NE(output.toPlainText().toStdString().find("文件不是本系统导出的数据文件：" + exported), std::string::npos);

    // The export was made with the marker "A"; the small letter has to be accepted as the same
    // marker, while "Z" above is not.
    CommandImport importer(nullptr, &output, "a", second.c_str(), "");
    std::unique_ptr<CRedirect> run(importer.NewCommand(exported.c_str()));
    ASSERT_NE(run, nullptr) << output.toPlainText().toStdString();
    // The client starts with a sql_mode of its own, whatever the server's
    // default, so that it splits the file as the check did.
    const std::vector<std::string>& arguments = run->Arguments();
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), MysqlClientModeOption()), arguments.end());
    run->SetSleepInterval(5);
    EXPECT_EQ(run->Run(), 0) << output.toPlainText().toStdString();
    run.reset();
    for (const char* table : {"equip_main", "danwei"})
        EXPECT_EQ(Checksum(second, table), Checksum(database, table)) << table;

    // A plain backup is no export.
    const std::string backupFile = files / "backup.gz";
    CommandBackup backup(nullptr, &output, "");
    ASSERT_EQ(RunCommand(backup, backupFile), 0);
    output.clear();
    EXPECT_EQ(std::unique_ptr<CRedirect>(importer.NewCommand(backupFile.c_str())), nullptr);
    EXPECT_NE(output.toPlainText().toStdString().find("文件不是本系统导出的数据文件："), std::string::npos);
}

TEST_F(MaintenanceDbTest, AnImportRunsOnlyTheStatementsOfAnExport)
{
    const std::string crafted = files / "crafted.gz";
    gzFile file = gzopen(crafted.c_str(), "wb");
    // The marker and the first statement are acceptable and only the last statement is not. The
    // count of 0 tables below then shows that the file is checked to its end before any of it is
    // run.
    const std::string script = "-- B\nCREATE TABLE t (a INT);\nDROP DATABASE " + database + ";\n";
    gzwrite(file, script.data(), static_cast<unsigned>(script.size()));
    gzclose(file);
    CommandImport importer(nullptr, &output, "B", second.c_str(), "");
    EXPECT_EQ(std::unique_ptr<CRedirect>(importer.NewCommand(crafted.c_str())), nullptr);
    EXPECT_NE(output.toPlainText().toStdString().find("数据文件含有不允许的语句：DROP DATABASE"), std::string::npos)
        << output.toPlainText().toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '" + second + "'"), "0");
}

TEST_F(MaintenanceDbTest, AHostileImportRunsNothing)
{
    Run("CREATE TABLE " + second + ".canary (a INT)");
    // With this table in place the INSERT would succeed if it were run, so the row count of 0 at
    // the end really tells that it was not.
    Run("CREATE TABLE " + second + ".danwei (dwid INT PRIMARY KEY AUTO_INCREMENT, dwmc VARCHAR(40))");
    const std::string hostile = files / "hostile.gz";
    gzFile file = gzopen(hostile.c_str(), "wb");
    // The INSERT reads differently under the two modes. With backslash escapes, \' is a quote
    // inside the string, which then runs on to the last quote and holds the DROP as mere text.
    // With NO_BACKSLASH_ESCAPES the string is a single backslash and the DROP is a statement. The
    // SET therefore has to be refused, or the check and the client would split the file in
    // different places.
    const std::string script = "-- B\nSET sql_mode='NO_BACKSLASH_ESCAPES';\nINSERT INTO danwei (dwmc) VALUES ('\\'); DROP TABLE " +
                               second + ".canary; -- ');\n";
    gzwrite(file, script.data(), static_cast<unsigned>(script.size()));
    gzclose(file);
    CommandImport importer(nullptr, &output, "B", second.c_str(), "");
    EXPECT_EQ(std::unique_ptr<CRedirect>(importer.NewCommand(hostile.c_str())), nullptr);
    EXPECT_NE(output.toPlainText().toStdString().find("数据文件含有不允许的语句：SET sql_mode='NO_BACKSLASH_ESCAPES';"),
              std::string::npos)
        << output.toPlainText().toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '" + second +
                     "' AND table_name = 'canary'"),
              "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + second + ".danwei"), "0");
}

TEST_F(MaintenanceDbTest, ScriptsLeavingTheStageAreRefused)
{
    WriteConfig(second);
    Run("CREATE TABLE " + second + ".equip_a (id INT PRIMARY KEY)");
    Run("INSERT INTO " + second + ".equip_a VALUES (1), (2), (3)");
    // A dump made of the database by its name, whose second INSERT fails.
    const std::string named = files / "named.gz";
    gzFile file = gzopen(named.c_str(), "wb");
    // The statements before USE would act on the stage, those after it on the real database. If
    // they ran, equip_a would be rebuilt and the second INSERT would fail on the duplicate key,
    // leaving 1 row where the test expects 3.
    const std::string dump = "DROP TABLE IF EXISTS equip_a;\nCREATE TABLE equip_a (id INT PRIMARY KEY);\nUSE " + second +
                             ";\nDROP TABLE IF EXISTS equip_a;\nCREATE TABLE equip_a (id INT PRIMARY KEY);\n"
                             "INSERT INTO equip_a VALUES (1);\nINSERT INTO equip_a VALUES (1);\n";
    gzwrite(file, dump.data(), static_cast<unsigned>(dump.size()));
    gzclose(file);
    const std::string init = files / "init.sql";
    // The same step out of the stage without USE: the table is named with its database, in
    // backquotes.
    std::ofstream(init) << "CREATE TABLE made (a INT);\nDROP TABLE `" << second << "`.equip_a;\n";
    struct Case {
        std::unique_ptr<CDlgRun::CommandRun> command;
        std::string file, refused;
    };
    Case cases[] = {
        {std::make_unique<CommandRestore>(nullptr, &output), named, "USE " + second + ";"},
        {std::make_unique<CommandInitDB>(nullptr, &output), init, "DROP TABLE `" + second + "`"},
    };
    for (Case& c : cases) {
        output.clear();
        std::unique_ptr<CRedirect> run(c.command->NewCommand(c.file.c_str()));
        EXPECT_EQ(run, nullptr) << c.file;
        // If a run is handed back against expectation it is carried out, so that the counts below
        // also show what it did to the database.
        if (run) {
            run->SetSleepInterval(5);
            run->Run();
            run.reset();
        }
        EXPECT_NE(output.toPlainText().toStdString().find("脚本含有不允许的语句：" + c.refused), std::string::npos)
            << output.toPlainText().toStdString();
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + second + ".equip_a"), "3");
        // In LIKE an underscore stands for any character, so the two before zk are escaped. The
        // name made is looked for in the target and in its stages only, as other databases on the
        // server may have such a table.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'made' AND (table_schema = '" +
                         second + "' OR table_schema LIKE '" + second + "\\_\\_zk%')"),
                  "0");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '" + second +
                         "\\_\\_zk%'"),
                  "0")
            << "the stage goes with the refused run";
    }
}

TEST_F(MaintenanceDbTest, InitialisationRunsTheScriptAndFailsWithTheTool)
{
    const std::string good = files / "init.sql", bad = files / "bad.sql";
    std::ofstream(good) << "CREATE TABLE made (a INT);\nINSERT INTO made VALUES (7);\n";
    // The client stops at the first error, so never is not reached, but first_one has been made by
    // then and must vanish as well.
    std::ofstream(bad) << "CREATE TABLE first_one (a INT);\nSELEC nothing;\nCREATE TABLE never (a INT);\n";
    CommandInitDB init(nullptr, &output);
    EXPECT_EQ(RunCommand(init, good), 0);
    EXPECT_EQ(Scalar("SELECT a FROM made"), "7");
    EXPECT_EQ(RunCommand(init, bad), -7);
    EXPECT_NE(output.toPlainText().toStdString().find("ERROR 1064"), std::string::npos);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_name IN ('never', 'first_one')"),
              "0")
        << "a script that fails takes no effect";
}

TEST_F(MaintenanceDbTest, AScriptsClientCommandsReachNoShellNorFile)
{
    // The client's own commands are words at the start of a line that no
    // statement check can tell from SQL; the client runs sandboxed, so they
    // end the run instead of acting, and the stage goes with it.
    const std::filesystem::path reached = files / "reached";
    const std::string script = files / "client.sql";
    for (const std::string command : {"system touch " + reached.string(), "tee " + reached.string()}) {
        // The command gets a line of its own, as the client looks for its commands at the start of
        // a line.
        std::ofstream(script, std::ios::trunc) << "CREATE TABLE made (a INT);\n" << command << "\nSELECT 1;\n";
        CommandInitDB init(nullptr, &output);
        EXPECT_NE(RunCommand(init, script), 0) << command;
        EXPECT_FALSE(std::filesystem::exists(reached)) << command;
        // Other tests of this server make tables named so in databases of their own.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'made' AND (table_schema = '" +
                         database + "' OR table_schema LIKE '" + database + "\\_\\_zk%')"),
                  "0")
            << command;
    }
}

TEST_F(MaintenanceDbTest, TheRunDialogEndsWithTheToolsResult)
{
    for (bool succeeds : {true, false}) {
        WriteConfig(succeeds ? database : "zk_no_such_database");
        CDlgRun dialog;
        CommandBackup backup(nullptr, dialog.Output(), "");
        dialog.m_pCommand = &backup;
        dialog.m_strTitle = "备份数据库";
        // Called by hand because the dialog is never opened; the fields are then filled and
        // pressed through their object names.
        dialog.OnInitDialog();
        dialog.findChild<QLineEdit*>("1022")->setText(QString::fromStdString(files / "dialog.gz"));
        // The click returns only when the tool has ended, which is why the text can be read on the
        // next line.
        dialog.findChild<QPushButton*>("1023")->click();
        const QString text = dialog.findChild<QPlainTextEdit*>("1026")->toPlainText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("备份数据库...\n"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(succeeds ? QStringLiteral("\n完成。") : QStringLiteral("\n失败。")))
            << text.toStdString();
        // After a run, good or bad, the run button stays off and button 2 is on, so the same
        // dialog can't start a second run.
        EXPECT_FALSE(dialog.findChild<QPushButton*>("1023")->isEnabled());
        EXPECT_TRUE(dialog.findChild<QPushButton*>("2")->isEnabled());
        EXPECT_FALSE(dialog.findChild<QPushButton*>("1021")->isEnabled());
    }
    RecordingMessageSink messages;
    CDlgRun empty;
    empty.OnInitDialog();
    // No file and no command have been set, so the empty file name must be reported before the
    // command is used.
    empty.OnBnClickedButtonRun();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"请选择文件。"});
}

TEST_F(MaintenanceDbTest, SqlFilesSucceedOnlyWhenSilent)
{
    Run("CREATE TABLE counts (a INT)");
    struct Case {
        const char* script;
        bool ok;
        const char* error;
    };
    // The third script is valid SQL but prints a row. Any output counts as failure, and the
    // printed text is handed back as the error.
    const Case cases[] = {
        {"INSERT INTO counts VALUES (1);\nUPDATE counts SET a = 2;\n", true, ""},
        {"INSERT INTO counts VALUES (1);\nINSER INTO counts VALUES (2);\n", false, "ERROR 1064"},
        {"SELECT 'visible';\n", false, "visible"},
    };
    ExecuteSqlFile execute;
    execute.m_nSleepInterval = 5;
    for (const Case& c : cases) {
        const std::string file = files / "script.sql";
        std::ofstream(file, std::ios::trunc) << c.script;
        std::string error;
        EXPECT_EQ(execute.Execute(file.c_str(), &settings, error), c.ok) << c.script;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Searching for an empty text succeeds in any string, so the check above proves nothing
        // for the good script and the error has to be compared on its own.
        if (c.ok) {
            EXPECT_EQ(error, "");
        }
    }
    // The 2 comes from the first script, which inserts 1 and updates it. The second script's 1
    // does not count here, and its 2 never arrives because of the misspelt INSER.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM counts WHERE a = 2"), "1");

    // A bag without "database" runs in quellix; a null bag is the manager's.
    Properties noDatabase;
    settings.CopyTo(&noDatabase);
    noDatabase.RemoveKey("database");
    const std::string file = files / "one.sql";
    std::ofstream(file) << "INSERT INTO counts VALUES (5);\n";
    std::string error;
    EXPECT_FALSE(execute.Execute(file.c_str(), &noDatabase, error));
    EXPECT_NE(error.find("quellix"), std::string::npos) << error;
    // The same script that failed without a database name succeeds here, since the manager's
    // settings name the test database.
    EXPECT_TRUE(execute.Execute(file.c_str(), nullptr, error)) << error;
    // The client does not start: the runner's own message.
    EXPECT_FALSE(execute.Execute((files / "missing.sql").c_str(), nullptr, error));
    EXPECT_NE(error.find("创建进程错误。"), std::string::npos) << error;
}

TEST_F(MaintenanceDbTest, PasswordsWithQuotesHashesAndLineBreaks)
{
    // Accounts belong to the whole server, not to a database, so the process id keeps test runs at
    // the same time apart and the test has to drop the account itself.
    const std::string user = "zk_pw_" + std::to_string(::getpid());
    // Each of these characters means something in an option file: the quote and the backslash need
    // escaping, # begins a comment and a line break ends the value. The SQL literal below spells
    // the same password with SQL's own escapes.
    const std::string password = "a\"b#c\\d\ne";
    Run("DROP USER IF EXISTS '" + user + "'@'127.0.0.1'");
    Run("CREATE USER '" + user + "'@'127.0.0.1' IDENTIFIED BY 'a\"b#c\\\\d\\ne'");
    Run("GRANT ALL ON " + database + ".* TO '" + user + "'@'127.0.0.1'");
    Run("CREATE TABLE counts (a INT)");
    Properties bag;
    settings.CopyTo(&bag);
    bag.SetString("user", user.c_str());
    // The settings hold the password in its scrambled form, so the plain one can't be put into the
    // bag.
    const std::string scrambled = home.Storable(password);
    ASSERT_FALSE(scrambled.empty());
    bag.SetString("password", scrambled.c_str());
    const std::string file = files / "one.sql";
    std::ofstream(file) << "INSERT INTO counts VALUES (5);\n";
    ExecuteSqlFile execute;
    execute.m_nSleepInterval = 5;
    std::string error;
    EXPECT_TRUE(execute.Execute(file.c_str(), &bag, error)) << error;
    Run("DROP USER '" + user + "'@'127.0.0.1'");
    // The key that the fixture's stored password was scrambled with.
    EXPECT_EQ(home.Storable(server.password), settings.GetString("password", ""));
}

TEST_F(MaintenanceDbTest, AHostKilledDuringASqlFileLeavesNoPasswordOnDisk)
{
    ZkTest::TempDir temp;
    const std::string script = files / "slow.sql";
    std::ofstream(script) << "SELECT SLEEP(30);\n";
    const pid_t host = ::fork();
    ASSERT_GE(host, 0);
    // The child sets TMPDIR for itself alone and leaves through _exit, so neither the fixture's
    // TearDown nor the closing of the inherited connection runs a second time in it.
    if (host == 0) {
        // The host and the client it starts, one group to kill.
        ::setpgid(0, 0);
        ::setenv("TMPDIR", temp.path.c_str(), 1);
        ExecuteSqlFile execute;
        execute.m_nSleepInterval = 5;
        std::string error;
        execute.Execute(script.c_str(), &settings, error);
        ::_exit(0);
    }
    // Killed once the client is running the script.
    bool running = false;
    while (!running) {
        // The comparison is for the exact statement, so this query, whose longer text contains it,
        // does not find itself.
        running = Scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE info = 'SELECT SLEEP(30)'") != "0";
        int status = 0;
        // With WNOHANG, 0 means that the host is still running. Without this check a host that
        // ended early would keep the loop going for ever.
        ASSERT_EQ(::waitpid(host, &status, WNOHANG), 0) << "the host ended before it was killed";
    }
    ::kill(-host, SIGKILL);
    int status = 0;
    // Waits until the host is really gone before the folder is looked at, and collects its exit
    // status.
    ASSERT_EQ(::waitpid(host, &status, 0), host);
    // The server may go on sleeping for up to 30 seconds after its client has died, so the query
    // is ended here.
    const std::string sleeping = Scalar("SELECT ID FROM information_schema.processlist WHERE info = 'SELECT SLEEP(30)'");
    if (sleeping != "<none>") {
        try {
            Manager()->GetConnection()->query("KILL QUERY " + sleeping).exec();
        } catch (const mysqlpp::BadQuery&) {
            // It ended meanwhile.
        }
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path))
        EXPECT_EQ(MaintenanceRead(entry.path()).find(server.password), std::string::npos) << entry.path();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path), {}), 0) << "nothing is left in TMPDIR";
}

TEST_F(MaintenanceDbTest, WhatKilledRunsLeftGoesWithTheNextRun)
{
    // What a killed run leaves: its name, with no lock on it; a running
    // one holds its lock.
    ZkTest::TempDir temp;
    const char* const oldTemp = ::getenv("TMPDIR");
    // The text is copied because setenv may invalidate what getenv returned; the old pointer
    // serves later only to tell whether the variable was set.
    const std::string keptTemp = oldTemp ? oldTemp : "";
    ::setenv("TMPDIR", temp.path.c_str(), 1);
    // The time is set last, because creating restore.sql inside the folder renews the folder's own
    // time.
    const auto leave = [](const std::filesystem::path& path, bool folder) {
        if (folder) {
            std::filesystem::create_directory(path);
            std::ofstream(path / "restore.sql") << "DROP TABLE x;";
        } else {
            std::ofstream(path) << "-- dump";
        }
        // Made before this process started, as a former host's are.
        const timespec times[2] = {{946684800, 0}, {946684800, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    };
    leave(files.path / ".zkdump.Kil1ed", false);
    leave(files.path / ".zkdump.Runn1n", false);
    leave(files.path / ".zkdbf.Kil1ed", false);
    leave(temp.path / "zc.Kil1ed", true);
    leave(temp.path / "zkreport.Kil1ed", true);
    // The suffix has five letters where the other names have six, the length that mkstemp and
    // mkdtemp fill in, so it must be left alone.
    leave(temp.path / "zc.other", true);  // not a name of ours
    // A flock belongs to the open file, not to the process, so it also holds against the backup
    // below, which runs in this same process and opens the file anew.
    const int running = ::open((files.path / ".zkdump.Runn1n").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);

    const std::string dump = files / "next.gz";
    CommandBackup backup(nullptr, &output, "");
    EXPECT_EQ(RunCommand(backup, dump), 0) << output.toPlainText().toStdString();
    EXPECT_FALSE(std::filesystem::exists(files.path / ".zkdump.Kil1ed"));
    EXPECT_TRUE(std::filesystem::exists(files.path / ".zkdump.Runn1n")) << "a running backup keeps its file";
    ::close(running);

    WriteConfig(second);
    CommandRestore restore(nullptr, &output);
    EXPECT_EQ(RunCommand(restore, dump), 0) << output.toPlainText().toStdString();
    EXPECT_FALSE(std::filesystem::exists(temp.path / "zc.Kil1ed"));

    // Clears the leftovers in TMPDIR without a run of any command; the zkreport folder is checked
    // only after this call.
    RemoveWorkLeftovers();
    EXPECT_FALSE(std::filesystem::exists(temp.path / "zkreport.Kil1ed"));
    EXPECT_TRUE(std::filesystem::exists(temp.path / "zc.other"));

    CMysqlToDBF exporter;
    // The DBF export writes into the same folder and has to clear its own kind of leftover there,
    // as the backup did with its dumps.
    EXPECT_TRUE(exporter.Excute("danwei", files / "danwei.dbf")) << exporter.GetLastError();
    EXPECT_FALSE(std::filesystem::exists(files.path / ".zkdbf.Kil1ed"));
    if (oldTemp)
        ::setenv("TMPDIR", keptTemp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}
