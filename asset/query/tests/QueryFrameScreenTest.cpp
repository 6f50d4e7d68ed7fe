// The query window of the asset host over the demo as a user meets it at
// 1024 x 768: 设备主表 with its three parameters, a double click on a row
// opening "设备浏览" on that equipment, a parameter chosen from its tree
// taking part in the next run, the view's commands, the tabs of a query of
// three tables, and the tool bar "工具条" shared by two query windows and
// given back when the last one closes.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "asset/query/tests/KestruneTestApp.h"
#include "asset/common/CommonApp.h"
#include "asset/commonlib/grid/ProduceFormulaManager.h"
#include "asset/host/QueryHost.h"
#include "asset/host/QueryMainWindow.h"
#include "asset/host/tests/DemoHome.h"
#include "asset/query/CatalogView.h"
#include "asset/query/ParameterGrid.h"
#include "asset/query/PropertyGridItemTree.h"
#include "asset/query/QueryChildFrame.h"
#include "asset/query/QueryDoc.h"
#include "asset/query/QueryDocTemplate.h"
#include "asset/query/QueryView.h"
#include "asset/query/ReverseQuery.h"
#include "asset/query/TabDialogBar.h"
#include "platform/text/Base64.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "platform/ui/qt/PropertyGrid.h"
#include "print/PrintFrame.h"
#include "print/PrintView.h"
#include "platform/gdi/Dc.h"
#include "table/CellRenderer.h"
#include "table/StyleManager.h"
#include "table/grid/TableEditWnd.h"
#include "table/tests/PrintTestSupport.h"
#include "table/Table.h"
#include "table/xml/XMLZelkorBook.h"

namespace {

using Kestrune::CQueryChildFrame;

// Runs `step` on the modal window of that name once it shows.
void OnModal(const char* name, std::function<void(QWidget*)> step)
{
    // The timer belongs to qApp, so it outlives this call and keeps ticking inside the event loop
    // that a modal dialog runs. That is how the step reaches a dialog while the statement that
    // opened it is still waiting. OnModal must therefore be called before the action that opens
    // the dialog, once for each dialog expected.
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    const QString wanted = QString::fromUtf8(name);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, wanted, step = std::move(step)] {
        QWidget* modal = QApplication::activeModalWidget();
        // No modal window yet, one still hidden or one of another name: leave it alone and look
        // again 5 ms later.
        if (!modal || !modal->isVisible() || modal->objectName() != wanted)
            return;
        // Stopped before the step runs, since the step may turn the event loop itself and another
        // tick would run it twice. The timer is released with deleteLater because its own slot is
        // executing here and holds `step`.
        poll->stop();
        poll->deleteLater();
        step(modal);
    });
    poll->start();
}

// The condition builder confirmed without a condition.
void ConfirmCondition(bool& seen)
{
    // `seen` is captured by reference, so the caller's flag must live until the dialog has come.
    // The callers keep it on the stack across the call that opens the dialog and read it right
    // after.
    OnModal("497", [&seen](QWidget* modal) {
        seen = true;
        modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
}

// Takes the top left 1024 x 768 of the screen rather than the widget, so whatever lies over the
// window is in the picture too. SetUp moves the window to 0, 0 and gives it this size for that
// reason; `window` only says which screen.
QImage Shot(QWidget& window)
{
    // Outstanding paint events are handled first, or the picture could show the state before the
    // last step.
    QApplication::processEvents();
    return window.screen()->grabWindow(0, 0, 0, 1024, 768).toImage();
}

// Pictures are written only when ZK_QUERY_SCREENSHOT is set, and no check depends on them. Its
// value is a prefix, not a folder: "out/q" with ".main.png" gives "out/q.main.png".
void Keep(const QImage& shot, const char* suffix)
{
    if (const char* keep = std::getenv("ZK_QUERY_SCREENSHOT"))
        shot.save(QString::fromUtf8(keep) + QString::fromUtf8(suffix));
}

// Returns the first row whose cell holds exactly this text, or -1. Row 0 of a result is the
// caption row, so callers looking for a record ask for a row greater than 0, which rules out both
// the caption and -1.
int RowOf(CTable& table, int col, const char* text)
{
    for (int row = 0; row < table.GetRowCount(); ++row)
        if (table.GetCellValue(row, col) == text)
            return row;
    return -1;
}

// Each test gets its own demo home, program instance and host window. The program must be
// initialised before the window is made and may only exit after the window is gone, so SetUp and
// TearDown run in opposite order.
class QueryFrameScreenTest : public AssetHostTest::DemoTest {
protected:
    void SetUp() override
    {
        KestruneTest::App();
        // The formula manager is a single instance that outlives the test, so its cache is emptied
        // here and again in TearDown; otherwise one test could see what another has loaded.
        CProduceFormulaManager::GetInstance()->ClearCache();
        DemoTest::SetUp();
        // If this fails the test body is skipped but TearDown still runs. `owner` is null then,
        // and resetting it does nothing.
        ASSERT_TRUE(app.InitInstance({"AssetHost", "--query=0", Launch()}));
        owner = std::make_unique<AssetHost::CQueryMainWindow>();
        Window().resize(1024, 768);
        Window().move(0, 0);
        Window().show();
        Window().activateWindow();
        // Showing and activating are only requests to the window system, so the test body waits
        // until the window really is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    }
    void TearDown() override
    {
        // The query windows go with the host's window, before the program.
        owner.reset();
        app.ExitInstance();
        CProduceFormulaManager::GetInstance()->ClearCache();
        DemoTest::TearDown();
    }

    // Opens the queries of type "0" and returns the new window, or null when the host refuses or
    // there is no template. The window is not the caller's to delete; it goes when it is closed or
    // with the host.
    CQueryChildFrame* Open()
    {
        if (!Window().OpenQuery("0"))
            return nullptr;
        Kestrune::CMultiDocTemplateInDll* queries = Kestrune::LastDocTemplate();
        // The newest document is the last in the list, so a second call gives the second window
        // and not the first again.
        return queries ? queries->GetWindow(queries->GetDocuments().back().get()) : nullptr;
    }

    static QTreeWidget* Tree(CQueryChildFrame& frame) { return frame.GetCatalogView()->GetTree()->GetWindow(); }
    // Chooses the catalogue's third query, its condition dialog confirmed:
    // whether the dialog came.
    static bool RunConfirmedQuery(CQueryChildFrame& frame)
    {
        bool seen = false;
        ConfirmCondition(seen);
        // Changing the current item starts the query, and the condition dialog opens and is
        // confirmed within this call, so `seen` is settled when it returns. This works once per
        // window: choosing an item that is already current changes nothing and runs nothing.
        Tree(frame)->setCurrentItem(Tree(frame)->topLevelItem(0)->child(2));
        return seen;
    }
    // An action's object name is its command id in decimal, so 57643 is found as "57643". The
    // result is null for an id without an action, and the callers use it unchecked.
    static QAction* Action(CQueryChildFrame& frame, unsigned id)
    {
        return frame.findChild<QAction*>(QString::number(id));
    }
    // Refreshes the actions for the present state of the view. Call it before reading isEnabled(),
    // or the answer may date from before the last step.
    static void Update(CQueryChildFrame& frame) { frame.UpdateCommands(); }

    // Collects the messages that would otherwise be shown to the user; an empty list is how the
    // tests tell that a step passed without complaint. It is declared first and so destroyed last,
    // after the program and the window that may report to it.
    RecordingMessageSink sink;
    CCommonApp app;
    // Held by pointer so that TearDown can destroy the window at a chosen moment. A plain member
    // would live on until after ExitInstance.
    std::unique_ptr<AssetHost::CQueryMainWindow> owner;
    AssetHost::CQueryMainWindow& Window() { return *owner; }
};

// The steps build on one another: the first run gives the row whose record is opened, and the
// parameter chosen afterwards narrows the second run from three records to two.
TEST_F(QueryFrameScreenTest, TheMainTableRunsWithItsParametersAndOpensTheRecord)
{
    CQueryChildFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("查询1"));
    QTreeWidget* tree = Tree(*frame);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 3);
    Kestrune::QUERY::CCatalogTree* catalog = frame->GetCatalogView()->GetTree();
    // Icons have no comparison of their own, so both sides are drawn at 16 pixels and the images
    // compared. The root shows picture 0 while collapsed and picture 3 while expanded.
    const auto picture = [catalog](int index) { return catalog->Picture(index).pixmap(16).toImage(); };
    root->setExpanded(false);
    EXPECT_EQ(root->icon(0).pixmap(16).toImage(), picture(0));
    root->setExpanded(true);
    EXPECT_EQ(root->icon(0).pixmap(16).toImage(), picture(3));

    // The root: no query, one tab "空", no parameter pane.
    tree->setCurrentItem(root);
    EXPECT_EQ(frame->GetDocument()->GetCurrentQueryId(), 0);
    ASSERT_EQ(frame->GetTabBar()->GetTabCtrl()->count(), 1);
    EXPECT_EQ(frame->GetTabBar()->GetTabCtrl()->tabText(0), QStringLiteral("空"));
    EXPECT_EQ(frame->GetPane(CQueryChildFrame::ID_PARAMETER_PANE), nullptr);

    bool seen = false;
    ConfirmCondition(seen);
    tree->setCurrentItem(root->child(2));
    ASSERT_TRUE(seen);
    // The streamed text is evaluated only when the check fails, that is when the list has an
    // entry, so front() is not called on an empty list.
    ASSERT_TRUE(sink.Texts().empty()) << sink.Texts().front();
    EXPECT_EQ(frame->GetTabBar()->GetTabCtrl()->tabText(0), QStringLiteral("设备主表"));
    CTable* result = frame->GetDocument()->GetCurrentTable();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetRowCount(), 4) << "the caption row and SB0001 to SB0003";
    EXPECT_EQ(result->GetCellValue(0, 0), "sbid");
    for (const char* code : {"SB0001", "SB0002", "SB0003"})
        EXPECT_GT(RowOf(*result, 1, code), 0) << code;

    // The parameters, and what the host keeps of them for the run.
    ASSERT_NE(frame->GetPane(CQueryChildFrame::ID_PARAMETER_PANE), nullptr);
    PropertyGrid* grid = frame->GetParameterGrid()->GetGrid();
    ASSERT_EQ(grid->objectName(), QStringLiteral("1013"));
    const char* captions[] = {"设备类别", "使用状况", "最低原值"};
    // The items are numbered from 40631 in the order of the captions: 40631 is the first
    // parameter, 40632 the second and 40633 the third.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(grid->FindItem(40631 + i), nullptr) << i;
        EXPECT_EQ(grid->FindItem(40631 + i)->GetCaption(), QString::fromUtf8(captions[i]));
    }
    EXPECT_EQ(grid->FindItem(40633)->GetValue(), QStringLiteral("0.00"));
    // Kept as a reference on purpose: the check after the parameter has been chosen reads the same
    // map and must see the new value. Item 40631 is stored under "sblb" and item 40633 under
    // "minyz".
    const auto& kept = Window().GetModuleHost()->GetParam().GetParameterValues();
    EXPECT_EQ(kept.at("minyz"), "0.00");
    EXPECT_EQ(kept.at("sblb"), "");
    Keep(Shot(Window()), ".main.png");

    // SB0002's row names its record by number; the record and its
    // attachment.
    const int row = RowOf(*result, 1, "SB0002");
    ASSERT_GT(row, 0);
    // The cell's text is turned into an integer before it goes into the condition, so the
    // condition can carry nothing but a number. The first column of SB0002 gives 2, hence
    // "`equip_main`.id = 2".
    const int number = Kestrune::CQueryView::EquipmentNumber(result->GetCellValue(row, 0));
    EXPECT_EQ(number, 2);
    const std::string condition = Kestrune::CQueryView::EquipmentCondition(number);
    EXPECT_EQ(condition, "`equip_main`.id = 2");
    {
        // The dialog is built by hand instead of by a double click, so that its record, pages and
        // tables can be read while it is open. Init hands over the unit manager, connection and
        // dictionary factory and must come before OnInitDialog, which loads the record with them.
        Kestrune::CDlgReverseQuery record("设备查询主表", condition, "", 0, nullptr);
        MysqlKestruneParam& host = Window().GetModuleHost()->GetParam();
        record.Init(host.GetUnitManager(), host.m_pConnection, host.m_pDictionFactory);
        ASSERT_TRUE(record.OnInitDialog());
        QDialog* dialog = record.GetWindow();
        dialog->showMaximized();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("设备浏览"));
        EXPECT_EQ(record.GetPosition(), "1/1");
        EXPECT_EQ(record.GetRecordKey(), "2");
        // The page buttons are named from 1165 upwards, so page 0 is "1165" and page 2 is "1167".
        // Only these two are enabled for this record, and the dialog opens on page 0.
        for (int page = 0; page < Kestrune::CDlgReverseQuery::PAGE_COUNT; ++page) {
            auto* button = dialog->findChild<QPushButton*>(QString::number(1165 + page));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->isEnabled(), page == 0 || page == 2) << page;
            EXPECT_EQ(button->isChecked(), page == 0) << page;
        }
        CTable* card = record.GetShownTable();
        ASSERT_NE(card, nullptr);
        // The cell is looked up by its field name, so the check does not depend on where the
        // card's layout places it.
        int nameRow = -1, nameCol = -1;
        ASSERT_TRUE(card->GetCellByFieldName("sbmc", nameRow, nameCol));
        EXPECT_EQ(card->GetCellValue(nameRow, nameCol), "彩色超声诊断仪");
        dialog->findChild<QPushButton*>(QStringLiteral("1167"))->click();
        EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("1167"))->isChecked());
        // Asked for again, because the shown table changes with the page and `card` is the table
        // of page 0.
        ASSERT_NE(record.GetShownTable(), nullptr);
        EXPECT_EQ(record.GetShownTable()->GetCellValue(1, 0), "探头");
        Keep(Shot(Window()), ".record.png");
        dialog->hide();
    }
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
    // The page is read from the class and not from a dialog. The dialog above was left on page 2,
    // so this shows that its end puts the shared page back to 0.
    EXPECT_EQ(Kestrune::CDlgReverseQuery::GetCurrentPage(), 0) << "back to the first page";

    // 设备类别 01 chosen from its tree takes part in the next run.
    Kestrune::CXTPPropertyGridItemTree* kinds = frame->GetParameterGrid()->GetTreeItem(40631);
    ASSERT_NE(kinds, nullptr);
    // The button opens the tree and returns without waiting for a choice. GetOpenTree is asked
    // only after this has succeeded.
    ASSERT_TRUE(kinds->OnInplaceButtonDown());
    QTreeWidget* codes = kinds->GetOpenTree()->GetWindow();
    ASSERT_EQ(codes->topLevelItemCount(), 1);
    // The entry is found by the code at the start of its text, "[01]", so neither its place among
    // its siblings nor the rest of its label matters.
    QTreeWidgetItem* general = nullptr;
    for (int i = 0; i < codes->topLevelItem(0)->childCount(); ++i)
        if (codes->topLevelItem(0)->child(i)->text(0).startsWith(QStringLiteral("[01]")))
            general = codes->topLevelItem(0)->child(i);
    ASSERT_NE(general, nullptr);
    // The click is emitted directly, which spares working out where the item lies on the screen;
    // Return then confirms the choice. Only the code "01" becomes the parameter's value, not the
    // whole label.
    emit codes->itemClicked(general, 0);
    QTest::keyClick(codes, Qt::Key_Return);
    EXPECT_EQ(grid->FindItem(40631)->GetValue(), QStringLiteral("01"));
    EXPECT_EQ(kept.at("sblb"), "01");

    seen = false;
    ConfirmCondition(seen);
    tree->setCurrentItem(root->child(2));
    // The item is still current from the first run, so setting it again starts nothing. The double
    // click is what runs the query once more, and with it the one dialog that was armed above.
    frame->GetCatalogView()->OnDblClk();
    ASSERT_TRUE(seen);
    // Fetched again rather than reusing the old pointer, since the run makes a new result.
    result = frame->GetDocument()->GetCurrentTable();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetRowCount(), 3) << "SB0001 and SB0003";
    EXPECT_EQ(result->GetCellValue(RowOf(*result, 1, "SB0001"), 2), "台式计算机");
    // Compared as a number, so the check does not depend on how many decimals the cell shows.
    EXPECT_EQ(std::stod(result->GetCellValue(RowOf(*result, 1, "SB0003"), 4)), 2800.0);
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}

TEST_F(QueryFrameScreenTest, TheViewsCommandsActOnTheShownResult)
{
    CQueryChildFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    Update(*frame);
    EXPECT_FALSE(Action(*frame, 57643)->isEnabled()) << "nothing to undo";
    EXPECT_FALSE(Action(*frame, 57644)->isEnabled());
    EXPECT_FALSE(Action(*frame, 57609)->isEnabled()) << "no result to preview";

    ASSERT_TRUE(RunConfirmedQuery(*frame));
    Update(*frame);
    EXPECT_FALSE(Action(*frame, 57643)->isEnabled());
    EXPECT_FALSE(Action(*frame, 57635)->isEnabled()) << "results are read-only";
    EXPECT_TRUE(Action(*frame, 57634)->isEnabled());

    // The rows above the focus cell freeze.
    QAction* lock = Action(*frame, 32778);
    EXPECT_EQ(lock->text(), QStringLiteral("锁定表头"));
    // The point is column, then row: column 1, row 1. Row 0, the captions, is the one row above it
    // and so the one that freezes.
    frame->GetView()->GetShownTable()->m_FocusCell = CPoint(1, 1);
    EXPECT_TRUE(frame->RunCommand(32778));
    EXPECT_EQ(lock->text(), QStringLiteral("取消锁定"));
    EXPECT_TRUE(lock->isChecked());
    // The same command takes the lock off again, so the steps below start from an unlocked table.
    EXPECT_TRUE(frame->RunCommand(32778));
    EXPECT_FALSE(lock->isChecked());

    // 打印预览 is the print module's print window previewing the result,
    // modal over the host until its 关闭.
    EXPECT_TRUE(frame->RunCommand(57609));
    // RunCommand does not hand back the print window, so it is searched for among the top-level
    // windows. Hidden ones are passed over, as only an open preview counts.
    Pelandro::CPrintFrame* printing = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (Pelandro::CPrintFrame* found = Pelandro::CPrintFrame::FromWindow(widget); found && widget->isVisible())
            printing = found;
    ASSERT_NE(printing, nullptr);
    EXPECT_EQ(printing->GetWindow()->windowTitle(), QStringLiteral("打印预览"));
    // The preview works on the very table the view shows, not on a copy, so that table has to stay
    // alive while the preview is open.
    EXPECT_EQ(printing->GetView().GetTable(), frame->GetView()->GetShownTable());
    EXPECT_NE(printing->GetPreview(), nullptr);
    QWidget* pages = printing->GetWindow()->findChild<QWidget*>(QStringLiteral("274"));
    ASSERT_NE(pages, nullptr) << "the preview's bar";
    EXPECT_TRUE(pages->isVisible());
    // RunCommand has already returned while the preview is open: the host is blocked by being
    // disabled, not by a nested event loop. That is why no OnModal step is needed here.
    EXPECT_FALSE(Window().isEnabled());
    Keep(Shot(*printing->GetWindow()), ".preview.png");
    EXPECT_TRUE(printing->GetRouter().Execute(58112, CommandSource::Code));
    // Deferred deletions normally wait for the event loop, which the test never returns to. They
    // are delivered by hand so that the closed preview is gone before the host is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Window().isEnabled());
    EXPECT_EQ(frame->GetView()->GetTable(), frame->GetView()->GetShownTable()) << "the view prints what it shows";
    {
        // 打印: the print dialog, then the view's print loop.
        PrintTest::ScriptedDialogs dialogs;
        // The answers are scripted, so no real print dialog opens. A default answer accepts and
        // OnFilePrint gives 1; IDCANCEL gives 0.
        dialogs.m_printAnswers = {PrintTest::ScriptedDialogs::Answer{}};
        EXPECT_EQ(frame->GetView()->OnFilePrint(), 1);
        EXPECT_EQ(dialogs.m_nDialogs, 1);
        dialogs.m_printAnswers = {PrintTest::ScriptedDialogs::Answer{IDCANCEL, 0, {}}};
        EXPECT_EQ(frame->GetView()->OnFilePrint(), 0);
    }

    // A column too narrow for its names at 80 % of their font widens when
    // the result is shown, rather than drawing them a few pixels high.
    {
        CTable* shown = frame->GetView()->GetShownTable();
        const int natural = shown->GetColWidth(2, 1);
        shown->SetColWidth(2, natural / 4);
        // The view is first switched to its empty table, so that the update really has to show the
        // result again; the widening belongs to that step. The check after it confirms that the
        // same table came back.
        frame->GetView()->GetTableWnd()->SetTable(frame->GetView()->GetEmptyTable());
        frame->GetView()->OnUpdate(1);
        ASSERT_EQ(frame->GetView()->GetShownTable(), shown);
        // The fitting width depends on resolution and fonts, so it is measured on a one-pixel
        // image that has the window's own resolution and is prepared by the window.
        CImageDC measure(1, 1, frame->GetView()->GetTableWnd()->GetDrawInfo().ppiX);
        frame->GetView()->GetTableWnd()->OnPrepareDC(&measure);
        const int fit = shown->GetFitWidth(2, &measure);
        EXPECT_GE(shown->GetColWidth(2, 1), fit);
        EXPECT_TRUE(ZelkorTable::DefaultCellRenderer::FitsShrunk(shown->GetColWidth(2, 1) - 30, fit - 40));
        Keep(Shot(Window()), ".widened.png");
    }

    // A table of another name opens no record; a row without a number
    // says so.
    CTable* result = frame->GetView()->GetShownTable();
    // Row 0 is the caption row, whose first cell reads "sbid". No number can be taken from that,
    // hence the message.
    result->m_FocusCell = CPoint(1, 0);
    frame->GetView()->OnDblClk();
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"找不到相应的设备信息"});
    // With another table name the double click is ignored altogether: focus is still on the
    // caption row, yet the count of messages stays at 1. The name is put back afterwards.
    result->SetTableName("设备主表二");
    frame->GetView()->OnDblClk();
    EXPECT_EQ(sink.Texts().size(), 1u);
    result->SetTableName("设备主表");
}

TEST_F(QueryFrameScreenTest, AQueryOfThreeTablesHasThreeTabs)
{
    // `owned` keeps the tables alive while `tables` lends the plain pointers that the writer
    // takes, so `owned` must last until the book is written.
    std::vector<std::unique_ptr<CTable>> owned;
    std::vector<CTable*> tables;
    for (const char* name : {"甲", "乙", "丙"}) {
        owned.push_back(std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", name));
        owned.back()->OnNewTable(1, 1, 0, 0);
        tables.push_back(owned.back().get());
    }
    Properties book;
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(tables, &book, nullptr, nullptr);
    std::ostringstream xml;
    ASSERT_TRUE(writer.WriteXML(&xml));
    // The book is stored as Base64, whose alphabet has no quote, so the XML can stand inside the
    // SQL literal as it is.
    Run("insert into QUERY_TEMPLATE (ID, TEMPLATE) values (9, '" + Base64::Encode(xml.str()) + "')");
    Run("insert into query_template (id, name, condname) values (9, 'three', '设备查询')");
    // Both rows carry id 9, and adding 9 to the list for type '0', the type Open() asks for, makes
    // it the fourth entry, child(3). This has to be done before the window is opened.
    Run("update query_setting set ids = '1,2,3,9' where type = '0'");

    CQueryChildFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // Cancel: the tables are there, nothing ran.
    OnModal("497", [](QWidget* modal) { modal->findChild<QPushButton*>(QStringLiteral("2"))->click(); });
    Tree(*frame)->setCurrentItem(Tree(*frame)->topLevelItem(0)->child(3));
    QTabBar* tabs = frame->GetTabBar()->GetTabCtrl();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("丙"));
    // Starting from tab 0 the command goes to 1 and 2 and then stays on 2: it stops at the last
    // tab instead of going round to the first.
    for (int expected : {1, 2, 2}) {
        frame->RunCommand(Kestrune::CTabDialogBar::ID_NEXT_TAB);
        EXPECT_EQ(tabs->currentIndex(), expected);
    }
    frame->RunCommand(Kestrune::CTabDialogBar::ID_PREV_TAB);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(frame->GetDocument()->GetCurrentQueryId(), 0) << "Cancel keeps the previous query";
}

TEST_F(QueryFrameScreenTest, TwoQueryWindowsShareTheToolBarUntilTheLastCloses)
{
    QToolBar* own = Window().addToolBar(QStringLiteral("主工具条"));
    own->setObjectName(QStringLiteral("host"));
    own->show();
    // The host's own bar must be showing to begin with, or finding it hidden later would prove
    // nothing.
    ASSERT_FALSE(own->isHidden());
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(Open(), nullptr);
    // Looked up afresh at every use, because the bar is destroyed when the last query window
    // closes and a stored pointer would then dangle.
    const auto bar = [this] { return Window().findChild<QToolBar*>(QStringLiteral("150")); };
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->windowTitle(), QStringLiteral("工具条"));
    EXPECT_TRUE(own->isHidden());
    std::vector<QString> buttons;
    for (QAction* action : bar()->actions())
        buttons.push_back(action->objectName());
    // Entries without an object name appear as empty strings, so the comparison fixes the grouping
    // of the buttons as well as their order.
    EXPECT_EQ(buttons, (std::vector<QString>{"57601", "57603", "", "57609", "57607", "", "57602", "", "32775"}));

    QList<QMdiSubWindow*> windows = Window().GetMdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    // A closed sub-window goes on the event loop's turn.
    const auto gone = [] { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    // The list is in order of creation, so this closes the window opened second while the first
    // stays.
    windows[1]->close();
    gone();
    ASSERT_NE(bar(), nullptr) << "the other query window keeps it";
    // Still the nine entries counted above: the second window did not add its own set, and its
    // closing took none away.
    EXPECT_EQ(bar()->actions().size(), 9);
    EXPECT_TRUE(own->isHidden());
    windows[0]->close();
    gone();
    EXPECT_EQ(bar(), nullptr);
    EXPECT_FALSE(own->isHidden());
}

TEST_F(QueryFrameScreenTest, TheWindowIsTitledByTheBookItWasSavedToOrOpenedFrom)
{
    CQueryChildFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(RunConfirmedQuery(*frame));
    const auto title = [frame] { return frame->windowTitle().toStdString(); };
    ASSERT_EQ(title(), "查询1");
    const std::string folder = home.path.string();
    // Stands in for the file dialog: each Answer() is the path the next command receives, and an
    // empty one means the user cancelled.
    RecordingFileDialog files;
    struct Step {
        unsigned command;
        std::string answer;
        const char* title;
    } steps[] = {
        {57604, folder + "/a.xml", "a.xml"},
        {57604, folder + "/a.csv", "a.xml"},  // no book: the title stays
        {57603, folder + "/b.xml", "b.xml"},
        {57603, "", "b.xml"},                 // cancelled
        {57601, folder + "/a.xml", "a.xml"},
    };
    // The steps depend on their order, since each expected title may come from an earlier step.
    // After "b.xml" has been saved, the cancelled command leaves "b.xml", and the last step opens
    // the "a.xml" that the first one wrote.
    for (const Step& step : steps) {
        files.Answer(step.answer);
        // A cancelled command also returns true: the result says that the command was handled, not
        // that a file was written.
        EXPECT_TRUE(frame->RunCommand(step.command)) << step.command;
        EXPECT_EQ(title(), step.title) << step.command << " " << step.answer;
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "/a.csv"));
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
    // A book that cannot be written keeps the title.
    files.Answer(folder + "/missing/c.xml");
    // The folder does not exist, so the book cannot be written there. What counts is the title and
    // the single message, so the command's result is not looked at.
    frame->RunCommand(57603);
    EXPECT_EQ(title(), "a.xml");
    EXPECT_EQ(sink.Texts().size(), 1u);
}

TEST_F(QueryFrameScreenTest, TheRecordOfARowOpensModalOverTheWindow)
{
    CQueryChildFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(RunConfirmedQuery(*frame));
    CTable* result = frame->GetView()->GetShownTable();
    ASSERT_NE(result, nullptr);
    // Column 1 holds the code, and any column would do for the focus; it is the row that decides
    // which record opens.
    result->m_FocusCell = CPoint(1, RowOf(*result, 1, "SB0002"));
    // Whatever the dialog is, it is found and closed, so that a dialog that
    // is no modal one ends the test as well.
    bool modal = false, maximised = false, found = false;
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() != QStringLiteral("546") || !widget->isVisible())
                continue;
            found = true;
            // Both properties are noted while the dialog is still open, as neither can be read
            // once it has been closed below.
            modal = QApplication::activeModalWidget() == widget;
            maximised = widget->isMaximized();
            poll->stop();
            poll->deleteLater();
            widget->close();
            return;
        }
    });
    poll->start();
    // Returns only after the timer has closed a modal dialog, so the flags captured by reference
    // are still in scope when they are set.
    frame->GetView()->OnDblClk();
    ASSERT_TRUE(found);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}

TEST_F(QueryFrameScreenTest, ASecondWindowShowsTheValuesItsRunUses)
{
    CQueryChildFrame* first = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(RunConfirmedQuery(*first));
    PropertyGrid* grid = first->GetParameterGrid()->GetGrid();
    // ChangeByUser takes the way of a value the user enters, and so reaches the host's parameters
    // too, as the check two lines below shows.
    grid->FindItem(40633)->ChangeByUser(QStringLiteral("5000.00"));
    const auto& kept = Window().GetModuleHost()->GetParam().GetParameterValues();
    ASSERT_EQ(kept.at("minyz"), "5000.00");

    // The menu of the card makes a host window of its own for each command.
    {
        AssetHost::CQueryMainWindow second;
        second.resize(1024, 768);
        second.show();
        ASSERT_TRUE(second.OpenQuery("0"));
        Kestrune::CMultiDocTemplateInDll* queries = Kestrune::LastDocTemplate();
        CQueryChildFrame* other = queries->GetWindow(queries->GetDocuments().back().get());
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(RunConfirmedQuery(*other));
        const auto& used = second.GetModuleHost()->GetParam().GetParameterValues();
        // What the second window displays must equal what its own host hands to the run, or the
        // user would see one value and query with another.
        EXPECT_EQ(other->GetParameterGrid()->GetGrid()->FindItem(40633)->GetValue().toStdString(), used.at("minyz"));
        ASSERT_NE(other->GetDocument()->GetCurrentTable(), nullptr);
        // The caption row and three records, the same count a run with 0.00 gives in the first
        // window. The 5000.00 entered there has not taken part.
        EXPECT_EQ(other->GetDocument()->GetCurrentTable()->GetRowCount(), 4) << "every record is worth 0.00";
        other->GetParameterGrid()->GetGrid()->FindItem(40633)->ChangeByUser(QStringLiteral("100.00"));
        EXPECT_EQ(used.at("minyz"), "100.00");
        EXPECT_EQ(kept.at("minyz"), "5000.00") << "each window keeps its own";
    }
    // The first window's changes still reach its own host.
    grid->FindItem(40633)->ChangeByUser(QStringLiteral("3000.00"));
    EXPECT_EQ(kept.at("minyz"), "3000.00");
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}

}  // namespace
