// Restores, initialisations and imports take effect whole or not at all:
// the host (and the client it started) killed at random points leaves
// every table as before or as after, never half.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>

#include <QPlainTextEdit>

#include "DatabaseTestSupport.h"
#include "asset/commonlib/maintenance/DbCommands.h"
#include "asset/commonlib/maintenance/StagedLoad.h"
#include "platform/text/Text.h"

using namespace Tessilon;

namespace {

void StagedWriteGzip(const std::string& path, const std::string& text)
{
    gzFile file = ::gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::gzwrite(file, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
    ASSERT_EQ(::gzclose(file), Z_OK);
}

// A dump of two tables, one statement a row, so that a run lasts long
// enough to be killed inside.
std::string StagedDump(int rowsA, int rowsB)
{
    std::string script;
    for (const auto& [table, rows] : {std::pair<const char*, int>{"equip_a", rowsA}, {"equip_b", rowsB}}) {
        script += std::string("DROP TABLE IF EXISTS ") + table + ";\nCREATE TABLE " + table +
                  " (id INT PRIMARY KEY, mc VARCHAR(20)) ENGINE=InnoDB;\n";
        for (int i = 1; i <= rows; ++i)
            script += std::string("INSERT INTO ") + table + " VALUES (" + std::to_string(i) + ", '新" +
                      std::to_string(i) + "');\n";
    }
    return script;
}

}  // namespace

class StagedLoadDbTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        Properties config;
        settings.CopyTo(&config);
        ASSERT_TRUE(config.Save((home.folder / "config.properties").c_str()));
    }

    void MakeBefore()
    {
        Run("DROP TABLE IF EXISTS equip_a, equip_b, danwei");
        Run("CREATE TABLE equip_a (id INT PRIMARY KEY, mc VARCHAR(20))");
        Run("CREATE TABLE equip_b (id INT PRIMARY KEY, mc VARCHAR(20))");
        Run("CREATE TABLE danwei (id INT PRIMARY KEY AUTO_INCREMENT, name VARCHAR(20))");
        Run("INSERT INTO equip_a VALUES (1, '旧1'), (2, '旧2'), (3, '旧3')");
        Run("INSERT INTO equip_b VALUES (1, '旧1'), (2, '旧2')");
        Run("INSERT INTO danwei VALUES (1, '总院'), (9, '分院')");
    }

    // The row count of every table of the database, and whether any row
    // is of the dump: "danwei=2 equip_a=3 equip_b=2".
    std::string State()
    {
        std::string state;
        mysqlpp::StoreQueryResult tables = Store("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                 "TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME");
        for (const mysqlpp::Row& row : tables) {
            const std::string table(row[0].data(), row[0].length());
            state += (state.empty() ? "" : " ") + table + "=" + Scalar("SELECT COUNT(*) FROM `" + table + "`");
        }
        return state;
    }

    // The stages of this test's database (whose name they begin with, cut
    // to fit).
    std::string Stages()
    {
        return Scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '" +
                      database.substr(0, 40) + "%\\_\\_zk%'");
    }

    // Runs the restore of dump in a child process, killed with the client
    // after delay (or never, for a negative one); true when it completed.
    bool RestoreInChild(const std::string& dump, std::chrono::microseconds delay)
    {
        const pid_t host = ::fork();
        if (host < 0)
            return false;
        if (host == 0) {
            ::setpgid(0, 0);
            CommandRestore restore(nullptr, nullptr);
            std::unique_ptr<CRedirect> run(restore.NewCommand(dump.c_str()));
            const int result = run ? (run->SetSleepInterval(1), run->Run()) : 1;
            // No destructor runs: the parent's connection stays its own.
            ::_exit(result == 0 ? 0 : 1);
        }
        ::setpgid(host, host);
        int status = 0;
        if (delay.count() >= 0) {
            ::usleep(static_cast<useconds_t>(delay.count()));
            ::kill(-host, SIGKILL);
        }
        ::waitpid(host, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    ZkTest::TempDir files;
};

TEST_F(StagedLoadDbTest, AKilledRestoreLeavesTheDatabaseAsBeforeOrAsAfter)
{
    const std::string dump = files / "dump.gz";
    StagedWriteGzip(dump, StagedDump(100, 100));
    MakeBefore();
    const std::string before = State();
    ASSERT_EQ(before, "danwei=2 equip_a=3 equip_b=2");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(RestoreInChild(dump, std::chrono::microseconds(-1)));
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const std::string after = State();
    // Tables the dump does not hold stay as they were.
    ASSERT_EQ(after, "danwei=2 equip_a=100 equip_b=100");
    EXPECT_EQ(Stages(), "0");

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> point(0, whole.count());
    int killedBefore = 0;
    for (int run = 0; run < 8; ++run) {
        MakeBefore();
        const std::chrono::microseconds delay(point(random));
        RestoreInChild(dump, delay);
        // What the next start does, once the server has seen the dead
        // host's connection go.
        for (int tries = 0; tries < 500 && Stages() != "0"; ++tries) {
            RemoveDeadStages(Manager()->GetConnection());
            ::usleep(2000);
        }
        const std::string state = State();
        EXPECT_TRUE(state == before || state == after) << "killed after " << delay.count() << " us: " << state;
        EXPECT_EQ(Stages(), "0") << "the dead run's database is dropped";
        killedBefore += state == before;
    }
    // Most kills land inside the load, whose tables never reach the target.
    EXPECT_GT(killedBefore, 0);
}

TEST_F(StagedLoadDbTest, AFailedLoadChangesNothingAndAnImportAddsToCopies)
{
    MakeBefore();
    const std::string before = State();
    QPlainTextEdit output;

    // The client stops at the failing statement: nothing of the script
    // reaches the database.
    const std::string bad = files / "bad.sql";
    std::ofstream(bad) << "DROP TABLE equip_a;\nCREATE TABLE made (a INT);\nSELEC nothing;\n";
    CommandInitDB init(nullptr, &output);
    std::unique_ptr<CRedirect> run(init.NewCommand(bad.c_str()));
    ASSERT_NE(run, nullptr);
    run->SetSleepInterval(1);
    EXPECT_EQ(run->Run(), -7);
    run.reset();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Stages(), "0");

    // A data file that only inserts adds to the tables it finds.
    const std::string adds = files / "adds.gz";
    // GBK, as peers write it.
    StagedWriteGzip(adds, Text::Utf8ToGbk("-- Z\nINSERT INTO danwei (name) VALUES ('检验科');\n"
                                          "INSERT INTO equip_b VALUES (3, 'x');\n"));
    CommandImport import(nullptr, &output, "Z", database.c_str(), "");
    run.reset(import.NewCommand(adds.c_str()));
    ASSERT_NE(run, nullptr);
    run->SetSleepInterval(1);
    EXPECT_EQ(run->Run(), 0) << output.toPlainText().toStdString();
    run.reset();
    EXPECT_EQ(State(), "danwei=3 equip_a=3 equip_b=3");
    EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(CONCAT(id, name) ORDER BY id) FROM danwei"), "1总院,9分院,10检验科")
        << "the copy keeps the rows and the counter";

    // A database of a run that died, no longer locked, goes at the next
    // start; one whose run is alive stays.
    const std::string dead = database.substr(0, 40) + "__zkdead01", alive = database.substr(0, 40) + "__zkalive1";
    Run("CREATE DATABASE " + dead);
    Run("CREATE DATABASE " + alive);
    mysqlpp::Connection holder(true);
    holder.connect(nullptr, "127.0.0.1", server.user.c_str(), server.password.c_str(), server.port);
    holder.query("SELECT GET_LOCK('" + alive + "', 0)").store();
    RemoveDeadStages(Manager()->GetConnection());
    EXPECT_EQ(Stages(), "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + alive + "'"), "1");
    holder.disconnect();
    Run("DROP DATABASE " + alive);
}
