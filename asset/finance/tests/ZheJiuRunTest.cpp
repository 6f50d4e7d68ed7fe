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

    std::string Books()
    {
        return Scalar("select group_concat(ljzj order by id) from equip_main") + "|" +
               Scalar("select group_concat(concat(YJTYF, ':', ifnull(ZjYF, ''), ':', ifnull(LJGZL, '')) "
                      "order by sbid) from equip_zj") +
               "|" + Scalar("select count(*) from equip_zjjl");
    }
    bool TempIsEmpty() { return std::filesystem::is_empty(temp.path); }

    ZkTest::TempDir temp;
};

TEST_F(ZheJiuRunTest, BooksTheMonthOnceWithTheTypedWorkload)
{
    RecordingMessageSink sink;
    FinanceTest::TypeWorkload("1500");
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"您是否确定折旧", "折旧成功"}));
    EXPECT_EQ(Scalar("select group_concat(ljzj order by id) from equip_main"), "1595.00,81415.00,2800.00");
    EXPECT_EQ(Scalar("select concat(JZ, ' ', LJGZL, ' ', YJTYF, ' ', ZjYF) from equip_zj where sbid = 2"),
              "298585.00 21500.00 21 2026-12-01");
    EXPECT_EQ(Scalar("select JZ from equip_zj where sbid = 1"), "4405.00");
    EXPECT_EQ(Scalar("select group_concat(concat(sbid, ':', yzje, ':', qzjyf) order by sbid) from equip_zjjl"),
              "1:95.00:2026-11-01,2:5415.00:2026-11-01");
    EXPECT_TRUE(TempIsEmpty()) << "the statement file and its folder go with the run";

    const std::string booked = Books();
    sink.Clear();
    FinanceTest::TypeWorkload("1500");
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"您是否确定折旧", "没有相应的折旧资产。"}));
    EXPECT_EQ(Books(), booked);
}

TEST_F(ZheJiuRunTest, AClientFailingHalfWayBooksNothing)
{
    // The client on PATH runs the real one with its second line broken.
    const std::string bin = temp.path.string() + "/bin";
    std::filesystem::create_directory(bin);
    const std::string real = OnPath("mariadb");
    ASSERT_FALSE(real.empty());
    {
        std::ofstream wrapper(bin + "/mariadb");
        wrapper << "#!/bin/sh\nawk 'NR==2{print \"update no_such_table set x = 1;\"; next}{print}' | exec " << real
                << " \"$@\"\n";
    }
    std::filesystem::permissions(bin + "/mariadb", std::filesystem::perms::owner_all);
    const std::string path = ::getenv("PATH");
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    const std::string before = Books();
    RecordingMessageSink sink;
    FinanceTest::TypeWorkload("1500");
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(sink.Texts().size(), 2u);
    EXPECT_EQ(sink.Texts()[1].rfind("折旧失败。原因为\r\n", 0), 0u) << sink.Texts()[1];
    EXPECT_NE(sink.Texts()[1].find("no_such_table"), std::string::npos) << sink.Texts()[1];
    // The workload was the dialog's own save; the month's lines are not.
    EXPECT_EQ(Books(), before);
    std::filesystem::remove_all(bin);
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(ZheJiuRunTest, AFirstTimeIdThatIsNoWholeNumberIsRefused)
{
    // Asset 3 is new to depreciation, in an installation keyed by a text
    // column, with a key that would close the bracket and mark every asset.
    Run("update equip_zj set YJTYF = 0 where sbid = 3");
    Run("alter table equip_zj modify sbid varchar(40)");
    const std::string probe = "3) or 1=1 or (0";
    Run("update equip_zj set sbid = '" + probe + "' where sbid = '3'");
    const std::string before = Books();
    RecordingMessageSink sink;
    FinanceTest::TypeWorkload("1500");
    std::set<std::string> chosen;
    AssetHostTest::WhenModal(
        [&chosen](QWidget* modal) {
            auto* chooser = dynamic_cast<CDlgChoose*>(modal);
            ASSERT_NE(chooser, nullptr);
            chooser->GetModel()->GetSelectedIDs(chosen);
            chooser->findChild<QPushButton*>(QStringLiteral("1"))->click();
        },
        "544");
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(chosen, std::set<std::string>{probe});
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"您是否确定折旧", "资产编号不合法：" + probe}));
    EXPECT_EQ(Books(), before);
}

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
    sink.Clear();
    FinanceTest::TypeWorkload("1500");
    EXPECT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    ASSERT_EQ(sink.Texts().size(), 3u);
    EXPECT_EQ(sink.Texts()[2], "折旧成功");
    EXPECT_EQ(Scalar("select group_concat(ljzj order by id) from equip_main"), "1595.00,76000.00,2800.00");
}

TEST_F(ZheJiuRunTest, ValuesWithQuotesEnterTheLinesEscaped)
{
    Run("update equip_main set sbid = 'SB''0\\\\1' where id = 1");
    CZheJiuRun run(0);
    MysqlCloseAccountDate* month = Finance::FinanceMonth(Connection(), 0);
    ASSERT_NE(month, nullptr);
    bag.SetString("date", "2027-03-05");  // clamped to the month's end
    ASSERT_TRUE(run.Init(&bag, Connection(), Dictions(), Units(), month));
    EXPECT_EQ(run.ClampedDate(), "2026-12-31");
    Run("update statement_zj set stmt = 'select ''${SBBH}'' as x, ''${date}'' as d;' where type = 0 and subtype = 1");
    ASSERT_TRUE(run.Init(&bag, Connection(), Dictions(), Units(), month));
    run.SetKeepStatements(true);
    RecordingMessageSink sink;
    FinanceTest::TypeWorkload("1500");
    run.Run();
    EXPECT_NE(run.GetLastStatements().find("select 'SB\\'0\\\\1' as x, '2026-12-31' as d;"), std::string::npos)
        << run.GetLastStatements();
    // The selects print rows: the client's output is the runner's failure,
    // but nothing was written.
    EXPECT_EQ(Scalar("select ljzj from equip_main where id = 1"), "1500.00");
}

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
