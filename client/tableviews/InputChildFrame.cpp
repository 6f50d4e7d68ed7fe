// The data-entry window: its bar, views and panes, and the selection of a
// table through the tabs, the list pane or a program.
#include "client/tableviews/InputChildFrame.h"

#include <filesystem>
#include <list>

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QKeySequence>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "client/document/InputModesManager.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/ViewFrameHost.h"
#include "client/tableviews/TabControls.h"
#include "client/tableviews/DlgInputModes.h"
#include "client/tableviews/InputTableView.h"
#include "client/tableviews/KsTableListDialogBar.h"
#include "client/tableviews/TableTreeCtrl.h"
#include "common/config/Config.h"
#include "formula/CellFormulaManager.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Quarne {

namespace {

// The width of each label of toolbar 591, by its position.
constexpr int kCellInfoWidths[4] = {60, 60, 120, 400};
// The arrays of widths, IDs and tooltips share their index with m_pCellInfo and with the texts in
// UpdateCellInfo: 0 field name, 1 coordinates, 2 description, 3 formula. A change of order must be
// made in all of them.
constexpr unsigned kCellInfoIds[4] = {40457, 40615, 40616, 40617};
const char* const kCellInfoTexts[4] = {"单元格名称", "单元格坐标", "单元格描述", "单元格公式"};

// The fallback also holds for a document without a configuration: the attachment tab is then shown
// and the calculation before the audit is left out.
bool TaskFlag(const CQuorbinDoc& document, const char* key, bool fallback)
{
    Config* config = document.GetConfig();
    return config != nullptr ? config->GetBool(key, fallback) : fallback;
}

}  // namespace

// The order of the steps matters. The tab control and both views must exist before the tabs are
// filled, and the panes too, because RebuildTableTabs also fills the list in pane 224. The view's
// OnInitialUpdate comes last, when the document's current table is settled.
CInputChildFrame::CInputChildFrame(CQuorbinDoc& document, QWidget* parent)
    : CChildFrame(parent), m_document(document)
{
    // The inner window carries the bar, the panes and the toolbar around
    // the two views.
    m_pInner = new QMainWindow(this);
    // QMainWindow makes itself a top-level window: this one lives inside.
    m_pInner->setWindowFlags(Qt::Widget);
    m_pInner->setObjectName(QStringLiteral("frame131"));
    GetLayout()->addWidget(m_pInner, 1);
    auto* central = new QWidget(m_pInner);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pBar = new KsTableListDialogBar(this, central);
    CTabCtrlFactory factory;
    m_pBar->SetTabControl(factory.CreateTabControl(0));
    column->addWidget(m_pBar);
    m_pViews = new QStackedWidget(central);
    column->addWidget(m_pViews, 1);
    m_pInner->setCentralWidget(central);

    m_pInputView = new CInputTableView(&document, m_pViews);
    m_pAttachmentView = new CAttachmentView(&document, m_pViews);
    m_pViews->addWidget(m_pInputView);
    m_pViews->addWidget(m_pAttachmentView);
    m_pViews->setCurrentWidget(m_pInputView);
    SetActiveView(m_pInputView);

    CreatePanes();
    ApplyWindowTheme(ReadPaneThemeSetting());
    // Without this bar UpdateCellInfo returns at once, so other callers need not ask whether
    // formulas are enabled.
    if (Mirelda::CCellFormulaManager::GetInstance()->IsEnable())
        CreateCellInfoBar();

    AddCommand(40508, [this] {
        if (CZelkorTabCtrl* tabs = GetTabControl())
            tabs->SelectNextTab();
    });
    AddCommand(40509, [this] {
        if (CZelkorTabCtrl* tabs = GetTabControl())
            tabs->SelectPreviousTab();
    });
    AddUpdate(119, [](CommandState& state) { state.Enable(); });
    // The system command that closes a document window (Ctrl+F4).
    auto* close = new QAction(this);
    close->setObjectName(QStringLiteral("61536"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    // The shortcut holds while the focus is in this window or one of its children, so several open
    // document windows do not compete for the same key.
    close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(close, &QAction::triggered, this, [this] { (void)OnSysCommandClose(); });
    addAction(close);
    // 查看填报说明 (Ctrl+W) from anywhere in the window; the document opens
    // the guide only when the task names one it may open.
    auto* guide = new QAction(this);
    guide->setObjectName(QStringLiteral("40357"));
    guide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    guide->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(guide, &QAction::triggered, this, [this] {
        if (CViewFrameHost* frame = GetMainFrame())
            (void)frame->GetRouter().Execute(40357, CommandSource::User);
    });
    addAction(guide);

    // The window opens on the document's current table, the cover table
    // when none is current yet.
    if (document.GetCurrentTable() == nullptr)
        document.SetCurrentTable(document.GetCoverTable());
    (void)RebuildTableTabs();
    if (CZelkorTabCtrl* tabs = GetTabControl()) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->GetTable(i) != nullptr && tabs->GetTable(i) == document.GetCurrentTable())
                tabs->setCurrentIndex(i);
    }
    m_pInputView->OnInitialUpdate();
}

CInputChildFrame::~CInputChildFrame() = default;

// Null while there is no bar or the bar has no tab control; callers test the result before they
// use it.
CZelkorTabCtrl* CInputChildFrame::GetTabControl() const
{
    return m_pBar != nullptr ? m_pBar->GetTabControl() : nullptr;
}

// Makes a pane that starts hidden at the left. The dock is named by its ID and its tab by "pane"
// and the ID, so 224 gives "224" and "pane224".
QDockWidget* CInputChildFrame::NewPane(int id, const char* title)
{
    auto* dock = new QDockWidget(QString::fromUtf8(title), m_pInner);
    dock->setObjectName(QString::number(id));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    m_pInner->addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->resize(260, 120);
    dock->hide();
    // A hidden pane keeps a tab at the window's left edge that shows it
    // again, as side panes that hide themselves do.
    if (m_pPaneTabs == nullptr) {
        // Made with the first pane and shared by the later ones.
        m_pPaneTabs = new QToolBar(m_pInner);
        m_pPaneTabs->setObjectName(QStringLiteral("panetabs"));
        m_pPaneTabs->setMovable(false);
        m_pPaneTabs->setFloatable(false);
        m_pPaneTabs->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_pInner->addToolBar(Qt::LeftToolBarArea, m_pPaneTabs);
    }
    // Qt keeps this action's check mark in step with the dock's visibility, so the tab needs no
    // handler to show or hide the pane.
    QAction* tab = dock->toggleViewAction();
    tab->setObjectName(QStringLiteral("pane%1").arg(id));
    m_pPaneTabs->addAction(tab);
    return dock;
}

void CInputChildFrame::CreatePanes()
{
    m_pListPane = NewPane(224, "表名列表");
    m_pTableList = new QListWidget(m_pListPane);
    m_pTableList->setObjectName(QStringLiteral("226"));
    m_pListPane->setWidget(m_pTableList);
    QObject::connect(m_pTableList, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { OnTableListChosen(m_pTableList->row(item)); });
    QObject::connect(m_pTableList, &QListWidget::itemActivated, this,
                     [this](QListWidgetItem* item) { OnTableListChosen(m_pTableList->row(item)); });
    const std::string dir = m_document.GetTaskDir();
    // The tree pane exists only for a task whose directory holds Table.dir, in any letter case.
    // Otherwise m_pTreePane stays null, which ApplyWindowTheme allows for.
    if (!dir.empty() && Path::FindNoCase(dir, "Table.dir")) {
        m_pTreePane = NewPane(278, "填表内容");
        // The tree is built when the pane is first shown, which spares the opening of the window
        // that work; the null test keeps later showings from building it again.
        QObject::connect(m_pTreePane, &QDockWidget::visibilityChanged, this, [this](bool visible) {
            if (visible && m_pTableTree == nullptr)
                CreateTableTree();
        });
    }
}

void CInputChildFrame::CreateTableTree()
{
    m_pTableTree = new CTableTreeCtrl(m_pTreePane);
    m_pTableTree->setObjectName(QStringLiteral("279"));
    m_pTableTree->BuildTree(&m_document);
    m_pTreePane->setWidget(m_pTableTree);
    QObject::connect(m_pTableTree, &QTreeWidget::itemClicked, this, [this] { OnTableTreeChosen(); });
    QObject::connect(m_pTableTree, &QTreeWidget::itemActivated, this, [this] { OnTableTreeChosen(); });
}

// A table item carries an ID, not a pointer, so the table is looked up in the document and an
// unknown ID does nothing. Kind 2 selects the null table, which stands for the attachment tab;
// other kinds are ignored.
void CInputChildFrame::OnTableTreeChosen()
{
    const QTreeWidgetItem* item = m_pTableTree->currentItem();
    if (item == nullptr)
        return;
    const int kind = CTableTreeCtrl::GetItemKind(item);
    if (kind == TABLE_TREE_TABLE) {
        if (CTable* table = m_document.FindTable(CTableTreeCtrl::GetItemTableID(item)))
            (void)SelectTable(table);
    } else if (kind == 2) {
        (void)SelectTable(nullptr);
    }
}

void CInputChildFrame::CreateCellInfoBar()
{
    m_pCellBar = new QToolBar(QStringLiteral("标准"), m_pInner);
    m_pCellBar->setObjectName(QStringLiteral("591"));
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            m_pCellBar->addSeparator();
        m_pCellInfo[i] = new QLabel(m_pCellBar);
        m_pCellInfo[i]->setObjectName(QString::number(kCellInfoIds[i]));
        m_pCellInfo[i]->setFixedWidth(kCellInfoWidths[i]);
        m_pCellInfo[i]->setToolTip(QString::fromUtf8(kCellInfoTexts[i]));
        m_pCellBar->addWidget(m_pCellInfo[i]);
    }
    m_pInner->addToolBar(Qt::TopToolBarArea, m_pCellBar);
}

void CInputChildFrame::UpdateCellInfo()
{
    if (m_pCellBar == nullptr)
        return;
    CTable* table = m_document.GetCurrentTable();
    if (table == nullptr)
        return;
    const int c = table->m_FocusCell.x, r = table->m_FocusCell.y;
    // The focus cell can lie outside the table, for instance with a row or column of -1, and the
    // lookups below need an existing cell.
    if (r < 0 || c < 0 || r >= table->GetRowCount() || c >= table->GetColumnCount())
        return;
    const CCell* cell = table->GetCellPtr(r, c);
    std::string texts[4];
    texts[0] = table->GetCellDBFieldName(r, c);
    // The focus cell counts from 0, while the conversions take numbers from 1: row 4 and column 2
    // are asked for as 5 and 3. Cells in an empty row or column get no coordinates.
    if (!table->IsEmptyCol(c) && !table->IsEmptyRow(r))
        texts[1] = Format("[%d, %d]", table->PhyRowToLogicRow(r + 1), table->PhyColToLogicCol(c + 1));
    texts[2] = cell != nullptr ? cell->GetDescription() : std::string();
    if (cell != nullptr && cell->GetRunAttribute(12)) {
        // A formula is looked up by design row. A fixed row is its own design row; a float row is
        // first mapped back to the row it comes from. The position is filled in by the call but
        // not needed here.
        int designRow = r, position = 0;
        if (table->IsFloatTable() && table->IsFloatRow(r))
            table->FloatRowToPhyRow(r, designRow, position);
        texts[3] = Mirelda::CCellFormulaManager::GetInstance()->Lookup(table, designRow, c);
    }
    // All four labels are written, so an empty text clears what the previous cell left there.
    for (int i = 0; i < 4; ++i)
        m_pCellInfo[i]->setText(QString::fromStdString(texts[i]));
}

// For a table with ID B01, name Balance and short name Bal, mode 1 gives "B01", mode 2
// "[B01]-Balance", mode 3 "Bal" and any other mode "Balance". Mode 3 falls back to the ID when the
// short name is empty.
std::string CInputChildFrame::TabCaption(const CTable* table, int mode)
{
    switch (mode) {
    case 1:
        return table->GetTableID();
    case 2:
        return "[" + table->GetTableID() + "]-" + table->GetTableName();
    case 3:
        return table->GetTableShortName().empty() ? table->GetTableID() : table->GetTableShortName();
    default:
        return table->GetTableName();
    }
}

int CInputChildFrame::RebuildTableTabs()
{
    CZelkorTabCtrl* tabs = GetTabControl();
    if (tabs == nullptr)
        return 0;
    // The old position and its kind must be read before the tabs are removed, as both are lost
    // with them. A tab without a table is the attachment tab.
    const int remembered = tabs->currentIndex();
    const bool known = remembered >= 0 && remembered < tabs->count();
    const bool onAttachments = known && tabs->GetTable(remembered) == nullptr;
    while (tabs->count() > 0)
        tabs->removeTab(0);
    std::list<CTable*> tables;
    m_document.GetInputModeTables(tables);
    const int mode = m_document.GetOptions().nDisplayTag;
    for (CTable* table : tables)
        (void)tabs->AddTable(QString::fromStdString(TabCaption(table, mode)), table);
    // The attachment tab is added after the tables, so its index is the tab count less one; the
    // selection below relies on that.
    const bool attachments = TaskFlag(m_document, "attachment.display", true);
    if (attachments)
        (void)tabs->AddTable(QString::fromUtf8(kAttachmentTab), nullptr);
    // The tab selected before stays selected where it is still shown: the
    // attachment tab wherever it now lies; a table tab by its place, or the
    // first tab when its place holds no table now.
    int selected = remembered >= 0 && remembered < tabs->count() ? remembered : 0;
    // With the attachment tab at 5 and three tables left, the tabs are 0 to 3 and the selection
    // moves to 3. A table tab at 3 would now fall on the attachment tab, which has no table, so
    // the first tab is taken. A position past the end has already become 0.
    if (onAttachments && attachments)
        selected = tabs->count() - 1;
    else if (known && !onAttachments && tabs->GetTable(selected) == nullptr)
        selected = 0;
    tabs->setCurrentIndex(selected);
    // The table of the selected tab becomes current (the view stays as it
    // is; callers that show the unit anew take it), so that a table the mode
    // no longer shows is not the one shown.
    if (CTable* table = tabs->GetTable(selected))
        m_document.SetCurrentTable(table);
    m_pBar->updateGeometry();
    FillTableList();
    return 1;
}

// Adds one line for each tab in tab order, so a row of the list is also a tab index, as
// OnTableListChosen expects. A table reads like "[B01]-Balance(Bal)" whatever the caption mode;
// the part in brackets at the end is left out without a short name.
void CInputChildFrame::FillTableList()
{
    CZelkorTabCtrl* tabs = GetTabControl();
    if (m_pTableList == nullptr || tabs == nullptr)
        return;
    m_pTableList->setUpdatesEnabled(false);
    m_pTableList->clear();
    for (int i = 0; i < tabs->count(); ++i) {
        const CTable* table = tabs->GetTable(i);
        std::string line;
        if (table == nullptr) {
            line = tabs->tabText(i).toStdString();
        } else {
            line = "[" + table->GetTableID() + "]-" + table->GetTableName();
            if (!table->GetTableShortName().empty())
                line += "(" + table->GetTableShortName() + ")";
        }
        m_pTableList->addItem(QString::fromStdString(line));
    }
    const int selected = tabs->currentIndex();
    if (selected >= 0 && selected < tabs->count() - 1)
        m_pTableList->setCurrentRow(selected);
    m_pTableList->setUpdatesEnabled(true);
}

// The pane closes after a choice even when SelectTable refuses the switch.
void CInputChildFrame::OnTableListChosen(int row)
{
    CZelkorTabCtrl* tabs = GetTabControl();
    if (tabs != nullptr && row >= 0 && row < tabs->count())
        (void)SelectTable(tabs->GetTable(row));
    m_pListPane->hide();
}

// The bar keeps both values, and SelectTable reads them at the next switch. The prompt has to be a
// question in which "no" means that the switch may go on.
int CInputChildFrame::SetTableSwitchAllowed(int allowed, const std::string& prompt)
{
    m_pBar->SetSwitchAllowed(allowed);
    m_pBar->SetSwitchPrompt(prompt);
    return 1;
}

// Nothing is changed in the bar here; the document works out its state for a new unit again.
void CInputChildFrame::UnlockTableSwitch()
{
    m_document.RefreshNewUnitState();
}

// Gives 1 when the switch may go on. The audit concerns only a cover table that is current and has
// a unit; in other cases the answer is 1 without an audit.
int CInputChildFrame::AuditCoverTableBeforeSwitch()
{
    CTable* cover = m_document.GetCoverTable();
    if (m_document.GetCurrentUnitKey().empty() || cover == nullptr || m_document.GetCurrentTable() != cover)
        return 1;
    // The calculation runs before the audit, so that the audit judges the calculated values.
    if (TaskFlag(m_document, "calculate.auto.beforeAudit", false))
        m_pInputView->OnCalculateTable();
    if (m_document.AuditTable(cover))
        return 1;
    (void)MessageBox("审核未通过", {}, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

void CInputChildFrame::ActivateInputView(bool attachments)
{
    QWidget* shown = attachments ? static_cast<QWidget*>(m_pAttachmentView) : static_cast<QWidget*>(m_pInputView);
    if (m_pViews->currentWidget() != shown)
        m_pViews->setCurrentWidget(shown);
}

// The tab list, the tree pane and the audit hints all change tables through here. Null means the
// attachment tab. The result is 0, with tabs and views unchanged, when the table has no tab or the
// user keeps the switch locked.
int CInputChildFrame::SelectTable(CTable* table)
{
    setFocus();
    CZelkorTabCtrl* tabs = GetTabControl();
    if (tabs == nullptr)
        return 0;
    int index = -1;
    for (int i = 0; i < tabs->count() && index < 0; ++i)
        if (tabs->GetTable(i) == table)
            index = i;
    if (index < 0)
        return 0;
    if (!m_pBar->IsSwitchAllowed()) {
        // Only "no" goes on: it gives up the lock and continues with the switch. "Yes" stays on
        // the present table.
        if (MessageBox(m_pBar->GetSwitchPrompt(), {}, MB_YESNO) != IDNO)
            return 0;
        UnlockTableSwitch();
    }
    tabs->setCurrentIndex(index);
    m_pBar->SetTabAppearance(4);
    if (table == nullptr) {
        ActivateInputView(true);
        m_pAttachmentView->RefreshFolder();
        return 1;
    }
    ActivateInputView(false);
    // The document takes the table before UpdateCellInfo runs, because the cell bar reads the
    // document's current table and not the view's.
    m_document.SetCurrentTable(table);
    // A float table gets direction 0, others 1. The view and the toolbar button receive the same
    // value, so the button shows what the Enter key does.
    const int direction = table->IsFloatTable() ? 0 : 1;
    m_pInputView->SetTabOrder(direction);
    UpdateEnterDirectionButton(direction);
    m_pInputView->SetCurrentTable(table);
    // The cell bar follows the table now shown, not the cell of the last.
    UpdateCellInfo();
    return 1;
}

// A null table changes the read-only flag alone. The flag is set first, so the view takes up a new
// table with the right state.
void CInputChildFrame::ApplyEntryOptions(int readOnly, CTable* table)
{
    m_pInputView->m_bReadOnly = readOnly;
    if (table != nullptr)
        m_pInputView->SetCurrentTable(table);
}

// The dialog works on the caller's manager through a pointer, so its changes land there directly.
// The result is the dialog's own, for the caller to act on.
int CInputChildFrame::RunInputModesDialog(CInputModesManager& manager)
{
    CDlgInputModes dialog(this);
    dialog.m_pManager = &manager;
    dialog.m_tables = m_document.GetTables();
    return dialog.DoModal();
}

int CInputChildFrame::ReadPaneThemeSetting()
{
    if (s_pWindowTheme == nullptr)
        return 2;
    // The application translates the profile's value into the main
    // window's pane theme: 1 gives 5, 2 gives 1, others leave the preset.
    int paint = 0;
    int pane = 0;
    s_pWindowTheme(paint, pane);
    // Turns that translation round: pane theme 5 gives setting 1, theme 1 gives setting 2, and
    // others give 0, with which ApplyWindowTheme leaves the docking theme alone.
    return pane == 5 ? 1 : pane == 1 ? 2 : 0;
}

// The bar receives any setting, while the panes and the tab shape change for 1 and 2 only.
void CInputChildFrame::ApplyWindowTheme(int paneSetting)
{
    m_pBar->ApplyTabTheme(paneSetting);
    if (paneSetting != 1 && paneSetting != 2)
        return;
    m_nDockingTheme = paneSetting == 1 ? 5 : 1;
    // The docking themes as the main window's styles show them: 1 (with its
    // tab colour 2) the light blue "Office 2003" panes, 5 the plain
    // "Office XP" ones.
    QPalette palette;
    // For theme 5 the palette stays at its defaults, which also takes back the blue when the theme
    // changes from 1.
    if (m_nDockingTheme == 1)
        palette.setColor(QPalette::Window, QColor(216, 228, 248));
    for (QDockWidget* pane : {m_pListPane, m_pTreePane}) {
        if (pane == nullptr)
            continue;
        pane->setPalette(palette);
        pane->setAutoFillBackground(m_nDockingTheme == 1);
    }
    m_pInner->setTabShape(m_nDockingTheme == 1 ? QTabWidget::Rounded : QTabWidget::Triangular);
    m_pInner->setProperty("dockingTheme", m_nDockingTheme);
    if (CZelkorTabCtrl* tabs = GetTabControl())
        tabs->setProperty("tabColor", m_nDockingTheme == 1 ? 2 : 0);
}

// Inside an MDI area the subwindow must be hidden or shown, or its empty border would stay behind;
// elsewhere the frame is its own outer window.
QWidget* CInputChildFrame::OuterWindow()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return sub != nullptr ? static_cast<QWidget*>(sub) : this;
}

bool CInputChildFrame::event(QEvent* event)
{
    const bool handled = CChildFrame::event(event);
    // A frame can be put into its subwindow after it was constructed, so the change of parent is
    // the moment to look for one. The base class handles the event first.
    if (event->type() == QEvent::ParentChange)
        WatchSubWindow();
    return handled;
}

void CInputChildFrame::WatchSubWindow()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The comparison with m_pWatchedSub keeps a repeated parent change from connecting a second
    // time to the same subwindow.
    if (sub == nullptr || sub == m_pWatchedSub || sub->mdiArea() == nullptr)
        return;
    m_pWatchedSub = sub;
    QObject::connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
        // The area sends this signal for any of its subwindows, and with null when none is active,
        // so it is matched against our own.
        if (active != nullptr && active == m_pWatchedSub)
            OnMdiActivate(true);
    });
}

// Activating the window outside mode 1 hides it again, since input is not open. The flag tells
// OnInputStateChanged that it may bring the window back.
void CInputChildFrame::OnMdiActivate(bool activating)
{
    if (activating && !m_bClosing && m_document.GetMode() != 1) {
        m_bHiddenByState = true;
        OuterWindow()->hide();
    }
}

// Mode 1 shows the window, other modes hide it. Only a window hidden by the state is shown again,
// so a notice of mode 1 does not maximize or activate one that was already open.
void CInputChildFrame::OnInputStateChanged(int mode)
{
    if (m_bClosing)
        return;
    QWidget* outer = OuterWindow();
    if (mode != 1) {
        m_bHiddenByState = true;
        outer->hide();
        return;
    }
    if (!m_bHiddenByState)
        return;
    m_bHiddenByState = false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(outer)) {
        sub->showMaximized();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    } else {
        outer->show();
    }
}

int CInputChildFrame::OnSysCommandClose()
{
    if (m_document.GetMode() == 1) {
        // Leaving input asks for the unit's changes; the window stays put
        // while it asks.
        m_bClosing = true;
        m_document.OnInputState();
        m_bClosing = false;
        // Still in mode 1 means that input was not left, so the close ends here with 0 and the
        // window remains usable.
        if (m_document.GetMode() == 1)
            return 0;
    }
    // Then the standard close: the task window through the main window,
    // which asks its own questions.
    QPointer<CInputChildFrame> self(this);
    // While this is set, OnInputStateChanged and OnMdiActivate leave the window alone, so state
    // changes during the close neither hide nor show it.
    m_bClosing = true;
    if (GetMainFrame() != nullptr)
        (void)OnCommand(40444);
    else
        (void)close();
    // The close may have deleted this object. The guarded pointer is then null and is tested
    // before any member is read.
    if (self && !m_bClosed) {
        // The main window kept the task open: input stays left.
        m_bClosing = false;
        // The flag has to be cleared first, as OnInputStateChanged returns at once while it is
        // set. The call then brings the window's visibility in line with the mode.
        OnInputStateChanged(m_document.GetMode());
    }
    return 1;
}

void CInputChildFrame::closeEvent(QCloseEvent* event)
{
    // Set first, so that OnUpdateFrameMenu no longer reaches for the view and OnSysCommandClose
    // can tell a close from a refusal.
    m_bClosed = true;
    // The document may go before the window: no tab reaches it any more.
    if (CZelkorTabCtrl* tabs = GetTabControl())
        tabs->SetOwner(nullptr);
    // The view's listener leaves the tables while the view still knows them.
    m_pInputView->RemoveListeners();
    m_pAttachmentView->ReleaseDocument();
    CChildFrame::closeEvent(event);
}

void CInputChildFrame::showEvent(QShowEvent* event)
{
    CChildFrame::showEvent(event);
    AddFormatBar();
}

void CInputChildFrame::OnUpdateFrameMenu(bool activate)
{
    // A mode's bars are made anew each time the frame loads them.
    if (activate && !m_bClosed) {
        AddFormatBar();
        // The font box shows the focus cell again, not what a query window
        // left in it.
        m_pInputView->SyncFormatCombos();
    }
}

// The bar belongs to the main frame's window, not to this one, and is found there by its name
// "499". An existing bar is kept, so repeated calls from showEvent and OnUpdateFrameMenu add no
// second one. A new bar has its direction button set from the view's present tab order.
void CInputChildFrame::AddFormatBar()
{
    CViewFrameHost* frame = GetMainFrame();
    if (frame != nullptr && frame->GetFrameWindow()->findChild<QToolBar*>(QStringLiteral("499")) == nullptr) {
        (void)frame->AddCommandBar(499, QStringLiteral("格式"));
        UpdateEnterDirectionButton(m_pInputView->GetTabOrder());
    }
}

}  // namespace Quarne
