// What the user sees of the finance module at 1024 × 768: "设置工作量" with
// 彩色超声诊断仪 and 1500 typed, and the calculation sheet after 计算 on the
// values of SB0001. ZK_WORKLOAD_SCREENSHOT and ZK_CALC_SCREENSHOT name
// files that keep the pictures.

#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QPushButton>

#include "FinanceFixture.h"
#include "asset/finance/DlgSetWork.h"
#include "asset/finance/DlgZhejiuCalc.h"
#include "asset/finance/FinanceHost.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace {

using FinanceTest::FinanceFixture;

// Saves nothing when the variable is unset, so ordinary runs leave no file; the picture format
// follows the suffix of the file name.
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
        // Clearing the window state lets the resize hold; a maximised dialog would take the
        // screen's size instead of 1024 × 768.
        dialog.setWindowState(Qt::WindowNoState);
        dialog.resize(1024, 768);
        dialog.show();
        CTable* table = dialog.GetTable();
        const int row = FinanceTest::RowShowing(table, 1, "彩色超声诊断仪");
        ASSERT_GE(row, 0);
        table->SetCellValue(row, 5, "1500");
        // Runs the pending layout and paint work before the picture is taken.
        QApplication::processEvents();
        const QImage shot = dialog.grab().toImage();
        EXPECT_EQ(shot.size(), QSize(1024, 768));
        // Out of 786432 pixels this floor only rules out a blank picture; it checks no layout.
        EXPECT_GT(DarkPixels(shot), 500);
        KeepShot(shot, "ZK_WORKLOAD_SCREENSHOT");
        dialog.reject();
    }

    ASSERT_EQ(DepreciationAlgorithm(&bag, Connection(), Dictions(), 0), 1);
    // The sheet belongs to the finance module, not to the test: it is only hidden at the end, and
    // the fixture's TearDown ends it through DestroyCalcSheet.
    CDlgZhejiuCalc* sheet = Finance::CalcSheet();
    ASSERT_NE(sheet, nullptr);
    CTable* table = sheet->GetTable();
    ASSERT_NE(table, nullptr);
    // Cells are looked up by field name, so the test does not depend on where the form places
    // them.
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
    // The residual is 5 % of 6000, that is 300; the remaining 5700 over 5 years of 12 months gives
    // 95 a month. The 1500 in QCLJZJ does not enter this figure.
    EXPECT_DOUBLE_EQ(std::stod(table->GetCellValue(row, col)), 95.0);
    QApplication::processEvents();
    const QImage shot = sheet->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    EXPECT_GT(DarkPixels(shot), 500);
    KeepShot(shot, "ZK_CALC_SCREENSHOT");
    sheet->hide();
}

}  // namespace
