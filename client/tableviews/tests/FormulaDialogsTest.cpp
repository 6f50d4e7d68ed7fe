/*
 * Exercises two dialogs by calling their methods and by clicking buttons found under numeric
 * object names. A recording sink takes the message boxes and a fake takes the clipboard, so
 * results can be compared without a user. The formula editor keeps a stored text beside the one in
 * its editor control: SetText fills it, checking reads the control, and only saving carries the
 * control's text back. The last test renders the dialog and checks the colours both through
 * Scintilla's styles and in the pixels.
 */
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

#include "client/tableviews/DlgFormulaEditor.h"
#include "client/tableviews/tests/TableViewsTestSupport.h"
#include "platform/testsupport/FakeClipboard.h"

using namespace TableViewsTest;
using Sci = QsciScintillaBase;

// A return of 1 means the text passed, 0 that it was refused or could not be checked. The text
// comes back through the argument even when refused.
TEST(FormulaEditorDialog, CheckSyntaxKeepsARefusedTextOnTheClipboard)
{
    OpenDemoTask task;
    ZkTest::FakeClipboard clipboard;
    // "before" is a marker: if it is still there after a call, the clipboard was not written.
    clipboard.Put("text/plain", "before");
    Quarne::CDlgFormulaEditor dialog;
    dialog.SetDocument(&task.doc);
    std::string text;

    dialog.SetText("var x = ;");
    EXPECT_EQ(dialog.CheckSyntax(text), 0);
    EXPECT_EQ(text, "var x = ;");
    EXPECT_EQ(clipboard.Get("text/plain"), "var x = ;");
    EXPECT_EQ(clipboard.m_nOpens, clipboard.m_nCloses);

    clipboard.Put("text/plain", "before");
    dialog.SetText("if (t01.b2 > 0) t01.b3 = 1;");
    EXPECT_EQ(dialog.CheckSyntax(text), 1);
    EXPECT_EQ(clipboard.Get("text/plain"), "before");

    // Without a document nothing was checked: that is no pass.
    Quarne::CDlgFormulaEditor unchecked;
    unchecked.SetText("var y = 1;");
    EXPECT_EQ(unchecked.CheckSyntax(text), 0);
    clipboard.Put("text/plain", "before");

    RecordingMessageSink sink;
    // From here the two clipboard failures are told apart. A refused open must not turn the
    // verdict into a pass, and each failure gives its own message.
    clipboard.m_bRefuseOpen = true;
    dialog.SetText("var x = ;");
    EXPECT_EQ(dialog.CheckSyntax(text), 0);
    clipboard.m_bRefuseOpen = false;
    clipboard.m_bRefuseEmpty = true;
    dialog.CopyToClipboard("z");
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"不能打开剪贴板。", "Cannot empty the Clipboard"}));
    EXPECT_EQ(clipboard.Get("text/plain"), "before");
    // The fake counts the refused open as well, which makes the difference of one. The open whose
    // emptying was refused needs its close, or the difference would be two.
    EXPECT_EQ(clipboard.m_nOpens, clipboard.m_nCloses + 1) << "a refused open is not closed";
}

TEST(FormulaEditorDialog, TheCheckButtonTellsAndSaveTakesTheText)
{
    OpenDemoTask task;
    RecordingMessageSink sink;
    Quarne::CDlgFormulaEditor dialog;
    dialog.SetDocument(&task.doc);
    dialog.SetText("var a = 1;");
    dialog.show();
    ASSERT_NE(dialog.GetEditor(), nullptr);
    EXPECT_EQ(dialog.GetEditor()->GetText(), "var a = 1;");
    QTest::mouseClick(dialog.findChild<QPushButton*>("3"), Qt::LeftButton);
    // Typed into the control only, so the dialog's stored text stays "var a = 1;". The second
    // check must fail, which shows that the button reads the control.
    dialog.GetEditor()->SetText("var a = ;");
    QTest::mouseClick(dialog.findChild<QPushButton*>("3"), Qt::LeftButton);
    ASSERT_EQ(sink.Messages().size(), 2u);
    EXPECT_EQ(sink.Messages()[0].text, "语法检查通过!");
    // The type also carries the button flags; the mask leaves the icon bits for the comparison.
    EXPECT_EQ(sink.Messages()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(sink.Messages()[1].text, "存在语法错误!");
    EXPECT_EQ(sink.Messages()[1].type & MB_ICONMASK, MB_ICONERROR);

    // Cancel keeps the text as it was set; save takes the editor's.
    QTest::mouseClick(dialog.findChild<QPushButton*>("2"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.GetText(), "var a = 1;");
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Showing the dialog again did not reload the control, and saving does not require a passed
    // check: the refused text is accepted as it stands.
    EXPECT_EQ(dialog.GetText(), "var a = ;");
}

TEST(FormulaSetNameDialog, NamesAreTrimmedAndMayNotBeEmpty)
{
    RecordingMessageSink sink;
    Quarne::CDlgAddFormulaSet dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "新增公式方案");
    dialog.show();
    auto* edit = dialog.findChild<QLineEdit*>("1047");
    ASSERT_NE(edit, nullptr);
    // Blanks alone trim to an empty name, so OK must report it and leave the dialog open for
    // another try.
    edit->setText("   ");
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"名称不能为空."});
    EXPECT_TRUE(dialog.isVisible());
    edit->setText(QString::fromUtf8("  新方案 "));
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strName, "新方案");
}

// What the user sees: the dialog over a formula text like the demo's.
TEST(FormulaEditorDialog, Screenshot)
{
    OpenDemoTask task;
    Quarne::CDlgFormulaEditor dialog;
    dialog.SetDocument(&task.doc);
    dialog.SetText("// 资产负债表的运算公式\r\nif (t01.b5 > 0) t01.c5 = t01.b5 * 2;\r\n中文中文中文中文\r\n");
    dialog.resize(1024, 768);
    dialog.show();
    // Lets the pending show, resize and layout events run before the picture is taken.
    QCoreApplication::processEvents();
    Quarne::CScintillaWnd& editor = *dialog.GetEditor();
    const QImage shot = dialog.grab().toImage();
    if (const char* folder = std::getenv("ZK_SCREENSHOT_DIR"))
        shot.save(QString::fromUtf8(folder) + "/formula-editor.png");
    // The pixel loops below use dialog coordinates as image coordinates, which holds only at one
    // image pixel per unit. At a device pixel ratio of 2 the image would be 2048 wide.
    EXPECT_EQ(shot.width(), 1024);

    EXPECT_GT(editor.SendEditor(Sci::SCI_GETMARGINWIDTHN, 0), 0) << "line numbers";
    // The comment line holds no "if", so the first hit is the keyword on the second line.
    const long ifAt = editor.FindText("if", 0, -1, 0);
    EXPECT_EQ(editor.SendEditor(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(ifAt)), 5);
    EXPECT_EQ(editor.SendEditor(Sci::SCI_STYLEGETBOLD, 5), 1);
    // RGB puts red in the lowest byte, the order Scintilla uses too, so blue is 0xFF0000 on both
    // sides.
    EXPECT_EQ(editor.SendEditor(Sci::SCI_STYLEGETFORE, 5), static_cast<long>(RGB(0, 0, 255)));
    // Position 3 follows the two slashes and the blank, so it lies inside the comment.
    EXPECT_EQ(editor.SendEditor(Sci::SCI_GETSTYLEAT, 3), 2) << "the comment line";

    // Pixels of a line of the editor, in the control's coordinates.
    const QPoint origin = editor.GetControl()->mapTo(&dialog, QPoint(0, 0));
    const int lineHeight = static_cast<int>(editor.SendEditor(Sci::SCI_TEXTHEIGHT, 0));
    // Counts matching pixels in a strip 540 wide and one text line high. It starts 60 pixels in to
    // pass over the left edge, where the line numbers are drawn. The matchers take colour ranges
    // because smoothed glyph edges blend with the background.
    auto count = [&](int line, auto match) {
        const long at = editor.SendEditor(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const int top = origin.y() + static_cast<int>(editor.SendEditor(Sci::SCI_POINTYFROMPOSITION, 0, at));
        int n = 0;
        for (int y = top; y < top + lineHeight; ++y)
            for (int x = origin.x() + 60; x < origin.x() + 600; ++x)
                n += match(shot.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count(0, [](QColor c) { return c.green() > 90 && c.red() < 60 && c.blue() < 60; }), 30) << "green comment";
    EXPECT_GT(count(1, [](QColor c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; }), 20) << "blue if";
    EXPECT_GT(count(2, [](QColor c) { return c.lightness() < 100; }), 100) << "Chinese text drawn";
}
