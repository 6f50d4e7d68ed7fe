/*
 * Drives the indicator dialog: cells picked in the grid become entries in a list, and OK writes
 * that list with the number options into the caller's record. Init hands over the tables, optional
 * dictionaries and an optional record. A lambda queued before DoModal then adds entries by double
 * click, by selected range or by whole table. Entry text is checked while the dialog is open, the
 * record only after DoModal has returned. Refusals are read from the message sink.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabBar>

#include <gtest/gtest.h>

#include "platform/ui/MessageSink.h"
#include "report/tests/ChoiceDialogSupport.h"
#include "report/tests/DesignTablesSupport.h"
#include "report/ui/DlgSelectScalars.h"
#include "table/Cell.h"

using namespace ReportTest;

namespace {

using Scalars = Report::CDlgSelectScalars::STSCALARS;

class ScalarsProbe : public Report::CDlgSelectScalars {
public:
    using CDlgSelectScalars::CDlgSelectScalars;
    CTableWnd* Grid() const { return m_pTableWnd.get(); }
};

// Returns the entries as displayed. A described cell reads "description(reference)", while the
// record filled by OK holds the reference alone.
QStringList ScalarEntries(QDialog* d)
{
    QStringList entries;
    auto* list = ChoiceControl<QListWidget>(d, "2007");
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

// Selects the range of the shown table as a drag would leave it.
void SelectRange(CTableWnd& grid, CRect range)
{
    // The range is written straight into the table the grid currently shows, so a test must choose
    // the tab first. CRect holds left column, top row, right column and bottom row, zero-based and
    // with both ends included.
    grid.GetTable()->m_SelectedRange = range;
}

}  // namespace

TEST(DlgSelectScalars, DoubleClicksAddIndicatorsOnceAndOKFillsTheRecord)
{
    DesignTables tables;
    RecordingMessageSink sink;
    Scalars result;
    // An old entry is placed in the record so that the final comparison proves OK replaces the
    // list and does not append to it.
    result.scalars = {"stale"};
    ScalarsProbe dlg;
    dlg.Init(tables.list, &tables.dictions, &result);
    WhenDialogModal("2002", [&](QDialog* d) {
        CTableWnd& grid = *dlg.Grid();
        DoubleClickDesignCell(grid, 4, 0);  // A5, described
        EXPECT_EQ(ChoiceControl<QLineEdit>(d, "1009")->text(), QStringLiteral("营业收入"));
        EXPECT_EQ(ChoiceControl<QLineEdit>(d, "1567")->text(), QStringLiteral("数值"));
        // The same cell a second time must give the message and leave the list unchanged.
        DoubleClickDesignCell(grid, 4, 0);
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"指标已经选择"});
        DoubleClickDesignCell(grid, 1, 1);  // a caption: nothing, no message
        DoubleClickDesignCell(grid, 5, 2);  // a code cell
        EXPECT_EQ(ChoiceControl<QLineEdit>(d, "1567")->text(), QStringLiteral("代码字典"));
        // A5 has a description, so its reference follows in brackets. The code cell has none and
        // appears as its bare reference, using the name HYDM.
        EXPECT_EQ(ScalarEntries(d), (QStringList{QStringLiteral("营业收入(T01[A5])"), "T01[HYDM]"}));
        EXPECT_EQ(sink.Messages().size(), 1u);

        // The decimals and one check box are changed; the two flags expected to be false below
        // show that the others stay off.
        ChoiceControl<QSpinBox>(d, "1568")->setValue(4);
        ChoiceControl<QCheckBox>(d, "2003")->setChecked(true);
        ClickChoiceButton(d, "1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(result.scalars, (std::vector<std::string>{"T01[A5]", "T01[HYDM]"}));
    EXPECT_EQ(result.nDecimal, 4);
    EXPECT_TRUE(result.bFloatSum);
    EXPECT_FALSE(result.bDivide);
    EXPECT_FALSE(result.bDictMeaning);
}

TEST(DlgSelectScalars, RangesAddOnlyEffectiveStorageCellsInRowOrder)
{
    struct Case {
        CRect range;
        bool wholeColumn;
        QStringList added;
    };
    // In A3:C5 column B holds captions and C5 belongs to C4, so rows 3 and 4 give two entries each
    // and row 5 only A5. The second range is C2 alone, but with whole column set it also brings in
    // the stored cells of the rows below.
    const Case cases[] = {
        // A3:C5: captions, the covered C5 and the stored cells.
        {CRect(0, 2, 2, 4), false, {"T01[A3]", "T01[QM3]", "T01[A4]", "T01[QM4]", QStringLiteral("营业收入(T01[A5])")}},
        // One cell of column C, whole column: its stored cells of every row.
        {CRect(2, 1, 2, 1), true, {"T01[QM2]", "T01[QM3]", "T01[QM4]", "T01[HYDM]"}},
    };
    for (const Case& c : cases) {
        // New tables for each case keep the selected range of one from reaching the next.
        DesignTables tables;
        ScalarsProbe dlg;
        dlg.Init(tables.list, nullptr, nullptr);
        WhenDialogModal("2002", [&](QDialog* d) {
            ChoiceControl<QCheckBox>(d, "2011")->setChecked(c.wholeColumn);
            SelectRange(*dlg.Grid(), c.range);
            ClickChoiceButton(d, "1148");
            EXPECT_EQ(ScalarEntries(d), c.added);
            // Unlike a double click, adding a range passes over entries already in the list
            // without a message.
            ClickChoiceButton(d, "1148");  // again: nothing new, no message
            EXPECT_EQ(ScalarEntries(d), c.added);
            ClickChoiceButton(d, "2");
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST(DlgSelectScalars, FloatNumberCellsAreRefusedOnlyOnTaskTables)
{
    for (const bool design : {false, true}) {
        DesignTables tables;
        // Row 1, column 1 of T02 is B2; the attribute is set before Init so the dialog finds it in
        // place.
        tables.t02->GetCell(1, 1).SetAttribute(0x10000, true);
        ScalarsProbe dlg;
        dlg.SetReportDesignTables(design);
        dlg.Init(tables.list, nullptr, nullptr);
        WhenDialogModal("2002", [&](QDialog* d) {
            // The button below adds the table on show, so T02 has to be brought to the front
            // first.
            ChoiceControl<QTabBar>(d, "1286")->setCurrentIndex(1);
            ClickChoiceButton(d, "1150");  // the whole of T02
            const QStringList rest{QStringLiteral("营业成本(T02[B3])"), QStringLiteral("利润总额(T02[B4])")};
            // Plus binds tighter than the conditional, so B2 heads the list only when design is
            // true; otherwise just B3 and B4 are expected.
            EXPECT_EQ(ScalarEntries(d), design ? QStringList{QStringLiteral("营业收入(T02[B2])")} + rest : rest);
            ClickChoiceButton(d, "2");
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST(DlgSelectScalars, RemovesAndMovesEntries)
{
    DesignTables tables;
    RecordingMessageSink sink;
    ScalarsProbe dlg;
    dlg.Init(tables.list, nullptr, nullptr);
    WhenDialogModal("2002", [&](QDialog* d) {
        SelectRange(*dlg.Grid(), CRect(0, 1, 0, 3));  // A2, A3, A4
        ClickChoiceButton(d, "1148");
        auto* list = ChoiceControl<QListWidget>(d, "2007");
        list->setCurrentRow(0);
        // Two entries are now selected with the first one current. Moving up still does nothing
        // and says nothing, so the test for the first entry comes before the one for a single
        // selection.
        list->item(1)->setSelected(true);
        ClickChoiceButton(d, "1152");  // the first entry: nothing, no message
        EXPECT_TRUE(sink.Messages().empty());
        // The Select flag makes row 1 current without dropping row 0, so the selection still has
        // two entries and the move is refused with a message.
        list->setCurrentRow(1, QItemSelectionModel::Select);
        ClickChoiceButton(d, "1152");  // two selected
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"请选择一项再进行操作"});
        // ClearAndSelect leaves only A4 selected, so the move swaps it with A3. The moved entry
        // must stay current and selected, which lets the next click act on it again.
        list->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
        ClickChoiceButton(d, "1152");
        EXPECT_EQ(ScalarEntries(d), (QStringList{"T01[A2]", "T01[A4]", "T01[A3]"}));
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_TRUE(list->item(1)->isSelected());
        ClickChoiceButton(d, "1153");
        ClickChoiceButton(d, "1153");  // the last entry: nothing
        EXPECT_EQ(ScalarEntries(d), (QStringList{"T01[A2]", "T01[A3]", "T01[A4]"}));
        list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        // Selects the first and last entries with a gap between them, so removal must handle rows
        // that are not adjacent.
        list->item(2)->setSelected(true);
        ClickChoiceButton(d, "1149");
        EXPECT_EQ(ScalarEntries(d), (QStringList{"T01[A3]"}));
        // The range A2:A4 is still selected in the grid. A3 is already listed and keeps its place,
        // while A2 and A4 are appended.
        ClickChoiceButton(d, "1148");  // the removed ones come back at the end
        EXPECT_EQ(ScalarEntries(d), (QStringList{"T01[A3]", "T01[A2]", "T01[A4]"}));
        ClickChoiceButton(d, "1151");
        EXPECT_TRUE(ScalarEntries(d).isEmpty());
        ClickChoiceButton(d, "2");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(DlgSelectScalars, OKRefusesAnEmptyListAndADivisorNearZero)
{
    struct Case {
        const char* divisor;
        bool divide;
        const char* message;  // null: accepted
    };
    // 0.0000005 is refused with either sign, so the size counts and not the sign, while 0.00001 is
    // still accepted. An empty field is treated as zero.
    const Case cases[] = {
        {"0.0000005", true, "除数不能为零"},
        {"-0.0000005", true, "除数不能为零"},
        {"", true, "除数不能为零"},
        {"0.00001", true, nullptr},
        {"0", false, nullptr},  // no division, no check
    };
    for (const Case& c : cases) {
        DesignTables tables;
        RecordingMessageSink sink;
        Scalars result;
        ScalarsProbe dlg;
        dlg.Init(tables.list, nullptr, &result);
        WhenDialogModal("2002", [&](QDialog* d) {
            // The list is still empty, so OK must complain about that before the divisor plays any
            // part.
            ClickChoiceButton(d, "1");
            EXPECT_EQ(sink.Texts(), std::vector<std::string>{"请至少选择一个指标"});
            sink.Clear();
            ClickChoiceButton(d, "1150");
            auto* divide = ChoiceControl<QCheckBox>(d, "1044");
            auto* divisor = ChoiceControl<QLineEdit>(d, "1569");
            EXPECT_FALSE(divisor->isEnabled());
            if (c.divide)
                divide->click();
            EXPECT_EQ(divisor->isEnabled(), c.divide);
            // setText also works on a disabled field. In the last case "0" therefore reaches the
            // record although no division is chosen.
            divisor->setText(QString::fromLatin1(c.divisor));
            ClickChoiceButton(d, "1");
            if (c.message) {
                EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message});
                // A refused OK leaves the dialog open, so the script must cancel it for DoModal to
                // return.
                ClickChoiceButton(d, "2");
            }
        });
        EXPECT_EQ(dlg.DoModal(), c.message ? IDCANCEL : IDOK) << c.divisor;
        if (!c.message) {
            EXPECT_EQ(result.bDivide, c.divide);
            // The expected value goes through float as well, because 0.00001 has no exact binary
            // form.
            EXPECT_FLOAT_EQ(result.fDivisor, static_cast<float>(std::atof(c.divisor)));
            EXPECT_EQ(result.scalars.size(), 9u);
        }
    }
}

TEST(DlgSelectScalars, ChosenTablesResetTheTabsAndKeepTheList)
{
    DesignTables tables;
    ScalarsProbe dlg;
    dlg.Init(tables.list, nullptr, nullptr);
    WhenDialogModal("2002", [&](QDialog* d) {
        DoubleClickDesignCell(*dlg.Grid(), 1, 0);
        // Queued before "2009" is clicked, since that click opens the chooser and waits for it.
        WhenDialogModal("555", [](QDialog* chooser) {
            ChoiceControl<QListWidget>(chooser, "1571")->item(0)->setCheckState(Qt::Unchecked);
            ClickChoiceButton(chooser, "1");
        });
        ClickChoiceButton(d, "2009");
        auto* tabs = ChoiceControl<QTabBar>(d, "1286");
        ASSERT_EQ(tabs->count(), 1);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("利润表"));
        EXPECT_EQ(dlg.Grid()->GetTable(), tables.t02.get());
        // The entry stays although its table T01 no longer has a tab: the list does not depend on
        // the tables on show.
        EXPECT_EQ(ScalarEntries(d), QStringList{"T01[A2]"});
        ClickChoiceButton(d, "2");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(DlgSelectScalars, WithoutTablesDoModalCancelsWithoutShowing)
{
    Report::CDlgSelectScalars dlg;
    Scalars result;
    dlg.Init({}, nullptr, &result);
    // No lambda is queued, so nothing would close the dialog if it did appear; DoModal has to
    // return by itself.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(dlg.GetSafeHwnd()->isVisible());
}
