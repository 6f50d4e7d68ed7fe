#pragma once

// Scripting modal windows of the database tools: steps run on the modal
// window once its loop is up.

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace DbMaintTest {

// Steps on the next modal window that is not `except`; the window is left
// as the steps leave it.
inline void WhenModal(std::function<void(QWidget*)> steps, QWidget* except = nullptr)
{
    QTimer::singleShot(0, [steps, except] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == except) {
            WhenModal(steps, except);
            return;
        }
        steps(modal);
    });
}

template <class T>
T* Find(QWidget* window, const char* id)
{
    T* control = window->findChild<T*>(QString::fromUtf8(id));
    EXPECT_NE(nullptr, control) << id;
    return control;
}

inline void Click(QWidget* window, const char* id)
{
    if (auto* button = Find<QAbstractButton>(window, id))
        QTest::mouseClick(button, Qt::LeftButton);
}

inline void Type(QWidget* window, const char* id, const char* text)
{
    if (auto* edit = Find<QLineEdit>(window, id))
        edit->setText(QString::fromUtf8(text));
}

}  // namespace DbMaintTest
