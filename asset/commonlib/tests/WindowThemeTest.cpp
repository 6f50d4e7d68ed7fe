/*
 * Checks that the window theme is kept in an ini file in the asset program folder, and that
 * applying a theme reaches both the docking panes and the paint manager. ThemeHome points
 * QUARNE_HOME at a temporary folder, two recording fakes note what they are told, and the test
 * compares those notes and the file's bytes with the expected ones.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset/commonlib/grid/WindowThemeManager.h"
#include "platform/fs/AtomicFile.h"
#include "platform/testsupport/TestSupport.h"

namespace {

using Tessilon::CWindowThemeManager;

struct RecordingPanes : Tessilon::IThemeDockingPanes {
    std::vector<std::string> calls;
    void SetTheme(int theme) override { calls.push_back("theme " + std::to_string(theme)); }
    void SetTabAppearance(int appearance) override { calls.push_back("appearance " + std::to_string(appearance)); }
    void SetTabColor(int colorSet) override { calls.push_back("color " + std::to_string(colorSet)); }
};

struct RecordingPaint : Tessilon::CThemePaintManager {
    std::vector<int> themes;
    void SetTheme(int theme) override { themes.push_back(theme); }
};

// The asset program folder of the test: QUARNE_HOME for its lifetime.
struct ThemeHome {
    ThemeHome()
    {
        const char* before = std::getenv("QUARNE_HOME");
        saved = before ? before : "";
        // Kept apart from the text, since a variable set to empty and one not set both leave saved
        // empty.
        hadHome = before != nullptr;
        setenv("QUARNE_HOME", (dir.path / "asset").string().c_str(), 1);
    }
    ~ThemeHome()
    {
        if (hadHome)
            setenv("QUARNE_HOME", saved.c_str(), 1);
        else
            unsetenv("QUARNE_HOME");
    }
    std::string File() const { return (dir.path / "asset" / "windowtheme.ini").string(); }
    ZkTest::TempDir dir;
    std::string saved;
    bool hadHome = false;
};

TEST(WindowTheme, StoredInTheProgramFolderWithTheOtherSectionsKept)
{
    ThemeHome home;
    CWindowThemeManager* themes = CWindowThemeManager::GetInstance();
    EXPECT_EQ(themes, CWindowThemeManager::GetInstance());
    EXPECT_EQ(0, themes->GetCurTheme());  // no file yet

    RecordingPanes panes;
    RecordingPaint paint;
    themes->SetCurTheme(&paint, &panes, 2);
    // The panes get a translated theme number, 2 becoming 5, while the colour set and the paint
    // manager get 2 itself.
    EXPECT_EQ((std::vector<std::string>{"theme 5", "appearance 5", "color 2"}), panes.calls);
    EXPECT_EQ(std::vector<int>{2}, paint.themes);
    EXPECT_EQ(2, themes->GetCurTheme());
    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(home.File(), bytes));
    EXPECT_EQ("[WindowTheme]\r\ntheme=2\r\n", bytes);

    ASSERT_TRUE(AtomicFile::SaveBytes(home.File(), "[Other]\r\nkeep=1\r\n[WindowTheme]\r\ntheme=abc\r\n"));
    // The file's present content counts, not the 2 set before, and the non-numeric abc reads as 0.
    EXPECT_EQ(0, themes->GetCurTheme());
    panes.calls.clear();
    themes->SetCurTheme(nullptr, &panes, 1);
    EXPECT_EQ("theme 1", panes.calls.front());
    themes->SetCurTheme(nullptr, nullptr, 3);
    ASSERT_TRUE(AtomicFile::ReadBytes(home.File(), bytes));
    // Only the theme value changes: the section before it survives, and null paint and panes do
    // not stop the save.
    EXPECT_EQ("[Other]\r\nkeep=1\r\n[WindowTheme]\r\ntheme=3\r\n", bytes);
}

}  // namespace
