// One application object for the whole program, destroyed at its end so
// that Qt lets go of its font caches before the leak check; and the task
// commands of the units' room (its dialogs and database tools) installed
// as the program installs them.

#include <memory>

#include <QApplication>

#include <gtest/gtest.h>

#include "client/units/dbmaint/DatabaseCommands.h"
#include "client/units/dialogs/UnitCommands.h"

namespace {

class DbMaintAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "quarne_dbmaint_tests";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
        DatabaseCommands::Install();
        UnitCommands::Install();
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

[[maybe_unused]] ::testing::Environment* const g_DbMaintApp =
    ::testing::AddGlobalTestEnvironment(new DbMaintAppEnvironment);

}  // namespace
