// The data-entry window: its tabs, the switch lock of a new unit, the
// audit of the cover table, the switch of tables and the read-only rules.

#include <QAction>
#include <QKeySequence>
#include <QDockWidget>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/tableviews/KsTableListDialogBar.h"
#include "client/tableviews/TableTreeCtrl.h"
#include "client/tableviews/tests/InputEntrySupport.h"

namespace {

using InputEntryTest::Entry;

// Compared character for character, including the leading blank and the blanks around the line
// breaks.
const char kLockPrompt[] = " 封面数据通过审核并存盘后才能录入其他表. \n\n 继续编辑封面数据吗?";

TEST(InputFrame, TabsFollowTheModeTheLabelsAndTheAttachmentSwitch)
{
    Entry entry;
    EXPECT_EQ(entry.TabTexts(), (std::vector<std::string>{"封面", "资产负债表", "利润表", "职工明细表", "附件"}));
    const CTable& balance = *entry.Table("T01");
    // The second argument picks the form of the caption: 2 joins id and name, 3 wants the short
    // name and falls back to the id, and 9 ends at the plain name.
    EXPECT_EQ(Quarne::CInputChildFrame::TabCaption(&balance, 2), "[T01]-资产负债表");
    EXPECT_EQ(Quarne::CInputChildFrame::TabCaption(&balance, 3), "T01") << "no short name";
    EXPECT_EQ(Quarne::CInputChildFrame::TabCaption(&balance, 9), "资产负债表");

    // Tag 1 turns the captions into bare ids, and the mode leaves out T03. The attachment tab
    // stays because it depends on its own setting, not on the mode's tables.
    entry.doc.GetOptions().nDisplayTag = 1;
    entry.doc.GetInputModesManager()->SetDefaultMode("财务报表");
    ASSERT_EQ(entry.frame->RebuildTableTabs(), 1);
    EXPECT_EQ(entry.TabTexts(), (std::vector<std::string>{"FM", "T01", "T02", "附件"}));
    // The list pane: one line per tab, the attachment tab by its caption.
    QListWidget* list = entry.frame->GetTableList();
    ASSERT_EQ(list->count(), 4);
    // The list keeps the form with id and name although the tabs now show ids alone.
    EXPECT_EQ(list->item(1)->text().toStdString(), "[T01]-资产负债表");
    EXPECT_EQ(list->item(3)->text().toStdString(), "附件");

    entry.doc.GetConfig()->SetString("attachment.display", "false");
    ASSERT_EQ(entry.frame->RebuildTableTabs(), 1);
    EXPECT_EQ(entry.TabTexts().back(), "T02");
    // Comes last, since the frame has no tab control to fill from here on and the rebuild reports
    // 0.
    entry.frame->GetTableBar()->SetTabControl(nullptr);
    EXPECT_EQ(entry.frame->RebuildTableTabs(), 0);
}

// With only the filled tables shown, a unit without staff loses the staff
// tab: the grid follows the tab that is selected, and the attachment tab
// stays selected wherever it moves.
TEST(InputFrame, TheFilledTablesModeShowsTheTableOfTheSelectedTab)
{
    Entry entry;
    entry.doc.GetInputModesManager()->SetDefaultMode(CInputModesManager::kFilledTables);
    // The test calls no RebuildTableTabs from here on: Pick alone has to bring the tabs in line
    // with the unit.
    entry.Pick("110000");
    ASSERT_EQ(entry.TabTexts(), (std::vector<std::string>{"封面", "资产负债表", "利润表", "职工明细表", "附件"}));
    ASSERT_EQ(entry.frame->SelectTable(entry.Table("T03")), 1);
    CZelkorTabCtrl* tabs = entry.frame->GetTabControl();

    entry.Pick("120000");
    ASSERT_EQ(entry.TabTexts(), (std::vector<std::string>{"封面", "资产负债表", "利润表", "附件"}));
    // The staff tab stood at index 3, where 附件 stands now. Keeping the index would select the
    // attachments, so the selection goes back to the cover at 0, and tab, document and grid must
    // agree on it.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(entry.doc.GetCurrentTable(), entry.doc.GetCoverTable());
    EXPECT_EQ(entry.View().GetTable(), entry.doc.GetCoverTable());

    // Without the attachment tab the place of the staff tab lies past the end.
    entry.doc.GetConfig()->SetString("attachment.display", "false");
    entry.Pick("110000");
    ASSERT_EQ(entry.frame->SelectTable(entry.Table("T03")), 1);
    entry.Pick("120000");
    // The staff tab was at index 3 again, but only 0 to 2 are left.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(entry.View().GetTable(), entry.doc.GetCoverTable());

    entry.doc.GetConfig()->SetString("attachment.display", "true");
    entry.Pick("120000");
    // A null table selects the attachment tab, at index 3 for this unit. With 110000 the staff
    // table takes 3 and the attachments move to 4, so the selection has to follow the tab and not
    // its index.
    ASSERT_EQ(entry.frame->SelectTable(nullptr), 1);
    entry.Pick("110000");
    ASSERT_EQ(entry.TabTexts().size(), 5u);
    EXPECT_EQ(tabs->currentIndex(), 4) << "the attachment tab";
}

TEST(InputFrame, ANewUnitStaysOnTheCoverUntilTheUserLetsIt)
{
    Entry entry;
    entry.Pick("110000");
    // The command starts a new unit, which brings the window to the cover and locks the other
    // tabs.
    ASSERT_TRUE(entry.doc.GetFrameDocument().OnCommand(40738));
    ASSERT_EQ(entry.doc.IsAddingUnit(), 1);
    CZelkorTabCtrl* tabs = entry.frame->GetTabControl();
    ASSERT_EQ(tabs->currentIndex(), 0);

    // Yes keeps the cover; no abandons the unit and switches.
    entry.sink.Answer(IDYES);
    tabs->ClickTab(1);
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{kLockPrompt}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(entry.View().GetTable(), entry.doc.GetCoverTable());
    EXPECT_EQ(entry.doc.IsAddingUnit(), 1);

    // The recorded texts are dropped first; otherwise the list below would hold the prompt of both
    // clicks.
    entry.sink.Clear();
    entry.sink.Answer(IDNO);
    tabs->ClickTab(1);
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{kLockPrompt}));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(entry.View().GetTable(), entry.Table("T01"));
    EXPECT_EQ(entry.doc.IsAddingUnit(), 0);
    EXPECT_TRUE(entry.frame->GetTableBar()->IsSwitchAllowed());
    EXPECT_EQ(entry.View().m_bReadOnly, 1) << "no unit is current";
}

TEST(InputFrame, ACoverFailingItsAuditKeepsTheUserOnIt)
{
    // 1 > 2 never holds, so the cover fails its audit whatever its cells contain.
    Entry entry({}, {{"FM", "1 > 2 //封面未通过"}});
    entry.Pick("110000");
    ASSERT_EQ(entry.View().GetTable(), entry.doc.GetCoverTable());
    CZelkorTabCtrl* tabs = entry.frame->GetTabControl();
    tabs->ClickTab(2);
    ASSERT_FALSE(entry.sink.Texts().empty());
    // Only the last message is fixed here; others may come before it.
    EXPECT_EQ(entry.sink.Texts().back(), "审核未通过");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(entry.View().GetTable(), entry.doc.GetCoverTable());

    // Without a unit there is nothing to audit.
    entry.Pick("");
    entry.sink.Clear();
    // The failing formula is still in place, so the silence comes from the missing unit alone.
    tabs->ClickTab(2);
    EXPECT_TRUE(entry.sink.Texts().empty());
    EXPECT_EQ(entry.View().GetTable(), entry.Table("T02"));
}

TEST(InputFrame, LeavingAModifiedTableSavesTheUnitFirst)
{
    Entry entry;
    entry.Pick("110000");
    ASSERT_EQ(entry.frame->SelectTable(entry.Table("T01")), 1);
    CTable* balance = entry.Table("T01");
    entry.Type(balance, 1, 1, "77");
    // Makes sure the edit set the flag, as the check after the switch would otherwise prove
    // nothing.
    ASSERT_TRUE(balance->GetTableDataModified());
    ASSERT_EQ(entry.frame->SelectTable(entry.Table("T02")), 1);
    EXPECT_FALSE(balance->GetTableDataModified()) << "40709 saved the unit";
    entry.Pick("110000");
    // The cell was typed as 77; the two decimals show that the figure was read back from the saved
    // unit and is not the text left in the grid.
    EXPECT_EQ(balance->GetCellValue(1, 1), "77.00");
    EXPECT_EQ(entry.frame->SelectTable(nullptr), 1) << "the attachment tab";
    // The parent is asked through its Qt property, so the test need not know its class. Page 1 is
    // the one holding the attachment view.
    EXPECT_EQ(entry.frame->GetAttachmentView()->parentWidget()->property("currentIndex").toInt(), 1);
}

TEST(InputFrame, AggregateUnitsAreReadOnlyUnlessTheirResultsMayBeEdited)
{
    Entry entry;
    // Both the key ending in H and the one ending in 7 count as aggregates. The third case follows
    // two read-only ones on the same tables, so it also shows that the lock is taken off again;
    // the last shows that the option leaves an ordinary unit alone.
    const struct {
        const char* key;
        int hzReadOnly;
        bool readOnly;
    } cases[] = {{"10000H", 1, true}, {"100007", 1, true}, {"100007", 0, false}, {"110000", 1, false}};
    for (const auto& c : cases) {
        entry.doc.GetOptions().bHzReadOnly = c.hzReadOnly;
        entry.doc.SetCurrentUnitKey(c.key);
        entry.View().ApplyAggregateReadOnly();
        for (CTable* table : entry.doc.GetTables())
            EXPECT_EQ(table->IsReadOnly(), c.readOnly) << c.key << " " << table->GetTableID();
    }
}

TEST(InputFrame, TheTreePaneShowsTheCataloguesAndAClickShowsTheTable)
{
    Entry entry;
    entry.Pick("110000");
    entry.frame->show();
    auto* pane = entry.frame->findChild<QDockWidget*>(QStringLiteral("278"));
    ASSERT_NE(pane, nullptr) << "the demo has Table.dir";
    EXPECT_EQ(entry.frame->GetTableTree(), nullptr) << "made on the first show";
    // The user opens the hidden pane through its tab at the window's edge.
    auto* tab = entry.frame->findChild<QAction*>(QStringLiteral("pane278"));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->text().toStdString(), "填表内容");
    ASSERT_NE(entry.frame->findChild<QAction*>(QStringLiteral("pane224")), nullptr);
    tab->trigger();
    EXPECT_TRUE(pane->isVisible());
    // Fetched only after the trigger, since the tree does not exist until the pane is first shown.
    Quarne::CTableTreeCtrl* tree = entry.frame->GetTableTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "财务报表");
    EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), "人员报表");
    QTreeWidgetItem* income = tree->topLevelItem(0)->child(1);
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(income->text(0).toStdString(), "[T02]利润表");
    tree->setCurrentItem(income);
    // Setting the current item does not emit itemClicked, which Qt sends for mouse clicks, so the
    // test emits it itself.
    emit tree->itemClicked(income, 0);
    EXPECT_EQ(entry.View().GetTable(), entry.Table("T02"));
    EXPECT_EQ(entry.frame->GetTabControl()->currentIndex(), entry.TabOf("T02"));
    entry.frame->hide();
}

// The window in an MDI area of its own; it leaves the area before the
// area goes, since the test's entry owns it.
struct MdiPlace {
    QMdiArea area;
    QMdiSubWindow* sub = nullptr;
    Quarne::CInputChildFrame* frame;
    explicit MdiPlace(Quarne::CInputChildFrame* window) : frame(window)
    {
        area.resize(900, 600);
        area.show();
        sub = area.addSubWindow(window);
        sub->show();
        area.setActiveSubWindow(sub);
    }
    // addSubWindow puts the window under the subwindow, which the area deletes along with itself.
    // The destructor body runs before the members are destroyed, so the window is detached in time
    // and the entry's pointer remains its only owner.
    ~MdiPlace() { frame->setParent(nullptr); }
};

TEST(InputFrame, TheWindowShowsOnlyWhileInputIsOn)
{
    Entry entry;
    // Declared after the entry and therefore destroyed before it, while the frame still exists.
    MdiPlace place(entry.frame.get());
    ASSERT_TRUE(place.sub->isVisible());
    // OnInputState works as a toggle: mode 1 is input, and leaving it gives 3.
    entry.doc.OnInputState();
    ASSERT_EQ(entry.doc.GetMode(), 3);
    EXPECT_FALSE(place.sub->isVisible()) << "input left";
    entry.doc.OnInputState();
    ASSERT_EQ(entry.doc.GetMode(), 1);
    EXPECT_TRUE(place.sub->isVisible()) << "input on again";
    EXPECT_EQ(place.area.activeSubWindow(), place.sub);

    // Activated outside input, the window hides itself.
    QMdiSubWindow* other = place.area.addSubWindow(new QWidget);
    other->show();
    // The other window has to be active first, so that activating the input window below is a real
    // change. The mode is switched while the input window is in the background.
    place.area.setActiveSubWindow(other);
    entry.doc.SetMode(3);
    place.area.setActiveSubWindow(place.sub);
    EXPECT_FALSE(place.sub->isVisible());
    entry.doc.SetMode(1);
}

TEST(InputFrame, ClosingTheWindowLeavesInputAndLosesNoEdit)
{
    Entry entry;
    entry.Pick("110000");
    CTable* balance = entry.Table("T01");
    ASSERT_EQ(entry.frame->SelectTable(balance), 1);
    entry.Type(balance, 1, 1, "88");
    // Cancel: input stays on, the window and the edit stay.
    entry.sink.Answer(IDCANCEL);
    EXPECT_EQ(entry.frame->OnSysCommandClose(), 0);
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"数据已经修改.需要保存吗?\n"}));
    EXPECT_EQ(entry.doc.GetMode(), 1);
    // Still the text as typed, without decimals: nothing was saved or reloaded.
    EXPECT_EQ(balance->GetCellValue(1, 1), "88");

    // Ctrl+F4 takes the same road; yes saves the unit before input is left.
    entry.sink.Clear();
    entry.sink.Answer(IDYES);
    auto* close = entry.frame->findChild<QAction*>(QStringLiteral("61536"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    close->trigger();
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"数据已经修改.需要保存吗?\n"}));
    EXPECT_EQ(entry.doc.GetMode(), 3);
    // Yes has left input, so it is turned on again before the unit is picked. The stored figure
    // then reads 88.00 where the typed one read 88.
    entry.doc.OnInputState();
    entry.Pick("110000");
    EXPECT_EQ(balance->GetCellValue(1, 1), "88.00") << "saved, read again";
}

TEST(InputFrame, ThePaneThemeOfTheProfileStylesTabsAndPanes)
{
    Entry entry;
    EXPECT_EQ(Quarne::CInputChildFrame::ReadPaneThemeSetting(), 2) << "the default without a profile";
    Quarne::KsTableListDialogBar* bar = entry.frame->GetTableBar();
    // Docking theme 1 and appearance 5 are what setting 2 gives in the cases below, so the window
    // starts with the default applied.
    EXPECT_EQ(entry.frame->GetDockingTheme(), 1);
    EXPECT_EQ(bar->GetTabAppearance(), 5);
    // The order of the cases matters: 7 keeps what the case before it set, so after 2 it expects 1
    // and 5, while after 1 it would have to expect 5 and 3. The repeated 1 shows that a known
    // setting still takes effect after an unknown one.
    const struct {
        int setting, docking, appearance;
    } cases[] = {{1, 5, 3}, {2, 1, 5}, {7, 1, 5} /* no theme: as before */, {1, 5, 3}};
    for (const auto& c : cases) {
        entry.frame->ApplyWindowTheme(c.setting);
        EXPECT_EQ(entry.frame->GetDockingTheme(), c.docking) << c.setting;
        EXPECT_EQ(bar->GetTabAppearance(), c.appearance) << c.setting;
    }
    EXPECT_FALSE(bar->GetTabControl()->documentMode());
    ASSERT_EQ(entry.frame->SelectTable(entry.Table("T01")), 1);
    // The last case left appearance 3; selecting a table moves it to 4 without the theme being
    // applied again.
    EXPECT_EQ(bar->GetTabAppearance(), 4) << "a selected tab's look";
}

}  // namespace
