/*
 * Opens the balance table of the demo task, charts three selected cells and checks the dialog by
 * the pixels it paints, first as bars and then as a pie. The chart call blocks until its dialog
 * closes, so a timer queued beforehand finds the dialog, runs the checks and accepts it. The
 * helpers look for exact series colours and for dark text in given rectangles, and a picture of
 * each chart is saved on the way.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "charts/dialog/ChartOfSelection.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace {

// Written as 0xRRGGBB, the form ShotRgb returns, and matched exactly, so blended edge pixels do
// not count.
constexpr unsigned kShotCash = 0x9999FF, kShotReceivable = 0x993366, kShotStock = 0xFFFFCC;

// The mask drops the alpha byte that QImage::pixel puts on top.
unsigned ShotRgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// The pixels of each colour inside the rectangle: count and bounding box.
struct ShotPatch {
    int count = 0;
    QRect box;
};
// The area is clipped to the image first. A colour without a pixel gets no entry, so a result of
// size 3 means that all three colours were found.
std::map<unsigned, ShotPatch> ShotPatches(const QImage& image, QRect area, std::initializer_list<unsigned> colours)
{
    std::map<unsigned, ShotPatch> patches;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const unsigned c = ShotRgb(image, x, y);
            if (std::find(colours.begin(), colours.end(), c) == colours.end())
                continue;
            ShotPatch& p = patches[c];
            ++p.count;
            p.box = p.box.isNull() ? QRect(x, y, 1, 1) : p.box.united(QRect(x, y, 1, 1));
        }
    return patches;
}

// True at the first pixel whose channels sum to less than 565, white being 765: a grey of 180
// counts (225 below white), a grey of 200 does not (165 below). The cash and receivable colours
// count as ink too, so callers must keep their areas clear of them.
bool ShotInk(const QImage& image, QRect area)
{
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (765 - qRed(c) - qGreen(c) - qBlue(c) > 200)
                return true;
        }
    return false;
}

// Returns null while the dialog is not shown yet; the caller then tries again later.
QDialog* ShotChartDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("7000") && w->isVisible())
            return static_cast<QDialog*>(w);
    return nullptr;
}

// Handling one event can post others, such as a repaint after a resize, hence several passes.
void ShotSettle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void ShotSave(QDialog* dialog, const char* name)
{
    std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
    dialog->grab().save(QString::fromUtf8(ZK_SCREENSHOT_DIR) + "/" + name);
}

// What the user sees after choosing "作图(&D)" on the selection.
void ShotCheckDialog(QDialog* dialog)
{
    // A fixed size, settled before the picture is read, keeps the pixel areas below predictable.
    dialog->resize(1024, 768);
    ShotSettle();
    ShotSave(dialog, "chart-bar.png");
    EXPECT_EQ(dialog->windowTitle().toStdString(), "图表");
    auto* kinds = dialog->findChild<QComboBox*>(QStringLiteral("7052"));
    ASSERT_NE(kinds, nullptr);
    ASSERT_EQ(kinds->count(), 8);
    EXPECT_EQ(kinds->currentText().toStdString(), "柱图");
    EXPECT_EQ(kinds->itemText(7).toStdString(), "趋势图");
    auto* picture = dialog->findChild<QLabel*>(QStringLiteral("7030"));
    QWidget* area = dialog->findChild<QWidget*>(QStringLiteral("7031"));
    ASSERT_TRUE(picture && area);
    QImage chart = picture->pixmap().toImage();
    ASSERT_EQ(chart.size(), area->size());
    const int w = chart.width(), h = chart.height();
    // The plot area of the builder: the legend takes a quarter at the right.
    const int plotRight = w - std::max(w / 4, 90);
    // Stopping at plotRight keeps the legend's keys, which have the same colours, out of the bars'
    // boxes.
    auto bars = ShotPatches(chart, QRect(50, 30, plotRight - 50, h - 60), {kShotCash, kShotReceivable, kShotStock});
    ASSERT_EQ(bars.size(), 3u);
    const QRect cash = bars[kShotCash].box, receivable = bars[kShotReceivable].box, stock = bars[kShotStock].box;
    EXPECT_LT(cash.right(), receivable.left());
    EXPECT_LT(receivable.right(), stock.left());
    // Heights must follow the values 240, 70 and 80 from a zero base: with a cash bar of 300
    // pixels, receivable is near 87 and stock near 100.
    EXPECT_NEAR(receivable.height(), cash.height() * 70.0 / 240, 2);
    EXPECT_NEAR(stock.height(), cash.height() * 80.0 / 240, 2);
    EXPECT_NEAR(cash.bottom(), stock.bottom(), 1) << "bars stand on one axis";
    // The category "期末数" under the bars.
    EXPECT_TRUE(ShotInk(chart, QRect(cash.left(), cash.bottom() + 3, stock.right() - cash.left(), 25)));
    // The legend: a key of each colour, its name beside it.
    auto keys = ShotPatches(chart, QRect(plotRight, 30, w - plotRight, h / 2), {kShotCash, kShotReceivable, kShotStock});
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_LT(keys[kShotCash].box.top(), keys[kShotReceivable].box.top());
    EXPECT_LT(keys[kShotReceivable].box.top(), keys[kShotStock].box.top());
    for (unsigned colour : {kShotCash, kShotReceivable, kShotStock}) {
        const QRect key = keys[colour].box;
        // Starts 3 pixels past the key, whose own colour could pass for text.
        EXPECT_TRUE(ShotInk(chart, QRect(key.right() + 3, key.top() - 2, 60, key.height() + 4))) << std::hex << colour;
    }

    // 饼图 over the column 期末数 ("行"): one pie, titled.
    kinds->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, so setting the index needs this
    // signal by hand.
    emit kinds->activated(1);
    auto* byRow = dialog->findChild<QRadioButton*>(QStringLiteral("7044"));
    ASSERT_NE(byRow, nullptr);
    byRow->click();
    ShotSettle();
    ShotSave(dialog, "chart-pie.png");
    // Until it is read again, chart still holds the bars.
    chart = picture->pixmap().toImage();
    // The pie's radius follows the plot's height, so it may reach past the
    // plot's right edge: count inside the square round the builder's pie.
    const int pieLeft = 60, pieTop = 70, pieRight = plotRight - 20, pieBottom = h - 50;
    // For a chart of 900 by 600, plotRight is 675, the radius (550 - 70) / 2 = 240 and the centre
    // (357, 310), so the square searched is 486 pixels wide and starts at x = 114.
    const int radius = (pieBottom - pieTop) / 2;
    const QPoint centre(pieLeft + (pieRight - pieLeft) / 2, pieTop + radius);
    auto sectors = ShotPatches(chart, QRect(centre.x() - radius - 3, centre.y() - radius - 3, 2 * radius + 6,
                                            2 * radius + 6), {kShotCash, kShotReceivable, kShotStock});
    ASSERT_EQ(sectors.size(), 3u);
    // Pixel counts stand for sector areas, so their shares should be those of the values, about
    // 0.62, 0.18 and 0.21.
    const double total = sectors[kShotCash].count + sectors[kShotReceivable].count + sectors[kShotStock].count;
    EXPECT_NEAR(sectors[kShotCash].count / total, 240.0 / 390, 0.03);
    EXPECT_NEAR(sectors[kShotReceivable].count / total, 70.0 / 390, 0.03);
    EXPECT_NEAR(sectors[kShotStock].count / total, 80.0 / 390, 0.03);
    const QRect pie = sectors[kShotCash].box.united(sectors[kShotReceivable].box).united(sectors[kShotStock].box);
    EXPECT_NEAR(pie.width(), pie.height(), 4) << "one round pie";
    EXPECT_TRUE(ShotInk(chart, QRect(pie.center().x() - 60, 0, 120, pie.top() - 5))) << "the title 期末数";
}

}  // namespace

// scripts/run, the login, the 期末数 of 货币资金, 应收账款 and 存货 of 100009
// selected and "作图(&D)": the dialog over the demo's T01 as data entry
// shows it.
TEST(DemoChartScreenshot, TheBalanceSheetSelectionAsBarsAndAsAPie)
{
    DocTest::DemoFolder demo;
    DocTest::RecordingHost host;
    CQuorbinDoc doc;
    RecordingMessageSink sink;
    doc.SetHost(&host);
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    ASSERT_EQ(doc.EnterDataMode(doc.GetMode()), 1);
    // The first unit, as the unit panes make it current after the login.
    doc.SetCurrentUnitKey("100009");
    doc.ClearAllTables();
    // Takes no unit as argument, so the current unit key has to be set before.
    ASSERT_EQ(doc.LoadUnitData(), 1);
    CTable* balance = doc.FindTable("T01");
    ASSERT_NE(balance, nullptr);
    EXPECT_TRUE(balance->IsEmptyRow(0)) << "the heading row";
    EXPECT_TRUE(balance->IsEmptyCol(0)) << "the item column";
    // Compared as a number, so the cell's decimals do not matter; the bar and pie ratios build on
    // this 240.
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 2)), 240);
    // Left, top, right, bottom: column 2, rows 1 to 3.
    balance->m_SelectedRange = CRect(2, 1, 2, 3);
    ASSERT_TRUE(ZelkorChart::CanChartSelection(balance));

    bool checked = false;
    // Looks for the dialog every 10 ms until it is visible. It captures locals by reference, which
    // stay alive because ShowSelectionChart returns only after the dialog closes.
    std::function<void()> drive = [&] {
        QDialog* dialog = ShotChartDialog();
        if (!dialog) {
            QTimer::singleShot(10, drive);
            return;
        }
        ShotSettle();
        ShotCheckDialog(dialog);
        checked = true;
        // A failed ASSERT leaves only ShotCheckDialog, so this line is still reached and the
        // blocking call ends; checked therefore says that the checks ran, not that they passed.
        dialog->accept();
    };
    // Queued before the blocking call, whose event loop then runs it.
    QTimer::singleShot(0, drive);
    EXPECT_EQ(ZelkorChart::ShowSelectionChart(balance), IDOK);
    EXPECT_TRUE(checked);
    EXPECT_EQ(balance->m_SelectedRange, CRect(2, 1, 2, 3)) << "the table unchanged";
    EXPECT_TRUE(sink.Texts().empty()) << (sink.Texts().empty() ? "" : sink.Texts().front());
}
