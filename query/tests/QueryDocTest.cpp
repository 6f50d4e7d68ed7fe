/*
 * Checks how query documents hold their tables, tell their views, and survive saving, reading and
 * failing files. A plain CQueryDoc borrows its tables, so the tests keep them alive and free what
 * a read creates, while a CQueryResultDoc is handed its tables for good. Failures are judged by
 * what stays: the tables, the selection, the settings and the modified flag. The static display
 * modes of CCell and the task path in g_pQueryParam are shared state, so tests that change them
 * put them back.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testsupport/TestSupport.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "query/QueryDoc.h"
#include "query/QueryParam.h"
#include "query/QueryResultDoc.h"
#include "query/tests/QueryTestTables.h"
#include "table/Cell.h"

namespace {

// Keeps the hints in order of arrival, so a test can check the sequence as well as the fact that a
// view was told. A view must be removed before it dies if the document lives longer.
struct HintRecorder : Query::IQueryView {
    void OnUpdate(int hint) override { hints.push_back(hint); }
    std::vector<int> hints;
};

// Tables that a test hands to a document which does not own them.
struct LooseTables {
    // The tables exist already when this body runs, since the member initialisers come first. One
    // text has a line break, which a saved book must keep.
    LooseTables()
    {
        a->GetCell(0, 0).SetText("甲");
        b->GetCell(1, 1).SetText("line one\nline two");
        list = {a.get(), b.get()};
    }
    std::unique_ptr<CTable> a = QueryTest::MakeTable("Q1", 2, 2);
    std::unique_ptr<CTable> b = QueryTest::MakeTable("Q2", 3, 2);
    // Raw pointers to the two tables above. The document has to be declared after this object, so
    // that the tables outlive it.
    std::vector<CTable*> list;
};

// The message for a file that cannot be opened for writing; templates and results share it.
std::string SaveMessage(const std::string& path)
{
    return "打开文件\"" + path + "\"失败!不能进行保存操作!";
}

TEST(QueryDoc, SelectionAndHints)
{
    LooseTables tables;
    Query::CQueryDoc doc;
    HintRecorder view;
    doc.AddView(&view);
    EXPECT_EQ(nullptr, doc.GetTable());
    doc.SetTables(tables.list);
    // New tables are announced by hint 0 and then hint 1, in this order.
    EXPECT_EQ((std::vector<int>{0, 1}), view.hints);
    EXPECT_EQ(0, doc.GetSelTable());
    EXPECT_EQ(tables.a.get(), doc.GetTable());

    view.hints.clear();
    // Choosing the table already shown succeeds but tells nobody, which spares the views a
    // needless update.
    EXPECT_TRUE(doc.SwitchTable(0));
    EXPECT_TRUE(view.hints.empty());
    EXPECT_FALSE(doc.SwitchTable(2));
    EXPECT_FALSE(doc.SwitchTable(-1));
    EXPECT_TRUE(doc.SwitchTable(1));
    EXPECT_EQ(std::vector<int>{1}, view.hints);
    // An index out of range is ignored and not clamped: of two tables, the second stays selected.
    doc.SetSelTable(5);
    EXPECT_EQ(1, doc.GetSelTable());
    EXPECT_EQ(nullptr, doc.GetTable(2));
    EXPECT_EQ(nullptr, doc.GetTable(-1));

    doc.SetTables({});
    // Without tables the selection is -1, not 0.
    EXPECT_EQ(-1, doc.GetSelTable());
    doc.RemoveView(&view);
    view.hints.clear();
    doc.UpdateAllViews(2);
    EXPECT_TRUE(view.hints.empty());
}

TEST(QueryDoc, SaveWithoutTablesLeavesTheFile)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "t.template";
    // The temporary stream closes at the end of the statement, so "old" is on disk before the
    // save.
    std::ofstream(path) << "old";
    Query::CQueryDoc doc;
    // Having nothing to save counts as success, and the existing file is not emptied.
    EXPECT_TRUE(doc.Save(path.c_str()));
    EXPECT_EQ("old", ZkTest::ReadFile(path));
}

TEST(QueryDoc, SaveAndReadKeepTablesSettingsAndScript)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "模板 一.template";
    LooseTables tables;
    {
        Query::CQueryDoc doc;
        doc.SetTables(tables.list);
        doc.GetConfig()->SetInt("QueryKind", 3);
        doc.GetConfig()->SetString("Condition", "(T01[A1]>0)");
        doc.GetScript()->setCommonScript("var x = 1;");
        doc.SetModifiedFlag();
        // Changes are tracked twice, by the document's flag and by each table's own. The save must
        // clear both.
        tables.a->SetTableDataModified(true);
        EXPECT_TRUE(doc.IsTableModified());
        ASSERT_TRUE(doc.Save(path.c_str()));
        EXPECT_FALSE(doc.IsModified());
        EXPECT_FALSE(doc.IsTableModified());
    }
    Query::CQueryDoc doc;
    ASSERT_TRUE(doc.Read(path.c_str()));
    ASSERT_EQ(2, doc.GetTableCount());
    std::vector<std::unique_ptr<CTable>> read;
    // The document does not free what it read, so the test takes the tables over.
    for (CTable* t : doc.GetTables())
        read.emplace_back(t);
    EXPECT_EQ(0, doc.GetSelTable());
    EXPECT_EQ("甲", read[0]->GetCell(0, 0).GetText());
    EXPECT_EQ("line one\nline two", read[1]->GetCell(1, 1).GetText());
    // The default -1 would show a setting that got lost on the way.
    EXPECT_EQ(3, doc.GetConfig()->GetInt("QueryKind", -1));
    EXPECT_EQ("(T01[A1]>0)", doc.GetConfig()->GetString("Condition", ""));
    EXPECT_EQ("var x = 1;", doc.GetScript()->getCommonScript());
}

TEST(QueryDoc, ATemplateThatCannotBeWrittenStaysModified)
{
    ZkTest::TempDir dir;
    LooseTables tables;
    Query::CQueryDoc doc;
    doc.SetTables(tables.list);
    doc.SetModifiedFlag();
    RecordingMessageSink sink;
    // The folder does not exist and saving does not create it, which makes the write fail.
    const std::string path = dir / "无此目录/t.template";
    EXPECT_FALSE(doc.Save(path.c_str()));
    EXPECT_EQ(std::vector<std::string>{SaveMessage(path)}, sink.Texts());
    EXPECT_TRUE(doc.IsModified());
}

TEST(QueryDoc, DamagedBooksLeaveTheDocumentAsItWas)
{
    ZkTest::TempDir dir;
    LooseTables tables;
    const std::string good = dir / "good.template";
    {
        Query::CQueryDoc writer;
        writer.SetTables(tables.list);
        ASSERT_TRUE(writer.Save(good.c_str()));
    }
    const std::string bytes = ZkTest::ReadFile(good);
    // Makes sure that the cuts and offsets below lie inside the file.
    ASSERT_GT(bytes.size(), 100u);

    // Entries 0 to 3 can never be a whole book: empty, cut in half, cut after 40 bytes, and a
    // header with an absurd row count. The loop below adds entries 4 to 7.
    std::vector<std::string> damaged{"", bytes.substr(0, bytes.size() / 2), bytes.substr(0, 40),
                                     "<ZelkorBook><Table RowCount=\"99999999999\""};
    for (const std::size_t at : {std::size_t(0), std::size_t(1), bytes.size() / 3, bytes.size() - 3}) {
        std::string flipped = bytes;
        // Flips a single bit, so 'A' (0x41) becomes 0x01.
        flipped[at] = static_cast<char>(flipped[at] ^ 0x40);
        damaged.push_back(flipped);
    }
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        const std::string path = dir / ("bad" + std::to_string(i) + ".table");
        std::ofstream(path, std::ios::binary) << damaged[i];
        Query::CQueryDoc doc;
        doc.SetTables(tables.list);
        // The second table and an extra setting differ from a fresh document, so a refused read
        // that reset anything would be noticed.
        doc.SetSelTable(1);
        doc.GetConfig()->SetString("k", "v");
        const bool read = doc.Read(path.c_str());
        // Entry 2 has to be refused, while entry 6 may go either way, depending on what the
        // flipped byte was part of.
        EXPECT_TRUE(i >= 4 || !read) << i;  // empty, truncated or over-large: refused
        if (read) {
            // A flip inside a text may still read; the tables are then ours.
            for (CTable* t : doc.GetTables())
                delete t;
            continue;
        }
        EXPECT_EQ(tables.list, doc.GetTables()) << i;
        EXPECT_EQ(1, doc.GetSelTable()) << i;
        EXPECT_EQ("v", doc.GetConfig()->GetString("k", "")) << i;
        EXPECT_FALSE(doc.GetLastError().empty()) << i;
    }
}

// Traces content and draw mode through nested documents: 3/2 before, 0/2 with the plain document,
// 0/0 with the result, then 0/2 and 3/2 as they go in reverse order. The plain document leaves the
// draw mode alone.
TEST(QueryDoc, DocumentsSetTheDisplayModesAndPutThemBack)
{
    const int display = CCell::m_nDispContent;
    const int draw = CCell::m_nDrawMode;
    CCell::m_nDispContent = 3;
    CCell::m_nDrawMode = 2;
    {
        Query::CQueryDoc doc;
        EXPECT_EQ(0, CCell::m_nDispContent);
        EXPECT_EQ(2, CCell::m_nDrawMode);
        {
            Query::CQueryResultDoc result;
            EXPECT_EQ(0, CCell::m_nDispContent);
            EXPECT_EQ(0, CCell::m_nDrawMode);
        }
        EXPECT_EQ(0, CCell::m_nDispContent);
        EXPECT_EQ(2, CCell::m_nDrawMode);
    }
    EXPECT_EQ(3, CCell::m_nDispContent);
    EXPECT_EQ(2, CCell::m_nDrawMode);
    CCell::m_nDispContent = display;
    CCell::m_nDrawMode = draw;
}

// Points the global task path at a temporary folder for each test. TearDown runs before the
// members are destroyed, so the path is back before the folder is removed.
class QueryResultDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldTaskPath = g_pQueryParam->GetTaskPath();
        g_pQueryParam->SetTaskPath((dir / "demo.kvt").c_str());
    }
    void TearDown() override { g_pQueryParam->SetTaskPath(m_oldTaskPath.c_str()); }

    // A result of one table with a hidden row that it shows.
    void Fill(Query::CQueryResultDoc& doc)
    {
        auto table = QueryTest::MakeTable("R1", 3, 2);
        table->GetCell(1, 0).SetText("隐藏");
        table->SetRowHidden(1, true);
        // Showing hidden rows and the design mode are both switched on so that a read which turns
        // them off can be told from one that does nothing.
        table->SetShowHiddenRowCol(true);
        table->SetDesignMode(true);
        // The test gives up the table here; from now on the document is responsible for it.
        doc.SetTables({table.release()});
        doc.SetModifiedFlag();
    }

    ZkTest::TempDir dir;
    std::string m_oldTaskPath;
};

TEST_F(QueryResultDocTest, SaveAsStartsInTheResultFolderAndLaterSavesGoToTheSameFile)
{
    std::filesystem::create_directories(dir.path / "查询" / "结果");
    Query::CQueryResultDoc doc;
    Fill(doc);
    RecordingFileDialog dialogs;
    const std::string path = dir / "查询/结果/r.table";
    dialogs.Answer(path);
    // The document has no file name yet, so a plain save must ask for one.
    ASSERT_TRUE(doc.OnFileSave());
    ASSERT_EQ(1u, dialogs.Requests().size());
    const FileDialogRequest& asked = dialogs.Requests()[0];
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(dir / "查询/结果", asked.initialDir);
    EXPECT_EQ("table", asked.defaultExt);
    EXPECT_EQ("查询模板 Files (*.table)|*.table|", asked.filter);
    EXPECT_EQ(path, doc.GetFileName());
    EXPECT_FALSE(doc.IsModified());

    // With the file gone, its return after the second save proves that it was written again, and
    // the request count shows that nobody was asked.
    std::filesystem::remove(path);
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.OnFileSave());
    EXPECT_EQ(1u, dialogs.Requests().size());
    EXPECT_TRUE(std::filesystem::exists(path));

    // A result read back shows its hidden row hidden, out of design mode.
    Query::CQueryResultDoc other;
    ASSERT_TRUE(other.Read(path.c_str()));
    ASSERT_EQ(1, other.GetTableCount());
    CTable* read = other.GetTable(0);
    // The row is still hidden in the file; just the two viewing modes set by Fill are gone after
    // the read.
    EXPECT_TRUE(read->IsRowHidden(1));
    EXPECT_FALSE(read->IsShowHiddenRowCol());
    EXPECT_FALSE(read->IsDesignMode());
    EXPECT_EQ(g_pQueryParam->GetDictFactory(), read->GetDictionFactory());
}

TEST_F(QueryResultDocTest, AResultThatCannotBeWrittenIsReportedAndStaysModified)
{
    Query::CQueryResultDoc doc;
    Fill(doc);
    RecordingFileDialog dialogs;
    RecordingMessageSink sink;
    const std::string path = dir / "无此目录/r.table";
    dialogs.Answer(path);
    EXPECT_FALSE(doc.OnFileSaveAs());
    EXPECT_EQ(std::vector<std::string>{SaveMessage(path)}, sink.Texts());
    EXPECT_TRUE(doc.IsModified());
    // The name is taken over only when the write succeeds, so a failed path does not become the
    // target of the next save.
    EXPECT_TRUE(doc.GetFileName().empty());
    // Cancelled: nothing written, nothing shown.
    EXPECT_FALSE(doc.OnFileSaveAs());
    // The single answer is used up, so the second dialog counts as cancelled and adds no message.
    EXPECT_EQ(1u, sink.Texts().size());
}

TEST_F(QueryResultDocTest, OpeningADamagedFileKeepsTheTables)
{
    Query::CQueryResultDoc doc;
    Fill(doc);
    CTable* shown = doc.GetTable(0);
    const std::string path = dir / "bad.table";
    std::ofstream(path) << "<ZelkorBook><Table";
    HintRecorder view;
    doc.AddView(&view);
    RecordingFileDialog dialogs;
    RecordingMessageSink sink;
    dialogs.Answer(path);
    doc.OnFileOpen();
    ASSERT_EQ(1u, sink.Texts().size());
    // Just the start of the message is compared, because the rest tells the place of the damage.
    EXPECT_EQ(0u, sink.Texts()[0].find("读取文件" + path + "失败!\n第")) << sink.Texts()[0];
    EXPECT_EQ(shown, doc.GetTable(0));
    // A failed read must not make the views redraw, as nothing they show has changed.
    EXPECT_TRUE(view.hints.empty());
    EXPECT_EQ("查询结果 Files (*.table)|*.table|", dialogs.Requests().at(0).filter);

    // A good file replaces the tables and tells the views.
    doc.SetModifiedFlag(false);
    // Writes the tables that the failed read left in place, which gives a good file with the same
    // content.
    ASSERT_TRUE(doc.WriteResult(dir / "good.table"));
    dialogs.Answer(dir / "good.table");
    doc.OnFileOpen();
    EXPECT_EQ((std::vector<int>{0, 1}), view.hints);
    EXPECT_NE(shown, doc.GetTable(0));
    EXPECT_EQ("隐藏", doc.GetTable(0)->GetCell(1, 0).GetText());
    // The view is declared after the document and dies first, so it has to be taken out.
    doc.RemoveView(&view);
}

}  // namespace
