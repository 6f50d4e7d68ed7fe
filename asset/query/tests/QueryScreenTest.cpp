// A query of the demo as a user meets it at 1024 x 768 in the asset host:
// the catalogue "统计表" with its queries, "设备清单" chosen and 原值
// "1000,10000" given in "公式生成器", one result row (SB0003 is held out by
// the query's own filter) with the unit drawn by its name, and the
// condition in status pane 101. The condition command and a double click
// ask again; Cancel changes nothing.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "asset/common/CommonApp.h"
#include "asset/commonlib/grid/ProduceFormulaManager.h"
#include "asset/commonlib/grid/QuellixCellRenderer.h"
#include "asset/commonlib/database/ui/NodeTreeCtrl.h"
#include "asset/host/QueryMainWindow.h"
#include "asset/host/tests/DemoHome.h"
#include "asset/query/QueryDoc.h"
#include "asset/query/QueryDocTemplate.h"
#include "asset/query/CatalogView.h"
#include "asset/query/QueryChildFrame.h"
#include "asset/query/TabDialogBar.h"
#include "platform/gdi/Dc.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "table/CellRenderer.h"
#include "table/Table.h"

namespace {

// Plays one user's session against the real window in a single test, where later steps compare
// with what earlier ones left behind. A modal dialog holds up the call that opens it, so each
// answer is armed first: OnConditionDialog starts a timer, the timer finds the dialog while it is
// open, and the step made by Answer fills it in and closes it before the triggering call returns.
// The formula manager and its cached forms are shared by the whole process, so the fixture clears
// that cache around each test.
QApplication& ScreenApp()
{
    // QApplication keeps references to argc and argv for its whole life, hence the static storage.
    static int argc = 1;
    static char name[] = "kestrune_screen_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is reused; one made here is
    // never deleted.
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                        : new QApplication(argc, argv);
    return *app;
}

// Runs `step` on the condition builder once it is the modal window.
void OnConditionDialog(std::function<void(QWidget*)> step)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step = std::move(step)] {
        QWidget* modal = QApplication::activeModalWidget();
        // Another modal window, or one not yet shown, is passed over and the next tick looks
        // again.
        if (!modal || !modal->isVisible() || modal->objectName() != QStringLiteral("497"))
            return;
        // Stopped before the step runs: the step processes events itself, and another tick would
        // answer the same dialog twice.
        poll->stop();
        // Deletion is deferred because this code runs inside the timer's own signal.
        poll->deleteLater();
        step(modal);
    });
    poll->start();
}

// The condition form's 原值 typed as `value` into its cell, as a user types
// it, then OK (button "1") or Cancel ("2").
std::function<void(QWidget*)> Answer(const char* value, const char* button, bool& seen)
{
    // `seen` is held by reference and the two texts by pointer, so all three must live until the
    // dialog has been answered.
    return [value, button, &seen](QWidget* modal) {
        seen = true;
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("公式生成器"));
        CTable* form = CProduceFormulaManager::GetInstance()->GetTable("设备查询");
        ASSERT_NE(form, nullptr);
        // An empty value has no first key to open an editor with, so it is written straight into
        // the cell.
        if (*value) {
            QWidget* grid = modal->findChild<QWidget*>(QStringLiteral("1026"));
            ASSERT_NE(grid, nullptr);
            // Qt reports a focus widget only while one of the application's windows is active, and
            // the editor is found that way below.
            modal->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
            // Focus and selection are set directly on cell (1, 1), in place of a mouse click, so
            // that the key goes there.
            form->m_FocusCell = CPoint(1, 1);
            form->m_SelectedRange = CRect(1, 1, 1, 1);
            // The first character opens the editor and the rest goes into it: for "1000,10000" the
            // grid gets "1" and the editor "000,10000".
            QTest::keyClick(grid, value[0]);
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            ASSERT_NE(editor, grid) << "the cell is being edited";
            QTest::keyClicks(editor, QString::fromLatin1(value + 1));
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_EQ(form->GetCellValue(1, 1), value) << "a numeric condition cell keeps what was typed";
        } else {
            form->SetCellValue(1, 1, value);
        }
        modal->findChild<QPushButton*>(QString::fromUtf8(button))->click();
    };
}

// Image size and cell rectangle are fixed, so two pictures differ only through the cell's content
// or its renderer.
QImage PaintCell(CTable* table, int row, int col, ZelkorTable::CellRenderer& renderer)
{
    CImageDC dc(400, 120);
    renderer.Draw(table, row, col, CRect(0, 0, 380, 100), &dc, false);
    return dc.ToImage();
}

class QueryScreenTest : public AssetHostTest::DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        CProduceFormulaManager::GetInstance()->ClearCache();
        DemoTest::SetUp();
    }
    void TearDown() override
    {
        CProduceFormulaManager::GetInstance()->ClearCache();
        DemoTest::TearDown();
    }
};

TEST_F(QueryScreenTest, TheChosenQueryShowsItsRowsAndTheCondition)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--query=0", Launch()}));
    {
        // The inner block destroys the window before ExitInstance runs.
        AssetHost::CQueryMainWindow window;
        window.resize(1024, 768);
        window.move(0, 0);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(window.OpenQuery("0"));
        Kestrune::CMultiDocTemplateInDll* queries = Kestrune::LastDocTemplate();
        ASSERT_NE(queries, nullptr);
        ASSERT_EQ(queries->GetDocuments().size(), 1u);
        Kestrune::CQueryDoc* doc = queries->GetDocuments().front().get();
        Kestrune::CQueryChildFrame* view = queries->GetWindow(doc);
        ASSERT_NE(view, nullptr);
        QTreeWidget* tree = view->GetCatalogView()->GetTree()->GetWindow();
        QTreeWidgetItem* root = tree->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->childCount(), 3);
        // The frame's actions carry their command id, in decimal, as object name.
        const auto action = [view](unsigned id) { return view->findChild<QAction*>(QString::number(id)); };

        bool seen = false;
        // Armed before the selection changes, since selecting the item is what opens the dialog.
        OnConditionDialog(Answer("1000,10000", "1", seen));
        tree->setCurrentItem(root->child(0));
        ASSERT_TRUE(seen);
        ASSERT_TRUE(sink.Texts().empty()) << sink.Texts().front();
        ASSERT_EQ(window.GetMessages().size(), 1u);
        EXPECT_EQ(window.GetMessages()[0].message, 1224u);
        EXPECT_EQ(window.GetMessages()[0].wParam,
                  reinterpret_cast<std::uintptr_t>(Tessilon::CNodeTreeCtrl::ItemNode(root->child(0))));
        EXPECT_EQ(doc->GetCurrentQueryId(), 1);
        // The pair becomes a half-open range: 1000 itself would match, 10000 would not.
        const QString status = QStringLiteral("当前条件:(equip_main.yz>='1000') and (equip_main.yz<'10000')");
        EXPECT_EQ(window.GetStatusPane(101)->text(), status);
        ASSERT_EQ(view->GetTabBar()->GetTabCtrl()->count(), 1);
        EXPECT_EQ(view->GetTabBar()->GetTabCtrl()->tabText(0), QStringLiteral("设备清单"));

        CTable* result = doc->GetCurrentTable();
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetRowCount(), 2) << "the caption row and SB0001 alone";
        EXPECT_EQ(result->GetCellValue(1, 0), "SB0001");
        EXPECT_EQ(result->GetCellValue(1, 1), "台式计算机");
        // Compared as numbers, so "6000" and "6000.00" would both pass.
        EXPECT_EQ(std::stod(result->GetCellValue(1, 3)), 6000.0);
        EXPECT_EQ(std::stod(result->GetCellValue(1, 4)), 1500.0);
        EXPECT_TRUE(result->IsReadOnly());
        // The unit cell shows 设备处, drawn as a cell holding that name.
        ZelkorTable::CellRenderer* unit = result->GetCellRendererFactory()->GetCellRenderer(result, 1, 2);
        ASSERT_NE(unit, nullptr);
        const QImage drawn = PaintCell(result, 1, 2, *unit);
        const std::string id = result->GetCellValue(1, 2);
        // The cell holds the id "2", not the name; the name is put in briefly, drawn by the plain
        // renderer for comparison, and the id is then restored.
        result->SetCellValue(1, 2, "设备处");
        Tessilon::UnitCellRender plain;
        const QImage named = PaintCell(result, 1, 2, plain);
        result->SetCellValue(1, 2, id.c_str());
        EXPECT_EQ(id, "2");
        EXPECT_EQ(drawn, named);

        QApplication::processEvents();
        // Window id 0 grabs from the screen, which is why the window was moved to (0, 0) and sized
        // to match.
        const QImage shot = window.screen()->grabWindow(0, 0, 0, 1024, 768).toImage();
        ASSERT_EQ(shot.size(), QSize(1024, 768));
        // Set to a path, this variable keeps the picture for viewing.
        if (const char* keep = std::getenv("ZK_QUERY_SCREENSHOT"))
            shot.save(QString::fromUtf8(keep));
        // Pane 101 carries dark text.
        QLabel* pane = window.GetStatusPane(101);
        const QRect place(pane->mapTo(&window, QPoint(0, 0)), pane->size());
        int dark = 0;
        // QRect's bottom and right are inclusive (top 740 with height 20 ends at 759), hence <=.
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        EXPECT_GT(dark, 20);

        // Cancel keeps the query, its results and its condition.
        seen = false;
        OnConditionDialog(Answer("", "2", seen));
        action(Kestrune::CQueryDoc::ID_QUERY_CONDITION)->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(window.GetStatusPane(101)->text(), status);
        // The same pointer shows that no new result replaced the table.
        EXPECT_EQ(doc->GetCurrentTable(), result);

        // A double click asks again: no condition but the query's own filter.
        seen = false;
        OnConditionDialog(Answer("", "1", seen));
        view->GetCatalogView()->OnDblClk();
        EXPECT_TRUE(seen);
        EXPECT_EQ(window.GetStatusPane(101)->text(), QStringLiteral("当前条件:"));
        // Fetched anew, since asking again may have replaced the table behind `result`.
        ASSERT_NE(doc->GetCurrentTable(), nullptr);
        EXPECT_EQ(doc->GetCurrentTable()->GetRowCount(), 3) << "SB0001 and SB0002, not SB0003";
        EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();

        // 保存 writes the results as a table book, 另存为 the shown table as
        // CSV; a folder that is not there is said, and nothing is written.
        RecordingFileDialog dialogs;
        const std::string book = home / "查询.xml";
        const std::string csv = home / "查询.csv";
        const std::string lost = home / "missing/查询.xml";
        // Each path is queued just before the command that asks for it.
        dialogs.Answer(book);
        action(Kestrune::CQueryDoc::ID_FILE_SAVE)->trigger();
        dialogs.Answer(csv);
        action(Kestrune::CQueryDoc::ID_FILE_SAVE_AS)->trigger();
        dialogs.Answer(lost);
        action(Kestrune::CQueryDoc::ID_FILE_SAVE)->trigger();
        ASSERT_EQ(dialogs.Requests().size(), 3u);
        EXPECT_NE(ZkTest::ReadFile(book).find("ZelkorBook"), std::string::npos);
        // The CSV is written in GBK, so it is converted before the search.
        EXPECT_NE(Text::GbkToUtf8(ZkTest::ReadFile(csv)).find("SB0002,"), std::string::npos);
        // No message had arrived before the saves, so this single entry also shows that the first
        // two reported nothing.
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"不能打开文件:" + lost});
    }
    app.ExitInstance();
}

}  // namespace
