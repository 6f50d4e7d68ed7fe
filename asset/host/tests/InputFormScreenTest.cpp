// 工具 → 新增设备... of the card "设备卡片": the input form "设备录入" filled
// by its default values, 净值 computed after an edit, the field audit
// refusing a depreciation above the value, and 保存 writing the record that
// the card then lists.

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QImage>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CommonApp.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/host/CardMenus.h"
#include "asset/commonlib/grid/ToolTipTableWnd.h"
#include "asset/host/CardWindow.h"
#include "asset/host/InputForm.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/CommandSetCellValue.h"
#include "table/Table.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;
using AssetHostTest::WhenModal;

// The form's rows; values in column 1.
enum { kId, kName, kKind, kUnit, kValue, kDepreciation, kWorth, kBought, kState };

// Fills the input form opened from the card's menu, saves it, and checks the result in the form,
// the card and the database. Opening the form blocks inside the menu action, so the work on it is
// done in a callback registered beforehand, and a flag set there proves that it ran. Another test
// measures whether the whole table fits the opened form. The last one needs neither window nor
// database and checks only how script paths are resolved.
class InputFormScreenTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
    }
};

// One form is taken through a refused and then an accepted save, so the refusal must leave it open
// and usable with the values already entered.
TEST_F(InputFormScreenTest, DefaultsComputedWorthAuditAndOneTransaction)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    CCardWindow card;
    ASSERT_TRUE(card.Open("设备卡片"));
    AssetHost::InstallCardMenus(card);
    card.resize(1024, 768);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    QAction* add = card.findChild<QAction*>(QStringLiteral("新增设备..."));
    ASSERT_NE(add, nullptr);

    bool reached = false;
    std::vector<std::string> refused;
    WhenModal(
        [&](QWidget* modal) {
            auto* form = dynamic_cast<CInputForm*>(modal);
            ASSERT_NE(form, nullptr);
            reached = true;
            modal->resize(1024, 768);
            CTable* table = form->GetTable();
            // The purchase date and the state are filled when the form opens, before the test
            // writes anything.
            EXPECT_EQ(table->GetCellValue(kBought, 1), QDate::currentDate().toString("yyyy-MM-dd").toStdString());
            EXPECT_EQ(table->GetCellValue(kState, 1), "1");
            for (int row : {kValue, kDepreciation, kWorth})
                EXPECT_EQ(table->GetCellValue(row, 1), "") << "a field nobody filled stays empty, row " << row;
            table->SetCellValue(kId, 1, "SB0009");
            table->SetCellValue(kName, 1, "测试仪");
            table->SetCellValue(kUnit, 1, "5");  // 检验科
            table->SetCellValue(kValue, 1, "1000");
            // 200 entered into 累计折旧 as the grid's editor enters it: an undoable
            // command, which tells the table's listeners.
            table->Execute(new ZelkorTable::CommandSetCellValue(table, kDepreciation, 1, "200"));
            // rfind with position 0 tests for a prefix: 1000 - 200 gives 800, and both "800" and
            // "800.00" pass.
            EXPECT_EQ(table->GetCellValue(kWorth, 1).rfind("800", 0), 0u)
                << "净值 follows the edit: " << table->GetCellValue(kWorth, 1) << " of "
                << table->GetCellValue(kValue, 1) << " - " << table->GetCellValue(kDepreciation, 1);
            EXPECT_EQ(modal->grab().toImage().size(), QSize(1024, 768));

            table->SetCellValue(kDepreciation, 1, "2000");
            // 2000 is above the value of 1000, so the audit refuses and Save() returns false. The
            // form stays open.
            EXPECT_FALSE(form->Save());
            // The refusal is taken out and the sink cleared, so the check at the end sees the
            // message of the successful save alone.
            refused = sink.Texts();
            sink.Clear();
            table->SetCellValue(kDepreciation, 1, "200");
            EXPECT_TRUE(form->Save());
            // A successful save may already have closed the form. If it is still open it is closed
            // here, because the menu action does not return before that.
            if (modal->isVisible())
                form->reject();
        },
        "InputForm");
    add->trigger();
    ASSERT_TRUE(reached);
    EXPECT_EQ(refused, std::vector<std::string>{"审核未通过:\n原值不能小于累计折旧"});
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"保存成功"});
    // Three demo records and the new one; the card was open all the time and has to reload to show
    // it.
    EXPECT_EQ(card.GetPosition(), "1/4") << "the card lists the new record";

    mysqlpp::Query query = COMMON::CEquipCoreEngine::GetInstance()->GetConnection()->query(
        "select sbmc, dwid, yz, ljzj, syzk from equip_main where sbid = 'SB0009'");
    const mysqlpp::StoreQueryResult rows = query.store();
    ASSERT_EQ(rows.num_rows(), 1u);
    EXPECT_EQ(std::string(rows[0][0].data(), rows[0][0].length()), "测试仪");
    EXPECT_EQ(int(rows[0][1]), 5);
    // The columns give back two decimals, so "1000" entered in the form is read as "1000.00".
    EXPECT_EQ(std::string(rows[0][2].data()), "1000.00");
    EXPECT_EQ(std::string(rows[0][3].data()), "200.00");
    EXPECT_EQ(std::string(rows[0][4].data()), "1");
}

// The size is left as the form chose it; unlike the test above, nothing resizes it before the
// measurement.
TEST_F(InputFormScreenTest, OpensAtTheSizeItsFieldsNeed)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    CCardWindow card;
    ASSERT_TRUE(card.Open("设备卡片"));
    AssetHost::InstallCardMenus(card);
    card.resize(1024, 768);
    card.show();
    QAction* add = card.findChild<QAction*>(QStringLiteral("新增设备..."));
    ASSERT_NE(add, nullptr);
    bool reached = false;
    WhenModal(
        [&](QWidget* modal) {
            auto* form = dynamic_cast<CInputForm*>(modal);
            ASSERT_NE(form, nullptr);
            reached = true;
            // Lets pending layout and resize events run first, otherwise the grid's size might
            // still be an earlier one.
            QApplication::processEvents();
            CTable* table = form->GetTable();
            Tessilon::CToolTipTableWnd* grid = form->GetGrid();
            CPoint corner(table->GetTotalWidth(), table->GetTotalHeight());
            // Converts the table's total size in place from its logical units to the grid's
            // pixels. The corner then lies one past the last pixel, hence the - 1: a table ending
            // at 400 x 300 has its last pixel at 399, 299.
            grid->Tbl_LPtoDP(&corner);
            const QRect shown = grid->GetWindow()->rect();
            EXPECT_TRUE(shown.contains(QPoint(corner.x - 1, corner.y - 1)))
                << "every field shows: the table ends at " << corner.x << "x" << corner.y << " in a grid of "
                << shown.width() << "x" << shown.height();
            EXPECT_GT(modal->width(), 300);
            EXPECT_GT(modal->height(), 200);
            const QImage shot = modal->grab().toImage();
            if (const char* keep = std::getenv("ZK_INPUTFORM_SCREENSHOT"))
                shot.save(QString::fromUtf8(keep));
            form->reject();
        },
        "InputForm");
    add->trigger();
    EXPECT_TRUE(reached);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{});
}

// An accepted path comes back joined to the folder, with backslashes turned into slashes. A
// refused one comes back as an empty string.
TEST(InputFormScriptPath, StaysInsideTheProgramFolder)
{
    ZkTest::TempDir home;
    const std::string folder = home.path.string();
    EXPECT_EQ(CInputForm::ScriptPath(folder, "script\\设备录入.xml"), folder + "/script/设备录入.xml");
    // An absolute path, a step up, a step up hidden behind a folder, a line break and an empty
    // name. In the third, script/.. is the folder itself and the second .. leaves it.
    for (const char* refused : {"/etc/passwd", "../x.xml", "script/../../x.xml", "a\nb.xml", ""})
        EXPECT_EQ(CInputForm::ScriptPath(folder, refused), "") << refused;
    // Judged by its text, out/passwd lies inside the folder. Only following the link shows that it
    // leads elsewhere, so comparing strings would not be enough.
    std::filesystem::create_symlink("/etc", home.path / "out");
    EXPECT_EQ(CInputForm::ScriptPath(folder, "out/passwd"), "") << "a link leading out";
}

}  // namespace
