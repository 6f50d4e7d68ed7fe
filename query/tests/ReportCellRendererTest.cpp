/*
 * Checks how the cells of a report table choose their renderer and what the renderers paint. Each
 * painting test sets marks or a fill on a cell, has the factory pick a renderer, draws into an
 * image in memory and reads pixels back, so no window is needed. Drawing can also change the
 * table: a button cell widens its column to fit its value, and the last test compares that width.
 */
#include <memory>
#include <string>

#include <QApplication>
#include <QPalette>
#include <QStyle>

#include <gtest/gtest.h>

#include "platform/gdi/Dc.h"
#include "query/ReportCellRenderer.h"
#include "query/tests/QueryTestTables.h"
#include "reportengine/ReportEngine.h"

namespace {

using ZelkorTable::ReportCellRendererFactory;

// Tells the direction of a hatch by its unbroken lines: vertical lines fill whole columns but no
// row, horizontal ones whole rows but no column.
struct Painted {
    int blueColumns = 0;  // columns of the inner area that are blue all the way down
    int blueRows = 0;
    int bluePixels = 0;
};

// Paints cell (0, 0) with the factory's renderer into a 120 x 80 image.
Painted PaintCell(CTable& table, ReportCellRendererFactory& factory)
{
    CImageDC dc(120, 80);
    const CRect rect(0, 0, 120, 80);
    factory.GetCellRenderer(&table, 0, 0)->Draw(&table, 0, 0, rect, &dc, false);
    Painted p;
    auto blue = [&](int x, int y) { return dc.GetPixel(x, y) == RGB(0, 0, 255); };
    // A margin of 10 pixels on each side keeps the cell's border out of the count, which leaves
    // 100 columns of 60 pixels.
    for (int x = 10; x < 110; ++x) {
        bool all = true;
        for (int y = 10; y < 70; ++y) {
            all = all && blue(x, y);
            p.bluePixels += blue(x, y);
        }
        p.blueColumns += all;
    }
    for (int y = 10; y < 70; ++y) {
        bool all = true;
        for (int x = 10; x < 110; ++x)
            all = all && blue(x, y);
        p.blueRows += all;
    }
    return p;
}

TEST(ReportCellRenderer, TheFactoryChoosesByTheCellMarks)
{
    auto table = QueryTest::MakeTable("Q1", 1, 4);
    table->GetCell(0, 0).SetAttribute(128, true);
    // This cell carries both marks and has to get the dimension renderer, so 128 wins over 256.
    table->GetCell(0, 0).SetAttribute(256, true);
    table->GetCell(0, 1).SetAttribute(256, true);
    table->GetCell(0, 2).SetAttribute(128, true);
    ReportCellRendererFactory factory;
    EXPECT_NE(nullptr, dynamic_cast<ZelkorTable::DimensionCellRenderer*>(factory.GetCellRenderer(table.get(), 0, 0)));
    EXPECT_NE(nullptr, dynamic_cast<ZelkorTable::MeasureCellRenderer*>(factory.GetCellRenderer(table.get(), 0, 1)));
    EXPECT_NE(nullptr, dynamic_cast<ZelkorTable::DimensionCellRenderer*>(factory.GetCellRenderer(table.get(), 0, 2)));
    EXPECT_NE(nullptr, dynamic_cast<ZelkorTable::ReportCellRenderer*>(factory.GetCellRenderer(table.get(), 0, 3)));
    // Cell (9, 9) lies outside the table of one row and four columns; the factory has to answer
    // with a renderer there too.
    EXPECT_NE(nullptr, dynamic_cast<ZelkorTable::ReportCellRenderer*>(factory.GetCellRenderer(table.get(), 9, 9)));
}

TEST(ReportCellRenderer, FillCellsAreHatchedInBlue)
{
    auto table = QueryTest::MakeTable("Q1", 1, 1);
    ReportCellRendererFactory factory;
    CCell& cell = table->GetCell(0, 0);

    ReportEngine::SetCellFill(&cell, 1);
    Painted p = PaintCell(*table, factory);
    EXPECT_GT(p.blueColumns, 5);
    EXPECT_EQ(0, p.blueRows);

    ReportEngine::SetCellFill(&cell, 2);
    p = PaintCell(*table, factory);
    EXPECT_GT(p.blueRows, 3);
    EXPECT_EQ(0, p.blueColumns);

    ReportEngine::SetCellFill(&cell, 0);
    // With fill 0 no pixel at all may be blue, which is stricter than finding no unbroken line.
    EXPECT_EQ(0, PaintCell(*table, factory).bluePixels);

    // A cell that is not stored is never hatched, whatever its bits.
    ReportEngine::SetCellFill(&cell, 1);
    cell.SetAttribute(CCell::ATTR_STORE, false);
    EXPECT_EQ(0, PaintCell(*table, factory).bluePixels);
}

TEST(ReportCellRenderer, ButtonCellsWidenTheirColumnToTheirValue)
{
    // A dimension cell needs this much more width than a measure cell, so the amount is taken from
    // the current style and not written as a number.
    const int scroll = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const bool dimension : {true, false}) {
        auto table = QueryTest::MakeTable("Q1", 1, 1);
        CCell& cell = table->GetCell(0, 0);
        cell.SetAttribute(dimension ? 128 : 256, true);
        cell.SetText("一个比列宽长得多的维度名称");
        table->SetColWidth(0, 30);
        ReportCellRendererFactory factory;
        CImageDC dc(400, 60);
        factory.GetCellRenderer(table.get(), 0, 0)->Draw(table.get(), 0, 0, CRect(0, 0, 30, 40), &dc, false);
        const int fit = table->GetFitWidth(0, &dc);
        // The new width is the fitting width plus 20, and for a dimension cell the scroll bar's
        // extent on top.
        EXPECT_EQ(fit + (dimension ? scroll : 0) + 20, table->GetColWidth(0, 1)) << dimension;
        // The button face fills the widened cell beyond the old width.
        const QColor face = QApplication::palette().color(QPalette::Button);
        // The rectangle passed in ends at x = 30, so a button colour at x = 40 shows that the same
        // call already painted at the new width.
        EXPECT_EQ(RGB(face.red(), face.green(), face.blue()), dc.GetPixel(40, 5)) << dimension;

        // A column wide enough keeps its width.
        table->SetColWidth(0, 2000);
        factory.GetCellRenderer(table.get(), 0, 0)->Draw(table.get(), 0, 0, CRect(0, 0, 400, 40), &dc, false);
        // The width only ever grows to fit: 2000 is more than the text needs and must not be cut
        // down to it.
        EXPECT_EQ(2000, table->GetColWidth(0, 1));
    }
}

}  // namespace
