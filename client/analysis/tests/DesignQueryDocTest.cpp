// The query template document over the demo task: its book, save and open,
// new and deleted tables, table IDs, the condition command, the units, the
// wizard and the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <QLineEdit>
#include <QTreeWidgetItem>

#include "client/analysis/results/CreateQueryOption.h"
#include "client/analysis/results/PageSelectContent.h"
#include "client/analysis/results/QueryChildFrame.h"
#include "client/analysis/results/QueryResultDoc.h"
#include "client/analysis/results/QueryTableInfo.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "report/script/ScriptFhEngine.h"
#include "report/ui/FoldTreeCtrl.h"
#include "reportengine/ReportEngine.h"
#include "table/StyleManager.h"

namespace {

using AnalysisTest::RowTexts;
using Quarne::CDesignQueryDoc;
namespace fs = std::filesystem;

// The main frame as the document sees it: what it was sent, and the
// template tree of pane 236.
struct FakeHost : Quarne::CDesignQueryHost {
    // Commands and messages share one list as decimal text, so a test can check their order
    // against each other.
    std::vector<std::string> sent;
    std::function<void(CDesignQueryDoc*)> onRun;
    CFoldTreeCtrl tree;

    void SendCommand(unsigned id) override { sent.push_back(std::to_string(id)); }
    // wParam carries the address of the design document as an integer, and the cast gives it back
    // to onRun. Without onRun the message is merely recorded.
    long SendToActiveChild(unsigned message, unsigned long wParam, long /*lParam*/) override
    {
        sent.push_back(std::to_string(message));
        if (onRun)
            onRun(reinterpret_cast<CDesignQueryDoc*>(wParam));
        return 0;
    }
    CFoldTreeCtrl* GetFolderTree() override { return &tree; }
};

// The document with its dialogs answered by the test.
struct TestDesignDoc : CDesignQueryDoc {
    using CDesignQueryDoc::CDesignQueryDoc;
    // An unset function means Cancel, so a dialog that a test did not prepare changes nothing and
    // cannot block the run.
    std::function<int(Quarne::CCreateQueryOption&)> createTable;
    std::function<int(Quarne::CQueryTableInfo&)> tableInfo;
    std::function<int(Quarne::CPageSelectContent&)> selectContent;
    std::function<int(std::string&)> generator;

protected:
    int RunCreateQueryOption(Quarne::CCreateQueryOption& dialog) override
    {
        return createTable ? createTable(dialog) : IDCANCEL;
    }
    int RunTableInfo(Quarne::CQueryTableInfo& dialog) override { return tableInfo ? tableInfo(dialog) : IDCANCEL; }
    int RunSelectContent(Quarne::CPageSelectContent& page) override
    {
        return selectContent ? selectContent(page) : IDCANCEL;
    }
    int RunFormulaGenerator(std::string& formula) override { return generator ? generator(formula) : IDCANCEL; }
};

// Sets the document on the demo task with a host, a message sink and a file dialog that record
// what reaches them. Tests queue answers first, then call a command, then compare the records and
// the state of the document.
struct DesignFixture : ::testing::Test {
    AnalysisTest::DemoTask demo;
    FakeHost host;
    RecordingMessageSink sink;
    RecordingFileDialog files;
    // Declared last, so it is destroyed first, while the task and the host it points to still
    // exist.
    TestDesignDoc doc{&demo.doc};

    DesignFixture() { doc.SetHost(&host); }

    // Ends with a slash, so a file name can be appended directly.
    std::string Folder() const { return demo.Folder() + "/查询/模板/"; }
    // A new table through the dialog, as the user confirms it.
    CTable* AddTable(const char* id, const char* name, int rows = 10, int cols = 10)
    {
        // Captures by value because the function stays in doc.createTable after AddTable has
        // returned. A later NewQueryTable would get the same ID again unless the test replaces it.
        doc.createTable = [=](Quarne::CCreateQueryOption& dialog) {
            dialog.m_strTableID = id;
            dialog.m_strTableName = name;
            dialog.m_nRows = rows;
            dialog.m_nCols = cols;
            return IDOK;
        };
        doc.NewQueryTable();
        // A new table becomes the current one, so the script setters called next apply to it.
        return doc.GetCurrentTable();
    }
    static std::string Text(const std::string& path)
    {
        std::string bytes;
        EXPECT_TRUE(AtomicFile::ReadBytes(path, bytes)) << path;
        // The file is GBK; converted, it can be searched with the UTF-8 literals of this source.
        return Text::GbkToUtf8(bytes);
    }
    // The start tags of an element, in file order.
    static std::vector<std::string> Tags(const std::string& text, const std::string& element)
    {
        std::vector<std::string> tags;
        // The blank after the name keeps a search for Script from matching Scripts. It also means
        // that an element without attributes is not found.
        for (std::size_t at = text.find("<" + element + " "); at != std::string::npos;
             at = text.find("<" + element + " ", at + 1))
            tags.push_back(text.substr(at, text.find('>', at) - at + 1));
        return tags;
    }
};

// Writes a book with scripts at both levels, a calculation order and two chosen units, checks the
// text of the file, then reads it into a second document and compares.
TEST_F(DesignFixture, TheBookCarriesTheScriptsTheUnitsAndReadsBackToAllUnits)
{
    EXPECT_EQ(doc.GetQueryUnits(), (std::vector<std::string>{"100009", "110000", "120000", "130000"}));
    AddTable("Q1", "表一", 2, 2);
    doc.SetTableCalcFormula("a = 1;");
    doc.SetTableCondition("b > 2");
    // The lower-case ID comes back as "Q2" in the script tags, because the scripts are kept under
    // upper-case keys.
    AddTable("q2", "表二", 2, 2);
    EXPECT_EQ(doc.GetTableCondition(), "") << "a get makes the entry";
    doc.SetCommonQueryScript("var x = 1;");
    doc.SetCommonCalcScript("calc();");
    doc.GetScript()->setAuditScript("", "audit();");
    doc.GetScript()->setCalcSequence({"Q1", "calc"});
    // GetQueryUnits returns a reference, so the assignment changes the document's own choice.
    doc.GetQueryUnits() = {"110000", "120000"};
    const std::string path = Folder() + "book.template";
    ASSERT_EQ(doc.WriteBookFile(path), 1);
    EXPECT_FALSE(doc.IsModified());
    const std::string text = Text(path);
    EXPECT_EQ(Tags(text, "Scripts"), (std::vector<std::string>{"<Scripts CalcSequence=\"Q1,calc\">"}));
    // Q2 has an entry of Type 1 though no condition was set for it: asking for the condition above
    // made one. No formula was asked for, so there is no Type 0 entry.
    EXPECT_EQ(Tags(text, "Script"),
              (std::vector<std::string>{"<Script Language=\"0\" TableID=\"\" Type=\"4\">",
                                        "<Script Language=\"0\" TableID=\"\" Type=\"2\">",
                                        "<Script Language=\"0\" TableID=\"\" Type=\"3\">",
                                        "<Script Language=\"0\" TableID=\"Q1\" Type=\"0\">",
                                        "<Script Language=\"0\" TableID=\"Q1\" Type=\"1\">",
                                        "<Script Language=\"0\" TableID=\"Q2\" Type=\"1\">"}));
    EXPECT_NE(text.find("<Key>QueryUnit</Key>\r\n   <Value>110000,120000</Value>"), std::string::npos) << text;

    // A read: the design as written, every unit again, this document's flag
    // cleared and the task's left alone.
    TestDesignDoc reread(&demo.doc);
    // Both documents are flagged, so that clearing the wrong flag, or both, would show.
    demo.doc.SetModifiedFlag(true);
    reread.SetModifiedFlag(true);
    ASSERT_EQ(reread.ReadBookFile(path), 1);
    EXPECT_FALSE(reread.IsModified());
    EXPECT_TRUE(demo.doc.IsModified());
    // The file holds 110000 and 120000, yet the read gives all four units: the saved choice is
    // written but not taken over.
    EXPECT_EQ(reread.GetQueryUnits(), (std::vector<std::string>{"100009", "110000", "120000", "130000"}));
    ASSERT_EQ(reread.GetTableCount(), 2);
    EXPECT_EQ(reread.GetCurrentIndex(), 0);
    EXPECT_TRUE(reread.GetTable(0)->IsDesignMode());
    EXPECT_EQ(reread.GetTableCalcFormula(), "a = 1;");
    EXPECT_EQ(reread.GetTableCondition(), "b > 2");
    EXPECT_EQ(reread.GetCommonQueryScript(), "var x = 1;");
    EXPECT_EQ(reread.GetCommonCalcScript(), "calc();");
    EXPECT_EQ(reread.GetScript()->getAuditScript(""), "audit();");
    EXPECT_EQ(reread.GetFilePath(), path);
    // The same path again reads nothing.
    reread.SelectTable(1);
    EXPECT_EQ(reread.ReadBookFile(path), 1);
    // The table chosen just before is still current. A real second read would have gone back to
    // table 0, as the first one did.
    EXPECT_EQ(reread.GetCurrentIndex(), 1);
}

// A failed read must not touch the document: the table stays, the path is not taken over, and the
// reason is in GetLastError.
TEST_F(DesignFixture, ABookThatDoesNotReadLeavesTheDesign)
{
    AddTable("Q1", "表一", 2, 2);
    const std::string path = Folder() + "bad.template";
    ASSERT_TRUE(AtomicFile::SaveBytes(path, "<ZelkorBook><Table"));
    EXPECT_EQ(doc.ReadBookFile(path), 0);
    EXPECT_FALSE(doc.GetLastError().empty());
    ASSERT_EQ(doc.GetTableCount(), 1);
    EXPECT_TRUE(doc.GetFilePath().empty());
    // An empty book reads with no table current.
    TestDesignDoc empty(&demo.doc);
    ASSERT_EQ(empty.WriteBookFile(Folder() + "empty.template"), 1);
    TestDesignDoc reread(&demo.doc);
    ASSERT_EQ(reread.ReadBookFile(Folder() + "empty.template"), 1);
    // Without tables the index is -1, and asking for the condition gives an empty text.
    EXPECT_EQ(reread.GetCurrentIndex(), -1);
    EXPECT_EQ(reread.GetTableCondition(), "");
}

// Takes the table's name off its formula in the saved file. The formula then turns up as the
// common calculation script, and the next save writes it out again, so it is not lost.
TEST_F(DesignFixture, AScriptNamingNoTableIsKept)
{
    AddTable("Q1", "表一", 2, 2);
    doc.SetTableCalcFormula("keep();");
    const std::string path = Folder() + "orphan.template";
    ASSERT_EQ(doc.WriteBookFile(path), 1);
    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(path, bytes));
    const std::string named = "TableID=\"Q1\" Type=\"0\"";
    ASSERT_NE(bytes.find(named), std::string::npos);
    // The replaced part is plain ASCII, so it can be exchanged in the raw GBK bytes.
    bytes.replace(bytes.find(named), named.size(), "TableID=\"\" Type=\"0\"");
    ASSERT_TRUE(AtomicFile::SaveBytes(path, bytes));
    TestDesignDoc reread(&demo.doc);
    ASSERT_EQ(reread.ReadBookFile(path), 1);
    EXPECT_EQ(reread.GetCommonCalcScript(), "keep();");
    ASSERT_EQ(reread.WriteBookFile(path), 1);
    EXPECT_NE(Text(path).find("keep();"), std::string::npos);
}

// Goes through one save after another: cancelled, failed, written into the template folder, into a
// sub-folder, and repeated. The flag and the path change with a written file and not before.
TEST_F(DesignFixture, SaveClearsTheFlagOnlyWhenTheFileWasWritten)
{
    AddTable("Q1", "表一", 2, 2);
    ASSERT_TRUE(doc.IsModified());
    // Save As cancelled: nothing written, still modified.
    EXPECT_FALSE(doc.OnSave());
    // No answer is queued, so the dialog is recorded and then counts as cancelled.
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_FALSE(files.Requests()[0].open);
    EXPECT_EQ(files.Requests()[0].initialDir, Folder());
    EXPECT_EQ(files.Requests()[0].filter, "查询模板 Files (*.template)|*.template|");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(sink.Texts().empty());

    // A folder in the way: the message, the folder stays, still modified.
    const std::string blocked = Folder() + "blocked.template";
    // A folder with content at the chosen path cannot give way to the file, so the write fails
    // after the dialog was confirmed.
    fs::create_directories(blocked + "/inner");
    files.Answer(blocked);
    EXPECT_FALSE(doc.OnSave());
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"保存文件" + blocked + "失败!"}));
    EXPECT_TRUE(fs::is_directory(blocked + "/inner"));
    EXPECT_TRUE(doc.IsModified());
    // The path that failed is not kept, so the next save asks for a name again.
    EXPECT_TRUE(doc.GetFilePath().empty());

    // Into the template folder: the file enters the tree's root once.
    const std::string path = Folder() + "资产.template";
    files.Answer(path);
    EXPECT_TRUE(doc.OnSave());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetFilePath(), path);
    files.Answer(path);
    // The second save to the same path must find the entry that is already in the tree; the loop
    // below counts the items with that name.
    EXPECT_TRUE(doc.SaveTemplateAs());
    int found = 0;
    for (int i = 0; i < host.tree.topLevelItemCount(); ++i)
        found += host.tree.topLevelItem(i)->text(0).toStdString() == "资产";
    EXPECT_EQ(found, 1);
    EXPECT_EQ(CFoldTreeCtrl::GetFilePath(host.tree.currentItem()), path);
    // Into a sub-folder: not in the tree.
    fs::create_directories(Folder() + "sub");
    files.Answer(Folder() + "sub/别处.template");
    EXPECT_TRUE(doc.SaveTemplateAs());
    // The file in the sub-folder was written but added no item at the top of the tree.
    EXPECT_EQ(host.tree.topLevelItemCount(), 1);
    // A later save writes to the path it has.
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.OnSave());
    // The five are the cancelled save, the blocked one, two for the same file and one for the
    // sub-folder. The last OnSave already had a path and asked nothing.
    EXPECT_EQ(files.Requests().size(), 5u);
}

// Open and New both save a modified document first and go on just when that save was written, so a
// cancelled dialog cannot cost the user the design.
TEST_F(DesignFixture, OpenAndNewGoOnOnlyAfterAWrittenSave)
{
    AddTable("Q1", "表一", 2, 2);
    doc.SetTableCondition("x > 1");
    doc.GetQueryUnits() = {"120000"};
    // The save before is cancelled: no open dialog follows.
    doc.OnOpen();
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_FALSE(files.Requests()[0].open);
    // The second request is again the save of the old design. It is cancelled too, and the table
    // is still there.
    doc.OnNewTemplate();
    EXPECT_EQ(files.Requests().size(), 2u);
    EXPECT_EQ(doc.GetTableCount(), 1);

    const std::string first = Folder() + "一.template";
    files.Answer(first);
    ASSERT_TRUE(doc.OnSave());
    // New template: the tables go, the scripts and units stay, Save As.
    files.Answer(Folder() + "二.template");
    // The document was saved a moment ago, so the single queued answer goes to the Save As of the
    // new template.
    doc.OnNewTemplate();
    EXPECT_EQ(doc.GetTables().size(), 0u);
    EXPECT_EQ(doc.GetFilePath(), Folder() + "二.template");
    // Table Q1 is gone, but its condition stays under its ID, because a new template takes the
    // scripts over.
    EXPECT_EQ(doc.GetScript()->getAuditScript("Q1"), "x > 1");
    EXPECT_EQ(doc.GetQueryUnits(), (std::vector<std::string>{"120000"}));
    // Open reads the chosen book.
    files.Answer(first);
    doc.OnOpen();
    EXPECT_EQ(files.Requests().back().open, true);
    ASSERT_EQ(doc.GetTableCount(), 1);
    EXPECT_EQ(doc.GetFilePath(), first);
}

TEST_F(DesignFixture, NewTablesTakeTheNextFreeNumberAndTheDialogChecksItsFields)
{
    // The two IDs differ in letter case, and both count as taken, so the next proposal is number
    // 3.
    AddTable("table1", "a");
    AddTable("TABLE2", "b");
    std::string proposedId, proposedName;
    doc.createTable = [&](Quarne::CCreateQueryOption& dialog) {
        proposedId = dialog.m_strTableID;
        proposedName = dialog.m_strTableName;
        EXPECT_EQ(dialog.m_nRows, 10);
        return IDOK;
    };
    doc.SetModifiedFlag(false);
    doc.NewQueryTable();
    EXPECT_EQ(proposedId, "Table3");
    EXPECT_EQ(proposedName, "表3");
    CTable* table = doc.GetCurrentTable();
    ASSERT_EQ(doc.GetCurrentIndex(), 2);
    EXPECT_EQ(table->GetTableID(), "Table3");
    // The dialog's 10 rows make a table of 12, so the size entered by the user is not the table's
    // full row count.
    EXPECT_EQ(table->GetRowCount(), 12);
    EXPECT_EQ(table->GetColumnCount(), 11);
    EXPECT_TRUE(table->IsDesignMode());
    // The tables of one book share a style manager.
    EXPECT_EQ(table->GetStyleManager(), doc.GetTable(0)->GetStyleManager());
    EXPECT_TRUE(doc.IsModified());
    // A cancelled dialog still marks the document.
    doc.SetModifiedFlag(false);
    doc.createTable = nullptr;
    doc.NewQueryTable();
    EXPECT_EQ(doc.GetTables().size(), 3u);
    EXPECT_TRUE(doc.IsModified());

    // A null message marks the row that has to be accepted.
    const struct {
        const char *rows, *id, *name, *message;
    } cases[] = {
        {"10", "", "n", "表ID不能为空，请填写!"},
        {"10", "Q", " ", "表名称不能为空，请填写!"},
        {"10", "Table3", "n", "有相同的表ID，请重新填写!"},
        {"10", "TABLE1", "n", "有相同的表ID，请重新填写!"},  // the scripts' key of "table1"
        {"0", "Q", "n", "请输入一个介于1到200之间的整数"},
        {"10", " Q9 ", "n", nullptr},
    };
    for (const auto& c : cases) {
        Quarne::CCreateQueryOption dialog;
        // The document is what the dialog compares a new ID with, so it must be set before OnOK.
        dialog.SetDocument(&doc);
        // Comes before the fields are filled by the test, because it writes the dialog's own
        // values into the controls.
        dialog.UpdateControls();
        QDialog* window = dialog.GetSafeHwnd();
        window->findChild<QLineEdit*>("1521")->setText(c.rows);
        window->findChild<QLineEdit*>("1531")->setText(QString::fromUtf8(c.id));
        window->findChild<QLineEdit*>("1530")->setText(QString::fromUtf8(c.name));
        // Cleared per case, so that the check sees this case's message alone.
        sink.Clear();
        EXPECT_EQ(dialog.OnOK(), c.message == nullptr) << c.id;
        if (c.message != nullptr) {
            EXPECT_EQ(sink.Texts(), (std::vector<std::string>{c.message})) << c.id;
        } else {
            // The ID was entered as " Q9 "; the dialog trims it.
            EXPECT_EQ(dialog.m_strTableID, "Q9");
            EXPECT_TRUE(sink.Texts().empty());
        }
    }
}

// Answers No first, which must leave the table and the index alone, then Yes, which removes the
// table together with its formula and condition.
TEST_F(DesignFixture, DeleteAsksAndTakesTheTablesScriptsWithIt)
{
    AddTable("Q1", "表1", 2, 2);
    doc.SetTableCondition("a > 1");
    doc.SetTableCalcFormula("f();");
    sink.Answer(IDNO);
    doc.DeleteCurrentTable();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"你是否真的要删除\"表1\"表吗?"}));
    EXPECT_EQ(doc.GetTables().size(), 1u);
    EXPECT_EQ(doc.GetCurrentIndex(), 0);
    sink.Answer(IDYES);
    doc.DeleteCurrentTable();
    EXPECT_TRUE(doc.GetTables().empty());
    EXPECT_EQ(doc.GetCurrentIndex(), -1);
    // Counted in the map itself, since an empty text from a getter could not tell a removed script
    // from an empty one.
    EXPECT_EQ(doc.GetScript()->getAuditScripts().count("Q1"), 0u);
    EXPECT_EQ(doc.GetScript()->getCalcScripts().count("Q1"), 0u);
    sink.Clear();
    // With no table left, both commands return without a question or a message.
    doc.DeleteCurrentTable();
    doc.EditTableInfo();
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(DesignFixture, ANewTableIDTakesTheFormulaAndTheConditionAlong)
{
    // Added first, so that Q1 is the current table when EditTableInfo runs and TABLE2 can serve as
    // the clash later.
    AddTable("TABLE2", "二", 2, 2);
    AddTable("Q1", "一", 2, 2);
    doc.SetTableCondition("a > 1");
    doc.SetTableCalcFormula("f();");
    doc.tableInfo = [](Quarne::CQueryTableInfo& dialog) {
        EXPECT_EQ(dialog.m_strTableID, "Q1");
        dialog.m_strTableID = "R1";
        dialog.m_strTableName = "新名";
        return IDOK;
    };
    doc.EditTableInfo();
    CTable* table = doc.GetCurrentTable();
    EXPECT_EQ(table->GetTableID(), "R1");
    EXPECT_EQ(table->GetTableName(), "新名");
    // Read through the current table, now R1, so the scripts must have moved to the new key. The
    // old key is gone as well.
    EXPECT_EQ(doc.GetTableCondition(), "a > 1");
    EXPECT_EQ(doc.GetTableCalcFormula(), "f();");
    EXPECT_EQ(doc.GetScript()->getAuditScripts().count("Q1"), 0u);
    // An ID that differs from another table's only in letter case is refused.
    doc.tableInfo = [](Quarne::CQueryTableInfo& dialog) {
        // Compared without regard to case, this is TABLE2, and the scripts of both tables would
        // share one key.
        dialog.m_strTableID = "table2";
        return IDOK;
    };
    doc.EditTableInfo();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"有相同的表ID，请重新填写!"}));
    // The refused dialog leaves the ID and the scripts from the first edit in place.
    EXPECT_EQ(table->GetTableID(), "R1");
    EXPECT_EQ(doc.GetTableCondition(), "a > 1");
}

// The formula is built while the task's tables show their bare design. The unit on screen, with an
// edit that is not saved, must be dealt with before and be back afterwards.
TEST_F(DesignFixture, TheConditionCompilesTheFormulaInsideTheUnitDataGuard)
{
    AddTable("Q1", "一", 2, 2);
    demo.doc.SetCurrentUnitKey("110000");
    demo.doc.ClearAllTables();
    ASSERT_EQ(demo.doc.LoadUnitData(), 1);
    // With this option at 0 the command asks about the edit, which the two answers given to the
    // sink below decide.
    demo.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
    CTable* income = demo.doc.FindTable("T02");
    ASSERT_EQ(income->SetCellValue(1, 1, "777"), 1);
    // Marks the figure as an edit that is not saved, which is what brings up the question.
    income->SetTableDataModified(true);
    bool asked = false;
    doc.generator = [&](std::string& formula) {
        asked = true;
        EXPECT_TRUE(income->IsDesignMode());
        EXPECT_EQ(income->GetCellValue(1, 1), "") << "the bare design";
        formula = "T02[1,1] > 0";
        return IDOK;
    };
    // Cancelling the question about the edit refuses the command.
    sink.Answer(IDCANCEL);
    doc.SetModifiedFlag(false);
    doc.OnSetCondition();
    EXPECT_FALSE(asked);
    // Refused before anything was unloaded, so the edited figure is still in the table.
    EXPECT_EQ(income->GetCellValue(1, 1), "777");
    EXPECT_FALSE(doc.IsModified());
    // Saving the edit lets it run; 110000 is back with the saved figure.
    sink.Clear();
    sink.Answer(IDYES);
    doc.OnSetCondition();
    EXPECT_TRUE(asked);
    const std::string condition = doc.GetTableCondition();
    // The stored condition is a script: it sets __bFlag to false, sets it to true inside the if,
    // and ends with __bFlag, whose value is the result.
    EXPECT_EQ(condition.rfind("__bFlag = false;\nif(", 0), 0u) << condition;
    const std::string tail = "{__bFlag = true;} \n__bFlag;\n";
    // Without this check, a text shorter than the tail would make the start position below wrap
    // round and substr throw.
    ASSERT_GE(condition.size(), tail.size());
    EXPECT_EQ(condition.substr(condition.size() - tail.size()), tail);
    EXPECT_TRUE(doc.IsModified());
    // Once the command is done the unit is loaded again and the design mode is off. The figure 777
    // comes back because Yes saved it first.
    EXPECT_EQ(demo.doc.GetCurrentUnitKey(), "110000");
    EXPECT_FALSE(income->IsDesignMode());
    EXPECT_EQ(AnalysisTest::ShownValue(income->GetCellValue(1, 1)), "777");
}

// The script around the formula uses braces itself, so a lone brace inside a quoted text must not
// be counted with them. The condition is evaluated for real, against three names on the cover
// table.
TEST_F(DesignFixture, AConditionOnATextWithABraceHoldsForTheUnitOfThatName)
{
    AddTable("Q1", "一", 2, 2);
    doc.generator = [](std::string& formula) {
        formula = "FM[DWMC] = \"{a\"";
        return IDOK;
    };
    doc.OnSetCondition();
    // The script goes through PredealScript before it is evaluated, so the brace has to survive
    // that step too.
    const std::string condition = CScriptEngine::PredealScript(doc.GetTableCondition());
    CTable* cover = demo.doc.GetCoverTable();
    int row = 0, col = 0;
    ASSERT_TRUE(cover->GetCellByFieldName("DWMC", row, col));
    // Just the exact text holds: "{a" gives true, while "{a}" and an ordinary name give false.
    for (const auto& [name, holds] : {std::pair{"{a", "true"}, {"{a}", "false"}, {"演示集团", "false"}}) {
        (void)cover->SetCellValue(row, col, name);
        // The script reads the name from this cell, so the results mean nothing unless the cell
        // took it.
        ASSERT_EQ(cover->GetCellValue(row, col), name);
        std::string value;
        EXPECT_EQ(demo.doc.GetScriptEngine()->Eval("", condition.c_str(), value), 1) << condition;
        EXPECT_EQ(value, holds) << name << "\n" << condition;
    }
}

TEST_F(DesignFixture, UnitsAreChosenInKeyOrder)
{
    std::set<std::string> preselected;
    CDlgUnitSel::s_pRunner = [](CDlgUnitSel& dialog) {
        EXPECT_NE(dialog.m_pUnitTreeBuilder, nullptr);
        dialog.m_setSelUnits = {"130000", "110000"};
        return IDOK;
    };
    doc.SetModifiedFlag(false);
    doc.OnSelectUnits();
    // The runner is static and would otherwise answer the unit dialogs of later tests.
    CDlgUnitSel::s_pRunner = nullptr;
    // The runner names 130000 first; the document holds 110000 first.
    EXPECT_EQ(doc.GetQueryUnits(), (std::vector<std::string>{"110000", "130000"}));
    EXPECT_TRUE(doc.IsModified());
}

// Picks a number and a text as indicators, with a total row. The table gets a heading, a total and
// a data row, and a column for the unit beside the two indicators.
TEST_F(DesignFixture, TheWizardListsTheIndicatorsOverTheUnits)
{
    doc.selectContent = [](Quarne::CPageSelectContent& page) {
        page.m_bSumRow = true;
        page.m_bListFloatRows = false;
        // The first argument picks the task table, 2 for T02 here and 0 for FM below; the result
        // is negative when the cell is not accepted.
        EXPECT_GE(page.GetTargets().AddCell(2, 1, 1), 0);  // T02 营业收入
        EXPECT_GE(page.GetTargets().AddCell(0, 1, 2), 0);  // FM 单位名称
        return IDOK;
    };
    doc.NewQueryTableByWizard();
    CTable* table = doc.GetCurrentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTableID(), "TABLE1");
    EXPECT_EQ(table->GetTableName(), "表1");
    ASSERT_EQ(table->GetRowCount(), 3);
    ASSERT_EQ(table->GetColumnCount(), 3);
    EXPECT_EQ(table->GetCell(0, 0).GetText(), "单位标识");
    EXPECT_EQ(table->GetCell(1, 0).GetText(), "总计");
    EXPECT_FALSE(table->GetCell(1, 0).GetAttribute(2));
    EXPECT_EQ(table->GetCell(2, 0).GetText(), "FM.UNITID");
    EXPECT_EQ(ReportEngine::GetCellFill(&table->GetCell(2, 0)), 2);
    EXPECT_EQ(table->GetCell(1, 1).GetText(), "T02.B2") << "numeric: total row too";
    EXPECT_EQ(table->GetCell(2, 1).GetText(), "T02.B2");
    EXPECT_EQ(table->GetCell(1, 2).GetText(), "") << "text: data row only";
    EXPECT_EQ(table->GetCell(2, 2).GetText(), "FM.DWMC");
    EXPECT_TRUE(table->GetCell(2, 1).IsNumeric());
    EXPECT_TRUE(table->GetCell(2, 2).IsText());
    EXPECT_TRUE(table->IsDesignMode());
    EXPECT_TRUE(doc.IsModified());
    // No float table was chosen, so the property is not even created.
    EXPECT_FALSE(doc.GetProperties()->Contains("report.floattables"));
    // The drag of the task tables is back.
    EXPECT_TRUE(demo.doc.FindTable("T02")->GetDrag());
}

// An indicator from a float table is addressed through its region. The wizard also adds a
// condition on that region and enters the table in the list of float tables.
TEST_F(DesignFixture, AFloatIndicatorNamesItsRegionAndTheFloatTables)
{
    // The list already names T03, with a stray blank, beside another table. The wizard has to trim
    // it, keep T03 single and sort the rest: the result is "T03,zz".
    doc.GetProperties()->SetString("report.floattables", "zz , T03");
    doc.selectContent = [](Quarne::CPageSelectContent& page) {
        page.m_bSumRow = false;
        page.m_bListFloatRows = true;
        EXPECT_GE(page.GetTargets().AddCell(3, 1, 1), 0);  // T03 性别, a code
        return IDOK;
    };
    doc.NewQueryTableByWizard();
    CTable* table = doc.GetCurrentTable();
    ASSERT_NE(table, nullptr);
    // No total row was asked for, so there is just the heading and the data row.
    ASSERT_EQ(table->GetRowCount(), 2);
    // The region is computed from row 2 of T03, so the expected texts follow the table's layout
    // instead of a fixed number.
    const int region = demo.doc.FindTable("T03")->PhyRowToLogicRow(2);
    EXPECT_EQ(table->GetCell(1, 1).GetText(), "T03.getfloatrow(" + std::to_string(region) + ").XB");
    EXPECT_EQ(doc.GetScript()->getAuditScript("TABLE1"), "!T03.getfloatrow(" + std::to_string(region) + ").islkx");
    EXPECT_EQ(doc.GetProperties()->GetString("report.floattables", ""), "T03,zz");
    EXPECT_EQ(ReportEngine::GetCellFill(&table->GetCell(1, 1)), 2) << "a listed code";
    EXPECT_EQ(ReportEngine::GetCellMerge(&table->GetCell(1, 1)), 0);
    // A list of blanks and commas is left as it is.
    TestDesignDoc other(&demo.doc);
    other.GetProperties()->SetString("report.floattables", ",, ,");
    other.selectContent = [](Quarne::CPageSelectContent& page) {
        // T02 adds no float table to the list, and the odd text must not be tidied up on the way.
        EXPECT_GE(page.GetTargets().AddCell(2, 1, 1), 0);
        return IDOK;
    };
    other.NewQueryTableByWizard();
    EXPECT_EQ(other.GetProperties()->GetString("report.floattables", ""), ",, ,");
}

// A run saves the design, sends it to the query window and reads it back from its file. A plain
// read would select all units, so the chosen ones have to be put back afterwards.
TEST_F(DesignFixture, TheRunSendsTheSavedDesignAndReadsItBackWithTheChosenUnits)
{
    ASSERT_EQ(doc.ReadBookFile(demo.Template("各单位资产合计")), 1);
    doc.GetQueryUnits() = {"120000"};
    doc.SetModifiedFlag(true);
    Quarne::CQueryChildFrame frame(&demo.doc);
    // Passes the message on to a query frame, as the active child window would receive it, so a
    // result is really computed.
    host.onRun = [&](CDesignQueryDoc* design) {
        EXPECT_EQ(design, &doc);
        (void)frame.OnMessage(Quarne::CQueryChildFrame::kRunQueryMessage, reinterpret_cast<unsigned long>(design), 0);
    };
    // Kept for the comparison of addresses alone; the read replaces the tables, so it must not be
    // used afterwards.
    CTable* before = doc.GetCurrentTable();
    doc.OnRunQuery();
    // The command goes out before the message that carries the design.
    EXPECT_EQ(host.sent, (std::vector<std::string>{"40441", "1035"}));
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(frame.GetDocument()->GetTableCount(), 1);
    // One unit was chosen, so the result has a single data row.
    EXPECT_EQ(RowTexts(*frame.GetDocument()->GetTable(0), 1), (std::vector<std::string>{"120000|第二分公司|110"}));
    // Read back: fresh tables, the same path, the units still chosen.
    EXPECT_NE(doc.GetCurrentTable(), before);
    EXPECT_EQ(doc.GetFilePath(), demo.Template("各单位资产合计"));
    EXPECT_EQ(doc.GetQueryUnits(), (std::vector<std::string>{"120000"}));
}

// Tries both ways a save can fall through, a cancelled dialog and a blocked path. The host must
// receive nothing in either case, since the query would run on a file that does not hold the
// design.
TEST_F(DesignFixture, NothingRunsAfterASaveThatDidNotWrite)
{
    AddTable("Q1", "一", 2, 2);
    doc.OnRunQuery();  // Save As cancelled
    EXPECT_TRUE(host.sent.empty());
    const std::string blocked = Folder() + "blocked.template";
    fs::create_directories(blocked + "/inner");
    files.Answer(blocked);
    doc.OnRunQuery();
    EXPECT_TRUE(host.sent.empty());
    // The cancelled run before left no message; this one comes from the blocked path.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"保存文件" + blocked + "失败!"}));
    EXPECT_EQ(doc.GetTableCount(), 1);
}

}  // namespace
