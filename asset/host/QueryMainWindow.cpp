#include "asset/host/QueryMainWindow.h"

#include <functional>

#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

#include "asset/host/HostMenuBar.h"
#include "asset/host/QueryHost.h"
#include "platform/ui/qt/WindowMessageEvent.h"

namespace AssetHost {

namespace {

QMenu* AddQueryMenu(QMenuBar* bar, QObject* owner, std::function<void()> open)
{
    QMenu* menu = bar->addMenu(QStringLiteral("查询(&Q)"));
    menu->setObjectName(QStringLiteral("查询"));
    QAction* action = menu->addAction(QStringLiteral("统计查询..."));
    action->setObjectName(QStringLiteral("统计查询..."));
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
        statusBar()->addWidget(label, pane == 101 ? 1 : 0);
    }
    AddQueryMenu(menuBar(), this, [this] { OpenQuery(m_strType, m_strLibrary); });
}

CQueryMainWindow::~CQueryMainWindow()
{
    // The query windows go with the module's template, while the area and
    // the status panes they report to still exist.
    m_pHost.reset();
}

bool CQueryMainWindow::OpenQuery(const std::string& type, const std::string& library)
{
    m_strType = type;
    m_strLibrary = library;
    if (!m_pHost)
        m_pHost = std::make_unique<CQueryModuleHost>(this);
    if (!m_pHost->Load(library.empty() ? CQueryModuleHost::DefaultLibraryPath() : library))
        return false;
    return m_pHost->OpenQueryWindow(type);
}

QLabel* CQueryMainWindow::GetStatusPane(unsigned id) const
{
    return statusBar()->findChild<QLabel*>(QString::number(id));
}

bool CQueryMainWindow::event(QEvent* event)
{
    if (event->type() == WindowMessageEvent::EventType()) {
        const auto* message = static_cast<WindowMessageEvent*>(event);
        m_messages.push_back({message->Message(), message->WParam(), message->LParam()});
        event->accept();
        return true;
    }
    return QMainWindow::event(event);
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
        queries->resize(window->size());
        queries->show();
        if (!queries->OpenQuery("0"))
            queries->close();
    });
}

}  // namespace AssetHost
