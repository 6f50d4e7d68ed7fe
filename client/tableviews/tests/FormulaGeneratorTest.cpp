/*
 * Runs the formula generator dialog mostly without showing it: a test sets the document, calls
 * OnInitDialog to fill the tabs and the edit box, then calls the handlers a click would reach.
 * Picks take the focused cell of the table on the current tab and append its reference to the edit
 * box, where operators are appended too. Checking reports through the message sink. The last test
 * calls DoModal instead, because the question about unsaved unit data is asked there.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

#include "client/tableviews/ProduceFormula.h"
#include "client/tableviews/tests/FormulaBrowserSupport.h"
#include "table/Cell.h"

using namespace FormulaBrowserTest;
using Quarne::CProduceFormula;

namespace {

// The table's current cell and its selection become the cell, as a click
// leaves them.
void FocusOn(CTable& table, int row, int col)
{
    // CPoint takes x before y: row 1, column 2 becomes CPoint(2, 1).
    table.m_FocusCell = CPoint(col, row);
    table.m_SelectedRange = table.CellsOfCell(table.m_FocusCell);
}

// Builds the reference a pick should append: the table's ID, a dot, then the cell's name, or its
// label when it has no name.
std::string CellRef(CTable& table, int row, int col)
{
    const std::string name = table.GetCell(row, col).GetName();
    return table.GetTableID() + "." + (name.empty() ? table.GetCellLabel(row, col) : name);
}

}  // namespace

TEST(FormulaGenerator, PicksAppendCellReferencesAndOperators)
{
    FormulaTask task;
    RecordingMessageSink sink;
    CProduceFormula dialog;
    dialog.m_pDoc = &task.doc;
    dialog.OnInitDialog();
    EXPECT_EQ(CCell::m_nDispContent, 1) << "stored cells show their names";
    ASSERT_EQ(dialog.GetFixedTables().size(), 3u) << "the float table 职工明细表 has no tab";
    auto* tabs = dialog.findChild<QTabBar*>("1370");
    EXPECT_EQ(tabs->tabText(1).toStdString(), "资产负债表(T01)");
    // Changing the tab is what switches the table returned by GetShownTable, so the pointer is
    // fetched afterwards.
    tabs->setCurrentIndex(1);
    CTable& t01 = *dialog.GetShownTable();
    ASSERT_EQ(t01.GetTableID(), "T01");

    FocusOn(t01, 1, 1);
    dialog.OnPickCell();
    EXPECT_EQ(dialog.GetEditText(), CellRef(t01, 1, 1));
    FocusOn(t01, 1, 2);
    dialog.OnPickCell();
    const std::string two = CellRef(t01, 1, 1) + " " + CellRef(t01, 1, 2);
    EXPECT_EQ(dialog.GetEditText(), two);
    dialog.OnPickCell();
    EXPECT_EQ(dialog.GetEditText(), two) << "a picked cell is not appended again";
    // A cell that is no stored cell is not picked.
    FocusOn(t01, 0, 0);
    dialog.OnPickCell();
    EXPECT_EQ(dialog.GetEditText(), two);

    dialog.OnOperatorDoubleClick(0);
    // An index beyond the list adds nothing: the three calls together append just " ==" and
    // "substr(, )".
    dialog.OnOperatorDoubleClick(99);
    dialog.OnOperatorDoubleClick(13);
    EXPECT_EQ(dialog.GetEditText(), two + " ==substr(, )");
    dialog.OnOperatorSelected(13);
    EXPECT_EQ(dialog.findChild<QLabel*>("1551")->text().toStdString(), "截取字符串.\n 例子: dwdm.substr(9, 1) == '0'");
    // The ignored picks and the index 99 pass silently, without a message.
    EXPECT_TRUE(sink.Texts().empty());
}

TEST(FormulaGenerator, TheCheckTellsTheVerdict)
{
    FormulaTask task;
    RecordingMessageSink sink;
    CProduceFormula dialog;
    dialog.m_pDoc = &task.doc;
    dialog.OnInitDialog();
    auto* edit = dialog.findChild<QLineEdit*>("1486");
    const struct {
        const char* text;
        const char* told;
    } cases[] = {
        {"t01.a1 > 0 && t02.b4 != 1", "公式语法正确!"},
        {"t01.a1 >", "公式存在语法错误,请检查!"},
        {"", nullptr},  // nothing to check
    };
    // The sink is cleared for each row, so a verdict left from the row before cannot satisfy the
    // next. A null "told" expects no message.
    for (const auto& c : cases) {
        sink.Clear();
        edit->setText(QString::fromUtf8(c.text));
        dialog.OnCheck();
        EXPECT_EQ(sink.Texts(), c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{}) << c.text;
    }
    // This dialog gets no document. Even a well-formed formula then yields the system error
    // instead of a verdict.
    CProduceFormula orphan;
    orphan.OnInitDialog();
    orphan.findChild<QLineEdit*>("1486")->setText("a == 1");
    sink.Clear();
    orphan.OnCheck();
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"系统错误,无法检查!"});
}

TEST(FormulaGenerator, ATaskWithoutFixedTablesOpensWithTheEditBoxAlone)
{
    FormulaTask task;
    // A float template row makes a table a float table. Once each table has one, no fixed table is
    // left to give a tab.
    for (CTable* table : task.doc.GetTables())
        table->SetFloatTemplateRow(1, true);
    CProduceFormula dialog;
    dialog.m_pDoc = &task.doc;
    dialog.m_strFormula = "x";
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.findChild<QTabBar*>("1370")->count(), 0);
    EXPECT_EQ(dialog.GetShownTable(), nullptr);
    // No table is shown here, so the pick has to cope with a null table and leave the text alone;
    // the operator still appends to "x".
    dialog.OnPickCell();
    dialog.OnOperatorDoubleClick(1);
    EXPECT_EQ(dialog.GetEditText(), "x +");
}

TEST(FormulaGenerator, InDataEntryItOpensOnlyInsideTheUnitDataGuard)
{
    FormulaTask task;
    RecordingMessageSink sink;
    ASSERT_EQ(task.doc.EnterDataMode(task.doc.GetMode()), 1);
    task.doc.SetCurrentUnitKey("110000");
    ASSERT_EQ(task.doc.LoadUnitData(), 1);
    task.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
    CTable* t01 = task.doc.FindTable("T01");
    const std::string kept = t01->GetCellValue(1, 1);
    // The modified mark is what gives the guard something to ask about. The value kept above shows
    // afterwards whether the unit's data survived.
    t01->SetTableDataModified(true);
    sink.Clear();
    // The answer is set before DoModal, which asks its question during the call. Cancel must end
    // it there: nothing in this test would close an opened dialog.
    sink.Answer(IDCANCEL);
    CProduceFormula dialog;
    dialog.m_pDoc = &task.doc;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(sink.Texts().size(), 1u) << "the question about the unit's edits";
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(t01->GetCellValue(1, 1), kept) << "nothing was cleared";
    EXPECT_TRUE(t01->GetTableDataModified());
}
