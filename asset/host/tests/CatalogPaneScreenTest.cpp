// 工具 → 设备目录 of the card "设备卡片" at 1024 x 768: the pane on the left
// over the demo's catalogues, a unit narrowing the card to its records, a
// kind and a state doing the same through their templates, a state without
// records giving "0/0", and another catalogue showing all records again.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CatalogTree.h"
#include "asset/common/CommonApp.h"
#include "asset/commonlib/database/ui/NodeTreeCtrl.h"
#include "asset/host/CardMenus.h"
#include "asset/host/CardWindow.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::FindItem;
using AssetHostTest::ScreenApp;

// Opens the equipment card over the demo database, picks nodes in its catalogue pane and reads the
// effect back from the card's position text, "current/count". The first test goes from menu action
// to pane, tree node and card; the second shows a pane on its own, without a card. Counting
// listeners on the stack record the pane's events and are taken off before they are destroyed. A
// recording sink collects the messages of each test and must end up empty.
class CatalogPaneScreenTest : public DemoTest {
protected:
    // The base SetUp sets QUARNE_HOME and makes the database and the password in result, so it has
    // to run before a test body calls Launch().
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
    }


    // Whether some cell of the card shows the text.
    static bool CardShows(CCardWindow& card, const std::string& text)
    {
        CTable* table = card.GetTable();
        // Compares the whole text of a cell, so "SB0001" does not match a cell that merely
        // contains it. Positions without a cell give a null pointer and are passed over.
        for (int row = 0; row < table->GetRowCount(); ++row)
            for (int col = 0; col < table->GetColumnCount(); ++col)
                if (const CCell* cell = table->GetCellPtr(row, col); cell && cell->GetText() == text)
                    return true;
        return false;
    }
};

// Walks the demo's three records through all three catalogues. The position goes 1/3, 1/1 for one
// unit, 1/2 for its parent, 1/3 after the catalogue changes, 1/2 for a kind, 1/1 for a state and
// 0/0 for a state without records.
TEST_F(CatalogPaneScreenTest, ANodeNarrowsTheCardToItsRecords)
{
    // Declared before the app and the card, so it outlives both and still records what they report
    // while closing.
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        CCardWindow card;
        ASSERT_TRUE(card.Open("设备卡片"));
        AssetHost::InstallCardMenus(card);
        card.resize(1024, 768);
        card.move(0, 0);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        EXPECT_EQ(card.GetPosition(), "1/3");

        QAction* show = card.findChild<QAction*>(QStringLiteral("设备目录"));
        ASSERT_NE(show, nullptr);
        EXPECT_TRUE(show->isCheckable());
        // The action is checkable, so each trigger toggles it: this one shows the pane, and the
        // one at the end of the block hides it.
        show->trigger();
        // The pane has no meta-object of its own: found by its name.
        auto* pane = dynamic_cast<CCatalogTree*>(card.findChild<QWidget*>(QStringLiteral("设备目录")));
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isVisible());
        QComboBox* list = pane->GetCatalogList();
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->itemText(0), QStringLiteral("按单位"));
        QTreeWidget* tree = pane->GetTreeCtrl()->GetWindow();
        // A listener added twice hears each change once.
        struct Counting : COMMON::ICatalogListener {
            int items = 0, catalogs = 0;
            void OnItemChanged(IProperties*) override { ++items; }
            void OnCatalogChanged(IProperties*) override { ++catalogs; }
        } counting;
        // The pane gets the address of a local object. It must be removed before this block ends,
        // because counting is destroyed before the card.
        pane->AddCatalogListener(&counting);
        pane->AddCatalogListener(&counting);

        QTreeWidgetItem* office = FindItem(tree, QStringLiteral("设备处"));
        ASSERT_NE(office, nullptr);
        // The tree signals a new current item within this call, so the position is read straight
        // away, without running the event loop.
        tree->setCurrentItem(office);
        EXPECT_EQ(card.GetPosition(), "1/1");
        EXPECT_TRUE(CardShows(card, "SB0001"));
        EXPECT_EQ(counting.items, 1);
        QApplication::processEvents();
        const QImage shot = card.grab().toImage();
        ASSERT_EQ(shot.size(), QSize(1024, 768));
        // Both corners are mapped into the card's coordinates first, since the x of a widget by
        // itself is relative to its own parent.
        EXPECT_LT(pane->mapTo(&card, QPoint(0, 0)).x(), card.GetGrid()->GetWindow()->mapTo(&card, QPoint(0, 0)).x())
            << "the pane stands left of the grid";

        // A unit with units below it takes their records too.
        QTreeWidgetItem* hospital = FindItem(tree, QStringLiteral("总院"));
        ASSERT_NE(hospital, nullptr);
        tree->setCurrentItem(hospital);
        EXPECT_EQ(card.GetPosition(), "1/2");

        // Remembered because the next line refills the tree. A node event sent while that happens
        // would raise the count and narrow the card by a node nobody picked.
        const int items = counting.items;
        list->setCurrentIndex(1);
        EXPECT_EQ(card.GetPosition(), "1/3") << "another catalogue shows all records";
        EXPECT_EQ(counting.catalogs, 1);
        EXPECT_EQ(counting.items, items) << "rebuilding the tree sends no node event";
        QTreeWidgetItem* general = FindItem(tree, QStringLiteral("[01]通用设备"));
        ASSERT_NE(general, nullptr);
        tree->setCurrentItem(general);
        EXPECT_EQ(card.GetPosition(), "1/2") << "a kind takes its subkinds";

        list->setCurrentIndex(2);
        QTreeWidgetItem* idle = FindItem(tree, QStringLiteral("[2]闲置"));
        ASSERT_NE(idle, nullptr);
        tree->setCurrentItem(idle);
        EXPECT_EQ(card.GetPosition(), "1/1");
        EXPECT_TRUE(CardShows(card, "SB0003"));
        QTreeWidgetItem* broken = FindItem(tree, QStringLiteral("[3]待修"));
        ASSERT_NE(broken, nullptr);
        tree->setCurrentItem(broken);
        // With no records the position starts at 0, not 1, and the button for the next record is
        // disabled.
        EXPECT_EQ(card.GetPosition(), "0/0");
        auto* next = card.findChild<QPushButton*>(QStringLiteral("下一条"));
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(next->isEnabled());

        pane->RemoveCatalogListener(&counting);
        show->trigger();
        EXPECT_FALSE(pane->isVisible());
    }
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{});
}

// Shows that the first catalogue is announced when the pane is shown, not when it is constructed,
// so an owner that adds its listener in between misses nothing.
TEST_F(CatalogPaneScreenTest, TheFirstCatalogueReachesTheListenersAddedBeforeItShows)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        struct Counting : COMMON::ICatalogListener {
            // -1 is both the start value and the fallback given to GetInt, so reading 0 later
            // proves that the settings really carried an index.
            int catalogs = 0, index = -1;
            void OnItemChanged(IProperties*) override {}
            void OnCatalogChanged(IProperties* settings) override
            {
                ++catalogs;
                index = settings->GetInt("index", -1);
            }
        } counting;
        CCatalogTree pane;
        pane.AddCatalogListener(&counting);
        EXPECT_EQ(counting.catalogs, 0);
        pane.resize(240, 600);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        EXPECT_EQ(counting.catalogs, 1) << "the owner hears the first catalogue";
        EXPECT_EQ(counting.index, 0);
        EXPECT_GT(pane.GetTreeCtrl()->GetWindow()->topLevelItemCount(), 0);
        // Hiding and showing again must leave the count at 1; the announcement belongs to the
        // first show only.
        pane.hide();
        pane.show();
        EXPECT_EQ(counting.catalogs, 1) << "showing again changes no catalogue";
        pane.RemoveCatalogListener(&counting);
    }
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{});
    app.ExitInstance();
}

}  // namespace
