// The batch-run dialog and the audit result dialog over the demo task: real
// audits of its formulas, the dialogs scripted by object name, the report's
// lines and colours, its RTF read back and its printed PDF.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/demo/DemoTask.h"
#include "client/document/DlgAuditResult.h"
#include "client/document/DlgRunScript.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/AuditResultDlg.h"
#include "client/tableviews/DlgRunScriptWindow.h"
#include "client/tableviews/tests/ModalDialogScript.h"
#include "client/tableviews/tests/RtfReadBack.h"
#include "platform/printui/tests/QtPrintDialogScript.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/ui/AuditReportOutput.h"
#include "report/unit/IUnitManager.h"
#include "report/ui/UnitTree.h"
#include "platform/text/Format.h"
#include "script/AuditResult.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

using Lines = std::vector<std::string>;

template <class T>
T* Control(QWidget* dialog, const char* id)
{
    T* control = dialog->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

void Click(QWidget* dialog, const char* id)
{
    if (auto* button = Control<QPushButton>(dialog, id))
        button->click();
}

// The demo task in a settings folder with a blank and Chinese in its path,
// open in data entry on unit 120000.
struct AuditDemo {
    AuditDemo()
    {
        const std::string folder = temp / "审核 演示";
        std::string error;
        EXPECT_TRUE(QuarneDemo::MakeDemoTaskFolder(folder, &error)) << error;
        EXPECT_TRUE(doc.OnOpenTask(folder + "/demo.kvt"));
        EXPECT_EQ(doc.EnterDataMode(doc.GetMode()), 1);
        doc.SetCurrentUnitKey("120000");
        doc.ClearAllTables();
        EXPECT_EQ(doc.LoadUnitData(), 1);
        Quarne::InstallBatchRunDialogs();
    }
    ~AuditDemo()
    {
        for (CUnitAuditResult* unit : results)
            delete unit;
        CDlgRunScript::s_pRunner = nullptr;
        CDlgAuditResult::s_pRunner = nullptr;
    }
    // Every unit audited with the audit formulas.
    void Audit()
    {
        std::vector<std::string> units;
        doc.GetUnitManager()->GetAllUnits(units);
        ASSERT_EQ(doc.AuditUnitsBatch(std::list<std::string>(units.begin(), units.end()),
                                      doc.GetNewTaskScript()->GetAllFormula(KIND_AUDIT), &results),
                  1);
    }
    std::string Value(const char* table, int row, int col) { return doc.FindTable(table)->GetCellValue(row, col); }

    ZkTest::TempDir temp;
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    std::list<CUnitAuditResult*> results;
};

// The tree's items, depth first, indented by two blanks a level.
Lines TreeLines(QTreeWidget* tree)
{
    Lines lines;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + item->text(0).toStdString());
        item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

QTreeWidgetItem* FindItem(QTreeWidget* tree, const std::string& text)
{
    (void)TreeLines(tree);  // children come with their parent's first opening
    for (QTreeWidgetItem* item : tree->findItems(QString::fromStdString(text), Qt::MatchContains | Qt::MatchRecursive))
        return item;
    return nullptr;
}

Lines ReportLines(const QTextEdit& view)
{
    Lines lines;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        lines.push_back(block.text().toStdString());
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The colour of the first character of the report line that starts so.
QColor LineColour(const QTextEdit& view, const std::string& start)
{
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        if (block.text().toStdString().rfind(start, 0) == 0 && block.begin() != block.end())
            return block.begin().fragment().charFormat().foreground().color();
    return {};
}

// The dialog built over the audited demo, as the runner shows it.
struct ShownResults : AuditDemo {
    ShownResults()
    {
        Audit();
        request.document = &doc;
        request.results = results;
        dialog = std::make_unique<Quarne::CAuditResultDialog>(request);
        dialog->OnInitDialog();
        dialog->resize(1024, 768);
    }
    QTreeWidget* Tree() { return dialog->GetLeftView()->GetTree().GetSafeHwnd(); }
    void Select(const std::string& text) { Tree()->setCurrentItem(FindItem(Tree(), text)); }
    Lines Report() { return ReportLines(*dialog->GetTextView()); }
    void Tick(const char* id, bool on)
    {
        QCheckBox* box = Control<QCheckBox>(dialog.get(), id);
        if (box->isChecked() != on)
            box->click();
    }

    CDlgAuditResult request;
    std::unique_ptr<Quarne::CAuditResultDialog> dialog;
};

const Lines kThirdReport{"第三分公司(130000)", " ==>利润表(T02)", "  1条错误:", "   ->1. 利润总额不能为负数"};

}  // namespace

// 批量审核 as the user runs it: dialog 578 counts all four units and the two
// audit formulas, 审核 shows "审核结果" with the group over its companies; the
// third company's report is coloured; the current unit keeps its figures.
TEST(AuditResultDialog, TheBatchAuditShowsTheChosenUnitsReport)
{
    AuditDemo demo;
    const std::string before = demo.Value("T02", 3, 1);
    bool shown = false;
    TableViewsTest::WhenModalNamed("578", [&](QDialog* choice) {
        EXPECT_EQ(choice->windowTitle().toStdString(), "单位审核");
        EXPECT_EQ(Control<QPushButton>(choice, "1")->text().toStdString(), "审核");
        EXPECT_EQ(Control<QLineEdit>(choice, "1589")->text().toStdString(), "[4/4]");
        EXPECT_EQ(Control<QLineEdit>(choice, "1590")->text().toStdString(), "[2/2]");
        TableViewsTest::WhenModalNamed("450", [&](QDialog* window) {
            shown = true;
            auto* result = static_cast<Quarne::CAuditResultDialog*>(window);
            EXPECT_EQ(window->windowTitle().toStdString(), "审核结果");
            QTreeWidget* tree = result->GetLeftView()->GetTree().GetSafeHwnd();
            EXPECT_EQ(TreeLines(tree), (Lines{"演示集团", "  第一分公司", "  第二分公司", "  第三分公司"}));
            // Nothing selected: the first unit only, the group without messages.
            EXPECT_EQ(ReportLines(*result->GetTextView()), Lines{});
            tree->setCurrentItem(FindItem(tree, "第三分公司"));
            EXPECT_EQ(ReportLines(*result->GetTextView())[0], kThirdReport[0]);
            EXPECT_EQ(LineColour(*result->GetTextView(), "  1条错误:"), QColor(250, 0, 0));
            // Enter and Escape leave it open.
            QTest::keyClick(window, Qt::Key_Escape);
            QTest::keyClick(window, Qt::Key_Return);
            EXPECT_TRUE(window->isVisible());
            Click(window, "1506");
        });
        Click(choice, "1");
    });
    demo.doc.OnBatchAudit();
    EXPECT_TRUE(shown);
    EXPECT_EQ(demo.doc.GetCurrentUnitKey(), "120000");
    EXPECT_EQ(demo.Value("T02", 3, 1), before);
}

// 批量运算 opens the same dialog for the calculation formulas only.
TEST(AuditResultDialog, TheBatchCalculationCountsItsOwnFormulas)
{
    AuditDemo demo;
    bool shown = false;
    TableViewsTest::WhenModalNamed("578", [&](QDialog* choice) {
        shown = true;
        EXPECT_EQ(choice->windowTitle().toStdString(), "单位计算");
        EXPECT_EQ(Control<QPushButton>(choice, "1")->text().toStdString(), "计算");
        EXPECT_EQ(Control<QLineEdit>(choice, "1590")->text().toStdString(), "[3/3]");
        Click(choice, "2");
    });
    demo.doc.OnBatchCalculation();
    EXPECT_TRUE(shown);
}

// A run of no formula or no unit does nothing: no message, no result window.
TEST(AuditResultDialog, NothingChosenRunsNothing)
{
    AuditDemo demo;
    CDlgAuditResult::s_pRunner = [](CDlgAuditResult&) {
        ADD_FAILURE() << "no result window";
        return IDOK;
    };
    CDlgRunScript::s_pRunner = [](CDlgRunScript& dialog) {
        dialog.flags.assign(dialog.flags.size(), 0);
        dialog.UpdateCounts();
        EXPECT_EQ(dialog.formulaCount, "[0/2]");
        return IDOK;
    };
    demo.doc.OnBatchAudit();
    CDlgRunScript::s_pRunner = [](CDlgRunScript& dialog) {
        dialog.selectedUnits.clear();
        return IDOK;
    };
    demo.doc.OnBatchAudit();
    demo.doc.OnBatchCalculation();
    EXPECT_TRUE(demo.sink.Texts().empty());
}

// The rules of the choice: formulas without text or of the other kind are
// neither counted nor returned; an empty unit selection keeps the choice.
TEST(AuditResultDialog, TheChoiceCountsAndReturnsOnlyRunnableFormulas)
{
    STFORMULA audit, empty, calc;
    audit.kind = KIND_AUDIT;
    audit.formula = "A1 > 0";
    empty.kind = KIND_AUDIT;
    calc.kind = KIND_CALC;
    calc.formula = "A1 = 1";
    CDlgRunScript dialog;
    dialog.units = {"110000", "120000"};
    dialog.SetScriptSet({&audit, &empty, &calc}, nullptr, "默认公式方案", KIND_AUDIT);
    dialog.InitChoice();
    EXPECT_EQ(dialog.unitCount, "[2/2]");
    EXPECT_EQ(dialog.formulaCount, "[1/1]");
    dialog.flags = {1, 1, 1};
    EXPECT_EQ(dialog.GetSelectedScripts(), std::vector<STFORMULA*>{&audit});
    dialog.flags = {0, 1, 1};
    dialog.UpdateCounts();
    EXPECT_EQ(dialog.formulaCount, "[0/1]");
    EXPECT_TRUE(dialog.GetSelectedScripts().empty());

    dialog.ApplyUnitSelection({});
    EXPECT_EQ(dialog.GetSelectedUnits(), (std::list<std::string>{"110000", "120000"}));
    dialog.ApplyUnitSelection({"120000"});
    EXPECT_EQ(dialog.unitCount, "[1/2]");

    CDlgRunScript none;
    none.InitChoice();
    EXPECT_EQ(none.unitCount, "[0/0]");
    EXPECT_EQ(none.formulaCount, "[0/0]");
}

TEST(AuditResultDialog, TheThirdCompanysReportWithItsCellValues)
{
    ShownResults shown;
    shown.Select("第三分公司");
    const Lines report = shown.Report();
    ASSERT_EQ(report.size(), 5u);
    EXPECT_EQ(Lines(report.begin(), report.begin() + 4), kThirdReport);
    // The value line below the message: the cell that the formula names.
    EXPECT_EQ(report[4].substr(0, 8), std::string(8, ' '));
    EXPECT_NE(report[4].find("T02["), std::string::npos) << report[4];
    EXPECT_NE(report[4].find("-30"), std::string::npos) << report[4];

    shown.Tick("1502", false);
    EXPECT_EQ(shown.Report(), kThirdReport);
    // Without errors shown the table's heading stays, as it stands for the
    // result's messages of either kind.
    shown.Tick("1342", false);
    EXPECT_EQ(shown.Report(), (Lines{"第三分公司(130000)", " ==>利润表(T02)"}));
}

// Only the units with errors, and the parents of such units.
TEST(AuditResultDialog, OnlyErroneousNodesKeepTheirDirectParent)
{
    ShownResults shown;
    shown.Tick("1562", true);
    EXPECT_EQ(TreeLines(shown.Tree()), (Lines{"演示集团", "  第三分公司"}));
    shown.Tick("1562", false);
    EXPECT_EQ(TreeLines(shown.Tree()).size(), 4u);
}

// The all-units report writes each unit with messages in plain text.
TEST(AuditResultDialog, TheAllUnitsReportListsEveryUnitWithMessages)
{
    ShownResults shown;
    shown.Tick("1502", false);
    shown.Tick("1508", true);
    EXPECT_EQ(shown.Report(), (Lines{"第三分公司(130000)", "利润表(T02)", "  1条错误:", "  ->1. 利润总额不能为负数",
                                     "       "}));
    shown.Tick("1508", false);
}

// With 1508 ticked a change of the report's options writes the plain report
// only: the coloured one is not built first to be replaced.
TEST(AuditResultDialog, WithAllUnitsTickedTheOptionsRebuildOnlyThePlainReport)
{
    ShownResults shown;
    shown.Tick("1508", true);
    const int before = shown.dialog->GetCellValues().GetLoadCount();
    shown.Tick("1507", false);
    shown.Tick("1507", true);
    // One unit with messages, one table named in them: one load a report.
    EXPECT_EQ(shown.dialog->GetCellValues().GetLoadCount() - before, 2);
    EXPECT_EQ(shown.Report().front(), "第三分公司(130000)");
    shown.Tick("1508", false);
}

// Values are read with each table loaded once per unit, and the document's
// unit and tables are as before once the dialog goes.
TEST(AuditResultDialog, CellValuesLeaveTheCurrentUnitAlone)
{
    ShownResults shown;
    const std::string before = shown.Value("T02", 3, 1);
    shown.Select("第三分公司");
    shown.Select("第一分公司");
    shown.Select("第三分公司");
    EXPECT_LE(shown.dialog->GetCellValues().GetLoadCount(), 2);
    shown.dialog.reset();
    EXPECT_EQ(shown.doc.GetCurrentUnitKey(), "120000");
    EXPECT_EQ(shown.Value("T02", 3, 1), before);
}

// A message naming a table the task lacks, or a cell outside its table,
// writes its piece with an empty value.
TEST(AuditResultDialog, ReferencesOutsideTheTaskGiveEmptyValues)
{
    AuditDemo demo;
    CTable stranger(demo.doc.FindTable("T02")->GetStyleManager(), "XX", "外表");
    stranger.OnNewTable(2, 2, 0, 0);
    Quarne::CAuditCellValues values(&demo.doc);
    AuditCellRef outside{&stranger, 0, 0};
    AuditCellRef beyond{demo.doc.FindTable("T02"), 1, 999};
    EXPECT_EQ(values.Format("130000", outside, "\t"), "[0, 0] = \t");
    EXPECT_EQ(values.Format("130000", beyond, "  "), "T02[999, 1] =   ");
}

// Every cell of both tables, and indexes off either edge, as the printf
// form "%s[%d, %d] = %s" writes it (the value quoted for text and dates);
// a piece appended lands after what the line already holds.
TEST(AuditResultDialog, CellPiecesReadAsThePrintfForm)
{
    AuditDemo demo;
    // One text cell: the demo's tables hold numbers alone.
    CTable* income = demo.doc.FindTable("T02");
    Properties text;
    text.SetString("a", "text");
    CCell& named = income->GetCell(2, 1);
    named.SetStyle(income->GetStyleManager()->NewStyle(named.GetStyle(), text, nullptr));
    Quarne::CAuditCellValues values(&demo.doc);
    int quotedPieces = 0;
    for (const char* id : {"T01", "T02"}) {
        CTable* table = demo.doc.FindTable(id);
        for (int row = -1; row <= table->GetRowCount(); ++row)
            for (int col = -1; col <= table->GetColumnCount(); ++col) {
                AuditCellRef cell;
                cell.m_pTable = table;
                cell.m_nRow = row;
                cell.m_nCol = col;
                std::string line = "前文";
                values.AppendTo(line, "130000", cell, "\t");
                const std::string piece = values.Format("130000", cell, "\t");
                ASSERT_EQ(line, "前文" + piece);
                const bool inside = row >= 0 && col >= 0 && row < table->GetRowCount() && col < table->GetColumnCount();
                const CCell* shown = inside ? table->GetCellPtr(row, col) : nullptr;
                const bool quoted = shown && (shown->IsText() || shown->IsDate());
                quotedPieces += quoted;
                const std::string value = inside ? table->GetCellValue(row, col) : std::string();
                EXPECT_EQ(piece, Format(quoted ? "%s[%d, %d] = \"%s\"\t" : "%s[%d, %d] = %s\t", id, row, col,
                                        value.c_str()));
            }
    }
    EXPECT_GT(quotedPieces, 0);
    EXPECT_EQ(values.GetLoadCount(), 2);
}

// 导出: the RTF reads back as the report's lines, the heading bold and the
// count line in red; a missing folder keeps nothing and says so.
TEST(AuditResultDialog, TheReportExportsAsRtf)
{
    ShownResults shown;
    shown.Tick("1502", false);
    shown.Select("第三分公司");
    RecordingFileDialog files;
    const std::string target = shown.temp / "审核 结果";
    files.Answer(target);
    Click(shown.dialog.get(), "1504");
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].filter, "rtf文件(*.rtf)|*.rtf||");
    const RtfTest::Document read = RtfTest::Read(ZkTest::ReadFile(target + ".rtf"));
    EXPECT_EQ(read.Lines(), kThirdReport);
    const RtfTest::Run* heading = read.RunStarting("第三分公司");
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->bold);
    const RtfTest::Run* count = read.RunStarting("  1条错误:");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->colour, RGB(250, 0, 0));
    EXPECT_FALSE(count->bold);

    files.Answer(shown.temp / "无此目录/结果.rtf");
    Click(shown.dialog.get(), "1504");
    EXPECT_EQ(shown.sink.Texts().back(), "保存文件" + (shown.temp / "无此目录/结果.rtf") + "失败!");
    EXPECT_FALSE(std::filesystem::exists(shown.temp / "无此目录"));
}

// Braces, backslashes and characters beyond the BMP in a unit's name come
// back from the RTF as they were.
TEST(AuditResultDialog, OddUnitNamesSurviveTheRtf)
{
    CUnitAuditResult unit;
    unit.m_strUnitCode = "990000";
    unit.m_strUnitName = "{甲}\\乙\xF0\x9F\x98\x80";
    unit.m_results.push_back(new CAuditResult("", {new CAuditResult::AuditInfo("不平}")}, {}));
    Quarne::CAuditResultTextView view;
    view.ShowUnits({&unit});
    EXPECT_EQ(RtfTest::Read(Report::AuditReportRtf(*view.document())).Lines(),
              (Lines{"{甲}\\乙\xF0\x9F\x98\x80(990000)", " ==>表间审核公式", "  1条错误:", "   ->1. 不平}"}));
}

// 打印 to the PDF file: its text holds the report's lines.
TEST(AuditResultDialog, TheReportPrintsToAPdfFile)
{
    ShownResults shown;
    shown.Tick("1502", false);
    shown.Select("第三分公司");
    PrintUiTest::QtPrintDialogScript print;
    print.AnswerNext();
    Click(shown.dialog.get(), "1505");
    EXPECT_EQ(print.Seen(), 1);
    const std::string pdf = print.Home() + "/审核结果.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = shown.temp / "report.txt";
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
    const std::string printed = ZkTest::ReadFile(text);
    // pdftotext loses the digits of the bold "(T02)" although the page
    // shows them; the rest of each line is read back as written.
    for (const std::string line : {"第三分公司(130000)", "==>利润表(T", "1条错误:", "->1. 利润总额不能为负数"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
}

// A long report: the document takes its first lines at once and the rest in
// steps of the event loop, ending as the report written whole; a report shown
// meanwhile drops what the one before still had waiting; export and print
// finish the report first.
TEST(AuditResultDialog, ALongReportFillsInStepsAsIfWrittenWhole)
{
    std::list<CUnitAuditResult*> units;
    for (int u = 0; u < 6; ++u) {
        auto* unit = new CUnitAuditResult;
        unit->m_strUnitCode = "9" + std::to_string(u);
        unit->m_strUnitName = "单位" + std::to_string(u);
        unit->m_results.push_back(new CAuditResult(
            "", {new CAuditResult::AuditInfo("甲"), new CAuditResult::AuditInfo("乙")}, {new CAuditResult::AuditInfo("丙")}));
        units.push_back(unit);
    }
    // Each line with the colour and weight of its first run.
    const auto drawn = [](const QTextEdit& view) {
        Lines lines;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
            if (block.begin() != block.end()) {
                const QTextCharFormat format = block.begin().fragment().charFormat();
                lines.push_back(block.text().toStdString() + "|" + format.foreground().color().name().toStdString() +
                                "|" + std::to_string(format.fontWeight()));
            }
        return lines;
    };
    Quarne::CAuditResultTextView whole;
    whole.SetAllUnits(true);
    whole.ShowUnits(units);
    ASSERT_EQ(ReportLines(whole).size(), 6u * 7u);

    Quarne::CAuditResultTextView stepped;
    stepped.SetAllUnits(true);
    stepped.SetFillSteps(3, 5);
    stepped.ShowUnits(units);
    EXPECT_EQ(ReportLines(stepped), (Lines{"单位0(90)", " ==>表间审核公式", "  2条错误:"}));
    for (int step = 0; step < 20; ++step)
        QCoreApplication::processEvents();
    EXPECT_EQ(drawn(stepped), drawn(whole));

    // A single unit shown while the long report fills: nothing else follows.
    stepped.ShowUnits(units);
    stepped.SetAllUnits(false);
    stepped.ShowUnits(units);
    for (int step = 0; step < 20; ++step)
        QCoreApplication::processEvents();
    EXPECT_EQ(ReportLines(stepped).size(), 7u);

    stepped.SetAllUnits(true);
    stepped.ShowUnits(units);
    stepped.FinishReport();
    EXPECT_EQ(RtfTest::Read(Report::AuditReportRtf(*stepped.document())).Lines(),
              RtfTest::Read(Report::AuditReportRtf(*whole.document())).Lines());
    for (CUnitAuditResult* unit : units)
        delete unit;
}
