// The common module's dialogs on the demo's 工具 menu as a user meets them
// at 1024 x 768: 设备清单... with the fully depreciated SB0003 on its own
// colour and the 使用状况 list that narrows it; 撤销报废... revoking the
// scrapping of SB0003; 设备浏览... moving through the records and jumping
// to a key; 选择设备... counting its ticks in the title.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <string>
#include <vector>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CommonApp.h"
#include "asset/common/DlgCardBrowse.h"
#include "asset/common/DlgChoose.h"
#include "asset/common/ThreeStateListCtrl.h"
#include "asset/commonlib/grid/RecordNumEdit.h"
#include "asset/host/CardMenus.h"
#include "asset/host/CardWindow.h"
#include "asset/host/EquipListWindow.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;
using AssetHostTest::WhenModal;

// Closes a dialog a step left open, so that a failed step ends its dialog
// rather than the test.
struct CloseWhenDone {
    QWidget* modal;
    // Runs at every way out of a callback, including the early return of a failed ASSERT, which
    // would otherwise leave the modal loop waiting. A dialog that has already been accepted is no
    // longer visible and is left alone, so its result stands.
    ~CloseWhenDone()
    {
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->reject();
    }
};

class ToolDialogsScreenTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
    }

    // The menu actions carry their caption as object name. The call returns once the modal dialog
    // it opens has closed, so the flags and database checks after it see the finished step.
    void Trigger(CCardWindow& window, const char* caption)
    {
        QAction* action = window.findChild<QAction*>(QString::fromUtf8(caption));
        ASSERT_NE(action, nullptr) << caption;
        action->trigger();
    }

    // The row of the record in the pick list's table, -1 without it.
    static int RowOf(CTable& table, const std::string& key)
    {
        // Column 1 holds the key. Row numbers shift when the list is narrowed, so callers look the
        // row up again rather than keep an old index.
        for (int row = 0; row < table.GetRowCount(); ++row)
            if (table.GetCellValue(row, 1) == key)
                return row;
        return -1;
    }

    // One number for each entry from the top: 0 is unticked, 1 ticked and 2 grey.
    static std::vector<unsigned> States(CThreeStateListCtrl& list)
    {
        std::vector<unsigned> states;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            states.push_back(list.GetSelected(i));
        return states;
    }
};

TEST_F(ToolDialogsScreenTest, ListRevokeBrowseAndChooseFromTheToolsMenu)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        // The inner block destroys the window before ExitInstance is called on the application it
        // runs under.
        CCardWindow window;
        ASSERT_TRUE(window.Open("设备卡片"));
        AssetHost::InstallCardMenus(window);
        window.resize(1024, 768);
        window.show();

        // 设备清单...: SB0003 is fully depreciated; 闲置 unticked hides it.
        bool listed = false;
        WhenModal([&](QWidget* modal) {
            const CloseWhenDone closer{modal};
            // Expectations inside a callback count for nothing if the dialog never opens. The
            // flag, checked after the trigger, turns that case into a failure.
            listed = true;
            auto* list = dynamic_cast<CEquipListWindow*>(modal);
            ASSERT_NE(list, nullptr);
            CThreeStateListCtrl* states = list->GetStateList();
            ASSERT_EQ(states->topLevelItemCount(), 4);
            EXPECT_EQ(states->topLevelItem(1)->text(0), QStringLiteral("闲置"));
            EXPECT_EQ(States(*states), (std::vector<unsigned>{1, 1, 0, 2}));
            // The grey 报废 is no ticked code.
            EXPECT_EQ(list->StateCondition(-1, 0), "syzk in ('1','2')");
            // The arguments ask for the condition as if one entry had already changed, without
            // touching the list. With entry 0 taken as unticked, {1,1,0,2} leaves only code '2';
            // the -1 above changes no entry and gives both codes.
            EXPECT_EQ(list->StateCondition(0, 0), "syzk in ('2')");
            CTable* table = list->GetTable();
            // 使用状况 by name; the code stays what the record holds.
            EXPECT_EQ(table->GetCellDisplayValue(RowOf(*table, "SB0001"), 3), "在用");
            EXPECT_EQ(table->GetCellDisplayValue(RowOf(*table, "SB0003"), 3), "闲置");
            EXPECT_EQ(table->GetCellValue(RowOf(*table, "SB0003"), 3), "2");
            const int row = RowOf(*table, "SB0003");
            // The row is used below for the property and the cell rectangle, so a missing record
            // has to stop the step here.
            ASSERT_GE(row, 0);
            EXPECT_EQ(list->GetModel()->GetRowProperty(row, "bkcolor"), "RGB(255,220,220)");
            EXPECT_EQ(list->GetModel()->GetRowProperty(RowOf(*table, "SB0001"), "bkcolor"), "");
            modal->setWindowState(Qt::WindowNoState);
            modal->resize(1024, 768);
            modal->move(0, 0);
            QApplication::processEvents();
            const QImage shot = modal->grab().toImage();
            ASSERT_EQ(shot.size(), QSize(1024, 768));
            // The picture is always taken for the colour check, but written to disk only when the
            // variable names a file.
            if (const char* keep = std::getenv("ZK_EQUIPLIST_SCREENSHOT"))
                shot.save(QString::fromUtf8(keep));
            // The coloured row beside the list.
            CTableEditWnd* grid = list->GetGrid();
            // The rectangle covers the single cell in column 2 of the row. It is in the table's
            // coordinates, so its corners go through the grid's conversion, and the grid's offset
            // in the dialog is added because the picture shows the whole dialog.
            const CRect rect = table->GetRectOnCells(CRect(2, row, 2, row));
            const QPoint origin = grid->GetWindow()->mapTo(modal, QPoint(0, 0));
            const CPoint a = grid->PtToScreen(CPoint(rect.left, rect.top));
            const CPoint b = grid->PtToScreen(CPoint(rect.right, rect.bottom));
            // The sample lies 4 pixels inside the right edge and halfway down, clear of the cell's
            // border. With an origin of (10, 80), b.x at 200 and the cell from 40 to 60, that is
            // pixel (206, 130).
            EXPECT_EQ(QColor(shot.pixel(origin.x() + b.x - 4, origin.y() + (a.y + b.y) / 2)), QColor(255, 220, 220));

            // Item views receive their mouse events through the viewport, and the icon's rectangle
            // is relative to it. Clicking the icon itself tests the way a user toggles the entry.
            QTest::mouseClick(states->viewport(), Qt::LeftButton, {}, states->StateIconRect(1).center());
            EXPECT_EQ(States(*states), (std::vector<unsigned>{1, 0, 0, 2}));
            // The click alone must narrow the table; nothing here asks for a reload.
            EXPECT_EQ(RowOf(*table, "SB0003"), -1);
            EXPECT_GE(RowOf(*table, "SB0001"), 0);
            // Selected after the narrowing, so the message must name the two remaining devices and
            // leave out SB0003.
            list->GetModel()->SelectAll();
            sink.Clear();
            modal->findChild<QPushButton*>(QStringLiteral("确定"))->click();
            ASSERT_EQ(sink.Texts().size(), 1u);
            EXPECT_EQ(sink.Texts()[0], "已选择2台设备：SB0001 台式计算机、SB0002 彩色超声诊断仪");
        }, "equiplist");
        Trigger(window, "设备清单...");
        EXPECT_TRUE(listed);

        // 撤销报废...: SB0003 ticked, OK, 是.
        ASSERT_EQ(Scalar("select count(*) from equip_bf"), "1");
        bool revoked = false;
        WhenModal([&](QWidget* modal) {
            const CloseWhenDone closer{modal};
            revoked = true;
            auto* dialog = dynamic_cast<CDlgChoose*>(modal);
            ASSERT_NE(dialog, nullptr);
            // Confirms which record sits in row 2 before that row is ticked, as the tick goes by
            // position.
            EXPECT_EQ(dialog->GetTable()->GetCellValue(2, 1), "SB0003");
            dialog->GetTable()->SetCellValue(2, 0, "1");
            sink.Clear();
            // The confirmation appears during the click on OK, so its answer has to be waiting
            // beforehand.
            sink.Answer(IDYES);
            modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
        }, "544");
        Trigger(window, "撤销报废...");
        EXPECT_TRUE(revoked);
        // The sink records questions and notices alike, in order: the confirmation first, then the
        // result.
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"请问您确定进行撤销操作吗？", "撤销成功"}));
        EXPECT_EQ(Scalar("select count(*) from equip_bf"), "0");

        // 设备浏览...: 1/3, 下一条 2/3, the key SB0003 1/1.
        bool browsed = false;
        // Cleared because the revoke step left two texts, and the check after this step expects
        // none.
        sink.Clear();
        WhenModal([&](QWidget* modal) {
            const CloseWhenDone closer{modal};
            browsed = true;
            auto* card = dynamic_cast<CDlgCardBrowse*>(modal);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->GetNumberBox()->text(), QStringLiteral("1/3"));
            card->findChild<QToolButton*>(QStringLiteral("223"))->click();
            EXPECT_EQ(card->GetNumberBox()->text(), QStringLiteral("2/3"));
            EXPECT_EQ(card->GetTable()->GetCellValue(1, 1), "彩色超声诊断仪");
            card->GetKeyBox()->setText(QStringLiteral("SB0003"));
            QTest::keyClick(card->GetKeyBox(), Qt::Key_Return);
            // Jumping to a key narrows the browsed set to its match, so the position reads 1/1 and
            // not 3/3.
            EXPECT_EQ(card->GetNumberBox()->text(), QStringLiteral("1/1"));
            EXPECT_EQ(card->GetTable()->GetCellValue(1, 1), "激光打印机");
            modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
        }, "171");
        Trigger(window, "设备浏览...");
        EXPECT_TRUE(browsed);
        EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();

        // 选择设备...: the title counts the ticks; Cancel.
        bool chosen = false;
        WhenModal([&](QWidget* modal) {
            const CloseWhenDone closer{modal};
            chosen = true;
            auto* dialog = dynamic_cast<CDlgChoose*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QAction*>(QStringLiteral("32925"))->trigger();
            // Called directly so that the title is brought up to date at once, without waiting for
            // a timer to fire.
            dialog->OnTimer();
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("选择设备－－共选择2条"));
            modal->findChild<QPushButton*>(QStringLiteral("2"))->click();
        }, "544");
        Trigger(window, "选择设备...");
        EXPECT_TRUE(chosen);
    }
    app.ExitInstance();
}

}  // namespace
