#pragma once

// The tests' application object, made on first use unless a test made one.

#include <QApplication>

namespace KestruneTest {

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "kestrune_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                        : new QApplication(argc, argv);
    return *app;
}

}  // namespace KestruneTest
