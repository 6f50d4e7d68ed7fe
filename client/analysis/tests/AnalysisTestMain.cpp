/*
 * Registers a GoogleTest environment that creates the QApplication and the script runtime before
 * the tests run and destroys the application after them.
 */
#include <QApplication>

#include <memory>

#include <gtest/gtest.h>

#include "script/JSScriptRuntime.h"

namespace {

class AnalysisAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps referring to argc and argv, so they are static.
        static int argc = 1;
        static char name[] = "quarne_analysis_tests";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
        ASSERT_NE(nullptr, JSScriptRuntime::GetInstance());
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

[[maybe_unused]] ::testing::Environment* const g_AnalysisApp =
    ::testing::AddGlobalTestEnvironment(new AnalysisAppEnvironment);

}  // namespace
