// The condition queries of the demo as a user meets them at 1024 x 768:
// "j" typed into the card's 设备名称 drops the matching short codes below
// the cell; "选择设备..." lists the equipment that is not fully
// depreciated, and "筛选" through "公式生成器" narrows it while the form's
// own filter still holds.

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CommonApp.h"
#include "asset/common/DlgChoose.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/ChooseTableModel.h"
#include "asset/commonlib/grid/ProduceFormulaManager.h"
#include "asset/commonlib/grid/ToolTipTableWnd.h"
#include "asset/host/CardCommands.h"
#include "asset/host/CardWindow.h"
#include "asset/host/ToolDialogCommands.h"
#include "platform/ui/MessageSink.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;
using AssetHostTest::WhenModal;

// Plays two condition queries as a user would: a letter typed into a grid cell opens a list of
// short codes, and a filter form narrows the records of a chooser. The typed text goes through the
// grid's editor to the drop-down, the form's text through the formula dialog into the chooser's
// SQL, which is compared word for word. The fixture empties the shared formula cache around each
// test. Screenshots are written only when the environment variable named by the caller holds a
// path.
void KeepShot(const QImage& shot, const char* variable)
{
    if (const char* keep = std::getenv(variable))
        shot.save(QString::fromUtf8(keep));
}

// The formula manager is a singleton that outlives a test, while each test has a database of its
// own. Its cache is emptied on both sides so that no form loaded from one database serves the
// next.
class ConditionScreenTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        CProduceFormulaManager::GetInstance()->ClearCache();
        DemoTest::SetUp();
    }
    void TearDown() override
    {
        // Emptied before the base TearDown drops the database the cached forms came from.
        CProduceFormulaManager::GetInstance()->ClearCache();
        DemoTest::TearDown();
    }
};

// The card part must finish with its drop-down closed before the chooser opens. The chooser then
// starts with two of the three records and ends with one.
TEST_F(ConditionScreenTest, ShortCodesDropBelowTheCardAndTheChooserFilters)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        CCardWindow window;
        ASSERT_TRUE(window.Open("设备卡片"));
        auto* commands = new CCardCommands(window);
        window.resize(1024, 768);
        window.move(0, 0);
        window.show();
        window.activateWindow();
        // Waits for activation, not just exposure: QApplication::focusWidget() below gives a
        // widget only while a window of the application is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        Tessilon::CToolTipTableWnd* grid = window.GetGrid();
        grid->SetFocusCell(CPoint(1, 1));
        // The key goes to the grid, which opens its editor in the focused cell. That editor has
        // the focus afterwards and is found that way.
        QTest::keyClick(grid->GetWindow(), 'j');
        QWidget* edit = QApplication::focusWidget();
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(edit->objectName(), "10");
        auto* drop = grid->GetWindow()->findChild<QWidget*>(QStringLiteral("popupedit"));
        ASSERT_NE(drop, nullptr);
        ASSERT_TRUE(drop->isVisible());
        // The point just under the editor's lower left corner, in screen coordinates. With an
        // editor at y 100 and 20 high this is y 120, and the list is expected to start at 121.
        const QPoint below = edit->mapToGlobal(QPoint(0, edit->height()));
        EXPECT_EQ(drop->geometry().top(), below.y() + 1);
        EXPECT_EQ(drop->geometry().left(), below.x());
        auto* list = drop->findChild<QTableView*>(QStringLiteral("1"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 2);
        const auto text = [&](int row, int col) { return list->model()->index(row, col).data().toString(); };
        EXPECT_EQ(text(0, 0) + " " + text(0, 1), QStringLiteral("JGDYJ 激光打印机"));
        EXPECT_EQ(text(1, 0) + " " + text(1, 1), QStringLiteral("JHC 救护车"));
        QApplication::processEvents();
        // Grabs the screen because the drop-down is a window of its own and would be absent from a
        // grab of the card. The area starts at 0,0, so global coordinates index the picture
        // directly.
        const QImage shot = window.screen()->grabWindow(0, 0, 0, 1024, 768).toImage();
        ASSERT_EQ(shot.size(), QSize(1024, 768));
        KeepShot(shot, "ZK_AUTOLIST_SCREENSHOT");
        // The drop-down's light yellow shows below the cell.
        EXPECT_EQ(QColor(shot.pixel(drop->geometry().right() - 3, drop->geometry().bottom() - 30)),
                  QColor(255, 255, 223));
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_FALSE(drop->isVisible());

        // The chooser of the host's tools menu.
        COMMON::CEquipCoreEngine* core = COMMON::CEquipCoreEngine::GetInstance();
        CDlgChoose chooser(core->GetConnection(), core->GetDictFactory(), core->GetUnitManager(), nullptr, &window);
        Properties settings;
        AssetHost::ChooserSettings(settings);
        ASSERT_TRUE(chooser.InitTable("设备选择", &settings));
        // Called by hand after InitTable and before show(); the record count is checked once both
        // have run.
        ASSERT_TRUE(chooser.OnInitDialog());
        chooser.resize(1024, 768);
        chooser.show();
        CTable* table = chooser.GetTable();
        // The form's own filter, ljzj < yz, already leaves one record out. Records start at table
        // row 2, so SB0001 is in row 2 and SB0002 in row 3.
        ASSERT_EQ(chooser.GetModel()->GetRecordCount(), 2) << "SB0003 is fully depreciated";
        EXPECT_EQ(table->GetCellValue(2, 1), "SB0001");
        EXPECT_EQ(table->GetCellValue(3, 1), "SB0002");
        EXPECT_EQ(table->GetCellValue(2, 2), "台式计算机");

        bool seen = false;
        // Registered before the action is triggered, because trigger() does not return until the
        // modal dialog has closed. An ASSERT in the lambda leaves only the lambda, so seen tells
        // the test that the dialog came up.
        WhenModal([&](QWidget* modal) {
            seen = true;
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("公式生成器"));
            CTable* form = CProduceFormulaManager::GetInstance()->GetTable("设备查询");
            ASSERT_NE(form, nullptr);
            // Two words separated by a space become two LIKE conditions joined by OR, as the SQL
            // below shows.
            form->SetCellValue(0, 1, "计算机 打印机");
            modal->resize(1024, 768);
            QApplication::processEvents();
            KeepShot(modal->grab().toImage(), "ZK_FORMULA_SCREENSHOT");
            modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
        }, "497");
        chooser.findChild<QAction*>(QStringLiteral("32837"))->trigger();
        EXPECT_TRUE(seen);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
        ASSERT_EQ(chooser.GetModel()->GetRecordCount(), 1) << chooser.GetModel()->GetLastSql();
        EXPECT_EQ(table->GetCellValue(2, 1), "SB0001") << "SB0003 打印机 stays out";
        // Each part stands in its own parentheses. Without them the OR of the two words would bind
        // more weakly than the AND, and a printer could pass without meeting ljzj < yz.
        EXPECT_EQ(chooser.GetModel()->GetLastSql(),
                  "select * from equip_main where (ljzj < yz) and (((equip_main.sbmc LIKE '%计算机%') OR "
                  "(equip_main.sbmc LIKE '%打印机%')))");
        KeepShot(chooser.grab().toImage(), "ZK_CHOOSER_SCREENSHOT");
        (void)commands;
    }
    app.ExitInstance();
}

}  // namespace
