// The result document's books: save-as into the period's folder with the
// results tree, saves that fail, books that do not read, and the table-list
// operations the windows use.

#include <filesystem>

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include "client/analysis/results/QueryResultDoc.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "platform/ui/FileDialog.h"
#include "report/tasktime/TaskTime.h"
#include "report/ui/FoldTreeCtrl.h"
#include "table/StyleManager.h"

namespace fs = std::filesystem;

namespace {

using AnalysisTest::RowTexts;

// Each test starts from a result document that already holds the one table of a finished query,
// has no file path yet and is tied to an empty results tree. demo stands before result because
// result is constructed with the address of demo.doc, and members are built in declaration order.
struct BookFixture : ::testing::Test {
    AnalysisTest::DemoTask demo;
    Quarne::CQueryResultDoc result{&demo.doc};
    CFoldTreeCtrl tree;

    void SetUp() override
    {
        auto design = demo.Design("各单位资产合计");
        design->GetProperties()->SetString("commoncondition", " true ");
        // This sink lives only until SetUp ends, so messages from the query run never count among
        // those a test's own sink records.
        RecordingMessageSink quiet;
        ASSERT_EQ(result.RunQuery(design->GetTables(), design->GetScript(), design->GetProperties(), nullptr), 1);
        // The folder must exist before the tree is initialised on it and before tests write books
        // straight into it with WriteBookFile or ZkTest::WriteFile.
        fs::create_directories(result.GetResultsRoot());
        tree.Init(result.GetResultsRoot().c_str());
        // The document gets the tree through this callback, so a save can add folder and file
        // items to the same tree the tests inspect.
        result.SetResultsTreeProvider([this] { return &tree; });
    }
    std::string Period() const { return demo.doc.GetCurTaskTime()->getDesription(); }
    // Counts folder and file items at every depth, since the iterator walks the whole tree. The
    // const_cast is there because the Qt iterator takes a non-const widget; nothing is changed
    // through it.
    int TreeItems() const
    {
        int count = 0;
        for (QTreeWidgetItemIterator it(const_cast<CFoldTreeCtrl*>(&tree)); *it; ++it)
            ++count;
        return count;
    }
};

TEST_F(BookFixture, SaveAsStartsInThePeriodFolderAndAddsTheFileToTheTreeOnce)
{
    ASSERT_FALSE(Period().empty());
    // The root is joined to the period name without a separator, so GetResultsRoot must end in
    // one. The period name is then also the label of the top-level folder item looked up below.
    const std::string folder = result.GetResultsRoot() + Period();
    const std::string path = folder + "/资产合计.table";
    RecordingFileDialog dialogs;
    // Two answers are queued because OnFileSaveAs runs twice in this test, both times onto the
    // same path.
    dialogs.Answer(path);
    dialogs.Answer(path);
    RecordingMessageSink sink;
    ASSERT_TRUE(result.OnFileSaveAs());
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].initialDir, folder);
    EXPECT_EQ(dialogs.Requests()[0].filter, "查询结果 Files (*.table)|*.table|");
    EXPECT_FALSE(dialogs.Requests()[0].open);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(result.GetFilePath(), path);
    QTreeWidgetItem* fold = tree.FindFold(Period().c_str(), nullptr);
    ASSERT_NE(fold, nullptr);
    EXPECT_TRUE(fold->isExpanded());
    QTreeWidgetItem* file = tree.FindFile("资产合计", fold);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CFoldTreeCtrl::GetFilePath(file), path);
    // One folder item for the period plus one file item. Saving to the same path again must find
    // both and reuse them, so the count stays at 2.
    EXPECT_EQ(TreeItems(), 2);
    ASSERT_TRUE(result.OnFileSaveAs());
    EXPECT_EQ(TreeItems(), 2) << "the second save adds nothing";
    EXPECT_TRUE(sink.Texts().empty());

    // The book reads back into a fresh document as it was.
    Quarne::CQueryResultDoc again(&demo.doc);
    ASSERT_EQ(again.ReadBookFile(path), 1);
    ASSERT_EQ(again.GetTableCount(), 1);
    EXPECT_EQ(RowTexts(*again.GetTable(0)), RowTexts(*result.GetTable(0)));
    EXPECT_EQ(again.GetFilePath(), path);
}

TEST_F(BookFixture, AFolderInTheWayIsReportedAndTheDocumentStaysModified)
{
    const std::string path = result.GetResultsRoot() + "资产合计.table";
    // A directory bearing the book's own name makes the write fail without depending on file
    // permissions.
    fs::create_directories(path);
    // Both flags are raised before the save, so the checks afterwards show that a failed save
    // clears neither the document's flag nor the table's.
    result.SetModifiedFlag(true);
    result.GetTable(0)->SetTableDataModified(true);
    RecordingFileDialog dialogs;
    dialogs.Answer(path);
    RecordingMessageSink sink;
    EXPECT_FALSE(result.OnFileSaveAs());
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"保存文件" + path + "失败!"}));
    EXPECT_TRUE(result.IsModified());
    EXPECT_TRUE(result.IsTableDataModified());
    EXPECT_TRUE(result.GetFilePath().empty());
    EXPECT_EQ(TreeItems(), 0) << "no item for a file that is not there";
}

TEST_F(BookFixture, SaveAsIntoFoldersNotThereYetMakesThemAndTheirItems)
{
    // Neither 年报 nor 第一季 exists yet. The save has to create both levels on disk and mirror them in
    // the tree, with 第一季 nested under 年报 and the file under 第一季.
    const std::string path = result.GetResultsRoot() + "年报/第一季/资产合计.table";
    RecordingFileDialog dialogs;
    dialogs.Answer(path);
    RecordingMessageSink sink;
    ASSERT_TRUE(result.OnFileSaveAs()) << ::testing::PrintToString(sink.Texts());
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_TRUE(fs::is_regular_file(path));
    QTreeWidgetItem* year = tree.FindFold("年报", nullptr);
    ASSERT_NE(year, nullptr);
    QTreeWidgetItem* quarter = tree.FindFold("第一季", year);
    ASSERT_NE(quarter, nullptr);
    EXPECT_NE(tree.FindFile("资产合计", quarter), nullptr);
    EXPECT_EQ(result.GetFilePath(), path);
}

// The save that 打开 (40375) and the Excel import's Yes (40487) run first:
// when it fails, the command ends and the result stays as it was.
TEST_F(BookFixture, AFailedSaveBeforeOpenOrImportEndsTheCommand)
{
    const std::string path = result.GetResultsRoot() + "资产合计.table";
    {
        // This first save gives the document a path, so later saves write there without a dialog.
        // The inner scope ends its dialog and sink before the loop sets up fresh ones.
        RecordingFileDialog dialogs;
        dialogs.Answer(path);
        RecordingMessageSink quiet;
        ASSERT_TRUE(result.OnFileSaveAs());
    }
    fs::remove(path);
    fs::create_directories(path);  // a folder in the way of the next save
    CTable* table = result.GetTable(0);
    const std::vector<std::string> rows = RowTexts(*table);
    const std::string other = result.GetResultsRoot() + "other.table";
    // Both commands must stop at the failed save. Open saves a modified result without a question,
    // so one message is expected; import asks first, so with Yes the question comes before the
    // failure message.
    for (const bool import : {false, true}) {
        table->SetTableDataModified(true);
        RecordingFileDialog dialogs;
        // This answer is there to be left unused: had the command gone on past the failed save, it
        // would have asked for a file and Requests would not be empty.
        dialogs.Answer(other);
        RecordingMessageSink sink;
        std::vector<std::string> expected{"保存文件" + path + "失败!"};
        if (import) {
            sink.Answer(IDYES);
            expected.insert(expected.begin(), "文件已经改变，要保存吗？");
            result.OnImportExcelAsk();
        } else {
            result.OnFileOpen();
        }
        EXPECT_EQ(sink.Texts(), expected) << import;
        EXPECT_TRUE(dialogs.Requests().empty()) << import;
        ASSERT_EQ(result.GetTables().size(), 1u);
        EXPECT_EQ(result.GetTable(0), table);
        EXPECT_EQ(RowTexts(*table), rows);
        EXPECT_TRUE(table->GetTableDataModified());
        EXPECT_EQ(result.GetFilePath(), path);
    }
}

TEST_F(BookFixture, ANameWithABackslashIsRefusedWithTheSaveMessage)
{
    // The file layer reads "\\" as a folder separator, as in a stored path:
    // "a\\b.table" names a file in a folder "a" that is not there.
    const std::string path = result.GetResultsRoot() + "a\\b.table";
    RecordingFileDialog dialogs;
    dialogs.Answer(path);
    RecordingMessageSink sink;
    // Folders spelled with forward slashes are made on demand, as with 年报/第一季, but here the save
    // is refused, and the tree, the tables and the empty path stay as they were.
    EXPECT_FALSE(result.OnFileSaveAs());
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"保存文件" + path + "失败!"}));
    EXPECT_EQ(TreeItems(), 0);
    EXPECT_EQ(result.GetTables().size(), 1u);
    EXPECT_TRUE(result.GetFilePath().empty());
}

TEST_F(BookFixture, AWorkbookThatDoesNotReadKeepsTheTables)
{
    const std::string path = result.GetResultsRoot() + "bad.xlsx";
    ZkTest::WriteFile(path, "this is no zip archive");
    CTable* table = result.GetTable(0);
    RecordingFileDialog dialogs;
    dialogs.Answer(path);
    RecordingMessageSink sink;
    // Called directly, the import skips the question about saving that OnImportExcelAsk puts
    // first, so the read failure is the only message.
    result.OnImportExcel();
    ASSERT_EQ(sink.Texts().size(), 1u);
    // Finding the text at position 0 is a prefix test, which leaves room for further detail after
    // the fixed part of the message.
    EXPECT_EQ(sink.Texts()[0].rfind("读取Excel文件" + path + "失败!", 0), 0u) << sink.Texts()[0];
    ASSERT_EQ(result.GetTables().size(), 1u);
    EXPECT_EQ(result.GetTable(0), table);
    EXPECT_TRUE(result.IsModified()) << "the import marks the document first";
}

TEST_F(BookFixture, SaveWithoutTablesDoesNothingAndWithoutAPathAsks)
{
    RecordingFileDialog dialogs;
    result.OnFileSave();
    EXPECT_EQ(dialogs.Requests().size(), 1u) << "no path yet: save as";
    Quarne::CQueryResultDoc empty(&demo.doc);
    empty.OnFileSave();
    // Still the one request from the first document: without tables, a save returns before asking
    // for a name.
    EXPECT_EQ(dialogs.Requests().size(), 1u);
}

TEST_F(BookFixture, BooksThatDoNotReadLeaveTheDocumentAsItWas)
{
    const std::string good = result.GetResultsRoot() + "good.table";
    ASSERT_EQ(result.WriteBookFile(good), 1);
    const std::string bytes = ZkTest::ReadFile(good);
    // The size check keeps the damaged offsets apart: at 201 bytes they are 100 and 67.
    ASSERT_GT(bytes.size(), 200u);
    const std::string flipped = [&] {
        std::string b = bytes;
        // XOR with a nonzero value is certain to change the byte, whereas writing '<' would change
        // nothing if one already stood there.
        b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x5C);
        b[b.size() / 3] = '<';
        return b;
    }();
    const struct {
        const char* name;
        std::string bytes;
    } books[] = {{"truncated", bytes.substr(0, bytes.size() / 2)}, {"flipped", flipped}, {"empty", ""},
                 {"zip", std::string("PK\x03\x04", 4) + std::string(64, '\0')}};
    // This document shows the good book throughout the loop, so after each failed open its table
    // pointer, path and index can be compared with the same values.
    Quarne::CQueryResultDoc shown(&demo.doc);
    ASSERT_EQ(shown.ReadBookFile(good), 1);
    CTable* table = shown.GetTable(0);
    for (const auto& book : books) {
        const std::string path = result.GetResultsRoot() + book.name + ".table";
        ZkTest::WriteFile(path, book.bytes);
        RecordingMessageSink sink;
        EXPECT_FALSE(shown.OpenBook(path)) << book.name;
        ASSERT_EQ(sink.Texts().size(), 1u) << book.name;
        EXPECT_EQ(sink.Texts()[0].rfind("读取文件" + path + "失败!\n", 0), 0u) << sink.Texts()[0];
        // The same pointer means the old table was kept, not rebuilt. A read may therefore replace
        // the document's tables only once the new book has been read in full.
        EXPECT_EQ(shown.GetTable(0), table) << book.name;
        EXPECT_EQ(shown.GetFilePath(), good) << book.name;
        EXPECT_EQ(shown.GetCurrentIndex(), 0);
    }
    // The file already shown is not read again.
    shown.GetTable(0)->SetCellValue(1, 1, "改过");
    // Reading the shown path again still reports 1, but the cell edited in memory survives; a real
    // read would have brought back the stored text.
    EXPECT_EQ(shown.ReadBookFile(good), 1);
    EXPECT_EQ(shown.GetTable(0)->GetCellValue(1, 1), "改过");
}

TEST_F(BookFixture, ForgettingTheShownFileEmptiesTheDocument)
{
    const std::string path = result.GetResultsRoot() + "a.table";
    ASSERT_EQ(result.WriteBookFile(path), 1);
    Quarne::CQueryResultDoc shown(&demo.doc);
    ASSERT_EQ(shown.ReadBookFile(path), 1);
    // A path that differs by one character is another file, so the table stays. Only the exact
    // path empties the document, clearing its tables, path and current table together.
    shown.ForgetFile(path + "x");
    EXPECT_EQ(shown.GetTableCount(), 1);
    shown.ForgetFile(path);
    EXPECT_EQ(shown.GetTableCount(), 0);
    EXPECT_TRUE(shown.GetTables().empty());
    EXPECT_TRUE(shown.GetFilePath().empty());
    EXPECT_EQ(shown.GetCurrentTable(), nullptr);
}

TEST_F(BookFixture, ImportAsksFirstAboutAModifiedResultAndCancelKeepsAll)
{
    result.GetTable(0)->SetTableDataModified(true);
    CTable* table = result.GetTable(0);
    RecordingFileDialog dialogs;
    RecordingMessageSink sink;
    sink.Answer(IDCANCEL);
    result.OnImportExcelAsk();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"文件已经改变，要保存吗？"}));
    // After Cancel neither a save dialog nor the import's own file dialog may appear.
    EXPECT_TRUE(dialogs.Requests().empty());
    EXPECT_EQ(result.GetTable(0), table);
    EXPECT_TRUE(result.GetTable(0)->GetTableDataModified());
}

// A document over tables of the given IDs, the first current.
struct IdDoc : Quarne::CQueryDoc {
    explicit IdDoc(const std::vector<const char*>& ids)
    {
        // Each id serves as both table ID and name. Filling m_tables directly leaves the document
        // unmodified, which the first IsModified check in the test below relies on.
        for (const char* id : ids)
            m_tables.push_back(new CTable(new ZelkorTable::StyleManager(), id, id));
    }
};

TEST(QueryDocTables, IdsNumbersAndMoves)
{
    IdDoc doc({"table1", "TABLE2", "x"});
    // The answer is 3 and not 2 although TABLE2 is in capitals, while IsTableIDUsed below tells
    // upper from lower case.
    EXPECT_EQ(doc.NextFreeTableNumber(), 3);
    // Spaces around the ID are ignored. The second argument says whether the current table, here
    // table1, is compared too.
    EXPECT_TRUE(doc.IsTableIDUsed(" TABLE2 ", false));
    EXPECT_FALSE(doc.IsTableIDUsed("table2", false)) << "exact comparison";
    EXPECT_FALSE(doc.IsTableIDUsed("table1", false)) << "the current table is skipped";
    EXPECT_TRUE(doc.IsTableIDUsed("table1", true));
    CTable* first = doc.GetTable(0);
    // With three tables the valid positions are 0 to 2, so 3 is refused. This call must come
    // before the valid move, which sets the modified flag for good in this test.
    doc.MoveTable(0, 3);
    EXPECT_EQ(doc.GetTable(0), first);
    EXPECT_FALSE(doc.IsModified()) << "out of range: nothing";
    // The table is taken out and put at position 2, which turns table1, TABLE2, x into an order
    // ending in table1.
    doc.MoveTable(0, 2);
    EXPECT_EQ(doc.GetTable(2), first);
    EXPECT_TRUE(doc.IsModified());
    // An index out of range is ignored, not clamped: clamping 5 would have selected the last
    // table, at index 2.
    doc.SelectTable(5);
    EXPECT_EQ(doc.GetCurrentIndex(), 0);
    doc.SelectTable(-1);
    EXPECT_EQ(doc.GetCurrentIndex(), 0);
    doc.ClearTables();
    EXPECT_EQ(doc.GetTableCount(), 0);
}

}  // namespace
