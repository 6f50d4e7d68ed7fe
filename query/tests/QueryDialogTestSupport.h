#pragma once

// Driving the query dialogs in tests: steps run on the modal dialog once its
// loop is up, controls are found by their resource IDs, and a dialog still
// open after the steps is cancelled, so a refusal shows as IDCANCEL.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/ui/MessageSink.h"

namespace QueryTest {

inline void WhenQueryDialogModal(std::function<void(QDialog*)> steps, const char* id = nullptr)
{
    QTimer::singleShot(0, [steps, id] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || (id && dialog->objectName() != QLatin1String(id))) {
            WhenQueryDialogModal(steps, id);
            return;
        }
        steps(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

template <class T>
T* Control(QWidget* dialog, const char* id)
{
    T* control = dialog->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(nullptr, control) << id;
    return control;
}

inline void Type(QWidget* dialog, const char* id, const std::string& text)
{
    Control<QLineEdit>(dialog, id)->setText(QString::fromStdString(text));
}

inline void Click(QWidget* dialog, const char* id)
{
    QTest::mouseClick(Control<QAbstractButton>(dialog, id), Qt::LeftButton);
}

struct DialogRun {
    int answer = 0;
    std::vector<std::string> messages;
};

template <class Dialog>
DialogRun RunQueryDialog(Dialog& dialog, std::function<void(QDialog*)> steps)
{
    RecordingMessageSink sink;
    WhenQueryDialogModal(std::move(steps));
    DialogRun run;
    run.answer = dialog.DoModal();
    run.messages = sink.Texts();
    return run;
}

} // namespace QueryTest
