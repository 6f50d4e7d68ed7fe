/*
 * Builds the quick query window and carries a query from the design pane to the result view. The
 * frame arranges the result view, design pane, node tree and property grid in an inner main window
 * and joins them with handlers: a chosen tree node goes to the design pane, whose request reaches
 * CQuickResultView::OnQuickQuery, and grid edits save the tree. During a run the view holds back
 * table updates until the column widths are set, then shows the tables once.
 */
#include "client/analysis/quickquery/QuickQueryChildFrame.h"

#include <algorithm>
#include <filesystem>

#include <QDockWidget>
#include <QMainWindow>
#include <QVBoxLayout>

#include "client/analysis/quickquery/QueryNodeTreeBuilder.h"
#include "client/analysis/quickquery/QueryTreeViews.h"
#include "client/analysis/quickquery/QuickDesignDoc.h"
#include "client/analysis/quickquery/QuickDesignPaneView.h"
#include "client/analysis/quickquery/QuickQueryRequest.h"
#include "client/analysis/quickquery/ScalarPropertyGridWnd.h"
#include "client/document/QuorbinDoc.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/TextWidthMemo.h"
#include "table/grid/ColumnFit.h"
#include "table/grid/TableEditWnd.h"

namespace Quarne {

void CQuickResultView::OnQuickQuery(QuickQueryRequest& request)
{
    auto* document = dynamic_cast<CQueryResultDoc*>(GetDocument());
    // No template (an empty output row): the result stays as it is.
    if (document == nullptr || request.templates.empty())
        return;
    // The old tables are let go of as they go (hint 1); the new ones are
    // bound below, after their widths are set.
    m_bRunning = true;
    // A table update that arrives during the run sets this flag, and the guard below replays it.
    // Being a destructor, the guard also acts on the early return when the query fails.
    m_bTablesPending = false;
    struct Done {
        CQuickResultView* view;
        ~Done()
        {
            // Lowered before the replay. The replay calls the base class directly, so it is not
            // held back again.
            view->m_bRunning = false;
            if (view->m_bTablesPending) {
                view->m_bTablesPending = false;
                view->CQueryView::OnUpdate(nullptr, CQueryDoc::HINT_TABLES,
                                        view->m_bColumnsWidened ? ColumnsWidened() : nullptr);
            }
        }
    } done{this};
    // Stays false until the widths are done, so after a failed run the replay passes no hint
    // object and does not claim widened columns.
    m_bColumnsWidened = false;
    if (document->RunQuery(request.templates, &request.script, &request.properties, nullptr) != 1)
        return;
    for (CTable* table : document->GetTables()) {
        for (int j = 0; j < std::min(request.dimensionColumns, table->GetColumnCount()); ++j)
            if (!table->IsEmptyCol(j))
                table->SetEmptyCol(j);
        const int columns = std::min<int>(table->GetColumnCount(), static_cast<int>(request.columnTypes.size()));
        // The columns not fitted to their texts here: widened below where
        // the texts need it, as every result's are.
        std::vector<int> unfitted;
        for (int j = 0; j < table->GetColumnCount(); ++j) {
            // A column is fitted when its type is given and is not 1, and a device context is
            // there. With types {0, 1} and three columns, column 0 is fitted, column 1 gets 460,
            // and column 2 keeps its width; the last two are listed as unfitted.
            const bool fitted = j < columns && request.columnTypes[static_cast<std::size_t>(j)] != 1 && request.dc;
            if (!fitted)
                unfitted.push_back(j);
            if (j < columns)
                table->SetColWidth(j, !fitted                     ? 460
                                      : request.widths != nullptr ? table->GetFitWidth(j, request.dc, *request.widths)
                                                                  : table->GetFitWidth(j, request.dc));
        }
        table->CreateRefTable();
        if (GetEditWnd() != nullptr && !IsEmptyTable(table))
            WidenNarrowColumns(*table, *GetEditWnd(), FitWidths(), &unfitted);
    }
    m_bColumnsWidened = true;
    // The view shows the fitted tables when `done` goes, even when the
    // run installed none.
    m_bTablesPending = true;
}

void CQuickResultView::OnUpdate(CDocView* sender, long hint, void* hintObject)
{
    // Only the table hint is held back during a run; other hints reach the base class at once.
    if (m_bRunning && hint == CQueryDoc::HINT_TABLES) {
        m_bTablesPending = true;
        return;
    }
    CQueryView::OnUpdate(sender, hint, hintObject);
}

CQuickQueryChildFrame* CQuickQueryChildFrame::Create(CQuorbinDoc* task, QWidget* parent)
{
    if (task == nullptr)
        return nullptr;
    const std::string path = task->GetTaskDir() + "/QuickQuery.config";
    std::error_code ec;
    // An existing file is kept as it is, so the tree is built from the task's tables only the
    // first time. With the error code overload a failed check does not throw but counts as a
    // missing file.
    if (!std::filesystem::exists(path, ec)) {
        CQueryNodeTreeBuilder builder;
        builder.BuildFromTables(task->GetTables(), 1);
        if (!builder.Save(path)) {
            MessageBox("生成指标文件\"QuickQuery.config\"失败, 不能进入查询状态!", "", MB_ICONSTOP);
            return nullptr;
        }
    }
    return new CQuickQueryChildFrame(task, parent);
}

CQuickQueryChildFrame::CQuickQueryChildFrame(CQuorbinDoc* task, QWidget* parent)
    : CChildFrame(parent), m_pDocument(std::make_unique<CQuickResultDoc>(task)),
      m_pDesignDoc(std::make_unique<CQuickDesignDoc>(task)), m_pInner(new QMainWindow(this)),
      m_pResultView(new CQuickResultView(m_pDocument.get(), m_pInner)),
      m_pDesignPane(new CQuickDesignPaneView(m_pDesignDoc.get())), m_pTreeView(new CQuickQueryTreeView(task)),
      m_pGrid(new ScalarPropertyGridWnd())
{
    setObjectName(QStringLiteral("513"));
    setWindowTitle(QStringLiteral("快速查询"));
    m_pInner->setObjectName(QStringLiteral("513.frame"));
    // A QMainWindow is a top-level window by default even with a parent; this flag makes it an
    // embedded child of the frame.
    m_pInner->setWindowFlags(Qt::Widget);
    m_pInner->setCentralWidget(m_pResultView);
    GetLayout()->addWidget(m_pInner);
    SetActiveView(m_pResultView);

    (void)AddPane(282, QStringLiteral("设计面板"), m_pDesignPane, Qt::TopDockWidgetArea);
    (void)AddPane(280, QStringLiteral("指标集合"), m_pTreeView, Qt::LeftDockWidgetArea);
    if (!m_pGrid->Create()) {
        // Without a grid the frame still works: pane 281 is added empty and hidden, and
        // ShowNodeProperties returns before it could show it.
        delete m_pGrid;
        m_pGrid = nullptr;
    }
    (void)AddPane(281, QString(), m_pGrid, Qt::LeftDockWidgetArea)->hide();
    m_pInner->resizeDocks({GetPane(282)}, {110}, Qt::Vertical);
    m_pInner->resizeDocks({GetPane(280)}, {200}, Qt::Horizontal);

    m_pResultView->OnInitialUpdate();
    m_pTreeView->OnInitialUpdate();
    m_pDesignPane->OnInitialUpdate();
    // The handlers are connected after the initial updates, so they receive nothing raised during
    // those.
    m_pDesignPane->SetRequestHandler([this](QuickQueryRequest& request) { m_pResultView->OnQuickQuery(request); });
    m_pTreeView->GetTree()->SetNodeHandler([this](ITreeNodeBuilder::Node* node) { AddNode(node); });
    m_pTreeView->SetSelectionHandler([this](ITreeNodeBuilder::Node* node) { ShowNodeProperties(node); });
    if (m_pGrid)
        m_pGrid->SetChangeHandler([this] { SaveNodeTree(); });

    AddCommand(40522, [this] { m_pTreeView->OnRebuild(); });
    // The design document is not the one GetDocumentTarget returns, so its commands are forwarded
    // here. The id is captured by value because each handler outlives the loop variable.
    for (unsigned id : {40485u, 40517u, 40519u}) {
        m_designCommands.AddCommand(id, [this, id] { (void)m_pDesignDoc->OnCommand(id); });
        m_designCommands.AddUpdate(id, [this](CommandState& state) { (void)m_pDesignDoc->OnUpdateCommand(state); });
    }
}

CQuickQueryChildFrame::~CQuickQueryChildFrame()
{
    // The views let go of their documents before the documents go.
    m_pResultView->ReleaseDocument();
    m_pDesignPane->ReleaseDocument();
    // Deleted here and not left to Qt's parent cleanup, which runs in the base destructor, after
    // the document members are gone. This takes the docks and the views in them along.
    delete m_pInner;
}

// The dock becomes the parent of the widget, and its object name is the id, which is how GetPane
// finds it. With no features set, the user cannot close, move or float it.
QDockWidget* CQuickQueryChildFrame::AddPane(int id, const QString& title, QWidget* window, Qt::DockWidgetArea area)
{
    auto* pane = new QDockWidget(title, m_pInner);
    pane->setObjectName(QString::number(id));
    pane->setFeatures(QDockWidget::NoDockWidgetFeatures);
    pane->setWidget(window);
    m_pInner->addDockWidget(area, pane);
    return pane;
}

QDockWidget* CQuickQueryChildFrame::GetPane(int id) const
{
    // Searches direct children only, so a deeper widget with the same name is not matched. The
    // result is null for an id that was never added.
    return m_pInner->findChild<QDockWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CQuickQueryChildFrame::ShowNodeProperties(ITreeNodeBuilder::Node* node)
{
    if (m_pGrid == nullptr)
        return;
    m_pGrid->ShowNode(node);
    if (QDockWidget* pane = GetPane(281)) {
        pane->show();
        pane->raise();
    }
}

// Runs after each change the grid reports, writing the whole tree through the tree view; a failure
// is shown with the path, and the edit stays in memory.
void CQuickQueryChildFrame::SaveNodeTree()
{
    if (!m_pTreeView->SaveTree())
        MessageBox(Format("保存文件%s失败!", m_pTreeView->GetConfigPath().c_str()), "", MB_ICONSTOP);
}

void CQuickQueryChildFrame::AddNode(ITreeNodeBuilder::Node* node)
{
    m_pDesignPane->OnAddNode(node);
}

CommandTarget* CQuickQueryChildFrame::GetDocumentTarget()
{
    return m_pDocument.get();
}

}  // namespace Quarne
