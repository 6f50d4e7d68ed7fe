/*
 * Tests the dialogs that ask for a parent code, for one unit and for many, and the edit field that
 * limits its text by GBK bytes. In GBK a Chinese character takes two bytes and an ASCII letter
 * one, so ten bytes hold five Chinese characters. The dialog tests script the window through
 * WhenModal before DoModal blocks. The batch test also replaces the nested unit selection with
 * canned answers through its static runner.
 */
#include <set>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/dialogs/DlgBatchSetParent.h"
#include "client/units/dialogs/DlgSetParent.h"
#include "client/units/dialogs/GbkLineEdit.h"
#include "platform/ui/MessageSink.h"

using DbMaintTest::Click;
using DbMaintTest::Find;
using DbMaintTest::Type;
using DbMaintTest::WhenModal;

TEST(SetParentDialog, KeepsTenGbkBytesAndReturnsTheText)
{
    CDlgSetParent dialog;
    dialog.m_strText = "100009";
    std::string preset, kept, caption, label;
    WhenModal([&](QWidget* w) {
        caption = w->windowTitle().toStdString();
        label = Find<QLabel>(w, "1474")->text().toStdString();
        preset = Find<QLineEdit>(w, "1458")->text().toStdString();
        // Six Chinese characters need twelve bytes; with a limit of ten the sixth is dropped and
        // five remain.
        Type(w, "1458", "演示集团单位");
        kept = Find<QLineEdit>(w, "1458")->text().toStdString();
        Click(w, "1");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, "修改父单位代码");
    EXPECT_EQ(label, "父单位代码：");
    EXPECT_EQ(preset, "100009");
    EXPECT_EQ(kept, "演示集团单");
    EXPECT_EQ(dialog.m_strText, "演示集团单");
}

// Typing or pasting into a field whose GBK bytes are used up is refused: the
// text and the caret stay as they were.
TEST(GbkLineEdit, AnEditPastTheLimitIsRefusedWhole)
{
    QLineEdit edit;
    LimitGbkLength(&edit, 10);
    edit.setText(QString::fromUtf8("甲乙丙丁戊"));
    // The caret stands inside the text, so a refused key that still moved it would show.
    edit.setCursorPosition(2);
    QTest::keyClicks(&edit, "A");
    EXPECT_EQ(edit.text().toStdString(), "甲乙丙丁戊");
    EXPECT_EQ(edit.cursorPosition(), 2);
    // insert() reaches the field without a key event, as a paste does.
    edit.insert(QStringLiteral("B"));
    EXPECT_EQ(edit.text().toStdString(), "甲乙丙丁戊") << "a paste";

    // With room for one byte a Chinese character is refused, a letter taken.
    edit.setText(QString::fromUtf8("甲乙丙丁1"));
    // Four Chinese characters and a digit make nine bytes, so one byte is free.
    edit.setCursorPosition(0);
    edit.insert(QString::fromUtf8("己"));
    EXPECT_EQ(edit.text().toStdString(), "甲乙丙丁1");
    EXPECT_EQ(edit.cursorPosition(), 0);
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text().toStdString(), "x甲乙丙丁1");
    // The "x" used the last byte, so "y" is refused and the caret stays behind the "x".
    QTest::keyClicks(&edit, "y");
    EXPECT_EQ(edit.text().toStdString(), "x甲乙丙丁1");
    EXPECT_EQ(edit.cursorPosition(), 1);
}

TEST(SetParentDialog, OtherCaptionsAndCancelLeaveTheText)
{
    CDlgSetParent dialog;
    dialog.m_nMaxLength = 100;
    dialog.m_strCaption = "新建查询条件";
    dialog.m_strLabel = "条件名称：";
    dialog.m_strText = "新建查询条件";
    std::string caption, label;
    WhenModal([&](QWidget* w) {
        caption = w->windowTitle().toStdString();
        label = Find<QLabel>(w, "1474")->text().toStdString();
        Type(w, "1458", "另一个名字");
        // Button 2 is Cancel: the typed name must not reach m_strText.
        Click(w, "2");
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, "新建查询条件");
    EXPECT_EQ(label, "条件名称：");
    EXPECT_EQ(dialog.m_strText, "新建查询条件");
}

TEST(BatchSetParentDialog, ShowsTheChosenKeysAndKeepsACancelledChoice)
{
    struct Answer {
        int result;
        std::set<std::string> units;
    };
    // The runner is a plain function pointer, so its lambda cannot capture locals; static
    // variables carry the answers in and the preselection out.
    static std::vector<Answer> answers;
    static std::set<std::string> preselected;
    // The first opening confirms two units, the second is cancelled after changing its set to
    // "130000".
    answers = {{IDOK, {"120000", "110000"}}, {IDCANCEL, {"130000"}}};
    CDlgUnitSel::s_pRunner = [](CDlgUnitSel& d) {
        preselected = d.m_setSelUnits;
        const Answer answer = answers.front();
        answers.erase(answers.begin());
        d.m_setSelUnits = answer.units;
        return answer.result;
    };
    CDlgBatchSetParent dialog;
    dialog.m_setSelUnits = {"100009"};
    std::string shown, afterCancel, code;
    WhenModal([&](QWidget* w) {
        Type(w, "1458", "typed");
        Click(w, "1257");
        shown = Find<QLineEdit>(w, "1611")->text().toStdString();
        code = Find<QLineEdit>(w, "1458")->text().toStdString();
        Click(w, "1257");
        afterCancel = Find<QLineEdit>(w, "1611")->text().toStdString();
        // Text typed into the unit list must not change the result: the set and m_strUnitList
        // still hold the chosen keys.
        Type(w, "1611", "999999");
        Type(w, "1458", "演示集团单位");
        Click(w, "1");
    });
    const int result = dialog.DoModal();
    // The runner is shared by the whole program, so it is reset before the checks; otherwise later
    // tests would get canned answers.
    CDlgUnitSel::s_pRunner = nullptr;
    EXPECT_EQ(result, IDOK);
    // The keys come out in the ascending order of std::set, not in the order they were given.
    EXPECT_EQ(shown, "110000,120000");
    // The member's value replaces a code typed before the choice.
    EXPECT_EQ(code, "");
    EXPECT_EQ(afterCancel, "110000,120000");
    // The second opening was offered the first choice, which had replaced the initial "100009".
    EXPECT_EQ(preselected, (std::set<std::string>{"110000", "120000"}));
    EXPECT_EQ(dialog.m_setSelUnits, (std::set<std::string>{"110000", "120000"}));
    EXPECT_EQ(dialog.m_strUnitList, "110000,120000");
    EXPECT_EQ(dialog.m_strParentCode, "演示集团单");
}
