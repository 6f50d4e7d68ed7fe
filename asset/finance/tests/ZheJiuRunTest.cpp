// The monthly run over the demo: the workload typed in "设置工作量", the
// month booked by the MySQL client in one transaction, nothing booked
// twice, nothing booked when the client fails half-way, assets whose
// formula fails left out after a question, and no statement file left
// behind.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>

#include "FinanceFixture.h"
#include "asset/common/DlgChoose.h"
#include "asset/commonlib/database/ChooseTableModel.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/finance/DlgSetWork.h"
#include "asset/finance/DlgZhejiuCalc.h"
#include "asset/finance/FinanceHost.h"
#include "asset/finance/ZheJiuRun.h"
#include "asset/finance/FinanceModule.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace {

using FinanceTest::FinanceFixture;

// The program of that name on PATH, "" when there is none.
std::string OnPath(const std::string& name)
{
    // The loop runs while start is at most the length, so the last folder is tried too. With
    // "/a:/b" (length 5) it tries /a from 0 to 2, then /b from 3 to 5, and stops at start 6. An
    // empty entry gives the bare name, which is looked up in the current folder.
    const char* path = ::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// gtest builds a fresh fixture object for each test, so each one gets a temp folder of its own.
// TMPDIR points there during the test, which lets TempIsEmpty tell whether a run left something
// behind.
class ZheJiuRunTest : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        ::setenv("TMPDIR", temp.path.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("TMPDIR");
        FinanceFixture::TearDown();
    }

    // A snapshot of the booked figures as one string, to be compared before and after a run. The
    // ifnull calls matter: concat with a NULL part gives NULL, and group_concat would then drop
    // that asset without a trace. The order by clauses keep equal data equal as text. DYGZL is not
    // part of it, since the workload dialog saves that itself.
    std::string Books()
    {
        return Scalar("select group_concat(ljzj order by id) from equip_main") + "|" +
               Scalar("select group_concat(concat(YJTYF, ':', ifnull(ZjYF, ''), ':', ifnull(LJGZL, '')) "
                      "order by sbid) from equip_zj") +
               "|" + Scalar("select count(*) from equip_zjjl");
    }
    // An empty subfolder counts as content as well, so a run must remove its folder and not just
    // the file in it.
    bool TempIsEmpty() { return std::filesystem::is_empty(temp.path); }
    // Presses OK on the next first-time chooser, noting its ticked keys.
    void OnFirstTimeChooser(std::set<std::string>* ticked = nullptr)
    {
        // The handler is registered before the run starts, because the chooser is modal and opens
        // inside CalcDepreciation, where the test has no turn of its own. A set passed as ticked
        // must therefore live until the run returns.
        AssetHostTest::WhenModal(
            [ticked](QWidget* modal) {
                auto* chooser = dynamic_cast<CDlgChoose*>(modal);
                ASSERT_NE(chooser, nullptr);
                // The keys are read before the click, while the chooser is still open.
                if (ticked)
                    chooser->GetModel()->GetSelectedIDs(*ticked);
                chooser->findChild<QPushButton*>(QStringLiteral("1"))->click();
            },
            "544");
    }

    ZkTest::TempDir temp;
};

// Asset 2 goes from 76000.00 to 81415.00 by the month's 5415.00, and its JZ of 298585.00 plus
// 81415.00 makes 380000. Asset 1 takes 95.00 and ends at 1595.00. Asset 3 gets no line and stays
// at 2800.00.
TEST_F(ZheJiuRunTest, BooksTheMonthOnceWithTheTypedWorkload)
{
    RecordingMessageSink sink;
    FinanceTest::TypeWorkload("1500");
    // The call returns 1 in each case of these tests, booked or not, so the message texts and the
    // tables are what tell the outcomes apart.
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"您是否确定折旧", "折旧成功"}));
    EXPECT_EQ(Scalar("select group_concat(ljzj order by id) from equip_main"), "1595.00,81415.00,2800.00");
    EXPECT_EQ(Scalar("select concat(JZ, ' ', LJGZL, ' ', YJTYF, ' ', ZjYF) from equip_zj where sbid = 2"),
              "298585.00 21500.00 21 2026-12-01");
    EXPECT_EQ(Scalar("select JZ from equip_zj where sbid = 1"), "4405.00");
    EXPECT_EQ(Scalar("select group_concat(concat(sbid, ':', yzje, ':', qzjyf) order by sbid) from equip_zjjl"),
              "1:95.00:2026-11-01,2:5415.00:2026-11-01");
    EXPECT_TRUE(TempIsEmpty()) << "the statement file and its folder go with the run";

    // The same run again with the same workload must find no asset left to depreciate. The
    // snapshot is taken after the first booking, so a second line or a doubled sum would show.
    const std::string booked = Books();
    sink.Clear();
    FinanceTest::TypeWorkload("1500");
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"您是否确定折旧", "没有相应的折旧资产。"}));
    EXPECT_EQ(Books(), booked);
}

TEST_F(ZheJiuRunTest, AClientFailingOrKilledHalfWayBooksNothingNotEvenTheFirstTimeMarks)
{
    // Asset 3 is new to depreciation: its first-time mark clears ZjYF.
    Run("update equip_zj set YJTYF = 0 where sbid = 3");
    const std::string bin = temp.path.string() + "/bin";
    std::filesystem::create_directory(bin);
    // Looked up while PATH is still the original one. Later the wrapper stands first on PATH, and
    // a lookup then would make it exec itself.
    const std::string real = OnPath("mariadb");
    ASSERT_FALSE(real.empty());
    const std::string path = ::getenv("PATH");
    const struct {
        const char* name;
        // The kill text is unescaped twice, by C++ and by awk, and reaches the client as \!
        // followed by the command. The client runs that in a shell, whose $PPID is the client
        // itself.
        const char* beforeCommit;  // what the client on PATH runs before "COMMIT;"
        const char* error;         // in the failure's text
    } cases[] = {
        {"a failing statement", "update no_such_table set x = 1;", "no_such_table"},
        {"the client killed", "\\\\! kill -9 $PPID", "信号9"},
    };
    const std::string before = Books();
    for (const auto& c : cases) {
        {
            // The inner block closes the stream before the script is used. The script copies its
            // input to a file beside itself, adds the extra line just before COMMIT;, and execs
            // the real client on the copy. The month's statements have thus run, uncommitted, when
            // the failure comes.
            std::ofstream wrapper(bin + "/mariadb");
            // The client is this process, so a kill is the runner's to see.
            wrapper << "#!/bin/sh\nawk '/^COMMIT;$/{print \"" << c.beforeCommit << "\"}{print}' > \"$0.sql\"\nexec "
                    << real << " \"$@\" < \"$0.sql\"\n";
        }
        std::filesystem::permissions(bin + "/mariadb", std::filesystem::perms::owner_all);
        ::setenv("PATH", (bin + ":" + path).c_str(), 1);
        // A new sink for each case, so that the count of three messages below starts from none.
        RecordingMessageSink sink;
        FinanceTest::TypeWorkload("1500");
        OnFirstTimeChooser();
        EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1) << c.name;
        ::setenv("PATH", path.c_str(), 1);
        ASSERT_EQ(sink.Texts().size(), 3u) << c.name;
        EXPECT_EQ(sink.Texts()[1], "您确定对选择的资产进行折旧操作");
        // rfind with position 0 can match at the start alone, so this checks how the text begins.
        EXPECT_EQ(sink.Texts()[2].rfind("折旧失败。原因为\r\n", 0), 0u) << sink.Texts()[2];
        EXPECT_NE(sink.Texts()[2].find(c.error), std::string::npos) << sink.Texts()[2];
        // The workload was the dialog's own save; the month's lines and
        // the first-time mark are not.
        EXPECT_EQ(Books(), before) << c.name;
        std::filesystem::remove(bin + "/mariadb");
        std::filesystem::remove(bin + "/mariadb.sql");
    }
    // Takes the test's own folder away, so that what TempIsEmpty still finds could come from the
    // runs alone.
    std::filesystem::remove_all(bin);
    EXPECT_TRUE(TempIsEmpty()) << "the statement files and their folders went with the runs";

    // The real client books the mark with the month.
    RecordingMessageSink sink;
    // The failed runs must not stand in the way of a later one: the first-time chooser appears
    // again, and this time the cleared ZjYF is committed together with the month.
    FinanceTest::TypeWorkload("1500");
    OnFirstTimeChooser();
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(sink.Texts().back(), "折旧成功");
    // Nothing after the colon means that ZjYF is NULL or empty.
    EXPECT_EQ(Scalar("select concat(YJTYF, ':', ifnull(ZjYF, '')) from equip_zj where sbid = 3"), "0:");
}

TEST_F(ZheJiuRunTest, ACountTheServerRefusesStopsTheRunWithItsError)
{
    // The first-time count reads a column the server does not know.
    Run("alter table equip_zj change YJTYF YJTYF_old int");
    RecordingMessageSink sink;
    FinanceTest::TypeWorkload("1500");
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    ASSERT_EQ(sink.Texts().size(), 2u);
    EXPECT_EQ(sink.Texts()[1].rfind("Unknown column 'YJTYF'", 0), 0u) << sink.Texts()[1];
    // Books cannot be used here, because it reads the renamed column itself. The count of booked
    // lines does instead.
    EXPECT_EQ(Scalar("select count(*) from equip_zjjl"), "0");
}

TEST_F(ZheJiuRunTest, AFirstTimeIdThatIsNoWholeNumberIsRefused)
{
    // Asset 3 is new to depreciation, in an installation keyed by a text
    // column, with a key that would close the bracket and mark every asset.
    Run("update equip_zj set YJTYF = 0 where sbid = 3");
    // The column has to become text before it can hold the probe, and the following update then
    // compares it with '3' as text.
    Run("alter table equip_zj modify sbid varchar(40)");
    const std::string probe = "3) or 1=1 or (0";
    Run("update equip_zj set sbid = '" + probe + "' where sbid = '3'");
    const std::string before = Books();
    RecordingMessageSink sink;
    FinanceTest::TypeWorkload("1500");
    std::set<std::string> chosen;
    OnFirstTimeChooser(&chosen);
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    // Shows that the chooser handed the key on unchanged, so it is the run that refuses it. The
    // set is filled while CalcDepreciation runs and is complete once it returns.
    EXPECT_EQ(chosen, std::set<std::string>{probe});
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"您是否确定折旧", "资产编号不合法：" + probe}));
    EXPECT_EQ(Books(), before);
}

// The parent folder in TMPDIR does not exist, so making the run's folder fails and the system's
// reason ends the message. TearDown unsets the variable, so the bad path does not reach the next
// test.
TEST_F(ZheJiuRunTest, ATemporaryFolderThatCannotBeMadeStopsWithTheReason)
{
    ::setenv("TMPDIR", (temp.path.string() + "/missing").c_str(), 1);
    const std::string before = Books();
    RecordingMessageSink sink;
    FinanceTest::TypeWorkload("1500");
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{"您是否确定折旧", "不能创建折旧文件：No such file or directory"}));
    EXPECT_EQ(Books(), before);
}

TEST_F(ZheJiuRunTest, AssetsWhoseFormulaFailsAreLeftOutAfterAQuestion)
{
    // Method 5's formula calls what does not exist; method 1's runs.
    Run("update calc_zj set `sql` = 'yzje = nosuchfunction(yz);' where type = 0 and method = '5'");
    RecordingMessageSink sink;
    // The answers are set in the order the questions come: yes to the run, no to going on without
    // the failed assets.
    sink.Answer(IDYES);  // 您是否确定折旧
    sink.Answer(IDNO);   // the failed assets: run nothing
    FinanceTest::TypeWorkload("1500");
    const std::string before = Books();
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    ASSERT_EQ(sink.Texts().size(), 2u);
    EXPECT_EQ(sink.Texts()[1].rfind("以下资产折旧公式执行失败，未生成折旧信息：\nSB0002\n", 0), 0u)
        << sink.Texts()[1];
    EXPECT_EQ(Books(), before);

    // Yes books the others; a formula that does not compile fails alike.
    Run("update calc_zj set `sql` = 'yzje = (;' where type = 0 and method = '5'");
    // No answers are set after the clear, and the run passes both questions, as the three messages
    // and the booking show.
    sink.Clear();
    FinanceTest::TypeWorkload("1500");
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    ASSERT_EQ(sink.Texts().size(), 3u);
    EXPECT_EQ(sink.Texts()[2], "折旧成功");
    // Asset 1 is booked to 1595.00 while asset 2, whose formula failed, keeps 76000.00 instead of
    // reaching 81415.00.
    EXPECT_EQ(Scalar("select group_concat(ljzj order by id) from equip_main"), "1595.00,76000.00,2800.00");
}

TEST_F(ZheJiuRunTest, ValuesWithQuotesEnterTheLinesEscaped)
{
    // After C++ and SQL unescaping the stored value is SB'0\1, with one quote and one backslash.
    // In the statement file it must read 'SB\'0\\1', each of the two characters with a backslash
    // before it.
    Run("update equip_main set sbid = 'SB''0\\\\1' where id = 1");
    CZheJiuRun run(0);
    MysqlCloseAccountDate* month = Finance::FinanceMonth(Connection(), 0);
    ASSERT_NE(month, nullptr);
    bag.SetString("date", "2027-03-05");  // clamped to the month's end
    ASSERT_TRUE(run.Init(&bag, Connection(), Dictions(), Units(), month));
    EXPECT_EQ(run.ClampedDate(), "2026-12-31");
    // The second Init follows this change, so that the run starts from the new statement with its
    // two placeholders.
    Run("update statement_zj set stmt = 'select ''${SBBH}'' as x, ''${date}'' as d;' where type = 0 and subtype = 1");
    ASSERT_TRUE(run.Init(&bag, Connection(), Dictions(), Units(), month));
    RecordingMessageSink sink;
    FinanceTest::TypeWorkload("1500");
    CZheJiuRun::Booking booking;
    ASSERT_TRUE(run.Prepare(booking));
    // Taken between Prepare and Calculate, so a difference at the end can come from Calculate
    // alone. DYGZL is added because the file's first update sets it to 0, and '-' keeps a NULL
    // apart from that 0.
    const std::string before =
        Books() + "|" + Scalar("select group_concat(ifnull(DYGZL, '-') order by sbid) from equip_zj");
    ASSERT_TRUE(run.Calculate(booking));
    EXPECT_NE(booking.FileText().find("\nselect 'SB\\'0\\\\1' as x, '2026-12-31' as d;\n"), std::string::npos)
        << booking.FileText();
    // The month's preparation was tried for the selection, and undone.
    EXPECT_EQ(booking.FileText().rfind("START TRANSACTION;\nupdate equip_zj set DYGZL = 0 where FDZJFS <> '5';\n", 0),
              0u)
        << booking.FileText();
    EXPECT_EQ(Books() + "|" + Scalar("select group_concat(ifnull(DYGZL, '-') order by sbid) from equip_zj"), before);
}

// A value typed into the open calculation sheet must outlive a run. Afterwards the table has no
// model attached, and the cell still gives the typed 5000.
TEST_F(ZheJiuRunTest, TheCalculationSheetKeepsItsValuesAcrossARun)
{
    ASSERT_EQ(DepreciationAlgorithm(&bag, Connection(), Dictions(), 0), 1);
    CDlgZhejiuCalc* sheet = Finance::CalcSheet();
    ASSERT_NE(sheet, nullptr);
    CTable* table = sheet->GetTable();
    ASSERT_NE(table, nullptr);
    int row = 0, col = 0;
    ASSERT_TRUE(table->GetCellByFieldName("YZ", row, col));
    table->SetCellValue(row, col, "5000");
    RecordingMessageSink sink;
    FinanceTest::TypeWorkload("1500");
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(sink.Texts().back(), "折旧成功");
    EXPECT_EQ(table->GetTableModel(), nullptr);
    EXPECT_EQ(table->GetCellValue(row, col), "5000");
}

}  // namespace
