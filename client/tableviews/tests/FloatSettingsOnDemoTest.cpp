// The float-table settings of the demo's staff list as the data-entry view's
// dialogs write them, read by what uses them: the sort on load when a unit
// is read again, and the selective sum grouping the rows by a column.

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/tableviews/tests/InputEntrySupport.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/unit/IUnitSum.h"
#include "table/Properties.h"
#include "table/TableModel.h"

namespace {

using InputEntryTest::Entry;

// The steps run on the next modal dialog; it is closed after them when
// they leave it open.
void WhenSettingsDialogModal(std::function<void(QDialog*)> steps)
{
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            WhenSettingsDialogModal(steps);
            return;
        }
        steps(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

template <class T>
T* SettingsControl(QWidget* dialog, const char* id)
{
    return dialog->findChild<T*>(QString::fromLatin1(id));
}

// "name salary" of the staff rows, top to bottom.
std::vector<std::string> StaffLines(const CTable& staff)
{
    std::vector<std::string> lines;
    for (int r = 0; r < staff.GetRowCount(); ++r)
        if (staff.IsFloatRow(r))
            lines.push_back(staff.GetCellValue(r, 0) + " " + staff.GetCellValue(r, 2));
    return lines;
}

struct StaffSettingsEntry : Entry {
    CTable& Staff() { return *Table("T03"); }
    void ShowStaff(const char* unit)
    {
        Pick(unit);
        ASSERT_EQ(frame->SelectTable(&Staff()), 1);
    }
};

TEST(FloatSettingsOnDemo, TheSortChosenInTheDialogOrdersTheUnitWhenItIsReadAgain)
{
    StaffSettingsEntry entry;
    entry.ShowStaff("110000");
    // The demo sorts by 月工资, lowest first.
    EXPECT_EQ(StaffLines(entry.Staff()), (std::vector<std::string>{"职工乙 4800.00", "职工甲 5000.00"}));

    std::vector<std::string> offered;
    WhenSettingsDialogModal([&](QDialog* d) {
        auto* list = SettingsControl<QTreeWidget>(d, "1049");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            offered.push_back(list->topLevelItem(i)->text(0).toStdString() + " " +
                              list->topLevelItem(i)->text(1).toStdString());
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(SettingsControl<QPushButton>(d, "1487"), Qt::LeftButton);  // 降序
        QTest::mouseClick(SettingsControl<QPushButton>(d, "1"), Qt::LeftButton);
    });
    ASSERT_TRUE(entry.View().OnCommand(40311));
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "C(3) 升序");
    Config saved;
    saved.Attach((entry.dir.path / "config.properties").string().c_str());
    EXPECT_EQ(saved.GetString("table.T03.sort.float.2.cols", "?"), "3");
    EXPECT_EQ(saved.GetString("table.T03.sort.float.2.cols.3.ascend", "?"), "false");
    EXPECT_EQ(StaffLines(entry.Staff()), (std::vector<std::string>{"职工甲 5000.00", "职工乙 4800.00"}));
    // Read again after another unit: still the new order.
    entry.ShowStaff("120000");
    entry.ShowStaff("110000");
    EXPECT_EQ(StaffLines(entry.Staff()), (std::vector<std::string>{"职工甲 5000.00", "职工乙 4800.00"}));
}

// Pieces that name no column of the table are passed over by the load; the
// column that is left still orders the rows.
TEST(FloatSettingsOnDemo, SortListsNamingNoColumnKeepTheOnesThatDo)
{
    StaffSettingsEntry entry;
    Config* settings = entry.doc.GetConfig();
    settings->SetString("table.T03.sort.float.2.cols", "a,,99999,-1,0,3");
    settings->SetString("table.T03.sort.float.2.cols.3.ascend", "false");
    entry.Staff().GetTableModel()->ResetProperties(settings);
    entry.ShowStaff("110000");
    EXPECT_EQ(StaffLines(entry.Staff()), (std::vector<std::string>{"职工甲 5000.00", "职工乙 4800.00"}));
    std::vector<std::string> offered;
    WhenSettingsDialogModal([&](QDialog* d) {
        auto* list = SettingsControl<QTreeWidget>(d, "1049");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            offered.push_back(list->topLevelItem(i)->text(0).toStdString() + " " +
                              list->topLevelItem(i)->text(1).toStdString());
    });
    ASSERT_TRUE(entry.View().OnCommand(40311));
    // The dialog lists the saved numbers as they are (the load skips those of
    // no column), each column of the table once.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "C(3) 降序"), 1);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "A(1) 升序"), 1);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "B(2) 升序"), 1);
    EXPECT_EQ(StaffLines(entry.Staff()), (std::vector<std::string>{"职工甲 5000.00", "职工乙 4800.00"}))
        << "a cancelled dialog changes nothing";
}

TEST(FloatSettingsOnDemo, TheSumColumnsChosenInTheDialogGroupTheSelectiveSum)
{
    StaffSettingsEntry entry;
    CTable& staff = entry.Staff();
    staff.SetAttribute(0x8, true);  // a sum table
    // 120000 gets a 职工甲 of its own.
    entry.ShowStaff("120000");
    int templateRow = 0;
    while (!staff.IsFloatTemplRow(templateRow))
        ++templateRow;
    const int row = staff.InsertFloatRow(templateRow, 1, 1);
    ASSERT_GT(row, templateRow);
    ASSERT_TRUE(staff.SetCellValue(row, 0, "职工甲"));
    ASSERT_TRUE(staff.SetCellValue(row, 2, "3000"));

    // 姓名 (column 1) by its whole width.
    WhenSettingsDialogModal([&](QDialog* d) {
        SettingsControl<QCheckBox>(d, "1279")->setChecked(true);
        auto* list = SettingsControl<QTreeWidget>(d, "1278");
        QTreeWidgetItem* name = list->topLevelItem(0);
        ASSERT_EQ(name->text(0).toStdString().rfind("姓名", 0), 0u);
        name->setCheckState(0, Qt::Checked);
        const QRect cell = list->visualItemRect(name).adjusted(list->header()->sectionPosition(1) + 2, 0, 0, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(4, 4));
        SettingsControl<QLineEdit>(d, "2037")->setText(QStringLiteral("20"));
        QTest::mouseClick(SettingsControl<QPushButton>(d, "1"), Qt::LeftButton);
    });
    ASSERT_TRUE(entry.View().OnCommand(40793));
    Properties settings;
    ASSERT_TRUE(settings.Load((entry.dir.path / "floattable.properties").string().c_str()));
    EXPECT_EQ(settings.GetString("table.T03.template2.col", "?"), "1");
    EXPECT_EQ(settings.GetString("table.T03.template2.col1", "?"), "20");
    EXPECT_EQ(settings.GetString("table.T03.template2.isSum", "?"), "true");

    // The group 100009 sums its two branches the way the task document does.
    std::unique_ptr<IUnitSum> sum = entry.doc.GetBusinessFactory()->CreateUnitSum(
        entry.doc.GetTables(), entry.doc.GetCurTaskTime(), entry.doc.GetCurrentDatabase(),
        entry.doc.GetUnitTreeBuilder(), settings);
    ASSERT_NE(sum, nullptr);
    ASSERT_EQ(sum->SelSum("100009", {"110000", "120000"}, nullptr), 1);
    entry.ShowStaff("100009");
    EXPECT_EQ(StaffLines(staff), (std::vector<std::string>{"职工乙 4800.00", "职工甲 8000.00"}));
}

}  // namespace
