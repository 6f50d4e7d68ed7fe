/*
 * Runs the main window: menus, tool bars, dock panes, status bar and the child windows for data
 * entry and queries. Commands are registered by number with a router, which gets its targets from
 * a route provider and asks FilterCommand for leave. m_nFrameMode tells which menu and bars belong
 * to the current window, and leaving full screen rebuilds them from it. Opening a query remembers
 * the window it came from, and closing a query-design window goes back there through
 * CloseTaskWindows and then RestoreFromQuery. Bars, docks and panes are looked up by object names
 * made of their numbers.
 */
#include "client/app/ui/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStatusBar>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>

#include "client/app/ui/CommandBarTables.h"
#include "client/app/ui/DialogFont.h"
#include "client/app/ui/FrameResources.h"
#include "client/app/ui/LineTypeSelecter.h"
#include "client/app/ui/FrameTaskDocument.h"
#include "client/app/ui/MDIClientWnd.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"

namespace {

const char* const kFrameTitle = "凯岚通用报表管理系统";
const char* const kZoomMessage = "请输入一个介于10到400之间的整数";

// Fixed properties of one dock pane. controlId becomes the object name of the window inside, while
// the dock itself is named by the pane number.
struct PaneLayout {
    const char* title;
    Qt::DockWidgetArea area;
    bool closable;
    bool floatable;
    int controlId;
};

// Keyed by pane number. A number missing here has no pane: GetPane returns null for it even when
// asked to create one.
const std::map<int, PaneLayout>& FramePaneLayouts()
{
    static const std::map<int, PaneLayout> layouts = {
        {216, {"单位列表", Qt::LeftDockWidgetArea, false, false, 59649}},
        {217, {"单位树", Qt::LeftDockWidgetArea, false, false, 59650}},
        {221, {"审核信息(单击错误可定位出错单元格)", Qt::BottomDockWidgetArea, true, false, 59654}},
        {229, {"", Qt::LeftDockWidgetArea, true, true, 59657}},
        {236, {"", Qt::LeftDockWidgetArea, true, true, 275}},
        {237, {"", Qt::LeftDockWidgetArea, true, true, 59655}},
        {238, {"单元格属性", Qt::RightDockWidgetArea, true, true, 59658}},
        {274, {"结果目录", Qt::LeftDockWidgetArea, false, false, 275}},
    };
    return layouts;
}

QString Id(unsigned id)
{
    return QString::number(id);
}

// Digits with an optional sign, as the table utilities' integer test; false
// also when the value does not fit an int.
bool FrameParseInteger(const QString& text, int& value)
{
    if (text.isEmpty())
        return false;
    int start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A sign alone is not a number.
    if (start == text.size())
        return false;
    for (int i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

}  // namespace

// Commands, route provider and filter are registered before the first menu and tool bar are
// loaded, because loading binds the new actions to the router. Style and title come last, when the
// widgets they affect exist.
CMainFrame::CMainFrame(CMainFrameServices services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)), m_router(std::make_unique<CommandRouter>())
{
    setObjectName(QStringLiteral("127"));
    UseDialogFont(this);
    m_mdiArea = new CMDIClientWnd([this] { return Task(); }, this);
    setCentralWidget(m_mdiArea);

    // Status bar: message pane, a stretching pane, the database pane 146
    // (110 px), a 30 px pane and the Caps Lock pane.
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("59393"));
    const struct {
        const char* name;
        int width;
        int stretch;
    } panes[] = {{"0", 0, 0}, {"1", 0, 1}, {"146", 110, 0}, {"3", 30, 0}, {"59137", 0, 0}};
    for (const auto& pane : panes) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(pane.name));
        if (pane.width > 0)
            label->setFixedWidth(pane.width);
        // Permanent widgets stay visible while a temporary status message is shown. Pane 1 alone
        // has a stretch, so it takes the spare width.
        bar->addPermanentWidget(label, pane.stretch);
    }
    auto* database = bar->findChild<QLabel*>(QStringLiteral("146"));
    database->setText(QStringLiteral("当前数据库"));
    // QLabel has no signal for a double click, so the frame watches this pane through eventFilter.
    database->installEventFilter(this);

    AddFrameCommands();
    // The targets are worked out when the router asks, because the task and the active child
    // change. A child whose widget is not a CFrameChild contributes no view targets; frame and
    // application are still offered.
    m_router->SetRouteProvider([this] {
        CommandRoute route;
        route.taskDocument = Task();
        if (QMdiSubWindow* child = ActiveChild()) {
            if (auto* targets = dynamic_cast<CFrameChild*>(child->widget())) {
                route.view = targets->GetActiveViewTarget();
                route.viewDocument = targets->GetDocumentTarget();
                route.window = targets->GetWindowTarget();
            }
        }
        route.frame = this;
        route.application = m_services.application;
        return route;
    });
    m_router->SetFilter([this](unsigned id) { return FilterCommand(id); });

    LoadMenuBar(127);
    CreateMainToolBar();

    // These values hold when no theme service is set; otherwise the service may replace them.
    int paint = 1;
    int pane = 2;
    if (m_services.getWindowTheme)
        m_services.getWindowTheme(paint, pane);
    ApplyWindowStyle(paint, pane);
    UpdateFrameTitle();
}

// Defined here, where CommandRouter is a complete type, as the unique_ptr needs in order to delete
// it.
CMainFrame::~CMainFrame() = default;

// Null when no task is open or no service is set. The document is asked for at each use and not
// kept, since commands can close or replace it.
CFrameTaskDocument* CMainFrame::Task() const
{
    return m_services.getTaskDocument ? m_services.getTaskDocument() : nullptr;
}

// activeSubWindow can be null while the application itself is not active, though children are
// open; currentSubWindow still names the child then. Null therefore means that there is no child
// to work on.
QMdiSubWindow* CMainFrame::ActiveChild() const
{
    QMdiSubWindow* child = m_mdiArea->activeSubWindow();
    if (child == nullptr && !m_mdiArea->subWindowList().isEmpty())
        child = m_mdiArea->currentSubWindow();
    return child;
}

// Pairs command numbers with their handlers and with the updates that enable, show or check them.
// Most handlers look up the task again when they run, since an update made earlier says nothing
// about the present state.
void CMainFrame::AddFrameCommands()
{
    auto withTask = [this](CommandState& s) { s.Enable(Task() != nullptr); };
    AddCommand(40438, [this] { OnDataEntry(); });
    for (unsigned id : {40438u, 40440u, 40572u, 40574u, 40441u, 40511u, 40468u})
        AddUpdate(id, withTask);
    // id is captured by value, because the loop variable is gone by the time the command runs.
    for (unsigned id : {40440u, 40572u, 40574u})
        AddCommand(id, [this, id] { OnQueryWindow(id); });
    AddCommand(40441, [this] { OnQueryWindow(40441); });
    AddCommand(1124, [this] { OnQueryResultWindow(); });
    AddCommand(40511, [this] { OnQuickQuery(); });
    AddCommand(40468, [this] {
        if (Task() != nullptr)
            (void)m_router->Execute(40269, CommandSource::Code);
    });
    AddUpdate(40468, [this](CommandState& s) {
        CFrameTaskDocument* doc = Task();
        s.Enable(doc != nullptr);
        const bool multi = doc != nullptr && doc->IsMultiPeriod();
        // Searches the whole frame, because a menu and a tool bar can each hold an action with
        // this name; a task with a single period hides them all.
        for (QAction* action : findChildren<QAction*>(QStringLiteral("40468")))
            action->setVisible(multi);
        s.Show(multi);
        // The button shows the period; the menu entry keeps its text.
        if (auto* bar = findChild<QToolBar*>(QStringLiteral("127"))) {
            if (auto* button = bar->findChild<QAction*>(QStringLiteral("40468"))) {
                // Without a task the caption stays 任务时间; with one, a colon and the period text
                // follow.
                QString text = QStringLiteral("任务时间");
                if (doc != nullptr)
                    text += ':' + QString::fromStdString(doc->GetPeriodText());
                button->setText(text);
            }
        }
    });
    AddCommand(40583, [this] {
        if (m_services.onUserManage)
            m_services.onUserManage();
    });
    AddUpdate(40583, [this](CommandState& s) {
        s.Enable(m_services.isUserManageEnabled && m_services.isUserManageEnabled());
    });
    AddCommand(40368, [this] {
        if (m_services.onNetworkSettings)
            m_services.onNetworkSettings();
    });
    AddCommand(144, [this] { OnFullScreen(); });
    AddUpdate(144, [this](CommandState& s) {
        QMdiSubWindow* child = ActiveChild();
        s.Enable(child == nullptr || child->isVisible());
    });
    AddCommand(40326, [this] { OnLeaveFullScreen(); });
    // Two pairs of numbers per style: theme and pane go to the service that stores the choice,
    // paint and paneTheme to ApplyWindowStyle. They differ, so 40451 stores 1 and 2 but applies 0
    // and 1.
    const struct {
        unsigned id;
        int theme, pane, paint, paneTheme;
    } styles[] = {{40451, 1, 2, 0, 1}, {40452, 2, 1, 2, 5}, {40453, 3, 2, 3, 1}};
    for (const auto& style : styles) {
        AddCommand(style.id, [this, style] {
            if (m_services.setWindowTheme)
                m_services.setWindowTheme(style.theme, style.pane);
            ApplyWindowStyle(style.paint, style.paneTheme);
        });
        AddUpdate(style.id, [this, style](CommandState& s) { s.SetCheck(m_nPaintTheme == style.paint); });
    }
    // Goes through closeEvent, so while a task and a child window are open this closes the child
    // and not the program.
    AddCommand(57665, [this] { close(); });
}

// Returns false to stop a command. Commands that open another task first clear the current one
// away: the user agrees, may save the edits, and 57602 is run before the new command is let
// through. The order matters, because a refusal or a failed save must leave the old task as it
// was.
bool CMainFrame::FilterCommand(unsigned id)
{
    CFrameTaskDocument* doc = Task();
    if (id == 57601 && ActiveChild() != nullptr)
        return false;
    const bool opens = id == 57600 || id == 57601 || (id >= 57616 && id <= 57631);
    if (opens && doc != nullptr) {
        // Refused outright while a task is open, before any question is asked.
        if (id == 57616)
            return false;
        if (MessageBox("打开新任务会导致自动关闭旧任务, 继续打开吗?.", {}, MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
        if (doc->IsModified()) {
            // snprintf cuts the question when the title is too long for 1024 bytes and still ends
            // it with a zero.
            char text[1024];
            std::snprintf(text, sizeof text, "将改动保存到%s?", doc->GetTitle().c_str());
            if (MessageBox(text, {}, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                (void)m_router->Execute(57603, CommandSource::Code);
                // A save that failed leaves the edits: keep the task open.
                if (doc->IsModified())
                    return false;
            }
            // Reached after a refusal to save as well as after a good save, so that the following
            // 57602 finds no unsaved edits.
            doc->SetModifiedFlag(false);
        }
        (void)m_router->Execute(57602, CommandSource::Code);
        return true;
    }
    // Unlike opening, this question has a Cancel. Cancel stops the command, No drops the edits by
    // clearing the flag, and Yes goes on only if the save has cleared the flag itself.
    if (id == 40444 && doc != nullptr) {
        if (doc->IsModified()) {
            char text[1024];
            std::snprintf(text, sizeof text, "将改动保存到%s?", doc->GetTitle().c_str());
            const int answer = MessageBox(text, {}, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return false;
            if (answer == IDYES) {
                (void)m_router->Execute(57603, CommandSource::Code);
                if (doc->IsModified())
                    return false;
            }
            doc->SetModifiedFlag(false);
        }
    }
    return true;
}

// The bars are deleted at once and not later, because new bars reuse the same object names and a
// lookup by name must not meet an old one. Controls placed on a bar are deleted with it, the
// line-type selecter included.
void CMainFrame::RemoveToolBars()
{
    const QList<QToolBar*> bars = findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        removeToolBar(*it);
        delete *it;
    }
}

// Binds the bar once all its entries are in place but does not refresh their states. A caller that
// adds several bars runs UpdateAll once at the end; AddCommandBar does both steps for a single
// bar.
QToolBar* CMainFrame::AddToolBar(unsigned resource, const QString& title)
{
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(Id(resource));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const CommandBarEntry& entry : ToolBarTable(resource))
        AddCommandBarControl(bar, resource, entry);
    addToolBar(Qt::TopToolBarArea, bar);
    m_router->BindAll(bar);
    return bar;
}

QToolBar* CMainFrame::AddCommandBar(unsigned resource, const QString& title)
{
    QToolBar* bar = AddToolBar(resource, title);
    m_router->UpdateAll();
    return bar;
}

CLineTypeSelecter* CMainFrame::GetLineTypeSelecter() const
{
    return m_wndLineType.data();
}

// Turns one table entry into a control: 0 is a separator, five numbers become combo boxes, and the
// rest become actions whose object name is the command number.
void CMainFrame::AddCommandBarControl(QToolBar* bar, unsigned resource, const CommandBarEntry& entry)
{
    const QString text = QString::fromStdString(entry.text);
    switch (entry.id) {
    case 0:
        bar->addSeparator();
        return;
    case 119: {
        auto* combo = new QComboBox(bar);
        combo->setObjectName(Id(119));
        combo->setEditable(true);
        // SetMoneyUnit selects by position, 0 for 元, 1 for 千元, 2 for 万元 and 3 for 亿元, so the order
        // here and the indexes there must change together.
        combo->addItems({QStringLiteral("元"), QStringLiteral("千元"), QStringLiteral("万元"), QStringLiteral("亿元")});
        bar->addWidget(new QLabel(text, bar));
        bar->addWidget(combo);
        return;
    }
    case 1054: {
        auto* combo = new QComboBox(bar);
        combo->setObjectName(Id(1054));
        combo->setEditable(true);
        combo->setFixedWidth(65);
        for (const char* item : {"200%", "160%", "120%", "100%", "75%", "50%", "25%", "自适应"})
            combo->addItem(QString::fromUtf8(item));
        // Position 3 is 100%, so a change to the list above must move this index too.
        combo->setCurrentIndex(3);
        bar->addWidget(combo);
        return;
    }
    case 40442: {
        auto* combo = new QFontComboBox(bar);
        combo->setObjectName(Id(40442));
        combo->setEditable(false);
        bar->addWidget(combo);
        return;
    }
    case 40443: {
        auto* combo = new QComboBox(bar);
        combo->setObjectName(Id(40443));
        for (int size : QFontDatabase::standardSizes())
            combo->addItem(QString::number(size));
        bar->addWidget(combo);
        return;
    }
    case 33921:
        // The bar owns the combo; a bar made later makes a new one.
        if (m_wndLineType.isNull()) {
            m_wndLineType = new CLineTypeSelecter(bar);
            m_wndLineType->setFixedSize(80, m_wndLineType->sizeHint().height());
            m_wndLineType->setFocusPolicy(Qt::StrongFocus);
            bar->addWidget(m_wndLineType);
        }
        return;
    default:
        break;
    }
    QAction* action = bar->addAction(CommandIcon(entry.id), text);
    action->setObjectName(Id(entry.id));
    if (entry.id >= 40448 && entry.id <= 40450)
        action->setVisible(false);
    if (entry.id == 33920) {
        // The border popup of toolbar 141, which can be torn off as "Borders".
        auto* popup = new QMenu(bar);
        popup->setObjectName(Id(141));
        popup->setWindowTitle(QStringLiteral("Borders"));
        popup->setTearOffEnabled(true);
        popup->setFixedWidth(115);
        for (const CommandBarEntry& border : ToolBarTable(141)) {
            QAction* item = popup->addAction(CommandIcon(border.id), QString::fromStdString(border.text));
            item->setObjectName(Id(border.id));
        }
        action->setMenu(popup);
        // Splits the button: its main part triggers 33920 itself, and the arrow beside it opens
        // the border popup.
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // On bar 513 these three entries show their icon alone, against the text-under-icon style set
    // for the whole bar.
    if (resource == 513 && entry.id >= 32985 && entry.id <= 32987) {
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

// Replaces the whole content of the menu bar with one table. A top entry without children becomes
// a direct action, the others become menus, and everything is bound to the router after it has
// been built.
void CMainFrame::LoadMenuBar(unsigned resource)
{
    QMenuBar* bar = menuBar();
    bar->clear();
    bar->setObjectName(Id(resource));
    // A std::function, so that the lambda can call itself for nested menus. It captures itself by
    // reference and is therefore usable only while this function runs.
    std::function<void(QMenu*, const std::vector<CommandBarEntry>&)> fill =
        [&fill](QMenu* menu, const std::vector<CommandBarEntry>& items) {
            for (const CommandBarEntry& item : items) {
                // An entry with children becomes a submenu, and its own number is not used.
                if (!item.items.empty()) {
                    fill(menu->addMenu(QString::fromStdString(item.text)), item.items);
                } else if (item.id == 0) {
                    menu->addSeparator();
                } else {
                    QAction* action = menu->addAction(QString::fromStdString(item.text));
                    action->setObjectName(Id(item.id));
                }
            }
        };
    QMenu* seventh = nullptr;
    for (const CommandBarEntry& top : MenuTable(resource)) {
        if (top.items.empty() && top.id != 0) {
            QAction* action = bar->addAction(QString::fromStdString(top.text));
            action->setObjectName(Id(top.id));
        } else {
            QMenu* menu = bar->addMenu(QString::fromStdString(top.text));
            fill(menu, top.items);
            // The count is taken after the menu was added, so 7 means this very menu. If the
            // seventh entry is a direct action, seventh stays null and nothing is adjusted later.
            if (bar->actions().size() == 7)
                seventh = menu;
        }
    }
    // Qt calls the slots of a signal in the order they were connected, so binding comes first and
    // the adjustment of the seventh menu is connected after it.
    m_router->BindAll(bar);
    if (seventh != nullptr) {
        // After the updates of the opening menu: a data-entry view has no
        // extraction from the annual report or the accounts software.
        connect(seventh, &QMenu::aboutToShow, this, [this, seventh] { AdjustExtractionMenu(seventh); });
    }
}

// Changes the opened menu only when the active child reports a data-entry view. The entries are
// really taken out, so they return when LoadMenuBar builds the menu again.
void CMainFrame::AdjustExtractionMenu(QMenu* menu)
{
    QMdiSubWindow* child = ActiveChild();
    auto* targets = child != nullptr ? dynamic_cast<CFrameChild*>(child->widget()) : nullptr;
    if (targets == nullptr || !targets->IsDataEntryView())
        return;
    // actions() returns the list by value, so removing entries does not disturb the loop.
    // deleteLater puts the deletion off until the opening of the menu has been dealt with.
    for (QAction* action : menu->actions()) {
        const unsigned id = CommandIdOf(action);
        if (id == 40780 || id == 40263) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    // The list is read again, since the entry that was last before may just have been removed.
    const QList<QAction*> rest = menu->actions();
    if (!rest.isEmpty() && rest.back()->menu() != nullptr)
        menu->removeAction(rest.back());
}

// Loads the menu and bars for a mode: 1 for data entry, 4 for query design, 5 for query results, 6
// for the quick query, and the start set for other values. The old bars go first because numbers
// repeat; 502, for instance, belongs to both mode 1 and mode 4.
void CMainFrame::LoadCommandBars(int mode)
{
    RemoveToolBars();
    m_nFrameMode = mode;
    switch (mode) {
    case 1:
        LoadMenuBar(131);
        AddToolBar(131, QStringLiteral("标准"));
        AddToolBar(502, QStringLiteral("缩放"));
        break;
    case 4:
        // In this mode the menu and the main bar have different numbers, 509 and 449, whereas the
        // other modes use one number for both.
        LoadMenuBar(509);
        AddToolBar(449, QStringLiteral("主工具条"));
        AddToolBar(502, QStringLiteral("缩放"));
        break;
    case 5:
    case 6:
        LoadMenuBar(mode == 5 ? 448 : 513);
        AddToolBar(mode == 5 ? 448 : 513, QStringLiteral("标准"));
        break;
    default:
        LoadMenuBar(127);
        AddToolBar(127, QStringLiteral("标准"));
        break;
    }
    if (mode == 1) {
        CFrameTaskDocument* doc = Task();
        // Certificate commands without their template in the task folder.
        const struct {
            unsigned id;
            const char* file;
        } certificates[] = {{40548, "certificate.properties"},
                            {40550, "certificate1.properties"},
                            {40532, "certificate2.properties"}};
        for (const auto& c : certificates) {
            // Without a task none of the files counts as present, so all three commands are
            // hidden.
            const bool present = doc != nullptr &&
                QFileInfo::exists(QString::fromStdString(doc->GetTaskFolder() + "/" + c.file));
            if (!present) {
                for (QAction* action : findChildren<QAction*>(Id(c.id)))
                    action->setVisible(false);
            }
        }
    }
    m_router->UpdateAll();
}

// Puts back the start bar and mode 0; the menu is left to the caller.
void CMainFrame::CreateMainToolBar()
{
    RemoveToolBars();
    AddToolBar(127, QStringLiteral("主工具条"));
    m_nFrameMode = 0;
    // CloseTaskWindows can come here out of full screen, so the frameless flag is taken off.
    // Changing a window flag hides the window, which is why it is shown again if it was visible.
    if (windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const bool shown = isVisible();
        setWindowFlag(Qt::FramelessWindowHint, false);
        if (shown)
            show();
    }
    m_router->UpdateAll();
}

// Gives the typed zoom in percent, 0 for 自适应, 100 when there is no zoom bar, and -1 after a
// message when the entry is refused. A caller must therefore treat 0 and -1 apart from real
// percentages.
int CMainFrame::GetZoomScale()
{
    auto* bar = findChild<QToolBar*>(QStringLiteral("502"));
    QComboBox* combo = bar != nullptr ? bar->findChild<QComboBox*>(QStringLiteral("1054")) : nullptr;
    if (combo == nullptr)
        return 100;
    QString text = combo->currentText();
    const bool hadPercent = text.trimmed().endsWith('%');
    // Strips blanks and percent signs from the end alone: "75 %" becomes 75, while a blank in
    // front stays and the entry is refused.
    while (!text.isEmpty() && (text.endsWith(' ') || text.endsWith('%')))
        text.chop(1);
    if (text == QStringLiteral("自适应"))
        return 0;
    int value = 0;
    // 0 is let through next to the range 10 to 400 and comes back as the same result as 自适应. 9 and
    // 401 are refused.
    if (!FrameParseInteger(text, value) || (value != 0 && value < 10) || value > 400) {
        // The entry stays as typed, so the user can mend it.
        (void)MessageBox(kZoomMessage, {}, MB_OK);
        return -1;
    }
    // A bare 75 is written back as 75%, so the box looks the same as after choosing from the list.
    if (!hadPercent)
        combo->setEditText(QString::number(value) + '%');
    return value;
}

// Exact comparison works because 1, 1000 and 100000000 are whole numbers that a double holds
// exactly. Every other unit, 10000 among them, selects 万元.
void CMainFrame::SetMoneyUnit(double unit)
{
    auto* combo = findChild<QComboBox*>(QStringLiteral("119"));
    if (combo == nullptr)
        return;
    int index = 2;
    if (unit == 1)
        index = 0;
    else if (unit == 1000)
        index = 1;
    else if (unit == 100000000)
        index = 3;
    combo->setCurrentIndex(index);
}

// Looks in the data-entry bar 131 alone and returns -1 when that bar or its combo is not loaded.
int CMainFrame::GetMoneyUnitIndex() const
{
    auto* bar = findChild<QToolBar*>(QStringLiteral("131"));
    QComboBox* combo = bar != nullptr ? bar->findChild<QComboBox*>(QStringLiteral("119")) : nullptr;
    return combo != nullptr ? combo->currentIndex() : -1;
}

// pane is a position from 0 to 4, not the number of the label: 2 addresses the database pane 146.
// Other positions are ignored.
void CMainFrame::SetStatusPaneText(int pane, const std::string& text)
{
    static const char* const names[] = {"0", "1", "146", "3", "59137"};
    if (pane < 0 || pane > 4)
        return;
    if (auto* label = statusBar()->findChild<QLabel*>(QString::fromLatin1(names[pane])))
        label->setText(QString::fromStdString(text));
}

// The factory is merely stored here. ShowPane calls it when neither the dock nor m_paneWindows has
// a window for the pane.
void CMainFrame::SetPaneFactory(int paneId, PaneFactory factory)
{
    m_paneFactories[paneId] = std::move(factory);
}

void CMainFrame::SetInputFrameFactory(std::function<QWidget*()> factory)
{
    m_inputFrameFactory = std::move(factory);
}

// Finds a dock by its number or, when create is set, makes it from the table, hidden and empty.
// ShowPane puts the window in and makes it visible, so a caller may get a dock that has no widget
// yet.
QDockWidget* CMainFrame::GetPane(int paneId, bool create)
{
    if (auto* dock = findChild<QDockWidget*>(Id(paneId), Qt::FindDirectChildrenOnly))
        return dock;
    const auto layout = FramePaneLayouts().find(paneId);
    if (!create || layout == FramePaneLayouts().end())
        return nullptr;
    auto* dock = new QDockWidget(QString::fromUtf8(layout->second.title), this);
    dock->setObjectName(Id(paneId));
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable;
    if (layout->second.closable)
        features |= QDockWidget::DockWidgetClosable;
    if (layout->second.floatable)
        features |= QDockWidget::DockWidgetFloatable;
    dock->setFeatures(features);
    dock->setWindowIcon(PaneIcon(paneId));
    dock->resize(200, 120);
    addDockWidget(layout->second.area, dock);
    dock->hide();
    return dock;
}

// Fills an empty dock from the kept windows first and from the factory second, so that a window
// made once is used again. Unit panes that already had their window are sent 1127 instead; one
// filled just now is not.
void CMainFrame::ShowPane(int paneId)
{
    QDockWidget* dock = GetPane(paneId, true);
    if (dock == nullptr)
        return;
    if (dock->widget() == nullptr) {
        QWidget* window = nullptr;
        if (const auto kept = m_paneWindows.find(paneId); kept != m_paneWindows.end()) {
            window = kept->second;
        } else if (const auto factory = m_paneFactories.find(paneId);
                   factory != m_paneFactories.end() && factory->second) {
            // A factory may return null. The dock is then shown empty, nothing is kept, and the
            // next ShowPane asks the factory again.
            window = factory->second();
            if (window != nullptr)
                m_paneWindows[paneId] = window;
        }
        if (window != nullptr) {
            window->setObjectName(Id(FramePaneLayouts().at(paneId).controlId));
            dock->setWidget(window);
        }
    } else if (paneId == 216 || paneId == 217) {
        (void)SendPaneMessage(paneId, 1127, 0, 0);
    }
    dock->show();
    dock->raise();
}

// A visible pane gets the message and its answer is returned. A hidden one gets it only when
// lParam is not 0, and the caller still receives 0. So the 1127 with 0, 0 that ShowPane sends
// before show() is dropped for a hidden pane.
long CMainFrame::SendPaneMessage(int paneId, unsigned message, unsigned long wParam, long lParam)
{
    QDockWidget* dock = GetPane(paneId);
    QWidget* window = dock != nullptr ? dock->widget() : nullptr;
    // dynamic_cast turns null into null, so a missing dock, an empty dock and a window that takes
    // no messages all end at the next test; after it dock is known to exist.
    auto* target = dynamic_cast<CPaneMessageTarget*>(window);
    if (target == nullptr)
        return 0;
    if (dock->isVisible())
        return target->OnPaneMessage(message, wParam, lParam);
    if (lParam != 0)
        (void)target->OnPaneMessage(message, wParam, lParam);
    return 0;
}

// The tree pane 217 is told first and its answer is dropped; the caller gets the answer of the
// list pane 216.
long CMainFrame::SendToUnitPanes(unsigned message, unsigned long wParam, long lParam)
{
    (void)SendPaneMessage(217, message, wParam, lParam);
    return SendPaneMessage(216, message, wParam, lParam);
}

// The pane is shown first, so that its window can exist by the time the views are updated.
void CMainFrame::ShowAuditMessages()
{
    ShowPane(221);
    if (CFrameTaskDocument* doc = Task())
        doc->UpdateAllViews(3);
}

void CMainFrame::ShowCellPropertyPane()
{
    ShowPane(238);
}

// A double click on the database pane runs 33653 in document modes 1 and 3 and is then used up. In
// other modes, and for other events, the base class decides.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched->objectName() == QStringLiteral("146")) {
        CFrameTaskDocument* doc = Task();
        if (doc != nullptr && (doc->GetMode() == 1 || doc->GetMode() == 3)) {
            (void)m_router->Execute(33653, CommandSource::User);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Opens the data-entry window maximized and shows the unit list and unit tree beside it. False
// means that the factory made no window; without a factory an empty widget takes its place.
bool CMainFrame::CreateInputFrame()
{
    QWidget* frame = m_inputFrameFactory ? m_inputFrameFactory() : new QWidget;
    if (frame == nullptr)
        return false;
    // RestoreFromQuery recognises the data-entry window by this name.
    frame->setObjectName(QStringLiteral("131"));
    QMdiSubWindow* child = m_mdiArea->addSubWindow(frame);
    child->showMaximized();
    m_mdiArea->setActiveSubWindow(child);
    QDockWidget* list = GetPane(216, true);
    QDockWidget* tree = GetPane(217, true);
    ShowPane(217);
    ShowPane(216);
    // Both docks must exist for this call. It lays the tree over the list, so the list is raised
    // afterwards to be the front tab.
    tabifyDockWidget(list, tree);
    list->raise();
    return true;
}

// Nothing changes when there is no task or EnterDataMode fails. SetMoneyUnit has to follow
// LoadCommandBars, since it looks for its combo among the bars then loaded.
void CMainFrame::OnDataEntry()
{
    CFrameTaskDocument* doc = Task();
    if (doc == nullptr || !doc->EnterDataMode())
        return;
    doc->ClearCurrentTable();
    LoadCommandBars(1);
    (void)CreateInputFrame();
    SetMoneyUnit(doc->GetBaseUnit());
    doc->UpdateAllViews(1);
    UpdateFrameTitle();
}

// Closes the active child and, once no child is left, takes the frame back to its start state.
// With other children still open the docks, menu and bars stay.
void CMainFrame::CloseTaskWindows()
{
    QMdiSubWindow* active = ActiveChild();
    // A QPointer turns null when its window is destroyed, which can be later than close(), so
    // pointers to the closing window are cleared by hand.
    for (QPointer<QMdiSubWindow>* kept : {&m_pTemplateQueryFrame, &m_pVertQueryFrame, &m_pHoriQueryFrame,
                                          &m_pQueryResultFrame}) {
        if (active != nullptr && kept->data() == active)
            *kept = nullptr;
    }
    if (active != nullptr)
        active->close();
    if (ActiveChild() == nullptr) {
        // Deleting a dock deletes the pane window inside it, so the kept pointers have to go as
        // well.
        m_paneWindows.clear();
        for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            removeDockWidget(dock);
            delete dock;
        }
        CreateMainToolBar();
        LoadMenuBar(127);
    }
    m_bFullScreen = 0;
    m_nFrameMode = 0;
    // The document leaves its mode and its table data whichever child was closed; on the way back
    // to data entry, RestoreFromQuery sets mode 1 again.
    if (CFrameTaskDocument* doc = Task()) {
        doc->SetMode(2);
        doc->ClearTableData();
    }
    UpdateFrameTitle();
}

// Makes the task's query folders and, when there is a window to return to, puts the docks away.
// m_pReturnFrame must be set before the call, since it decides whether the layout is saved.
bool CMainFrame::PrepareForQuery()
{
    if (CFrameTaskDocument* doc = Task()) {
        const QString folder = QString::fromStdString(doc->GetTaskFolder());
        for (const char* sub : {"查询", "查询/模板", "查询/条件", "查询/结果"})
            (void)QDir().mkpath(folder + '/' + QString::fromUtf8(sub));
    }
    if (!m_pReturnFrame.isNull()) {
        // Saved while the docks are still shown; after the loop below the layout would record them
        // as hidden.
        m_queryLayout = saveState();
        m_hasQueryLayout = true;
        for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
            dock->hide();
        m_savedPaneWindows = m_paneWindows;
    }
    return true;
}

// Undoes PrepareForQuery: loads the menu and bars of the window returned to, then the dock layout,
// then activates that window. A data-entry window also gets document mode 1 and updated views,
// because CloseTaskWindows has set mode 2.
bool CMainFrame::RestoreFromQuery()
{
    if (m_pReturnFrame.isNull()) {
        m_nFrameMode = 4;
        return true;
    }
    if (m_pReturnFrame->widget() != nullptr && m_pReturnFrame->widget()->objectName() == QStringLiteral("131")) {
        LoadCommandBars(1);
        if (CFrameTaskDocument* doc = Task()) {
            doc->SetMode(1);
            doc->UpdateAllViews(1);
        }
    } else {
        LoadCommandBars(4);
    }
    // restoreState finds bars and docks by object name and can place only those that exist, so the
    // bars are loaded before it. The layout is used once and then dropped.
    if (m_hasQueryLayout) {
        (void)restoreState(m_queryLayout);
        m_hasQueryLayout = false;
        m_queryLayout.clear();
    }
    // A dock that has lost its window gets the kept one back; the dock's object name is the pane
    // number used as key.
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const auto kept = m_paneWindows.find(dock->objectName().toInt());
        if (dock->widget() == nullptr && kept != m_paneWindows.end())
            dock->setWidget(kept->second);
    }
    m_pReturnFrame->hide();
    m_pReturnFrame->showMaximized();
    m_mdiArea->setActiveSubWindow(m_pReturnFrame);
    UpdateFrameTitle();
    return true;
}

// Opens a child window for a query and returns null when the service makes none, which callers
// must test. Without a service an empty widget named by templateId takes its place.
QMdiSubWindow* CMainFrame::OpenQueryWindow(unsigned command, unsigned templateId)
{
    CFrameTaskDocument* doc = Task();
    CQueryWindowRequest request;
    request.command = command;
    request.templateId = templateId;
    if (doc != nullptr && templateId == 509) {
        // Path and database name are read before CloseDatabase, and the document's database is
        // closed before the query window is made.
        request.taskPath = doc->GetTaskFilePath();
        request.database = doc->GetDatabaseName();
        doc->CloseDatabase();
    }
    QWidget* window = nullptr;
    if (m_services.openQueryWindow) {
        window = m_services.openQueryWindow(request);
    } else {
        window = new QWidget;
        window->setObjectName(Id(templateId));
    }
    if (window == nullptr)
        return nullptr;
    QMdiSubWindow* child = m_mdiArea->addSubWindow(window);
    child->hide();
    child->showMaximized();
    m_mdiArea->setActiveSubWindow(child);
    return child;
}

void CMainFrame::OnQueryWindow(unsigned command)
{
    if (Task() == nullptr)
        return;
    // Results opened this way leave m_pReturnFrame and the docks alone, so a return window
    // remembered earlier is kept.
    if (command == 40441) {
        // The result window's own menus (the query module loads them).
        m_pQueryResultFrame = OpenQueryWindow(command, 448);
        if (!m_pQueryResultFrame.isNull())
            LoadCommandBars(5);
    } else {
        // Taken before the query window opens, because that window becomes the active child.
        // PrepareForQuery reads it straight away.
        m_pReturnFrame = ActiveChild();
        (void)PrepareForQuery();
        QMdiSubWindow* child = OpenQueryWindow(command, 509);
        (command == 40440 ? m_pTemplateQueryFrame : command == 40572 ? m_pHoriQueryFrame : m_pVertQueryFrame) = child;
        if (child != nullptr)
            LoadCommandBars(4);
    }
    UpdateFrameTitle();
}

void CMainFrame::OnQueryResultWindow()
{
    m_pReturnFrame = ActiveChild();
    (void)PrepareForQuery();
    m_pQueryResultFrame = OpenQueryWindow(1124, 448);
    if (!m_pQueryResultFrame.isNull()) {
        LoadCommandBars(5);
        // Comes after PrepareForQuery, which hides all docks when there is a window to return to;
        // the result list is then the one pane in view.
        ShowPane(274);
        UpdateFrameTitle();
    }
}

// Needs a task that can enter data mode. It neither remembers a return window nor hides the docks,
// so closing this window takes the ordinary path in closeEvent.
void CMainFrame::OnQuickQuery()
{
    CFrameTaskDocument* doc = Task();
    if (doc == nullptr || !doc->EnterDataMode())
        return;
    m_pQuickResultFrame = OpenQueryWindow(40511, 513);
    if (!m_pQuickResultFrame.isNull())
        LoadCommandBars(6);
    UpdateFrameTitle();
}

// With a task and a child open, a close request is turned into closing that child, and the program
// stays. A query-design window leads back to the window it came from; another child needs the
// document's consent first. So leaving the program from data entry takes a second close.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    CFrameTaskDocument* doc = Task();
    QMdiSubWindow* active = ActiveChild();
    if (active != nullptr && doc != nullptr &&
        (active == m_pTemplateQueryFrame || active == m_pVertQueryFrame || active == m_pHoriQueryFrame)) {
        // A query-design window: back to the window it came from.
        event->ignore();
        // The design window has to be gone before RestoreFromQuery brings the old one to the
        // front, and the mode set here is replaced there.
        CloseTaskWindows();
        (void)RestoreFromQuery();
        return;
    }
    if (active != nullptr && doc != nullptr) {
        event->ignore();
        // The edits are dropped only when the user let the window close.
        if (doc->CanCloseFrame()) {
            doc->SetModifiedFlag(false);
            CloseTaskWindows();
        }
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11) {
        (void)m_router->Execute(m_bFullScreen != 0 ? 40326 : 144, CommandSource::User);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CMainFrame::OnFullScreen()
{
    // A second entry would save the bare full-screen layout over the real one.
    if (m_bFullScreen != 0)
        return;
    m_bFullScreen = 1;
    // Read before the flag changes, since changing it hides the window and isVisible would then
    // say false.
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, true);
    // Saved while the bars are in place and the docks not yet hidden, so that leaving full screen
    // can bring both back.
    m_savedLayout = saveState();
    m_hasSavedLayout = true;
    statusBar()->hide();
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        dock->hide();
    RemoveToolBars();
    QToolBar* bar = AddToolBar(379, QStringLiteral("全屏"));
    // Taken out of the docking area and made a frameless tool window floating over the frame. The
    // frame stays its parent, so OnLeaveFullScreen finds it by name.
    removeToolBar(bar);
    bar->setParent(this, Qt::Tool | Qt::FramelessWindowHint);
    // Near the upper right corner: a frame 1000 pixels wide puts it 900 from the left and 50 down;
    // a frame narrower than 100 puts it at the left edge.
    bar->move(geometry().topLeft() + QPoint(std::max(0, width() - 100), 50));
    if (shown) {
        show();
        bar->show();
    }
}

void CMainFrame::OnLeaveFullScreen()
{
    m_bFullScreen = 0;
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("379")))
        delete bar;
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, false);
    if (shown)
        show();
    // OnFullScreen does not touch m_nFrameMode, so it still tells which bars were loaded before.
    // They must be back before restoreState can place them.
    if (m_nFrameMode == 0)
        CreateMainToolBar();
    else
        LoadCommandBars(m_nFrameMode);
    statusBar()->show();
    if (m_hasSavedLayout) {
        (void)restoreState(m_savedLayout);
        // The layout serves one return; running the command again without full screen does not
        // bring an old one back.
        m_hasSavedLayout = false;
        m_savedLayout.clear();
    }
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const auto kept = m_paneWindows.find(dock->objectName().toInt());
        if (dock->widget() == nullptr && kept != m_paneWindows.end())
            dock->setWidget(kept->second);
    }
}

// Theme 3 goes back to the application's own style and palette, 2 is Fusion with a light blue
// window colour, and other values are plain Fusion. The pane theme is just remembered here.
void CMainFrame::ApplyWindowStyle(int paintTheme, int paneTheme)
{
    m_nPaintTheme = paintTheme;
    m_nPaneTheme = paneTheme;
    // The numbers are kept even without a QApplication, so the check marks of the style commands
    // stay right; styles themselves need one.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QPalette palette;
    if (paintTheme == 3) {
        setStyle(nullptr);
        setPalette(QPalette());
        return;
    }
    // setStyle does not take ownership of the style, so one static object is made once and shared
    // by later calls.
    static QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (fusion != nullptr)
        setStyle(fusion);
    palette = fusion != nullptr ? fusion->standardPalette() : QPalette();
    if (paintTheme == 2)
        palette.setColor(QPalette::Window, QColor(216, 228, 248));
    setPalette(palette);
}

// Adds the document's title, cut at its first dot, so that "Plan.x" gives " - [Plan]". In frame
// modes 1 and 6 the name appears only while the document is in mode 3, so callers run this after
// changing the mode.
void CMainFrame::UpdateFrameTitle()
{
    CFrameTaskDocument* doc = Task();
    QString title = QString::fromUtf8(kFrameTitle);
    if (doc != nullptr && (m_nFrameMode == 0 || m_nFrameMode == 4 || m_nFrameMode == 5 || doc->GetMode() == 3)) {
        const std::string name = doc->GetTitle();
        title += QStringLiteral(" - [") + QString::fromStdString(name.substr(0, name.find('.'))) + ']';
    }
    setWindowTitle(title);
}
