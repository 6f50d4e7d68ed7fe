#pragma once

// Drives modal dialogs from a zero-delay timer: the action runs on the first
// modal window that is not the one given (the dialog that opened it), once
// the event loop of its exec runs.

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

inline void WhenModal(std::function<void(QDialog*)> action, QWidget* opener = nullptr)
{
    QTimer::singleShot(0, [action, opener] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == opener) {
            WhenModal(action, opener);
            return;
        }
        action(dialog);
    });
}

// Types the text into the edit of the dialog as key events with text, the
// way an input method delivers Chinese.
inline void TypeInto(QWidget* dialog, const char* edit, const QString& text)
{
    auto* box = dialog->findChild<QLineEdit*>(QString::fromLatin1(edit));
    box->clear();
    box->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

inline void Click(QWidget* dialog, const char* button)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}
