// Pane 238 of the main frame over a table of the demo task: the grid shows
// the attributes of the active window's focus cell, and a screenshot of
// the frame shows them.

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDockWidget>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/document/FrameTaskDocument.h"
#include "client/frame/MainFrame.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/PropertyGrid.h"
#include "report/ui/CellPropertyGrid.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

// Qt allows one QApplication per process, so an existing one is reused and a new one is made only
// when there is none. The statics are set up on the first call that gets past this check.
void PaneTestApp()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // QApplication keeps a reference to argc and uses the argv strings for as long as it lives, so
    // all three have to be static rather than local.
    static int argc = 1;
    static char name[] = "quarne_frame_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// A document window over one table, as the table views will be.
class TableWindow : public QWidget, public CFrameChild {
public:
    TableWindow(CTable* table, ZelkorTable::DictionFactory* dictions) : m_table(table), m_dictions(dictions) {}
    // Hands out the pointers given to the constructor without passing ownership. The table and the
    // dictionary factory must therefore outlive this window.
    bool GetCellPropertyTable(CTable*& table, ZelkorTable::DictionFactory*& dictions, int& query) override
    {
        table = m_table;
        dictions = m_dictions;
        query = 0;
        return true;
    }

private:
    CTable* m_table;
    ZelkorTable::DictionFactory* m_dictions;
};

// Pixels darker than the background: text drawn in the rectangle.
int InkIn(const QImage& shot, const QRect& rect)
{
    // The rectangle is in image pixels and both its edges are included. Points outside the image
    // are skipped, so a rectangle wholly off the picture gives 0. Lightness runs from 0 to 255,
    // and below 128 counts as ink.
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (shot.rect().contains(x, y) && shot.pixelColor(x, y).lightness() < 128)
                ++ink;
    return ink;
}

TEST(CellPropertyPane, ShowsTheFocusCellOfTheActiveDocumentWindow)
{
    PaneTestApp();
    DocTest::DemoFolder demo;
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    CTable* balance = nullptr;
    for (CTable* table : doc.GetTables())
        if (table->GetTableID() == "T01")
            balance = table;
    ASSERT_NE(balance, nullptr);
    // 货币资金, 期末数.
    balance->m_FocusCell = CPoint(2, 1);
    balance->m_SelectedRange = CRect(2, 1, 2, 1);

    // Declared before the frame and so destroyed after it, as the frame's services hold only its
    // address. The document above outlives the frame for the same reason.
    CommandTarget application;
    CMainFrameServices services;
    // The frame gets no task document, so the table has to come from the active window.
    services.getTaskDocument = []() -> CFrameTaskDocument* { return nullptr; };
    services.application = &application;
    CMainFrame frame(std::move(services));
    frame.resize(1024, 768);
    frame.show();
    auto* window = new TableWindow(balance, doc.GetDictionFactory());
    QMdiSubWindow* child = frame.GetMdiArea()->addSubWindow(window);
    window->show();
    frame.GetMdiArea()->setActiveSubWindow(child);
    frame.ShowCellPropertyPane();
    QCoreApplication::processEvents();

    QDockWidget* pane = frame.GetPane(238);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->windowTitle(), QString::fromUtf8("单元格属性"));
    auto* grid = dynamic_cast<CCellPropertyGrid*>(pane->widget());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("59658"));
    // Points are column first, cells row first: the focus point (2, 1) is row 1, column 2, hence
    // GetCell(1, 2).
    const CCell& cell = balance->GetCell(1, 2);
    PropertyGrid& items = grid->GetGrid();
    EXPECT_EQ(items.FindItem(129)->GetValue(), QString::fromUtf8("数值"));
    EXPECT_EQ(items.FindItem(130)->GetNumber(), cell.GetTextWidth());
    EXPECT_EQ(items.FindItem(136)->GetNumber(), cell.GetDecimal());
    EXPECT_EQ(items.FindItem(142)->GetValue(), QString::fromUtf8("真"));

    const QImage shot = frame.grab().toImage();
    // Equal sizes mean one image pixel per widget unit. On a display scaled by 2 the shot would be
    // 2048 by 1536 and the rectangles below would miss their text.
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    (void)shot.save(QStringLiteral("pane238.png"));
    // Item rectangles are relative to the grid but the shot is of the frame, so the corner is
    // mapped while the size stays as it is.
    auto inFrame = [&](const QRect& rect) { return QRect(items.mapTo(&frame, rect.topLeft()), rect.size()); };
    for (PropertyGridItem* category : items.GetCategories())
        EXPECT_GT(InkIn(shot, inFrame(items.ItemRect(*category, 0))), 0) << category->GetCaption().toStdString();
    EXPECT_GT(InkIn(shot, inFrame(items.ItemRect(*items.FindItem(129), 1))), 0) << "数值 in 129";
}

}  // namespace
