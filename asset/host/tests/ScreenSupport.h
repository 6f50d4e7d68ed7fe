#pragma once

// The widgets of the asset host's tests: the program's one QApplication,
// made by the first test that needs it, and a step run on the next modal
// dialog once it is shown (a dialog may dispatch events while it is still
// being built).

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <vector>

namespace AssetHostTest {

inline QApplication& ScreenApp()
{
    static int argc = 1;
    static char name[] = "asset_host_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
    return *static_cast<QApplication*>(QApplication::instance());
}

// With a name, the step waits for a modal dialog of that object name.
inline void WhenModal(std::function<void(QWidget*)> step, const char* name = nullptr)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, step = std::move(step)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || (name && modal->objectName() != QString::fromLatin1(name)))
            return;
        poll->stop();
        poll->deleteLater();
        step(modal);
    });
    poll->start();
}

// The item of the tree showing the text, expanding the items on the way so
// that their children are made; null when none does.
inline QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& text)
{
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending.push_back(tree->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        if (item->text(0) == text)
            return item;
        item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
    }
    return nullptr;
}

}  // namespace AssetHostTest
