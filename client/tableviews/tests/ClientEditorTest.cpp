/*
 * Sends key presses to the editor's control and checks what they do to bookmarks, the current line
 * and the find dialog. A second test loads a GBK file and saves it again, comparing the text in
 * the editor with the bytes on disk.
 */
#include <QTest>

#include "client/tableviews/tests/TableViewsTestSupport.h"
#include "common/scintilla/FindReplaceDlg.h"

using namespace TableViewsTest;

TEST(ClientEditor, TheAcceleratorTableDrivesBookmarksAndFind)
{
    EditorOwner owner;
    Quarne::CScintillaWnd& editor = owner.editor;
    QWidget* control = editor.GetControl();
    editor.SetText("one\ntwo\nthree\nfour");
    editor.GotoLine(2);
    QTest::keyClick(control, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(editor.HasBookmark(2));
    editor.GotoLine(4);
    QTest::keyClick(control, Qt::Key_F2, Qt::ControlModifier);
    editor.GotoLine(1);
    QTest::keyClick(control, Qt::Key_F2);
    EXPECT_EQ(editor.GetCurrentLine(), 2);
    QTest::keyClick(control, Qt::Key_F2);
    EXPECT_EQ(editor.GetCurrentLine(), 4);
    QTest::keyClick(control, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(editor.GetCurrentLine(), 2);
    QTest::keyClick(control, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_FALSE(editor.HasBookmark(2));
    EXPECT_EQ(editor.GetText(), "one\ntwo\nthree\nfour") << "the keys typed nothing";

    // "one" and its line break fill positions 0 to 3, so 4 to 7 selects "two", which becomes the
    // text to find.
    editor.SendEditor(QsciScintillaBase::SCI_SETSEL, 4, 7);
    QTest::keyClick(control, Qt::Key_H, Qt::ControlModifier);
    ASSERT_NE(editor.GetFindDialog(), nullptr);
    EXPECT_TRUE(editor.GetFindDialog()->IsReplace());
    EXPECT_EQ(editor.GetFindText(), "two");
    QTest::keyClick(control, Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(editor.GetFindDialog(), nullptr);
    EXPECT_FALSE(editor.GetFindDialog()->IsReplace());
    // Back at the start, F3 has to find "two" again at position 4.
    editor.GotoPosition(0);
    QTest::keyClick(control, Qt::Key_F3);
    EXPECT_EQ(editor.GetSelectionStart(), 4);
}

TEST(ClientEditor, SavesTheTextAloneAndLoadsTheAssetLinesFiles)
{
    EditorOwner owner;
    ZkTest::TempDir dir;
    // The explicit length 7 keeps the final zero byte, which a plain literal would lose.
    ZkTest::WriteFile(dir / "asset.js", std::string("\xbc\xd7\r\n\xd2\xd2\0", 7));
    ASSERT_TRUE(owner.editor.LoadFile((dir / "asset.js").c_str()));
    EXPECT_EQ(owner.editor.GetText(), "甲\n乙");
    ASSERT_TRUE(owner.editor.SaveFile((dir / "client.js").c_str()));
    // Line breaks are CR LF again, and the zero byte is not written back.
    EXPECT_EQ(ZkTest::ReadFile(dir / "client.js"), "\xbc\xd7\r\n\xd2\xd2");
}
