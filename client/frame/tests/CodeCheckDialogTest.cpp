/*
 * Types into the code-check dialog and presses its buttons as a user does, then reads the results
 * from child controls found by their object names. The dialog, the clipboard and the key events
 * need a QApplication, so a Google Test environment holds one; it is registered while the
 * program's statics are initialised, ahead of main's test run. The one test keeps a single dialog,
 * and each step starts from the text the step before left.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "client/frame/MnCodeCheckDlg.h"

namespace {

// One application for the whole run, made before the first test and
// destroyed after the last, while Qt is still whole.
class CodeCheckAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps a reference to argc and the argv pointers, so these are static and
        // outlive the call.
        static int argc = 1;
        static char name[] = "quarne_frame_tests";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

// Google Test takes ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const g_CodeCheckApp =
    ::testing::AddGlobalTestEnvironment(new CodeCheckAppEnvironment);

}  // namespace

TEST(CodeCheckDialog, TypingFillsAndDeletingEmptiesTheResults)
{
    MnCodeCheckDlg dialog;
    dialog.show();
    auto* code = dialog.findChild<QLineEdit*>("1249");
    auto* check = dialog.findChild<QLineEdit*>("1258");
    auto* full = dialog.findChild<QLineEdit*>("1529");
    ASSERT_TRUE(code && check && full);
    EXPECT_TRUE(check->isReadOnly());
    EXPECT_TRUE(full->isReadOnly());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("临时代码生成器"));

    code->setFocus();
    // Seven characters, one short: the letter is raised to D, but no check character appears until
    // the eighth.
    QTest::keyClicks(code, "d214356");
    EXPECT_EQ(code->text(), "D214356");
    EXPECT_EQ(check->text(), "");
    QTest::keyClicks(code, "9");
    EXPECT_EQ(code->text(), "D2143569");
    EXPECT_EQ(check->text(), "X");
    EXPECT_EQ(full->text(), "D2143569X");
    EXPECT_EQ(dialog.m_strFull, "D2143569X");
    QTest::keyClicks(code, "7");  // at most eight characters
    EXPECT_EQ(code->text(), "D2143569");

    auto* copy = dialog.findChild<QPushButton*>("1259");
    ASSERT_TRUE(copy);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "D2143569X");

    QTest::keyClick(code, Qt::Key_Backspace);
    EXPECT_EQ(code->text(), "D214356");
    EXPECT_EQ(check->text(), "");
    EXPECT_EQ(full->text(), "");

    // A lower-case letter typed in the middle keeps the caret where it was.
    code->setCursorPosition(1);
    // The eighth character, set at position 1, fills the results again. The caret must end at 2,
    // just behind the new letter; rewriting the whole text without restoring the caret would leave
    // it at 8.
    QTest::keyClicks(code, "a");
    EXPECT_EQ(code->text(), "DA214356");
    EXPECT_EQ(code->cursorPosition(), 2);
    EXPECT_EQ(check->text().size(), 1);

    auto* close = dialog.findChild<QPushButton*>("2");
    ASSERT_TRUE(close);
    close->click();
    EXPECT_FALSE(dialog.isVisible());
}
