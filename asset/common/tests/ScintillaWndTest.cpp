/*
 * Starts one QApplication for the whole test program and drives the script editor through a load,
 * a save, a search and a bookmark. The editor holds UTF-8 with bare line feeds, while the files
 * use code page 936 with CR LF, so loading and saving convert in both directions.
 */
#include <QApplication>
#include <QTest>

#include <Qsci/qsciscintilla.h>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

#include "asset/common/ScintillaWnd.h"
#include "platform/testsupport/TestSupport.h"

namespace {

class CorvasseAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "corvasse_tests";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

// Registered during static initialisation, ahead of the test run; gtest takes ownership of the
// environment.
[[maybe_unused]] ::testing::Environment* const g_CorvasseApp =
    ::testing::AddGlobalTestEnvironment(new CorvasseAppEnvironment);

}  // namespace

TEST(AssetScintillaWnd, SavesOneNulAfterTheTextAndBindsNoKeys)
{
    EXPECT_NE(Corvasse::CScintillaWnd::LoadScintillaDll(nullptr), nullptr);
    EXPECT_EQ(Corvasse::CScintillaWnd::CP_CHINESE_SIMPLIFIED, 936);
    QWidget host;
    Corvasse::CScintillaWnd editor;
    ASSERT_TRUE(editor.Create("script", ScintillaCore::WND_STYLE_VISIBLE, CRect(0, 0, 400, 300), &host, 100));
    editor.Init();
    ZkTest::TempDir dir;
    ZkTest::WriteFile(dir / "client.js", "\xbc\xd7\r\n\xd2\xd2");
    ASSERT_TRUE(editor.LoadFile((dir / "client.js").c_str()));
    EXPECT_EQ(editor.GetText(), "甲\n乙");
    ASSERT_TRUE(editor.SaveFile((dir / "asset.js").c_str()));
    // Two bytes per character, two for the line break and one NUL make 7; the explicit length
    // keeps that NUL in the expected string.
    EXPECT_EQ(ZkTest::ReadFile(dir / "asset.js"), std::string("\xbc\xd7\r\n\xd2\xd2\0", 7));
    // A byte position: three UTF-8 bytes for the first character and one for the line feed.
    EXPECT_EQ(editor.FindTextA("乙", 0, -1, 0), 4);

    // Ctrl+F2 is the host's to bind: the key reaches the control as a key.
    editor.GotoLine(1);
    QTest::keyClick(editor.GetControl(), Qt::Key_F2, Qt::ControlModifier);
    EXPECT_FALSE(editor.HasBookmark(1));
    editor.OnSetBookMark();
    EXPECT_TRUE(editor.HasBookmark(1));
}
