// 分析 → 快速查询 in the running program: the window opens with its indicator
// file written and menu 513; 关闭 brings data entry back with its menus.

#include <filesystem>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "client/analysis/results/QueryChildFrame.h"
#include "client/analysis/quickquery/QueryNodeTreeBuilder.h"
#include "client/analysis/quickquery/QueryTable.h"
#include "client/analysis/quickquery/QueryTreeViews.h"
#include "client/analysis/quickquery/QuickProperties.h"
#include "client/analysis/quickquery/QuickDesignDoc.h"
#include "client/analysis/quickquery/QuickDesignPaneView.h"
#include "client/analysis/quickquery/QuickQueryChildFrame.h"
#include "client/analysis/results/ResultsTree.h"
#include "platform/ui/FileDialog.h"
#include "report/ui/FoldTreeCtrl.h"
#include "table/Table.h"
#include "client/frame/tests/WindowTestSupport.h"

namespace {

// Builds a design in the quick query window, saves it as a template, closes the window and runs
// the template from the results window, so the row checked at the end has to come through the
// saved file.
TEST(QuickQueryProgram, OpensInDataEntryAndClosesBackToIt)
{
    AnalysisTest::RunningClient client;
    ASSERT_NE(client.frame, nullptr);
    const QString entryMenu = client.frame->menuBar()->objectName();
    ASSERT_TRUE(client.Run(40511));
    QCoreApplication::processEvents();
    QMdiSubWindow* child = client.frame->GetMdiArea()->activeSubWindow();
    ASSERT_NE(child, nullptr);
    auto* quick = dynamic_cast<Quarne::CQuickQueryChildFrame*>(child->widget());
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->windowTitle(), QStringLiteral("快速查询"));
    EXPECT_EQ(client.frame->menuBar()->objectName(), QStringLiteral("513"));
    EXPECT_TRUE(std::filesystem::exists(client.TaskFolder() + "/QuickQuery.config"));

    // A design saved as "快速1" runs from the template pane to the same row.
    std::vector<ITreeNodeBuilder::Node*> nodes;
    quick->GetTreeView()->GetBuilder()->GetAllNodes(nodes);
    // The outer loop runs over the labels, so the items are added in this order whatever the order
    // of the nodes. 单位标识 becomes item 0, whose values are set below, and the first column of the
    // result.
    for (const char* label : {"单位标识", "单位名称", "营业收入", "利润总额"})
        for (ITreeNodeBuilder::Node* node : nodes)
            if (node->properties.GetString("label", "") == label &&
                (std::string(label) != "单位标识" || node->properties.GetInt("nodeType", 0) == 1)) {
                quick->AddNode(node);
                // Only the first match is added. 单位标识 also needs nodeType 1; a node without that
                // property reads as 0 and is passed over.
                break;
            }
    ASSERT_EQ(quick->GetDesignDocument()->GetDesignTable()->GetSecondRowItems().size(), 4u);
    // Three units are named here but the final check expects just 110000, so the condition set
    // next has to survive saving and loading to drop the other two.
    quick->GetDesignDocument()->GetDesignTable()->GetSecondRowItems()[0]->GetValues() = {"110000", "120000", "130000"};
    quick->GetDesignDocument()->SetExtraCondition("t02.b4 > 45");
    {
        // The answer is queued before SaveTemplateAs asks for a path, and the inner block ends the
        // scripted dialog right after.
        RecordingFileDialog dialogs;
        dialogs.Answer(client.TaskFolder() + "/查询/模板/快速1.template");
        ASSERT_TRUE(quick->GetDesignDocument()->SaveTemplateAs());
    }
    ASSERT_TRUE(client.Run(40444));
    QCoreApplication::processEvents();
    ASSERT_TRUE(client.Run(40441));
    Quarne::CQueryChildFrame* results = client.ResultWindow();
    ASSERT_NE(results, nullptr);
    auto* templates = client.PaneWindow<Quarne::CTemplateTreeStandIn>(236);
    ASSERT_NE(templates, nullptr);
    ASSERT_TRUE(templates->RunTemplate(templates->FindFile("快速1", nullptr)));
    CTable* table = results->GetDocument()->GetCurrentTable();
    ASSERT_NE(table, nullptr);
    // The head row and the one unit's row; rows of empty cells aside.
    std::vector<std::string> rows;
    // Row 0 is the head and is skipped. A row counts if either of its first two cells has text, so
    // an id without a name would appear as "110000|" and fail.
    for (int r = 1; r < table->GetRowCount(); ++r)
        if (!table->GetCellValue(r, 0).empty() || !table->GetCellValue(r, 1).empty())
            rows.push_back(table->GetCellValue(r, 0) + "|" + table->GetCellValue(r, 1));
    EXPECT_EQ(rows, (std::vector<std::string>{"110000|第一分公司"}));
    // The same command closed the quick query above; now it closes the results window.
    ASSERT_TRUE(client.Run(40444));
    QCoreApplication::processEvents();
    EXPECT_EQ(client.frame->menuBar()->objectName(), entryMenu);
    for (QMdiSubWindow* window : client.frame->GetMdiArea()->subWindowList())
        EXPECT_EQ(dynamic_cast<Quarne::CQuickQueryChildFrame*>(window->widget()), nullptr);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(client.sink.Texts().empty()) << client.sink.Texts().front();
}

}  // namespace
