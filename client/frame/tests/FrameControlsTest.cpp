/*
 * Drives the frame's small controls directly, without a main window: the tab strips, the sorted
 * list, the line type box, the table helper and the splitter. The tab tests take a strip of three
 * tables from the factory, send it mouse and key events and compare what it asked of its owner,
 * which the owner keeps as lines of text. As the lines stand in the order of the calls, one
 * comparison checks both what was called and when. The other tests read the state of the control
 * after each step, and later steps build on what earlier ones left behind.
 */
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidgetItem>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/frame/LineTypeSelecter.h"
#include "client/frame/MySplitterWnd.h"
#include "client/frame/SortedListCtrl.h"
#include "client/tableviews/TabControls.h"
#include "client/units/dbmaint/TableHelper.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace {

// Answers the strip's questions from flags a test sets and logs what the strip has it do. The
// questions and SetTabClickRefused leave no line in the log, so an expected log lists acts alone.
struct RecordingTabOwner : CTabControlOwner {
    bool switchAllowed = true;
    // The last value the strip reported, so it shows a refusal being taken back as well as made.
    bool refused = false;
    // True makes the audit refuse the switch; the strip then has to stay on its tab.
    bool auditRefuses = false;
    std::vector<std::string> log;

    bool IsSwitchAllowed() override { return switchAllowed; }
    std::string GetSwitchPrompt() override { return "切换吗?"; }
    void SetTabClickRefused(bool on) override { refused = on; }
    void UnlockTableSwitch() override { log.push_back("unlock"); }
    bool AuditCoverTableBeforeSwitch() override { return auditRefuses; }
    void SelectTable(CTable*) override { log.push_back("select"); }
    void RefreshViews(int index) override { log.push_back("refresh " + std::to_string(index)); }
    void MoveTable(int from, int to) override { log.push_back("move " + std::to_string(from) + " " + std::to_string(to)); }
    void SwitchTable(int index) override { log.push_back("switch " + std::to_string(index)); }
    void OnDesignTableCommand(unsigned id) override { log.push_back("table " + std::to_string(id)); }
};

// Builds a shown strip of the given kind with tabs 0 to 2. The strip is handed the owner's
// address, so tests declare the owner first and it is destroyed last.
std::unique_ptr<CZelkorTabCtrl> ThreeTabs(int kind, RecordingTabOwner& owner)
{
    CTabCtrlFactory factory;
    std::unique_ptr<CZelkorTabCtrl> tabs(factory.CreateTabControl(kind));
    for (const char* caption : {"封面", "表一", "表二"})
        tabs->AddTable(QString::fromUtf8(caption), nullptr);
    // Set after the tables are added: a QTabBar makes its first tab current by itself, and nothing
    // of that may reach the log.
    tabs->SetOwner(&owner);
    tabs->resize(300, 30);
    // Tests ask whether close buttons are visible, which a child of a hidden strip never is.
    tabs->show();
    return tabs;
}

QPoint TabCentre(const CZelkorTabCtrl& tabs, int index)
{
    return tabs.tabRect(index).center();
}

// Kinds 0, 1 and 2 each give their own class; the numbers just outside, 3 and -1, give null. The
// factory returns a bare pointer that the caller has to delete.
TEST(FrameControls, TheFactoryMakesTheThreeTabStrips)
{
    CTabCtrlFactory factory;
    std::unique_ptr<CZelkorTabCtrl> input(factory.CreateTabControl(0));
    std::unique_ptr<CZelkorTabCtrl> design(factory.CreateTabControl(1));
    std::unique_ptr<CZelkorTabCtrl> result(factory.CreateTabControl(2));
    EXPECT_NE(dynamic_cast<CInputTabControl*>(input.get()), nullptr);
    EXPECT_NE(dynamic_cast<CQueryDesignTabControl*>(design.get()), nullptr);
    EXPECT_NE(dynamic_cast<CQueryResultTabControl*>(result.get()), nullptr);
    EXPECT_EQ(factory.CreateTabControl(3), nullptr);
    EXPECT_EQ(factory.CreateTabControl(-1), nullptr);
}

TEST(FrameControls, DataEntryTabsAskTheWindowBeforeSwitching)
{
    RecordingTabOwner owner;
    auto tabs = ThreeTabs(0, owner);
    QTest::mouseClick(tabs.get(), Qt::LeftButton, {}, TabCentre(*tabs, 1));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(owner.log, std::vector<std::string>{"select"});

    // Takes the prompt in place of a message box and replies with the answer set beforehand, so
    // each answer is set before its click.
    RecordingMessageSink sink;
    owner.switchAllowed = false;
    // Yes keeps the current tab: the index stays 1, the click is marked refused and nothing is
    // logged.
    sink.Answer(IDYES);
    QTest::mouseClick(tabs.get(), Qt::LeftButton, {}, TabCentre(*tabs, 2));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(owner.refused);
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, "切换吗?");

    // No lets the switch go ahead: the owner is told to unlock first, then to select, and the
    // refusal is taken back.
    sink.Answer(IDNO);
    QTest::mouseClick(tabs.get(), Qt::LeftButton, {}, TabCentre(*tabs, 2));
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_FALSE(owner.refused);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"select", "unlock", "select"}));

    // Ctrl+Tab on the last tab does nothing; Ctrl+Shift+Tab goes back.
    owner.switchAllowed = true;
    owner.log.clear();
    QTest::keyClick(tabs.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(owner.log.empty());
    tabs->SelectPreviousTab();
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The step from tab 1 would lead to 2, and the owner allows switching again, so the audit
    // alone holds it back.
    owner.auditRefuses = true;
    tabs->SelectNextTab();
    EXPECT_EQ(tabs->currentIndex(), 1);
}

// A press on one tab and a release on another moves the table and then switches to it; a click
// without a press only switches. The press index is -1 whenever no press is pending.
TEST(FrameControls, DesignTabsMoveATableOnlyWhenDragged)
{
    RecordingTabOwner owner;
    auto tabs = ThreeTabs(1, owner);
    auto* design = dynamic_cast<CQueryDesignTabControl*>(tabs.get());
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->GetPressIndex(), -1);
    QTest::mousePress(tabs.get(), Qt::LeftButton, {}, TabCentre(*tabs, 0));
    // Released over tab 2 after a press on tab 0, hence "move 0 2" before "switch 2".
    QTest::mouseRelease(tabs.get(), Qt::LeftButton, {}, TabCentre(*tabs, 2));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"move 0 2", "switch 2"}));
    EXPECT_EQ(design->GetPressIndex(), -1);
    owner.log.clear();
    design->ClickTab(1);  // a click without a press
    // Counts on from the tab just clicked: 1 gives "switch 2".
    tabs->SelectNextTab();
    EXPECT_EQ(owner.log, (std::vector<std::string>{"switch 1", "switch 2"}));

    // Menu 518 and the strip's close button: the table commands.
    owner.log.clear();
    std::unique_ptr<QMenu> menu(design->CreateTableMenu(nullptr));
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> entries;
    for (QAction* action : menu->actions())
        entries.push_back(action->objectName().toStdString() + " " + action->text().toStdString());
    EXPECT_EQ(entries, (std::vector<std::string>{"40488 插入表(&I)", "40492 向导(&Z)", "40490 重命名表(&R)",
                                                 "40489 删除表(&D)"}));
    // The third entry, 40490; its id reaches the owner as the command.
    menu->actions().at(2)->trigger();
    // Which side carries the close button depends on the style, so the style is asked rather than
    // a side assumed.
    const auto side = static_cast<QTabBar::ButtonPosition>(
        tabs->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, tabs.get()));
    ASSERT_NE(tabs->tabButton(2, side), nullptr);
    EXPECT_TRUE(tabs->tabButton(2, side)->isVisible());
    EXPECT_FALSE(tabs->tabButton(0, side)->isVisible()) << "the close button sits on the current tab";
    // Raises the strip's signal directly instead of clicking the button; it ends in 40489, the
    // same command as the menu's delete entry.
    emit tabs->tabCloseRequested(2);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"table 40490", "table 40489"}));

    RecordingTabOwner resultOwner;
    auto results = ThreeTabs(2, resultOwner);
    // On a result strip a click only refreshes: no select, switch or prompt.
    QTest::mouseClick(results.get(), Qt::LeftButton, {}, TabCentre(*results, 2));
    EXPECT_EQ(resultOwner.log, std::vector<std::string>{"refresh 2"});
    EXPECT_EQ(results->currentIndex(), 2);
}

TEST(FrameControls, ListColumnsSortUpThenDownAndRenumberTheItems)
{
    CSortedListCtrl list;
    list.setColumnCount(7);
    const std::vector<std::pair<const char*, const char*>> rows = {{"b", "y"}, {"C", "x"}, {"a", "z"}};
    // Each item starts with its place of insertion as data: b 0, C 1, a 2.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(&list);
        item->setText(1, QString::fromLatin1(rows[i].first));
        item->setText(6, QString::fromLatin1(rows[i].second));
        CSortedListCtrl::SetItemData(item, static_cast<int>(i));
    }
    // The texts of one column from top to bottom, joined by commas.
    auto column = [&list](int c) {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            texts << list.topLevelItem(i)->text(c);
        return texts.join(',');
    };
    list.ClickColumn(1);
    // Case is ignored: by character code C would come before a and b.
    EXPECT_EQ(column(1), QStringLiteral("a,b,C"));
    EXPECT_TRUE(list.IsSortAscending());
    // A second click on the same column turns the order round.
    list.ClickColumn(1);
    EXPECT_EQ(column(1), QStringLiteral("C,b,a"));
    EXPECT_FALSE(list.IsSortAscending());
    list.ClickColumn(6);
    EXPECT_EQ(column(1), QStringLiteral("C,b,a")) << "the seventh column keeps the order";
    EXPECT_EQ(list.GetSortColumn(), 6);
    // The data now follows the place, not the insertion: C, inserted with 1, stands first and
    // holds 0.
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        EXPECT_EQ(CSortedListCtrl::ItemData(list.topLevelItem(i)), i);
}

TEST(FrameControls, LineTypesAndFreeStandingTables)
{
    CLineTypeSelecter lines;
    EXPECT_EQ(lines.count(), 4);
    EXPECT_EQ(lines.GetLineWidth(), 1);
    // The widths run with the entries: the first gives 1, the fourth 4.
    lines.setCurrentIndex(3);
    EXPECT_EQ(lines.GetLineWidth(), 4);
    EXPECT_EQ(lines.GetLineColor(), QColor(Qt::black));
    EXPECT_FALSE(lines.grab().isNull());

    CTableHelper helper;
    std::unique_ptr<CTable> table = helper.CreateTable(3, 4, 1, 1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTableID(), "A");
    EXPECT_EQ(table->GetTableName(), "");
    // The helper does not count on between calls, so a second table gets the ID "A" too.
    std::unique_ptr<CTable> second = helper.CreateTable(1, 1, 0, 0);
    EXPECT_EQ(second->GetTableID(), "A");
}

// Activating a pane gives it the focus and tells what had it; only the
// panes count as the active pane.
TEST(FrameControls, TheSplitterActivatesPanesAndFindsTheFocusedOne)
{
    QWidget top;
    auto* outside = new QPushButton(&top);
    auto* splitter = new CMySplitterWnd(2, 2, &top);
    splitter->move(0, 40);
    splitter->resize(300, 200);
    auto* view = new QTextEdit;
    auto* button = new QPushButton;
    auto* nullView = new CNullView;
    nullView->setFocusPolicy(Qt::StrongFocus);
    EXPECT_TRUE(splitter->SetPane(0, 1, view));
    EXPECT_TRUE(splitter->SetPane(1, 0, button));
    EXPECT_TRUE(splitter->SetPane(1, 1, nullView));
    // Rows end at 1 in a splitter of two, so row 2 is refused. The button has top as its parent
    // and is deleted with it.
    EXPECT_FALSE(splitter->SetPane(2, 0, new QPushButton(&top)));
    top.show();
    // Qt gives keyboard focus only within the active window, and every check below reads the
    // focus.
    QApplication::setActiveWindow(&top);
    outside->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), outside);
    EXPECT_EQ(splitter->GetActivePane(), nullptr);

    // The return value is the widget that had the focus before, even one outside the splitter.
    EXPECT_EQ(splitter->SetActivePane(0, 1), outside);
    int row = -1, column = -1;
    EXPECT_EQ(splitter->GetActivePane(&row, &column), view);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 1);
    // Row 0, column 0 has no pane; the button is found at its own place, row 1, column 0.
    EXPECT_EQ(splitter->SetActivePane(0, 0, button), view) << "the given window wins over row and column";
    EXPECT_EQ(splitter->GetActivePane(&row, &column), button);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    (void)splitter->SetActivePane(1, 1);
    EXPECT_EQ(splitter->GetActivePane(), nullView);
    // With no window given and no pane at 0, 0, the focus stays where it was, and its holder is
    // still returned.
    EXPECT_EQ(splitter->SetActivePane(0, 0), nullView) << "an empty pane activates nothing";
    EXPECT_EQ(QApplication::focusWidget(), nullView);
    EXPECT_FALSE(nullView->grab().isNull());
}

}  // namespace
