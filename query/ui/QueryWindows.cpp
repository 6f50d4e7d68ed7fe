/*
 * Builds two top-level widgets, each owning one query document and showing its tables as a tab bar
 * under an editing grid. CQueryTablesPane joins the two sides: a tab change goes to the document's
 * SwitchTable, and the document answers through OnUpdate, which refreshes grid and tabs. The flag
 * m_bFilling keeps the pane's own changes to the tab bar from going back to the document as user
 * choices. Views hold plain pointers to the document, so on destruction they are detached and
 * released before it.
 */
#include "query/ui/QueryWindows.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

#include "query/QueryParam.h"
#include "query/QueryResultDoc.h"
#include "query/TaskLoading.h"
#include "query/design/DesignCommandBars.h"
#include "query/design/QueryDesignDoc.h"
#include "query/ui/DirectoryView.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace Query {

// The tab bar belongs to the Qt parent, while the grid wrapper belongs to the pane. A null
// document is allowed and gives an empty tab bar.
CQueryTablesPane::CQueryTablesPane(QWidget* parent, CQueryDoc* document)
    : m_pDocument(document), m_pTabs(new QTabBar(parent)), m_pGrid(std::make_unique<CTableEditWnd>())
{
    m_pTabs->setObjectName(QStringLiteral("430"));
    m_pTabs->setShape(QTabBar::RoundedSouth);
    (void)m_pGrid->Create(parent, 59648);
    if (QWidget* grid = m_pGrid->GetWindow())
        grid->setObjectName(QStringLiteral("59648"));
    // Qt emits currentChanged for changes made in code too, and with -1 once the last tab is gone.
    // The flag and the index test keep both from reaching SwitchTable.
    QObject::connect(m_pTabs, &QTabBar::currentChanged, m_pTabs, [this](int index) {
        if (!m_bFilling && m_pDocument && index >= 0)
            (void)m_pDocument->SwitchTable(index);
    });
    if (m_pDocument)
        m_pDocument->AddView(this);
    FillTabs();
}

CQueryTablesPane::~CQueryTablesPane()
{
    // Leaves the document's view list first, so that no OnUpdate can reach a pane half destroyed.
    Detach();
    m_pGrid->SetTable(nullptr);
}

// A second call does nothing, because the pointer is null by then. The windows call this before
// the destructor calls it again.
void CQueryTablesPane::Detach()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = nullptr;
}

void CQueryTablesPane::FillTabs()
{
    // Adding the first tab to an empty bar makes it current and emits currentChanged(0). With
    // table 2 selected, an unguarded refill would switch the document to table 0.
    m_bFilling = true;
    while (m_pTabs->count() > 0)
        m_pTabs->removeTab(0);
    const int count = m_pDocument ? m_pDocument->GetTableCount() : 0;
    for (int i = 0; i < count; ++i)
        m_pTabs->addTab(QString::fromStdString(m_pDocument->GetTable(i)->GetTableName()));
    // Read from the document after the refill, so the tabs end on its selection and not on the
    // first one.
    if (m_pDocument && m_pDocument->GetSelTable() >= 0)
        m_pTabs->setCurrentIndex(m_pDocument->GetSelTable());
    m_bFilling = false;
}

void CQueryTablesPane::RepaintGrid()
{
    if (QWidget* grid = m_pGrid->GetWindow())
        grid->update();
}

void CQueryTablesPane::OnUpdate(int hint)
{
    if (hint == CQueryDoc::HINT_TABLES) {
        // The grid lets go of its table before the tabs are rebuilt, since the table list has
        // changed. It stays empty here until HINT_SELECTION gives it a table.
        m_pGrid->SetTable(nullptr);
        RepaintGrid();
        FillTabs();
    } else if (hint == CQueryDoc::HINT_SELECTION) {
        CTable* table = m_pDocument ? m_pDocument->GetTable() : nullptr;
        m_pGrid->SetTable(table);
        // The grid shows the new table at once, from its first cell, not the
        // old one until it is next painted.
        if (table)
            m_pGrid->Init();
        RepaintGrid();
        m_bFilling = true;
        // The selection is checked against the tabs on show: with three tabs, only 0 to 2 move the
        // bar.
        if (m_pDocument && m_pDocument->GetSelTable() >= 0 && m_pDocument->GetSelTable() < m_pTabs->count())
            m_pTabs->setCurrentIndex(m_pDocument->GetSelTable());
        m_bFilling = false;
    }
}

CQueryDesignWindow::CQueryDesignWindow(std::unique_ptr<CQueryDesignDoc> document, QWidget* parent)
    : QWidget(parent), m_pDocument(std::move(document))
{
    setObjectName(QStringLiteral("Query.509"));
    setWindowTitle(QStringLiteral("查询设计"));
    auto* splitter = new QSplitter(this);
    m_pDirectory = std::make_unique<CDirectoryView>(splitter);
    m_pDirectory->SetDocument(m_pDocument.get(), m_pDocument.get());
    m_pDirectory->SetCommandHandler([this](unsigned id) { (void)m_pDocument->OnCommand(id); });
    auto* right = new QWidget(splitter);
    m_pTables = std::make_unique<CQueryTablesPane>(right, m_pDocument.get());
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    if (QWidget* grid = m_pTables->GetGrid()->GetWindow())
        column->addWidget(grid, 1);
    column->addWidget(m_pTables->GetTabBar());
    splitter->addWidget(m_pDirectory->GetSafeHwnd());
    splitter->addWidget(right);
    // QSplitter shares out the real width in this ratio, so the folder view starts with about 26
    // percent and the tables with 74.
    splitter->setSizes({260, 740});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    m_pDocument->SetDialogParent(this);
    m_pDirectory->OnInitialUpdate();
}

CQueryDesignWindow::~CQueryDesignWindow()
{
    // The views let go first, then the document closes and goes.
    m_pDirectory->SetDocument(nullptr, nullptr);
    m_pTables->Detach();
    m_pDocument->OnCloseDocument();
    m_pTables.reset();
    m_pDirectory.reset();
    m_pDocument.reset();
}

// Closing a widget need not destroy it, so the document is closed here already. The destructor
// calls OnCloseDocument as well.
void CQueryDesignWindow::closeEvent(QCloseEvent* event)
{
    m_pDocument->OnCloseDocument();
    QWidget::closeEvent(event);
}

CommandTarget* CQueryDesignWindow::GetViewTarget() const
{
    return m_pTables->GetGrid();
}

// Without an environment, null is passed for the bars and for the task times.
void CQueryDesignWindow::OnUpdateFrameMenu(bool activate)
{
    CQueryParam* env = g_pQueryParam;
    QMainWindow* bars = env ? env->GetCommandBars() : nullptr;
    if (!activate) {
        HideTemplateQueryBars(bars);
        return;
    }
    // Comes before the task time is read from the environment below, so that the bars are filled
    // for this document.
    m_pDocument->Activate();
    (void)UpdateTemplateQuery(bars, env ? env->GetCurTaskTime() : nullptr, env ? env->GetTaskTimeManager() : nullptr);
    m_pDocument->ShowSerialCount();
}

CQueryResultWindow::CQueryResultWindow(std::unique_ptr<CQueryResultDoc> document, QWidget* parent)
    : QWidget(parent), m_pDocument(std::move(document))
{
    setObjectName(QStringLiteral("Query.448"));
    setWindowTitle(QStringLiteral("查询结果"));
    m_pTables = std::make_unique<CQueryTablesPane>(this, m_pDocument.get());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (QWidget* grid = m_pTables->GetGrid()->GetWindow())
        column->addWidget(grid, 1);
    column->addWidget(m_pTables->GetTabBar());
}

CQueryResultWindow::~CQueryResultWindow()
{
    // The pane leaves the document while both still exist; then the grid drops its table, and the
    // document goes last.
    m_pTables->Detach();
    m_pTables.reset();
    m_pDocument.reset();
}

CommandTarget* CQueryResultWindow::GetViewTarget() const
{
    return m_pTables->GetGrid();
}

}  // namespace Query
