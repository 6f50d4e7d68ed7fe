// Record-number blocks from `db_count`, the start-number dialog, the top
// unit and its dialog, on a database of each test's own.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "asset/commonlib/database/GetUniqueID.h"
#include "asset/commonlib/database/UnitManagerForTrans.h"
#include "asset/commonlib/database/ui/DlgBeginNum.h"
#include "asset/commonlib/database/ui/DlgSetUseUnit.h"
#include "platform/ui/MessageSink.h"

extern char** environ;

namespace {

// The user's answers to the start-number dialog: a number, or cancel (0).
struct ScriptedStart {
    // Used up in order, one for each question; once they run out, further questions count as
    // cancelled.
    std::vector<unsigned> answers;
    int asked = 0;
    CGetUniqueID::StartNumberPrompt Prompt()
    {
        // The callback captures this object, so it must not be called after the object is gone;
        // the fixture's TearDown takes it out in time.
        return [this](unsigned, unsigned& number) {
            const unsigned answer = static_cast<std::size_t>(asked) < answers.size() ? answers[asked] : 0;
            ++asked;
            number = answer;
            return answer != 0;
        };
    }
};

class UniqueIdTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A fatal assertion in the base SetUp merely returns from that function, so without this
        // check the lines below would run without a usable database.
        if (HasFatalFailure())
            return;
        // The primary key allows one counter row for each pair of type and subKey. InnoDB is
        // needed for the rollback test, since the table has to take part in transactions.
        Run("create table db_count (type varchar(50), subKey varchar(50), ID int, primary key (type, subKey)) "
            "engine=InnoDB");
        // The number source is one instance shared by the whole process, so each test has to give
        // it its own connection and prompt.
        ids()->SwitchConnection(Manager()->GetConnection());
        ids()->SetStartNumberPrompt(start.Prompt());
    }
    void TearDown() override
    {
        // The shared instance outlives the fixture. Its connection and the prompt, which points
        // into this fixture, are taken away before the base class tears the database down.
        ids()->SwitchConnection(nullptr);
        ids()->SetStartNumberPrompt({});
        DatabaseTest::TearDown();
    }
    static CGetUniqueID* ids() { return CGetUniqueID::GetInstance(); }
    std::string Counter(const char* type = "T", const char* subKey = "S")
    {
        return Scalar(std::string("select ID from db_count where type = '") + type + "' and subKey = '" + subKey +
                      "'");
    }

    ScriptedStart start;
};

TEST_F(UniqueIdTest, AllocatesReadsAndSetsCounters)
{
    Run("insert into db_count values ('T', 'S', 100)");
    int number = 0;
    // A positive count hands out a block: the old counter is its first number, and the counter
    // moves on by the count. Here 100 to 104 are given out and 105 is stored.
    EXPECT_EQ(ids()->GetUniqueIDs("T", "S", number, 5), 1);
    EXPECT_EQ(number, 100);
    EXPECT_EQ(Counter(), "105");
    // A count of 0 looks at the next number without taking it.
    EXPECT_EQ(ids()->GetUniqueIDs("T", "S", number, 0), 1);
    EXPECT_EQ(number, 105);
    EXPECT_EQ(Counter(), "105");
    number = 7;
    EXPECT_EQ(ids()->GetUniqueIDs("T", "S", number, -3), 1);
    EXPECT_EQ(number, 7) << "below -2 nothing happens";
    number = 300;
    // A count of -1 stores the passed number as the counter, and number is an input here. Further
    // down the same call creates the row when there is none.
    EXPECT_EQ(ids()->GetUniqueIDs("T", "S", number, -1), 1);
    EXPECT_EQ(Counter(), "300");
    EXPECT_EQ(ids()->GetUniqueIDs("T", "S", number, -2), 1);
    EXPECT_EQ(number, 300);

    number = 500;
    EXPECT_EQ(ids()->GetUniqueIDs("T", "new", number, -1), 1);
    EXPECT_EQ(Counter("T", "new"), "500");
    // Reading a counter that has no row answers 1 and does not ask the user, unlike allocating
    // from it.
    EXPECT_EQ(ids()->GetUniqueIDs("T", "missing", number, 0), 1);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(Counter("T", "missing"), "<none>") << "reading stores nothing";
    EXPECT_EQ(start.asked, 0);
}

TEST_F(UniqueIdTest, AMissingCounterStartsWhereTheUserSays)
{
    // One answer for each of the three calls that ask: 0 cancels the first, 40 starts (T, S), and
    // 9 starts (T, init).
    start.answers = {0, 40, 9};
    int number = -1;
    EXPECT_EQ(ids()->GetUniqueIDs("T", "S", number, 3), 0) << "cancelled";
    EXPECT_EQ(Counter(), "<none>");
    // The cancelled call stored nothing, so the user is asked again. The answer 40 gives the block
    // 40 to 42 and leaves 43 in the row.
    EXPECT_EQ(ids()->GetUniqueIDs("T", "S", number, 3), 1);
    EXPECT_EQ(number, 40);
    EXPECT_EQ(Counter(), "43");
    // A count of -2 on a missing counter asks and stores the answer itself. No block is taken, so
    // the row holds 9 and not 10.
    EXPECT_EQ(ids()->GetUniqueIDs("T", "init", number, -2), 1);
    EXPECT_EQ(number, 9);
    EXPECT_EQ(Counter("T", "init"), "9");
    EXPECT_EQ(start.asked, 3);

    // A counter made by another program while the dialog was open: its
    // series holds.
    ids()->SetStartNumberPrompt([this](unsigned, unsigned& n) {
        // The row appears between the lookup that found nothing and the user's answer. The answer
        // 1 must then lose to the stored 70: the block is 70 and 71, and 72 is stored. Using the
        // answer would restart a series already in use.
        Run("insert into db_count values ('T', 'race', 70)");
        n = 1;
        return true;
    });
    EXPECT_EQ(ids()->GetUniqueIDs("T", "race", number, 2), 1);
    EXPECT_EQ(number, 70);
    EXPECT_EQ(Counter("T", "race"), "72");
}

TEST_F(UniqueIdTest, OddKeysRoundTripAndErrorsFail)
{
    // A quote and a trailing backslash would both break an SQL literal if they were not escaped;
    // the backslash would swallow the closing quote.
    const std::string type = "O'Brien\\";
    // 50 letters and two quote characters make 52, two more than the column takes.
    const std::string subKey = std::string(500, 'k').substr(0, 50) + "'\"";
    int number = 11;
    EXPECT_EQ(ids()->GetUniqueIDs(type, "x", number, -1), 1);
    EXPECT_EQ(Scalar("select concat(type, '|', ID) from db_count"), "O'Brien\\|11");
    EXPECT_EQ(ids()->GetUniqueIDs(type, "x", number, 4), 1);
    EXPECT_EQ(number, 11);
    EXPECT_EQ(ids()->GetUniqueIDs(type, subKey, number, -1), 0) << "too long for the column";
    // Reading with an overlong key is no error: no row matches, and the call succeeds as for a
    // missing counter.
    EXPECT_EQ(ids()->GetUniqueIDs("T", std::string(500, 'k'), number, 0), 1);

    RecordingMessageSink sink;
    // Without the table the server reports an error. The call must return 0 and show exactly one
    // message, which names the table.
    Run("drop table db_count");
    EXPECT_EQ(ids()->GetUniqueIDs("T", "S", number, 1), 0);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_NE(sink.Texts()[0].find("db_count"), std::string::npos) << sink.Texts()[0];
    ids()->SwitchConnection(nullptr);
    EXPECT_EQ(ids()->GetUniqueIDs("T", "S", number, 0), 0) << "no connection";
}

TEST_F(UniqueIdTest, ABigintCounterPastTheIntRangeIsRefused)
{
    // An int column could not hold these values. With bigint the database accepts counters that do
    // not fit the int the caller receives, so the range check has to come from the code and not
    // from the column.
    Run("alter table db_count modify ID bigint");
    Run("insert into db_count values ('T', 'past', 2147483648), ('T', 'edge', 2147483645), "
        "('T', 'low', -2147483649), ('T', 'top', 2147483647), ('T', 'fits', 2147483640)");
    const char* const refused = "设置的起始流水号不正确，请重新设置。";
    RecordingMessageSink sink;
    // The limit is 2147483647. From 2147483645 a block of 5 would end at 2147483649. A block of 3
    // would end exactly at the limit, but the counter to store would be 2147483648, so it is
    // refused as well. For the same reason "top" cannot give out even one number.
    const struct {
        const char* subKey;
        int count;
        const char* counter;  // the row afterwards
    } cases[] = {
        {"past", 1, "2147483648"}, {"past", 0, "2147483648"}, {"past", -2, "2147483648"},
        {"edge", 5, "2147483645"},  // the block would run past the int range
        {"edge", 3, "2147483645"},  // the counter after it would
        {"low", 3, "-2147483649"}, {"low", 0, "-2147483649"}, {"top", 1, "2147483647"},
    };
    for (const auto& c : cases) {
        sink.Clear();
        // 42 is no counter value here, so finding it again proves that a refused call leaves the
        // caller's number alone.
        int number = 42;
        EXPECT_EQ(ids()->GetUniqueIDs("T", c.subKey, number, c.count), 0) << c.subKey << " " << c.count;
        EXPECT_EQ(number, 42) << c.subKey << " " << c.count;
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{refused}) << c.subKey << " " << c.count;
        EXPECT_EQ(Counter("T", c.subKey), c.counter) << c.subKey << " " << c.count;
    }
    sink.Clear();
    int number = 0;
    // The same row that refused 3 and 5 still gives out 1, as the next counter, 2147483646, fits.
    EXPECT_EQ(ids()->GetUniqueIDs("T", "edge", number, 1), 1);
    EXPECT_EQ(number, 2147483645);
    // Reading at the limit works, because no larger value has to be stored.
    EXPECT_EQ(ids()->GetUniqueIDs("T", "top", number, 0), 1);
    EXPECT_EQ(number, 2147483647);
    // The largest block that fits: 2147483640 plus 7 is 2147483647, which can still be stored.
    EXPECT_EQ(ids()->GetUniqueIDs("T", "fits", number, 7), 1);
    EXPECT_EQ(number, 2147483640);
    EXPECT_EQ(Counter("T", "fits"), "2147483647");
    EXPECT_TRUE(sink.Texts().empty());

    // A start number whose block would leave the range.
    start.answers = {2147483647u};
    EXPECT_EQ(ids()->GetUniqueIDs("T", "new", number, 3), 0);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{refused});
    EXPECT_EQ(Counter("T", "new"), "<none>");
}

TEST_F(UniqueIdTest, ACounterRowWithoutValueStartsAtOne)
{
    // Four rows, so that each kind of call meets a null counter that no other call has touched.
    Run("insert into db_count values ('T', 'a', null), ('T', 'b', null), ('T', 'c', null), ('T', 'd', null)");
    int number = 0;
    EXPECT_EQ(ids()->GetUniqueIDs("T", "a", number, 3), 1);
    EXPECT_EQ(number, 1);
    // The null counts as 1, so the block is 1 to 3 and the row now holds 4, where the next call
    // goes on.
    EXPECT_EQ(Counter("T", "a"), "4");
    EXPECT_EQ(ids()->GetUniqueIDs("T", "a", number, 2), 1);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(ids()->GetUniqueIDs("T", "b", number, 0), 1);
    EXPECT_EQ(number, 1);
    // Reading answers 1 but leaves the null in place.
    EXPECT_EQ(Counter("T", "b"), "<null>");
    number = 0;
    EXPECT_EQ(ids()->GetUniqueIDs("T", "c", number, -2), 1);
    EXPECT_EQ(number, 1);
    number = 30;
    EXPECT_EQ(ids()->GetUniqueIDs("T", "d", number, -1), 1);
    EXPECT_EQ(Counter("T", "d"), "30");
    EXPECT_EQ(start.asked, 0) << "the row is there: nobody is asked";
}

TEST_F(UniqueIdTest, AllocatingNeverEndsTheCallersTransaction)
{
    Run("insert into db_count values ('T', 'S', 100)");
    // The caller's transaction is open while the block is taken. If allocating committed it, the
    // rollback would come too late and the counter would stay at 105.
    Run("start transaction");
    int number = 0;
    EXPECT_EQ(ids()->GetUniqueIDs("T", "S", number, 5), 1);
    Run("rollback");
    EXPECT_EQ(Counter(), "100");
}

// The child of the two-process test: 1,000 blocks of 3 from (T, S) of the
// parent's database, their first numbers written to the file named by the
// environment. It makes no database of its own.
TEST(UniqueIdChild, AllocatesBlocks)
{
    const char* out = std::getenv("ZK_UNIQUEID_CHILD_OUT");
    const char* database = std::getenv("ZK_UNIQUEID_CHILD_DB");
    // In an ordinary run of all tests the variables are not set, and the test is skipped instead
    // of failing.
    if (!out || !database)
        GTEST_SKIP() << "run by TwoProgramsGetDisjointBlocks";
    ZkTest::MariaDbFixture server;
    std::string why;
    ASSERT_TRUE(ZkTest::ReadMariaDbFixture(server, why)) << why;
    // With false, MySQL++ reports errors through return values instead of exceptions, so the
    // ASSERT on connect below can see a failure. The character set is an option for connecting and
    // has to be set before it.
    mysqlpp::Connection connection(false);
    connection.set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    ASSERT_TRUE(connection.connect(database, "127.0.0.1", server.user.c_str(), server.password.c_str(), server.port));
    CGetUniqueID* ids = CGetUniqueID::GetInstance();
    ids->SwitchConnection(&connection);
    std::ofstream file(out);
    for (int i = 0; i < 1000; ++i) {
        int number = 0;
        // A failed allocation ends the loop at once. The parent notices it from the exit status
        // and from the number of lines in the file.
        ASSERT_EQ(ids->GetUniqueIDs("T", "S", number, 3), 1);
        file << number << "\n";
    }
    // The connection is a local object, so the shared instance must let go of it before it is
    // destroyed.
    ids->SwitchConnection(nullptr);
}

TEST_F(UniqueIdTest, TwoProgramsGetDisjointBlocks)
{
    Run("insert into db_count values ('T', 'S', 100)");
    // The running test program itself, started again as the child. Separate processes are needed
    // because the number source is a single instance within one process.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ZkTest::TempDir folder;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const std::string out = folder / ("blocks" + std::to_string(child));
        // The children keep the parent's environment and get the two variables that turn the child
        // test on.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back("ZK_UNIQUEID_CHILD_OUT=" + out);
        env.push_back("ZK_UNIQUEID_CHILD_DB=" + database);
        // These pointers lead into the strings of env, so they are gathered after the last
        // push_back; a growing vector could move the strings. The list must end with a null
        // pointer.
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // The filter keeps a child from running the other tests, including this one, which would
        // start children of its own.
        std::string filter = "--gtest_filter=UniqueIdChild.AllocatesBlocks";
        char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        children.push_back(pid);
    }
    // Waiting begins after both are started, so that they can run side by side and compete for the
    // same row.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // A set refuses a number it already holds, which exposes overlapping blocks. Two children with
    // 1,000 blocks of 3 make 6,000 numbers.
    std::set<int> numbers;
    for (int child = 0; child < 2; ++child) {
        std::ifstream in(folder / ("blocks" + std::to_string(child)));
        int first = 0, count = 0;
        while (in >> first) {
            ++count;
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(numbers.insert(first + k).second) << first + k << " handed out twice";
        }
        EXPECT_EQ(count, 1000);
    }
    // Together these leave no gap: 6,000 different numbers from 100 up, with 100 + 6000 = 6100 as
    // the next one.
    EXPECT_EQ(numbers.size(), 6000u);
    EXPECT_EQ(*numbers.begin(), 100);
    EXPECT_EQ(Counter(), "6100");
}

class TopUnitTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        // The danwei text columns are gbk while the test strings are UTF-8, so the Chinese names
        // are converted on the way in and out.
        Run("create table danwei (id int auto_increment primary key, bm varchar(20) character set gbk, "
            "name varchar(50) character set gbk, xz varchar(4), sjid varchar(20), bjbm varchar(20), istop int, "
            "parentCODE varchar(20)) engine=InnoDB");
        Run("create table unit_sel (dm varchar(20), mc varchar(50)) engine=InnoDB");
        Run("insert into unit_sel values ('11', '演示省卫生厅'), ('1203', '演示市卫生局')");
        // Qt allows one application object in a process, so one is made only if none exists.
        if (!QApplication::instance()) {
            // QApplication keeps references to argc and argv, so they have to live as long as it
            // does; hence static.
            static int argc = 1;
            static char name[] = "tessilon_database_tests";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QApplication>(argc, argv);
        }
    }
    void TearDown() override
    {
        DatabaseTest::TearDown();
        // The dialogs are locals of the test bodies and are gone by now, as widgets must not
        // outlive the application. If another owner made the application, app is empty and this
        // does nothing.
        app.reset();
    }
    static CUnitManagerForTrans* top() { return CUnitManagerForTrans::GetInstance(); }
    template <typename T>
    static T* Control(Tessilon::CDlgSetUseUnit& dialog, const char* id)
    {
        // Controls are found by object name, which is the control's number as text. A missing
        // control, or one of another class, gives null.
        return dialog.GetSafeHwnd()->findChild<T*>(QString::fromLatin1(id));
    }
    std::unique_ptr<QApplication> app;
};

TEST_F(TopUnitTest, TheCodeInTheUpperHierarchy)
{
    EXPECT_EQ(top()->GetTopUnitCode(), "");
    struct Case {
        const char* bm;
        const char* superior;
        const char* code;
    };
    // The superior's code goes in front of the unit's own two digits: 12 and 0300000000 give 1203.
    // The superior 99 adds nothing, so 1000000000 gives 10; its zero stays, so the code is not
    // made by cutting off trailing zeros. A bm of zeros gives an empty code.
    const Case cases[] = {{"0300000000", "12", "1203"}, {"1000000000", "99", "10"}, {"1200000000", "99", "12"},
                          {"0000000000", "99", ""}};
    for (const Case& c : cases) {
        Run("delete from danwei");
        Run(std::string("insert into danwei (id, bm, name, xz, istop, parentCODE) values (1, '") + c.bm +
            "', 'x', '1', 1, '" + c.superior + "')");
        EXPECT_EQ(top()->GetTopUnitCode(), c.code) << c.bm;
    }
    EXPECT_EQ(top()->GetUnitCount(), 1);

    Run("delete from danwei");
    // The reverse way: 1203 is split into the superior 12 and the own part 03, which is padded
    // with zeros to ten digits for bm and kept short in bjbm.
    EXPECT_TRUE(top()->AddTopUnit("1203", "演示市卫生局", "3"));
    // concat_ws skips nulls but not empty strings, so the two bars in a row show that sjid is
    // stored as an empty string.
    EXPECT_EQ(Scalar("select concat_ws('|', bm, bjbm, parentCODE, xz, istop, sjid, name) from danwei"),
              "0300000000|03|12|3|1||演示市卫生局");
    EXPECT_EQ(top()->GetTopUnitCode(), "1203");
    RecordingMessageSink sink;
    EXPECT_FALSE(top()->AddTopUnit("12345678901234567890123", "x", "1")) << "too long for bm";
    EXPECT_EQ(sink.Texts().size(), 1u);
    EXPECT_FALSE(top()->DeleteTopUnit());
    EXPECT_EQ(top()->GetUnitCount(), 0);
}

TEST_F(TopUnitTest, SetUseUnitChecksTheCodeAndReplacesTheTopUnit)
{
    RecordingMessageSink sink;
    Tessilon::CDlgSetUseUnit dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.GetSafeHwnd()->show();
    auto* code = Control<QComboBox>(dialog, "1249");
    auto* name = Control<QLineEdit>(dialog, "1251");
    auto* nature = Control<QComboBox>(dialog, "1556");
    ASSERT_TRUE(code && name && nature);
    ASSERT_EQ(code->count(), 2);
    EXPECT_EQ(code->itemText(0).toStdString(), "11 演示省卫生厅");
    EXPECT_EQ(nature->currentText().toStdString(), "0 医疗");
    // One and three digits: the codes grow in steps of two, so an odd length cannot be a full
    // code. The refusal leaves the dialog open with the focus back in the code box.
    for (const char* odd : {"1", "120"}) {
        code->setEditText(QString::fromUtf8(odd));
        name->setText(QStringLiteral("某单位"));
        dialog.OnOK();
        EXPECT_EQ(sink.Texts().back(), "代码必须为双数,请重新填写!") << odd;
        EXPECT_EQ(dialog.GetSafeHwnd()->focusWidget(), code) << odd;
        EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
    }
    code->setCurrentIndex(1);
    // The handler is called directly; it copies the chosen unit's name into the name box.
    dialog.OnCbnSelchangeCode();
    EXPECT_EQ(name->text().toStdString(), "演示市卫生局");
    nature->setCurrentIndex(3);
    dialog.OnOK();
    EXPECT_EQ(dialog.GetSafeHwnd()->result(), QDialog::Accepted);
    EXPECT_EQ(Scalar("select concat_ws('|', bm, parentCODE, xz, name) from danwei where istop = 1"),
              "0300000000|12|3|演示市卫生局");

    // The next dialog shows it and replaces it.
    Tessilon::CDlgSetUseUnit again;
    ASSERT_TRUE(again.OnInitDialog());
    // The box shows the whole code, put together again from the stored bm 0300000000 and the
    // superior 12.
    EXPECT_EQ(Control<QComboBox>(again, "1249")->currentText().toStdString(), "1203");
    EXPECT_EQ(Control<QComboBox>(again, "1556")->currentText().toStdString(), "3 行政");
    Control<QComboBox>(again, "1249")->setEditText(QStringLiteral("11"));
    again.OnOK();
    // Collects the rows of the whole table, so a leftover of the old unit would show up. A
    // two-digit code has no superior of its own and is stored with 99.
    EXPECT_EQ(Scalar("select group_concat(concat(bm, '/', parentCODE)) from danwei"), "1100000000/99");
}

TEST_F(TopUnitTest, AFailedInsertKeepsTheOldTopUnitAndTheDialog)
{
    Run("insert into danwei (id, bm, name, xz, istop, parentCODE) values (1, '1000000000', '旧', '1', 1, '99')");
    // The trigger refuses inserts but not deletes. If the old unit were removed first and that
    // were not undone, the table would end up empty.
    Run("create trigger refuse_units before insert on danwei for each row "
        "signal sqlstate '45000' set message_text = 'no new units'");
    RecordingMessageSink sink;
    Tessilon::CDlgSetUseUnit dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.GetSafeHwnd()->show();
    Control<QLineEdit>(dialog, "1251")->setText(QStringLiteral("新"));
    dialog.OnOK();
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_NE(sink.Texts()[0].find("no new units"), std::string::npos) << sink.Texts()[0];
    EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
    EXPECT_NE(dialog.GetSafeHwnd()->result(), QDialog::Accepted);
    EXPECT_EQ(Scalar("select concat(bm, name) from danwei where istop = 1"), "1000000000旧");
    // The typed name stays in the box, so the user can try again without entering it anew.
    EXPECT_EQ(Control<QLineEdit>(dialog, "1251")->text().toStdString(), "新");
}

TEST_F(TopUnitTest, WithMoreUnitsTheBoxesAreDisabledAndNothingIsWritten)
{
    // The second row, which is not a top unit, is what locks the dialog; OK then closes it as
    // accepted without touching the rows.
    Run("insert into danwei (id, bm, name, xz, istop, parentCODE) values (1, '1000000000', '顶', '2', 1, '99'), "
        "(2, '1001000000', '下', '1', 0, '')");
    Tessilon::CDlgSetUseUnit dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    for (const char* id : {"1249", "1556"})
        EXPECT_FALSE(Control<QComboBox>(dialog, id)->isEnabled()) << id;
    EXPECT_FALSE(Control<QLineEdit>(dialog, "1251")->isEnabled());
    EXPECT_EQ(Control<QComboBox>(dialog, "1249")->currentText().toStdString(), "10");
    dialog.OnOK();
    EXPECT_EQ(dialog.GetSafeHwnd()->result(), QDialog::Accepted);
    EXPECT_EQ(Scalar("select group_concat(name order by id) from danwei"), "顶,下");
}

TEST_F(TopUnitTest, StartNumberDialogKeepsItsRange)
{
    RecordingMessageSink sink;
    Tessilon::CDlgBeginNum dialog;
    // The minimum has to be set before OnInitDialog, which fills the edit box with it.
    dialog.m_nMinNum = 500;
    dialog.OnInitDialog();
    dialog.GetSafeHwnd()->show();
    auto* edit = dialog.GetSafeHwnd()->findChild<QLineEdit*>(QStringLiteral("1297"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), "500");
    // 499 lies within the general range but under the minimum of 500, so it gets the other
    // message. 4294967296 is one more than 32 bits can hold and must not wrap round to 0. The
    // minimum itself is accepted; that case stands last, because the dialog's result remains
    // accepted afterwards.
    const struct {
        const char* text;
        const char* message;  // null: accepted
    } cases[] = {{"499", "设置的起始流水号不正确，请重新设置。"},
                 {"0", "请输入一个介于1到1000000之间的整数"},
                 {"4294967296", "请输入一个介于1到1000000之间的整数"},
                 {"1000001", "请输入一个介于1到1000000之间的整数"},
                 {"", "请输入一个介于1到1000000之间的整数"},
                 {"500", nullptr}};
    for (const auto& c : cases) {
        // The sink collects messages over the whole loop, so each case is judged by the increase.
        const std::size_t before = sink.Texts().size();
        edit->setText(QString::fromLatin1(c.text));
        dialog.OnOK();
        if (c.message) {
            ASSERT_EQ(sink.Texts().size(), before + 1) << c.text;
            EXPECT_EQ(sink.Texts().back(), c.message) << c.text;
            EXPECT_EQ(dialog.GetSafeHwnd()->focusWidget(), edit);
            EXPECT_NE(dialog.GetSafeHwnd()->result(), QDialog::Accepted) << c.text;
        } else {
            EXPECT_EQ(sink.Texts().size(), before);
            EXPECT_EQ(dialog.GetSafeHwnd()->result(), QDialog::Accepted);
            EXPECT_EQ(dialog.m_nBeginNum, 500u);
        }
    }
}

}  // namespace
