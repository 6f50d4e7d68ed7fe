// The quick-query window over the demo task: the indicator file made on
// first use, nodes added by double click and by drops at positions computed
// from the design table, values chosen for a dimension, the extra
// condition, saving as a template, a rename in the property grid, and one
// screenshot.

#include <filesystem>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QImage>
#include <QMimeData>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/analysis/quickquery/QueryNodeTreeBuilder.h"
#include "client/analysis/quickquery/QueryTable.h"
#include "client/analysis/quickquery/QueryTreeViews.h"
#include "client/analysis/quickquery/QuickDesignDoc.h"
#include "client/analysis/quickquery/QuickDesignPaneView.h"
#include "client/analysis/quickquery/QuickOleDragDrop.h"
#include "client/analysis/quickquery/QuickProperties.h"
#include "client/analysis/quickquery/QuickQueryChildFrame.h"
#include "client/analysis/quickquery/ScalarPropertyGridWnd.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "client/units/dialogs/DlgScalarSel.h"
#include "platform/gdi/Dc.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/FileDialog.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/grid/TableEditWnd.h"

namespace {

using AnalysisTest::RowTexts;
using Node = ITreeNodeBuilder::Node;
using Strings = std::vector<std::string>;

std::set<std::string>* g_answer = nullptr;

int AnswerScalarSel(CDlgScalarSel& dialog)
{
    if (g_answer == nullptr)
        return IDCANCEL;
    dialog.m_setSelected = *g_answer;
    return IDOK;
}

struct QuickWindow : ::testing::Test {
    AnalysisTest::DemoTask demo;
    RecordingMessageSink sink;
    std::unique_ptr<Quarne::CQuickQueryChildFrame> frame;

    void SetUp() override
    {
        frame.reset(Quarne::CQuickQueryChildFrame::Create(&demo.doc));
        ASSERT_NE(frame, nullptr);
        frame->resize(1024, 768);
        frame->show();
        CDlgScalarSel::s_pRunner = AnswerScalarSel;
    }
    void TearDown() override
    {
        CDlgScalarSel::s_pRunner = nullptr;
        g_answer = nullptr;
    }
    Quarne::CQueryTable* Design() const { return frame->GetDesignDocument()->GetDesignTable(); }
    // The node of the label under a catalog whose label begins with `under`.
    Node* Find(const char* label, int nodeType, const char* under = nullptr)
    {
        std::vector<Node*> nodes;
        frame->GetTreeView()->GetBuilder()->GetAllNodes(nodes);
        for (Node* node : nodes) {
            if (node->properties.GetString("label", "") != label || node->properties.GetInt("nodeType", -1) != nodeType)
                continue;
            Node* parent = frame->GetTreeView()->GetBuilder()->GetNode(node->parentCode.c_str());
            if (under == nullptr || (parent && parent->properties.GetString("label", "").rfind(under, 0) == 0))
                return node;
        }
        std::string known;
        for (Node* node : nodes)
            known += " " + node->properties.GetString("label", "") + "/" + node->properties.GetString("nodeType", "");
        ADD_FAILURE() << label << " not among" << known;
        return nullptr;
    }
    Strings Labels(bool output) const
    {
        Strings labels;
        for (const Quarne::QuickProperties* item : Design()->GetRowItems(output))
            labels.push_back(item->GetString("label", ""));
        return labels;
    }
    // The result's first columns, of texts, are as wide as their texts
    // measure now, whatever earlier runs measured; numbers get 460.
    void ExpectFittedColumns(int texts) const
    {
        CTable* table = frame->GetDocument()->GetCurrentTable();
        ASSERT_NE(table, nullptr);
        CImageDC dc(1, 1);
        for (int j = 0; j < table->GetColumnCount(); ++j)
            EXPECT_EQ(table->GetColWidth(j, 0), j < texts ? table->GetFitWidth(j, &dc) : 460) << "column " << j;
    }
    // An unsaved edit of the current unit (T01, 999) and Cancel as the
    // answer: the next unit data guard refuses. The edited table.
    CTable* EditAndCancelTheGuard()
    {
        CTable* balance = demo.doc.FindTable("T01");
        demo.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
        if (balance == nullptr || balance->SetCellValue(1, 2, "999") != 1)
            return nullptr;
        balance->SetTableDataModified(true);
        demo.doc.SetModifiedFlag(true);
        sink.Answer(IDCANCEL);
        return balance;
    }
    Strings Result() const
    {
        CTable* table = frame->GetDocument()->GetCurrentTable();
        return table != nullptr ? RowTexts(*table, 1) : Strings{};
    }
    // The device point of a design cell's centre.
    CPoint At(int row, int col) const
    {
        CTableEditWnd* grid = frame->GetDesignPane()->GetEditWnd();
        const CRect box = Design()->GetRectOnCells(CRect(col, row, col, row));
        return grid->PtToScreen(CPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    }
    std::unique_ptr<QMimeData> DragOf(const Properties& node) const
    {
        auto data = std::make_unique<QMimeData>();
        data->setText(QString::fromStdString(Quarne::QueryNodePayload(node)));
        return data;
    }
};

TEST_F(QuickWindow, TheFirstOpenWritesTheIndicatorFileAndTheFilterRowHoldsTheDimensions)
{
    const std::string file = demo.Folder() + "/QuickQuery.config";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::list<Node*> roots;
    frame->GetTreeView()->GetBuilder()->GetRootNodes(roots);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots.front()->name, "维度");
    EXPECT_EQ(roots.back()->name, "指标");
    EXPECT_EQ(Labels(false), (Strings{"单位标识", "性别"}));
    EXPECT_TRUE(frame->GetPane(281)->isHidden());
    // A second window reads the file, whatever the tables say now.
    ZkTest::WriteFile(file, ZkTest::ReadFile(file));
    std::unique_ptr<Quarne::CQuickQueryChildFrame> again(Quarne::CQuickQueryChildFrame::Create(&demo.doc));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetDesignDocument()->GetDesignTable()->GetFirstRowItems().size(), 2u);
    EXPECT_TRUE(sink.Texts().empty());
}

// 40522 builds the tree again from the tables: every node of it, those of
// the float sub-catalogs too, is found by its code; a file that cannot keep
// it says so.
TEST_F(QuickWindow, ARebuiltTreeFindsEveryNodeByItsCodeAndAFailedSaveSaysSo)
{
    const std::string file = demo.Folder() + "/QuickQuery.config";
    // Built over a unit with staff rows, the float fields are there once.
    demo.doc.SetCurrentUnitKey("110000");
    demo.doc.ClearAllTables();
    ASSERT_EQ(demo.doc.LoadUnitData(), 1);
    ASSERT_TRUE(frame->OnCommand(40522));
    ITreeNodeBuilder* builder = frame->GetTreeView()->GetBuilder();
    std::vector<Node*> all;
    builder->GetAllNodes(all);
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const Node* n) { return n->properties.GetString("label", "") == "姓名"; }),
              1);
    std::list<Node*> pending;
    builder->GetRootNodes(pending);
    int walked = 0;
    while (!pending.empty()) {
        Node* node = pending.front();
        pending.pop_front();
        ++walked;
        EXPECT_EQ(builder->GetNode(node->code.c_str()), node) << node->name;
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    EXPECT_GT(walked, 20);
    EXPECT_EQ(Find("月工资", 0, "浮动指标")->properties.GetString("tableid", ""), "T03");
    EXPECT_TRUE(sink.Texts().empty());

    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    ASSERT_TRUE(frame->OnCommand(40522));
    EXPECT_EQ(sink.Texts(), (Strings{"保存文件" + file + "失败!"}));
}

TEST_F(QuickWindow, DoubleClickedNodesRunAtOnceAndChosenUnitsAndTheConditionNarrowIt)
{
    frame->AddNode(Find("单位标识", 1));
    frame->AddNode(Find("单位名称", 0, "封面"));
    frame->AddNode(Find("营业收入", 0, "利润表"));
    frame->AddNode(Find("利润总额", 0, "利润表"));
    EXPECT_EQ(Labels(false), (Strings{"性别"}));
    EXPECT_EQ(Result(), (Strings{"100009|演示集团|600|60", "110000|第一分公司|200|50", "120000|第二分公司|300|40",
                                 "130000|第三分公司|100|-30"}));
    ExpectFittedColumns(2);
    frame->AddNode(Find("营业收入", 0, "利润表"));
    EXPECT_EQ(Labels(true), (Strings{"单位标识", "单位名称", "利润总额", "营业收入"})) << "moved, not added";

    // The arrow of 单位标识: three of the four units.
    std::set<std::string> three{"110000", "120000", "130000"};
    g_answer = &three;
    frame->GetDesignPane()->ChooseValues(1, 0, false);
    EXPECT_EQ(Result().size(), 3u);
    CTable templateTable(new ZelkorTable::StyleManager(), "A", "A");
    CTaskScript script;
    ASSERT_EQ(frame->GetDesignDocument()->PrepareQuery(&templateTable, &script, nullptr, nullptr), 1);
    EXPECT_EQ(script.getAuditScript("Quick").rfind("(!(/", 0), 0u);

    frame->GetDesignDocument()->SetExtraCondition("t02.b4 > 45");
    frame->GetDesignDocument()->NotifyDesignChanged();
    EXPECT_EQ(Result(), (Strings{"110000|第一分公司|50|200"}));
    ExpectFittedColumns(2);

    // 保存 as "快速1": an ordinary template of one table and its condition.
    RecordingFileDialog dialogs;
    dialogs.Answer(demo.Template("快速1"));
    ASSERT_TRUE(frame->GetDesignDocument()->SaveTemplateAs());
    Quarne::CDesignQueryDoc saved;
    std::string error;
    ASSERT_TRUE(saved.ReadTemplate(demo.Template("快速1"), error)) << error;
    ASSERT_EQ(saved.GetTableCount(), 1);
    EXPECT_EQ(saved.GetTable(0)->GetTableID(), "Quick");
    EXPECT_EQ(saved.GetTable(0)->GetTableName(), "快速查询");
    EXPECT_NE(saved.GetScript()->getAuditScript("Quick").find("&&(t02.b4 > 45)"), std::string::npos);
    EXPECT_NE(saved.GetScript()->getCommonScript().find("loadDict(\"性别\")"), std::string::npos);
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}

// The result view shows each run's own tables, fitted, and a run that the
// unit data guard refuses leaves it on the tables it shows.
TEST_F(QuickWindow, TheResultViewShowsEachRunsFittedTables)
{
    Quarne::CQuickResultView* view = frame->GetResultView();
    auto expectShown = [&](const char* when) {
        CTable* table = frame->GetDocument()->GetCurrentTable();
        ASSERT_NE(table, nullptr) << when;
        EXPECT_EQ(view->GetTable(), table) << when;
        EXPECT_EQ(view->GetEditWnd()->GetTable(), table) << when;
        ExpectFittedColumns(2);
        (void)frame->grab();
    };
    frame->AddNode(Find("单位标识", 1));
    frame->AddNode(Find("单位名称", 0, "封面"));
    expectShown("two columns");
    const CTable* first = frame->GetDocument()->GetCurrentTable();
    frame->AddNode(Find("营业收入", 0, "利润表"));
    EXPECT_NE(frame->GetDocument()->GetCurrentTable(), first);
    expectShown("three columns");

    CTable* shown = frame->GetDocument()->GetCurrentTable();
    CTable* balance = EditAndCancelTheGuard();
    ASSERT_NE(balance, nullptr);
    frame->GetDesignDocument()->NotifyDesignChanged();
    EXPECT_EQ(frame->GetDocument()->GetCurrentTable(), shown);
    expectShown("a refused run");
}

TEST_F(QuickWindow, DropsFromTheTreeAndInsideTheTable)
{
    frame->AddNode(Find("单位标识", 1));
    frame->AddNode(Find("营业收入", 0, "利润表"));
    Quarne::CQuickOleDragDrop* handler = frame->GetDesignPane()->GetDragDrop();
    ASSERT_NE(handler, nullptr);
    auto profit = DragOf(Find("利润总额", 0, "利润表")->properties);
    // Outside the output row nothing is taken; on it the indicator is inserted.
    EXPECT_EQ(handler->OnDragEnter(profit.get(), 0, At(0, 0)), DROPEFFECT_NONE);
    EXPECT_EQ(handler->OnDragOver(profit.get(), 0, At(1, 1)), DROPEFFECT_MOVE);
    EXPECT_TRUE(handler->OnDrop(profit.get(), DROPEFFECT_MOVE, At(1, 1)));
    EXPECT_EQ(Labels(true), (Strings{"单位标识", "利润总额", "营业收入"}));
    // The same again reorders rather than adds.
    EXPECT_TRUE(handler->OnDrop(profit.get(), DROPEFFECT_MOVE, At(1, 0)));
    EXPECT_EQ(Labels(true), (Strings{"利润总额", "单位标识", "营业收入"}));

    // Text that is no node, a dimension neither row holds, and a drop off
    // the cells change nothing.
    QMimeData plain;
    plain.setText(QStringLiteral("hello\nlabel=x"));
    Properties stranger;
    stranger.SetString("label", "外来");
    stranger.SetInt("nodeType", 1);
    stranger.SetString("expression", "T09.X");
    auto foreign = DragOf(stranger);
    const CPoint below(At(1, 0).x, At(1, 0).y + 400);
    const Strings before = Labels(true);
    EXPECT_EQ(handler->OnDragEnter(&plain, 0, At(1, 0)), DROPEFFECT_NONE);
    EXPECT_FALSE(handler->OnDrop(&plain, DROPEFFECT_MOVE, At(1, 0)));
    EXPECT_FALSE(handler->OnDrop(foreign.get(), DROPEFFECT_MOVE, At(1, 0)));
    EXPECT_FALSE(handler->OnDrop(profit.get(), DROPEFFECT_MOVE, below));
    EXPECT_EQ(Labels(true), before);

    // 营业收入 dragged out of the output row onto the filter row goes; undo
    // brings it back.
    handler->SetDragRunner([&] { (void)handler->OnDragOver(DragOf(*Design()->GetSecondRowItems()[2]).get(), 0, At(0, 0)); });
    EXPECT_EQ(handler->OnBeginDrag(1, 2, 0, 0), 1);
    EXPECT_EQ(Labels(true), (Strings{"利润总额", "单位标识"}));
    Design()->Undo();
    EXPECT_EQ(Labels(true), (Strings{"利润总额", "单位标识", "营业收入"}));
    // A dimension released off the output row goes back to the filter row.
    handler->SetDragRunner([&] { (void)handler->OnDragOver(DragOf(*Design()->GetSecondRowItems()[1]).get(), 0, below); });
    EXPECT_EQ(handler->OnBeginDrag(1, 1, 0, 0), 1);
    EXPECT_EQ(Labels(true), (Strings{"利润总额", "营业收入"}));
    EXPECT_EQ(Labels(false), (Strings{"单位标识", "性别"}));
    // Escape during the drag: nothing changes.
    handler->SetDragRunner([&] {
        (void)handler->OnDragOver(DragOf(*Design()->GetSecondRowItems()[0]).get(), 0, below);
        handler->CancelDrag();
    });
    EXPECT_EQ(handler->OnBeginDrag(1, 0, 0, 0), 1);
    EXPECT_EQ(Labels(true), (Strings{"利润总额", "营业收入"}));
    EXPECT_FALSE(handler->IsInternalDrag());
}

TEST_F(QuickWindow, FloatIndicatorsOfAnotherAreaAreAskedAboutAndTotalsGiveOneRowPerValue)
{
    frame->AddNode(Find("性别", 1));
    frame->AddNode(Find("月工资", 0));
    EXPECT_EQ(frame->GetDesignDocument()->GetProperties()->GetString("report.floattables", ""), "T03");
    EXPECT_EQ(Result(), (Strings{"男|5000", "女|4800"}));
    // A float indicator of another area: No keeps it out.
    Properties other = Find("月工资", 0)->properties;
    other.SetInt("floatrow", 99);
    sink.Answer(IDNO);
    EXPECT_FALSE(Quarne::CQuickOleDragDrop::CheckFloat(other, Design()->GetSecondRowItems()));
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts().front().rfind("警告: 系统检测到您所要查询的浮动指标不在同一浮动区域", 0), 0u);
    EXPECT_TRUE(Quarne::CQuickOleDragDrop::CheckFloat(Find("月工资", 0)->properties, Design()->GetSecondRowItems()));
}

TEST_F(QuickWindow, MenuCommandsOnEmptyCellsAndARenameWrittenAtOnce)
{
    frame->AddNode(Find("营业收入", 0, "利润表"));
    Quarne::CQuickDesignPaneView* pane = frame->GetDesignPane();
    // Past the last item of the output row: 删除 and 选择 do nothing.
    Design()->m_FocusCell = CPoint(1, 1);
    pane->OnDeleteItem();
    pane->OnSelectValues();
    EXPECT_EQ(Labels(true), (Strings{"营业收入"}));
    std::unique_ptr<QMenu> menu = pane->CreateContextMenu(At(1, 0));
    ASSERT_NE(menu, nullptr);
    const auto enabled = [&menu](const char* id) { return menu->findChild<QAction*>(id)->isEnabled(); };
    EXPECT_TRUE(enabled("40521"));
    EXPECT_FALSE(enabled("40520"));
    EXPECT_TRUE(enabled("40485"));
    Design()->m_FocusCell = CPoint(0, 1);
    pane->OnDeleteItem();
    EXPECT_TRUE(Labels(true).empty());
    EXPECT_FALSE(pane->CreateContextMenu(At(0, 0))->findChild<QAction*>("40485")->isEnabled());

    // The rename lands in the file and the tree at once.
    Node* income = Find("营业收入", 0, "利润表");
    frame->ShowNodeProperties(income);
    EXPECT_FALSE(frame->GetPane(281)->isHidden());
    frame->GetPropertyGrid()->GetGrid()->FindItem(285)->ChangeByUser(QStringLiteral("收入"));
    EXPECT_EQ(income->name, "收入");
    Quarne::CQueryNodeTreeBuilder reread;
    ASSERT_TRUE(reread.Load(demo.Folder() + "/QuickQuery.config"));
    std::vector<Node*> nodes;
    reread.GetAllNodes(nodes);
    EXPECT_EQ(std::count_if(nodes.begin(), nodes.end(),
                            [](const Node* n) { return n->properties.GetString("label", "") == "收入"; }),
              1);
    // A file that cannot be written says so; the edit stays in memory.
    std::filesystem::remove(demo.Folder() + "/QuickQuery.config");
    std::filesystem::create_directory(demo.Folder() + "/QuickQuery.config");
    frame->GetPropertyGrid()->GetGrid()->FindItem(285)->ChangeByUser(QStringLiteral("收入2"));
    EXPECT_EQ(income->name, "收入2");
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts().front(), "保存文件" + demo.Folder() + "/QuickQuery.config失败!");
}

TEST_F(QuickWindow, DistinctValuesReadEveryUnitInsideTheUnitDataGuard)
{
    const std::string names = Find("单位名称", 0, "封面")->properties.GetString("expression", "");
    std::set<std::string> values;
    ASSERT_TRUE(frame->GetDesignPane()->CollectDistinctValues(names, values));
    EXPECT_EQ(values, (std::set<std::string>{"演示集团", "第一分公司", "第二分公司", "第三分公司"}));
    EXPECT_EQ(demo.doc.FindTable("FM")->GetCellValue(2, 1), "演示集团") << "the current unit is back";
    // A float table's field takes its values from the table's rows.
    const Node* staff = Find("姓名", 0, "浮动指标");
    ASSERT_TRUE(staff->properties.GetBool("isfloat", false));
    values.clear();
    ASSERT_TRUE(frame->GetDesignPane()->CollectDistinctValues(staff->properties.GetString("expression", ""), values,
                                                              staff->properties.GetString("tableid", "")));
    EXPECT_TRUE(values.count("职工甲") && values.count("职工乙")) << values.size();

    // An unsaved edit and Cancel: nothing is read and the edit stays.
    CTable* balance = EditAndCancelTheGuard();
    ASSERT_NE(balance, nullptr);
    values.clear();
    EXPECT_FALSE(frame->GetDesignPane()->CollectDistinctValues(names, values));
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(balance->GetCellValue(1, 2), "999");
    // A dictionary that does not exist is named.
    sink.Clear();
    auto* coded = new Quarne::QuickProperties("代码", 1);
    coded->SetString("expression", "T01.X");
    coded->SetString("dictname", "无此字典");
    Design()->GetFirstRowItems().push_back(coded);
    frame->GetDesignPane()->ChooseValues(0, 2, false);
    EXPECT_EQ(sink.Texts(), (Strings{"指定的代码字典\"无此字典\"不存在!"}));
}

TEST_F(QuickWindow, Screenshot)
{
    frame->AddNode(Find("单位标识", 1));
    frame->AddNode(Find("单位名称", 0, "封面"));
    frame->AddNode(Find("营业收入", 0, "利润表"));
    frame->AddNode(Find("利润总额", 0, "利润表"));
    std::set<std::string> three{"110000", "120000", "130000"};
    g_answer = &three;
    frame->GetDesignPane()->ChooseValues(1, 0, false);
    QCoreApplication::processEvents();
    const QImage shot = frame->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
    (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/quick-query.png"));
    // The blue line under the filter row.
    QWidget* grid = frame->GetDesignPane()->findChild<QWidget*>(QStringLiteral("318"));
    ASSERT_NE(grid, nullptr);
    const CPoint under = frame->GetDesignPane()->GetEditWnd()->PtToScreen(
        CPoint(10, Design()->GetRectOnCells(CRect(0, 0, 0, 0)).bottom));
    const QPoint at = grid->mapTo(frame.get(), QPoint(under.x, under.y));
    EXPECT_EQ(shot.pixelColor(at), QColor(0, 0, 255));
    EXPECT_EQ(Result(), (Strings{"110000|第一分公司|200|50", "120000|第二分公司|300|40", "130000|第三分公司|100|-30"}));
    QTreeWidget* tree = frame->GetTreeView()->GetTree()->GetSafeHwnd();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "维度");
}

}  // namespace
