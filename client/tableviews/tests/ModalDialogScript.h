#pragma once
// Scripts a modal dialog of the client by its object name: the action runs
// once the dialog of that name is the active modal window.

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace TableViewsTest {

inline void WhenModalNamed(const char* name, std::function<void(QDialog*)> action)
{
    QTimer::singleShot(0, [name, action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String(name)) {
            WhenModalNamed(name, action);
            return;
        }
        action(dialog);
    });
}

}  // namespace TableViewsTest
