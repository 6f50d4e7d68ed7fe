// Construction of the frame with its status bar, the window events, the
// window styles and the title.
#include "client/frame/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <algorithm>

#include "client/frame/DialogFont.h"
#include "client/document/FrameTaskDocument.h"
#include "client/frame/MDIClientWnd.h"
#include "platform/ui/qt/CommandRouter.h"
#include "query/QueryParam.h"

namespace {

const char* const kFrameTitle = "凯岚通用报表管理系统";

bool WindowModeIsDataEntry(const QMdiSubWindow* child)
{
    return child->widget() != nullptr && child->widget()->objectName() == QLatin1String("131");
}

}  // namespace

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
        bar->addPermanentWidget(label, pane.stretch);
    }
    auto* database = bar->findChild<QLabel*>(QStringLiteral("146"));
    database->setToolTip(QStringLiteral("当前数据库"));
    database->installEventFilter(this);
    // The pane shows what the task's update rule for 146 gives (the current
    // database's name in data entry), through an action the router keeps
    // up to date like every other; without a task it is empty.
    auto* databaseName = new QAction(database);
    databaseName->setObjectName(QStringLiteral("146"));
    connect(databaseName, &QAction::changed, database, [this, database, databaseName] {
        database->setText(Task() != nullptr ? databaseName->text() : QString());
    });

    AddFrameCommands();
    m_router->SetRouteProvider([this] {
        CommandRoute route;
        route.taskDocument = Task();
        if (QMdiSubWindow* child = ActiveChild()) {
            if (auto* targets = dynamic_cast<CFrameChild*>(child->widget())) {
                route.view = targets->GetActiveViewTarget();
                route.viewDocument = targets->GetDocumentTarget();
                route.window = targets->GetWindowTarget();
                route.ahead = targets->GetTargetAhead();
            }
        }
        route.frame = this;
        route.application = m_services.application;
        return route;
    });
    m_router->SetFilter([this](unsigned id) { return FilterCommand(id); });
    // No enabled command without an action: one that no target handles is
    // greyed, whatever an update rule says.
    m_router->SetEnableOnlyHandled(true);
    m_router->SetUpdateFilter([this](CommandState& state) {
        if (std::find(m_hiddenCommands.begin(), m_hiddenCommands.end(), state.id) != m_hiddenCommands.end())
            state.Show(false);
    });

    m_router->Bind(databaseName);
    LoadMenuBar(127);
    CreateMainToolBar();
    // A null activation also comes while a dialog has the focus: only when
    // no document window is left does it end the working mode.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* child) {
        if (child != nullptr || DocumentWindows().isEmpty())
            FollowActiveWindow();
    });
    if (g_pQueryParam != nullptr)
        g_pQueryParam->SetHost(this);
    // The toolbar buttons follow their update rules on the idle turn after
    // the user's input, as the menus do when they open.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installEventFilter(this);

    int paint = 1;
    int pane = 2;
    if (m_services.getWindowTheme)
        m_services.getWindowTheme(paint, pane);
    ApplyWindowStyle(paint, pane);
    UpdateFrameTitle();
}

CMainFrame::~CMainFrame()
{
    // The document windows go after this frame's members: they must not
    // reach the router through the activation signal.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
    disconnect(m_mdiArea, nullptr, this, nullptr);
    for (QMdiSubWindow* child : m_mdiArea->subWindowList())
        child->removeEventFilter(this);
    if (g_pQueryParam != nullptr && g_pQueryParam->GetHost() == this)
        g_pQueryParam->SetHost(nullptr);
    if (g_pQueryParam != nullptr && g_pQueryParam->GetCommandBars() == this)
        g_pQueryParam->SetCommandBars(nullptr);
    for (const QPointer<QWidget>& retired : m_retired)
        delete retired.data();
}

CFrameTaskDocument* CMainFrame::Task() const
{
    return m_services.getTaskDocument ? m_services.getTaskDocument() : nullptr;
}

QMdiSubWindow* CMainFrame::ActiveChild() const
{
    // A window that closed may still be the area's current one until it is
    // deleted.
    for (QMdiSubWindow* child : {m_mdiArea->activeSubWindow(), m_mdiArea->currentSubWindow()})
        if (child != nullptr && !child->isHidden())
            return child;
    const QList<QMdiSubWindow*> open = DocumentWindows();
    return open.isEmpty() ? nullptr : open.back();
}

void CMainFrame::SetStatusPaneText(int pane, const std::string& text)
{
    static const char* const names[] = {"0", "1", "146", "3", "59137"};
    if (pane < 0 || pane > 4)
        return;
    if (auto* label = statusBar()->findChild<QLabel*>(QString::fromLatin1(names[pane])))
        label->setText(QString::fromStdString(text));
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
        RequestFrameUpdate();
        break;
    default:
        break;
    }
    if (auto* child = qobject_cast<QMdiSubWindow*>(watched)) {
        // A window hides for other reasons too (new window flags): only a
        // close that went through hands the activation on.
        if (event->type() == QEvent::Close)
            child->setProperty("zkClosing", true);
        else if (event->type() == QEvent::Show)
            child->setProperty("zkClosing", false);
        else if (event->type() == QEvent::Hide && child->isHidden() && child->property("zkClosing").toBool()) {
            for (const auto& [window, from] : m_returnFrames)
                if (window == child && !from.isNull() && from != child && !from->isHidden())
                    m_mdiArea->setActiveSubWindow(from);
            FollowActiveWindow();
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched->objectName() == QStringLiteral("146")) {
        CFrameTaskDocument* doc = Task();
        if (doc != nullptr && (doc->GetMode() == 1 || doc->GetMode() == 3)) {
            (void)m_router->Execute(33653, CommandSource::User);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    CFrameTaskDocument* doc = Task();
    QMdiSubWindow* active = ActiveChild();
    if (active != nullptr && doc != nullptr) {
        // Only the active document window closes, after its questions: the
        // data-entry window asks the document's.
        event->ignore();
        if (WindowModeIsDataEntry(active) && !doc->CanCloseFrame())
            return;
        if (WindowModeIsDataEntry(active))
            doc->SetModifiedFlag(false);
        CloseTaskWindows();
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

void CMainFrame::UpdateFrameTitle()
{
    CFrameTaskDocument* doc = Task();
    QString title = QString::fromUtf8(kFrameTitle);
    if (doc != nullptr && (m_nFrameMode == 0 || m_nFrameMode == 4 || m_nFrameMode == 5 || doc->GetMode() == 3)) {
        const std::string name = doc->GetTitle();
        title += QStringLiteral(" - [") + QString::fromStdString(name.substr(0, name.find('.'))) + ']';
    }
    setWindowTitle(title);
    // A task opened or closed: the commands' states change with it.
    RequestFrameUpdate();
}
