// The page-setup sheet "打印页面设置": what each page shows and stores, the
// scale conversion, the refusals, the custom-page rules, and the card page
// over the table's card keys.

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/ui/MessageSink.h"
#include "print/TablePrintPropertySheet.h"
#include "table/print/TablePrintSetup.h"
#include "table/tests/TableTestSupport.h"

using Pelandro::CTablePrintPropertySheet;

namespace {

// Runs the steps once the sheet is up; a sheet still open after them is
// cancelled.
void WhenSheet(std::function<void(QDialog*)> steps)
{
    // The zero timer is queued before the sheet opens and fires inside the sheet's modal event
    // loop, so WhenSheet must be called before DoSetup blocks. The steps are captured by value
    // because this function has returned by the time they run.
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            WhenSheet(steps);
            return;
        }
        steps(dialog);
        // A sheet closed by OK or Cancel is hidden by now. One that refused OK, or whose steps
        // just read fields, is still visible and must be rejected here, or DoSetup would not
        // return.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Finds a control by its object name. The check is EXPECT because gtest's ASSERT needs a void
// function. The sheet owns the control, so the pointer is for use inside the steps.
template <class T>
T* Control(QDialog* dialog, const char* name)
{
    T* control = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

void Type(QDialog* d, const char* name, const char* text)
{
    Control<QLineEdit>(d, name)->setText(QString::fromUtf8(text));
}

QString Shown(QDialog* d, const char* name)
{
    return Control<QLineEdit>(d, name)->text();
}

void Ok(QDialog* d)
{
    Control<QPushButton>(d, "1")->click();
}

// The setup is a reference into the table's own print setup, so table must stay declared first:
// members are initialised in order of declaration.
struct Sheet {
    std::unique_ptr<CTable> table = TableTest::MakeTable(10, 4);
    CTablePrintSetup& setup = *table->GetPrintSetup();

    // Gives 1 after OK and 0 after a cancel. Each run builds a new sheet, so what a second run
    // shows comes from the stored setup and table, not from the earlier sheet's controls.
    int Run(std::function<void(QDialog*)> steps, bool withTable = true)
    {
        WhenSheet(std::move(steps));
        CTablePrintPropertySheet sheet;
        return withTable ? sheet.DoSetup(&setup, 10, 4, table.get()) : sheet.DoSetup(&setup, 10, 4);
    }
};

}  // namespace

TEST(TablePrintPropertySheet, ScalesShowRoundedAndStoreInSteps)
{
    // A factor of 0.2 is 100 percent, so one step of 0.01 is 5 percent. 152 lands on 30 steps and
    // comes back as 150; 1 is raised to one step and comes back as 5. ScaleToPercent is not tied
    // to these steps: 0.1234 times 500 is 61.7, shown as 62.
    struct Case {
        const char* typed;
        float stored;
        const char* shownAgain;
    } cases[] = {{"150", 0.3f, "150"}, {"152", 0.3f, "150"}, {"145", 0.29f, "145"},
                 {"100", 0.2f, "100"}, {"4", 0.01f, "5"},     {"1", 0.01f, "5"}};
    for (const Case& c : cases) {
        Sheet s;
        ASSERT_EQ(s.Run([&](QDialog* d) {
            Type(d, "1510", c.typed);
            Ok(d);
        }), 1) << c.typed;
        EXPECT_FLOAT_EQ(s.setup.HoriScale, c.stored) << c.typed;
        QString again;
        // A mere OK keeps the stored factor.
        s.Run([&](QDialog* d) {
            again = Shown(d, "1510");
            Ok(d);
        });
        EXPECT_EQ(again.toStdString(), c.shownAgain) << c.typed;
        EXPECT_FLOAT_EQ(s.setup.HoriScale, c.stored) << c.typed;
    }
    // A fitted factor shows rounded.
    EXPECT_EQ(CTablePrintPropertySheet::ScaleToPercent(0.1234f), 62);
}

TEST(TablePrintPropertySheet, OutOfRangeKeepsTheSheetOpen)
{
    struct Case {
        const char* radio;  // the mode that enables the field
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"1208", "1014", "0", "请输入一个介于1到32767之间的整数"},
        {"1233", "1510", "401", "请输入一个介于1到400之间的整数"},
        {"1233", "1510", "abc", "请输入一个介于1到400之间的整数"},
        {"33335", "33229", "65536", "请输入一个介于1到65535之间的整数"},
        {"1233", "1217", "10001", "请输入一个介于0到10000之间的整数"},
        {"1233", "9001", "0", "请输入一个介于1到1000之间的整数"},
        // Copies as printing reads them: at least one.
        {"1233", "9006", "0", "请输入一个介于1到10000之间的整数"},
        {"1233", "9006", "10001", "请输入一个介于1到10000之间的整数"},
    };
    for (const Case& c : cases) {
        Sheet s;
        s.setup.Left = 7;
        RecordingMessageSink sink;
        bool stillOpen = false;
        QString page;
        // The result is 0 although OK was pressed: the refusal leaves the sheet up, and WhenSheet
        // then cancels it.
        EXPECT_EQ(s.Run([&](QDialog* d) {
            Control<QRadioButton>(d, c.radio)->click();
            Type(d, c.field, c.text);
            Ok(d);
            stillOpen = d->isVisible();
            page = Control<QTabWidget>(d, "tabs")->currentWidget()->objectName();
        }), 0) << c.field;
        EXPECT_TRUE(stillOpen) << c.field;
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{c.message})) << c.field;
        // After a refusal the page with the bad field is in front: 321 for names starting with 9,
        // 320 for 1217, 319 for the others here. The std::string makes == compare text instead of
        // pointers.
        EXPECT_EQ(page.toStdString(), std::string(c.field)[0] == '9' ? "321" : (c.field == std::string("1217") ? "320" : "319"));
        EXPECT_EQ(s.setup.Left, 7);  // nothing written
    }
}

TEST(TablePrintPropertySheet, PagingByRowsOnAFreshSetupNeedsOnlyTheRows)
{
    Sheet s;
    ASSERT_EQ(s.setup.ColCount, 0) << "a setup never paged by rows and columns";
    RecordingMessageSink sink;
    QString columnsShown;
    EXPECT_EQ(s.Run([&](QDialog* d) {
        // ColCount is 0, yet this field shows the table's 4 columns, so OK passes with just the
        // rows typed and stores the 4.
        columnsShown = Shown(d, "1013");
        Control<QRadioButton>(d, "1208")->click();
        Type(d, "1014", "1");
        Ok(d);
    }), 1);
    // The streamed part is evaluated when the check fails, and then the list has at least one text
    // for front().
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
    EXPECT_EQ(columnsShown.toStdString(), "4") << "every column of the table on a page";
    EXPECT_EQ(s.setup.PageType, 1);
    EXPECT_EQ(s.setup.RowCount, 1);
    EXPECT_EQ(s.setup.ColCount, 4);
}

TEST(TablePrintPropertySheet, OkWritesEveryPageAndCancelNothing)
{
    Sheet s;
    s.setup.PageType = 0;
    s.setup.Left = 19;
    Properties before(*s.table->GetProperties());
    // Cancel after changes: setup and properties as they were.
    EXPECT_EQ(s.Run([](QDialog* d) {
        Control<QRadioButton>(d, "1208")->click();
        Type(d, "1217", "40");
        Control<QCheckBox>(d, "9000")->setChecked(true);
        Control<QPushButton>(d, "2")->click();
    }), 0);
    EXPECT_EQ(s.setup.PageType, 0);
    EXPECT_EQ(s.setup.Left, 19);
    EXPECT_FALSE(s.table->GetProperties()->Contains("EnablePrintCard"));
    EXPECT_FALSE(s.table->GetTableDataModified());

    QStringList pages;
    ASSERT_EQ(s.Run([&](QDialog* d) {
        auto* tabs = Control<QTabWidget>(d, "tabs");
        for (int i = 0; i < tabs->count(); ++i)
            pages << tabs->widget(i)->objectName() + tabs->tabText(i);
        Control<QRadioButton>(d, "1208")->click();
        Type(d, "1014", "5");
        Type(d, "1013", "2");
        Type(d, "9009", "1");
        Type(d, "9007", "2");
        Type(d, "1216", "3");
        // The four margins get different numbers so that a swap shows. The ids don't follow the
        // usual order of sides: 1218 is Top, 1217 Left, 1219 Right and 1220 Bottom.
        Type(d, "1218", "11");
        Type(d, "1217", "12");
        Type(d, "1219", "13");
        Type(d, "1220", "14");
        Control<QCheckBox>(d, "1028")->setChecked(false);
        Control<QCheckBox>(d, "1029")->setChecked(true);
        Control<QCheckBox>(d, "9000")->setChecked(true);
        Type(d, "9002", "3");
        Type(d, "9003", "12");
        Ok(d);
    }), 1);
    EXPECT_EQ(pages.join(","), QStringLiteral("319页面设置,320页边界设置,321卡片设置"));
    EXPECT_EQ(s.setup.PageType, 1);
    EXPECT_EQ(s.setup.RowCount, 5);
    EXPECT_EQ(s.setup.ColCount, 2);
    EXPECT_EQ(s.setup.HoriTableHead, 1u);
    EXPECT_EQ(s.setup.VertTableHead, 2u);
    EXPECT_EQ(s.setup.StartPageNumber, 3);
    EXPECT_EQ((std::vector<int>{s.setup.Top, s.setup.Left, s.setup.Right, s.setup.Bottom}),
              (std::vector<int>{11, 12, 13, 14}));
    EXPECT_FALSE(s.setup.CenterHorizontal);
    EXPECT_TRUE(s.setup.CenterVertical);
    const Properties& p = *s.table->GetProperties();
    EXPECT_EQ(p.GetString("EnablePrintCard", ""), "true");
    EXPECT_EQ(p.GetString("VertNum", ""), "3");
    // Field 9001 was not touched and the table had no such key, yet OK stores the 1 it showed. The
    // same holds for PrintNum.
    EXPECT_EQ(p.GetString("HoriNum", ""), "1");
    EXPECT_EQ(p.GetString("PrintNum", ""), "1");
    EXPECT_TRUE(s.table->GetTableDataModified());
    // The card distance shows again as saved.
    QString distance;
    s.Run([&](QDialog* d) { distance = Shown(d, "9003"); });
    EXPECT_EQ(distance, QStringLiteral("12"));
    (void)before;

    // Stored keys outside the bounds show as printing reads them, so a mere
    // OK stores what printed.
    Properties odd(*s.table->GetProperties());
    odd.SetInt("PrintNum", 0);
    odd.SetInt("HoriNum", 5000);
    odd.SetInt("VertDistance", -3);
    s.table->SetProperties(odd);
    QString copies, across, gap;
    ASSERT_EQ(s.Run([&](QDialog* d) {
        copies = Shown(d, "9006");
        across = Shown(d, "9001");
        gap = Shown(d, "9004");
        Ok(d);
    }), 1);
    // 0 copies is raised to the lower bound 1, 5000 across is cut to the upper bound 1000, and a
    // distance of -3 becomes 0. OK then writes the corrected copies back over the stored 0.
    EXPECT_EQ((std::vector<QString>{copies, across, gap}), (std::vector<QString>{"1", "1000", "0"}));
    EXPECT_EQ(s.table->GetProperties()->GetString("PrintNum", ""), "1");
}

// Without a table argument the card page is left out. OK still returns 1, but the table's
// properties stay empty and its modified flag stays off.
TEST(TablePrintPropertySheet, WithoutTableTwoPagesAndNoCardKeys)
{
    Sheet s;
    int count = 0;
    ASSERT_EQ(s.Run([&](QDialog* d) {
        count = Control<QTabWidget>(d, "tabs")->count();
        Ok(d);
    }, false), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(s.table->GetProperties()->GetCount(), 0u);
    EXPECT_FALSE(s.table->GetTableDataModified());
}

TEST(TablePrintPropertySheet, CustomPagesAndEnabling)
{
    Sheet s;
    s.setup.PageType = 1;
    s.setup.m_nUserPageCount = 4;
    bool rowsEnabled = true, colRadio = true, acrossEnabled = true, pagesEnabled = false;
    QString down;
    bool fitChecked = false;
    ASSERT_EQ(s.Run([&](QDialog* d) {
        // Ticking this box selects the fit mode 33335 and locks the paging choice: 1014, 1208 and
        // 33229 are disabled while 1362 is enabled. Field 33201 takes its 4 from m_nUserPageCount.
        Control<QCheckBox>(d, "1369")->click();
        fitChecked = Control<QRadioButton>(d, "33335")->isChecked();
        down = Shown(d, "33201");
        rowsEnabled = Control<QLineEdit>(d, "1014")->isEnabled();
        acrossEnabled = Control<QLineEdit>(d, "33229")->isEnabled();
        pagesEnabled = Control<QLineEdit>(d, "1362")->isEnabled();
        colRadio = Control<QRadioButton>(d, "1208")->isEnabled();
        auto* pages = Control<QLineEdit>(d, "1362");
        pages->setText(QStringLiteral("7"));
        // setText() doesn't send textEdited, so the signal is sent by hand to stand for typing.
        // The 7 then arrives in both m_nUserPageCount and RowHeight.
        emit pages->textEdited(pages->text());
        Ok(d);
    }), 1);
    EXPECT_TRUE(fitChecked);
    EXPECT_EQ(down, QStringLiteral("4"));
    EXPECT_FALSE(rowsEnabled);
    EXPECT_FALSE(acrossEnabled);
    EXPECT_TRUE(pagesEnabled);
    EXPECT_FALSE(colRadio);
    EXPECT_EQ(s.setup.PageType, 2);
    EXPECT_TRUE(s.setup.m_bUserDefine);
    EXPECT_EQ(s.setup.m_nUserPageCount, 7);
    EXPECT_EQ(s.setup.RowHeight, 7);

    // With empty rows filled, the rows' spin reaches the setup's 40 rows.
    Sheet f;
    f.setup.m_bFillEmptyRows = true;
    f.setup.PageType = 1;
    f.setup.RowCount = 40;
    QString top;
    f.Run([&](QDialog* d) {
        // The 50 clicks exceed the expected 40, so the field ends at the spin's upper limit. The
        // table has 10 rows, so that limit comes from the setup's RowCount.
        for (int i = 0; i < 50; ++i)
            d->findChild<QWidget*>(QStringLiteral("1031"))->findChild<QToolButton*>(QStringLiteral("up"))->click();
        top = Shown(d, "1014");
    });
    EXPECT_EQ(top, QStringLiteral("40"));
}
