// A program for a file's type is found where xdg-open finds it: a desktop
// entry's MimeType, the applications' mimeinfo.cache, a mimeapps.list.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/ui/qt/DesktopProgram.h"
#include "platform/ui/qt/tests/DesktopProgramSupport.h"
#include "platform/testsupport/TestSupport.h"

// Walks one workbook name through the places where a program can be listed. DesktopPrograms has to
// exist before the first lookup, since it points the XDG folders at the test's own.
TEST(DesktopProgram, AWorkbookHasAProgramOnlyWhereOneIsListed)
{
    ZkTest::TempDir home;
    const std::string folder = home.path.string();
    UiQtTest::DesktopPrograms programs(folder);
    const std::string book = folder + "/book.xlsx";
    EXPECT_FALSE(HasDesktopProgram(book));
    programs.Register("text/plain");
    EXPECT_FALSE(HasDesktopProgram(book)) << "another type's program";
    // Register rewrites the same desktop file, so the workbook type replaces text/plain.
    programs.Register(UiQtTest::DesktopPrograms::kWorkbook);
    EXPECT_TRUE(HasDesktopProgram(book));
    // With the desktop entries gone, only mimeapps.list can supply the answer; no office.desktop
    // file exists here.
    std::filesystem::remove_all(folder + "/applications");
    std::filesystem::create_directories(folder + "/config");
    std::ofstream(folder + "/config/mimeapps.list")
        << "[Default Applications]\n" << UiQtTest::DesktopPrograms::kWorkbook << "=office.desktop;\n";
    EXPECT_TRUE(HasDesktopProgram(book)) << "associated in mimeapps.list";
    EXPECT_FALSE(HasDesktopProgram(folder + "/no-type")) << "a name without a type";
}
