/*
 * Exercises the date editor as a user would: text typed into its line edit, steps with Up and
 * Down, and dates picked in the drop-down calendar. The fixture sets fixed date settings, creates
 * the editor under a recording parent with id 3, and lets Start open it on cell (0, 0). Results
 * are read from three places: the edit's text, the listener's stop and cancel events, and the
 * commands, keys and notifications that reached the parent. The last test gives up the fixture to
 * destroy the parent in the middle of an edit.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

#include "table/editor/DateCellEditor.h"
#include "table/editor/tests/EditorTestSupport.h"

using ZelkorTable::DateCellEditor;

// A date editor over cell (0, 0), with the date settings "-" and yyyy-M-d,
// in a parent that records keys, commands and notifications.
class DateEditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorTest::App();
        // The source is static and so shared by all date controls; TearDown resets it, or the
        // setting would leak into later tests. Fixed values keep the results independent of the
        // machine's locale.
        CDateTimeEditCtrl::SetLocaleSource([] { return DateLocaleInfo{"-", "yyyy-M-d"}; });
        m_parent = std::make_unique<EditorTest::RecordingHookParent>();
        m_table = EditorTest::MakeTable();
        m_editor = std::make_unique<DateCellEditor>();
        ASSERT_TRUE(m_editor->CreateEditor(m_parent.get(), 3));
        m_editor->AddCellEditorListener(&m_listener);
    }
    void TearDown() override { CDateTimeEditCtrl::SetLocaleSource(nullptr); }
    // Returns the line edit inside the control's window, found by its object name "1", or null
    // when the editor does not open. The button is "2" and the calendar "3", the same name the
    // control itself has under the parent.
    QLineEdit* Start(const char* value, CRect rect = CRect(10, 10, 130, 32))
    {
        m_table->SetCellValue(0, 0, value);
        QWidget* window = m_editor->ActiveEditor(m_table.get(), 0, 0, rect);
        return window ? window->findChild<QLineEdit*>("1") : nullptr;
    }
    QToolButton* Button() { return m_editor->GetWindow()->findChild<QToolButton*>("2"); }

    std::unique_ptr<EditorTest::RecordingHookParent> m_parent;
    std::unique_ptr<CTable> m_table;
    std::unique_ptr<DateCellEditor> m_editor;
    EditorTest::RecordingListener m_listener;
};

TEST_F(DateEditorFixture, ShowsTheCellsDateAndStoresWhatWasTyped)
{
    QLineEdit* edit = Start("2004-5-1");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(m_parent->findChild<QWidget*>("3"), m_editor->GetWindow());
    EXPECT_EQ(edit->text().toStdString(), "2004-05-01");
    // One pixel is left free on each side of the cell rectangle: 10 to 130 becomes x 11 and width
    // 118, 10 to 32 becomes y 11 and height 20.
    EXPECT_EQ(m_editor->GetWindow()->geometry(), QRect(11, 11, 118, 20));
    edit->clear();
    // Clearing the edit may already have been reported, so the records start afresh and show just
    // what the typing sends.
    m_parent->commands.clear();
    m_parent->codes.clear();
    QTest::keyClicks(edit, "20040601");
    // The edit's changes reach the parent as the control's own.
    ASSERT_FALSE(m_parent->commands.empty());
    // The id is 3, the control's, and not 1, the inner edit's.
    EXPECT_EQ(m_parent->commands.back(), 3u);
    EXPECT_EQ(m_parent->codes.back(), CDateTimeEditCtrl::EN_CHANGE);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"stop:2004-06-01"}));
    EXPECT_EQ(m_parent->keys, (std::vector<int>{Qt::Key_Return}));
    EXPECT_FALSE(m_editor->GetWindow()->isVisible());

    // Typed Chinese reads like the separated form.
    edit = Start("");
    // The characters arrive as an input-method commit, since key clicks do not produce Chinese
    // text.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("2004年5月1日"));
    QApplication::sendEvent(edit, &commit);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m_listener.events.back(), "stop:2004-05-01");

    // A text that is no date stores empty.
    edit = Start("2004-05-01");
    edit->setText("abc");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m_listener.events.back(), "stop:");
}

TEST_F(DateEditorFixture, AnUnchangedTextGivesBackTheCellsValue)
{
    // The edit stays empty for a text without a date, but the cell's text must survive an edit in
    // which nothing was typed. The impossible date below is shown as it is and survives in the
    // same way.
    QLineEdit* edit = Start("不详");
    EXPECT_EQ(edit->text().toStdString(), "");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m_listener.events.back(), "stop:不详");

    edit = Start("2004-13-45");
    EXPECT_EQ(edit->text().toStdString(), "2004-13-45");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m_listener.events.back(), "stop:2004-13-45");

    // Escape cancels and stores nothing.
    edit = Start("2004-05-01");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(m_listener.events.back(), "cancel");
    // The parent is told of Escape as well, with the same notification name that speaks of Return.
    EXPECT_EQ(m_parent->notifications.back(), CDateTimeEditCtrl::NOTIFY_RETURN);
}

TEST_F(DateEditorFixture, UpAndDownStepThePartUnderTheCaret)
{
    struct SpinCase {
        const char* text;
        int caret;
        Qt::Key key;
        const char* result;
    };
    // The caret picks the part, and a part wraps within its own range without carrying into the
    // next one. Caret 6 in "2004-05-01" lies in the month, so 05 becomes 6 without a leading zero
    // and the rest stays. Day 1 of May steps down to 31, month 12 steps up to 1 with the year
    // still 2004, and year 9999 steps up to 0000. Each step sends exactly one change notification.
    const SpinCase cases[] = {
        {"2004-05-01", 6, Qt::Key_Up, "2004-6-01"},
        {"2004-5-1", 8, Qt::Key_Down, "2004-5-31"},
        {"9999-1-1", 2, Qt::Key_Up, "0000-1-1"},
        {"2004-12-1", 6, Qt::Key_Up, "2004-1-1"},
        {"2004", 1, Qt::Key_Down, "2003"},
    };
    QLineEdit* edit = Start("");
    for (const SpinCase& c : cases) {
        edit->setText(QString::fromUtf8(c.text));
        edit->setCursorPosition(c.caret);
        m_parent->notifications.clear();
        QTest::keyClick(edit, c.key);
        EXPECT_EQ(edit->text().toStdString(), c.result) << c.text;
        EXPECT_EQ(m_parent->notifications, (std::vector<int>{CDateTimeEditCtrl::NOTIFY_DATETIMECHANGE})) << c.text;
    }
    EXPECT_TRUE(m_listener.events.empty());

    // Beyond the maximum the text becomes the maximum.
    SYSTEMTIME range[2];
    // Index 1 is the maximum; the flag GDTR_MAX names it as the one limit given, so index 0 can
    // stay unset.
    range[1].wYear = 2004;
    range[1].wMonth = 6;
    range[1].wDay = 30;
    m_editor->SetRange(CDateTimeEditCtrl::GDTR_MAX, range);
    edit->setText("2004-6-30");
    // The caret is in the year, so Up would give 2005-6-30, which lies past the maximum of
    // 2004-6-30.
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text().toStdString(), "2004-6-30");
    SYSTEMTIME got[2];
    EXPECT_EQ(m_editor->GetRange(got), CDateTimeEditCtrl::GDTR_MAX);
    EXPECT_EQ(got[1].wDay, 30);
}

TEST_F(DateEditorFixture, EscapeWithTheCalendarOpenRestoresTheTextAndKeepsEditing)
{
    QLineEdit* edit = Start("2004-05-01");
    QTest::mouseClick(Button(), Qt::LeftButton);
    auto* calendar = qobject_cast<QCalendarWidget*>(m_editor->GetMonthCal());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->objectName(), "3");
    EXPECT_EQ(calendar->selectedDate(), QDate(2004, 5, 1));
    EXPECT_EQ(m_parent->notifications.back(), CDateTimeEditCtrl::NOTIFY_DROPDOWN);

    // Picking a date writes it into the edit at once, without leading zeros, but ends neither the
    // calendar nor the edit. Escape must therefore bring back the text from before the calendar
    // opened.
    calendar->setSelectedDate(QDate(2004, 5, 20));
    EXPECT_EQ(edit->text().toStdString(), "2004-5-20");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(m_editor->GetMonthCal(), nullptr);
    EXPECT_EQ(edit->text().toStdString(), "2004-05-01");
    EXPECT_EQ(m_parent->notifications.back(), CDateTimeEditCtrl::NOTIFY_CLOSEUP);
    EXPECT_TRUE(m_listener.events.empty());
    EXPECT_TRUE(m_editor->GetWindow()->isVisible());

    // Enter with the calendar open keeps the chosen date and the edit.
    m_editor->DropDownCalendar();
    m_editor->GetMonthCal();
    qobject_cast<QCalendarWidget*>(m_editor->GetMonthCal())->setSelectedDate(QDate(2004, 7, 4));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(m_listener.events.empty());
    // The second Enter finds the calendar out of the way and stops the edit; the stored date has
    // its leading zeros again.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"stop:2004-07-04"}));
}

TEST_F(DateEditorFixture, CalendarOpensAboveAControlAtTheBottom)
{
    const QRect work = m_parent->screen()->availableGeometry();
    // Puts the parent at the lower end of the work area and the control 30 pixels above the
    // parent's bottom edge, which leaves no room for a calendar below it.
    m_parent->move(work.left(), work.bottom() - m_parent->height());
    const int y = m_parent->height() - 30;
    QLineEdit* edit = Start("2004-05-01", CRect(10, y, 130, y + 22));
    ASSERT_NE(edit, nullptr);
    m_editor->DropDownCalendar();
    QWidget* calendar = m_editor->GetMonthCal();
    ASSERT_NE(calendar, nullptr);
    const int top = m_editor->GetWindow()->mapToGlobal(QPoint(0, 0)).y();
    // Both values are in screen pixels: the calendar's last row must not reach below the control's
    // top.
    EXPECT_LE(calendar->window()->geometry().bottom(), top);
    m_editor->CancelCellEditing();
    EXPECT_EQ(m_editor->GetMonthCal(), nullptr);
}

TEST_F(DateEditorFixture, PickerOperations)
{
    Start("");
    SYSTEMTIME date;
    date.wYear = 2004;
    date.wMonth = 5;
    date.wDay = 1;
    // The two calls answer in opposite ways: SetSystemTime returns 1 when it accepts and 0 when it
    // refuses, GetSystemTime returns 0 when there is a date and 1 when there is none.
    EXPECT_EQ(m_editor->SetSystemTime(CDateTimeEditCtrl::GDT_VALID, &date), 1);
    EXPECT_EQ(m_editor->GetText(), "2004-05-01");
    SYSTEMTIME back;
    EXPECT_EQ(m_editor->GetSystemTime(&back), 0);
    EXPECT_EQ(back.wMonth, 5);
    // A date with year 0 is accepted and empties the control, whereas a null pointer or an unknown
    // flag is refused.
    date.wYear = 0;
    EXPECT_EQ(m_editor->SetSystemTime(CDateTimeEditCtrl::GDT_VALID, &date), 1);
    EXPECT_EQ(m_editor->GetText(), "");
    EXPECT_EQ(m_editor->GetSystemTime(&back), 1);
    EXPECT_EQ(m_editor->SetSystemTime(CDateTimeEditCtrl::GDT_VALID, nullptr), 0);
    EXPECT_EQ(m_editor->SetSystemTime(7, &date), 0);
    EXPECT_THROW(m_editor->SetFormat("yyyy"), std::logic_error);

    EXPECT_EQ(m_editor->GetMonthCalColor(0), CDateTimeEditCtrl::NO_COLOR);
    // The setter returns the colour that was there before, here NO_COLOR because none had been
    // set. An index out of range, such as 9, reads as NO_COLOR too.
    EXPECT_EQ(m_editor->SetMonthCalColor(0, RGB(1, 2, 3)), CDateTimeEditCtrl::NO_COLOR);
    EXPECT_EQ(m_editor->GetMonthCalColor(0), RGB(1, 2, 3));
    EXPECT_EQ(m_editor->GetMonthCalColor(9), CDateTimeEditCtrl::NO_COLOR);
    EXPECT_EQ(m_editor->GetRange(nullptr), 0u);
    EXPECT_EQ(m_editor->GetMonthCal(), nullptr);
}

TEST(DateEditorLifetime, EditorOutlivesItsParentWindowEvenWithTheCalendarOpen)
{
    EditorTest::App();
    auto parent = std::make_unique<EditorTest::RecordingHookParent>();
    auto table = EditorTest::MakeTable();
    DateCellEditor editor;
    ASSERT_TRUE(editor.CreateEditor(parent.get(), 3));
    table->SetCellValue(0, 0, "2004-05-01");
    ASSERT_NE(editor.ActiveEditor(table.get(), 0, 0, CRect(0, 0, 100, 20)), nullptr);
    editor.DropDownCalendar();
    // Qt deletes child widgets with their parent, so the editor loses its window and must answer
    // null from then on. The value still comes back because the text was not changed, and an
    // unchanged edit gives the cell's own value.
    parent.reset();
    EXPECT_EQ(editor.GetWindow(), nullptr);
    EXPECT_EQ(editor.GetMonthCal(), nullptr);
    editor.StopCellEditing();
    EXPECT_EQ(editor.GetValue(), "2004-05-01");
}
