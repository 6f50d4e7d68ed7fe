// One QApplication for every test of the print module, made before the
// first test, as the program makes it before the first window.

#include <QApplication>

#include <gtest/gtest.h>

#include "platform/gdi/tests/FontLeakSuppression.h"

namespace {

class PelandroEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QApplication::instance())
            return;
        static int argc = 1;
        static char name[] = "pelandro_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
};

const auto* const kPelandroEnvironment = ::testing::AddGlobalTestEnvironment(new PelandroEnvironment);

}  // namespace
