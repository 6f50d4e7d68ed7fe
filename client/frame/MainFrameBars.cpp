// The menu bar and toolbars of each working mode.
#include "client/frame/MainFrame.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include "client/tableviews/CommandBarTables.h"
#include "client/frame/FrameObjectName.h"
#include "client/document/FrameTaskDocument.h"
#include "platform/ui/qt/CommandRouter.h"

void CMainFrame::RetireLater(QWidget* widget)
{
    // A switch of mode runs inside a click on one of the bars it replaces,
    // or inside a document window's close, whose activation signals and
    // the bars' own destruction signals are still on their way: the bar
    // goes once control is back in the event loop. Until then it is no
    // child of the frame, so no search by name finds it instead of its
    // successor of the same name; the frame deletes what still waits when
    // it goes first (a quit with no turn of the loop left).
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
    std::erase_if(m_retired, [](const QPointer<QWidget>& kept) { return kept.isNull(); });
    m_retired.emplace_back(widget);
}

void CMainFrame::RemoveToolBars()
{
    const QList<QToolBar*> bars = findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        // The query windows' bars are made once and shown again by them.
        if ((*it)->objectName().startsWith(QLatin1String("Query.toolbar."))) {
            (*it)->hide();
            continue;
        }
        removeToolBar(*it);
        RetireLater(*it);
    }
}

QToolBar* CMainFrame::AddToolBar(unsigned resource, const QString& title)
{
    auto* bar = new QToolBar(title, this);
    m_bPeriodActionsFound = false;  // the bar may hold the task time's button
    bar->setObjectName(FrameObjectName(resource));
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

void CMainFrame::DropStaleMenus()
{
    // QMenuBar::clear takes the menus' actions off the bar but leaves the
    // menus themselves alive as its children; each mode switch (ours or a
    // query window's own menu) would add a set of menus that only dies
    // with the frame, and quitting after long use then never ends. Late
    // deletion: the stale menu may be the one whose item is running.
    QMenuBar* bar = menuBar();
    const QList<QAction*> shown = bar->actions();
    for (QMenu* menu : bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (shown.contains(menu->menuAction()) || menu->property("zkStale").toBool())
            continue;
        menu->setProperty("zkStale", true);
        menu->deleteLater();
    }
    // The same for a command of the bar itself (关闭 of the result menus)
    // that clear kept because another widget still listed it then.
    for (QAction* action : bar->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (shown.contains(action) || action->property("zkStale").toBool())
            continue;
        action->setProperty("zkStale", true);
        action->deleteLater();
    }
}

void CMainFrame::LoadMenuBar(unsigned resource)
{
    QMenuBar* bar = menuBar();
    bar->clear();
    DropStaleMenus();
    m_bPeriodActionsFound = false;  // the menus may hold the task time's entry
    bar->setObjectName(FrameObjectName(resource));
    std::function<void(QMenu*, const std::vector<CommandBarEntry>&)> fill =
        [&fill](QMenu* menu, const std::vector<CommandBarEntry>& items) {
            for (const CommandBarEntry& item : items) {
                if (!item.items.empty()) {
                    fill(menu->addMenu(QString::fromStdString(item.text)), item.items);
                } else if (item.id == 0) {
                    menu->addSeparator();
                } else {
                    QAction* action = menu->addAction(QString::fromStdString(item.text));
                    action->setObjectName(FrameObjectName(item.id));
                }
            }
        };
    QMenu* seventh = nullptr;
    for (const CommandBarEntry& top : MenuTable(resource)) {
        if (top.items.empty() && top.id != 0) {
            QAction* action = bar->addAction(QString::fromStdString(top.text));
            action->setObjectName(FrameObjectName(top.id));
        } else {
            QMenu* menu = bar->addMenu(QString::fromStdString(top.text));
            fill(menu, top.items);
            if (bar->actions().size() == 7)
                seventh = menu;
        }
    }
    m_router->BindAll(bar);
    if (seventh != nullptr) {
        // After the updates of the opening menu: a data-entry view has no
        // extraction from the annual report or the accounts software.
        connect(seventh, &QMenu::aboutToShow, this, [this, seventh] { AdjustExtractionMenu(seventh); });
    }
}

void CMainFrame::UpdateMenuTitles()
{
    std::function<bool(QMenu*)> anyEnabled = [this, &anyEnabled](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            if (action->menu() != nullptr) {
                if (anyEnabled(action->menu()))
                    return true;
                continue;
            }
            const unsigned id = CommandIdOf(action);
            if (id == 0)
                continue;
            const CommandState state = m_router->Query(id);
            if (state.enabled && state.visible)
                return true;
        }
        return false;
    };
    for (QAction* top : menuBar()->actions())
        if (top->menu() != nullptr)
            top->setEnabled(anyEnabled(top->menu()));
}

void CMainFrame::RequestFrameUpdate()
{
    if (m_bUpdatePending)
        return;
    m_bUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_bUpdatePending = false;
        m_router->UpdateAll();
        UpdateMenuTitles();
    });
}

void CMainFrame::AdjustExtractionMenu(QMenu* menu)
{
    QMdiSubWindow* child = ActiveChild();
    auto* targets = child != nullptr ? dynamic_cast<CFrameChild*>(child->widget()) : nullptr;
    if (targets == nullptr || !targets->IsDataEntryView())
        return;
    for (QAction* action : menu->actions()) {
        const unsigned id = CommandIdOf(action);
        if (id == 40780 || id == 40263) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    const QList<QAction*> rest = menu->actions();
    if (!rest.isEmpty() && rest.back()->menu() != nullptr)
        menu->removeAction(rest.back());
}

void CMainFrame::LoadCommandBars(int mode)
{
    RemoveToolBars();
    m_nFrameMode = mode;
    // A query module window fills the menu bar and puts up its own bars.
    QMdiSubWindow* active = ActiveChild();
    auto* own = active != nullptr ? dynamic_cast<CFrameChild*>(active->widget()) : nullptr;
    if ((mode == 4 || mode == 5) && own != nullptr && own->HasOwnCommandBars())
        mode = -1;
    switch (mode) {
    case -1:
        break;
    case 1:
        LoadMenuBar(131);
        AddToolBar(131, QStringLiteral("标准"));
        AddToolBar(502, QStringLiteral("缩放"));
        break;
    case 4:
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
    m_hiddenCommands.clear();
    if (mode == 1) {
        CFrameTaskDocument* doc = Task();
        // Certificate commands without their template in the task folder;
        // the router's update filter keeps them hidden.
        const struct {
            unsigned id;
            const char* file;
        } certificates[] = {{40548, "certificate.properties"},
                            {40550, "certificate1.properties"},
                            {40532, "certificate2.properties"}};
        for (const auto& c : certificates) {
            const bool present = doc != nullptr &&
                QFileInfo::exists(QString::fromStdString(doc->GetTaskFolder() + "/" + c.file));
            if (!present)
                m_hiddenCommands.push_back(c.id);
        }
    }
    // A query window's own bars go in after the frame's.
    if (QMdiSubWindow* child = ActiveChild())
        if (auto* targets = dynamic_cast<CFrameChild*>(child->widget())) {
            targets->OnUpdateFrameMenu(true);
            m_router->BindAll(this);
        }
    DropStaleMenus();
    m_router->UpdateAll();
    UpdateMenuTitles();
}

void CMainFrame::CreateMainToolBar()
{
    RemoveToolBars();
    m_hiddenCommands.clear();
    AddToolBar(127, QStringLiteral("主工具条"));
    m_nFrameMode = 0;
    if (windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const bool shown = isVisible();
        setWindowFlag(Qt::FramelessWindowHint, false);
        if (shown)
            show();
    }
    m_router->UpdateAll();
    UpdateMenuTitles();
}
