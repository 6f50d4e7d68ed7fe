// The unit selection dialog 424 over the demo after the query "<盈利单位>",
// as a person sees it (1024 x 768), and the unit list pane after OK.

#include <filesystem>

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/dialogs/UnitCommands.h"
#include "client/document/tests/UnitBuilderFixture.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "report/ui/NodeTreeCtrl.h"

namespace {

// The demo with the unit list pane; pane messages reach it.
struct SelectionPanes : UnitsTest::DemoDocument {
    // Only pane 216 exists here. Messages to other panes, or sent before the list is set, return
    // 0.
    struct Host : DocTest::RecordingHost {
        CSelUnitListView* list = nullptr;
        long SendPaneMessage(int paneId, unsigned message, unsigned long wParam, long lParam) override
        {
            return paneId == 216 && list ? list->OnPaneMessage(message, wParam, lParam) : 0;
        }
        void SendToAllPanes(unsigned message, unsigned long wParam, long lParam) override
        {
            (void)SendToUnitPanes(message, wParam, lParam);
        }
        long SendToUnitPanes(unsigned message, unsigned long wParam, long lParam) override
        {
            return SendPaneMessage(216, message, wParam, lParam);
        }
    } paneHost;
    std::unique_ptr<CSelUnitListView> list;
    // Static because the lambda given to s_pOpenTask captures nothing and must still reach the
    // document. Only one fixture can therefore be in use at a time.
    inline static CQuorbinDoc* s_pOpen = nullptr;

    SelectionPanes()
    {
        doc.SetHost(&paneHost);
        list = std::make_unique<CSelUnitListView>([this] { return &doc; });
        // The host learns of the list only once it is fully built.
        paneHost.list = list.get();
        list->resize(300, 400);
        s_pOpen = &doc;
        CDlgUnitSel::s_pOpenTask = [] { return s_pOpen; };
        sink.Clear();
    }
    // The hook goes first, so it no longer leads to a document that is about to end. The document
    // gets the base's host back because paneHost is destroyed before it.
    ~SelectionPanes()
    {
        CDlgUnitSel::s_pOpenTask = nullptr;
        list.reset();
        doc.SetHost(&host);
    }
};

// Searches the whole tree, not just one level, and skips items without a node. Gives nullptr when
// no item has the key.
QTreeWidgetItem* ShotItem(QTreeWidget* tree, const char* key)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const auto* node = Report::CNodeTreeCtrl::ItemNode(*it); node && node->code == key)
            return *it;
    return nullptr;
}

}  // namespace

TEST(UnitSelScreenshot, TheQueryTicksThreeUnitsAndThePaneShowsThem)
{
    SelectionPanes s;
    s.list->show();
    std::string count, root, tickedShown;
    QStringList children;
    bool imagesDiffer = false;
    QImage shot;
    // Queued before the command, because OnSelectUnits does not return until the dialog closes.
    // The lambda runs in the dialog's own event loop and leaves its findings in the locals, which
    // are checked afterwards.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->resize(1024, 768);
        auto* combo = w->findChild<QComboBox*>(QStringLiteral("1456"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("<盈利单位>")));
        // The label is read right after the click, so the query has to be finished when click()
        // returns.
        w->findChild<QPushButton*>(QStringLiteral("1457"))->click();
        count = w->findChild<QLabel*>(QStringLiteral("1584"))->text().toStdString();
        w->findChild<QTabBar*>(QStringLiteral("1356"))->setCurrentIndex(1);
        auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("1285"));
        tree->expandAll();
        // Lets the expanded tree be laid out and painted before it is read and grabbed.
        QApplication::processEvents();
        root = tree->topLevelItem(0)->text(0).toStdString();
        for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
            children << tree->topLevelItem(0)->child(i)->text(0);
        // The query finds 110000 but not 130000. The tick is part of the item's icon, so the two
        // icons must differ as pictures.
        QTreeWidgetItem* ticked = ShotItem(tree, "110000");
        QTreeWidgetItem* unticked = ShotItem(tree, "130000");
        if (ticked && unticked)
            imagesDiffer = ticked->icon(0).pixmap(32, 16).toImage() != unticked->icon(0).pixmap(32, 16).toImage();
        shot = w->grab().toImage();
        std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
        (void)shot.save(QString::fromUtf8(ZK_SCREENSHOT_DIR) + "/unit-selection-424.png");
        // OK comes last: it closes the dialog, which must still be open for the grab, and lets the
        // command return.
        w->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    // Command 1156 "选择显示单位(&U)...": the program's open task.
    UnitCommands::OnSelectUnits(s.doc);
    // The three chosen units are the root 100009 and two of its children. The three children
    // counted below are another three, as 130000 is among them.
    EXPECT_EQ(count, "已选择3个单位");
    EXPECT_EQ(root, "演示集团");
    EXPECT_EQ(children.size(), 3);
    EXPECT_TRUE(imagesDiffer);
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    // The choice must reach both the document's set and the rows of the pane.
    EXPECT_EQ(s.doc.GetSelUnits(), (std::set<std::string>{"100009", "110000", "120000"}));
    EXPECT_EQ(s.list->GetList().GetRowCount(), 3);
    EXPECT_TRUE(s.sink.Messages().empty());
}
