// The design window as the user sees it (1024 x 768): a page with a
// rectangle, a text and a barcode, the rectangle selected with its eight
// handles, both toolbars; a double click on the barcode opens its dialog.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/qt/CommandRouter.h"
#include "print/design/barcode/BarcodeDlg.h"
#include "print/design/barcode/DrawBarCode.h"
#include "print/design/barcode/PrintBarCodeTool.h"
#include "print/design/tests/DesignTestApp.h"
#include "print/design/view/LayoutDesignCanvas.h"
#include "print/design/view/LayoutDesignWindow.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"

namespace {

// Counts the pixels in the area with a grey value below 96. The area is clipped to the picture, so
// one that lies partly outside is safe to pass and one wholly outside gives 0.
int DarkPixels(const QImage& shot, const QRect& area)
{
    int dark = 0;
    for (int y = std::max(0, area.top()); y <= std::min(shot.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(shot.width() - 1, area.right()); ++x)
            if (qGray(shot.pixel(x, y)) < 96)
                ++dark;
    return dark;
}

TEST(DesignWindowScreen, PageWithObjectsHandlesAndBothToolbars)
{
    ZelkorPrint::InstallBarCodeTool();
    CTablePrintSetup setup;
    auto* rect = new CDrawRect(CRect(360, 360, 1440, 900), CDrawRect::rectangle);
    setup.Add(rect);
    LogFont font;
    font.lfHeight = 12;
    font.lfFaceName = "宋体";
    setup.Add(new CDrawText(CPoint(360, 1200), "设备卡片", font));
    auto* code = new CDrawBarCode(CRect(360, 1600, 360 + 567, 1600 + 213));  // 40 x 15 mm
    setup.Add(code);
    // Selected before the window is shown, so that the handles are in the grabbed picture.
    setup.m_selection = {rect};

    ZelkorPrint::LayoutDesignWindow design(&setup);
    ZelkorPrint::LayoutDesignCanvas& canvas = design.GetCanvas();
    // The editor is given whichever object is to be edited; the cast makes it return false for the
    // rectangle and the text.
    canvas.SetObjectEditor([](QWidget* parent, CTablePrintSetup* s, CDrawBase* object) {
        auto* barcode = dynamic_cast<CDrawBarCode*>(object);
        return barcode && Pelandro::EditBarCodeProperties(parent, s, barcode);
    });
    QMainWindow* window = design.GetWindow();
    window->resize(1024, 768);
    window->show();
    // Lets the pending layout and paint events run before positions and pixels are read.
    QApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("打印设计"));

    auto* shapes = window->findChild<QToolBar*>(QStringLiteral("153"));
    auto* align = window->findChild<QToolBar*>(QStringLiteral("146"));
    ASSERT_TRUE(shapes && align);
    EXPECT_TRUE(shapes->isVisible() && align->isVisible());
    EXPECT_EQ(window->toolBarArea(shapes), Qt::LeftToolBarArea);
    EXPECT_EQ(window->toolBarArea(align), Qt::BottomToolBarArea);
    // Actions carry their command number as object name, which is how the checks find them.
    auto action = [&](int id) { return window->findChild<QAction*>(QString::number(id)); };
    ASSERT_NE(action(40611), nullptr);
    EXPECT_TRUE(action(40611)->isEnabled());
    EXPECT_TRUE(action(40601)->isChecked());
    EXPECT_FALSE(action(40248)->isEnabled());  // nothing to copy to in this build
    EXPECT_FALSE(action(172)->isEnabled());    // one object selected
    EXPECT_TRUE(action(176)->isEnabled());

    QWidget* page = canvas.GetWidget();
    const QImage shot = window->grab().toImage();
    // Also shows that one widget unit is one pixel here; the pixel positions below depend on it.
    ASSERT_EQ(shot.width(), 1024);
    // Kept for a look when the test fails.
    shot.save(QString::fromStdString((std::filesystem::temp_directory_path() / "pelandro-design-window.png").string()));
    // The picture covers the whole window, while LPtoDP gives positions within the page, so the
    // page's offset has to be added.
    const QPoint origin = page->mapTo(window, QPoint(0, 0));
    // Takes the point by value because LPtoDP changes it in place.
    auto onScreen = [&](CPoint logical) {
        canvas.LPtoDP(logical);
        return QPoint(logical.x, logical.y) + origin;
    };
    // The eight handles are solid squares at the corners and edge centres.
    for (int handle = 1; handle <= 8; ++handle) {
        const QPoint at = onScreen(rect->GetHandle(handle));
        // The square is 9 by 9, or 81 pixels, since QRect includes both corners. Asking for more
        // than 20 leaves room for rounding of the position.
        EXPECT_GT(DarkPixels(shot, QRect(at - QPoint(4, 4), at + QPoint(4, 4))), 20) << handle;
    }
    const QPoint textAt = onScreen(CPoint(360, 1200));
    EXPECT_GT(DarkPixels(shot, QRect(textAt, textAt + QPoint(100, 20))), 10) << "the text";
    const QPoint codeAt = onScreen(CPoint(360, 1600));
    // At 96 pixels to the inch 567 units are 151 pixels and 213 are 57. The barcode has no value
    // yet, so the dark pixels come from the label.
    EXPECT_GT(DarkPixels(shot, QRect(codeAt, codeAt + QPoint(151, 57))), 10) << "条码";

    // Double click on the barcode: its dialog, one step.
    const QPoint codeCentre = onScreen(CPoint(360 + 280, 1700)) - origin;
    // The origin was taken off the point because mouse events use the page's own coordinates. This
    // first click selects the barcode for the double click to edit.
    QTest::mouseClick(page, Qt::LeftButton, {}, codeCentre);
    ASSERT_EQ(setup.m_selection, std::list<CDrawBase*>{code});
    // Must be waiting before the double click, which does not return until the dialog closes.
    WhenDialogOpens([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("条码属性"));
        Child<QComboBox>(d, 1044)->setCurrentIndex(0);
        Child<QPlainTextEdit>(d, 1039)->setPlainText(QStringLiteral("SB0001"));
        Child<QAbstractButton>(d, 1)->click();
    });
    QTest::mouseDClick(page, Qt::LeftButton, {}, codeCentre);
    EXPECT_EQ(code->GetText(), "SB0001");
    QApplication::processEvents();
    // Brings the enabled state of the actions up to date after the edit, before it is checked.
    design.GetRouter().UpdateAll();
    EXPECT_TRUE(action(57643)->isEnabled());
    action(57643)->trigger();
    // A single trigger brings back the empty value, so the whole dialog edit was one step.
    EXPECT_EQ(code->GetText(), "");

    // The hand pulls the page up.
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
    action(40602)->trigger();
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(400, 600));
    // Built by hand so that the left button is in the held buttons while no button caused the
    // event, as in a real drag. The pointer goes up 100 pixels, and the scroll bar must follow by
    // more than 50.
    QMouseEvent pull(QEvent::MouseMove, QPointF(400, 500), page->mapToGlobal(QPointF(400, 500)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &pull);
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(400, 500));
    EXPECT_GT(scroll->verticalScrollBar()->value(), 50);

    // Closing while a rectangle is being dragged open leaves nothing.
    action(40605)->trigger();
    QTest::mousePress(page, Qt::LeftButton, {}, onScreen(CPoint(2000, 2000)) - origin);
    QTest::mouseMove(page, onScreen(CPoint(2400, 2400)) - origin);
    // The button is still down here, with no release sent. The count must stay at the three
    // objects added at the start.
    window->close();
    EXPECT_EQ(setup.GetObjects()->size(), 3u);
}

} // namespace
