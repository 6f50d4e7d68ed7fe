/*
 * Drives the formula dialog through its real controls and checks the formula text, messages, tabs
 * and drawing that result. Tests that show the dialog queue a lambda with WhenDialogModal before
 * calling DoModal, because DoModal blocks and the lambda has to work the dialog while it is open.
 * The lambda ends by clicking "1" or "2", which closes the dialog and lets DoModal return IDOK or
 * IDCANCEL for the checks that follow. Tables come from a DesignTables fixture declared ahead of
 * the dialog, so they outlive it. Messages are read back from a RecordingMessageSink instead of
 * from a message box.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/ui/MessageSink.h"
#include "report/tests/ChoiceDialogSupport.h"
#include "report/tests/DesignTablesSupport.h"
#include "report/ui/DlgFormulaGenerator.h"
#include "report/ui/DlgSelectScalars.h"
#include "table/Cell.h"

using namespace ReportTest;

namespace {

// Reaches the protected parts a test checks against.
class GeneratorProbe : public Report::CDlgFormulaGenerator {
public:
    using CDlgFormulaGenerator::CDlgFormulaGenerator;
    using CDlgFormulaGenerator::ValidateFormula;
    // Hands out a plain pointer that the dialog still owns, so it must not be used after the
    // dialog is gone.
    CTableWnd* Grid() const { return m_pTableWnd.get(); }
};

QLineEdit* FormulaField(QDialog* d)
{
    // Control "1025" is the formula line; tests use it both to type and to read what double clicks
    // inserted.
    return ChoiceControl<QLineEdit>(d, "1025");
}

void DoubleClickListRow(QDialog* d, const char* id, int row)
{
    auto* list = ChoiceControl<QListWidget>(d, id);
    // visualItemRect answers in viewport coordinates, so the mouse events below go to the viewport
    // and not to the list widget itself.
    const QRect rect = list->visualItemRect(list->item(row));
    // A single click comes first, as it would from a user, so the row is already current when the
    // double click arrives.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

QStringList TabTitles(QDialog* d)
{
    QStringList titles;
    // The titles are read anew at each call because changing the display method or the chosen
    // tables changes the tabs.
    auto* tabs = ChoiceControl<QTabBar>(d, "1286");
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

}  // namespace

TEST(DlgFormulaGenerator, ChecksTheConditionWithTheCompilerAndKeepsTheDialogOpenOnErrors)
{
    DesignTables tables;
    RecordingMessageSink sink;
    GeneratorProbe dlg(&tables.dictions);
    dlg.Init(tables.list);
    WhenDialogModal("554", [&](QDialog* d) {
        QLineEdit* field = FormulaField(d);
        // The comparison lacks its right operand, so the check button "1563" and OK must both
        // refuse it. Each click adds one message, which is why two are expected.
        field->setText(QStringLiteral("T01[A5] >"));
        ClickChoiceButton(d, "1563");
        ClickChoiceButton(d, "1");
        ASSERT_EQ(sink.Messages().size(), 2u);
        for (const auto& m : sink.Messages()) {
            // rfind with position 0 matches only at the start, so this is a prefix test. The
            // prefix stops at the opening bracket and leaves the error number and wording free.
            EXPECT_EQ(m.text.rfind("公式有错:\n错误(", 0), 0u) << m.text;
            EXPECT_EQ(m.type, MB_OK | MB_ICONERROR);
        }
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(field->text(), QStringLiteral("T01[A5] >"));
        sink.Clear();
        // A formula of blanks counts as empty and passes. The sink was cleared just before, so the
        // success text must be the only message.
        field->setText(QStringLiteral("  "));
        ClickChoiceButton(d, "1563");
        ASSERT_EQ(sink.Texts(), std::vector<std::string>{"检查通过"});
        EXPECT_EQ(sink.Messages()[0].type, MB_OK | MB_ICONINFORMATION);
        // The outer blanks are deliberate: OK must store the text untrimmed, which the check after
        // DoModal compares.
        field->setText(QStringLiteral(" T01[A5] > 0 AND T02[B2] <> 0 "));
        ClickChoiceButton(d, "1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strFormula, " T01[A5] > 0 AND T02[B2] <> 0 ");  // as typed

    struct Case {
        std::string formula;
        bool passes;
    };
    const std::string longText(3000, 'x');
    // Together with longText this makes a literal of 3,000 multi-byte characters followed by 3,000
    // single-byte ones, so its length in bytes is well above its length in characters.
    std::string chinese;
    for (int i = 0; i < 3000; ++i)
        chinese += "甲";
    const Case cases[] = {
        {"", true},
        {"T01[A5] > 0", true},
        {"T01[A5] > 0 AND T02[B2] < 5", true},
        {"T09[A1] > 0", false},    // no such table
        {"T01[Z99] > 0", false},   // outside the table
        {"T01[A5] > ", false},
        {"T01[A5] = \"" + chinese + longText + "\"", true},  // 10,000 characters
        {"(T01[A5] > 0" + std::string(200, ')'), false},
    };
    // ValidateFormula is called directly here, after the dialog has closed, so it must work from
    // the tables given to Init without a visible window.
    for (const Case& c : cases) {
        // A new string for each case keeps the errors of one formula from being taken for those of
        // the next.
        std::string errors;
        // Only the first 40 bytes go into the failure output, since one case is thousands of
        // characters long.
        EXPECT_EQ(dlg.ValidateFormula(c.formula, errors), c.passes) << c.formula.substr(0, 40);
        EXPECT_EQ(errors.empty(), c.passes) << errors;
        // back() is undefined on an empty string, so the line end is looked at only for formulas
        // that must leave error text.
        if (!c.passes) {
            EXPECT_EQ(errors.back(), '\n');
        }
    }
}

TEST(DlgFormulaGenerator, WithoutTablesOpensEmptyAndAcceptsOnlyABlankFormula)
{
    RecordingMessageSink sink;
    // Init is not called, so the dialog has neither tables nor dictionaries.
    Report::CDlgFormulaGenerator dlg(nullptr);
    WhenDialogModal("554", [&](QDialog* d) {
        EXPECT_EQ(ChoiceControl<QTabBar>(d, "1286")->count(), 0);
        EXPECT_EQ(ChoiceControl<QListWidget>(d, "1564")->count(), 0);
        // findChild returns null for a child that does not exist, which makes it the way to prove
        // that control 318 was never created.
        EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("318")), nullptr);
        // Even a well-formed comparison is refused, because there is no table it could refer to.
        // The blank formula further down needs none and closes the dialog.
        FormulaField(d)->setText(QStringLiteral("A1 > 0"));
        ClickChoiceButton(d, "1");
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"公式有错:\n没有可引用的表\n"});
        EXPECT_TRUE(d->isVisible());
        FormulaField(d)->setText(QString());
        ClickChoiceButton(d, "1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strFormula, "");
}

TEST(DlgFormulaGenerator, DoubleClicksInsertOperatorsFunctionsCellsAndCodesAtTheCaret)
{
    DesignTables tables;
    GeneratorProbe dlg(&tables.dictions);
    dlg.Init(tables.list);
    WhenDialogModal("554", [&](QDialog* d) {
        QLineEdit* field = FormulaField(d);
        CTableWnd& grid = *dlg.Grid();
        EXPECT_EQ(ChoiceControl<QListWidget>(d, "1050")->count(), 19);
        EXPECT_EQ(ChoiceControl<QListWidget>(d, "1564")->count(), 14);

        // With the caret at 0, the reference must land in front of the existing text and not at
        // its end.
        field->setText(QStringLiteral("> 0"));
        field->setCursorPosition(0);
        // The helper takes row, then column, both from zero: row 4, column 0 is A5.
        DoubleClickDesignCell(grid, 4, 0);  // A5
        EXPECT_EQ(field->text(), QStringLiteral("T01[A5]> 0"));
        field->setText(QStringLiteral("T01[A5] > 0"));
        // end(false) moves the caret to the end without selecting, so the next insertion appends
        // instead of replacing.
        field->end(false);
        DoubleClickListRow(d, "1564", 11);  // " AND "
        EXPECT_EQ(field->text(), QStringLiteral("T01[A5] > 0 AND "));
        DoubleClickDesignCell(grid, 1, 1);  // a caption: nothing
        // Row 4, column 2 is C5. The reference inserted is that of the owning cell C4, written
        // with its name QM4 and not its address.
        DoubleClickDesignCell(grid, 4, 2);  // C5, covered by C4: its owner
        EXPECT_EQ(field->text(), QStringLiteral("T01[A5] > 0 AND T01[QM4]"));
        field->selectAll();
        DoubleClickListRow(d, "1050", 0);  // replaces the selection
        EXPECT_EQ(field->text(), QStringLiteral("SUM()"));
        // The caret stands behind "SUM()", not between the brackets, so the quotes follow the
        // closing bracket.
        DoubleClickListRow(d, "1564", 10);
        EXPECT_EQ(field->text(), QStringLiteral("SUM() \"\" "));

        // A code cell shows its dictionary, the first root open; a double
        // click on a code inserts it quoted.
        ClickDesignCell(grid, 5, 2);
        auto* tree = ChoiceControl<QTreeWidget>(d, "4101");
        // The assertion guards the topLevelItem(0) calls below, which would return null on an
        // empty tree.
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
        EXPECT_EQ(ChoiceControl<QLineEdit>(d, "1567")->text(), QStringLiteral("文本"));
        // Emptying the field makes the later comparison cover the inserted code alone.
        field->setText(QString());
        QTreeWidgetItem* code = tree->topLevelItem(0)->child(0);
        // A tree item has a visible rectangle only while its parent is expanded, so this click
        // depends on the first root being open.
        const QPoint at = tree->visualItemRect(code).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(field->text(), QStringLiteral("\"0101\""));

        // A stored cell without a dictionary empties the tree.
        ClickDesignCell(grid, 4, 0);
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        EXPECT_EQ(ChoiceControl<QLineEdit>(d, "1567")->text(), QStringLiteral("数值"));
        EXPECT_EQ(ChoiceControl<QLineEdit>(d, "1009")->text(), QStringLiteral("营业收入"));
        // A1 has neither description nor type to show, so both fields must lose what A5 left in
        // them.
        ClickDesignCell(grid, 0, 0);
        EXPECT_EQ(ChoiceControl<QLineEdit>(d, "1009")->text(), QString());
        EXPECT_EQ(ChoiceControl<QLineEdit>(d, "1567")->text(), QString());
        ClickChoiceButton(d, "2");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(DlgFormulaGenerator, TabsFollowTheDisplayMethodAndTheChosenTables)
{
    DesignTables tables;
    GeneratorProbe dlg(nullptr);
    dlg.Init(tables.list);
    WhenDialogModal("554", [&](QDialog* d) {
        EXPECT_EQ(TabTitles(d), (QStringList{QStringLiteral("资产负债表"), QStringLiteral("利润表")}));
        auto* combo = ChoiceControl<QComboBox>(d, "1566");
        // The combo box chooses the tab titles: 0 gives the code, 1 the name and 2 the name with
        // the code in brackets. The dialog starts with 1.
        EXPECT_EQ(combo->currentIndex(), 1);
        combo->setCurrentIndex(2);
        EXPECT_EQ(TabTitles(d), (QStringList{QStringLiteral("资产负债表[T01]"), QStringLiteral("利润表[T02]")}));
        combo->setCurrentIndex(0);
        EXPECT_EQ(TabTitles(d), (QStringList{"T01", "T02"}));
        // Choosing a tab must also put that table into the grid; the second tab is T02.
        ChoiceControl<QTabBar>(d, "1286")->setCurrentIndex(1);
        EXPECT_EQ(dlg.Grid()->GetTable(), tables.t02.get());

        // The same tables again change nothing; leaving out T01 shows T02
        // as the first tab.
        WhenDialogModal("555", [](QDialog* chooser) { ClickChoiceButton(chooser, "1"); });
        ClickChoiceButton(d, "1149");
        EXPECT_EQ(TabTitles(d), (QStringList{"T01", "T02"}));
        EXPECT_EQ(ChoiceControl<QTabBar>(d, "1286")->currentIndex(), 1);
        // Goes back to T01 so that the table about to be left out is the one on show, which forces
        // the grid to change tables.
        ChoiceControl<QTabBar>(d, "1286")->setCurrentIndex(0);
        WhenDialogModal("555", [](QDialog* chooser) {
            auto* list = ChoiceControl<QListWidget>(chooser, "1571");
            list->item(0)->setCheckState(Qt::Unchecked);
            ClickChoiceButton(chooser, "1");
        });
        ClickChoiceButton(d, "1149");
        // The title is still the bare code, so rebuilding the tabs keeps the display method chosen
        // earlier.
        EXPECT_EQ(TabTitles(d), (QStringList{"T02"}));
        EXPECT_EQ(dlg.Grid()->GetTable(), tables.t02.get());
        ClickChoiceButton(d, "2");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(DlgFormulaGenerator, InitClearsTheDataAndHoldsTheTablesInDesignModeWhileItLives)
{
    DesignTables tables;
    {
        // The inner block makes the destructor run before the last two checks, which expect design
        // mode to end with the dialog and not with the tables.
        Report::CDlgFormulaGenerator dlg(nullptr);
        dlg.Init(tables.list);
        // Row 1, column 0 is A2, a data cell that Init empties; B2 beside it is a caption.
        EXPECT_EQ(tables.t01->GetCell(1, 0).GetText(), "");
        EXPECT_EQ(tables.t01->GetCell(1, 1).GetText(), "货币资金");  // captions stay
        EXPECT_TRUE(tables.t01->IsDesignMode());
        EXPECT_TRUE(tables.t02->IsDesignMode());
    }
    EXPECT_FALSE(tables.t01->IsDesignMode());
    EXPECT_FALSE(tables.t02->IsDesignMode());
}

TEST(DlgFormulaGenerator, TheDisplaySettingsComeBackWhateverOrderTheDialogsGoIn)
{
    // Every way out: never shown, shown and closed, several dialogs alive at
    // once destroyed in the order they came, not the reverse.
    const int savedContent = CCell::m_nDispContent;
    const int savedMode = CCell::m_nDrawMode;
    // 3 and 1 differ from the 1 and 2 that the dialogs set, so both the change and the restoring
    // can be seen.
    CCell::m_nDispContent = 3;
    CCell::m_nDrawMode = 1;
    DesignTables tables;
    {
        // Construction alone switches the settings, and destruction alone must bring them back,
        // even if DoModal never ran.
        Report::CDlgFormulaGenerator never(nullptr);
        EXPECT_EQ(CCell::m_nDispContent, 1);
        EXPECT_EQ(CCell::m_nDrawMode, 2);
    }
    EXPECT_EQ(CCell::m_nDispContent, 3);
    EXPECT_EQ(CCell::m_nDrawMode, 1);

    auto first = std::make_unique<Report::CDlgFormulaGenerator>(nullptr);
    auto second = std::make_unique<Report::CDlgFormulaGenerator>(nullptr);
    // The scalars dialog takes part in the same switch, so the settings must survive across both
    // dialog classes.
    auto scalars = std::make_unique<Report::CDlgSelectScalars>();
    first->Init(tables.list);
    WhenDialogModal("554", [](QDialog* d) { ClickChoiceButton(d, "2"); });
    EXPECT_EQ(first->DoModal(), IDCANCEL);
    // The first dialog goes while two others live. Were it to put back the values it found, the
    // remaining ones would draw with 3 and 1; only the last to go may restore them.
    first.reset();
    EXPECT_EQ(CCell::m_nDispContent, 1);  // the others still show names
    EXPECT_EQ(CCell::m_nDrawMode, 2);
    second.reset();
    EXPECT_EQ(CCell::m_nDispContent, 1);
    scalars.reset();
    EXPECT_EQ(CCell::m_nDispContent, 3);
    EXPECT_EQ(CCell::m_nDrawMode, 1);
    CCell::m_nDispContent = savedContent;
    CCell::m_nDrawMode = savedMode;
}

TEST(DlgFormulaGenerator, ATableOf65535ColumnsOpensAndTakesClicks)
{
    DesignTables tables(65535);
    // Columns count from zero, so 65534 is the last of 65,535 and row 3 is the fourth row.
    tables.t01->GetCell(3, 65534).SetAttribute(CCell::ATTR_STORE, true);
    GeneratorProbe dlg(nullptr);
    dlg.Init(tables.list);
    WhenDialogModal("554", [&](QDialog* d) {
        DoubleClickDesignCell(*dlg.Grid(), 0, 0);
        EXPECT_EQ(FormulaField(d)->text(), QString());  // a caption
        // CPoint takes column then row, the reverse of GetCell. Key_Left then moves the focus
        // starting from the last column.
        dlg.Grid()->SetFocusCell(CPoint(65534, 3));
        QTest::keyClick(dlg.Grid()->GetWindow(), Qt::Key_Left);
        // CRXO read in base 26 is 3*17576 + 18*676 + 24*26 + 15 = 65535, the last column counted
        // from one.
        FormulaField(d)->setText(QStringLiteral("T01[CRXO4] > 0"));  // the last column
        ClickChoiceButton(d, "1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(DlgFormulaGenerator, ScreenshotAt1024x768ShowsTablesNamesListsAndText)
{
    DesignTables tables;
    GeneratorProbe dlg(&tables.dictions);
    dlg.Init(tables.list);
    WhenDialogModal("554", [&](QDialog* d) {
        // A maximised window would not take the new size, so its state is reset before the resize.
        d->setWindowState(Qt::WindowNoState);
        d->resize(1024, 768);
        // Lets the pending layout and paint events run, so the picture shows the dialog at its new
        // size.
        QApplication::processEvents();
        const QImage shot = d->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Widget coordinates are used below as pixel positions, which holds only if the picture
        // has exactly one pixel per unit.
        ASSERT_EQ(shot.size(), QSize(1024, 768));
        EXPECT_EQ(TabTitles(d), (QStringList{QStringLiteral("资产负债表"), QStringLiteral("利润表")}));
        EXPECT_EQ(ChoiceControl<QListWidget>(d, "1050")->count(), 19);
        EXPECT_EQ(ChoiceControl<QListWidget>(d, "1564")->count(), 14);

        // Dark pixels of the text in a region of the shot.
        auto darkPixels = [&](QRect area) {
            int dark = 0;
            // Clipping to the picture keeps pixel() within its valid range when a control reaches
            // past the edge.
            area = area.intersected(shot.rect());
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    dark += qGray(shot.pixel(x, y)) < 110;
            return dark;
        };
        auto inDialog = [&](QWidget* w) { return QRect(w->mapTo(d, QPoint(0, 0)), w->size()); };
        EXPECT_GT(darkPixels(inDialog(ChoiceControl<QListWidget>(d, "1050"))), 100);
        EXPECT_GT(darkPixels(inDialog(ChoiceControl<QTabBar>(d, "1286"))), 50);

        // Cell C2 shows its name, on no fill colour of the data view.
        CTableWnd& grid = *dlg.Grid();
        // The point is column 2, row 1, which is C2.
        const CRect box = tables.t01->GetRectOnBox(CPoint(2, 1));
        const CPoint topLeft = grid.PtToScreen(CPoint(box.left, box.top));
        const CPoint bottomRight = grid.PtToScreen(CPoint(box.right, box.bottom));
        // The inset of 3 pixels on every side keeps the cell's edges out of both counts.
        const QRect cell(grid.GetWindow()->mapTo(d, QPoint(topLeft.x + 3, topLeft.y + 3)),
                         grid.GetWindow()->mapTo(d, QPoint(bottomRight.x - 3, bottomRight.y - 3)));
        EXPECT_GT(darkPixels(cell), 10);
        int colouredFill = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                // A pixel counts as coloured when its red, green and blue differ, so white, black
                // and grey never do. Up to a tenth of the cell may be coloured, which a coloured
                // fill would far exceed.
                colouredFill += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
            }
        EXPECT_LT(colouredFill, cell.width() * cell.height() / 10);
        // The picture is written only when the variable is set, and its value is the target
        // folder.
        if (const char* keep = std::getenv("ZK_KEEP_SCREENSHOTS"))
            shot.save(QString::fromLocal8Bit(keep) + QStringLiteral("/formula-generator.png"));
        ClickChoiceButton(d, "2");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
