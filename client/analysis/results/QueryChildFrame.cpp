/*
 * Shows the result tables of a query in one child window and keeps its document, view, tab bar and
 * side panes in step. A design message becomes a query run through RunDesign, finished tables can
 * come in through an inbox, and a file picked in the results tree is read from disk; the tables
 * end up in the owned document, where RefreshViews makes one current and repaints. Inbox and view
 * both work on that document, so the destructor drops the inbox first, then the view's hold, then
 * the document.
 */
#include "client/analysis/results/QueryChildFrame.h"

#include <algorithm>
#include <filesystem>

#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "client/analysis/results/DesignQueryDoc.h"
#include "client/analysis/results/QueryResultDoc.h"
#include "client/analysis/results/QueryView.h"
#include "client/analysis/results/RunResultInbox.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/ViewFrameHost.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/FoldTreeCtrl.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace Quarne {

CQueryChildFrame::CQueryChildFrame(CQuorbinDoc* task, QWidget* parent)
    : CChildFrame(parent), m_pDocument(std::make_unique<CQueryResultDoc>(task)),
      m_pQueryView(new CQueryView(m_pDocument.get(), this)), m_pBar(new QWidget(this)),
      m_pTabs(CTabCtrlFactory().CreateTabControl(2))
{
    setObjectName(QStringLiteral("448"));
    setWindowTitle(QStringLiteral("查询结果"));
    SetActiveView(m_pQueryView);
    m_pBar->setObjectName(QStringLiteral("430"));
    auto* bar = new QHBoxLayout(m_pBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_pTabs->setParent(m_pBar);
    m_pTabs->setObjectName(QStringLiteral("1269"));
    m_pTabs->setDrawBase(true);
    m_pTabs->setExpanding(false);
    m_pTabs->SetOwner(this);
    bar->addWidget(m_pTabs);
    bar->addStretch(1);
    // The bar keeps its height while there are no tabs, so that the first
    // tabs need no new layout of the window.
    m_pBar->setMinimumHeight(fontMetrics().height() + 14);
    GetLayout()->addWidget(m_pBar);
    // The tree is looked up at each call rather than now, because its pane may not be there yet;
    // the document gets null then and does without it.
    m_pDocument->SetResultsTreeProvider([this] { return GetResultsTree(); });
    m_pQueryView->OnInitialUpdate();

    AddCommand(40444, [this] { CloseWindow(); });
    AddCommand(40330, [this] { CloseWindow(); });
    AddCommand(40508, [this] { m_pTabs->SelectNextTab(); });
    AddCommand(40509, [this] { m_pTabs->SelectPreviousTab(); });
}

CQueryChildFrame::~CQueryChildFrame()
{
    // The inbox's callback writes into the document, so the inbox goes while the document is still
    // there.
    m_pInbox.reset();
    // The view lets go of the document before the document goes.
    m_pQueryView->ReleaseDocument();
    m_pDocument.reset();
}

void CQueryChildFrame::AcceptRunResults()
{
    m_pInbox = std::make_unique<CRunResultInbox>([this](std::vector<CTable*> tables) {
        // The run drew with the design's dictionaries, which go with the
        // design window: the task's serve the result from now on.
        CQuorbinDoc* task = m_pDocument->GetTaskDocument();
        for (CTable* table : tables) {
            table->SetDictionFactory(task != nullptr ? task->GetDictionFactory() : nullptr);
            table->SetShowHiddenRowCol(false);
            table->SetDesignMode(true);
        }
        m_pDocument->ClearTables();
        m_pDocument->SetTables(tables);
        RefreshViews(0);
    });
}

Query::CQueryDoc* CQueryChildFrame::GetQueryDocument()
{
    return m_pInbox.get();
}

CommandTarget* CQueryChildFrame::GetDocumentTarget()
{
    return m_pDocument.get();
}

void CQueryChildFrame::RefreshTabs()
{
    // Removing and adding tabs moves the tab bar's current index; with its signals blocked, a
    // rebuild is not taken for a pick by the user.
    const QSignalBlocker quiet(m_pTabs);
    while (m_pTabs->count() > 0)
        m_pTabs->removeTab(0);
    for (int i = 0; i < m_pDocument->GetTableCount(); ++i) {
        CTable* table = m_pDocument->GetTable(i);
        m_pTabs->AddTable(QString::fromStdString(table->GetTableName()), table);
    }
    if (m_pTabs->count() > 0)
        m_pTabs->setCurrentIndex(0);
    m_pTabs->updateGeometry();
    GetLayout()->invalidate();
}

void CQueryChildFrame::RefreshViews(int index)
{
    // The index is settled before the repaint: one past the end becomes 0, and a negative one
    // leaves the current table as it was.
    m_pDocument->SelectTable(index);
    m_pQueryView->RepaintView();
}

long CQueryChildFrame::OnMessage(unsigned message, unsigned long wParam, long /*lParam*/)
{
    // wParam carries the address of the design document, which must therefore live until the call
    // returns; zero is ignored.
    if (message == kRunQueryMessage && wParam != 0)
        return RunDesign(*reinterpret_cast<CDesignQueryDoc*>(wParam));
    return 0;
}

long CQueryChildFrame::RunDesign(CDesignQueryDoc& design)
{
    std::vector<CTable*> tables;
    for (int i = 0; i < design.GetTableCount(); ++i)
        tables.push_back(design.GetTable(i));
    design.GetProperties()->SetString("commoncondition", design.GetCommonCondition().c_str());
    // Kept in a local because RunQuery gets a pointer to it. An empty list has to go as null:
    // RunQuery would take an empty vector as it is instead of asking the unit manager.
    const std::vector<std::string> units = design.GetQueryUnits();
    // No units chosen: all units of the task.
    (void)m_pDocument->RunQuery(tables, design.GetScript(), design.GetProperties(), units.empty() ? nullptr : &units);
    return 0;
}

void CQueryChildFrame::BringToFront()
{
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = child->mdiArea())
            area->setActiveSubWindow(child);
        child->raise();
    }
    // A cleared document has index -1, which SelectTable would ignore, so it is raised to 0; an
    // index of 2 stays 2.
    RefreshViews(std::max(0, m_pDocument->GetCurrentIndex()));
    m_pQueryView->setFocus();
}

CFoldTreeCtrl* CQueryChildFrame::GetResultsTree() const
{
    CViewFrameHost* frame = GetMainFrame();
    QDockWidget* pane = frame != nullptr ? frame->GetPane(274) : nullptr;
    return pane != nullptr ? dynamic_cast<CFoldTreeCtrl*>(pane->widget()) : nullptr;
}

void CQueryChildFrame::OnResultsTreeSelChanged(QTreeWidgetItem* previous, QTreeWidgetItem* current)
{
    if (previous == current || current == nullptr)
        return;
    if (CFoldTreeCtrl::IsFolder(current))
        return;
    // OpenBook also succeeds for the file already loaded, so picking that file again goes back to
    // its first table. On failure it has told the user, and the tables shown stay.
    if (m_pDocument->OpenBook(CFoldTreeCtrl::GetFilePath(current)))
        RefreshViews(0);
}

long CQueryChildFrame::OnResultsTreeKeyDown(int key)
{
    CFoldTreeCtrl* tree = GetResultsTree();
    QTreeWidgetItem* item = tree != nullptr ? tree->currentItem() : nullptr;
    if (key == Qt::Key_Delete && item != nullptr)
        DeleteResultFiles(item);
    return 0;
}

void CQueryChildFrame::DeleteResultFiles(QTreeWidgetItem* item)
{
    // The items are collected before one is deleted, because a deletion shifts the children of the
    // folder. Only direct files count: a folder with two files and a subfolder gives the two
    // files, and the subfolder keeps its contents.
    std::vector<QTreeWidgetItem*> files;
    std::string question;
    const std::string text = item->text(0).toStdString();
    if (CFoldTreeCtrl::IsFolder(item)) {
        question = Format("请问删除文件夹\"%s\"里面的所有文件吗?", text.c_str());
        for (int i = 0; i < item->childCount(); ++i)
            if (!CFoldTreeCtrl::IsFolder(item->child(i)))
                files.push_back(item->child(i));
    } else {
        question = Format("请问删除文件\"%s\"吗?", text.c_str());
        files.push_back(item);
    }
    if (MessageBox(question, "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The tree moves its caret off the items that go: that is no pick of
    // the user's and loads nothing.
    CFoldTreeCtrl* tree = GetResultsTree();
    const QSignalBlocker quiet(tree);
    // Only the items of files that are gone leave the tree: a file that
    // stays on disk keeps its item. Folders stay, on disk and in the tree.
    for (QTreeWidgetItem* file : files) {
        const std::string path = CFoldTreeCtrl::GetFilePath(file);
        std::error_code ec;
        const bool removed = fs::remove(path, ec) && !ec;
        if (!removed) {
            MessageBox(Format("删除文件%s失败!", path.c_str()), "", MB_ICONSTOP);
            continue;
        }
        delete file;
        m_pDocument->ForgetFile(path);
    }
}

void CQueryChildFrame::CloseWindow()
{
    // Frame and sub-window are fetched before the close, and the step after it uses only the
    // frame, so nothing here relies on this window once it has closed.
    CViewFrameHost* frame = GetMainFrame();
    auto* child = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (child != nullptr)
        child->close();
    else
        close();
    if (frame != nullptr)
        (void)frame->RestoreFromQuery();
}

void CQueryChildFrame::showEvent(QShowEvent* event)
{
    CChildFrame::showEvent(event);
    const auto active = [this] {
        auto* child = qobject_cast<QMdiSubWindow*>(parentWidget());
        QMdiArea* area = child != nullptr ? child->mdiArea() : nullptr;
        return area != nullptr && area->activeSubWindow() == child;
    };
    // The first show opens the panes at once, active or not; a later one does so only if the
    // window is already active.
    if (!m_bPanesShown || active()) {
        m_bPanesShown = true;
        ShowResultPanes();
        return;
    }
    // Shown again before it becomes active (Ctrl+Tab, the close of a window
    // above): the frame first notes the panes of the window it leaves, which
    // must not take this window's panes along.
    QTimer::singleShot(0, this, [this, active] {
        // Both conditions are asked again because they may have changed before the timer fires.
        // This window is the timer's context object, so the call is dropped if the window is
        // destroyed first.
        if (isVisible() && active())
            ShowResultPanes();
    });
}

void CQueryChildFrame::ShowResultPanes()
{
    CViewFrameHost* frame = GetMainFrame();
    const std::string results = m_pDocument->GetResultsRoot();
    if (frame == nullptr || results.empty())
        return;
    // The results tree over the task's results folder, and the templates
    // beside it.
    const std::string templates = results.substr(0, results.size() - std::string("结果/").size()) + "模板/";
    // The templates folder is the results folder with its last part swapped: a root ending in
    // 查询/结果/ gives one ending in 查询/模板/. The cut counts bytes and relies on GetResultsRoot ending
    // in exactly that part, slash included.
    const std::pair<int, std::string> panes[] = {{274, results}, {236, templates}};
    for (const auto& [pane, root] : panes) {
        std::error_code ec;
        fs::create_directories(root, ec);
        frame->ShowPane(pane);
        QDockWidget* dock = frame->GetPane(pane);
        auto* tree = dock != nullptr ? dynamic_cast<CFoldTreeCtrl*>(dock->widget()) : nullptr;
        // A tree that already has items is left alone, so showing the window again does not fill
        // it anew.
        if (tree != nullptr && tree->topLevelItemCount() == 0)
            tree->Init(root.c_str());
    }
}

void CQueryChildFrame::closeEvent(QCloseEvent* event)
{
    m_pTabs->blockSignals(true);
    CChildFrame::closeEvent(event);
}

}  // namespace Quarne
