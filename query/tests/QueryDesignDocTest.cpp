// The design document's template, group and table commands over a task
// folder of the demo's shape, run by ID through a router; dialogs driven by
// their control names; messages recorded.

#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "query/DirectoryTreeBuilder.h"
#include "query/QueryParam.h"
#include "query/TaskLoading.h"
#include "query/design/QueryTemplateEntry.h"
#include "query/tests/DesignDocSupport.h"
#include "query/tests/QueryDialogTestSupport.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace fs = std::filesystem;
using namespace QueryTest;

namespace {

// The design of a table as one comparable text: lines with their bits, and
// every cell's text.
std::string Design(const CTable& t)
{
    // A table of 2 rows and 3 columns gives 2x3; then two r parts, three c parts and six bracketed
    // texts, row by row. Cell formats are left out, so equal texts say nothing about widths or
    // alignment.
    std::string s = Format("%dx%d;", t.GetInnerRowCount(), t.GetColumnCount());
    for (int r = 0; r < t.GetInnerRowCount(); ++r)
        s += Format("r%x;", t.GetRowArray().GetAt(r).GetAttributes());
    for (int c = 0; c < t.GetColumnCount(); ++c)
        s += Format("c%x;", t.GetColArray().GetAt(c).GetAttributes());
    for (int r = 0; r < t.GetInnerRowCount(); ++r)
        for (int c = 0; c < t.GetColumnCount(); ++c)
            s += "[" + t.GetCellPtr(r, c)->GetText() + "]";
    return s;
}

// One reference by field name and one by row and column. Behind the label column they fill columns
// 1 and 2 of a kind 2 template, the cells that the save test edits.
const std::vector<std::string> kIndicators = {"FM[DWMC]", "T01[4,2]"};

}  // namespace

TEST_F(DesignDocTest, OpeningDrawsInDesignModeAndRefusesATemplateWithoutBaseTables)
{
    // The earlier document goes first, so that drawBefore is the mode without an open one.
    doc.reset();
    const int drawBefore = CCell::m_nDrawMode;
    doc = std::make_unique<ScriptedDesignDoc>();
    Open();
    EXPECT_EQ(CCell::m_nDrawMode, 2);
    // Opening publishes the tables and the template tree in globals; the checks after the later
    // doc.reset() make sure that closing clears them again.
    EXPECT_EQ(g_pQueryParam->GetTables(), doc->GetTaskLoading()->GetTables());
    EXPECT_EQ(Query::GetTemplateTree(), doc->GetTemplateTree());
    EXPECT_TRUE(fs::is_directory(Root()));
    {
        RecordingMessageSink sink;
        g_pQueryParam->SetTables({});
        // Run returns true although the command refuses: it tells that the command was handled,
        // and the message carries the refusal.
        EXPECT_TRUE(Run(40493));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"基本表不能为空"});
    }
    doc.reset();
    EXPECT_EQ(CCell::m_nDrawMode, drawBefore);
    EXPECT_EQ(Query::GetTemplateTree(), nullptr);
    EXPECT_EQ(g_pQueryParam->GetDictFactory(), nullptr);
    EXPECT_TRUE(g_pQueryParam->GetTables().empty());
    auto missing = std::make_unique<ScriptedDesignDoc>();
    EXPECT_FALSE(missing->OnOpenDocument((folder.Folder() + "/none.kvt").c_str(), "DB"));
}

TEST_F(DesignDocTest, ATemplateIsReadOnceAndShowsItsSerialCount)
{
    WriteDesignTemplate(folder, "财务分析/利润清单.template", 2, kIndicators);
    Open();
    Select("利润清单");
    ASSERT_EQ(doc->GetTableCount(), 1);
    CTable* shown = doc->GetTable();
    EXPECT_EQ(shown->GetTableID(), "Q1");
    EXPECT_TRUE(shown->IsDesignMode());
    EXPECT_EQ(doc->GetSerialCount(), 1);
    EXPECT_EQ(doc->GetTotalIndex(), -1);
    EXPECT_EQ(Combo(), "1");
    // The second selection uses what is in memory.
    fs::remove(Root() + "财务分析/利润清单.template");
    Select("财务分析");
    EXPECT_EQ(doc->GetTable(), shown) << "a group keeps the tables on display";
    Select("利润清单");
    // The same pointer as before, with the file gone from disk, shows that the tables weren't read
    // again.
    EXPECT_EQ(doc->GetTable(), shown);
    EXPECT_EQ(doc->GetSerialCount(), 1);
}

TEST_F(DesignDocTest, ADamagedTemplateIsCurrentWithoutTables)
{
    WriteDesignTemplate(folder, "好.template", 2, kIndicators);
    std::string book;
    {
        std::ifstream in(Root() + "好.template", std::ios::binary);
        book.assign(std::istreambuf_iterator<char>(in), {});
    }
    // One file is cut to half its length. The other keeps its length but has the byte a third of
    // the way in changed by XOR with a nonzero mask, which always alters it, and byte 10
    // overwritten with <.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"截断", book.substr(0, book.size() / 2)}, {"翻转", [&] { std::string b = book; b[b.size() / 3] ^= 0x5A; b[10] = '<'; return b; }()}}) {
        SCOPED_TRACE(name);
        std::ofstream(Root() + name + ".template", std::ios::binary) << bytes;
    }
    Open();
    // A readable template is shown first, so a count of 0 below proves that a failed read takes
    // the old tables off display.
    Select("好");
    ASSERT_EQ(doc->GetTableCount(), 1);
    for (const char* name : {"截断", "翻转"}) {
        RecordingMessageSink sink;
        Select(name);
        ASSERT_EQ(sink.Texts().size(), 1u) << name;
        EXPECT_EQ(sink.Texts().front().rfind("读取文件" + Root() + name + ".template失败!\n", 0), 0u)
            << sink.Texts().front();
        EXPECT_EQ(doc->GetTableCount(), 0);
        // The damaged template stays the current node but has no entry in memory, and command
        // 40494 is off for it.
        EXPECT_EQ(doc->GetEntry(Named(name)->code), nullptr);
        EXPECT_TRUE(doc->IsCurTemplate());
        EXPECT_FALSE(State(40494).enabled);
    }
}

TEST_F(DesignDocTest, NewTemplatesLandBesideTheCurrentNodeAndRefuseExistingNames)
{
    WriteDesignTemplate(folder, "财务分析/利润清单.template", 2, kIndicators);
    fs::create_directories(Root() + "纵向过录表");
    Open();
    // Both nodes lead to the same folder: a group takes the new template inside, a template gets
    // it as a neighbour.
    for (const char* current : {"财务分析", "利润清单"}) {
        SCOPED_TRACE(current);
        Select(current);
        const std::string name = std::string("新") + current;
        doc->scalarAnswers.push_back(kIndicators);
        RecordingMessageSink sink;
        // First an existing name: refused, and the dialog again.
        WhenQueryDialogModal([name](QDialog* d) {
            Type(d, "1003", "利润清单");
            Click(d, "1");
            // Armed from within the first callback, so it answers the second showing of dialog
            // 133, which follows the refused name.
            WhenQueryDialogModal([name](QDialog* again) {
                Type(again, "1003", name);
                Control<QRadioButton>(again, "1013")->setChecked(true);
                Click(again, "1");
            }, "133");
        }, "133");
        ASSERT_TRUE(Run(40493));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"该模板已存在，请重新输入"});
        EXPECT_TRUE(fs::is_regular_file(Root() + "财务分析/" + name + ".template"));
        ASSERT_NE(doc->GetCurNode(), nullptr);
        EXPECT_EQ(doc->GetCurNode()->name, name);
        EXPECT_EQ(doc->GetKind(), 2);
        EXPECT_EQ(doc->GetTableCount(), 1);
        EXPECT_EQ(doc->GetSerialCount(), 1);
    }
    // A node named for a kind presets it; a cancelled indicator dialog puts
    // the shown template's settings back.
    Select("利润清单");
    Select("纵向过录表");
    // A copy, because the cancelled attempt may change the live settings, and they are compared
    // with this state afterwards.
    const Properties before = *doc->GetConfig();
    // Set inside the dialog callback and checked after the command, so the test also fails if
    // dialog 133 doesn't appear.
    bool fixed = false;
    WhenQueryDialogModal([&fixed](QDialog* d) {
        fixed = Control<QRadioButton>(d, "1014")->isChecked() && !Control<QRadioButton>(d, "1012")->isEnabled() &&
                !Control<QRadioButton>(d, "1014")->isEnabled() && Control<QRadioButton>(d, "1015")->isEnabled();
        Type(d, "1003", "竖表");
        Click(d, "1");
    }, "133");
    doc->realScalarDialog = true;
    WhenQueryDialogModal([](QDialog* d) { d->reject(); }, "2002");
    ASSERT_TRUE(Run(40493));
    EXPECT_TRUE(fixed);
    EXPECT_FALSE(fs::exists(Root() + "纵向过录表/竖表.template"));
    EXPECT_EQ(doc->GetConfig()->GetString("QueryKind", ""), before.GetString("QueryKind", ""));
    EXPECT_EQ(doc->GetConfig()->GetCount(), before.GetCount());
}

TEST_F(DesignDocTest, DeletingTemplatesAndMakingGroups)
{
    WriteDesignTemplate(folder, "财务分析/甲.template", 2, kIndicators);
    WriteDesignTemplate(folder, "财务分析/乙.template", 2, kIndicators);
    WriteDesignTemplate(folder, "根.template", 2, kIndicators);
    fs::create_directories(Root() + "新建组1");
    Open();
    RecordingMessageSink sink;
    Select("乙");
    // The answer is queued before the command, which asks for confirmation; IDNO further down
    // leaves the file alone.
    sink.Answer(IDYES);
    ASSERT_TRUE(Run(40507));
    EXPECT_FALSE(fs::exists(Root() + "财务分析/乙.template"));
    EXPECT_EQ(doc->GetCurNode()->name, "甲") << "the first remaining child";
    // The neighbour becomes current, but its tables aren't put on display by that.
    EXPECT_EQ(doc->GetTableCount(), 0);
    sink.Answer(IDYES);
    ASSERT_TRUE(Run(40507));
    EXPECT_EQ(doc->GetCurNode()->name, "新建组1") << "none left: the first root node";
    sink.Answer(IDNO);
    Select("根");
    ASSERT_TRUE(Run(40507));
    EXPECT_TRUE(fs::exists(Root() + "根.template"));

    std::string offered;
    WhenQueryDialogModal([&offered](QDialog* d) {
        offered = Control<QLineEdit>(d, "1012")->text().toStdString();
        Click(d, "1");
    }, "135");
    ASSERT_TRUE(Run(32806));
    EXPECT_EQ(offered, "新建组2");
    EXPECT_TRUE(fs::is_directory(Root() + "新建组2"));
    EXPECT_EQ(doc->GetCurNode()->name, "新建组2");
    // Empties the record, so the comparison below sees only the refusal of the existing name.
    sink.Clear();
    WhenQueryDialogModal([](QDialog* d) { Type(d, "1012", "新建组1"); Click(d, "1"); }, "135");
    ASSERT_TRUE(Run(32806));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"该组已经存在"});
}

TEST_F(DesignDocTest, SavesGoToTheShownTemplateAndNeverToAGroupItWentWith)
{
    WriteDesignTemplate(folder, "财务分析/甲.template", 2, kIndicators);
    WriteDesignTemplate(folder, "乙.template", 2, kIndicators);
    Open();
    Select("甲");
    doc->GetTable()->GetCell(1, 1).SetText("改过");
    doc->SetModifiedFlag(true);
    Select("财务分析");  // leaving the template saves it
    EXPECT_FALSE(doc->IsModified());
    // The group is current now, but the tables of 甲 are still on display, so command 40481 has to
    // write to the file of 甲.
    doc->GetTable()->GetCell(1, 2).SetText("组里改");
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(Run(40481));
    {
        // A second document reads the files back, so the checks see what is on disk and not what
        // doc holds.
        ScriptedDesignDoc reader;
        ASSERT_TRUE(reader.Read((Root() + "财务分析/甲.template").c_str()));
        EXPECT_EQ(reader.GetTable(0)->GetCell(1, 1).GetText(), "改过");
        EXPECT_EQ(reader.GetTable(0)->GetCell(1, 2).GetText(), "组里改");
        // The tables from Read are left to the caller; each set is deleted here before the next
        // Read brings another.
        for (CTable* t : reader.GetTables())
            delete t;
        const std::string other = Root() + "乙.template";
        ASSERT_TRUE(reader.Read(other.c_str()));
        EXPECT_NE(reader.GetTable(0)->GetCell(1, 1).GetText(), "改过");
        for (CTable* t : reader.GetTables())
            delete t;
    }
    // The group goes with the shown template: nothing is written anywhere.
    RecordingMessageSink sink;
    sink.Answer(IDYES);
    ASSERT_TRUE(Run(32807));
    EXPECT_FALSE(fs::exists(Root() + "财务分析"));
    EXPECT_EQ(doc->GetTableCount(), 0);
    // The flag gives the save and the closing a reason to write; without a shown template neither
    // may bring the deleted folder back.
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(Run(40481));
    doc.reset();
    EXPECT_FALSE(fs::exists(Root() + "财务分析"));
}

TEST_F(DesignDocTest, TheTotalLineIsOneStepAndFollowsTheKind)
{
    WriteDesignTemplate(folder, "竖.template", 3, kIndicators);
    WriteDesignTemplate(folder, "分析.template", 1, kIndicators);
    WriteDesignTemplate(folder, "多维.template", 4, kIndicators);
    Open();
    Select("竖");
    CTable* table = doc->GetTable();
    ASSERT_EQ(doc->GetSerialCount(), 1);
    // With two serial columns the total goes right behind them, so its index equals the serial
    // count, 2.
    doc->SetSerialCount("2");
    ASSERT_EQ(doc->GetSerialCount(), 2);
    const std::string before = Design(*table);
    ASSERT_TRUE(State(32800).enabled);
    EXPECT_FALSE(*State(32800).checked);
    ASSERT_TRUE(Run(32800));
    EXPECT_EQ(doc->GetTotalIndex(), 2);
    EXPECT_EQ(table->GetCell(0, 2).GetText(), "合计");
    EXPECT_TRUE(table->GetColArray().GetAt(2).GetAttribute(ZmRC::RC_FLAG1));
    EXPECT_FALSE(table->GetColArray().GetAt(2).IsEmpty());
    EXPECT_TRUE(*State(32800).checked);
    const std::string with = Design(*table);
    // Adding the total inserts a column, flags it and writes its heading; comparing the whole
    // design makes sure that one Undo takes back all three.
    table->Undo();
    EXPECT_EQ(Design(*table), before) << "one undo takes the whole total back";
    table->Redo();
    EXPECT_EQ(Design(*table), with);
    ASSERT_TRUE(Run(32800));
    EXPECT_EQ(doc->GetTotalIndex(), -1);
    EXPECT_EQ(Design(*table), before);

    // Kind 1 offers neither the total line nor the serial count; kind 4 turns off 33905, which
    // kind 1 allows, and 33907.
    Select("分析");
    EXPECT_FALSE(State(32800).enabled);
    EXPECT_FALSE(State(32816).enabled);
    EXPECT_TRUE(State(33905).enabled);
    Select("多维");
    EXPECT_FALSE(State(33905).enabled);
    EXPECT_FALSE(State(33907).enabled);
}

TEST_F(DesignDocTest, TheSerialCountIsOneStepAndRefusesWhatIsNoCountFromZeroToAHundred)
{
    WriteDesignTemplate(folder, "横.template", 2, kIndicators);
    Open();
    Select("横");
    CTable* table = doc->GetTable();
    // A mark in the heading row, to tell where that row ends up when lines are inserted or
    // deleted.
    table->GetCell(0, 1).SetText("首行");
    ASSERT_TRUE(Run(32800));  // a total row below the heading
    ASSERT_EQ(doc->GetTotalIndex(), 1);
    const std::string one = Design(*table);

    auto* combo = bars.findChild<QComboBox*>(QStringLiteral("32816"));
    ASSERT_NE(combo, nullptr);
    combo->setEditText(QStringLiteral(" 3 "));
    ASSERT_TRUE(Run(32816));
    EXPECT_EQ(doc->GetSerialCount(), 3);
    // Three serial rows, the total row and the indicator row make 5. The two new rows went in
    // above the marked one, which moved from 0 to 2.
    EXPECT_EQ(table->GetInnerRowCount(), 5);
    EXPECT_EQ(doc->GetTotalIndex(), 3) << "the total row moved down with its heading";
    EXPECT_TRUE(table->GetRowArray().GetAt(3).GetAttribute(ZmRC::RC_FLAG1));
    EXPECT_EQ(table->GetCell(2, 1).GetText(), "首行");
    const std::string three = Design(*table);
    table->Undo();
    EXPECT_EQ(Design(*table), one) << "the insertion is one step";
    table->Redo();
    EXPECT_EQ(Design(*table), three);

    // Going from 3 to 1 deletes the two rows above the marked one, so it returns to row 0 and the
    // total to row 1.
    doc->SetSerialCount("1");
    EXPECT_EQ(table->GetInnerRowCount(), 3);
    EXPECT_EQ(doc->GetTotalIndex(), 1);
    EXPECT_EQ(table->GetCell(0, 1).GetText(), "首行");
    table->Undo();
    EXPECT_EQ(Design(*table), three) << "the deleted lines come back in their order";
    table->Redo();
    EXPECT_EQ(Design(*table), one);
    EXPECT_EQ(Run(32800), true);  // removes the total row, not a data row
    EXPECT_EQ(table->GetInnerRowCount(), 2);
    EXPECT_EQ(table->GetCell(1, 0).GetText(), "指标");

    const std::string now = Design(*table);
    // Below the range, above it, no digits, an exponent, more than a 32-bit int holds, and a
    // trailing letter: each leaves the design, the count and the box as they were.
    for (const char* typed : {"-3", "101", "abc", "1e3", "99999999999", "2x"}) {
        SCOPED_TRACE(typed);
        RecordingMessageSink sink;
        doc->SetSerialCount(typed);
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"请输入一个介于0到100之间的整数"});
        EXPECT_EQ(Design(*table), now);
        EXPECT_EQ(doc->GetSerialCount(), 1);
        EXPECT_EQ(Combo(), "1");
    }
    // Empty text counts as 0 and leaves just the indicator row.
    doc->SetSerialCount("");
    EXPECT_EQ(doc->GetSerialCount(), 0);
    EXPECT_EQ(table->GetInnerRowCount(), 1);
}

TEST_F(DesignDocTest, WizardTablesNeedTheirOwnIDAndDeletingTheLastSelectsTheNewLast)
{
    WriteDesignTemplate(folder, "横.template", 2, kIndicators);
    Open();
    Select("横");
    doc->scalarAnswers.push_back({"T01[4,2]"});
    RecordingMessageSink sink;
    std::string offered;
    WhenQueryDialogModal([&offered](QDialog* d) {
        offered = Control<QLineEdit>(d, "1005")->text().toStdString() + "/" +
                  Control<QLineEdit>(d, "1004")->text().toStdString();
        // The table on display has the ID Q1, so q1 is refused: IDs are compared without regard to
        // case.
        Type(d, "1005", "q1");
        Click(d, "1");
        WhenQueryDialogModal([](QDialog* again) {
            Type(again, "1005", "Q2");
            Click(again, "1");
        }, "228");
    }, "228");
    ASSERT_TRUE(Run(40478));
    EXPECT_EQ(offered, "queryID/新建查询");
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"表标识已存在,请重新输入"});
    ASSERT_EQ(doc->GetTableCount(), 2);
    EXPECT_EQ(doc->GetTable(1)->GetTableID(), "Q2");
    // The entry's list has to change together with the document's, both on adding and on deleting.
    EXPECT_EQ(doc->GetEntry(doc->GetCurNode()->code)->tables.size(), 2u);
    // Table 1 is the last one; deleting it while selected leaves index 1 without a table, so the
    // selection falls back to 0.
    ASSERT_TRUE(doc->SwitchTable(1));
    sink.Answer(IDYES);
    ASSERT_TRUE(Run(40489));
    EXPECT_EQ(doc->GetTableCount(), 1);
    EXPECT_EQ(doc->GetSelTable(), 0);
    EXPECT_EQ(doc->GetEntry(doc->GetCurNode()->code)->tables.size(), 1u);
}
