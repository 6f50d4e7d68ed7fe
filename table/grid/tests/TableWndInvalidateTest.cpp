#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <string>

#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

namespace {

QApplication& InvalidateTestApp()
{
    static int argc = 1;
    static char name[] = "grivane_grid_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace

// Writes down what the window is asked to repaint.
class InvalidatePaintRecorder : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

class GridInvalidateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        InvalidateTestApp();
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(600, 400);
        m_wnd = std::make_unique<CTableWnd>();
        ASSERT_TRUE(m_wnd->Create(m_parent.get(), 100));
        m_wnd->GetWindow()->setGeometry(0, 0, 600, 400);
        m_table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
        m_table->OnNewTable(40, 10, 0, 0);
        m_wnd->SetTable(m_table.get());
        m_wnd->Init();
        m_parent->show();
        QApplication::processEvents();
        m_wnd->GetWindow()->installEventFilter(&m_recorder);
    }
    // The window goes before its table: it leaves the table's listeners.
    void TearDown() override { m_wnd.reset(); }
    QRegion Painted()
    {
        m_recorder.painted = QRegion();
        QApplication::processEvents();
        return m_recorder.painted;
    }
    // The device rectangle of cells, grown by the 4 pixels of the frame.
    QRect Expected(CRect cells)
    {
        CRect rect = m_table->GetRectOnCells(cells);
        const CPoint a = m_wnd->PtToScreen(CPoint(rect.left, rect.top));
        const CPoint b = m_wnd->PtToScreen(CPoint(rect.right, rect.bottom));
        return QRect(QPoint(a.x - 4, a.y - 4), QPoint(b.x + 3, b.y + 3)).intersected(QRect(0, 0, 600, 400));
    }

    InvalidatePaintRecorder m_recorder;
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<CTableWnd> m_wnd;
    std::unique_ptr<CTable> m_table;
};

TEST_F(GridInvalidateFixture, CellsRepaintTheirRectangleAndAMergeRepaintsWhole)
{
    m_wnd->InvalidateRectOnCells(CRect(2, 3, 3, 4));
    EXPECT_EQ(Painted().boundingRect(), Expected(CRect(2, 3, 3, 4)));

    m_table->CreateMergedArea(CRect(1, 1, 2, 2));
    m_wnd->InvalidateBoxOnCell(CPoint(2, 2));
    EXPECT_EQ(Painted().boundingRect(), Expected(CRect(1, 1, 2, 2)));

    m_table->m_SelectedRange = CRect(4, 5, 4, 5);
    m_wnd->InvalidateSelArea();
    EXPECT_EQ(Painted().boundingRect(), Expected(CRect(4, 5, 4, 5)));

    // Cells scrolled out of view ask for nothing.
    m_table->m_ScrollOrigin = CPoint(0, 20);
    m_wnd->Init();
    Painted();
    m_wnd->InvalidateRectOnCells(CRect(0, 0, 1, 1));
    EXPECT_TRUE(Painted().isEmpty());
}

TEST_F(GridInvalidateFixture, FrozenRowsRepaintInTheirOwnQuadrantToo)
{
    m_table->SetFreezePane(CRect(-1, 0, -1, 1));
    m_table->EnableFreezeCell(true);
    m_table->m_ScrollOrigin = CPoint(0, 10);
    m_wnd->Init();
    Painted();
    // Row 1 is frozen: it shows in the top band, not where row 1 would scroll to.
    m_wnd->InvalidateRectOnCells(CRect(3, 1, 3, 1));
    const QRect painted = Painted().boundingRect();
    EXPECT_LT(painted.top(), m_wnd->GetDrawInfo().freezedY);
    EXPECT_GT(painted.height(), 8);
}

TEST_F(GridInvalidateFixture, UnitConversionsGoBothWays)
{
    CPoint p(360, 360);
    m_wnd->Tbl_LPtoDP(&p);
    EXPECT_EQ(p, CPoint(96 + 32, 96 + 23));  // headers of 120 and 85 units
    m_wnd->Tbl_DPtoLP(&p);
    EXPECT_NEAR(p.x, 360, 4);
    EXPECT_NEAR(p.y, 360, 4);
    CRect r(0, 0, 720, 360);
    m_wnd->Tbl_LPtoDP(&r);
    EXPECT_EQ(r.Width(), 192);
    EXPECT_EQ(r.Height(), 96);
}

// Several changes before a paint repaint the window once; a change after
// that paint, or after the window was hidden and shown again, repaints it
// again.
TEST_F(GridInvalidateFixture, WholeRepaintsBeforeAPaintComeAsOne)
{
    int paints = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    m_wnd->GetWindow()->installEventFilter(&counter);
    const QRect whole(0, 0, 600, 400);

    // As a typed value's command tells the table's listeners.
    const auto changed = [&](int i) {
        const std::string old = m_table->GetCellValue(1, 1);
        (void)m_table->SetCellValue(1, 1, std::to_string(i).c_str());
        m_table->FireEventCellValueChanged(CPoint(1, 1), old.c_str(), std::to_string(i).c_str());
    };
    for (int i = 0; i < 3; ++i)
        changed(i);
    EXPECT_EQ(QRegion(whole), Painted());
    EXPECT_EQ(1, paints);

    changed(3);
    EXPECT_EQ(QRegion(whole), Painted());

    changed(4);
    m_parent->hide();
    m_parent->show();
    (void)Painted();
    changed(5);
    EXPECT_EQ(QRegion(whole), Painted());
    m_wnd->GetWindow()->removeEventFilter(&counter);
}

// A held window paints the picture of its table from the hold's start,
// whatever the table holds meanwhile; released, it paints the table again.
TEST_F(GridInvalidateFixture, AHeldWindowPaintsItsPictureUntilReleased)
{
    QWidget* window = m_wnd->GetWindow();
    ASSERT_EQ(m_table->SetCellValue(1, 1, "123"), 1);
    window->update();
    (void)Painted();
    const QImage filled = window->grab().toImage();

    m_wnd->HoldPicture(true);
    EXPECT_TRUE(m_wnd->IsPictureHeld());
    m_table->ClearDataArea();
    window->update();
    EXPECT_FALSE(Painted().isEmpty());
    EXPECT_TRUE(window->grab().toImage() == filled) << "the emptied table shows while held";

    m_wnd->HoldPicture(false);
    EXPECT_FALSE(m_wnd->IsPictureHeld());
    EXPECT_FALSE(Painted().isEmpty()) << "releasing paints";
    const QImage emptied = window->grab().toImage();
    EXPECT_FALSE(emptied == filled);
    ASSERT_EQ(m_table->SetCellValue(1, 1, "123"), 1);
    EXPECT_TRUE(window->grab().toImage() == filled) << "live again";
}
