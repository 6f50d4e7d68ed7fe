/*
 * Drives the list control and the record number box with real mouse and key events in a shown
 * window. A click on an editable cell opens an editor over it; Return or Esc ends the edit, and
 * the owner hears of it through OnChildNotify. The same hook asks the owner for the choices of a
 * combo column. The record number box reports Enter through OnChildCommand instead.
 */
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "asset/commonlib/grid/ComboListCtrl.h"
#include "asset/commonlib/grid/RecordNumEdit.h"
#include "platform/ui/qt/CommandHook.h"

namespace {

using Tessilon::CComboListCtrl;

// The owner: gives the choices of column 1 and records the notices.
struct ListOwner : QWidget, CommandHook {
    std::vector<std::string> ended;
    std::vector<std::string> commands;
    // The record's type depends on the notice code, so the code must be checked before the cast.
    // Choices are written straight into the list the control passes in.
    long OnChildNotify(const NotifyHeader& header, void* record) override
    {
        if (header.code == Tessilon::WM_COMBOLIST_GETCHOICES) {
            auto* ask = static_cast<Tessilon::ComboListChoices*>(record);
            if (ask->column == 1)
                *ask->choices = {"在用", "闲置", "报废"};
        } else if (header.code == Tessilon::WM_COMBOLIST_ENDEDIT) {
            const auto* done = static_cast<Tessilon::ComboListEndEdit*>(record);
            // Kept as "row,column=text", for example "0,2=6005".
            ended.push_back(std::to_string(done->row) + "," + std::to_string(done->column) + "=" + done->text);
        }
        return 0;
    }
    bool OnChildCommand(QWidget*, unsigned id, int code) override
    {
        commands.push_back(std::to_string(id) + ":" + std::to_string(code));
        return true;
    }
};

struct EditList {
    // The list is a child of the owner, which deletes it; the plain pointer must not be deleted
    // here.
    EditList() : list(new CComboListCtrl(&owner))
    {
        owner.resize(500, 300);
        list->setGeometry(0, 0, 500, 300);
        list->setColumnCount(3);
        list->setHeaderLabels({"编号", "使用状况", "原值"});
        list->header()->resizeSection(0, 120);
        list->header()->resizeSection(1, 120);
        new QTreeWidgetItem(list, {"SB0001", "在用", "6000"});
        new QTreeWidgetItem(list, {"SB0002", "闲置", "380000"});
        list->SetComboColumns(1);
        list->SetReadOnlyColumns(0);
        // Column 2 is neither combo nor read-only, so it gets a plain text editor that takes
        // digits only.
        list->SetValidEditCtrlCharacters("0123456789");
        owner.show();
        // The clicks need a window that is really on screen. A constructor cannot use ASSERT_TRUE,
        // as that macro returns from the function.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    void Click(int row, int col, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        // Five pixels inside the column's left edge, which still hits a column only 9 pixels wide.
        const int x = list->header()->sectionViewportPosition(col) + 5;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, QPoint(x, rect.center().y()));
    }
    ListOwner owner;
    CComboListCtrl* list;
};

TEST(ComboListCtrl, CellsOfTheFocusedRowEditInPlaceAndTellTheOwner)
{
    EditList e;
    e.Click(0, 0);  // read-only column
    EXPECT_EQ(nullptr, CComboListCtrl::GetInPlaceWindow());
    EXPECT_FALSE(e.list->OnBeginLabelEdit(0));

    e.Click(0, 2);
    auto* edit = qobject_cast<QLineEdit*>(CComboListCtrl::GetInPlaceWindow());
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(QStringLiteral("6000"), edit->text());
    // From the end of "6000" the refused A changes nothing, Backspace gives "600" and 5 gives
    // "6005". The paste is refused as a whole; its digits 12 are not kept.
    edit->setCursorPosition(4);
    QTest::keyClick(edit, Qt::Key_A);  // refused
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_5);
    QApplication::clipboard()->setText(QStringLiteral("12x"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);  // a paste with a letter: nothing
    EXPECT_EQ(QStringLiteral("6005"), edit->text());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("6005"), e.list->topLevelItem(0)->text(2));
    ASSERT_EQ(std::vector<std::string>{"0,2=6005"}, e.owner.ended);

    // Esc writes the old text back and still tells the owner.
    e.Click(0, 2);
    edit = qobject_cast<QLineEdit*>(CComboListCtrl::GetInPlaceWindow());
    ASSERT_NE(nullptr, edit);
    // Changes the editor alone; the cell must still hold 6005 after Esc.
    edit->setText(QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(QStringLiteral("6005"), e.list->topLevelItem(0)->text(2));
    EXPECT_EQ("0,2=6005", e.owner.ended.back());

    e.Click(0, 1);
    auto* combo = qobject_cast<QComboBox*>(CComboListCtrl::GetInPlaceWindow());
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ(3, combo->count());
    // The combo opens on the choice equal to the cell's text.
    EXPECT_EQ(QStringLiteral("在用"), combo->currentText());
    combo->setCurrentIndex(2);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("报废"), e.list->topLevelItem(0)->text(1));
    EXPECT_EQ("0,1=报废", e.owner.ended.back());

    // With Ctrl only the selection changes; a narrow combo column opens nothing.
    e.Click(0, 2, Qt::ControlModifier);
    EXPECT_EQ(nullptr, CComboListCtrl::GetInPlaceWindow());
    e.list->header()->resizeSection(1, 9);
    e.Click(0, 0);
    e.Click(0, 1);
    EXPECT_EQ(nullptr, CComboListCtrl::GetInPlaceWindow());
}

TEST(ComboListCtrl, RecordNumberEditReportsEnter)
{
    ListOwner owner;
    // The colour has red in its lowest byte, so 0x00FFFF means red 255, green 255 and blue 0:
    // yellow, as the last check expects. Read as RRGGBB it would be cyan.
    Tessilon::CRecordNumEdit edit(0x00FFFF, &owner);
    // The object name serves as the control's number in the command, giving "3012:1".
    edit.setObjectName(QStringLiteral("3012"));
    edit.m_pNotifyWnd = &owner;
    QTest::keyClick(&edit, Qt::Key_7);
    QTest::keyClick(&edit, Qt::Key_Return);
    // Typing 7 sends nothing; the only command comes from Return.
    EXPECT_EQ(std::vector<std::string>{"3012:1"}, owner.commands);
    EXPECT_EQ(QStringLiteral("7"), edit.text());
    EXPECT_EQ(QColor(255, 255, 0), edit.palette().color(QPalette::Base));
}

}  // namespace
