/*
 * Exercises the files around a task: how they are found, what happens when they are damaged, and
 * how the book is exported and imported. The tests change a DemoFolder on disk first and then open
 * a CQuorbinDoc on it, because the document has to meet the changed file while opening. Messages
 * are read from a RecordingMessageSink, and dialog answers are queued in a RecordingFileDialog
 * before the command that asks for them. Directory listings taken before and after show whether
 * files were added or removed.
 */
#include <set>

#include <gtest/gtest.h>

#include "client/document/QuorbinDocFrame.h"
#include "client/document/TaskDataReloader.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "report/formulaset/FormulaSetManager.h"
#include "report/formulaset/NewTaskScript.h"
#include "table/Cell.h"
#include "table/Table.h"

using DocTest::DemoFolder;
namespace fs = std::filesystem;

namespace {

// The result of the read is dropped, so a failed read shows up only as a content mismatch in the
// calling test.
std::string FileBytes(const std::string& path)
{
    std::string bytes;
    (void)AtomicFile::ReadBytes(path, bytes);
    return bytes;
}

// Lists the direct children by name. The set makes the directory's own order irrelevant, and a
// file whose content alone changed compares as equal.
std::set<std::string> Entries(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

struct HintView : CDocView {
    std::vector<long> hints;
    void OnUpdate(CDocView*, long hint, void*) override { hints.push_back(hint); }
};

}  // namespace

TEST(TaskFiles, ExtensionsReplaceOnlyTheFileNamesOwn)
{
    // Only the last extension gives way, so plan.x.atk becomes plan.x.FNI, and a name without one
    // has it appended.
    const struct {
        const char *path, *ext, *expected;
    } cases[] = {
        {"/data/v1.2/plan", ".TSK", "/data/v1.2/plan.TSK"},  // a dot in a folder is no extension
        {"/data/plan.kvt", ".TSK", "/data/plan.TSK"},
        {"/data/plan.x.atk", ".FNI", "/data/plan.x.FNI"},
        {"plan", ".kvt", "plan.kvt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceFileExt(c.path, c.ext), c.expected) << c.path;
}

TEST(TaskFiles, FilesOfAWindowsFolderAreFoundIgnoringCase)
{
    DemoFolder demo;
    fs::rename(demo.File("demo.TSK"), demo.File("demo.tsk"));
    fs::rename(demo.File("demo.atk"), demo.File("DEMO.ATK"));
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    EXPECT_EQ(doc.GetCodeDef().GetReportTypeFieldName(), "BBLX");
    ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
    const auto names = Entries(demo.dir);
    EXPECT_TRUE(names.count("demo.tsk") && names.count("DEMO.ATK"));
    // On a case-sensitive file system, a save that built its names from demo.kvt would leave a
    // second file beside each renamed one.
    EXPECT_FALSE(names.count("demo.TSK") || names.count("demo.atk"));
    EXPECT_TRUE(sink.Texts().empty());
}

TEST(TaskFiles, ADamagedFormulaSetIsToldAndKept)
{
    DemoFolder demo;
    // The temporary string lives until the end of this statement, long enough for File to use the
    // pointer from c_str().
    const std::string set = demo.File((CFormulaSetManager::DEFAULT_FORMULASET + ".formulas").c_str());
    std::string bytes = FileBytes(set);
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(AtomicFile::SaveBytes(set, bytes));
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    ASSERT_EQ(sink.Texts().size(), 1u);
    const std::string start = "公式方案" + CFormulaSetManager::DEFAULT_FORMULASET + "读取失败!\n";
    // Only the start of the message is fixed here; whatever follows the line break may vary.
    EXPECT_EQ(sink.Texts()[0].substr(0, start.size()), start);
    ASSERT_NE(doc.GetNewTaskScript(), nullptr);
    EXPECT_TRUE(doc.GetNewTaskScript()->GetAllFormula().empty());
    ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
    // The script in memory is empty at this point, so a save that wrote it out would replace what
    // is left of the damaged set.
    EXPECT_EQ(FileBytes(set), bytes);
}

TEST(TaskFiles, DamagedCoverWidthsAreRefusedWithoutWriting)
{
    DemoFolder demo;
    std::string book = FileBytes(demo.File("demo.TSK"));
    const std::size_t width = book.find("TextWidth=\"1\"");
    ASSERT_NE(width, std::string::npos);
    // 13 is the length of TextWidth="1": nine letters, the equals sign, and three characters for
    // the quoted digit.
    book.replace(width, 13, "TextWidth=\"abc\"");
    ASSERT_TRUE(AtomicFile::SaveBytes(demo.File("demo.TSK"), book));
    const auto before = Entries(demo.dir);
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    EXPECT_FALSE(doc.OnOpenTask(demo.Task()));
    EXPECT_FALSE(sink.Texts().empty());
    EXPECT_EQ(Entries(demo.dir), before);
}

TEST(TaskFiles, BookExportGoesToTheChosenFileOrSaysItFailed)
{
    DemoFolder demo;
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    RecordingFileDialog dialog;
    dialog.Answer(demo.File("book"));
    fs::create_directories(demo.File("busy.xml"));
    dialog.Answer(demo.File("busy.xml"));
    // Answers are used in the order they were queued. The first export gets "book" and must add
    // .xml itself; the second gets busy.xml, which is a folder and cannot be written.
    ASSERT_TRUE(doc.GetFrameDocument().OnCommand(40424));
    EXPECT_NE(FileBytes(demo.File("book.xml")).find("<ZelkorBook>"), std::string::npos);
    ASSERT_TRUE(doc.GetFrameDocument().OnCommand(40424));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"保存文件" + demo.File("busy.xml") + "失败!"});
    ASSERT_EQ(dialog.Requests().size(), 2u);
    EXPECT_FALSE(dialog.Requests()[0].open);
    EXPECT_EQ(dialog.Requests()[0].filter, "XML文件(*.xml）|*.xml||");

    // The import asks for a file and changes nothing.
    dialog.Answer(demo.File("book.xml"));
    const auto before = Entries(demo.dir);
    ASSERT_TRUE(doc.GetFrameDocument().OnCommand(40425));
    EXPECT_TRUE(dialog.Requests().back().open);
    EXPECT_EQ(Entries(demo.dir), before);
    EXPECT_FALSE(doc.IsModified());
}

TEST(TaskFiles, SaveQuestionsAndTheDataReloader)
{
    DemoFolder demo;
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    doc.SetModifiedFlag(true);
    sink.Answer(IDCANCEL);
    EXPECT_FALSE(doc.SaveModified());
    sink.Answer(IDNO);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(sink.Texts(), std::vector<std::string>(2, "将改动保存到demo.kvt?"));

    // The view collects hints from here on, across all three reloaders and the change of unit key.
    // Each reloader sits in its own block, so it is destroyed before the next line runs.
    HintView view;
    doc.AddView(&view);
    { CTaskDataReloader none(nullptr); }
    { CTaskDataReloader noUnit(&doc); }
    doc.SetCurrentUnitKey("00001");
    { CTaskDataReloader reload(&doc); }
    // The whole list is compared, so an extra, missing or reordered hint fails the test.
    EXPECT_EQ(view.hints, (std::vector<long>{3, 3, 1, 3}));
    // The view is declared after the document and dies first, so it has to be detached while both
    // exist.
    doc.RemoveView(&view);
}

TEST(TaskFiles, CompressedStylesStillDrawEveryCellAfterASave)
{
    DemoFolder demo;
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    ASSERT_TRUE(doc.GetFrameDocument().OnCommand(40525));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
    CQuorbinDoc again;
    ASSERT_TRUE(again.OnOpenTask(demo.Task()));
    ASSERT_EQ(again.GetTables().size(), 4u);
    CTable* cover = again.GetCoverTable();
    // The two cover cells have different widths, 1 and 40, so a compression that gave them the
    // same style would show here.
    EXPECT_EQ(cover->GetCell(1, 1).GetTextWidth(), 1);
    EXPECT_EQ(cover->GetCell(2, 1).GetTextWidth(), 40);
    EXPECT_TRUE(sink.Texts().empty());
}
