// What the user sees of the finance module at 1024 × 768: "设置工作量" with
// 彩色超声诊断仪 and 1500 typed, the calculation sheet after 计算 on the
// values of SB0001, "设置当前结账财务月..." on December 2026 and the chooser
// of 对帐... with the month's two records ticked. ZK_WORKLOAD_SCREENSHOT,
// ZK_CALC_SCREENSHOT, ZK_MONTH_SCREENSHOT and ZK_SETTLEMENT_SCREENSHOT name
// files that keep the pictures.

#include <cstdlib>

#include <set>

#include <QApplication>
#include <QDateEdit>
#include <QImage>
#include <QPushButton>

#include "FinanceFixture.h"
#include "asset/common/DlgChoose.h"
#include "asset/commonlib/database/ChooseTableModel.h"
#include "asset/finance/DlgSetWork.h"
#include "asset/finance/DlgZhejiuCalc.h"
#include "asset/finance/FinanceHost.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace {

using FinanceTest::FinanceFixture;

void KeepShot(const QImage& shot, const char* variable)
{
    if (const char* keep = std::getenv(variable))
        shot.save(QString::fromUtf8(keep));
}

// Pixels darker than mid grey: drawn text and lines.
int DarkPixels(const QImage& shot)
{
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 128;
    return dark;
}

class FinanceScreenTest : public FinanceFixture {};

TEST_F(FinanceScreenTest, WorkloadDialogAndSheet)
{
    {
        CDlgSetWork dialog;
        dialog.Init({"2"}, &bag, Connection(), Dictions());
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.setWindowState(Qt::WindowNoState);
        dialog.resize(1024, 768);
        dialog.show();
        CTable* table = dialog.GetTable();
        const int row = FinanceTest::RowShowing(table, 1, "彩色超声诊断仪");
        ASSERT_GE(row, 0);
        table->SetCellValue(row, 5, "1500");
        QApplication::processEvents();
        const QImage shot = dialog.grab().toImage();
        EXPECT_EQ(shot.size(), QSize(1024, 768));
        EXPECT_GT(DarkPixels(shot), 500);
        KeepShot(shot, "ZK_WORKLOAD_SCREENSHOT");
        dialog.reject();
    }

    ASSERT_EQ(DepreciationAlgorithm(&bag, Connection(), Dictions(), 0), 1);
    CDlgZhejiuCalc* sheet = Finance::CalcSheet();
    ASSERT_NE(sheet, nullptr);
    CTable* table = sheet->GetTable();
    ASSERT_NE(table, nullptr);
    for (auto [field, value] : std::vector<std::pair<const char*, const char*>>{
             {"ID", "1"}, {"SBBH", "SB0001"}, {"SBMC", "台式计算机"}, {"YZ", "6000"}, {"QCLJZJ", "1500"},
             {"CZL", "5"}, {"FDSYNX", "5"}, {"FDZJFS", "1"}}) {
        int row = 0, col = 0;
        ASSERT_TRUE(table->GetCellByFieldName(field, row, col)) << field;
        table->SetCellValue(row, col, value);
    }
    sheet->setWindowState(Qt::WindowNoState);
    sheet->resize(1024, 768);
    sheet->findChild<QPushButton*>(QStringLiteral("1"))->click();
    int row = 0, col = 0;
    ASSERT_TRUE(table->GetCellByFieldName("YZJE", row, col));
    EXPECT_DOUBLE_EQ(std::stod(table->GetCellValue(row, col)), 95.0);
    QApplication::processEvents();
    const QImage shot = sheet->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    EXPECT_GT(DarkPixels(shot), 500);
    KeepShot(shot, "ZK_CALC_SCREENSHOT");
    sheet->hide();
}

TEST_F(FinanceScreenTest, FinanceMonthAndTheSettlementChooser)
{
    RecordingMessageSink sink;
    std::string dates;
    AssetHostTest::WhenModal(
        [&dates](QWidget* modal) {
            modal->resize(1024, 768);
            QApplication::processEvents();
            for (const char* id : {"1037", "1038", "1039"})
                dates += modal->findChild<QDateEdit*>(QString::fromLatin1(id))->text().toStdString() + " ";
            const QImage shot = modal->grab().toImage();
            EXPECT_EQ(shot.size(), QSize(1024, 768));
            EXPECT_GT(DarkPixels(shot), 200);
            KeepShot(shot, "ZK_MONTH_SCREENSHOT");
            modal->findChild<QPushButton*>(QStringLiteral("2"))->click();
        },
        "147");
    EXPECT_EQ(SetFinanceMonth(&bag, 0, Connection()), 1);
    EXPECT_EQ(dates, "2026年12月 2026年12月1日 2026年12月31日 ");

    FinanceTest::TypeWorkload("1500");
    ASSERT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    bag.SetString("templatename", "资产对帐");
    bag.SetString("caption", "选择对帐资产");
    std::set<std::string> ticked;
    AssetHostTest::WhenModal([&ticked](QWidget* modal) {
        auto* chooser = dynamic_cast<CDlgChoose*>(modal);
        ASSERT_NE(chooser, nullptr);
        chooser->setWindowState(Qt::WindowNoState);
        chooser->resize(1024, 768);
        QApplication::processEvents();
        chooser->GetModel()->GetSelectedIDs(ticked);
        const QImage shot = chooser->grab().toImage();
        EXPECT_EQ(shot.size(), QSize(1024, 768));
        EXPECT_GT(DarkPixels(shot), 500);
        KeepShot(shot, "ZK_SETTLEMENT_SCREENSHOT");
        chooser->findChild<QPushButton*>(QStringLiteral("2"))->click();
    });
    EXPECT_EQ(Settlement(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(ticked, (std::set<std::string>{"1", "2"}));
}

}  // namespace
