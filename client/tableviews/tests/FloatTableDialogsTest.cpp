/*
 * Drives three float-table dialogs through their real Qt controls and compares what they list,
 * store or hand back. Each test builds its dialog, queues a set of steps with the modal helper and
 * only then calls DoModal, because that call blocks until the steps close the dialog. The column
 * dialogs work on a small staff table and a settings file in a temporary folder, and the saved
 * keys carry the template row's logical number. Results of a first save are read through a second
 * Config attached to the same file, so they show what reached the disk.
 */
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/tableviews/FloatTableDialogs.h"
#include "common/config/Config.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/CellPropertyKeys.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace {

using ZelkorTable::CommandCellsPropertyKeys;

// Must be called before DoModal: the zero timer can only fire once the dialog's own event loop
// runs. If no modal dialog is up yet, the steps are queued again rather than dropped. The steps
// are copied into the timer, but what they capture by reference has to live until DoModal returns.
void WhenFloatDialogModal(std::function<void(QDialog*)> steps)
{
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            WhenFloatDialogModal(steps);
            return;
        }
        steps(dialog);
        // Steps that press OK have already closed the dialog; one left open is rejected so that
        // DoModal returns and the test cannot hang.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Controls are found by object name, which here is the numeric control id written as text.
// findChild returns null when no child has both that name and that type.
template <class T>
T* Find(QWidget* dialog, const char* id)
{
    return dialog->findChild<T*>(QString::fromLatin1(id));
}

// The list as "text|second|checked" rows.
std::vector<std::string> ListRows(QWidget* dialog, const char* id)
{
    std::vector<std::string> rows;
    auto* list = Find<QTreeWidget>(dialog, id);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        // The check state is read from column 0; anything but fully checked, a partial state
        // included, is written as a dot.
        rows.push_back(item->text(0).toStdString() + "|" + item->text(1).toStdString() + "|" +
                       (item->checkState(0) == Qt::Checked ? "x" : "."));
    }
    return rows;
}

// T03 as the demo has it: a heading row, one float template row (logical
// row 2) of 姓名 (text, width 8), 性别 (text, width 2), 月工资 (numeric).
struct StaffTable {
    // The body already needs the folder for the settings file. That works because dir is declared
    // first, so it is built before table and settings and removed after them.
    StaffTable() : table(new ZelkorTable::StyleManager(), "T03", "职工明细表")
    {
        table.OnNewTable(2, 3, 0, 0);
        // Index 1 is the physical row; the settings keys use the logical number GetOrder gives for
        // it, which is why the tests ask for it instead of writing 1.
        table.GetRowArray().ElementAt(1).SetAttribute(ZmRC::RC_FLOAT_TEMPL, true);
        const struct {
            const char* description;
            const char* type;
            const char* length;
        } columns[] = {{"姓名(全称)", "text", "8"}, {"性别", "text", "2"}, {"月工资", "numeric", "12"}};
        for (int c = 0; c < 3; ++c) {
            CCell& cell = table.GetCell(1, c);
            // Type and length go into a style derived from the cell's present one; the sum
            // dialog's width column later shows the lengths 8 and 2 set here.
            Properties style;
            style.SetString(CommandCellsPropertyKeys::PROP_dataType, columns[c].type);
            style.SetString(CommandCellsPropertyKeys::PROP_length, columns[c].length);
            cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), style, nullptr));
            cell.SetDescription(columns[c].description);
            cell.SetAttribute(CCell::ATTR_STORE, true);
            table.SetCellValue(1, c, "x");
        }
        settings.Attach((dir.path / "floattable.properties").string().c_str());
    }
    ZkTest::TempDir dir;
    CTable table;
    Config settings;
};

TEST(FloatTableDialogs, SumColumnsKeepTheirNumbersAndClampThePrefix)
{
    StaffTable staff;
    const int templ = staff.table.GetRowArray().GetOrder(1);
    const std::string prefix = "table.T03.template" + std::to_string(templ) + ".";
    Quarne::CDlgFloatTableSumCol dlg;
    dlg.m_pTable = &staff.table;
    dlg.m_pConfig = &staff.settings;
    // Filled inside the queued steps and checked after DoModal, when the dialog is gone.
    std::vector<std::string> offered;
    WhenFloatDialogModal([&](QDialog* d) {
        offered = ListRows(d, "1278");
        auto* list = Find<QTreeWidget>(d, "1278");
        Find<QCheckBox>(d, "1279")->setChecked(true);
        // Prefix 0 becomes 1; for 性别 99 becomes its width 2.
        for (const auto& [row, typed] : std::vector<std::pair<int, const char*>>{{0, "0"}, {1, "99"}}) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            item->setCheckState(0, Qt::Checked);
            // Moves the left edge of the row's rectangle to just inside the second column, so the
            // click lands on the width cell and not on the check box. The click is what brings up
            // the line edit 2037.
            const QRect cell = list->visualItemRect(item).adjusted(list->header()->sectionPosition(1) + 2, 0, 0, 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(4, 4));
            auto* edit = Find<QLineEdit>(d, "2037");
            EXPECT_TRUE(edit->isVisible());
            edit->setText(QString::fromLatin1(typed));
        }
        QTest::mouseClick(Find<QPushButton>(d, "1"), Qt::LeftButton);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    // The numeric 月工资 is not offered. The second field starts as the column's full width, 8 and 2.
    EXPECT_EQ((std::vector<std::string>{"姓名(全称)[A(1)]|8|.", "性别[B(2)]|2|."}), offered);
    Config saved;
    saved.Attach(staff.settings.GetFileName().c_str());
    // Column numbers count from 1, and each chosen column has its own prefix key: the typed 0 is
    // stored as col1=1, the typed 99 as col2=2.
    EXPECT_EQ("1,2", saved.GetString(prefix + "col", "?"));
    EXPECT_EQ("1", saved.GetString(prefix + "col1", "?"));
    EXPECT_EQ("2", saved.GetString(prefix + "col2", "?"));
    EXPECT_EQ("true", saved.GetString(prefix + "isSum", "?"));
    EXPECT_EQ("0", saved.GetString(prefix + "isDetial", "?"));

    // Saved columns come first, checked, even when they no longer qualify;
    // unchecking every column stores an empty list.
    staff.settings.SetString(prefix + "col", "3,1");
    staff.settings.SetString(prefix + "col3", "4");
    Quarne::CDlgFloatTableSumCol again;
    again.m_pTable = &staff.table;
    again.m_pConfig = &staff.settings;
    std::vector<std::string> reopened;
    bool listEnabled = false, radiosEnabled = true;
    WhenFloatDialogModal([&](QDialog* d) {
        reopened = ListRows(d, "1278");
        listEnabled = Find<QTreeWidget>(d, "1278")->isEnabled();
        radiosEnabled = Find<QRadioButton>(d, "1324")->isEnabled();
        auto* list = Find<QTreeWidget>(d, "1278");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(Find<QPushButton>(d, "1"), Qt::LeftButton);
    });
    EXPECT_EQ(IDOK, again.DoModal());
    // The saved order 3,1 is kept, so 月工资 comes first although it is numeric. 姓名 shows the prefix
    // 1 stored by the first dialog, not its width 8, and 性别, no longer in the list, follows
    // unchecked.
    EXPECT_EQ((std::vector<std::string>{"月工资[C(3)]|4|x", "姓名(全称)[A(1)]|1|x", "性别[B(2)]|2|."}), reopened);
    EXPECT_TRUE(listEnabled);
    EXPECT_FALSE(radiosEnabled);
    // The fallback "?" tells a stored empty list from a key that is absent.
    EXPECT_EQ("", staff.settings.GetString(prefix + "col", "?"));
}

TEST(FloatTableDialogs, SortColumnsAreListedOnceAndSavedInTheirOrder)
{
    StaffTable staff;
    const int templ = staff.table.GetRowArray().GetOrder(1);
    const std::string key = "table.T03.sort.float." + std::to_string(templ) + ".cols";
    staff.settings.SetString(key, "3");  // no ".ascend": ascending
    Quarne::CDlgSortFloatTable dlg;
    dlg.m_pTable = &staff.table;
    dlg.m_pConfig = &staff.settings;
    std::vector<std::string> offered, afterMoves;
    WhenFloatDialogModal([&](QDialog* d) {
        offered = ListRows(d, "1049");
        auto* list = Find<QTreeWidget>(d, "1049");
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(Find<QPushButton>(d, "1487"), Qt::LeftButton);  // 月工资 降序
        list->setCurrentItem(list->topLevelItem(1));
        // Row 1 is 姓名 at this point. It has to be checked as well as moved, since only checked
        // columns are saved.
        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(Find<QPushButton>(d, "1309"), Qt::LeftButton);  // 姓名 up
        QTest::mouseClick(Find<QPushButton>(d, "1309"), Qt::LeftButton);  // at the top: nothing
        afterMoves = ListRows(d, "1049");
        QTest::mouseClick(Find<QPushButton>(d, "1"), Qt::LeftButton);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ((std::vector<std::string>{"C(3)|升序|x", "A(1)|升序|.", "B(2)|升序|."}), offered);
    // The move carries the check mark along, and 月工资 keeps its 降序 after being pushed down to
    // second place.
    EXPECT_EQ((std::vector<std::string>{"A(1)|升序|x", "C(3)|降序|x", "B(2)|升序|."}), afterMoves);
    Config saved;
    saved.Attach(staff.settings.GetFileName().c_str());
    // The list follows the order on screen, 姓名 (1) before 月工资 (3); the unchecked 性别 is left out.
    // The direction is kept per column number, not per position.
    EXPECT_EQ("1,3", saved.GetString(key, "?"));
    EXPECT_EQ("true", saved.GetString(key + ".1.ascend", "?"));
    EXPECT_EQ("false", saved.GetString(key + ".3.ascend", "?"));
}

TEST(FloatTableDialogs, SumDisplayTakesNoChoiceOrOnePerGroup)
{
    Quarne::CDlgSetFltTableSumList dlg;
    dlg.m_nShowDetail = 0;
    dlg.m_nUnitRange = 1;
    bool enabledBefore = true, enabledAfter = false;
    WhenFloatDialogModal([&](QDialog* d) {
        // The radio buttons stay disabled until check box 1375 is ticked, so the state is taken
        // once before and once after.
        enabledBefore = Find<QRadioButton>(d, "1376")->isEnabled();
        Find<QCheckBox>(d, "1375")->setChecked(true);
        enabledAfter = Find<QRadioButton>(d, "1017")->isEnabled();
        Find<QRadioButton>(d, "1017")->setChecked(true);
        QTest::mouseClick(Find<QPushButton>(d, "1"), Qt::LeftButton);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_FALSE(enabledBefore);
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(1, dlg.m_nShowDetail);
    EXPECT_EQ(1, dlg.m_nUnitRange);
    // A group in which nothing was picked comes back as -1, while the range set before opening is
    // returned unchanged.
    EXPECT_EQ(-1, dlg.m_nListing);
    EXPECT_EQ(2, dlg.m_nUnitDisplay);
}

}  // namespace
