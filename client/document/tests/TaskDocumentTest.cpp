/*
 * Follows a task document through its life: refused opens, a full open with a host attached,
 * compiling the demo's formulas, failed and good saves, and closing. Most checks compare what the
 * document reports, through RecordingMessageSink and RecordingHost, with what it leaves on disk.
 * Tests often put a folder where a file belongs to make a write fail, and take a listing after
 * preparing the disk but before opening, so that only the document's own changes show.
 */
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "client/document/FhCurrencyConfiguration.h"
#include "client/document/QuorbinDocFrame.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaError.h"
#include "platform/fs/AtomicFile.h"
#include "platform/ui/MessageSink.h"
#include "report/formulaset/NewTaskScript.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/TableModel.h"

using DocTest::DemoFolder;
using DocTest::RecordingHost;
namespace fs = std::filesystem;

namespace {

// Walks subfolders too and keeps paths relative to the folder. It sees files that appear or
// vanish, not changed content.
std::set<std::string> Listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.insert(fs::relative(entry.path(), dir).string());
    return names;
}

// A failed read is not reported here; the caller only sees text that does not match.
std::string ReadText(const std::string& path)
{
    std::string bytes;
    (void)AtomicFile::ReadBytes(path, bytes);
    return bytes;
}

// Rewrites the demo's book with a change made to its tables.
template <typename Change>
void RewriteBook(const DemoFolder& folder, Change change)
{
    RecordingMessageSink quiet;
    CQuorbinDoc doc;
    // An ASSERT in this helper returns from the helper alone, so the calling test continues even
    // if the rewrite failed.
    ASSERT_TRUE(doc.OnOpenTask(folder.Task()));
    change(doc);
    ASSERT_TRUE(doc.SaveTables(folder.File("demo.TSK")));
}

// A model of one fixed record that counts its loads.
struct CountingModel : ZelkorTable::TableModel {
    // Starts at zero and goes up by one for each Load, so a test can tell how often the document
    // fetched data again.
    int loads = 0;
    // The count is at least 1 after the increment, so the load reports success.
    bool Load(const char*) override { return ++loads > 0; }
    bool Save(const char*) override { return true; }
    void Clear() override {}
    int GetRowCount() const override { return 0; }
    bool IsCellEditable(int, int) const override { return true; }
    int SetCellValue(int, int, const char*) override { return 1; }
    int SetCellValue(int, int, Variant&) override { return 1; }
    std::string GetCellValue(int, int) const override { return {}; }
    bool IsFloatRow(int) const override { return false; }
    // With no floating rows, a row maps to itself at float index 0, matching OriPhyRowToFloatRow.
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override
    {
        phyRow = row;
        floatIndex = 0;
    }
    int OriPhyRowToFloatRow(int phyRow) const override { return phyRow; }
    int InsertFloatRow(int, int, int) override { return -1; }
    int DeleteFloatRow(int, int) override { return -1; }
    int GetFloatRowCount(int) const override { return 0; }
    bool IsReadOnly() const override { return m_bReadOnly; }
    void SetReadOnly(bool readOnly) override { m_bReadOnly = readOnly; }
    void ResetProperties(const IProperties*) override {}
    bool m_bReadOnly = false;
};

}  // namespace

TEST(TaskDocumentOpen, RefusalsShowTheirMessageAndWriteNothing)
{
    {
        RecordingMessageSink sink;
        CQuorbinDoc doc;
        EXPECT_FALSE(doc.OnOpenTask("/plan.atk"));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"分户任务不能在根目录下.\n\n/plan.atk\n\n请把任务复制到子目录下,然后再打开."});
    }
    DemoFolder empty;
    // The demo files are cleared away so that both the .TSK and the .atk are missing, and the
    // message must name the two of them.
    fs::remove_all(empty.dir);
    fs::create_directories(empty.dir);
    {
        RecordingMessageSink sink;
        CQuorbinDoc doc;
        EXPECT_FALSE(doc.OnOpenTask(empty.File("plan.atk")));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{" 本任务缺少:\n" + empty.File("plan.TSK") + "\n " +
                                                         empty.File("plan.atk") + "\n 等文件!"});
    }

    // A book without tables, then damaged books: nothing is written.
    DemoFolder demo;
    // This DemoFolder has the same path as the emptied one above, because both are named after the
    // running test. Its constructor rebuilt the demo there, so the earlier object must not be used
    // to expect an empty folder from here on.
    const std::string book = ReadText(demo.File("demo.TSK"));
    struct Case {
        std::string bytes;
        std::vector<std::string> start;  // the first messages expected
    };
    std::vector<Case> cases = {
        {"<?xml version=\"1.0\" encoding=\"gb2312\"?><ZelkorBook></ZelkorBook>",
         {"请先设置封面表.当前默认第一张表是封面表.", "任务定义未通过检查."}},
        {book.substr(0, book.size() / 2), {"读取表格文件" + demo.File("demo.TSK") + "失败!\n"}},
    };
    std::string flipped = book;
    // Flipping this bit turns '<' (0x3C) into '|' (0x7C), so the first table tag is no longer a
    // tag while the length stays the same.
    flipped[book.find("<Table")] ^= 0x40;
    cases.push_back({flipped, {"读取表格文件" + demo.File("demo.TSK") + "失败!\n"}});
    for (const Case& c : cases) {
        ASSERT_TRUE(AtomicFile::SaveBytes(demo.File("demo.TSK"), c.bytes));
        // Taken after the damaged book is in place, so the comparison covers only what the refused
        // open does.
        const auto before = Listing(demo.dir);
        RecordingMessageSink sink;
        CQuorbinDoc doc;
        EXPECT_FALSE(doc.OnOpenTask(demo.Task()));
        // More messages may follow the expected ones, so only a minimum count is required, and
        // each text is compared just up to the length of its expected start.
        ASSERT_GE(sink.Texts().size(), c.start.size());
        for (std::size_t i = 0; i < c.start.size(); ++i)
            EXPECT_EQ(sink.Texts()[i].substr(0, c.start[i].size()), c.start[i]);
        EXPECT_EQ(Listing(demo.dir), before);
    }
}

TEST(TaskDocumentOpen, TheReportTypeFieldMustBeOneStoredCharacter)
{
    DemoFolder demo;
    RewriteBook(demo, [](CQuorbinDoc& doc) {
        CTable* cover = doc.GetCoverTable();
        Properties width;
        width.SetString("b", "2");
        CCell& cell = cover->GetCell(1, 1);
        // The new style is derived from the cell's current one with a single property changed, and
        // the rewritten book carries it to the next open.
        cell.SetStyle(cover->GetStyleManager()->NewStyle(cell.GetStyle(), width, nullptr));
    });
    {
        RecordingMessageSink sink;
        CQuorbinDoc doc;
        EXPECT_FALSE(doc.OnOpenTask(demo.Task()));
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                                    "封面表[封面]中报表类型字段[报表类型]的类型必须为字符型,宽度必须为1个字节,且存储到数据库.",
                                    "任务定义未通过检查."}));
    }
    // Without a report-type field the task opens and will not show the tree.
    std::ofstream(demo.File("demo.atk")) << "field.name.mainCode=DWDM\nfield.name.mainName=DWMC\n";
    // The stream above was a temporary, so demo.atk is already flushed and closed. The cover cell
    // still has its changed style; the open succeeds because the settings no longer name a
    // report-type field to check.
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
    EXPECT_EQ(doc.GetOptions().bNeedTreeNextTime, 0);
    EXPECT_TRUE(sink.Texts().empty());
}

TEST(TaskDocumentOpen, TheDemoOpensIntoTheFrame)
{
    DemoFolder demo;
    const auto before = Listing(demo.dir);
    RecordingMessageSink sink;
    RecordingHost host;
    CQuorbinDoc doc;
    // The host is attached before the open, so calls made during the open are recorded as well.
    doc.SetHost(&host);
    // Opening through the .atk must lead to the same .kvt path as opening the task directly; the
    // checks on the path, the recent list and the pane all expect demo.kvt.
    ASSERT_TRUE(doc.OnOpenTask(demo.File("demo.atk")));
    doc.OnOpenCompletion();
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(doc.GetPathName(), demo.Task());
    EXPECT_EQ(host.recent, std::vector<std::string>{demo.Task()});
    EXPECT_EQ(host.panes[1], demo.Task());
    EXPECT_EQ(host.settings.GetString("currenttask", ""), demo.Task());
    EXPECT_EQ(doc.GetOptionFileName(), demo.File("demo.FNI"));
    EXPECT_EQ(doc.GetMode(), 2);
    EXPECT_EQ(doc.GetCurrentTable(), doc.GetCoverTable());
    ASSERT_NE(doc.GetCoverTable(), nullptr);
    EXPECT_EQ(doc.GetCoverTable()->GetTableName(), "封面");
    EXPECT_EQ(doc.GetTaskName(), "演示报表");
    EXPECT_EQ(host.commands, std::vector<unsigned>{40438});
    auto after = Listing(demo.dir);
    // A temp entry may appear during the open. erase does nothing if it is absent, so its presence
    // is allowed but not required.
    after.erase("temp");
    EXPECT_EQ(after, before);

    // Money units: the demo stores yuan; the combo decides what is shown,
    // and the table models see both through the currency settings.
    EXPECT_EQ(doc.GetDisplayUnit(), 1);
    FhCurrencyConfiguration currency(&doc);
    EXPECT_EQ(currency.GetBaseUnit(), 1);
    // 12345 is not a unit on offer. The document settles on 10000, which is index 2 in the host,
    // and the currency object made earlier sees the new value without being rebuilt.
    doc.SetDisplayUnit(12345);
    EXPECT_EQ(host.moneyIndex, 2);
    EXPECT_EQ(doc.GetDisplayUnit(), 10000);
    EXPECT_EQ(currency.GetDisplayUnit(), 10000);
    doc.GetTaskInfo().getProperties()->RemoveKey("currency.base");
    host.moneyIndex = -1;
    // With index -1 the unit was 1 while the base key was set. With the key removed as well, the
    // document falls back to 10000.
    EXPECT_EQ(doc.GetDisplayUnit(), 10000);
    EXPECT_EQ(doc.GetFrameDocument().GetTitle(), "demo.kvt");
    EXPECT_EQ(doc.GetFrameDocument().GetTaskSetting("program.bgtext.show"), "true");
}

TEST(TaskDocumentOpen, TheDemoFormulasCompile)
{
    DemoFolder demo;
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    ASSERT_NE(doc.GetNewTaskScript(), nullptr);
    const auto formulas = doc.GetNewTaskScript()->GetAllFormula();
    ASSERT_EQ(formulas.size(), 5u);
    Mirelda::FormulaEngine* engine = doc.GetFormulaCompiler()->getFormulaEngine();
    for (const STFORMULA* formula : formulas) {
        // The engine is set up again for each formula, with the audit flag and the table that
        // belong to it, before parse is called.
        engine->init(formula->kind == KIND_AUDIT, doc.GetTables(), doc.FindTable(formula->tableID), nullptr, nullptr);
        // EXPECT lets the loop go on, so one run reports every formula that does not parse.
        EXPECT_TRUE(engine->parse(formula->formula.c_str())) << formula->formula;
        std::vector<Mirelda::FormulaError*> errors;
        // Detaching hands the errors to this test, which is why the loop below deletes them.
        engine->detachErrors(errors);
        for (auto* error : errors) {
            ADD_FAILURE() << formula->formula << ": " << error->toString();
            delete error;
        }
    }
    EXPECT_TRUE(sink.Texts().empty());
}

TEST(TaskDocumentSave, AFailedBookSaveKeepsFlagsAndBringsTheUnitBack)
{
    DemoFolder demo;
    RecordingHost host;
    CQuorbinDoc doc;
    doc.SetHost(&host);
    {
        RecordingMessageSink quiet;
        ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
        doc.OnOpenCompletion();
    }
    // Declared after the document, so it is destroyed first. The table must let go of it before
    // the test ends, which the reset to nullptr further down does.
    CountingModel model;
    CTable* balance = doc.FindTable("t01");
    ASSERT_NE(balance, nullptr);
    balance->SetTableModel(&model);
    // Only this table is made read-only, so the checks after the failed save can tell a restored
    // flag from one set or cleared on all tables.
    balance->SetReadOnly(true);
    // A current unit is needed for the save to have something to bring back.
    doc.SetCurrentUnitKey("00001");
    doc.SetMode(1);
    doc.SetModifiedFlag(true);
    fs::remove(demo.File("demo.TSK"));
    fs::create_directories(demo.File("demo.TSK"));  // a folder in the way
    {
        RecordingMessageSink sink;
        EXPECT_FALSE(doc.OnSaveDocument(doc.GetPathName()));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"打开文件\"" + demo.File("demo.TSK") + "\"失败!不能进行保存操作!"});
    }
    EXPECT_TRUE(balance->IsReadOnly());
    EXPECT_FALSE(doc.GetCoverTable()->IsReadOnly());
    EXPECT_TRUE(doc.IsModified());
    // The total since the model was attached is one, so neither a missing reload nor a second one
    // passes.
    EXPECT_EQ(model.loads, 1);
    balance->SetTableModel(nullptr);

    // A task file that cannot be written fails the save and stays as it was.
    fs::remove_all(demo.File("demo.TSK"));
    const std::string kvt = ReadText(demo.Task());
    // The real task file is moved aside and a folder takes its name, which makes the write fail;
    // it is moved back before the good save.
    fs::rename(demo.Task(), demo.File("kvt.keep"));
    fs::create_directories(demo.Task());
    {
        RecordingMessageSink sink;
        EXPECT_FALSE(doc.OnSaveDocument(doc.GetPathName()));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"保存文件" + demo.Task() + "失败!"});
    }
    EXPECT_TRUE(doc.IsModified());
    // The book was deleted above, so its absence shows that a save failing on the task file leaves
    // no new book behind.
    EXPECT_FALSE(fs::exists(demo.File("demo.TSK")));
    fs::remove_all(demo.Task());
    fs::rename(demo.File("kvt.keep"), demo.Task());

    // Then a good save, which keeps the task file's keys the book lacks.
    doc.GetTaskInfo().getProperties()->SetString("only.in.task", "x");
    RecordingMessageSink sink;
    EXPECT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_FALSE(doc.IsModified());
    // A second document reads from disk, so the added key must really have been written and not
    // just kept in memory.
    CQuorbinDoc again;
    ASSERT_TRUE(again.OnOpenTask(demo.Task()));
    EXPECT_EQ(again.GetTaskInfo().getProperties()->GetString("only.in.task", ""), "x");
    EXPECT_EQ(again.GetTaskInfo().getProperties()->GetString("task.id", ""), "DEMO");
}

TEST(TaskDocumentClose, WritesTheCleanCloseFlagAndTheStartSettings)
{
    DemoFolder demo;
    RecordingMessageSink sink;
    RecordingHost host;
    auto doc = std::make_unique<CQuorbinDoc>();
    doc->SetHost(&host);
    ASSERT_TRUE(doc->OnOpenTask(demo.Task()));
    doc->OnOpenCompletion();
    doc->OnCloseDocument();
    // The fallback is "-", so a key that was missing altogether would fail this check.
    EXPECT_EQ(host.settings.GetString("currenttask", "-"), "");
    EXPECT_EQ(host.panes[1], "");
    EXPECT_EQ(TaskOptionFile::ReadCloseFlag(demo.File("demo.FNI")), "1");
    // Checks the raw text beside ReadCloseFlag, since a reader and writer that changed together
    // would still agree. The section name and the CRLF line ends are part of the expected format.
    EXPECT_NE(ReadText(demo.File("demo.FNI")).find("[CloseOption]\r\nClosed=1\r\n"), std::string::npos);
    Properties start;
    start.LoadFile(demo.File("tempconfig.properties").c_str());
    // The stored start mode is the one the demo opens in, 2.
    EXPECT_EQ(start.GetString("task.startMode", ""), "2");
    EXPECT_TRUE(start.Contains("task.curdb"));
    EXPECT_EQ(start.GetString("task.curdb", "-"), "");
    EXPECT_TRUE(sink.Texts().empty());
}
