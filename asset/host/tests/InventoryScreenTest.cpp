// What scripts/run-asset shows of the unit pickers: the host's unit
// commands and "设备盘点" over the demo's inventory records, with unit
// names, check boxes and the drop-down unit tree.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStyle>
#include <QTreeWidget>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CommonApp.h"
#include "asset/commonlib/database/GetUniqueID.h"
#include "asset/commonlib/grid/QuellixCellRenderer.h"
#include "asset/host/CardWindow.h"
#include "asset/host/InventoryTableModel.h"
#include "asset/host/InventoryWindow.h"
#include "asset/host/UnitCommands.h"
#include "platform/gdi/Dc.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;

// Drives the inventory window over the demo database twice: once through what the grid paints and
// how its cells are edited, once through adding records, and checks what a save leaves in
// equip_pd. The static helpers find a row by equipment number, compare a painted cell with a
// reference picture, and count dark pixels of a cell in a grab of the window. Both tests start a
// CCommonApp first and keep the windows in an inner block, so that they are destroyed before
// ExitInstance runs. The database is read only after Save, since edits live in the table until
// then.
class InventoryScreenTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
    }
    void TearDown() override
    {
        // The generator is a singleton that outlives the test, and the prompt set below captures a
        // local counter by reference. Clearing it here also covers a test that ended early on a
        // failed ASSERT; otherwise a later test could call into a stack frame that is gone.
        CGetUniqueID::GetInstance()->SetStartNumberPrompt({});
        DemoTest::TearDown();
    }

    // The row of the equipment number.
    static int RowOf(CTable* table, const char* sbid)
    {
        for (int row = 0; row < table->GetRowCount(); ++row)
            if (table->GetCellValue(row, 0) == sbid)
                return row;
        return -1;
    }

    // The cell as the window's painter shows it, against a plain unit cell
    // holding the expected text.
    static bool ShowsText(CTable* table, int row, int col, const std::string& text)
    {
        // The renderer is chosen while the cell still holds its real value; only then is the value
        // swapped for the expected text, drawn by the plain renderer and put back. The cell holds
        // a unit's id, such as 2, while the picture has to read 设备处.
        ZelkorTable::CellRenderer* renderer = table->GetCellRendererFactory()->GetCellRenderer(table, row, col);
        CImageDC shown(300, 80), expected(300, 80);
        renderer->Draw(table, row, col, CRect(0, 0, 280, 60), &shown, false);
        const std::string value = table->GetCellValue(row, col);
        table->SetCellValue(row, col, text.c_str());
        Tessilon::UnitCellRender plain;
        plain.Draw(table, row, col, CRect(0, 0, 280, 60), &expected, false);
        table->SetCellValue(row, col, value.c_str());
        return shown.ToImage() == expected.ToImage();
    }

    // Pixels darker than mid-grey in the middle of the cell on the screen.
    static int DarkPixels(CInventoryWindow& window, const QImage& shot, int row, int col)
    {
        CTable* table = window.GetTable();
        // The rectangle is given in cells, column before row, and comes back in pixels of the
        // grid.
        const CRect rect = table->GetRectOnCells(CRect(col, row, col, row));
        CTableEditWnd* grid = window.GetGrid();
        // The cell's corners are used relative to the grid's widget; this offset moves them into
        // the window, which is what the image shows.
        const QPoint origin = grid->GetWindow()->mapTo(&window, QPoint(0, 0));
        const CPoint a = grid->PtToScreen(CPoint(rect.left, rect.top));
        const CPoint b = grid->PtToScreen(CPoint(rect.right, rect.bottom));
        int dark = 0;
        // The margins keep the cell's edges out of the count: a cell from y 100 to 130 is scanned
        // from 103 to 127.
        for (int y = a.y + 3; y < b.y - 2; ++y)
            for (int x = a.x + 3; x < b.x - 2; ++x)
                if (qGray(shot.pixel(origin.x() + x, origin.y() + y)) < 96)
                    ++dark;
        return dark;
    }
};

TEST_F(InventoryScreenTest, UnitsShowByNameBoxesAndTheTreeBelowTheCell)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", Launch()}));
    {
        CCardWindow card;
        ASSERT_TRUE(card.Open("设备卡片"));
        AssetHost::InstallUnitCommands(&card);
        auto* bar = card.findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        for (const char* command : {"设置使用单位...", "单位选择...", "设备盘点"})
            EXPECT_NE(card.findChild<QAction*>(QString::fromUtf8(command)), nullptr) << command;
        ASSERT_NE(AssetHost::SelectedUnits(&card), nullptr);

        CInventoryWindow window;
        ASSERT_TRUE(window.Open());
        window.resize(1024, 768);
        window.show();
        // Lets the pending layout and paint events run, so that the geometry and the grabs below
        // are those of the shown window.
        QApplication::processEvents();
        CTable* table = window.GetTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(window.windowTitle().toStdString(), "设备盘点");
        if (const char* keep = std::getenv("ZK_INVENTORY_SCREENSHOT"))
            window.grab().save(QString::fromUtf8(keep));

        const struct {
            const char* sbid;
            const char* unit;
            bool checked;
        } rows[] = {{"SB0001", "设备处", true}, {"SB0002", "检验科", false}, {"SB0003", "财务处", false}};
        const QImage shot = window.grab().toImage();
        // Pixel positions are computed in widget coordinates, which match the image only at a
        // scale of 1. At a scale of 2 the grab would be 2048 wide and DarkPixels would look in the
        // wrong places.
        ASSERT_EQ(shot.width(), 1024);
        std::vector<int> boxes;
        for (const auto& r : rows) {
            const int row = RowOf(table, r.sbid);
            ASSERT_GE(row, 2) << r.sbid;
            EXPECT_TRUE(ShowsText(table, row, 1, r.unit)) << r.sbid;
            // ShowsText draws off screen; this makes sure that the name also reached the window
            // itself.
            EXPECT_GT(DarkPixels(window, shot, row, 1), 20) << r.sbid;
            EXPECT_EQ(Tessilon::QuellixCellRenderer::IsCheckedValue(table->GetCellValue(row, 2)), r.checked);
            boxes.push_back(DarkPixels(window, shot, row, 2));
        }
        // Only the tick tells the boxes apart, so the checked one must be clearly darker and the
        // two unchecked ones must count exactly the same.
        EXPECT_GT(boxes[0], boxes[1] + 10) << "the checked box";
        EXPECT_EQ(boxes[1], boxes[2]);

        // SB0002's unit cell: the tree opens below it, the inventory first.
        const int row = RowOf(table, "SB0002");
        QWidget* combo = window.GetGrid()->EditCellAt(row, 1);
        ASSERT_NE(combo, nullptr);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(combo, &down);
        auto* tree = combo->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(tree->isVisible());
        EXPECT_GT(tree->geometry().top(), combo->mapToGlobal(QPoint(0, 0)).y());
        EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "0000000000 库存");
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_EQ(tree->currentItem()->text(0).toStdString(), "0201000000 检验科");

        // Check SB0003 and pick 设备处 for SB0002, then save.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape goes to the tree but Return goes to the combo, so the pick is taken over by the
        // cell's editor, which writes the unit's id 2 and not the item's text.
        QApplication::sendEvent(tree, &escape);
        QTreeWidgetItem* top = tree->topLevelItem(1);  // 总院
        top->setExpanded(true);
        tree->setCurrentItem(top->child(0));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(combo, &enter);
        EXPECT_EQ(table->GetCellValue(row, 1), "2");
        // The call is itself the edit: on a box cell it flips the value in place, here from 0 to
        // 1, and returns no editor widget.
        EXPECT_EQ(window.GetGrid()->EditCellAt(RowOf(table, "SB0003"), 2), nullptr) << "no window for a box";
        EXPECT_EQ(table->GetCellValue(RowOf(table, "SB0003"), 2), "1");
        ASSERT_TRUE(window.Save());
        // Each part is the unit id followed by the check flag: 21 is SB0001 untouched, 20 is
        // SB0002 moved to unit 2 and still unchecked, 31 is SB0003 in unit 3 and now checked.
        EXPECT_EQ(Scalar("select group_concat(concat(dwid, pd) order by ID) from equip_pd"), "21,20,31");
    }
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
    app.ExitInstance();
}

TEST_F(InventoryScreenTest, NewRecordsTakeTheirNumbersFromTheSeries)
{
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", Launch()}));
    int asked = 0;
    CGetUniqueID::GetInstance()->SetStartNumberPrompt([&](unsigned lowest, unsigned& number) {
        ++asked;
        EXPECT_EQ(lowest, 1u);
        number = 10;
        return true;
    });
    {
        CInventoryWindow window;
        ASSERT_TRUE(window.Open());
        const int before = window.GetModel()->GetEntryCount();
        ASSERT_TRUE(window.AddRecord());
        ASSERT_TRUE(window.AddRecord());
        EXPECT_EQ(asked, 1) << "only the first time";
        EXPECT_EQ(window.GetModel()->GetEntryCount(), before + 2);
        // The counter holds the next number to hand out: the prompt answered 10, the two records
        // took 10 and 11, which leaves 12.
        EXPECT_EQ(Scalar("select ID from db_count where type = 'equip_pd' and subKey = ''"), "12");
        CTable* table = window.GetTable();
        // New records are appended, so the last row is the second one added, the record with ID
        // 11.
        const int row = table->GetRowCount() - 1;
        table->SetCellValue(row, 0, "SB0009");
        ASSERT_TRUE(window.Save());
        EXPECT_EQ(Scalar("select group_concat(ID order by ID) from equip_pd"), "1,2,3,10,11");
        EXPECT_EQ(Scalar("select sbid from equip_pd where ID = 11"), "SB0009");
    }
    app.ExitInstance();
}

}  // namespace
