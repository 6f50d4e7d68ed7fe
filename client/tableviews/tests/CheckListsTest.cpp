/*
 * Drives the check lists, the drag list and the one-choice dialog with mouse clicks and menu
 * actions, the way a user reaches them. Two helpers flatten a list into one string, so a single
 * comparison covers order, texts and check marks together. The dialog blocks its caller, so its
 * test queues the user's steps on a timer first and opens it afterwards.
 */
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/tableviews/CheckLists.h"
#include "client/tableviews/DlgSelect.h"
#include "platform/ui/MessageSink.h"

namespace {

using Quarne::CAutoCheckListBox;
using Quarne::CCheckListCtrl;
using Quarne::CDragListCtrl;

// One character per row in list order: 'x' for checked, '.' for every other state, so a partly
// checked row would read as unchecked.
std::string CheckMarks(const CAutoCheckListBox& list)
{
    std::string marks;
    for (int i = 0; i < list.count(); ++i)
        marks += list.item(i)->checkState() == Qt::Checked ? 'x' : '.';
    return marks;
}

// Each row becomes text/second text/user data plus its mark, with a space between rows. A row
// without user data has nothing between the second slash and the mark, as in "T01/资产负债表/x".
std::string Rows(const QTreeWidget& list)
{
    std::string rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list.topLevelItem(i);
        rows += (rows.empty() ? "" : " ") + row->text(0).toStdString() + "/" + row->text(1).toStdString() + "/" +
                row->data(0, Qt::UserRole).toString().toStdString() +
                (row->checkState(0) == Qt::Checked ? "x" : ".");
    }
    return rows;
}

void TriggerMenu(QMenu* menu, unsigned id)
{
    // The menu's actions are found by object name, which is the command id in decimal. The
    // assertion leaves just this helper; the calling test goes on.
    QAction* action = menu->findChild<QAction*>(QString::number(id));
    ASSERT_NE(nullptr, action) << id;
    action->trigger();
}

TEST(CheckLists, MenuCommandsCheckAllNoneOrTheOthers)
{
    CAutoCheckListBox box;
    for (const char* text : {"A", "B", "C", "D", "E"})
        box.AddCheckItem(QString::fromLatin1(text));
    // B and D start checked, so inverting has to give A, C and E: "x.x.x".
    box.item(1)->setCheckState(Qt::Checked);
    box.item(3)->setCheckState(Qt::Checked);
    std::unique_ptr<QMenu> menu(box.NewSelectMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ((QStringList{"全选(&A)", "全不选(&N)", "反向选择(&R)"}), texts);
    TriggerMenu(menu.get(), Quarne::ID_SELECT_INVERT);
    EXPECT_EQ("x.x.x", CheckMarks(box));
    TriggerMenu(menu.get(), Quarne::ID_SELECT_ALL);
    EXPECT_EQ("xxxxx", CheckMarks(box));
    TriggerMenu(menu.get(), Quarne::ID_SELECT_NONE);
    EXPECT_EQ(".....", CheckMarks(box));

    CCheckListCtrl list;
    list.setColumnCount(2);
    list.AddCheckItem({"T01", "资产负债表"});
    list.AddCheckItem({"T02", "利润表"})->setCheckState(0, Qt::Checked);
    list.AddCheckItem({"T03", "职工明细表"});
    std::unique_ptr<QMenu> listMenu(list.NewSelectMenu());
    TriggerMenu(listMenu.get(), Quarne::ID_SELECT_INVERT);
    EXPECT_EQ("T01/资产负债表/x T02/利润表/. T03/职工明细表/x", Rows(list));
}

TEST(CheckLists, AClickOnAnItemsTextTogglesItUnlessItIsDisabled)
{
    CAutoCheckListBox box;
    box.resize(200, 200);
    box.AddCheckItem(QStringLiteral("第一分公司"));
    QListWidgetItem* off = box.AddCheckItem(QStringLiteral("第二分公司"));
    // Clearing the enabled flag leaves the item visible, so the click further down still lands on
    // it but must change nothing.
    off->setFlags(off->flags() & ~Qt::ItemIsEnabled);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const auto clickText = [&](int row) {
        const QRect rect = box.visualItemRect(box.item(row));
        // Ten pixels in from the right edge keeps the click on the row but away from the check box
        // at its left.
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 10, rect.center().y()));
    };
    clickText(0);
    EXPECT_EQ(Qt::Checked, box.item(0)->checkState());
    clickText(0);
    EXPECT_EQ(Qt::Unchecked, box.item(0)->checkState());
    clickText(1);
    EXPECT_EQ(Qt::Unchecked, box.item(1)->checkState());
    // On the box itself the list's own toggle runs, once.
    QStyleOptionViewItem option;
    option.initFrom(&box);
    option.rect = box.visualItemRect(box.item(0));
    // Without this flag the style lays the item out as having no check box, and the rectangle
    // asked for next would not be that of the box.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect mark = box.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &box);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, mark.center());
    // The two text clicks left this item unchecked. One toggle gives checked; if the text handling
    // ran as well, the second toggle would cancel the first.
    EXPECT_EQ(Qt::Checked, box.item(0)->checkState());
}

TEST(CheckLists, DraggingMovesAnItemOneSwapPerItemPassed)
{
    CDragListCtrl list;
    list.setColumnCount(2);
    list.resize(300, 300);
    for (int i = 0; i < 5; ++i) {
        auto* row = new QTreeWidgetItem(&list, {QString("c%1").arg(i), QString("列%1").arg(i)});
        // The index kept as user data travels with the row, so the result shows whether the whole
        // item moved or just its texts.
        row->setData(0, Qt::UserRole, i);
        row->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
    }
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    // A row swapped with itself and a row past the end (9 of 5) must both leave the list as it
    // was.
    CDragListCtrl::SwapItems(&list, 2, 2);
    CDragListCtrl::SwapItems(&list, 2, 9);
    EXPECT_EQ("c0/列0/0x c1/列1/1. c2/列2/2. c3/列3/3. c4/列4/4.", Rows(list));

    // The first row dragged down over three others: three swaps, its check
    // going with it.
    const auto centre = [&](int row) { return list.visualItemRect(list.topLevelItem(row)).center(); };
    QWidget* viewport = list.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(0));
    for (int row = 1; row <= 3; ++row) {
        // Built by hand so that the event reports the left button as held while no button changes,
        // which is what a move during a drag looks like.
        QMouseEvent move(QEvent::MouseMove, centre(row), viewport->mapToGlobal(centre(row)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        EXPECT_TRUE(list.IsDragging());
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(3));
    EXPECT_FALSE(list.IsDragging());
    // c0 trades places with c1, c2 and c3 in turn and stops before c4, which the pointer never
    // reached.
    EXPECT_EQ("c1/列1/1. c2/列2/2. c3/列3/3. c0/列0/0x c4/列4/4.", Rows(list));
    EXPECT_EQ(3, list.indexOfTopLevelItem(list.currentItem()));
}

// Call this before opening the dialog. The zero timer fires inside the dialog's own event loop and
// queues itself again until a modal dialog is active. The steps are captured by value because this
// function has returned by the time they run.
void WhenSelectModal(std::function<void(QDialog*)> steps)
{
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            WhenSelectModal(steps);
            return;
        }
        steps(dialog);
        // Steps that leave the dialog open would block the caller for good, so it is rejected
        // here.
        if (dialog->isVisible())
            dialog->reject();
    });
}

TEST(CheckLists, OneChoiceDialogGivesTheCallersIndexOfTheChosenText)
{
    RecordingMessageSink sink;
    Quarne::CDlgSelect select;
    select.m_items = {"演示数据", "2025年", "备份"};
    select.SetCaption("请选择要导入的数据库");
    QStringList shown;
    QString caption;
    WhenSelectModal([&](QDialog* d) {
        caption = d->windowTitle();
        auto* box = d->findChild<QComboBox*>(QStringLiteral("1553"));
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        // The first click on OK comes with nothing chosen: the dialog stays open and the sink
        // receives the message checked below.
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        // Chosen by text, since the box is sorted and its positions differ from those in m_items.
        box->setCurrentIndex(box->findText(QStringLiteral("演示数据")));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    EXPECT_EQ(IDOK, select.DoModal());
    EXPECT_EQ(QStringLiteral("请选择要导入的数据库"), caption);
    // GBK order: digits, then 备 (B1B8) before 演 (D1DD).
    EXPECT_EQ((QStringList{"2025年", "备份", "演示数据"}), shown);
    EXPECT_EQ(std::vector<std::string>{"你没有选择，请选择!"}, sink.Texts());
    EXPECT_EQ("演示数据", select.GetSelection());
    // The chosen text stands at position 2 in the sorted box but at 0 in m_items, and the caller
    // gets the 0.
    EXPECT_EQ(0, select.m_nSelection);
}

}  // namespace
