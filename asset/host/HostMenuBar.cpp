#include "asset/host/HostMenuBar.h"

#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>

namespace AssetHost {

QMenuBar* WindowMenuBar(QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return main->menuBar();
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

}  // namespace AssetHost
