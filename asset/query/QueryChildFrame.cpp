/*
 * Puts together the window around one query document and joins its parts: tab bar, result view,
 * catalogue and parameter panes, menus and command router. Commands from menus, tool bar actions
 * and shortcuts go through the router, which asks the frame for the current route, while window
 * messages from other parts arrive in event() and are handed to the view, the tab bar or the
 * parameter grid. Both paths, like the document's update callback, end by refreshing the command
 * states and the host's status texts. The destructor undoes the links in a fixed order, because
 * callbacks and route hold raw pointers to the frame, its view and the document.
 */
#include "asset/query/QueryChildFrame.h"

#include <cstdint>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "asset/common/AboutDlg.h"
#include "asset/query/CatalogView.h"
#include "asset/query/ParameterGrid.h"
#include "asset/query/QueryDoc.h"
#include "asset/query/QueryErrors.h"
#include "asset/query/QueryView.h"
#include "asset/query/TabDialogBar.h"
#include "platform/ui/qt/CommandRouter.h"
#include "platform/ui/qt/WindowMessageEvent.h"

namespace Kestrune {

namespace {

// Texts are UTF-8, and "&" marks the access key. An entry without a shortcut has an empty keys
// text, not a null pointer, since CreateMenus reads its first character.
struct MenuEntry {
    unsigned id;  // 0: a separator
    const char* text;
    const char* keys;
};

struct MenuDef {
    const char* title;
    std::vector<MenuEntry> entries;
};

// The table is built at the first call and shared by all frames; callers only read it.
const std::vector<MenuDef>& QueryMenus()
{
    static const std::vector<MenuDef> menus = {
        {"文件(&F)", {{57601, "打开(&O)...", "Ctrl+O"}, {57603, "保存(&S)", "Ctrl+S"}, {57604, "另存为(&A)...", ""},
                      {0, "", ""}, {57602, "关闭(&C)", ""}}},
        {"编辑(&E)", {{57643, "撤消(&U)", "Ctrl+Z"}, {57644, "重复(&R)", "Ctrl+Y"}, {0, "", ""},
                      {57635, "剪切(&T)", "Ctrl+X"}, {57634, "复制(&C)", "Ctrl+C"}, {57637, "粘贴(&P)", "Ctrl+V"},
                      {0, "", ""}, {CQueryView::ID_FIND, "查找(&F)", "Ctrl+F"}}},
        {"视图(&V)", {{59392, "工具栏(&T)", ""}, {59393, "状态栏(&S)", ""}, {0, "", ""},
                      {CQueryView::ID_SHOW_COLUMNS, "选择显示列", ""}, {CQueryView::ID_LOCK_HEADER, "锁定表头", ""},
                      {CQueryView::ID_CHART, "图表", ""}}},
        {"打印(&P)", {{57607, "打印(&P)...", "Ctrl+P"}, {57609, "打印预览(&V)", ""}}},
        {"帮助(&H)", {{57664, "关于(&A)...", ""}}},
    };
    return menus;
}

// The order here is the order of the actions made. An id of 0 is a separator, whose text and icon
// are not read.
const struct {
    unsigned id;
    const char* text;
    QStyle::StandardPixmap icon;
} kToolButtons[] = {
    {57601, "打开", QStyle::SP_DialogOpenButton},  {57603, "保存", QStyle::SP_DialogSaveButton},
    {0, "", QStyle::SP_CustomBase},               {57609, "打印预览", QStyle::SP_FileDialogContentsView},
    {57607, "打印", QStyle::SP_ComputerIcon},      {0, "", QStyle::SP_CustomBase},
    {57602, "关闭", QStyle::SP_DialogCloseButton}, {0, "", QStyle::SP_CustomBase},
    {CQueryDoc::ID_QUERY_CONDITION, "条件", QStyle::SP_FileDialogDetailedView},
};

}  // namespace

CQueryChildFrame::CQueryChildFrame(CQueryDoc* doc, QMainWindow* mainWindow, QWidget* parent)
    : QMainWindow(parent), m_pDoc(doc), m_pMainWindow(mainWindow), m_pRouter(std::make_unique<CommandRouter>())
{
    // Marks this window as a query window for as long as it lives; the destructor sets it to false
    // before it reports the closing.
    setProperty("queryFrame", true);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pTabBar = new CTabDialogBar(this, central);
    layout->addWidget(m_pTabBar);
    m_pView = new CQueryView(doc, this, central);
    layout->addWidget(m_pView, 1);
    setCentralWidget(central);

    // Made without a parent: the dock pane takes it over in AddPane.
    m_pCatalog = new CCatalogView(doc);
    AddPane(ID_CATALOG_PANE, Qt::LeftDockWidgetArea, m_pCatalog);

    // The route is put together at each request, so it carries the view pointer of that moment.
    // The destructor swaps in a provider that gives an empty route.
    m_pRouter->SetRouteProvider([this] {
        CommandRoute route;
        route.view = m_pView;
        route.viewDocument = m_pDoc;
        route.window = this;
        return route;
    });
    m_pRouter->SetEnableOnlyHandled(true);
    CreateMenus();
    CreateToolBarActions();

    AddCommand(57602, [this] {
        // In the MDI area the frame sits inside a sub-window, and that is what has to close; on
        // its own, the frame closes itself.
        QWidget* window = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
        window->close();
    });
    AddCommand(59392, [this] {
        // The bar is the host's and may be missing, so it is looked up at each use. The frame's
        // own child "150" is a plain QObject, which a search for a QToolBar passes over.
        if (auto* bar = m_pMainWindow ? m_pMainWindow->findChild<QToolBar*>(QStringLiteral("150")) : nullptr)
            bar->setVisible(!bar->isVisible());
    });
    AddUpdate(59392, [this](CommandState& state) {
        auto* bar = m_pMainWindow ? m_pMainWindow->findChild<QToolBar*>(QStringLiteral("150")) : nullptr;
        state.Enable(bar != nullptr);
        state.SetCheck(bar && !bar->isHidden());
    });
    AddCommand(59393, [this] {
        // A hidden bar gives isHidden() true and so setVisible(true), and the other way round.
        // QMainWindow::statusBar() creates a bar if the host has none.
        if (m_pMainWindow)
            m_pMainWindow->statusBar()->setVisible(m_pMainWindow->statusBar()->isHidden());
    });
    AddUpdate(59393, [this](CommandState& state) {
        state.Enable(m_pMainWindow != nullptr);
        state.SetCheck(m_pMainWindow && !m_pMainWindow->statusBar()->isHidden());
    });
    AddCommand(57664, [this] {
        CAboutDlg about(this);
        about.exec();
    });
    AddCommand(CTabDialogBar::ID_NEXT_TAB, [this] { m_pTabBar->OnNextTab(); });
    AddCommand(CTabDialogBar::ID_PREV_TAB, [this] { m_pTabBar->OnPrevTab(); });
    // Qt reports Shift+Tab as Key_Backtab on many systems, so the way back is registered under
    // both keys.
    const struct {
        QKeySequence keys;
        unsigned id;
    } shortcuts[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), CTabDialogBar::ID_NEXT_TAB},
                     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), CTabDialogBar::ID_PREV_TAB},
                     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), CTabDialogBar::ID_PREV_TAB}};
    for (const auto& shortcut : shortcuts) {
        auto* key = new QShortcut(shortcut.keys, this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        // Copied for the lambda: the shortcuts array ends with the constructor, but the connection
        // lives on.
        const unsigned id = shortcut.id;
        connect(key, &QShortcut::activated, this, [this, id] { RunCommand(id); });
    }

    m_pDoc->SetViewUpdate([this](int hint) { OnUpdate(hint); });
    // The manager's theme 2 becomes pane theme 5 and every other one becomes 1. SetTheme works on
    // the panes present at the call, so this has to follow the AddPane above.
    SetTheme(Tessilon::CWindowThemeManager::GetInstance()->GetCurTheme() == 2 ? 5 : 1);
}

CQueryChildFrame::~CQueryChildFrame()
{
    // Cut first, so that the document cannot call OnUpdate on a frame that is partly taken down.
    m_pDoc->SetViewUpdate({});
    // The panes and the view let go of the document's tables first.
    delete m_pParameters;
    m_pParameters = nullptr;
    delete m_pCatalog;
    m_pCatalog = nullptr;
    // Takes the tab bar and the view with it, as both are its children.
    delete centralWidget();
    m_pView = nullptr;
    // The router lives until the members are destroyed, after this body; from here on it can no
    // longer reach the deleted view or the document.
    m_pRouter->SetRouteProvider([] { return CommandRoute(); });
    // The host counts the query windows left when it hears of this one.
    setProperty("queryFrame", false);
    if (m_onClosed)
        m_onClosed();
    SendWindowMessage(m_pMainWindow, QM_SELECT_TABLE, 0, 0);
}

void CQueryChildFrame::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menubar"));
    for (const MenuDef& def : QueryMenus()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(def.title));
        for (const MenuEntry& entry : def.entries) {
            if (entry.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(entry.text));
            // The object name is the only place where the action carries its command id, as
            // decimal text such as "57601".
            action->setObjectName(QString::number(entry.id));
            if (*entry.keys) {
                action->setShortcut(QKeySequence(QString::fromUtf8(entry.keys)));
                action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
                // A menu's shortcuts act while the window has the focus.
                addAction(action);
            }
            // These entries show an on or off state; QAction ignores setChecked() unless the
            // action is checkable.
            if (entry.id == CQueryView::ID_LOCK_HEADER || entry.id == 59392 || entry.id == 59393)
                action->setCheckable(true);
        }
        // Brings check marks and enabled states up to date just before the menu is seen.
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
    }
    // Comes after the loop, when the menus hold all their actions.
    m_pRouter->BindAll(bar);
}

void CQueryChildFrame::CreateToolBarActions()
{
    // Groups the actions under one named child, which owns them and goes with the frame. No tool
    // bar is created here.
    auto* holder = new QObject(this);
    holder->setObjectName(QString::number(ID_TOOLBAR));
    for (const auto& button : kToolButtons) {
        auto* action = new QAction(holder);
        if (button.id == 0) {
            action->setSeparator(true);
            continue;
        }
        action->setText(QString::fromUtf8(button.text));
        action->setIcon(style()->standardIcon(button.icon));
        action->setObjectName(QString::number(button.id));
        m_pRouter->Bind(action);
    }
}

// The id becomes the pane's object name, by which GetPane finds it again. The pane becomes the
// owner of the content.
QDockWidget* CQueryChildFrame::AddPane(unsigned id, Qt::DockWidgetArea area, QWidget* content)
{
    auto* pane = new QDockWidget(this);
    pane->setObjectName(QString::number(id));
    // Not closable, not hideable, not floatable.
    pane->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget in place of the title bar leaves the pane without a visible title.
    pane->setTitleBarWidget(new QWidget(pane));
    pane->setWidget(content);
    addDockWidget(area, pane);
    resizeDocks({pane}, {200}, Qt::Horizontal);
    return pane;
}

QDockWidget* CQueryChildFrame::GetPane(unsigned id) const
{
    // Only direct children are searched, so a dock widget inside a pane's content is not taken for
    // a pane.
    return findChild<QDockWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CQueryChildFrame::OnInitialUpdate()
{
    m_pCatalog->OnInitialUpdate();
    UpdateCommands();
}

void CQueryChildFrame::OnUpdate(int hint)
{
    // Hint 3 concerns the title alone; any other hint goes to the view, then to the catalogue, and
    // then refreshes the commands.
    if (hint == 3) {
        setWindowTitle(QString::fromStdString(m_pDoc->GetTitle()));
        return;
    }
    if (m_pView)
        m_pView->OnUpdate(hint);
    if (m_pCatalog)
        m_pCatalog->OnUpdate(hint);
    UpdateCommands();
}

void CQueryChildFrame::OnShowParameters(Tessilon::ITreeNodeBuilder::Node* node)
{
    if (!node)
        return;
    // The pane is made for the first node and kept; later nodes only reload its grid. Pane and
    // m_pParameters are created together, so the grid exists whenever the pane is found.
    if (!GetPane(ID_PARAMETER_PANE)) {
        m_pParameters = new ParameterGridWnd(nullptr, m_pDoc->GetHost());
        AddPane(ID_PARAMETER_PANE, Qt::RightDockWidgetArea, m_pParameters);
    }
    GetPane(ID_PARAMETER_PANE)->show();
    m_pParameters->LoadParameters(node);
    m_pParameters->update();
}

bool CQueryChildFrame::RunCommand(unsigned id)
{
    // Stays false unless Execute returns true; the states are refreshed in both cases, since even
    // a command that was not handled may follow a change.
    bool done = false;
    Guarded([&] { done = m_pRouter->Execute(id, CommandSource::Code); });
    UpdateCommands();
    return done;
}

void CQueryChildFrame::UpdateCommands()
{
    m_pRouter->UpdateAll();
    if (!m_pMainWindow)
        return;
    for (unsigned pane : {CQueryDoc::ID_STATUS_CONDITION, CQueryDoc::ID_STATUS_SECOND}) {
        auto* label = m_pMainWindow->statusBar()->findChild<QLabel*>(QString::number(pane));
        if (!label)
            continue;
        // A new state for each pane, so the first pane's text cannot carry over to the second. If
        // the document sets no text, the label is emptied.
        CommandState state;
        state.id = pane;
        m_pDoc->OnUpdateCommand(state);
        label->setText(QString::fromStdString(state.text.value_or(std::string())));
    }
}

bool CQueryChildFrame::event(QEvent* event)
{
    if (event->type() == WindowMessageEvent::EventType()) {
        auto* message = static_cast<WindowMessageEvent*>(event);
        Guarded([&] {
            switch (message->Message()) {
            case QM_SELECT_TABLE:
                if (m_pView)
                    SendWindowMessage(m_pView, QM_SELECT_TABLE, message->WParam(), message->LParam());
                break;
            case QM_SET_TABLE_NAMES:
                // The parameters carry addresses as integers: a vector of strings in LParam here,
                // a tree node in WParam below. The sender has to pass exactly these types, because
                // the casts cannot tell them apart.
                m_pTabBar->SetTableNames(reinterpret_cast<const std::vector<std::string>*>(message->LParam()));
                break;
            case QM_SHOW_PARAMETERS:
                OnShowParameters(reinterpret_cast<Tessilon::ITreeNodeBuilder::Node*>(message->WParam()));
                break;
            // QM_PARAMETER_CHANGED ends up here as well; what it brings about is the
            // UpdateCommands call below.
            default:
                break;
            }
        });
        // Each message of this event type is answered with 0 and counts as handled, so none of
        // them goes on to QMainWindow.
        message->SetResult(0);
        UpdateCommands();
        return true;
    }
    return QMainWindow::event(event);
}

void CQueryChildFrame::SetTheme(int theme)
{
    // Theme 5 draws the panes flat, the others with their frames.
    for (QDockWidget* pane : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (QWidget* content = pane->widget())
            content->setContentsMargins(theme == 5 ? 0 : 1, theme == 5 ? 0 : 1, theme == 5 ? 0 : 1, theme == 5 ? 0 : 1);
}

// Accepted without effect, like SetTabColor below: neither value changes anything in the frame.
void CQueryChildFrame::SetTabAppearance(int) {}

void CQueryChildFrame::SetTabColor(int) {}

}  // namespace Kestrune
