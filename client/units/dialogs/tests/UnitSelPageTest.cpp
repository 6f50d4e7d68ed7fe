/*
 * Checks unit selection in its other surroundings: as a wizard page with a scope, over unsaved
 * edits, in the query core with a loader and a progress display, and in the query module's own
 * dialog. The page and core tests call their objects directly, while the dialog tests work the
 * window from a callback registered before DoModal. Queries that run through the recording loader
 * load the units into the document's tables one by one, and the loader's log shows how far each
 * query went.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWizard>

#include <gtest/gtest.h>

#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/dialogs/PageSelUnits.h"
#include "client/document/tests/UnitBuilderFixture.h"
#include "report/ui/DlgUnitSelect.h"
#include "report/ui/LoadTableData.h"
#include "report/ui/UnitSelectCore.h"
#include "table/Table.h"

using DbMaintTest::Click;
using DbMaintTest::Find;
using DbMaintTest::WhenModal;
using Keys = std::set<std::string>;

namespace {

// Scope "二级数据" (index 1) or "全部" (0), as the user picks it.
void ChooseScope(QWidget* page, int index)
{
    // Setting the index from code does not emit activated, so the signal is sent by hand to have
    // the page react as to a user's choice.
    auto* scope = Find<QComboBox>(page, "1004");
    scope->setCurrentIndex(index);
    emit scope->activated(index);
}

// The demo with a third level: 100009 > 120000 > 130000.
struct ThreeLevelDemo {
    UnitsTest::DemoDocument demo;
    bool allUnits = true;
    ThreeLevelDemo()
    {
        (void)demo.Units().SetParentUnit("130000", "120000");
        // Built again after the parent change, so that the tree has 130000 on the third level.
        demo.doc.GetUnitTreeBuilder()->Build();
        CPageSelUnits::s_pAllUnitData = &allUnits;
    }
    // The static pointer refers to a member of this object and must not outlive it.
    ~ThreeLevelDemo() { CPageSelUnits::s_pAllUnitData = nullptr; }
};

// Answers the query's loader from the document's tables, recording the
// units loaded.
struct RecordingLoader : ILoadTableData {
    // A reference, so the document has to outlive the loader.
    CQuorbinDoc& doc;
    std::vector<std::string> loaded;
    int cleared = 0;
    explicit RecordingLoader(CQuorbinDoc& document) : doc(document) {}
    bool OpenDatabase() override { return true; }
    bool CloseDatabase() override { return true; }
    bool LoadAllTableData(const char* unit) override
    {
        loaded.emplace_back(unit);
        // The document stays on the unit loaded last; the loader does not go back to the former
        // one.
        doc.SetCurrentUnitKey(unit);
        return doc.LoadUnitData() != 0;
    }
    bool ClearAllTableData() override
    {
        ++cleared;
        doc.ClearAllTables();
        return true;
    }
};

// Cancels once the given number of units were stepped.
struct CancellingProgress : Report::IUnitQueryProgress {
    // Counts on across runs, since Open does not reset it. Use a new object for each query.
    int steps = 0;
    int cancelAfter;
    explicit CancellingProgress(int after) : cancelAfter(after) {}
    void Open(int) override {}
    void SetPos(int) override {}
    void Step() override { ++steps; }
    bool Cancelled() override { return steps >= cancelAfter; }
    void Close() override {}
};

}  // namespace

// The second level covers the root and its direct children, so narrowing drops 130000. Selecting
// all and inverting then stay within those three units: from 110000 alone, inverting gives 100009
// and 120000. Widening the scope again sets the flag back but does not bring 130000 back by
// itself.
TEST(UnitSelPage, TheSecondLevelScopeDropsTheThirdLevelAndSetsTheFlag)
{
    ThreeLevelDemo s;
    CPageSelUnits page;
    page.m_pDocument = &s.demo.doc;
    page.m_setSelUnits = {"100009", "120000", "130000"};
    QWizard wizard;
    wizard.addPage(&page);
    // Called by hand because the wizard is never shown.
    page.initializePage();
    EXPECT_TRUE(s.allUnits);
    EXPECT_EQ(Find<QLabel>(&page, "1583")->text().toStdString(), "已选择3个单位");
    ChooseScope(&page, 1);
    EXPECT_EQ(page.m_setSelUnits, (Keys{"100009", "120000"}));
    EXPECT_FALSE(s.allUnits);
    Click(&page, "1300");
    EXPECT_EQ(page.m_setSelUnits, (Keys{"100009", "110000", "120000"}));
    Click(&page, "1046");
    page.m_setSelUnits = {"110000"};
    Click(&page, "1570");
    EXPECT_EQ(page.m_setSelUnits, (Keys{"100009", "120000"}));
    ChooseScope(&page, 0);
    EXPECT_TRUE(s.allUnits);
    EXPECT_EQ(page.m_setSelUnits, (Keys{"100009", "120000"}));
    Click(&page, "1300");
    EXPECT_EQ(page.m_setSelUnits.size(), 4u);
    EXPECT_EQ(Find<QLabel>(&page, "1583")->text().toStdString(), "已选择4个单位");
    (void)wizard.removePage(wizard.pageIds().front());
    // The wizard made itself the page's parent, and a parent deletes its children. The page lives
    // on the stack, so it must be taken out and detached before the wizard is destroyed.
    page.setParent(nullptr);
}

// The condition in angle brackets is a name and not a formula. It leads to the loss condition,
// which only 130000 meets.
TEST(UnitSelPage, NamedConditionsAreLookedUpByTheirNames)
{
    ThreeLevelDemo s;
    CPageSelUnits page;
    page.m_pDocument = &s.demo.doc;
    page.initializePage();
    auto* combo = Find<QComboBox>(&page, "1456");
    combo->setCurrentIndex(combo->findText(QStringLiteral("<亏损单位>")));
    Click(&page, "1457");
    EXPECT_EQ(page.m_setSelUnits, (Keys{"130000"}));
    EXPECT_TRUE(s.demo.sink.Messages().empty());
}

TEST(UnitSelQuery, UnsavedEditsAreAskedForAndCancelRunsNothing)
{
    UnitsTest::DemoDocument demo;
    demo.doc.SetCurrentUnitKey("110000");
    (void)demo.doc.LoadUnitData();
    // Marks the table as edited without changing a figure; the flag is enough to make the query
    // ask.
    demo.doc.FindTable("T02")->SetTableDataModified(true);
    // Asked, not saved on its own.
    demo.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
    demo.sink.Clear();
    demo.sink.Answer(IDCANCEL);
    CDlgUnitSel dialog;
    dialog.m_pDocument = &demo.doc;
    dialog.m_pUnitTreeBuilder = demo.doc.GetUnitTreeBuilder();
    dialog.m_setSelUnits = {"130000"};
    WhenModal([&](QWidget* w) {
        auto* combo = Find<QComboBox>(w, "1456");
        combo->setCurrentIndex(combo->findText(QStringLiteral("<盈利单位>")));
        Click(w, "1457");
        Click(w, "1");
    });
    // Cancelling the question stops only the query. The dialog stays open and is closed with OK
    // afterwards.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_setSelUnits, (Keys{"130000"}));
    ASSERT_EQ(demo.sink.Messages().size(), 1u);
    // The mask leaves only the button set, so the icon does not matter here.
    EXPECT_EQ(demo.sink.Messages()[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    // The edits are still there, on the same unit.
    EXPECT_TRUE(demo.doc.FindTable("T02")->GetTableDataModified());
    EXPECT_EQ(demo.doc.GetCurrentUnitKey(), "110000");
}

// The core works on the caller's set itself, so the outcome is read from selection. Cancelled
// after two units, it holds 130000 again, with nothing from the units already tested; the full
// second run replaces it.
TEST(UnitSelQuery, CancelAfterTheSecondUnitRestoresTheFormerSelection)
{
    UnitsTest::DemoDocument demo;
    RecordingLoader loader(demo.doc);
    std::vector<std::string> units;
    demo.Units().GetAllUnits(units);
    Keys selection{"130000"};
    Report::CUnitSelectCore core(selection);
    Report::CLoaderQuerySource source(&loader, units);
    CancellingProgress progress(2);
    EXPECT_EQ(core.RunQuery("T02[B4] > 0", demo.doc.GetTables(), "FM", *demo.doc.GetScriptEngine(), source,
                            &progress),
              Report::CUnitSelectCore::QueryResult::Cancelled);
    EXPECT_EQ(selection, (Keys{"130000"}));
    EXPECT_EQ(loader.loaded.size(), 2u);
    // The limit is far above the demo's four units, so this run is not cancelled.
    CancellingProgress never(1000);
    EXPECT_EQ(core.RunQuery("T02[B4] > 0", demo.doc.GetTables(), "FM", *demo.doc.GetScriptEngine(), source, &never),
              Report::CUnitSelectCore::QueryResult::Done);
    EXPECT_EQ(selection, (Keys{"100009", "110000", "120000"}));
}

TEST(UnitSelectDialog, TheQueryModulesDialogQueriesThroughItsLoader)
{
    UnitsTest::DemoDocument demo;
    RecordingLoader loader(demo.doc);
    Report::CDlgUnitSelect dialog;
    dialog.Init(demo.doc.GetTaskDir(), demo.doc.GetTables(), demo.doc.GetUnitTreeBuilder(),
                demo.doc.GetDictionFactory(), &loader, demo.doc.GetScriptEngine(), demo.doc.GetUnitManager());
    // A key that no unit has; the query's result replaces it.
    dialog.m_setSelUnits = {"999999"};
    std::string count, caption;
    // Both start with the opposite of what is expected, so the checks fail if the callback never
    // runs. The button depends on the tree and is enabled only on that tab.
    bool childEnabledOnList = true, childEnabledOnTree = false;
    WhenModal([&](QWidget* w) {
        caption = w->windowTitle().toStdString();
        childEnabledOnList = Find<QPushButton>(w, "1414")->isEnabled();
        Find<QTabBar>(w, "1356")->setCurrentIndex(1);
        childEnabledOnTree = Find<QPushButton>(w, "1414")->isEnabled();
        auto* combo = Find<QComboBox>(w, "1456");
        combo->setCurrentIndex(combo->findText(QStringLiteral("<盈利单位>")));
        Click(w, "1457");
        count = Find<QLabel>(w, "2012")->text().toStdString();
        Click(w, "1");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, "选择单位");
    EXPECT_FALSE(childEnabledOnList);
    EXPECT_TRUE(childEnabledOnTree);
    EXPECT_EQ(dialog.m_setSelUnits, (Keys{"100009", "110000", "120000"}));
    EXPECT_EQ(count, "已选择3个单位");
    EXPECT_EQ(loader.loaded, (std::vector<std::string>{"100009", "110000", "120000", "130000"}));
    // One clearing for each of the four units loaded, so that no figures carry over from one unit
    // to the next.
    EXPECT_EQ(loader.cleared, 4);
}
