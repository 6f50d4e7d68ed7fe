// What scripts/run-asset shows: the demo user's start-up and the card form
// "设备卡片" over the equipment records, calculated after each move.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CommonApp.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/common/ScriptEngineHelper.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/grid/QuellixCellRenderer.h"
#include "asset/commonlib/grid/ToolTipTableWnd.h"
#include "asset/host/CardWindow.h"
#include "platform/gdi/Dc.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/NumericText.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;

// Checks a card window from the record's values down to its painted pixels, and the script object
// "equip" against the same demo login. The fixture sets up the Qt application before the demo
// data, and its two static helpers look at a field from both sides: the text its cell should show,
// and the dark pixels really drawn in a grabbed image. Each test starts its own CCommonApp with
// Launch() and ends it with ExitInstance.
class CardScreenTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
    }

    // The text the cell bound to the field shows: numbers with the cell's
    // decimals.
    static std::string Field(CTable* table, const char* field)
    {
        int row = -1;
        int col = -1;
        // A missing field gives a marker text, so the caller's comparison fails readably instead
        // of GetCell being asked for row -1.
        if (!table->GetCellByFieldName(field, row, col))
            return "<no field>";
        const CCell& cell = table->GetCell(row, col);
        const std::string value = table->GetCellValue(row, col);
        return cell.IsNumeric() ? FormatNumericText(value, false, cell.GetDecimal()) : value;
    }

    // Pixels darker than mid-grey inside the cell of the field.
    static int DarkPixels(CCardWindow& window, const QImage& shot, const char* field)
    {
        CTable* table = window.GetTable();
        int row = -1;
        int col = -1;
        if (!table->GetCellByFieldName(field, row, col))
            return 0;
        // CRect takes the column before the row, the reverse of the table's own calls.
        const CRect rect = table->GetRectOnCells(CRect(col, row, col, row));
        CTableEditWnd* grid = window.GetGrid();
        // The image covers the whole card window while PtToScreen is used relative to the grid, so
        // the grid's offset inside the window is added to each point.
        const QPoint origin = grid->GetWindow()->mapTo(&window, QPoint(0, 0));
        const CPoint a = grid->PtToScreen(CPoint(rect.left, rect.top));
        const CPoint b = grid->PtToScreen(CPoint(rect.right, rect.bottom));
        int dark = 0;
        // The margins leave out the cell's edges, where a border could count as text: a cell from
        // y 10 to 50 is scanned from 12 to 48.
        for (int y = a.y + 2; y < b.y - 1; ++y)
            for (int x = a.x + 2; x < b.x - 1; ++x)
                if (qGray(shot.pixel(origin.x() + x, origin.y() + y)) < 96)
                    ++dark;
        return dark;
    }
};

TEST_F(CardScreenTest, TheCardShowsTheFirstRecordCalculatedAndMoves)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        // The block destroys the window before ExitInstance runs.
        CCardWindow window;
        ASSERT_TRUE(window.Open("设备卡片"));
        window.resize(1024, 768);
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(window.windowTitle().toStdString(), "设备卡片");
        EXPECT_EQ(window.GetPosition(), "1/3");
        CTable* table = window.GetTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(Field(table, "sbmc"), "台式计算机");
        EXPECT_EQ(Field(table, "dwmc"), "设备处");
        EXPECT_EQ(Field(table, "jz"), "4500.00");

        // 使用单位 holds the unit id and shows the unit's name from the start.
        int unitRow = 0, unitCol = 0;
        ASSERT_TRUE(table->GetCellByFieldName("dwid", unitRow, unitCol));
        EXPECT_EQ(table->GetCellValue(unitRow, unitCol), "2");
        ZelkorTable::CellRenderer* unit = table->GetCellRendererFactory()->GetCellRenderer(table, unitRow, unitCol);
        ASSERT_NE(unit, nullptr);
        // Two images of equal size, drawn into the same rectangle, so only the painted text can
        // make them differ: the factory's renderer gets the id "2", the plain one the name itself.
        CImageDC drawn(300, 60), named(300, 60);
        unit->Draw(table, unitRow, unitCol, CRect(0, 0, 280, 40), &drawn, false);
        table->SetCellValue(unitRow, unitCol, "设备处");
        Tessilon::UnitCellRender plain;
        plain.Draw(table, unitRow, unitCol, CRect(0, 0, 280, 40), &named, false);
        // The id goes back because the same table is grabbed and moved through below.
        table->SetCellValue(unitRow, unitCol, "2");
        EXPECT_EQ(drawn.ToImage(), named.ToImage()) << "the card paints the name, not the id";

        const QImage shot = window.grab().toImage();
        // DarkPixels uses widget coordinates as image coordinates, which needs one pixel per unit;
        // at a scale of 2 the image would be 2048 wide.
        ASSERT_EQ(shot.width(), 1024);
        if (const char* keep = std::getenv("ZK_CARD_WINDOW_SCREENSHOT"))
            shot.save(QString::fromUtf8(keep));
        for (const char* field : {"sbmc", "dwmc", "jz"})
            EXPECT_GT(DarkPixels(window, shot, field), 20) << field;

        auto* next = window.findChild<QPushButton*>(QString::fromUtf8("下一条"));
        ASSERT_NE(next, nullptr);
        next->click();
        QApplication::processEvents();
        EXPECT_EQ(window.GetPosition(), "2/3");
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("position"))->text().toStdString(), "2/3");
        // The pointer taken before the move is read again, so the window must refill the same
        // table for each record.
        EXPECT_EQ(Field(table, "dwmc"), "检验科");
        EXPECT_EQ(Field(table, "jz"), "304000.00");

        // A further step from the last record must stay there and not wrap round to 1/3.
        window.MoveLast();
        window.MoveNext();
        EXPECT_EQ(window.GetPosition(), "3/3");
        // SB0003 is written off: 2800 - 2800 shows as 0.00, not as nothing.
        EXPECT_EQ(Field(table, "jz"), "0.00");
        QApplication::processEvents();
        EXPECT_GT(DarkPixels(window, window.grab().toImage(), "jz"), 20) << "0.00 is drawn";
        window.Audit();
    }
    // The whole list is compared, so any other message recorded during the test fails it too.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>({"审核通过。"}));
    app.ExitInstance();
}

TEST_F(CardScreenTest, EquipObjectSeesTheLoginAndTheUnits)
{
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", Launch()}));
    CTable table(new ZelkorTable::StyleManager(), "T1", "T1");
    table.OnNewTable(1, 1, 0, 0);
    table.GetCell(0, 0).SetName("mc");
    table.GetCell(0, 0).SetAttribute(CCell::ATTR_STORE, true);
    Properties text;
    text.SetString("a", "text");
    table.GetCell(0, 0).SetStyle(table.GetStyleManager()->NewStyle(table.GetCell(0, 0).GetStyle(), text, nullptr));
    CTaskScript suite;
    // The unit id is passed once as a number and once as a string, and both must find a name; the
    // unknown 99 gives an empty text, hence the "||" in the expected result.
    suite.setCalcScript("T1", "mc = equip.loginuser + '|' + equip.logindate + '|' + equip.getunitname(2) + '|' + "
                              "equip.getunitname('5') + '|' + equip.getunitname(99) + '|' + equip.gettopunit();");
    ScriptEngineHelper helper(COMMON::CEquipCoreEngine::GetInstance()->GetScriptEngine());
    ASSERT_TRUE(helper.Init(&table, suite));
    // The script is stored under "T1" but run as "t1", so the lookup has to ignore case.
    helper.RunCalcScript("t1");
    // The demo's top unit is 总院, code 01.
    EXPECT_EQ(table.GetCellValue(0, 0), "demo|2024-01-15|设备处|检验科||01");
    app.ExitInstance();
}

}  // namespace
