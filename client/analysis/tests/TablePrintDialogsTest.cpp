// The page-setup sheet of the table windows and the print options of data
// entry: what each field shows and stores, the refusals, the enabling, and
// the tables listed under their captions.

#include <functional>

#include <QDialog>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "client/analysis/printing/MnBatchPrintOptionDlg.h"
#include "client/analysis/printing/TablePrintPropertySheet.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/print/TablePrintSetup.h"

namespace {

// Runs the steps once the next modal dialog is up; a dialog still open
// after them is cancelled.
void WhenSheet(std::function<void(QDialog*)> steps)
{
    // The timer fires from the event loop that the modal dialog runs, so WhenSheet has to be
    // called before the dialog is opened. The steps are copied into the timer, but the variables
    // they capture by reference must live until the dialog has returned.
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            // No modal dialog is up yet, so the steps are queued again for a later turn of the
            // event loop.
            WhenSheet(steps);
            return;
        }
        steps(dialog);
        // A click on OK or cancel has already hidden the dialog. One that stayed open is rejected
        // here, otherwise the modal call would never return to the test.
        if (dialog->isVisible())
            dialog->reject();
    });
}

template <class T>
T* Control(QDialog* dialog, const char* name)
{
    T* control = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

void Type(QDialog* dialog, const char* name, const char* text)
{
    // setText replaces the whole text and works on a disabled field too. It does not emit
    // textEdited, so where real typing matters the tests send key clicks instead.
    Control<QLineEdit>(dialog, name)->setText(QString::fromUtf8(text));
}

// As a click on its text would (a wide radio's middle lies past its text).
void Click(QDialog* dialog, const char* name)
{
    // click() does nothing on a disabled button, so the steps must first bring the dialog into a
    // state where the button is enabled.
    Control<QAbstractButton>(dialog, name)->click();
}

QString Shown(QDialog* dialog, const char* name)
{
    return Control<QLineEdit>(dialog, name)->text();
}

// Every field of the setup that the sheet edits.
std::string Fields(const CTablePrintSetup& s)
{
    // Flattens the fields into one string, so that a single comparison before and after shows
    // whether anything changed. A field newly edited by the sheet has to be added here, or the
    // cancel and refusal tests will not notice it.
    return std::to_string(s.PageType) + " " + std::to_string(s.HoriScale) + " " + std::to_string(s.VertScale) + " " +
           std::to_string(s.RowCount) + " " + std::to_string(s.ColCount) + " " + std::to_string(s.ColWidth) + " " +
           std::to_string(s.RowHeight) + " " + std::to_string(s.m_bFillEmptyRows) + " " +
           std::to_string(s.m_bUserDefine) + " " + std::to_string(s.m_nUserPageCount) + " " +
           std::to_string(s.StartPageNumber) + " " + std::to_string(s.HoriTableHead) + " " +
           std::to_string(s.VertTableHead) + " " + std::to_string(s.Left) + " " + std::to_string(s.Top) + " " +
           std::to_string(s.Right) + " " + std::to_string(s.Bottom) + " " + std::to_string(s.CenterHorizontal) +
           std::to_string(s.CenterVertical);
}

TEST(TablePrintSheet, ScalesShowTimesFiveHundredRoundedAndStoreInStepsOfFive)
{
    // The shown number is the scale times 500, rounded: 0.29 gives 145, and 0.1234 gives 61.7,
    // shown as 62.
    const struct {
        float scale;
        int shown;
    } shown[] = {{0.2f, 100}, {0.29f, 145}, {0.1234f, 62}, {0.01f, 5}};
    for (const auto& c : shown)
        EXPECT_EQ(Quarne::CTablePrintPropertySheet::ScaleToPercent(c.scale), c.shown) << c.scale;
    // The way back drops to a multiple of five and divides by 500: 103 becomes 100 and then 0.2.
    // Below five that would give zero, so 4 and 1 are raised to the smallest scale, 0.01.
    const struct {
        int percent;
        float scale;
    } stored[] = {{103, 0.2f}, {150, 0.3f}, {145, 0.29f}, {5, 0.01f}, {4, 0.01f}, {1, 0.01f}, {400, 0.8f}};
    for (const auto& c : stored)
        EXPECT_FLOAT_EQ(Quarne::CTablePrintPropertySheet::PercentToScale(c.percent), c.scale) << c.percent;
}

TEST(TablePrintSheet, TheSheetShowsTheSetupAndOkWritesItBack)
{
    CTablePrintSetup setup;
    setup.HoriScale = setup.VertScale = 0.2f;
    setup.StartPageNumber = 3;
    setup.RowCount = 2;
    setup.ColCount = 3;
    QString hori, vert, start, rowsText;
    Quarne::CTablePrintPropertySheet sheet;
    WhenSheet([&](QDialog* d) {
        // The shown texts are taken before anything is edited, so they reflect the setup as passed
        // in: 0.2 shows as 100 in both directions.
        hori = Shown(d, "1510");
        vert = Shown(d, "33224");
        start = Shown(d, "1216");
        Click(d, "1234");  // 按行列数分页
        Type(d, "1014", "2");
        Type(d, "1013", "3");
        Type(d, "9005", "1");
        Type(d, "1510", "103");
        Type(d, "1217", "10");
        Click(d, "1028");
        Click(d, "1");
    });
    ASSERT_NE(sheet.DoSetup(&setup, 5, 3), 0);
    EXPECT_EQ(hori, "100");
    EXPECT_EQ(vert, "100");
    EXPECT_EQ(start, "3");
    EXPECT_EQ(setup.PageType, 1);
    EXPECT_EQ(setup.RowCount, 2);
    EXPECT_EQ(setup.ColCount, 3);
    EXPECT_EQ(setup.HoriTableHead, 1u);
    EXPECT_FLOAT_EQ(setup.HoriScale, 0.2f) << "a disabled scale stays as it showed";
    EXPECT_EQ(setup.Left, 10);
    // The click toggled the box, so the expected value is the opposite of what a newly made setup
    // has.
    EXPECT_EQ(setup.CenterHorizontal, !CTablePrintSetup().CenterHorizontal);
}

TEST(TablePrintSheet, CancelChangesNothingAndARefusedNumberKeepsTheSheetOpen)
{
    CTablePrintSetup setup;
    // Neither the cancelled sheet nor the refused ones below may write to the setup, so this one
    // snapshot serves them all.
    const std::string before = Fields(setup);
    {
        Quarne::CTablePrintPropertySheet sheet;
        WhenSheet([](QDialog* d) {
            Type(d, "1510", "300");
            Type(d, "1217", "40");
            Click(d, "1029");
            Click(d, "2");
        });
        EXPECT_EQ(sheet.DoSetup(&setup, 5, 3), 0);
        EXPECT_EQ(Fields(setup), before);
    }
    // Each refusal names the paging radio to click first, the field, a bad text, the expected
    // message and the index of the tab on which the field lies. The texts are just outside the
    // range, such as 65536 for a limit of 65535, or no number at all.
    const struct {
        const char* type;
        const char* field;
        const char* text;
        const char* message;
        int page;
    } refusals[] = {
        {"1234", "1014", "0", "请输入一个介于1到32767之间的整数", 0},
        {"1233", "1510", "0", "请输入一个介于1到400之间的整数", 0},
        {"1233", "33224", "abc", "请输入一个介于1到400之间的整数", 0},
        {"1235", "33229", "65536", "请输入一个介于1到65535之间的整数", 0},
        {"1233", "1219", "10001", "请输入一个介于0到10000之间的整数", 1},
    };
    for (const auto& c : refusals) {
        RecordingMessageSink sink;
        Quarne::CTablePrintPropertySheet sheet;
        // The starting values are ones that fail the checks, so the test cannot pass if the steps
        // never ran.
        bool open = false;
        int page = -1;
        bool focused = false;
        WhenSheet([&](QDialog* d) {
            Click(d, c.type);
            Type(d, c.field, c.text);
            Click(d, "1");
            // The state has to be read inside the steps: WhenSheet rejects the sheet right after
            // them, which is also why DoSetup returns 0 although OK was clicked.
            open = d->isVisible();
            page = d->findChild<QTabWidget*>()->currentIndex();
            // QApplication::focusWidget() is null while the application has no active window. The
            // dialog's own focusWidget() still names the field that would get the focus, so either
            // of them is accepted.
            focused = QApplication::focusWidget() == Control<QLineEdit>(d, c.field) || d->focusWidget() ==
                                                                                              Control<QLineEdit>(d, c.field);
        });
        EXPECT_EQ(sheet.DoSetup(&setup, 5, 3), 0) << c.field;
        EXPECT_TRUE(open) << c.field;
        EXPECT_EQ(page, c.page) << c.field;
        EXPECT_TRUE(focused) << c.field;
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message}) << c.field;
        EXPECT_EQ(Fields(setup), before) << c.field;
    }
}

TEST(TablePrintSheet, FieldsFollowThePagingModeAndTheCustomPages)
{
    CTablePrintSetup setup;
    setup.PageType = 1;
    setup.m_bFillEmptyRows = true;
    setup.RowCount = 8;
    Quarne::CTablePrintPropertySheet sheet;
    // The enabled state of four fields at one moment: the scale, the row count, the pages across
    // and the number of custom pages.
    struct Seen {
        bool scale, rows, across, pages;
    };
    std::vector<Seen> seen;
    QString rowsAtTop, downAfterCustom, downAfterEdit;
    bool rowRadio = true, lineRadio = true, typeTwo = false;
    WhenSheet([&](QDialog* d) {
        const auto look = [&] {
            // The calls to look() fill seen in order: index 0 for paging type 1, 1 after radio
            // 1233, 2 after radio 1235, and 3 with custom pages ticked.
            seen.push_back({Control<QLineEdit>(d, "1510")->isEnabled(), Control<QLineEdit>(d, "1014")->isEnabled(),
                            Control<QLineEdit>(d, "33229")->isEnabled(), Control<QLineEdit>(d, "1362")->isEnabled()});
        };
        look();  // type 1
        // The rows' spin goes up to the setup's 8 rows, past the table's 5.
        for (int i = 0; i < 12; ++i)
            Control<QWidget>(d, "1031")->findChild<QToolButton*>(QStringLiteral("up"))->click();
        // Twelve clicks on "up" from any count would pass 8, so reading 8 here shows that the
        // upper limit holds.
        rowsAtTop = Shown(d, "1014");
        Click(d, "1233");
        look();
        Click(d, "1235");
        look();
        // The page count is filled in while its field is still disabled. Ticking the custom pages
        // then carries the 4 over to the field for pages down.
        Type(d, "1362", "4");
        Click(d, "1369");  // 自定义页面
        look();
        downAfterCustom = Shown(d, "33201");
        typeTwo = Control<QRadioButton>(d, "1235")->isChecked();
        rowRadio = Control<QRadioButton>(d, "1234")->isEnabled();
        lineRadio = Control<QRadioButton>(d, "1236")->isEnabled();
        // Typed as keys, the 0 is added after the 4 already there and gives 40. The field for
        // pages down must follow while the count is being edited.
        QTest::keyClicks(Control<QLineEdit>(d, "1362"), "0");
        downAfterEdit = Shown(d, "33201");
        Click(d, "1");
    });
    ASSERT_NE(sheet.DoSetup(&setup, 5, 3), 0);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(!seen[0].scale && seen[0].rows && !seen[0].across && !seen[0].pages);
    EXPECT_TRUE(seen[1].scale && !seen[1].rows && !seen[1].across);
    EXPECT_TRUE(!seen[2].scale && seen[2].across && !seen[2].pages);
    EXPECT_TRUE(!seen[3].across && seen[3].pages) << "custom pages: their count, not across and down";
    EXPECT_EQ(rowsAtTop, "8");
    EXPECT_EQ(downAfterCustom, "4");
    EXPECT_TRUE(typeTwo);
    EXPECT_FALSE(rowRadio);
    EXPECT_FALSE(lineRadio);
    EXPECT_EQ(downAfterEdit, "40");
    EXPECT_TRUE(setup.m_bUserDefine);
    EXPECT_EQ(setup.m_nUserPageCount, 40);
    // Custom pages belong to paging type 2: radio 1235 stays chosen, and the radios 1234 and 1236
    // are disabled.
    EXPECT_EQ(setup.PageType, 2);
}

TEST(BatchPrintOptions, TheShownTablesListUnderTheirCaptionsAndTheTicksAreTheChoice)
{
    AnalysisTest::DemoTask task;
    std::list<CTable*> shown;
    task.doc.GetInputModeTables(shown);
    // The later part ticks the second table by itself, so the demo document must show at least
    // two.
    ASSERT_GE(shown.size(), 2u);
    CTable* first = shown.front();
    // The expected caption for each display mode: name, id, "[id]-name", and the short name, which
    // falls back to the id when it is empty.
    const struct {
        int mode;
        std::string caption;
    } captions[] = {{0, first->GetTableName()},
                    {1, first->GetTableID()},
                    {2, "[" + first->GetTableID() + "]-" + first->GetTableName()},
                    {3, first->GetTableShortName().empty() ? first->GetTableID() : first->GetTableShortName()}};
    for (const auto& c : captions) {
        task.doc.GetOptions().nDisplayTag = c.mode;
        Quarne::MnBatchPrintOptionDlg dialog;
        dialog.m_pDocument = &task.doc;
        // Range 2 means the chosen tables, the setting under which the list is enabled. Clicking
        // tableRange1 must disable it again.
        dialog.m_nTableRange = 2;
        dialog.m_tableIDs = {first->GetTableID()};
        QString text;
        bool checked = false, enabled = false, enabledAfter = true;
        WhenSheet([&](QDialog* d) {
            auto* list = Control<QListWidget>(d, "1251");
            text = list->item(0)->text();
            checked = list->item(0)->checkState() == Qt::Checked;
            enabled = list->isEnabled();
            Click(d, "tableRange1");
            enabledAfter = list->isEnabled();
        });
        // The steps press neither OK nor cancel, so WhenSheet rejects the dialog and the result is
        // IDCANCEL.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(text.toStdString(), c.caption) << c.mode;
        EXPECT_TRUE(checked);
        EXPECT_TRUE(enabled);
        EXPECT_FALSE(enabledAfter);
    }
    task.doc.GetOptions().nDisplayTag = 0;

    // Through the document: all selected units, the second table ticked
    // alone; then nothing ticked.
    CQuorbinDoc::PrintOptions& options = task.doc.GetPrintOptions();
    options.tableIDs = {first->GetTableID()};
    WhenSheet([](QDialog* d) {
        Click(d, "unitRange1");
        Click(d, "tableRange2");
        auto* list = Control<QListWidget>(d, "1251");
        // The list follows the order of the shown tables, so item 1 is the second table, whose id
        // alone is expected in the set afterwards.
        list->item(0)->setCheckState(Qt::Unchecked);
        list->item(1)->setCheckState(Qt::Checked);
        Click(d, "1");
    });
    ASSERT_EQ(Quarne::RunPrintOptionsDialog(task.doc), IDOK);
    EXPECT_EQ(options.nUnitRange, 1);
    EXPECT_EQ(options.nTableRange, 2);
    EXPECT_EQ(options.tableIDs, (std::set<std::string>{(*std::next(shown.begin()))->GetTableID()}));
    // This run starts from the options just stored, with item 1 the sole tick. Taking it away is
    // accepted with OK and leaves an empty set.
    WhenSheet([](QDialog* d) {
        Control<QListWidget>(d, "1251")->item(1)->setCheckState(Qt::Unchecked);
        Click(d, "1");
    });
    ASSERT_EQ(Quarne::RunPrintOptionsDialog(task.doc), IDOK);
    EXPECT_TRUE(options.tableIDs.empty());
    // Cancelled: the options stay.
    WhenSheet([](QDialog* d) {
        Click(d, "unitRange2");
        Click(d, "2");
    });
    EXPECT_EQ(Quarne::RunPrintOptionsDialog(task.doc), IDCANCEL);
    EXPECT_EQ(options.nUnitRange, 1);
}

}  // namespace
