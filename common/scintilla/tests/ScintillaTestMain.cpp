/*
 * Keeps a QApplication alive around the tests, through a gtest environment registered during
 * static initialization, because Qt needs one before a widget is made.
 */
#include <gtest/gtest.h>

#include "common/scintilla/tests/ScintillaTestSupport.h"

namespace {

// One application for the whole run, made before the first test.
class ScintillaAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static, because QApplication refers to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "scintilla_core_tests";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

[[maybe_unused]] ::testing::Environment* const g_ScintillaApp =
    ::testing::AddGlobalTestEnvironment(new ScintillaAppEnvironment);

}  // namespace
