#pragma once

// One QApplication for a test program, made before the first test and
// destroyed after the last; and a helper that answers the next modal
// dialog from the event loop.

#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

class DesignTestApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "pelandro_design_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

// Runs `act` on the modal dialog that opens next (it must close it).
inline void WhenDialogOpens(std::function<void(QDialog*)> act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
        if (dialog->isVisible())
            dialog->reject();  // a failed step must not hang the test
    });
}

template <typename T>
T* Child(QWidget* parent, int id)
{
    T* child = parent->findChild<T*>(QString::number(id));
    EXPECT_NE(child, nullptr) << id;
    return child;
}
