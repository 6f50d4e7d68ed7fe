// The condition builder "公式生成器" over forms stored in `producefomula`:
// the condition of each kind of cell, escaping by the connection, the
// forms read in memory whatever a row holds, and the dialog's OK check.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "FormTestSupport.h"
#include "asset/commonlib/grid/ProduceFormula.h"
#include "asset/commonlib/grid/ProduceFormulaManager.h"
#include "platform/ui/MessageSink.h"
#include "table/grid/TableEditWnd.h"

namespace {

using namespace TessilonFormTest;
using Tessilon::CProduceFormula;

// The bag's new settings go on top of the cell's present style, so a binding or format already
// given to the cell is the base of the new one. An input of 0 leaves "l" out of the bag.
void StyleFormCell(CTable& table, int row, int col, const char* kind, int input = 0)
{
    Properties bag;
    bag.SetString("a", kind);
    if (input)
        bag.SetString("l", std::to_string(input).c_str());
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

// The acceptance form: dj numeric, sbmc text, gzrq date, dwid a unit set.
std::unique_ptr<CTable> EquipForm()
{
    // The column order is relied on elsewhere: the enum in the first test and the plain column
    // numbers in the later ones must follow the order of this list.
    auto table = MakeFormTable("equip_main", 1, 4);
    const struct {
        const char* field;
        const char* kind;
        int input;
    } cells[] = {{"dj", "numeric", 0}, {"sbmc", "text", 0}, {"gzrq", "date", 0}, {"dwid", "text", 10}};
    for (int col = 0; col < 4; ++col) {
        BindField(*table, 0, col, cells[col].field);
        StyleFormCell(*table, 0, col, cells[col].kind, cells[col].input);
    }
    return table;
}

// Each test gets both tables fresh, with two rows in equip_main chosen so that a condition can
// tell them apart: dj 300 against 50, a name with a quote against a Chinese one. The forms travel
// the real way, written as base64 into producefomula and read back by the manager.
class ConditionBuilderTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        // A process may hold only one QApplication, so an existing one is used as it is.
        // QApplication keeps references to argc and argv, which is why they are static and not
        // locals.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "tessilon_database_tests";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QApplication>(argc, argv);
        }
        DatabaseTest::SetUp();
        // The manager is a singleton and its cache outlives a test. Without clearing, a form
        // stored under the same name by an earlier test could be returned in place of the row this
        // test writes.
        CProduceFormulaManager::GetInstance()->ClearCache();
        Run("CREATE TABLE producefomula (name VARCHAR(50), template LONGTEXT NULL)");
        Run("CREATE TABLE equip_main (sbid INT, dj DECIMAL(10,2), sbmc VARCHAR(50) CHARACTER SET gbk, "
            "gzrq VARCHAR(8), dwid INT)");
        Run("INSERT INTO equip_main VALUES (1, 300, 'O''Brien', '20050301', 3), (2, 50, '心电图机', '20060101', 5)");
    }
    void TearDown() override
    {
        CProduceFormulaManager::GetInstance()->ClearCache();
        DatabaseTest::TearDown();
    }

    std::unique_ptr<QApplication> app;

    // BookBase64 makes a book of one table. The base64 alphabet has no quote or backslash, so the
    // text can stand between quotes in the statement as it is. A failed ASSERT here leaves only
    // this helper; the calling test runs on.
    void StoreForm(const char* name, CTable* table)
    {
        const std::string base64 = BookBase64({table}, nullptr, nullptr);
        ASSERT_FALSE(base64.empty());
        StoreRow(name, "'" + base64 + "'");
    }
    // The literal goes into the statement untouched, so the caller brings the quotes. That is what
    // allows both NULL and '' to be stored.
    void StoreRow(const char* name, const std::string& literal)
    {
        Run(std::string("INSERT INTO producefomula VALUES ('") + name + "', " + literal + ")");
    }

    // The conditions of one cell of the acceptance form.
    std::string Split(CProduceFormula& builder, CTable& form, int col, const char* text)
    {
        // SplitText reads the text from the cell itself, so the text is put there first and
        // emptied afterwards. The emptying lets one form serve all the cases without a value left
        // over from the case before.
        form.GetCell(0, col).SetText(text);
        std::vector<std::string> conditions, readable;
        builder.SplitText(form.GetTableID(), form.GetCellPtr(0, col), conditions, readable);
        form.GetCell(0, col).SetText("");
        // A cell that adds no condition leaves the vector empty; the marker lets the case table
        // express that as a string like the others.
        if (conditions.empty())
            return "<none>";
        EXPECT_EQ(conditions.size(), 1u);
        return conditions.front();
    }
};

TEST_F(ConditionBuilderTest, EachKindOfCellGivesItsConditionWithValuesEscaped)
{
    // With false the field stands alone, as in dj; the builder made with true further down puts
    // the table before it, as in equip_main.dj.
    CProduceFormula builder(false);
    auto form = EquipForm();
    enum { DJ, SBMC, GZRQ, DWID };
    // Two numbers make a half-open range: "200,500" takes 200 but not 500. A date without a sign
    // is a prefix, so "2005" finds 20050301. Text pieces are joined by OR and matched anywhere in
    // the field, while the unit set compares each piece for equality.
    const struct {
        int col;
        const char* text;
        const char* condition;
    } cases[] = {
        {DJ, "200,500", "(dj>='200') and (dj<'500')"},
        {DJ, "200 ; 500", "(dj>='200') and (dj<'500')"},
        {DJ, ">100", "(dj>'100')"},
        {DJ, ">=100", "(dj>='100')"},
        {DJ, "<=7", "(dj<='7')"},
        {DJ, "100", "(dj='100')"},
        {DJ, "<>0", "(dj<>'0')"},
        {DJ, "=5", "(dj='5')"},
        // Only a leading sign is a sign: the rest stays inside the literal.
        {DJ, "1)or(1=1>5", "(dj='1)or(1=1>5')"},
        {DJ, "5>", "(dj='5>')"},
        {GZRQ, "2005", "(gzrq LIKE '2005%')"},
        {GZRQ, "20050101;20051231", "(gzrq>='20050101') AND (gzrq<'20051231')"},
        {GZRQ, ">20050101", "(gzrq>'20050101')"},
        {SBMC, "心电 救护", "((sbmc LIKE '%心电%') OR (sbmc LIKE '%救护%'))"},
        {SBMC, "O'Brien", "((sbmc LIKE '%O\\'Brien%'))"},
        {SBMC, "a\\b", "((sbmc LIKE '%a\\\\b%'))"},
        {SBMC, "縗'", "((sbmc LIKE '%縗\\'%'))"},  // GBK BF 5C 27: the quote is escaped, not swallowed
        {SBMC, "50%_", "((sbmc LIKE '%50%_%'))"},  // wildcards stay wildcards
        {SBMC, ",a,", "((sbmc LIKE '%a%'))"},     // no empty piece at the ends
        {SBMC, "a,,b", "((sbmc LIKE '%a%') OR (sbmc LIKE '%%') OR (sbmc LIKE '%b%'))"},
        {SBMC, "a\tb", "((sbmc LIKE '%a\tb%'))"},  // a tab alone separates nothing
        {DWID, "3, 5", "((dwid = '3') OR (dwid = '5'))"},
        {SBMC, "", "<none>"},
        {SBMC, "  ", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(builder, *form, c.col, c.text), c.condition) << c.text;

    CProduceFormula qualified(true);
    EXPECT_EQ(Split(qualified, *form, DJ, "100"), "(equip_main.dj='100')");

    // 10,000 typed characters: one piece, one condition.
    const std::string longText(10000, 'x');
    // The 18 characters are the frame around the text: 14 in ((sbmc LIKE '% before it and 4 in
    // %')) after it, so 10,000 typed characters give 10,018.
    EXPECT_EQ(Split(builder, *form, SBMC, longText.c_str()).size(), longText.size() + 18);
}

TEST_F(ConditionBuilderTest, FilledCellsJoinWithAndAndTheServerRunsTheResult)
{
    auto form = EquipForm();
    StoreForm("设备查询", form.get());
    CProduceFormula builder(true);
    // Naming a form before OnInitDialog gives a dialog for that form alone, which is why its combo
    // box 1006 is hidden below.
    builder.SetTableDBName("设备查询");
    ASSERT_TRUE(builder.OnInitDialog());
    ASSERT_EQ(builder.GetTables().size(), 1u);
    CTable* shown = builder.GetTables().front();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(builder.GetGrid()->GetTable(), shown);
    // The dialog is not shown in this part, so isVisible would be false for any child. isVisibleTo
    // asks whether the box would appear if the dialog did.
    EXPECT_FALSE(builder.GetSafeHwnd()->findChild<QComboBox*>("1006")->isVisibleTo(builder.GetSafeHwnd()));

    builder.GetFormula();
    EXPECT_EQ(builder.m_strFormula, "") << "empty cells add nothing";
    EXPECT_EQ(builder.CheckFormula(), 1);

    // The values go into the table the builder loaded from the database, not into the local form,
    // which only served to write the row.
    shown->SetCellValue(0, 0, ">100");
    shown->SetCellValue(0, 1, "縗' O'Brien");
    builder.GetFormula();
    // Cells join with And in column order. The outer parentheses around the two LIKE parts keep
    // the OR from reaching past the And.
    EXPECT_EQ(builder.m_strFormula,
              "(equip_main.dj>'100') And ((equip_main.sbmc LIKE '%縗\\'%') OR (equip_main.sbmc LIKE "
              "'%O\\'Brien%'))");
    EXPECT_EQ(builder.CheckFormula(), 1);
    // Row 1 passes with dj 300 and the name O'Brien, found by the second LIKE. Row 2 has dj 50 and
    // fails the first part, so the count is 1.
    EXPECT_EQ(Scalar("select count(*) from equip_main where " + builder.m_strFormula), "1");

    // A field the table lacks: the check fails, OK shows the message and
    // the dialog stays.
    form->GetCell(0, 3).SetName("nosuch");
    StoreForm("坏表", form.get());
    CProduceFormula bad(false);
    bad.SetTableDBName("坏表");
    ASSERT_TRUE(bad.OnInitDialog());
    // Only the cell bound to the unknown field is filled, so the formula consists of nothing but
    // that field and the check must fail on it.
    bad.GetTables().front()->SetCellValue(0, 3, "1");
    // The sink takes the message in place of a message box, so OnOk returns here and the text can
    // be compared.
    RecordingMessageSink messages;
    bad.GetSafeHwnd()->show();
    bad.OnOk();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "公式中类型不匹配、或者含有非法字符,请检查!");
    EXPECT_EQ(messages.Messages()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(bad.GetSafeHwnd()->isVisible());
    // QDialog::Rejected is 0 as well, so it takes the visible check above to show that the dialog
    // was not closed.
    EXPECT_EQ(bad.GetSafeHwnd()->result(), 0);
}

TEST_F(ConditionBuilderTest, RowsThatHoldNoBookGiveNoFormAndAnEmptyDialog)
{
    auto form = EquipForm();
    const std::string good = BookBase64({form.get()}, nullptr, nullptr);
    StoreRow("null", "NULL");
    StoreRow("empty", "''");
    StoreRow("not base64", "'!!!***'");
    // Half of the text is still made of base64 characters, so this row tests a book that ends too
    // early, unlike the row before it, whose characters are not base64 at all.
    StoreRow("truncated", "'" + good.substr(0, good.size() / 2) + "'");
    // The bit is flipped in the decoded bytes and the result encoded again. The row therefore
    // stays valid base64 and the damage lies inside the book.
    std::string flipped = Base64::DecodeLenient(good);
    flipped[flipped.size() / 3] ^= 0x40;
    StoreRow("bit flipped", "'" + Base64::Encode(flipped) + "'");
    for (const char* name : {"null", "empty", "not base64", "truncated", "missing"})
        EXPECT_EQ(CProduceFormulaManager::GetInstance()->GetTable(name), nullptr) << name;
    // A flipped bit either breaks the book or leaves one; never a crash.
    (void)CProduceFormulaManager::GetInstance()->GetTable("bit flipped");

    CProduceFormula builder(true);
    builder.SetTableDBName("missing");
    // A name without a row is no failure of the dialog: it opens with an empty grid, and OK then
    // gives an empty formula.
    ASSERT_TRUE(builder.OnInitDialog());
    EXPECT_EQ(builder.GetGrid()->GetTable(), nullptr);
    // DoModal blocks until the dialog closes, so the OK is queued before it and runs once its
    // event loop turns.
    QTimer::singleShot(0, [&] { builder.OnOk(); });
    EXPECT_EQ(builder.DoModal(), IDOK);
    EXPECT_EQ(builder.m_strFormula, "");
}

TEST_F(ConditionBuilderTest, TheEntryOfTheQueriesGivesTheConditionOnlyAfterOk)
{
    auto form = EquipForm();
    StoreForm("设备查询", form.get());
    // The click has to be queued before Produce is called, since Produce returns only when its
    // dialog closes. The inner lambda copies both pointers because press has already returned when
    // the timer fires.
    const auto press = [](const char* button, const char* value) {
        QTimer::singleShot(0, [button, value] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            // The value is written through the manager, by name, and still ends up in the
            // condition: the dialog works on the same table that GetTable returns.
            if (value)
                CProduceFormulaManager::GetInstance()->GetTable("设备查询")->SetCellValue(0, 0, value);
            modal->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
    };
    // The string is both input and output. Cancel leaves it alone although a 5 was entered, and OK
    // replaces the old text instead of adding to it.
    std::string condition = "(dj>'1')";
    press("2", "5");
    EXPECT_EQ(CProduceFormula::Produce("设备查询", Manager()->GetConnection(), condition), IDCANCEL);
    EXPECT_EQ(condition, "(dj>'1')") << "Cancel leaves the caller's text";
    press("1", "<=5");
    EXPECT_EQ(CProduceFormula::Produce("设备查询", Manager()->GetConnection(), condition), IDOK);
    EXPECT_EQ(condition, "(equip_main.dj<='5')");
}

TEST_F(ConditionBuilderTest, ListModeOffersEveryFormAndEnterInTheGridDoesNotClose)
{
    auto first = EquipForm();
    StoreForm("甲", first.get());
    auto second = MakeFormTable("equip_main", 1, 1);
    BindField(*second, 0, 0, "sbid");
    StyleFormCell(*second, 0, 0, "numeric");
    StoreForm("乙", second.get());

    CProduceFormula builder(true);
    // No form was named, so the builder goes into list mode and offers the stored forms in its
    // combo box.
    ASSERT_TRUE(builder.OnInitDialog());
    EXPECT_TRUE(builder.IsListMode());
    EXPECT_EQ(builder.GetTableNames(), std::vector<std::string>({"甲", "乙"}));
    QDialog* dialog = builder.GetSafeHwnd();
    auto* list = dialog->findChild<QComboBox*>("1006");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->findChild<QLabel*>("1163")->isVisibleTo(dialog));
    EXPECT_EQ(list->count(), 2);

    // Values typed into one form stay in it; the other form joins in.
    builder.GetTables()[0]->SetCellValue(0, 1, "心电");
    list->setCurrentIndex(1);
    // The handler is called directly after the index is set, and the second table is looked at
    // only after that.
    builder.OnSelchangeComboTable();
    ASSERT_NE(builder.GetTables()[1], nullptr);
    EXPECT_EQ(builder.GetGrid()->GetTable(), builder.GetTables()[1]);
    builder.GetTables()[1]->SetCellValue(0, 0, "2");
    builder.GetFormula();
    // Both forms add to one formula, in the order of the list and not of the selection. The first
    // form is no longer shown, yet its condition is still there.
    EXPECT_EQ(builder.m_strFormula, "((equip_main.sbmc LIKE '%心电%')) And (equip_main.sbid='2')");

    dialog->show();
    QWidget* grid = builder.GetGrid()->GetWindow();
    grid->setFocus();
    // Enter goes once to the grid and once to the dialog itself, because a QDialog by default
    // answers Enter by clicking its default button. Neither may close it.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
    QKeyEvent dialogEnter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog, &dialogEnter);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);

    // The help tip goes away by itself.
    builder.SetTipTimeout(10);
    builder.OnSysCommand(CProduceFormula::ID_HELP_MENU);
    auto* tip = dialog->findChild<QLabel*>("ProduceFormulaTip");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->text().startsWith(QStringLiteral("查询条件填写说明")));
    // qWait runs the event loop, which a timed hide needs. The loop ends as soon as the tip is
    // gone and gives up after about half a second, far beyond the 10 set above.
    for (int i = 0; i < 100 && tip->isVisible(); ++i)
        QTest::qWait(5);
    EXPECT_FALSE(tip->isVisible());
}

}  // namespace
