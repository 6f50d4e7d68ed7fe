// The indicator dialog over the demo task in data entry: the unit data
// guard around it, adding and removing through its buttons, and OK.

#include <QListWidget>

#include <gtest/gtest.h>

#include "client/analysis/results/PageSelectContent.h"
#include "client/analysis/tests/AnalysisTestSupport.h"

namespace {

// Runs the indicator page against the demo task: the first test checks what building the page does
// to the cell values and when it refuses to open, the second drives its button handlers one after
// another. Both build the page directly on the document and call it from code, while a
// RecordingMessageSink collects the message texts and supplies the answers. The steps build on one
// another, so their order matters.
TEST(PageSelectContent, EmptiesTheTablesInsideTheGuardAndBringsTheUnitBack)
{
    AnalysisTest::DemoTask demo;
    CTable* cover = demo.doc.FindTable("FM");
    ASSERT_EQ(cover->GetCellValue(2, 1), "演示集团");
    {
        // The inner block sets the page's lifetime: the value read after it is back only once the
        // page has been destroyed.
        RecordingMessageSink sink;
        Quarne::CPageSelectContent page(&demo.doc);
        ASSERT_TRUE(page.IsAllowed());
        EXPECT_EQ(cover->GetCellValue(2, 1), "") << "the bare design shows";
        EXPECT_TRUE(sink.Texts().empty());
    }
    EXPECT_EQ(cover->GetCellValue(2, 1), "演示集团");
    EXPECT_EQ(demo.doc.GetCurrentUnitKey(), "100009");

    // An unsaved edit: the question first, and cancel opens nothing.
    demo.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
    (void)cover->SetCellValue(2, 1, "改名");
    ASSERT_EQ(cover->GetCellValue(2, 1), "改名");
    cover->SetTableDataModified(true);
    RecordingMessageSink sink;
    // The answer has to be set before the page is built, because the constructor already asks. The
    // later DoModal adds no second question, so one text remains.
    sink.Answer(IDCANCEL);
    Quarne::CPageSelectContent refused(&demo.doc);
    EXPECT_FALSE(refused.IsAllowed());
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    ASSERT_EQ(sink.Texts().size(), 1u) << sink.Texts().back();
    EXPECT_EQ(cover->GetCellValue(2, 1), "改名");
}

TEST(PageSelectContent, ButtonsKeepTheListAndTheTargetsTogether)
{
    AnalysisTest::DemoTask demo;
    RecordingMessageSink sink;
    Quarne::CPageSelectContent page(&demo.doc);
    EXPECT_FALSE(page.OnOK());
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"请选择要查询的指标"}));

    page.ShowTable(1);  // T01
    CTable* balance = demo.doc.FindTable("T01");
    // The bounds are inclusive: columns 1 to 2 by rows 1 to 2 give the four entries expected
    // below.
    balance->m_SelectedRange = CRect(1, 1, 2, 2);
    balance->m_FocusCell = CPoint(1, 1);
    page.OnAdd();
    QListWidget* list = page.GetList();
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentRow(), 0);
    page.OnMove(true);
    EXPECT_EQ(list->currentRow(), 0) << "the first entry stays";
    page.OnMove(false);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->item(1)->text().toStdString(), page.GetTargets().GetTargets()[1].caption);
    page.OnRemove();
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(page.GetTargets().GetTargets().size(), 3u);

    // A double click on a chosen cell removes it; on another adds it.
    balance->m_SelectedRange = CRect(2, 2, 2, 2);
    balance->m_FocusCell = CPoint(2, 2);
    const int before = list->count();
    page.OnDblClkTable();
    // The targets tell which way the double click went: from three entries the list goes to two if
    // the cell is gone from them, otherwise to four.
    EXPECT_EQ(list->count(), page.GetTargets().FindTarget(1, 2, 2) < 0 ? before - 1 : before + 1);
    page.OnRemoveAll();
    EXPECT_EQ(list->count(), 0);
    page.OnAddAll();
    EXPECT_EQ(static_cast<std::size_t>(list->count()), page.GetTargets().GetTargets().size());
    sink.Clear();
    EXPECT_TRUE(page.OnOK());
    EXPECT_TRUE(sink.Texts().empty());
}

}  // namespace
