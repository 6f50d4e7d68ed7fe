/*
 * Hosts the query module's windows in an MDI area and keeps the surrounding window in step with
 * them. OpenQuery creates and loads the module host on first use; the module then talks back
 * through window message events, which event() records and sorts by number. Sub-window activation
 * and the closing message together maintain m_frames, the list that decides when the query tool
 * bar appears and when the normal bars return. InstallQueryCommands at the end gives another
 * window a menu item that opens such a window on its own.
 */
#include "asset/host/QueryMainWindow.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include "asset/host/HostMenuBar.h"
#include "asset/host/QueryHost.h"
#include "asset/commonlib/database/tree/TreeNodeBuilder.h"
#include "platform/ui/qt/WindowMessageEvent.h"

namespace AssetHost {

namespace {

QMenu* AddQueryMenu(QMenuBar* bar, QObject* owner, std::function<void()> open)
{
    QMenu* menu = bar->addMenu(QStringLiteral("查询(&Q)"));
    menu->setObjectName(QStringLiteral("查询"));
    QAction* action = menu->addAction(QStringLiteral("统计查询..."));
    action->setObjectName(QStringLiteral("统计查询..."));
    // The owner is the connection's context, so the callback and what it captured aren't called
    // once the owner is gone.
    QObject::connect(action, &QAction::triggered, owner, std::move(open));
    return menu;
}

}  // namespace

CQueryMainWindow::CQueryMainWindow(QWidget* parent) : QMainWindow(parent), m_pArea(new QMdiArea(this))
{
    setCentralWidget(m_pArea);
    for (unsigned pane : {101u, 102u}) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(QString::number(pane));
        // Stretch 1 gives pane 101 the free width of the status bar, while 102 takes only what its
        // text needs.
        statusBar()->addWidget(label, pane == 101 ? 1 : 0);
    }
    // The members are read when the item is clicked, so the menu repeats the type and library of
    // the latest OpenQuery call.
    AddQueryMenu(menuBar(), this, [this] { OpenQuery(m_strType, m_strLibrary); });
    connect(m_pArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        OnSubWindowActivated(window);
    });
}

CQueryMainWindow::~CQueryMainWindow()
{
    // The query windows go with the module's template, while the area and
    // the status panes they report to still exist.
    m_pHost.reset();
}

bool CQueryMainWindow::OpenQuery(const std::string& type, const std::string& library)
{
    // Stored before loading, so that after a failure the menu item tries again with the same
    // values.
    m_strType = type;
    m_strLibrary = library;
    if (!m_pHost)
        m_pHost = std::make_unique<CQueryModuleHost>(this);
    // Load returns at once when a template is already there: after the first success a different
    // library path has no effect on this window.
    if (!m_pHost->Load(library.empty() ? CQueryModuleHost::DefaultLibraryPath() : library))
        return false;
    return m_pHost->OpenQueryWindow(type);
}

QLabel* CQueryMainWindow::GetStatusPane(unsigned id) const
{
    // Panes are found by their number as object name, 101 as "101"; an unknown number gives null.
    return statusBar()->findChild<QLabel*>(QString::number(id));
}

namespace {

bool IsQueryFrame(const QWidget* widget)
{
    // A widget without this dynamic property yields an invalid QVariant, which converts to false,
    // so other widgets in the area are passed over.
    return widget && widget->property("queryFrame").toBool();
}

}  // namespace

QWidget* CQueryMainWindow::ActiveQueryFrame() const
{
    QMdiSubWindow* active = m_pArea->activeSubWindow();
    return active && IsQueryFrame(active->widget()) ? active->widget() : nullptr;
}

bool CQueryMainWindow::event(QEvent* event)
{
    if (event->type() != WindowMessageEvent::EventType())
        return QMainWindow::event(event);
    auto* message = static_cast<WindowMessageEvent*>(event);
    // The record keeps bare numbers. In 1224 the first parameter and in 1225 the second is an
    // address whose target isn't copied, so later readers must not rely on it.
    m_messages.push_back({message->Message(), message->WParam(), message->LParam()});
    event->accept();
    switch (message->Message()) {
    case 1224:
        // The first parameter is the address of the chosen tree node. Its "queryid" text is
        // converted with strtol, so "12" selects query 12 and a missing key selects 0. A zero
        // address skips this but is still forwarded.
        if (message->WParam() != 0 && m_pHost) {
            const auto* node = reinterpret_cast<const Tessilon::ITreeNodeBuilder::Node*>(message->WParam());
            const std::string key = node->props.GetString("queryid", "");
            m_pHost->GetParam().ChooseQuery(static_cast<int>(std::strtol(key.c_str(), nullptr, 10)));
        }
        if (QWidget* frame = ActiveQueryFrame()) {
            // sendEvent delivers at once and doesn't take ownership, so a local event is enough
            // and the node address is passed on while the sender's call is still running.
            WindowMessageEvent forwarded(message->Message(), message->WParam(), message->LParam());
            QCoreApplication::sendEvent(frame, &forwarded);
        }
        break;
    case 1225:
        // Here the first parameter is the position in the chosen query's list and the second the
        // address of the new text.
        if (m_pHost && message->LParam() != 0)
            m_pHost->GetParam().SetParameterValue(message->WParam(),
                                                  reinterpret_cast<const char*>(message->LParam()));
        break;
    case 2024:
        if (message->WParam() == 0 && message->LParam() == 0)
            OnQueryWindowClosed();
        break;
    default:
        break;
    }
    return true;
}

void CQueryMainWindow::OnSubWindowActivated(QMdiSubWindow* window)
{
    QWidget* frame = window ? window->widget() : nullptr;
    // Qt also reports a null window when none is active; the bar then keeps its present buttons.
    if (!IsQueryFrame(frame))
        return;
    // Each frame is entered once however often it is activated, or the list would misrepresent the
    // open windows.
    if (std::find(m_frames.begin(), m_frames.end(), frame) == m_frames.end())
        m_frames.emplace_back(frame);
    QObject* buttons = frame->findChild<QObject*>(QStringLiteral("150"), Qt::FindDirectChildrenOnly);
    if (!m_pQueryBar) {
        // Done only when the bar is first made. Bars already hidden are not noted, so they stay
        // hidden when the noted ones are shown again.
        for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->objectName() != QStringLiteral("150") && !bar->isHidden()) {
                bar->hide();
                m_hiddenBars.push_back(bar);
            }
        m_pQueryBar = addToolBar(QStringLiteral("工具条"));
        m_pQueryBar->setObjectName(QStringLiteral("150"));
        m_pQueryBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    // The buttons follow the active query window.
    m_pQueryBar->clear();
    // Clearing the bar only detaches the actions; they remain children of the frame's "150"
    // object. A frame without that object gets an empty bar.
    if (buttons)
        for (QObject* child : buttons->children())
            if (auto* action = qobject_cast<QAction*>(child))
                m_pQueryBar->addAction(action);
}

void CQueryMainWindow::OnQueryWindowClosed()
{
    // The window that closes is no query window any more. The sub-windows
    // may be going themselves: only the frames are asked.
    m_frames.erase(std::remove_if(m_frames.begin(), m_frames.end(),
                                  [](const QPointer<QWidget>& frame) { return !IsQueryFrame(frame.data()); }),
                   m_frames.end());
    // As long as another query window is left, the panes and tool bars stay as they are.
    if (!m_frames.empty())
        return;
    // The condition of a closed window is no condition any more.
    for (unsigned pane : {101u, 102u})
        if (QLabel* label = GetStatusPane(pane))
            label->clear();
    // The frame is still on its way out: the window goes after it.
    if (m_bCloseWithLastQuery)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    // The pointer is reset as well, because a null m_pQueryBar is what makes the next activation
    // build the bar and hide the others again.
    delete m_pQueryBar;
    m_pQueryBar = nullptr;
    for (const QPointer<QToolBar>& bar : m_hiddenBars)
        if (bar)
            bar->show();
    m_hiddenBars.clear();
}

}  // namespace AssetHost

namespace AssetHost {

void InstallQueryCommands(QWidget* window)
{
    if (!window)
        return;
    AddQueryMenu(WindowMenuBar(window), window, [window] {
        auto* queries = new CQueryMainWindow();
        queries->setAttribute(Qt::WA_DeleteOnClose);
        queries->SetCloseWithLastQuery(true);
        queries->resize(window->size());
        // The window that opened it comes to the front again with its menus.
        QObject::connect(queries, &QObject::destroyed, window, [window] {
            window->raise();
            window->activateWindow();
        });
        // Shown before the query opens. If that fails, close() deletes the window through
        // WA_DeleteOnClose, and the destroyed handler brings the opening window forward.
        queries->show();
        if (!queries->OpenQuery("0"))
            queries->close();
    });
}

}  // namespace AssetHost
