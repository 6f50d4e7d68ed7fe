/*
 * Gives command packages a shared menu bar and shared menus, and runs command bodies under the
 * database guard. WindowMenu goes through WindowMenuBar, so asking for the first menu also creates
 * a missing bar.
 */
#include "asset/host/HostMenuBar.h"

#include "asset/commonlib/database/AuthorityGuard.h"

#include <QLayout>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace AssetHost {

void RunCommand(const std::function<void()>& body)
{
    static_cast<void>(Authority::Guarded(body));
}

QMenuBar* WindowMenuBar(QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return main->menuBar();
    // With a layout, just the bar set on that layout counts; child widgets are searched only
    // without one.
    QLayout* layout = window->layout();
    if (layout) {
        if (auto* bar = qobject_cast<QMenuBar*>(layout->menuBar()))
            return bar;
    } else if (auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        return bar;
    }
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("menubar"));
    if (layout)
        layout->setMenuBar(bar);
    return bar;
}

QMenu* WindowMenu(QWidget* window, const char* title)
{
    QMenuBar* bar = WindowMenuBar(window);
    if (!bar)
        return nullptr;
    const QString text = QString::fromUtf8(title);
    // The comparison includes the mnemonic mark, so "财务(&F)" and "财务" are different menus.
    for (QAction* action : bar->actions())
        if (action->menu() && action->text() == text)
            return action->menu();
    return bar->addMenu(text);
}

}  // namespace AssetHost
