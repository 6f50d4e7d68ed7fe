/*
 * Drives the table utility dialogs through their real widgets, which are found by numeric IDs used
 * as object names. For a modal dialog a test first queues its steps with WhenUtilityModal and then
 * calls DoModal, whose event loop runs them. The replace dialog and the table viewer are not
 * modal, so their tests press buttons and read results directly. Warnings are collected by a
 * RecordingMessageSink and compared as text. The last test also watches CCell::m_nDispContent, a
 * static shared by all cells, and expects it back at its old value.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/DlgPopupTables.h"
#include "client/tableviews/DlgReplace.h"
#include "client/tableviews/TableUtilityDialogs.h"
#include "client/tableviews/ToolFindDlg.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/CellModeGuard.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// Must be called before DoModal, which blocks until the dialog closes. The zero timer fires inside
// the dialog's event loop; if no modal dialog is active yet, the function queues itself again with
// the same steps.
void WhenUtilityModal(std::function<void(QDialog*)> steps)
{
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            WhenUtilityModal(steps);
            return;
        }
        steps(dialog);
        // Steps that leave the dialog open would keep DoModal from returning, so it is cancelled
        // here and the test fails on its result instead of hanging.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Matches both the type and the object name, so a widget with the right ID but another class
// counts as not found and the ID is printed.
template <class T>
T* Child(QWidget* dialog, const char* id)
{
    T* child = dialog->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(nullptr, child) << id;
    return child;
}

void Press(QWidget* dialog, const char* id)
{
    QTest::mouseClick(Child<QPushButton>(dialog, id), Qt::LeftButton);
}

TEST(TableUtilityDialogs, MoneyUnitShowsItsDivisorAndChecksTheDecimals)
{
    // The divisor is the new unit over the base unit: 10000 / 1 gives 10000, 1 / 10000 gives
    // 0.0001, and equal units give 1.
    EXPECT_EQ("10000", Quarne::CDlgPrecisionConvert::DivisorText(10000, 1));
    EXPECT_EQ("0.0001", Quarne::CDlgPrecisionConvert::DivisorText(1, 10000));
    EXPECT_EQ("1", Quarne::CDlgPrecisionConvert::DivisorText(1000, 1000));

    RecordingMessageSink sink;
    Quarne::CDlgPrecisionConvert dlg;
    dlg.m_nDecimals = 3;
    dlg.m_nBaseUnit = 1;
    dlg.m_nNewUnit = 1000;
    QString decimals, unit, divisorAfter;
    WhenUtilityModal([&](QDialog* d) {
        decimals = Child<QLineEdit>(d, "1338")->text();
        unit = Child<QComboBox>(d, "1005")->currentText();
        // Entry 3 stands for 100000000, and with a base unit of 1 the divisor field shows that
        // same number at once, before the dialog is confirmed.
        Child<QComboBox>(d, "1005")->setCurrentIndex(3);
        divisorAfter = Child<QLineEdit>(d, "1528")->text();
        // 9 is outside the range 0 to 8, so the first press gives the warning and keeps the dialog
        // open. The second press, with 4, closes it, which is why one message is expected.
        Child<QLineEdit>(d, "1338")->setText(QStringLiteral("9"));
        Press(d, "1");
        Child<QLineEdit>(d, "1338")->setText(QStringLiteral("4"));
        Press(d, "1");
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(QStringLiteral("3"), decimals);
    EXPECT_EQ(QStringLiteral("千元"), unit);
    EXPECT_EQ(QStringLiteral("100000000"), divisorAfter);
    EXPECT_EQ(std::vector<std::string>{"请输入一个介于0到8之间的整数"}, sink.Texts());
    EXPECT_EQ(100000000, dlg.m_nNewUnit);
    EXPECT_EQ(4, dlg.m_nDecimals);
}

TEST(TableUtilityDialogs, ReportsAndDatabaseNames)
{
    RecordingMessageSink sink;
    std::vector<std::string> names = {"月报分析", "季报分析", "年报分析"};
    Quarne::CDlgReports reports;
    // The list is both input and output: it fills the dialog, and after OK it holds the ticked
    // names.
    reports.m_pNames = &names;
    WhenUtilityModal([&](QDialog* d) {
        Press(d, "1");  // nothing ticked
        // This button ticks all the reports; unticking item 1 afterwards leaves the first and
        // third in the result.
        Press(d, "1300");
        Child<QListWidget>(d, "1049")->item(1)->setCheckState(Qt::Unchecked);
        Press(d, "1");
    });
    EXPECT_EQ(IDOK, reports.DoModal());
    EXPECT_EQ(std::vector<std::string>{"没有选择报告。"}, sink.Texts());
    EXPECT_EQ((std::vector<std::string>{"月报分析", "年报分析"}), names);

    Quarne::CDlgRenameDB rename;
    WhenUtilityModal([&](QDialog* d) {
        Child<QLineEdit>(d, "1251")->setText(QStringLiteral("二〇二六"));
        Press(d, "1");
    });
    EXPECT_EQ(IDOK, rename.DoModal());
    EXPECT_EQ("二〇二六", rename.m_strName);
}

// A view reduced to what the dialog asks of it. GoToCell does not touch the table, so a change of
// the table's focus cell seen in the test does not come from here.
struct ReplaceView : Quarne::IToolFindView {
    CTable* table = nullptr;
    bool readOnly = false;
    std::vector<CPoint> visited;
    CTable* GetFindTable() override { return table; }
    // CPoint takes x first, so the column comes before the row.
    void GoToCell(int row, int col) override { visited.emplace_back(col, row); }
    void RepaintView() override {}
    bool IsReadOnly() override { return readOnly; }
};

TEST(TableUtilityDialogs, ReplaceFindsAfterTheFocusAndReplaceAllEnds)
{
    CTable table(new ZelkorTable::StyleManager(), "T01", "资产负债表");
    table.OnNewTable(3, 3, 0, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table.GetCell(r, c).SetAttribute(CCell::ATTR_STORE, true);
    table.SetCellValue(0, 0, "a");
    table.SetCellValue(0, 2, "ba");
    table.SetCellValue(1, 1, "xa");
    table.SetCellValue(2, 2, "a");
    ReplaceView view;
    view.table = &table;
    Quarne::CDlgReplace dlg;
    dlg.SetTargetView(&view);
    dlg.Show();
    QDialog* d = dlg.GetSafeHwnd();
    // The labels' mnemonics ("(&N)", "(&I)") lead to their fields.
    std::vector<QWidget*> buddies;
    for (QLabel* label : d->findChildren<QLabel*>())
        if (label->text().contains(QLatin1Char('&')))
            buddies.push_back(label->buddy());
    EXPECT_EQ(buddies, (std::vector<QWidget*>{Child<QComboBox>(d, "1297"), Child<QComboBox>(d, "1005")}));
    Child<QComboBox>(d, "1297")->setEditText(QStringLiteral("a"));
    Child<QComboBox>(d, "1005")->setEditText(QStringLiteral("aa"));

    // Whole-cell matching passes over cells that only contain the text.
    Child<QCheckBox>(d, "1301")->setChecked(true);
    // Both (0, 0) and (2, 2) hold exactly "a", but the search goes on from the focus and lands on
    // the latter, passing "ba" and "xa" on the way.
    Press(d, "1305");
    EXPECT_EQ(CPoint(2, 2), table.m_FocusCell);
    Press(d, "1305");  // after the last cell: nothing further
    EXPECT_EQ(CPoint(2, 2), table.m_FocusCell);
    Child<QCheckBox>(d, "1301")->setChecked(false);

    RecordingMessageSink sink;
    // The view is asked when the button is pressed, so the flag can change while the dialog is
    // open. The refusal leaves the cells as they were.
    view.readOnly = true;
    Press(d, "1304");
    EXPECT_EQ(std::vector<std::string>{"当前表处于只读状态，不能替换"}, sink.Texts());
    EXPECT_EQ("a", table.GetCellValue(0, 0));
    view.readOnly = false;
    // The new text contains the text searched for, so replaced text must not be searched again:
    // "a" becomes "aa" once and "ba" becomes "baa". Scanning it again would never end.
    Press(d, "1304");
    EXPECT_EQ("aa", table.GetCellValue(0, 0));
    EXPECT_EQ("baa", table.GetCellValue(0, 2));
    EXPECT_EQ("xaa", table.GetCellValue(1, 1));
    EXPECT_EQ("aa", table.GetCellValue(2, 2));
    EXPECT_EQ(1, Child<QComboBox>(d, "1297")->count());  // each text once in its history
    // An empty find text replaces nothing.
    Child<QComboBox>(d, "1297")->setEditText(QString());
    Press(d, "1304");
    Press(d, "1303");
    EXPECT_EQ("aa", table.GetCellValue(0, 0));
    EXPECT_EQ("baa", table.GetCellValue(0, 2));
    d->close();
}

TEST(TableUtilityDialogs, PopupTablesZoomTheDocumentsOwnTables)
{
    ZkTest::TempDir dir;
    std::string error;
    ASSERT_TRUE(QuarneDemo::MakeDemoTaskFolder(dir.path.string(), &error)) << error;
    RecordingMessageSink quiet;
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask((dir.path / "demo.kvt").string()));
    // Kept to compare with later, since the mode is static and a value left behind would reach
    // other tables and tests.
    const int display = CCell::m_nDispContent;
    {
        // The inner block ends the viewer's life before the mode is checked.
        Quarne::CDlgPopupTables popup;
        popup.m_pDoc = &doc;
        ASSERT_TRUE(popup.Create());
        QDialog* d = popup.GetSafeHwnd();
        auto* tabs = Child<QTabBar>(d, "1370");
        ASSERT_EQ(static_cast<int>(doc.GetTables().size()), tabs->count());
        EXPECT_EQ(QStringLiteral("资产负债表(T01)"), tabs->tabText(1));
        tabs->setCurrentIndex(1);
        // The same pointer, not a copy, so the zoom below shows in the document's own table.
        EXPECT_EQ(doc.GetTables()[1], popup.GetShownTable());
        d->findChild<QAction*>(QStringLiteral("40486"))->trigger();
        EXPECT_DOUBLE_EQ(2.0, doc.GetTables()[1]->GetWndXScale());
        EXPECT_DOUBLE_EQ(2.0, doc.GetTables()[1]->GetWndYScale());
        // Stands for a mode change made while the viewer is up; destroying the viewer has to undo
        // it.
        CCell::m_nDispContent = display + 1;
    }
    EXPECT_EQ(display, CCell::m_nDispContent);
    // A query window opened while the viewer is up keeps its modes when the
    // viewer goes first (its formula view closes); the modes from before
    // both come back when the query window closes.
    auto popup = std::make_unique<Quarne::CDlgPopupTables>();
    popup->m_pDoc = &doc;
    ASSERT_TRUE(popup->Create());
    auto queryWindow = std::make_unique<CellModeGuard>(display + 2, -1);  // as its document holds
    // The two close in the order they were opened, not the reverse. If the viewer simply put back
    // the mode it had found, the value would drop to display while the query window still needs
    // display + 2.
    popup.reset();
    EXPECT_EQ(display + 2, CCell::m_nDispContent);
    queryWindow.reset();
    EXPECT_EQ(display, CCell::m_nDispContent);
}

}  // namespace
