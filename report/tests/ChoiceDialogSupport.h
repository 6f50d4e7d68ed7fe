#pragma once

// Drives the choice dialogs of the task library as a user would: actions run
// once the dialog's modal loop is up, controls are found by resource ID.

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace ReportTest {

// Runs the action on the modal dialog once its loop runs.
inline void WhenChoiceDialogModal(std::function<void(QDialog*)> action)
{
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            WhenChoiceDialogModal(action);
            return;
        }
        action(dialog);
    });
}

template <class T>
T* ChoiceControl(QWidget* dialog, const char* id)
{
    return dialog->findChild<T*>(QString::fromLatin1(id));
}

inline void ClickChoiceButton(QWidget* dialog, const char* id)
{
    QTest::mouseClick(ChoiceControl<QPushButton>(dialog, id), Qt::LeftButton);
}

}  // namespace ReportTest
