// What scripts/run shows after the login: the demo task in data entry, its
// cover table in the grid of window "131" with the tables' tabs, and the
// balance sheet after its tab is chosen. One screenshot at 1024 x 768.

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/app/UserList.h"
#include "client/app/demo/DemoTask.h"
#include "client/app/doc/QuorbinDoc.h"
#include "client/app/tests/AppHome.h"
#include "client/app/ui/MainFrame.h"
#include "client/app/ui/QuorbinApp.h"
#include "client/tableviews/BaseView.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/app/ui/TabControls.h"
#include "client/tableviews/tests/InputWindowSupport.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

// The login dialog answered as the demo's administrator.
void LogInToTheDemo(const AppHome& home, CQuorbinApp& app)
{
    Config users;
    users.Attach(home.File("user.properties").c_str());
    ASSERT_TRUE(UserList::AddUser(users, "admin", "pw", "管理员", "kelma"));
    ASSERT_TRUE(users.Save());
    Config settings;
    settings.Attach(home.File("global.properties").c_str());
    settings.SetString("lastlogin", "admin");
    ASSERT_TRUE(settings.Save());
    std::function<void()> answer;
    answer = [&answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            QTimer::singleShot(0, answer);
            return;
        }
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("1594"));
        ASSERT_NE(password, nullptr);
        password->setText(QStringLiteral("pw"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    };
    QTimer::singleShot(0, answer);
    ASSERT_TRUE(app.InitInstance());
}

// Pixels clearly darker than the paper: lines and text.
int DemoInk(const QImage& shot, const QRect& rect)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (shot.rect().contains(x, y) && shot.pixelColor(x, y).lightness() < 160)
                ++ink;
    return ink;
}

TEST(DemoStepScreen, TheCoverTableShowsInTheGridWithTheTablesTabs)
{
    AppHome home;
    std::string task, error;
    ASSERT_TRUE(QuarneDemo::MakeDemoTask(home.Path(), &task, &error)) << error;
    RecordingMessageSink sink;
    CQuorbinApp app;
    InputWindowTest::InstallInputWindow(app);
    // However the test ends, the windows go before the document.
    InputWindowTest::AppExit exit{app};
    LogInToTheDemo(home, app);
    auto* frame = static_cast<CMainFrame*>(app.GetMainWnd());
    ASSERT_NE(frame, nullptr);
    frame->showNormal();
    frame->resize(1024, 768);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.Texts().empty()) << (sink.Texts().empty() ? "" : sink.Texts().front());
    CQuorbinDoc* doc = app.GetTaskDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetCurrentUnitKey(), "100009");

    // Toolbar 131 carries the name too.
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    Quarne::CBaseView* view = window->GetActiveView();
    ASSERT_NE(view, nullptr);
    CTable* cover = view->GetTable();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->GetTableName(), "封面");
    EXPECT_EQ(cover, doc->GetCoverTable());
    bool named = false;
    for (int r = 0; r < cover->GetRowCount() && !named; ++r)
        for (int c = 0; c < cover->GetColumnCount(); ++c)
            named = named || cover->GetCellValue(r, c) == "演示集团";
    EXPECT_TRUE(named) << "the unit's name in its cell";

    QTabBar* tabs = window->GetTabControl();
    ASSERT_EQ(tabs->count(), 4);
    const char* const names[] = {"封面", "资产负债表", "利润表", "职工明细表"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tabs->tabText(i).toStdString(), names[i]);
    EXPECT_EQ(tabs->currentIndex(), 0);

    const QImage shot = frame->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    (void)shot.save(QStringLiteral("demo-step.png"));
    QWidget* grid = view->findChild<QWidget*>(QStringLiteral("318"));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isVisible());
    const QRect gridRect(grid->mapTo(frame, QPoint(0, 0)), grid->size());
    ASSERT_GT(gridRect.width(), 500);
    EXPECT_GT(DemoInk(shot, gridRect), 400) << "grid lines and text inside 318";
    for (int i = 0; i < 4; ++i) {
        const QRect tab = tabs->tabRect(i);
        const QRect inFrame(tabs->mapTo(frame, tab.topLeft()), tab.size());
        EXPECT_GT(DemoInk(shot, inFrame.adjusted(4, 2, -4, -2)), 20) << names[i];
    }

    // The balance sheet's tab: its figures in the grid, the tab selected.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->currentIndex(), 1);
    CTable* balance = view->GetTable();
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->GetTableName(), "资产负债表");
    EXPECT_EQ(doc->GetCurrentTable(), balance);
    EXPECT_EQ(view->GetEditWnd()->GetTable(), balance);
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 2)), 240) << "货币资金 期末数";
    const QImage after = frame->grab().toImage();
    (void)after.save(QStringLiteral("demo-step-balance.png"));
    EXPECT_NE(after, shot);
}

}  // namespace
