#pragma once

// The application object of the exchange tests, made on first use.

#include <QApplication>

inline void ExchangeTestApp()
{
    static int argc = 1;
    static char name[] = "quarne_exchange_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}
