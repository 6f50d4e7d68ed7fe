/*
 * Exercises the formula browser from the tree and the editor through saving, checking, formula
 * sets and export to the document's command that opens it. Most tests open a demo task in a
 * temporary folder, put a Browser over it, replace the whole text as a user would and then compare
 * the suite in memory, the stored set or the recorded messages. Message boxes and file dialogs are
 * answered by recording objects that must exist, with their answers queued, before the action that
 * asks. SaveFormulas tells three results apart: 1 saved, 0 nothing written, -1 refused.
 */
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>

#include <fstream>

#include "client/tableviews/FormulaText.h"
#include "client/tableviews/tests/FormulaBrowserSupport.h"
#include "platform/ui/FileDialog.h"

using namespace FormulaBrowserTest;
using Quarne::FormulaKindHeader;
using Quarne::FormulaTableHeader;

namespace {

const std::string kCalc = FormulaKindHeader(KIND_CALC);
const std::string kAudit = FormulaKindHeader(KIND_AUDIT);

}  // namespace

TEST(FormulaBrowser, TheTreeSelectsTheInitialNodeAndTheViewShowsItsSections)
{
    FormulaTask task;
    {
        Browser all(task, -1);
        EXPECT_EQ(all.Current(), "所有公式");
        const std::string text = all.Text();
        // Each search starts where the last header was found, so a section that is out of order is
        // missed and fails the check.
        std::size_t at = 0;
        for (const char* name : {"表间公式", "封面", "资产负债表", "利润表", "职工明细表"}) {
            const std::size_t found = text.find(FormulaTableHeader(name), at);
            EXPECT_NE(found, std::string::npos) << name << " in order";
            at = found;
        }
        EXPECT_NE(text.find("t01[4,2] >= 0 //资产合计不能为负数"), std::string::npos);
    }
    Browser table(task, task.doc.GetTableIndex(task.doc.FindTable("T01")));
    EXPECT_EQ(table.Current(), "[T01]资产负债表");
    // Blank lines close each section, and the audit header is there although the table has no
    // audit formulas.
    EXPECT_EQ(table.Text(), kCalc + "A4=A1+A2+A3\r\nB4=B1+B2+B3\r\n\n\n" + kAudit + "\n\n");
    EXPECT_EQ(table.View().GetCaptionText(), CFormulaSetManager::DEFAULT_FORMULASET);

    // Filter 2 shows the audits alone; the common script ignores the filter.
    table.Select(task.doc.GetTableIndex(task.doc.FindTable("T02")));
    table.View().OnKindChanged(2);
    EXPECT_EQ(table.Text(), "B4 >= 0 //利润总额不能为负数\r\n\n\n");
    task.doc.GetNewTaskScript()->SetCommonFormular("var k = 1;");
    table.Select(Quarne::FORMULA_NODE_COMMON);
    EXPECT_EQ(table.Text(), "var k = 1;");
    // A node shown cannot be undone into the one before; edits of it can.
    EXPECT_FALSE(table.Modified());
    EXPECT_FALSE(table.Editor().CanUndo());
    // The whole replacement is one undo step, so a single Undo brings back the loaded text and
    // clears the modified state.
    table.Type("var k = 2;");
    ASSERT_TRUE(table.Editor().CanUndo());
    table.Editor().Undo();
    EXPECT_EQ(table.Text(), "var k = 1;");
    EXPECT_FALSE(table.Modified());
}

TEST(FormulaBrowser, SavingWritesTheNodesKindsIntoTheSuiteAndTheSet)
{
    FormulaTask task;
    RecordingMessageSink sink;
    Browser b(task, Quarne::FORMULA_NODE_ALL);
    // Filter 1 on all formulas: only calculation formulas are rewritten.
    b.View().OnKindChanged(1);
    std::string text = b.Text();
    // The first match lies in the section of 资产负债表; 11 is the length of the formula being
    // replaced.
    const std::size_t at = text.find("B4=B1+B2+B3");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, "B4=B1+B2");
    b.Type(text);
    EXPECT_EQ(b.View().SaveFormulas(), 1);
    EXPECT_FALSE(b.Modified());
    EXPECT_EQ(task.Texts("T01", KIND_CALC), "A4=A1+A2+A3;B4=B1+B2;");
    // The text under filter 1 held no audits, so these two checks show that saving it did not
    // delete them.
    EXPECT_EQ(task.Texts("T02", KIND_AUDIT), "B4 >= 0 //利润总额不能为负数;");
    EXPECT_EQ(task.Texts("", KIND_AUDIT), "t01[4,2] >= 0 //资产合计不能为负数;");
    // Read back through a new manager, which shows the change reached the set's file and not just
    // the document.
    EXPECT_EQ(task.StoredSet()->GetTableFormulas("T01", KIND_CALC).size(), 2u);
    EXPECT_EQ(b.browse.m_bFormulasChanged, 1);
    EXPECT_EQ(b.View().SaveFormulas(), 0) << "nothing modified, nothing saved";

    // A body whose only kind header is the audit one saves as audits.
    b.View().OnKindChanged(0);
    b.Select(task.doc.GetTableIndex(task.doc.FindTable("T02")));
    b.Type(kAudit + "B4 > 1\r\nB2 > 0\r\n");
    // Changing the node saves without a question.
    b.Select(task.doc.GetTableIndex(task.doc.FindTable("T01")));
    EXPECT_EQ(task.Texts("T02", KIND_AUDIT), "B4 > 1;B2 > 0;");
    // Filter 0 covers both kinds, so a body without a calculation section removes the table's
    // calculation formulas.
    EXPECT_EQ(task.Texts("T02", KIND_CALC), "");
    EXPECT_TRUE(sink.Texts().empty());
}

TEST(FormulaBrowser, WithoutFormulaeditableNothingIsWritten)
{
    // The setting is taken out before the task opens, so the document never sees it.
    FormulaTask task(NotEditable);
    Browser b(task, Quarne::FORMULA_NODE_ALL);
    const std::string before = b.Text();
    b.Type("gone");
    EXPECT_EQ(b.Text(), before);
    EXPECT_EQ(b.View().SaveFormulas(), 0);
    b.View().OnKindChanged(1);
    // Changing the filter or the node would save an edit in an editable task; here both must leave
    // the suite alone.
    b.Select(1);
    EXPECT_EQ(task.Texts("T01", KIND_CALC), "A4=A1+A2+A3;B4=B1+B2+B3;");
}

TEST(FormulaBrowser, ASectionWithoutItsTableRefusesTheWholeSave)
{
    FormulaTask task;
    const std::string setFile = task.dir.File(CFormulaSetManager::DEFAULT_FORMULASET + ".formulas");
    // Kept to compare the whole file after each refused save; as nothing is written, both cases
    // start from the same set.
    const std::string file = ZkTest::ReadFile(setFile);
    ASSERT_FALSE(file.empty());
    const struct {
        const char* header;
        const char* shown;
    } cases[] = {
        {"资产负债表", "不存在的表"},
        {"资产负债表", ""},  // a header line with no name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        RecordingMessageSink sink;
        Browser b(task, Quarne::FORMULA_NODE_ALL);
        std::string text = b.Text();
        const std::string header = FormulaTableHeader(c.header);
        // Only the header line is swapped. The formulas below it stay, now under a name that leads
        // to no table.
        text.replace(text.find(header), header.size(), "//===============" + std::string(c.shown) + "\r\n");
        b.Type(text);
        EXPECT_EQ(b.View().SaveFormulas(), -1);
        EXPECT_EQ(sink.Texts(),
                  std::vector<std::string>{"公式段[" + std::string(c.shown) + "]找不到对应的表,公式没有保存!"});
        EXPECT_TRUE(b.Modified()) << "the text stays for repair";
        // The valid sections are held back too: neither the suite nor the file takes a part of a
        // refused text.
        EXPECT_EQ(task.Texts("T01", KIND_CALC), "A4=A1+A2+A3;B4=B1+B2+B3;");
        EXPECT_EQ(ZkTest::ReadFile(setFile), file);
        // The tree keeps the node, so the edit is not dropped by a switch.
        b.Select(1);
        EXPECT_EQ(b.Current(), "所有公式");
        // The text is still modified, so leaving asks; No lets the browser go without saving it.
        sink.Answer(IDNO);
        b.browse.reject();
    }
}

TEST(FormulaBrowser, TwoTablesOfOneNameKeepTheirOwnFormulas)
{
    FormulaTask task;
    // Both sections now have the same header text, so the name alone cannot tell which table a
    // section belongs to.
    task.doc.FindTable("T02")->SetTableName("明细");
    task.doc.FindTable("T03")->SetTableName("明细");
    task.doc.GetNewTaskScript()->AddFormula("T03", KIND_AUDIT, "A1 >= 0");
    Browser b(task, Quarne::FORMULA_NODE_ALL);
    // The added blank marks the text as modified without changing a formula, so the save runs and
    // must give back what was there.
    b.Type(b.Text() + " ");
    EXPECT_EQ(b.View().SaveFormulas(), 1);
    EXPECT_EQ(task.Texts("T02", KIND_CALC), "B4=B2-B3;");
    EXPECT_EQ(task.Texts("T02", KIND_AUDIT), "B4 >= 0 //利润总额不能为负数;");
    EXPECT_EQ(task.Texts("T03", KIND_AUDIT), "A1 >= 0;");
}

TEST(FormulaBrowser, TheCheckReportsEditorLinesAndTheOutputLeadsBack)
{
    FormulaTask task;
    RecordingMessageSink sink;
    Browser b(task, Quarne::FORMULA_NODE_ALL);
    // The third line of the second section (资产负债表) gets an error.
    std::string text = b.Text();
    const std::size_t second = text.find(FormulaTableHeader("资产负债表"));
    const std::size_t third = text.find("B4=B1+B2+B3", second);
    text.replace(third, 11, "B4=B1+*B2");
    b.Type(text);
    // The breaks before the formula, plus 1, give its editor line. The offset is still right after
    // the replacement because that begins at the offset itself.
    const int line = Quarne::CountFormulaLineBreaks(text, 0, third) + 1;
    b.View().CheckSyntax();
    const std::string output = b.Output().GetText();
    EXPECT_EQ(output.rfind("正在检查语法...\n", 0), 0u) << output;
    EXPECT_NE(output.find("T01:运算公式(第" + std::to_string(line) + "行,第"), std::string::npos) << output;
    EXPECT_EQ(output.substr(output.size() - std::string("\n语法检查完毕, 共1条错误。").size()),
              "\n语法检查完毕, 共1条错误。");
    // Scintilla counts lines from 0 and returns a bit mask of markers; marker 1 is bit value 2.
    EXPECT_EQ(b.Editor().SendEditor(Sci::SCI_MARKERGET, static_cast<unsigned long>(line - 1)) & 2, 2);
    EXPECT_GT(b.browse.GetInnerSplitter()->sizes()[1], 5) << "the check opens the output pane";

    b.Output().SendEditor(Sci::SCI_GOTOLINE, 1);
    b.browse.GetOutputView()->OnDoubleClick();
    EXPECT_EQ(b.Editor().GetCurrentLine(), line);
    // The first and last output lines lead nowhere.
    b.Editor().GotoLine(1);
    b.Output().SendEditor(Sci::SCI_GOTOLINE, 0);
    b.browse.GetOutputView()->OnDoubleClick();
    EXPECT_EQ(b.Editor().GetCurrentLine(), 1);

    // Formula syntax that data entry compiles is no error; a table with a
    // script part is checked as script from its marker on.
    b.Select(task.doc.GetTableIndex(task.doc.FindTable("T01")));
    b.Type(kCalc + "IF A1 > 0 THEN A2 = 1\r\n[3,1] = [1,1] + [2,1]\r\n%script\r\nvar q = ;\r\n" + kAudit);
    b.View().CheckSyntax();
    EXPECT_EQ(b.View().GetErrorCount(), 1) << b.Output().GetText();
    EXPECT_NE(b.Output().GetText().find("T01:运算公式(第5行"), std::string::npos) << b.Output().GetText();
    sink.Answer(IDNO);
}

// The compiler reports a syntax error at the break that ends its line, with
// the next line's number; only such an error moves up to its own line. An
// error at the first character after an empty line (the header's, a blank
// one) stays on its line, and so does the error at the last token of a text
// without a last line break.
TEST(FormulaBrowser, OnlyErrorsAtALineEndAreShownOnTheLineTheyEnd)
{
    FormulaTask task;
    RecordingMessageSink sink;
    Browser b(task, Quarne::FORMULA_NODE_ALL);
    b.Select(task.doc.GetTableIndex(task.doc.FindTable("T01")));
    // Lines: 1 header, 2 the formula, 3 blank, 4 the formula, 5 the audit
    // header, 6 blank, 7 the formula without a line break.
    for (const char* formula : {"x", "+", "A1 = B1 +"}) {
        SCOPED_TRACE(formula);
        b.Type(kCalc + formula + "\r\n\r\n" + formula + "\r\n" + kAudit + "\r\n" + formula);
        b.View().CheckSyntax();
        const std::string output = b.Output().GetText();
        EXPECT_EQ(b.View().GetErrorCount(), 3) << output;
        for (const char* place : {"T01:运算公式(第2行,", "T01:运算公式(第4行,", "T01:审核公式(第7行,"})
            EXPECT_NE(output.find(place), std::string::npos) << place << "\n" << output;
    }
    sink.Answer(IDNO);
}

TEST(FormulaBrowser, AnErrorFarDownALongTextKeepsItsFullLineNumber)
{
    FormulaTask task;
    Browser b(task, Quarne::FORMULA_NODE_COMMON);
    std::string text;
    for (int i = 1; i < 69999; ++i)
        text += "var v" + std::to_string(i) + " = 1;\n";
    text += "var broken = ;\nvar last = 2;\n";
    b.Type(text);
    b.View().CheckSyntax();
    EXPECT_NE(b.Output().GetText().find("公用脚本(第69999行,第"), std::string::npos);
    b.Output().SendEditor(Sci::SCI_GOTOLINE, 1);
    b.browse.GetOutputView()->OnDoubleClick();
    EXPECT_EQ(b.Editor().GetCurrentLine(), 69999);
    RecordingMessageSink sink;
    sink.Answer(IDNO);
}

TEST(FormulaBrowser, ClosingAfterAnEditAsksOnce)
{
    FormulaTask task;
    RecordingMessageSink sink;
    Browser b(task, 1);
    b.Type(kCalc + "A4=A1\r\n" + kAudit);
    // Yes saves before the window goes; the comparison with a list of one text also proves the
    // question came only once.
    sink.Answer(IDYES);
    b.browse.close();
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"公式已经被修改是否保存?"});
    EXPECT_EQ(task.Texts("T01", KIND_CALC), "A4=A1;");
    EXPECT_FALSE(b.browse.isVisible());
}

// Opened as the command opens it: a window over the others, not the whole
// screen, that its own 关闭 closes (asking about an edit first).
TEST(FormulaBrowser, OpensWithinTheScreenAndItsCloseButtonCloses)
{
    FormulaTask task;
    // Built directly, not through Browser, which would set a size and show the window itself.
    RecordingMessageSink sink;
    Quarne::CFormulaBrowse browse(1, &task.doc);
    bool maximized = true;
    bool fits = false;
    QPushButton* close = nullptr;
    // Queued before exec, which blocks. The starting values of maximized, fits and close all fail
    // the checks below if the steps do not run.
    OnNextModal([&](QDialog& dialog) {
        maximized = dialog.isMaximized() || dialog.isFullScreen();
        const QSize room = QGuiApplication::primaryScreen()->availableSize();
        fits = dialog.width() < room.width() && dialog.height() < room.height();
        close = dialog.findChild<QPushButton*>(QStringLiteral("2"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), QStringLiteral("关闭"));
        Quarne::CScintillaWnd& editor = *browse.GetFormulaView()->GetEditor();
        editor.SendEditor(Sci::SCI_SELECTALL);
        editor.SendEditor(Sci::SCI_REPLACESEL, 0, (kCalc + "A4=A1\r\n" + kAudit).c_str());
        // The answer has to be waiting before the click, since the question comes up while the
        // click is being handled.
        sink.Answer(IDNO);
        close->click();
    });
    EXPECT_EQ(browse.exec(), QDialog::Rejected);
    EXPECT_FALSE(maximized);
    EXPECT_TRUE(fits);
    EXPECT_NE(close, nullptr);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"公式已经被修改是否保存?"});
}

TEST(FormulaBrowser, FormulaSetsAreCreatedListedAndLoaded)
{
    FormulaTask task;
    RecordingMessageSink sink;
    Browser b(task, 1);
    // The name exists (ignoring case): the dialog comes again.
    int shown = 0;
    std::function<void(QDialog&)> fill = [&](QDialog& dialog) {
        ++shown;
        dialog.findChild<QLineEdit*>("1047")->setText(shown == 1 ? "DEMO" : "季报");
        if (shown == 1)
            OnNextModal(fill);
        dialog.findChild<QPushButton*>("1")->click();
    };
    // The folder is a static member shared by the managers, so it is set again before one is
    // fetched.
    CFormulaSetManager::m_basePath = task.dir.path.string();
    ASSERT_TRUE(CFormulaSetManagerFactory::getInstance()->getFormulaSetManager(0)->addFormulaSet("demo"));
    OnNextModal(fill);
    b.View().OnCommand(1030);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"DEMO 已经存在."});
    ASSERT_TRUE(std::filesystem::exists(task.dir.File("季报.formulas")));

    // Many sets: all listed, the first 101 loadable from the menu.
    for (int i = 0; i < 147; ++i) {
        CFormulaSetManager::m_basePath = task.dir.path.string();
        auto lister = CFormulaSetManagerFactory::getInstance()->getFormulaSetManager(0);
        ASSERT_TRUE(lister->addFormulaSet("s" + std::to_string(i)));
    }
    QMenu* menu = b.View().BuildFormulaSetMenu();
    const QList<QAction*> loads = menu->findChildren<QMenu*>().front()->actions();
    // The default set, demo and 季报 plus the 147 made here.
    EXPECT_EQ(loads.size(), 150);
    EXPECT_EQ(loads[2]->text().toStdString(), "季报");
    // A menu entry's id is 1035 plus its position: 1135 is entry 100, the last of the 101, and the
    // 1037 used below is entry 2, 季报.
    EXPECT_EQ(loads[100]->objectName().toStdString(), "1135");
    // The menu is handed to the caller, who deletes it; the actions in loads are gone after this.
    delete menu;

    // Loading asks, then the set is current and the document holds it.
    sink.Clear();
    sink.Answer(IDNO);
    b.View().OnCommand(1037);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"装入公式方案将覆盖当前公式，要继续吗?"});
    EXPECT_EQ(task.Texts("T01", KIND_CALC), "A4=A1+A2+A3;B4=B1+B2+B3;");
    sink.Answer(IDYES);
    b.View().OnCommand(1037);
    EXPECT_EQ(b.View().GetCaptionText(), "季报");
    EXPECT_EQ(task.doc.GetNewTaskScript()->getName(), "季报");
    // The new set has no formulas, so loading it replaces the table's formulas with none.
    EXPECT_EQ(task.Texts("T01", KIND_CALC), "");
    EXPECT_EQ(b.browse.m_bFormulasChanged, 1);
    CFormulaSetManager::m_basePath = task.dir.path.string();
    auto lister = CFormulaSetManagerFactory::getInstance()->getFormulaSetManager(0);
    // Asked of a newly fetched manager, so the choice does not live in the browser alone.
    EXPECT_EQ(lister->getCurrentFormulaSet(), "季报");
    std::vector<std::string> names;
    lister->getFormulaSets(names);
    EXPECT_EQ(names.size(), 150u) << "making a set current keeps every listed set";

    // A set file that does not read is not made current.
    ZkTest::WriteFile(task.dir.File("s3.formulas"), "<scriptSuit");
    sink.Clear();
    sink.Answer(IDYES);
    // Three sets stand before s0, so entry 6 is s3, the damaged file.
    b.View().OnCommand(1035 + 6);
    // The first message is the question whether to overwrite, the second the failure; the caption
    // stays on the set loaded before.
    ASSERT_EQ(sink.Texts().size(), 2u);
    EXPECT_EQ(sink.Texts()[1].rfind("公式方案s3读取失败!", 0), 0u);
    EXPECT_EQ(b.View().GetCaptionText(), "季报");
}

TEST(FormulaBrowser, ExportWritesTheSuiteOrSaysWhyNot)
{
    FormulaTask task;
    RecordingMessageSink sink;
    RecordingFileDialog files;
    Browser b(task, 1);
    const std::string good = task.dir.File("out.xml");
    const std::string blocked = task.dir.File("blocked.xml");
    // A folder of that name makes opening the file for writing fail.
    std::filesystem::create_directory(blocked);
    // Answers are used in the order they are queued: the first export gets the good path, the
    // second the blocked one.
    files.Answer(good);
    files.Answer(blocked);
    b.View().OnCommand(1031);
    CNewTaskScript back;
    // The exported file is loaded into a fresh suite and must hold as many formulas as the
    // document's.
    ASSERT_TRUE(back.loadXml(good.c_str()));
    EXPECT_EQ(back.GetAllFormula().size(), task.doc.GetNewTaskScript()->GetAllFormula().size());
    EXPECT_EQ(files.Requests()[0].filter, "任务XML文件(*.xml)|*.xml|所有文件(*.*)|*.*||");
    EXPECT_TRUE(sink.Texts().empty());
    b.View().OnCommand(1031);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"不能打开文件:" + blocked});
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

namespace {

// Takes the browser's place when the document command runs. The hook is a plain function pointer
// that cannot capture anything, so the call count, the node and the body are static and outlive a
// test. Without a body it returns 0, meaning no formulas changed.
struct FormulaManagerRun {
    static inline int calls = 0;
    static inline int node = -100;
    static inline std::function<int(CQuorbinDoc&)> body;
    static int Runner(CQuorbinDoc& document, int shown)
    {
        ++calls;
        node = shown;
        return body ? body(document) : 0;
    }
};

}  // namespace

TEST(FormulaManagerCommand, OpensAtTheCurrentTableAndRecalculatesAfterAChange)
{
    FormulaTask task;
    RecordingMessageSink sink;
    // The hook is shared by all documents, so the old value is kept and put back at the end.
    auto* previous = CQuorbinDoc::s_pFormulaBrowser;
    CQuorbinDoc::s_pFormulaBrowser = &FormulaManagerRun::Runner;
    ASSERT_EQ(task.doc.EnterDataMode(task.doc.GetMode()), 1);
    task.doc.SetCurrentUnitKey("110000");
    // A unit has to be loaded in data mode, as its values are what the command recalculates.
    ASSERT_EQ(task.doc.LoadUnitData(), 1);
    task.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
    CTable* t01 = task.doc.FindTable("T01");
    task.doc.SetCurrentTable(t01);

    // An edit of the unit that the user keeps (Cancel): nothing opens.
    t01->SetTableDataModified(true);
    FormulaManagerRun::calls = 0;
    sink.Answer(IDCANCEL);
    task.doc.OnFormulaManager();
    EXPECT_EQ(FormulaManagerRun::calls, 0);
    EXPECT_TRUE(t01->GetTableDataModified());
    // Cleared by hand so that the second call finds no edit to ask about.
    t01->SetTableDataModified(false);

    // The browser saves a new total; the unit comes back calculated with it.
    FormulaManagerRun::body = [](CQuorbinDoc& document) {
        Quarne::CFormulaBrowse browse(document.GetTableIndex(document.FindTable("T01")), &document);
        browse.show();
        Quarne::CScintillaWnd& editor = *browse.GetFormulaView()->GetEditor();
        editor.SendEditor(Sci::SCI_SELECTALL);
        editor.SendEditor(Sci::SCI_REPLACESEL, 0, (kCalc + "A4=100\r\n" + kAudit).c_str());
        EXPECT_EQ(browse.GetFormulaView()->SaveFormulas(), 1);
        // This result tells the command whether the formulas changed and the unit must be
        // calculated again.
        return browse.m_bFormulasChanged;
    };
    task.doc.OnFormulaManager();
    // The body is static, so it is emptied here and cannot run for a later call.
    FormulaManagerRun::body = nullptr;
    CQuorbinDoc::s_pFormulaBrowser = previous;
    EXPECT_EQ(FormulaManagerRun::calls, 1);
    EXPECT_EQ(FormulaManagerRun::node, task.doc.GetTableIndex(t01));
    EXPECT_EQ(task.Texts("T01", KIND_CALC), "A4=100;");
    // Compared as a number, so the cell's decimal format does not matter. The value can only come
    // from the new formula, which shows the unit was recalculated and not just reloaded.
    EXPECT_EQ(std::stod(t01->GetCellValue(4, 1)), 100.0);
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
}
