#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "common/scintilla/FindReplaceDlg.h"
#include "common/scintilla/tests/ScintillaTestSupport.h"

using namespace ScintillaTest;
using namespace ScintillaCore;

TEST(ScintillaSearch, TheDialogsChoicesFollowEveryNotification)
{
    HostedEditor editor;
    editor.window.SetText("x ab ab1");
    editor.window.OnFindNotify(FIND_FINDNEXT | FIND_DOWN | FIND_WHOLEWORD, "ab", "");
    EXPECT_EQ(editor.window.GetSelectionStart(), 2);
    EXPECT_EQ(editor.window.GetSelectionEnd(), 4);
    EXPECT_EQ(editor.window.GetSearchflags(), SEARCH_WHOLEWORD);
    // Without whole word the next search finds the "ab" of "ab1".
    editor.window.OnFindNotify(FIND_FINDNEXT | FIND_DOWN, "ab", "");
    EXPECT_EQ(editor.window.GetSelectionStart(), 5);
    EXPECT_EQ(editor.window.GetSearchflags(), 0);
    // Up from there finds the first again; nothing more down.
    editor.window.OnFindNotify(FIND_FINDNEXT, "ab", "");
    EXPECT_EQ(editor.window.GetSelectionStart(), 2);
    editor.window.GotoPosition(6);
    EXPECT_FALSE(editor.window.SearchForward("ab"));
    EXPECT_EQ(editor.window.GetCurrentPosition(), 6);
    // Match case.
    editor.window.SetText("AB ab");
    editor.window.OnFindNotify(FIND_FINDNEXT | FIND_DOWN | FIND_MATCHCASE, "ab", "");
    EXPECT_EQ(editor.window.GetSelectionStart(), 3);
}

TEST(ScintillaSearch, ReplaceAndReplaceAll)
{
    HostedEditor editor;
    editor.window.SetText("a1 a2 a3");
    editor.window.OnFindNotify(FIND_REPLACE | FIND_DOWN, "a", "bb");
    EXPECT_EQ(editor.window.GetText(), "a1 bb2 a3");
    editor.window.OnFindNotify(FIND_REPLACEALL | FIND_DOWN, "a", "aa");
    EXPECT_EQ(editor.window.GetText(), "aa1 bb2 aa3");
    EXPECT_EQ(editor.window.ReplaceAll("zz", "y", false), 0);
    EXPECT_EQ(editor.window.ReplaceAll("", "y", false), 0);
    EXPECT_EQ(editor.window.GetText(), "aa1 bb2 aa3");
    // In the selection only.
    editor.Send(Sci::SCI_SETSEL, 0, 3);
    EXPECT_EQ(editor.window.ReplaceAll("a", "c", true), 2);
    EXPECT_EQ(editor.window.GetText(), "cc1 bb2 aa3");
    // Whole word, from the stored flags, in replace all too.
    editor.window.SetText("ab ab1 ab");
    editor.window.SetSearchflags(SEARCH_WHOLEWORD);
    EXPECT_EQ(editor.window.ReplaceAll("ab", "x", false), 2);
    EXPECT_EQ(editor.window.GetText(), "x ab1 x");
    // A pattern that matches nothing moves on instead of looping.
    editor.window.SetSearchflags(SEARCH_REGEXP);
    editor.window.SetText("ab");
    EXPECT_LE(editor.window.ReplaceAll("x*", "-", false), 3);
}

TEST(ScintillaSearch, StringsAndCommentsOnTheCaretsLine)
{
    struct Case {
        const char* text;
        long position;
        bool inString;
        bool afterComment;
    };
    const Case cases[] = {
        {"\"a.", 3, true, false},
        {"x = 'a.", 7, true, false},
        {"\"a\" + b.", 8, false, false},
        {"// t01.", 7, false, true},
        {"\"//\" t.", 7, false, false},
        {"\"a\\\"\nb.", 7, false, false},  // the line above never continues the statement
        {"a", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HostedEditor editor;
        editor.window.SetText(c.text);
        EXPECT_EQ(editor.window.IsPosInString(c.position), c.inString);
        EXPECT_EQ(editor.window.IsPosAfterComment(c.position), c.afterComment);
    }
    HostedEditor editor;
    editor.window.SetText("a\\\nb");
    EXPECT_EQ(editor.window.GetStartOfContinuation(3), 1);
    EXPECT_EQ(editor.window.CalcNumOfStrings("a", 0, -1), 1);
}

TEST(ScintillaSearch, TheFindDialogReportsAndForgetsItselfOnClosing)
{
    HostedEditor editor;
    editor.window.SetText("one two one");
    editor.Send(Sci::SCI_SETSEL, 0, 3);
    editor.window.OnFindText();
    CFindReplaceDlg* dialog = editor.window.GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "查找");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("1152")->text().toStdString(), "one");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("1153"), nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_EQ(editor.window.GetSelectionStart(), 8);
    EXPECT_EQ(editor.window.GetFindText(), "one");
    QTest::mouseClick(dialog->findChild<QPushButton*>("2"), Qt::LeftButton);
    EXPECT_EQ(editor.window.GetFindDialog(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    editor.window.GotoPosition(0);
    editor.window.OnReplaceText();
    dialog = editor.window.GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "替换");
    dialog->findChild<QLineEdit*>("1152")->setText("one");
    dialog->findChild<QLineEdit*>("1153")->setText("1");
    dialog->findChild<QCheckBox*>("1040")->setChecked(true);
    QTest::mouseClick(dialog->findChild<QPushButton*>("1025"), Qt::LeftButton);
    EXPECT_EQ(editor.window.GetText(), "1 two 1");
    // The editor goes while its dialog is open: the dialog goes with it.
}

TEST(ScintillaSearch, BracesHighlightOnlyWithAPartner)
{
    HostedEditor editor;
    editor.host.show();
    editor.window.SetText("(a) b");
    auto greenPixels = [&] {
        const QImage shot = editor.window.GetControl()->grab().toImage();
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += shot.pixelColor(x, y) == QColor(0, 255, 0);
        return count;
    };
    editor.window.GotoPosition(1);
    editor.window.UpdateUI();
    EXPECT_GT(greenPixels(), 20) << "both brackets on green";
    editor.window.GotoPosition(2);
    editor.window.UpdateUI();
    EXPECT_EQ(greenPixels(), 0);
}

TEST(ScintillaSearch, BookmarksToggleAndAreVisited)
{
    HostedEditor editor;
    editor.window.SetText("a\nb\nc\nd");
    editor.window.GotoLine(2);
    editor.window.OnSetBookMark();
    EXPECT_TRUE(editor.window.HasBookmark(2));
    editor.window.GotoLine(4);
    editor.window.OnSetBookMark();
    editor.window.GotoLine(1);
    editor.window.OnNextBookMark();
    EXPECT_EQ(editor.window.GetCurrentLine(), 2);
    editor.window.OnNextBookMark();
    EXPECT_EQ(editor.window.GetCurrentLine(), 4);
    editor.window.OnPrevBookMark();
    EXPECT_EQ(editor.window.GetCurrentLine(), 2);
    editor.window.OnSetBookMark();
    EXPECT_FALSE(editor.window.HasBookmark(2));
    EXPECT_FALSE(editor.window.HasBookmark(0));
}
