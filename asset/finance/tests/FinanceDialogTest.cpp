// The windows of the finance module over the demo: the calculation sheet
// (the residual pair follows what is typed, 计算 runs the method's formula,
// 关闭 keeps the values), the formula editor (switching methods asks about
// an edit, one row per method, the syntax check compiles) and the workload
// model (names as quoted identifiers, values as literals, a failed save
// keeps the dialog open).

#include <string>
#include <vector>

#include <QComboBox>
#include <QPushButton>

#include "FinanceFixture.h"
#include "asset/common/ScintillaWnd.h"
#include "asset/finance/DlgSetWork.h"
#include "asset/finance/DlgZhejiuCalc.h"
#include "asset/finance/DlgZhejiuFormula.h"
#include "asset/finance/FinanceHost.h"
#include "asset/finance/TableModel_SZJGZL.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace {

using FinanceTest::FinanceFixture;

// Opens the sheet through the module's entry function and works on its cells by field name.
class CalcSheetTest : public FinanceFixture {
protected:
    CDlgZhejiuCalc* OpenSheet()
    {
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer does not allow. The tests check the sheet for null instead.
        EXPECT_EQ(DepreciationAlgorithm(&bag, Connection(), Dictions(), 0), 1);
        return Finance::CalcSheet();
    }
    // Types the value into the field's cell as the grid does.
    void Type(CTable* table, const char* field, const char* value)
    {
        int row = 0, col = 0;
        // A fatal assertion leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(table->GetCellByFieldName(field, row, col)) << field;
        // Read before the cell is overwritten, since the event carries both the old and the new
        // text. The event is fired by hand because setting the value is only half of what typing
        // does. CPoint takes the column first.
        const std::string old = table->GetCellValue(row, col);
        table->SetCellValue(row, col, value);
        table->FireEventCellValueChanged(CPoint(col, row), old.c_str(), value);
    }
    std::string Value(CTable* table, const char* field)
    {
        int row = 0, col = 0;
        return table->GetCellByFieldName(field, row, col) ? table->GetCellValue(row, col) : "<none>";
    }
};

TEST_F(CalcSheetTest, TheResidualPairFollowsWhatIsTyped)
{
    CDlgZhejiuCalc* sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    CTable* table = sheet->GetTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(sheet->GetMethods().size(), 2u);
    Type(table, "YZ", "5000");
    // The original value is 5000 throughout: a rate of 10 % gives a residual of 500, and a
    // residual of 250 gives 250 / 5000 = 5 %. The calculated partner has six decimals, while the
    // typed cell keeps its text unless it is clamped, as when 6000 becomes 5000.000000.
    const struct {
        const char* field;
        const char* typed;
        const char* rate;
        const char* residual;
    } cases[] = {
        {"CZL", "120", "100", "5000.000000"},       // above 100 % is 100 %
        {"CZL", "-5", "0", "0.000000"},             // below 0 is 0
        {"CZL", "10", "10", "500.000000"},
        {"CZ", "6000", "100.000000", "5000.000000"},  // at most the original value
        {"CZ", "250", "5.000000", "250"},
    };
    // The cases run in order on one sheet. The last leaves the rate at 5.000000, which the check
    // after the loop expects to find untouched.
    for (const auto& c : cases) {
        Type(table, c.field, c.typed);
        EXPECT_EQ(Value(table, "CZL"), c.rate) << c.field << " " << c.typed;
        EXPECT_EQ(Value(table, "CZ"), c.residual) << c.field << " " << c.typed;
    }
    // Without an original value the rate stays.
    Type(table, "YZ", "");
    Type(table, "CZ", "100");
    EXPECT_EQ(Value(table, "CZL"), "5.000000");
}

TEST_F(CalcSheetTest, CalculatesByTheMethodsFormulaAndComesBackWithItsValues)
{
    CDlgZhejiuCalc* sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    CTable* table = sheet->GetTable();
    ASSERT_NE(table, nullptr);
    for (auto [field, value] : std::vector<std::pair<const char*, const char*>>{
             {"YZ", "6000"}, {"QCLJZJ", "1500"}, {"CZL", "5"}, {"FDSYNX", "5"}, {"FDZJFS", "1"}})
        Type(table, field, value);
    // Buttons are found by object name, which is the control's number as text: here "1" calculates
    // and "2" closes.
    sheet->findChild<QPushButton*>(QStringLiteral("1"))->click();
    // The figures are those of straight-line depreciation over 5 years: 6000 less 5 % is 5700, and
    // 5700 / 60 months = 95. The accumulated sum is 1500 + 95 = 1595, and the net value 6000 -
    // 1595 = 4405.
    EXPECT_DOUBLE_EQ(std::stod(Value(table, "YZJE")), 95.0);
    EXPECT_DOUBLE_EQ(std::stod(Value(table, "LJZJ")), 1595.0);
    EXPECT_DOUBLE_EQ(std::stod(Value(table, "JZ")), 4405.0);

    sheet->findChild<QPushButton*>(QStringLiteral("2"))->click();
    EXPECT_FALSE(sheet->isVisible());
    // Closing only hid the sheet, so the same object comes back with its typed values, though the
    // last argument differs from the one in OpenSheet.
    EXPECT_EQ(DepreciationAlgorithm(&bag, Connection(), Dictions(), 3), 1);
    EXPECT_EQ(Finance::CalcSheet(), sheet) << "one sheet, shown again";
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(Value(table, "YZ"), "6000");
}

TEST_F(CalcSheetTest, WithoutItsFormTheSheetSaysSoAndCalculatesNothing)
{
    Run("delete from Table_TEMPLATE where Name = '资产折旧'");
    // Set up before the sheet opens, because the message appears during the opening.
    RecordingMessageSink sink;
    CDlgZhejiuCalc* sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"找不到折旧计算表单“资产折旧”"});
    EXPECT_EQ(sheet->GetTable(), nullptr);
    EXPECT_FALSE(sheet->findChild<QPushButton*>(QStringLiteral("1"))->isEnabled());
    EXPECT_FALSE(sheet->findChild<QPushButton*>(QStringLiteral("1027"))->isEnabled());
}

class FormulaEditorTest : public FinanceFixture {
protected:
    void Open(CDlgZhejiuFormula& editor, const char* method)
    {
        editor.SetMethods({{"1", "平均年限法"}, {"5", "工作量法"}});
        editor.SetCurrentMethod(method);
        editor.LoadFormulas(Connection(), 0);
        // Called directly, so that no modal loop starts. The methods, the current method and the
        // formulas are set before it, so the editor starts with the current method's text.
        ASSERT_TRUE(editor.OnInitDialog());
    }
    std::string Formula(const char* method)
    {
        // Reads the table and not the editor, so the tests compare with what was really stored.
        return Scalar(std::string("select `sql` from calc_zj where type = 0 and method = '") + method + "'");
    }
};

TEST_F(FormulaEditorTest, AnEditIsOfferedForSavingWhenTheMethodChanges)
{
    CDlgZhejiuFormula editor;
    Open(editor, "1");
    const std::string five = Formula("5");
    EXPECT_EQ(editor.GetEditor()->GetText(), Formula("1"));
    RecordingMessageSink sink;
    editor.GetEditor()->SetText("yzje = 1;");
    // Index 1 is method "5", the second entry given in Open. No answer is queued, and the question
    // then counts as yes, as the stored text below shows.
    editor.findChild<QComboBox*>(QStringLiteral("1024"))->setCurrentIndex(1);
    // Exactly one text: a save made by switching methods reports no success, unlike one made with
    // the button.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"算法已修改, 请问保存吗?"});
    EXPECT_EQ(Formula("1"), "yzje = 1;");
    EXPECT_EQ(editor.GetCurrentMethod(), "5");
    EXPECT_EQ(editor.GetEditor()->GetText(), five);

    // 保存 twice leaves one row holding the last text.
    sink.Clear();
    editor.GetEditor()->SetText("yzje = 2;");
    editor.findChild<QPushButton*>(QStringLiteral("1"))->click();
    editor.GetEditor()->SetText("yzje = 3;");
    editor.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"保存成功", "保存成功"}));
    // Would be 2 or more if a save added a row instead of replacing the method's own.
    EXPECT_EQ(Scalar("select count(*) from calc_zj where type = 0 and method = '5'"), "1");
    EXPECT_EQ(Formula("5"), "yzje = 3;");

    // Typed text names no method: nothing is saved.
    sink.Clear();
    editor.findChild<QComboBox*>(QStringLiteral("1024"))->setEditText(QStringLiteral("自定义法"));
    editor.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"失败"});
}

TEST_F(FormulaEditorTest, ALongFormulaIsStoredAndARefusedOneIsNotShownAsStored)
{
    CDlgZhejiuFormula editor;
    Open(editor, "1");
    auto* methods = editor.findChild<QComboBox*>(QStringLiteral("1024"));
    // A formula of 1 MB fits the demo's column.
    const std::string big = "// " + std::string(1 << 20, 'x') + "\nyzje = 1;";
    RecordingMessageSink sink;
    editor.GetEditor()->SetText(big.c_str());
    editor.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"保存成功"});
    EXPECT_EQ(Scalar("select length(`sql`) from calc_zj where type = 0 and method = '1'"),
              std::to_string(big.size()));

    // A column of 64 KB refuses it, naming the limit; the method chosen
    // again shows what is stored.
    // (The stored row is made short first, so that the column can shrink.)
    Run("update calc_zj set `sql` = 'yzje = 2;' where type = 0 and method = '1'");
    Run("alter table calc_zj modify `sql` text");
    sink.Clear();
    // Switching away and back without an edit asks nothing. The editor shows the text it saved
    // itself, not the row that was changed directly in the database.
    methods->setCurrentIndex(1);
    methods->setCurrentIndex(0);
    ASSERT_TRUE(editor.GetEditor()->GetText() == big);
    editor.GetEditor()->SetText((big + "\nljzj = 1;").c_str());
    sink.Answer(IDYES);  // 算法已修改, 请问保存吗?
    methods->setCurrentIndex(1);
    // The question and the server's refusal, and no more: the two switches above added no text.
    ASSERT_EQ(sink.Texts().size(), 2u);
    EXPECT_EQ(sink.Texts()[1].rfind("Data too long for column 'sql'", 0), 0u) << sink.Texts()[1];
    // The added line is 10 bytes with its line break, so the message must name 1048599 bytes
    // against the 65535 a MySQL text column holds.
    EXPECT_NE(sink.Texts()[1].find(Format("\n算法有%zu字节，数据库中算法最多65535字节。", big.size() + 10)),
              std::string::npos)
        << sink.Texts()[1];
    methods->setCurrentIndex(0);
    // The refused text was not taken over, so the editor falls back to its last successful save,
    // while the row still holds the short formula written by the update above.
    EXPECT_TRUE(editor.GetEditor()->GetText() == big) << "the last text the server took";
    EXPECT_EQ(Formula("1"), "yzje = 2;");
}

TEST_F(FormulaEditorTest, TheSyntaxCheckCompilesAndSavesNothing)
{
    CDlgZhejiuFormula editor;
    Open(editor, "1");
    const std::string stored = Formula("1");
    // Lines are counted within the typed text: the error of the second case is on its third line.
    // An empty text passes, and so does a string literal outside ASCII.
    const struct {
        const char* text;
        const char* message;  // the start of it
    } cases[] = {
        {"yzje = (;", "语法检查未通过：第1行："},
        {"yzje = yz;\nljzj = 1;\njz = (;", "语法检查未通过：第3行："},
        {"", "语法检查通过"},
        {"var s = '折旧'; yzje = s.length;", "语法检查通过"},
    };
    for (const auto& c : cases) {
        RecordingMessageSink sink;
        editor.GetEditor()->SetText(c.text);
        editor.findChild<QPushButton*>(QStringLiteral("1025"))->click();
        ASSERT_EQ(sink.Texts().size(), 1u) << c.text;
        // Only the start is compared, since the rest of a failure is the engine's own wording.
        EXPECT_EQ(sink.Texts()[0].rfind(c.message, 0), 0u) << c.text << ": " << sink.Texts()[0];
    }
    EXPECT_EQ(Formula("1"), stored);
}

TEST_F(FormulaEditorTest, ClosingWithAnEditAsks)
{
    CDlgZhejiuFormula editor;
    Open(editor, "1");
    editor.GetEditor()->SetText("yzje = 4;");
    RecordingMessageSink sink;
    // Cancel neither saves nor drops the edit, which is why the second reject asks the same
    // question again; the yes then saves and reports it.
    sink.Answer(IDCANCEL);
    editor.reject();
    sink.Answer(IDYES);
    editor.reject();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"算法已修改, 请问保存吗?", "算法已修改, 请问保存吗?", "保存成功"}));
    EXPECT_EQ(Formula("1"), "yzje = 4;");
}

class WorkloadTest : public FinanceFixture {};

TEST_F(WorkloadTest, NamesAreQuotedAndValuesAreLiterals)
{
    // The backtick is part of the table name. Quoted properly it gives one odd identifier, so the
    // server complains of an unknown table and not of syntax. An empty field name is refused by
    // the module's own message.
    const struct {
        const char* key;
        const char* value;
        const char* message;
    } cases[] = {
        {"table_zj", "equip_zj`x", "Table 'zkdemo_"},
        {"field_bm", "", "工作量参数错误：field_bm为空"},
    };
    for (const auto& c : cases) {
        // A copy, so that one case's bad setting does not reach the next.
        Properties settings = bag;
        settings.SetString(c.key, c.value);
        CDlgSetWork dialog;
        dialog.Init({"2"}, &settings, Connection(), Dictions());
        RecordingMessageSink sink;
        dialog.OnInitDialog();
        ASSERT_FALSE(sink.Texts().empty()) << c.key;
        EXPECT_EQ(sink.Texts()[0].rfind(c.message, 0), 0u) << sink.Texts()[0];
    }

    // None of these is a plain number. The first would end the literal if its quote were not
    // escaped; the row count below shows that equip_zj still stands with its three rows.
    for (const char* value : {"'; drop table equip_zj; --", "1,5", "abc"}) {
        CDlgSetWork dialog;
        dialog.Init({"2"}, &bag, Connection(), Dictions());
        ASSERT_TRUE(dialog.OnInitDialog());
        CTable* table = dialog.GetTable();
        // Found by the code shown in column 0, so the test does not depend on the order of the
        // rows.
        const int row = FinanceTest::RowShowing(table, 0, "SB0002");
        ASSERT_GE(row, 0);
        // Column 5 is the one that takes the workload; the column before it is for reading only.
        EXPECT_FALSE(dialog.GetModel()->IsCellEditable(row, 4));
        EXPECT_TRUE(dialog.GetModel()->IsCellEditable(row, 5));
        table->SetCellValue(row, 5, value);
        RecordingMessageSink sink;
        dialog.OnOK();
        // QDialog starts with the result 0, and accept() would make it 1.
        EXPECT_EQ(dialog.result(), 0) << value << ": a failed save keeps the dialog open";
        // The question comes first and is answered yes by default; at least one more text must
        // report the failed save.
        ASSERT_GE(sink.Texts().size(), 2u) << value;
        EXPECT_EQ(sink.Texts()[0], "您是否确定折旧");
        EXPECT_EQ(Scalar("select count(*) from equip_zj"), "3") << value;
        EXPECT_EQ(Scalar("select DYGZL from equip_zj where sbid = 2"), "<null>");
    }
}

TEST_F(WorkloadTest, AnAuditErrorKeepsTheDialogOpenAndNoStaysToo)
{
    CDlgSetWork dialog;
    dialog.Init({"2"}, &bag, Connection(), Dictions());
    ASSERT_TRUE(dialog.OnInitDialog());
    CTable* table = dialog.GetTable();
    const int row = FinanceTest::RowShowing(table, 0, "SB0002");
    ASSERT_GE(row, 0);
    EXPECT_EQ(table->GetCellValue(row, 1), "彩色超声诊断仪");
    RecordingMessageSink sink;
    // A negative workload fails the check before the question is asked, so the first OnOK gives
    // only the error text. With 1500 the check passes and the question comes, answered no.
    table->SetCellValue(row, 5, "-1");
    dialog.OnOK();
    table->SetCellValue(row, 5, "1500");
    sink.Answer(IDNO);
    dialog.OnOK();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"填写有误, 请修改后再确定折旧", "您是否确定折旧"}));
    EXPECT_EQ(Scalar("select DYGZL from equip_zj where sbid = 2"), "<null>");
    // No answer is queued this time, so the question counts as yes: the value is saved and the
    // dialog closes.
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Scalar("select DYGZL from equip_zj where sbid = 2"), "1500.00");
}

}  // namespace
