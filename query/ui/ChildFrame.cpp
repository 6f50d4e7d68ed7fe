/*
 * Hosts one query window: a nested QMainWindow holds the dock panes, and its central widget stacks
 * the tab bar over the view. OnCreate builds the inner window, and PlaceTabBar and Attach then
 * fill it. SetTables feeds the list pane and the tabs from one vector, so a list row, a tab and a
 * table share the same index. The display modes are static values on CCell shared by all windows,
 * so activation and leaving swap them in and out. TearDown runs once, from closing or from
 * destruction.
 */
#include "query/ui/ChildFrame.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QFont>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPalette>
#include <QTabWidget>
#include <QVBoxLayout>

#include "query/QueryDoc.h"
#include "query/QueryHost.h"
#include "query/QueryParam.h"
#include "query/ui/QueryView.h"
#include "query/ui/TableDialogBar.h"
#include "report/ui/CellPropertyGrid.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Query {

// The found modes start from the current statics; the window's own modes stay at -1 until Attach
// or TakeOwnModes records them.
CChildFrame::CChildFrame()
    : m_nFoundDispContent(CCell::m_nDispContent), m_nFoundDrawMode(CCell::m_nDrawMode)
{
    m_commands.AddCommand(40444, [this] {
        // The window this command came from closes, as by its close button.
        QWidget* window = this;
        // The search stops at the nearest MDI subwindow. A frame outside any MDI area finds none
        // and closes itself.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(up)) {
                window = up;
                break;
            }
        (void)window->close();
    });
}

CChildFrame::~CChildFrame()
{
    // Does nothing when closing or a derived destructor came first. At this point the derived part
    // is gone, so CloseDocument would resolve to the empty base version.
    TearDown();
}

bool CChildFrame::OnCreate()
{
    m_pInner = new QMainWindow(this);
    m_pInner->setObjectName(QStringLiteral("panes"));
    // QMainWindow is a top-level window by default; this flag embeds it as an ordinary child of
    // the frame.
    m_pInner->setWindowFlags(Qt::Widget);
    m_pInner->setDockOptions(QMainWindow::AnimatedDocks);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pInner);

    m_pList = new QListWidget;
    m_pList->setObjectName(QStringLiteral("101"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    m_pList->setFont(font);
    m_pList->resize(200, 120);
    QObject::connect(m_pList, &QListWidget::itemClicked, m_pList,
                     [this](QListWidgetItem* item) { OnListSelection(m_pList->row(item)); });
    QObject::connect(m_pList, &QListWidget::itemActivated, m_pList,
                     [this](QListWidgetItem* item) { OnListSelection(m_pList->row(item)); });
    QDockWidget* pane = CreatePane(102, Qt::RightDockWidgetArea, m_pList, QSize(260, 120));
    m_attached[102] = m_pList;
    // Starting hidden means the first showing raises visibilityChanged, which fills the list.
    pane->hide();
    // Runs after pane 102 exists so that the loop over the panes reaches it.
    ApplyWindowTheme(s_pPaneThemeSetting ? s_pPaneThemeSetting() : 2);
    return true;
}

void CChildFrame::ApplyWindowTheme(int paneSetting)
{
    if (paneSetting != 1 && paneSetting != 2)
        return;
    // Setting 2 gives theme 1, with a blue background, rounded tabs and tabColor 2. Setting 1
    // gives theme 5, with the default palette, triangular tabs and tabColor 0.
    m_nDockingTheme = paneSetting == 1 ? 5 : 1;
    for (QDockWidget* pane : m_pInner->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        ApplyPaneTheme(pane);
    m_pInner->setTabShape(m_nDockingTheme == 1 ? QTabWidget::Rounded : QTabWidget::Triangular);
    m_pInner->setProperty("dockingTheme", m_nDockingTheme);
    m_pInner->setProperty("tabColor", m_nDockingTheme == 1 ? 2 : 0);
}

void CChildFrame::ApplyPaneTheme(QDockWidget* pane) const
{
    if (m_nDockingTheme == 0)
        return;
    // A fresh palette carries no colours of its own, so changing from theme 1 to theme 5 also
    // drops the earlier blue.
    QPalette palette;
    if (m_nDockingTheme == 1)
        palette.setColor(QPalette::Window, QColor(216, 228, 248));
    pane->setPalette(palette);
    pane->setAutoFillBackground(m_nDockingTheme == 1);
}

QDockWidget* CChildFrame::CreatePane(int id, Qt::DockWidgetArea area, QWidget* content, const QSize& size)
{
    auto* pane = new QDockWidget(m_pInner);
    // GetPane finds a pane by this name, the id in decimal such as "102", so it must be unique
    // among the inner window's panes.
    pane->setObjectName(QString::number(id));
    // Options 5: neither closable nor floating.
    pane->setFeatures(QDockWidget::DockWidgetMovable);
    pane->setWidget(content);
    content->resize(size);
    m_pInner->addDockWidget(area, pane);
    ApplyPaneTheme(pane);
    // OnPaneShown is virtual, so a derived frame can react to its own pane ids through this same
    // connection.
    QObject::connect(pane, &QDockWidget::visibilityChanged, pane, [this, id](bool shown) {
        if (shown)
            OnPaneShown(id);
    });
    return pane;
}

// Call this before Attach, which is where the bar enters the layout; afterwards only the pointer
// would change.
void CChildFrame::PlaceTabBar(CTableDialogBar* bar)
{
    m_pTabBar = bar;
}

void CChildFrame::Attach(std::unique_ptr<CQueryDoc> document, std::unique_ptr<CQueryView> view)
{
    m_pDocument = std::move(document);
    m_pView = std::move(view);
    // Records the modes in effect at this moment as the window's own; TakeOwnModes can replace
    // them once the document has set its modes.
    m_nOwnDispContent = CCell::m_nDispContent;
    m_nOwnDrawMode = CCell::m_nDrawMode;
    auto* central = new QWidget(m_pInner);
    central->setObjectName(QStringLiteral("59648.frame"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_pTabBar)
        column->addWidget(m_pTabBar);
    if (m_pView && m_pView->GetViewWindow()) {
        m_pView->GetViewWindow()->setParent(central);
        // Stretch 1 gives the view all the height that the tab bar leaves.
        column->addWidget(m_pView->GetViewWindow(), 1);
    }
    m_pInner->setCentralWidget(central);
    if (m_pTabBar && m_pTabBar->GetTabCtrl())
        m_pTabBar->GetTabCtrl()->SetDocumentFinder([this] { return GetActiveDocument(); });
}

void CChildFrame::TakeOwnModes(int foundDispContent, int foundDrawMode)
{
    m_nOwnDispContent = CCell::m_nDispContent;
    m_nOwnDrawMode = CCell::m_nDrawMode;
    m_nFoundDispContent = foundDispContent;
    m_nFoundDrawMode = foundDrawMode;
    // With found mode 0 and a document that set 2, the window keeps 2 as its own and the static
    // returns to 0. An active window leaves the statics alone, since its own modes belong in
    // effect.
    if (!m_bActive) {
        CCell::m_nDispContent = foundDispContent;
        CCell::m_nDrawMode = foundDrawMode;
    }
}

QDockWidget* CChildFrame::GetPane(int id) const
{
    return m_pInner ? m_pInner->findChild<QDockWidget*>(QString::number(id), Qt::FindDirectChildrenOnly) : nullptr;
}

bool CChildFrame::IsCellPropertyPaneOpen() const
{
    QDockWidget* pane = GetPane(104);
    // isVisible also needs every parent to be visible, so a pane in a hidden window counts as not
    // open.
    return pane && m_pPropertyGrid && pane->isVisible();
}

void CChildFrame::SetTables(const std::vector<CTable*>& tables)
{
    m_tables = tables;
    FillTableList();
    std::vector<std::string> labels;
    labels.reserve(tables.size());
    for (CTable* table : tables)
        labels.push_back(table ? table->GetTableName() : std::string());
    if (m_pTabBar) {
        m_pTabBar->SetTabLabels(labels);
        // The selection follows only after the labels are set, because the index refers to the new
        // tabs; -1 stands for no document.
        if (m_pTabBar->GetTabCtrl())
            m_pTabBar->GetTabCtrl()->FollowDocument(m_pDocument ? m_pDocument->GetSelTable() : -1);
    }
}

void CChildFrame::FollowCurrentTable(int index)
{
    if (m_pTabBar && m_pTabBar->GetTabCtrl())
        m_pTabBar->GetTabCtrl()->FollowDocument(index);
}

void CChildFrame::FillTableList()
{
    if (!m_pList)
        return;
    m_pList->setUpdatesEnabled(false);
    m_pList->clear();
    for (CTable* table : m_tables)
        m_pList->addItem(QString::fromStdString("[" + table->GetTableID() + "]-" + table->GetTableName()));
    m_pList->setUpdatesEnabled(true);
}

void CChildFrame::ShowTableList()
{
    if (QDockWidget* pane = GetPane(102)) {
        pane->show();
        pane->raise();
        // A pane that is already visible raises no visibilityChanged on show, so the refresh is
        // called directly. If the signal did fire, the list is just filled twice with the same
        // result.
        OnPaneShown(102);
        m_pList->setFocus();
    }
}

void CChildFrame::OnPaneShown(int id)
{
    if (id != 102)
        return;
    FillTableList();
    // The entry of the current tab, the last tab too.
    const int current = m_pTabBar && m_pTabBar->GetTabCtrl() ? m_pTabBar->GetTabCtrl()->currentIndex() : -1;
    // The bounds check covers a missing tab bar (-1) and a list shorter than the tabs.
    // setCurrentRow raises neither itemClicked nor itemActivated, so this does not switch tables.
    if (current >= 0 && current < m_pList->count())
        m_pList->setCurrentRow(current);
}

void CChildFrame::OnListSelection(int row)
{
    // The tab moves only when the document accepts the switch; the pane hides in either case.
    if (row >= 0 && m_pDocument && m_pDocument->SwitchTable(row))
        FollowCurrentTable(row);
    if (QDockWidget* pane = GetPane(102))
        pane->hide();
}

void CChildFrame::ShowCellPropertyPane()
{
    QDockWidget* pane = GetPane(104);
    // The grid is made on the first call and reused later; its dock pane owns it.
    if (!pane) {
        m_pPropertyGrid = new CCellPropertyGrid;
        m_pPropertyGrid->setObjectName(QStringLiteral("59658"));
        pane = CreatePane(104, Qt::RightDockWidgetArea, m_pPropertyGrid, QSize(200, 120));
        pane->setWindowTitle(QStringLiteral("单元格属性"));
        m_attached[104] = m_pPropertyGrid;
    }
    pane->show();
    pane->raise();
}

void CChildFrame::OnUpdateFrameMenu(bool activate)
{
    // A repeated activation must not pass: it would save the window's own modes as the found ones
    // and lose the real ones.
    if (activate == m_bActive)
        return;
    m_bActive = activate;
    if (activate) {
        m_nFoundDispContent = CCell::m_nDispContent;
        m_nFoundDrawMode = CCell::m_nDrawMode;
        CCell::m_nDispContent = m_nOwnDispContent;
        CCell::m_nDrawMode = m_nOwnDrawMode;
    } else {
        // Own modes are saved before the statics are overwritten, so changes made while active
        // survive. Found 0 and own 2, changed to 3 while active: leaving stores 3 and restores 0,
        // and the next activation brings back 3.
        m_nOwnDispContent = CCell::m_nDispContent;
        m_nOwnDrawMode = CCell::m_nDrawMode;
        CCell::m_nDispContent = m_nFoundDispContent;
        CCell::m_nDrawMode = m_nFoundDrawMode;
    }
}

bool CChildFrame::OnSetPreviewMode(bool preview, CPrintPreviewState& state)
{
    IQueryHost* host = g_pQueryParam ? g_pQueryParam->GetHost() : nullptr;
    return host && host->OnSetPreviewMode(preview, state);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // Here the derived frame is still whole, so its CloseDocument override is reached.
    TearDown();
    QWidget::closeEvent(event);
}

void CChildFrame::TearDown()
{
    if (m_bTornDown)
        return;
    // Set before any work, so a nested call during the teardown returns at once.
    m_bTornDown = true;
    // Only the modes: the main window may be going too, and hides the
    // bars itself when the next window becomes active.
    if (m_bActive)
        CChildFrame::OnUpdateFrameMenu(false);
    // The view lets go first, then the document closes and goes; its mode
    // guard gives back the modes it found (or leaves them to a newer
    // window's guard), and the frame writes none over them.
    if (m_pView)
        m_pView->Detach();
    CloseDocument();
    // Only the document is released here; the detached view object lives until the frame is
    // destroyed, so GetActiveView can still return it.
    m_pDocument.reset();
}

}  // namespace Query
