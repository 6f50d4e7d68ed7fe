// Tables to and from .xlsx workbooks through the client's front-end: the
// file dialogs, messages and progress window, a cancel or a failure that
// leaves the old file, and the copy of an imported table into a task table.

#include <filesystem>

#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/xlsx/tests/XlsxTestSupport.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/tests/DesktopProgramSupport.h"
#include "report/tests/TestSupport.h"
#include "report/ui/DesktopOpen.h"
#include "report/ui/TableBrackmere.h"
#include "table/CommandCellsProperty.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Properties.h"
#include "table/tests/TableTestSupport.h"

namespace {

using Keys = ZelkorTable::CommandCellsPropertyKeys;
using Report::CTableBrackmere;

// Gives all cells of a rectangle the same properties through a table command. The rectangle is
// left, top, right, bottom, so columns come first, while GetCell takes the row first: CRect(2, 1,
// 2, 1) is the cell GetCell(1, 2).
void SetCellKeys(CTable& table, CRect cells, std::initializer_list<std::pair<const char*, const char*>> values)
{
    Properties keys;
    for (const auto& [key, value] : values)
        keys.SetString(key, value);
    table.Execute(new ZelkorTable::CommandCellsProperty(&table, cells, keys, nullptr));
}

// Presses Cancel of the progress window the first time events are
// dispatched, which is at the first step of the work.
void CancelAtFirstDispatch()
{
    // The timer fires once, when events are next dispatched, so this must be called right before
    // the work to be cancelled. The window does not exist yet at the call, so it is looked for
    // only when the timer fires, and its button is found by the object name "2".
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* button : top->findChildren<QAbstractButton*>(QStringLiteral("2")))
                if (button->isVisible())
                    button->click();
    });
}

// Gives each test its own folder, trash, dialogs, messages and desktop opener, so that an export
// or import runs without a user. Answers for dialogs and questions are queued before the call that
// asks for them.
struct Brackmere : ::testing::Test {
    Brackmere()
    {
        // The old file of a completed export goes to a trash of the test's;
        // workbooks have a program there.
        programs.Register(UiQtTest::DesktopPrograms::kWorkbook);
        previousOpener = Report::SetDesktopOpener([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    ~Brackmere() override
    {
        // This runs before the members are destroyed, so the opener that writes to them is gone by
        // then.
        Report::SetDesktopOpener(previousOpener);
    }

    // A table of 30 columns with a merge over row 0, columns 0-2.
    std::unique_ptr<CTable> WideTable(const char* name)
    {
        auto table = TableTest::MakeTable(3, 30);
        table->SetTableName(name);
        table->CreateRefTable();
        table->CreateMergedArea(CRect(0, 0, 2, 0));
        table->GetCell(0, 0).SetText("标题");
        // Row 1 holds one cell of each kind the round trip must tell apart: a number without
        // decimals, a number with two, and a text.
        SetCellKeys(*table, CRect(0, 1, 0, 1), {{Keys::PROP_dataType, "numeric"}, {Keys::PROP_floatCount, "0"}});
        SetCellKeys(*table, CRect(1, 1, 1, 1), {{Keys::PROP_dataType, "numeric"}, {Keys::PROP_floatCount, "2"}});
        SetCellKeys(*table, CRect(2, 1, 2, 1), {{Keys::PROP_dataType, "text"}});
        table->GetCell(1, 0).SetText("12");
        table->GetCell(1, 1).SetText("3.50");
        // As a text this keeps its zeros; taken for a number it would come back as 7.
        table->GetCell(1, 2).SetText("007");
        table->SetRowHeight(0, 100);
        table->SetColWidth(0, 500);
        return table;
    }

    ReportTest::TempDir dir;
    // Kept apart from the folder of the workbooks, so that the counts of entries there do not
    // include the trash.
    ReportTest::TempDir trashHome;
    // Built from the path of the trash folder, so it must be declared after it.
    UiQtTest::DesktopPrograms programs{trashHome.path.string()};
    RecordingMessageSink messages;
    RecordingFileDialog dialogs;
    std::vector<std::string> opened;
    Report::DesktopOpener previousOpener;
    CTableBrackmere brackmere;
};

// Where the desktop has no program for workbooks, the export does not offer
// to open the file.
TEST_F(Brackmere, NoProgramForWorkbooksAsksNothingAfterTheExport)
{
    // Takes away the program that the fixture registered, before the export looks for one.
    std::filesystem::remove_all(trashHome / "applications");
    auto table = WideTable("资产负债表");
    std::vector<CTable*> tables{table.get()};
    const std::string path = dir / "book.xlsx";
    dialogs.Answer(path);
    brackmere.SaveMutilTableAsExcelFile(tables);
    EXPECT_TRUE(std::filesystem::exists(path));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_TRUE(opened.empty());
}

TEST_F(Brackmere, ExportsAndImportsTablesWithMergesFormatsAndSizes)
{
    auto first = WideTable("资产负债表");
    auto second = WideTable("利润表");
    std::vector<CTable*> tables{first.get(), second.get()};
    const std::string path = dir / "book.xlsx";
    dialogs.Answer(path);
    brackmere.SaveMutilTableAsExcelFile(tables);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_FALSE(dialogs.Requests()[0].open);
    EXPECT_EQ(dialogs.Requests()[0].defaultExt, "xlsx");
    EXPECT_EQ(dialogs.Requests()[0].filter, "电子表格文件(*.xlsx)|*.xlsx|所有文件 (*.*)|*.*||");
    // No answer was queued for this question, and the file is opened all the same: without one the
    // sink's reply counts as a yes. A test that wants the file left closed has to queue IDNO.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"导出Excel文件完毕!是否用Microsoft Excel打开该文件"});
    EXPECT_EQ(opened, std::vector<std::string>{path});

    std::vector<CTable*> read;
    auto* manager = new ZelkorTable::StyleManager;
    // The test holds a reference of its own, so the styles outlive the tables read; those are
    // deleted first, then the reference is released.
    manager->AddRef();
    ASSERT_EQ(brackmere.OpenExcelFile(read, path.c_str(), manager), 1) << messages.Texts().back();
    ASSERT_EQ(read.size(), 2u);
    CTable& back = *read[0];
    // The sheet keeps only one name, so the imported table gets it both as its ID and as its name.
    EXPECT_EQ(back.GetTableID(), "资产负债表");
    EXPECT_EQ(back.GetTableName(), "资产负债表");
    EXPECT_EQ(read[1]->GetTableID(), "利润表");
    EXPECT_EQ(back.GetColumnCount(), 30);
    // The merge over columns 0 to 2 of one row comes back as 3 columns by 1 row, and the cells it
    // covers are no longer effective.
    EXPECT_EQ(back.GetCell(0, 0).GetCoveredScale(), CSize(3, 1));
    EXPECT_EQ(back.GetCell(0, 0).GetText(), "标题");
    EXPECT_FALSE(back.GetCell(0, 1).IsEffective());
    EXPECT_TRUE(back.GetCell(1, 0).IsNumeric());
    EXPECT_EQ(back.GetCell(1, 0).GetDecimal(), 0);
    EXPECT_TRUE(back.GetCell(1, 1).IsNumeric());
    EXPECT_EQ(back.GetCell(1, 1).GetDecimal(), 2);
    EXPECT_TRUE(back.GetCell(1, 2).IsText());
    EXPECT_EQ(back.GetCell(1, 2).GetText(), "007");
    EXPECT_EQ(back.GetRowHeight(0, 0), 100);  // 100 -> 20 points -> 100
    // The width passes through a count of characters and loses 7 units on the way, while the
    // height, at 5 units to the point, returns exactly.
    EXPECT_EQ(back.GetColWidth(0, 0), 493);   // 500 -> 16 characters -> 493
    for (CTable* table : read)
        delete table;
    manager->Release();
}

TEST_F(Brackmere, NamesCellsAndScalesLikeTheSpreadsheetProgram)
{
    auto wide = TableTest::MakeTable(2, 30);
    auto narrow = TableTest::MakeTable(2, 3);
    // The first argument counts cells row by row, so the table's width decides the name: 26 of 30
    // columns is still in row 1, at AA, while 3 of 3 columns starts row 2. The last argument moves
    // the name down by that many rows, from A2 to A4.
    EXPECT_EQ(brackmere.GetExcelCellName(26, wide.get(), 0), "AA1");
    EXPECT_EQ(brackmere.GetExcelCellName(3, narrow.get(), 0), "A2");
    EXPECT_EQ(brackmere.GetExcelCellName(3, narrow.get(), 2), "A4");
    float out = 0;
    brackmere.ScaleSingle_Excel(100, out, 0, 1);
    EXPECT_FLOAT_EQ(out, 16.2f);
    brackmere.ScaleSingle_Excel(100, out, 1, 1);
    EXPECT_FLOAT_EQ(out, 100);
}

TEST_F(Brackmere, ACancelledOrFailedExportKeepsTheOldFile)
{
    auto table = WideTable("T");
    const std::string path = dir / "old.xlsx";
    // Plain text instead of a workbook, so that anything written to the file shows in the
    // comparison.
    ReportTest::WriteFile(path, "the old workbook");

    dialogs.Answer(path);
    CancelAtFirstDispatch();
    brackmere.SaveOneTableAsExcelFile(table.get());
    EXPECT_EQ(ReportTest::ReadFile(path), "the old workbook");
    // A cancel is the user's own choice and brings up no message, unlike the failures below.
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);  // no temporary file left

    // A file another program holds locked is not touched.
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The lock belongs to this opening of the file, so it also stands against another opening
    // within the same process. Closing the descriptor releases it.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    dialogs.Answer(path);
    brackmere.SaveOneTableAsExcelFile(table.get());
    ::close(fd);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"要覆盖的文件当前正在被使用，不能导出该文件！\n\n请将该文件关闭后再试"});
    EXPECT_EQ(ReportTest::ReadFile(path), "the old workbook");

    // A folder in the way of the target, and a folder that does not exist.
    messages.Clear();
    const std::string folder = dir / "folder.xlsx";
    std::filesystem::create_directory(folder);
    dialogs.Answer(folder);
    // Both answers are queued at once and used in order, one for each of the two exports below.
    dialogs.Answer(dir / "missing/book.xlsx");
    brackmere.SaveOneTableAsExcelFile(table.get());
    brackmere.SaveOneTableAsExcelFile(table.get());
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"保存文件失败", "保存文件失败"}));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The old workbook and the folder in its way: the failed exports left no temporary file and
    // did not create the missing folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);

    // The export that completes replaces the old file; nothing is left over.
    messages.Clear();
    dialogs.Answer(path);
    messages.Answer(IDNO);
    brackmere.SaveOneTableAsExcelFile(table.get());
    EXPECT_NE(ReportTest::ReadFile(path), "the old workbook");
    // The old file is moved to the trash instead of being overwritten, so its content can still be
    // had there.
    EXPECT_EQ(ReportTest::ReadFile((trashHome.path / "Trash/files/old.xlsx").string()), "the old workbook");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);
}

TEST_F(Brackmere, ImportDropsACancelledSheetAndStopsAtOneItCannotRead)
{
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    auto parts = XlsxTest::OneSheet("<sheetData><row r=\"1\" ht=\"15\"><c r=\"A1\"><v>1</v></c></row></sheetData>");
    std::string workbook = "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\"><sheets>";
    std::string rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // A sheet needs three things that agree: its entry in the workbook, a relationship with the
    // same rId, and the part that relationship points to. All three sheets share the content of
    // the first.
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        workbook += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts["xl/worksheets/sheet" + n + ".xml"] = parts["xl/worksheets/sheet1.xml"];
    }
    parts["xl/workbook.xml"] = workbook + "</sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    const std::string path = dir / "three.xlsx";
    ASSERT_TRUE(XlsxTest::WritePackage(path, parts));

    auto* manager = new ZelkorTable::StyleManager;
    manager->AddRef();
    std::vector<CTable*> tables;
    // The button is pressed only once, during the first sheet. That sheet is dropped, the import
    // goes on with S2 and S3, and the result is still 1.
    CancelAtFirstDispatch();
    ASSERT_EQ(brackmere.OpenExcelFile(tables, path.c_str(), manager), 1);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->GetTableID(), "S2");
    EXPECT_EQ(tables[1]->GetTableID(), "S3");
    // The row height of 15 points becomes 75, at 5 units to the point.
    EXPECT_EQ(tables[0]->GetRowHeight(0, 0), 75);
    EXPECT_EQ(tables[0]->GetColWidth(0, 0), 260);  // no width: 8.43 characters

    // The third sheet refers to a shared string that is not there: the
    // tables before it stay.
    parts["xl/worksheets/sheet3.xml"] = "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns +
                                        "\"><sheetData><row><c r=\"A1\" t=\"s\"><v>4</v></c></row></sheetData></worksheet>";
    ASSERT_TRUE(XlsxTest::WritePackage(path, parts));
    EXPECT_EQ(brackmere.OpenExcelFile(tables, path.c_str(), manager), 0);
    // The import adds to the list it is given: the two tables from before, then S1 and S2 of this
    // run, although the result is 0.
    ASSERT_EQ(tables.size(), 4u);
    ASSERT_EQ(messages.Texts().size(), 1u);
    // Searching backwards from position 0 finds the text only at the very start, so the cause that
    // follows it is left open.
    EXPECT_EQ(messages.Texts()[0].rfind("读取Excel文件" + path + "失败!\n", 0), 0u) << messages.Texts()[0];
    EXPECT_EQ(messages.Messages()[0].type & MB_ICONMASK, MB_ICONERROR);

    ReportTest::WriteFile(path, "no workbook");
    EXPECT_EQ(brackmere.OpenExcelFile(tables, path.c_str(), manager), 0);
    EXPECT_EQ(tables.size(), 4u);
    // No name: the dialog asks; cancelled, nothing is read.
    EXPECT_EQ(brackmere.OpenExcelFile(tables, nullptr, manager), 0);
    EXPECT_EQ(dialogs.Requests().back().filter, "电子表格文件(*.xlsx)|*.xlsx||");
    // The caller owns the tables of every import, also those of one that failed part way.
    for (CTable* table : tables)
        delete table;
    manager->Release();
}

TEST_F(Brackmere, CopyTableStoresOnlyWhatTheTargetCellTakes)
{
    auto source = TableTest::MakeTable(1, 4);
    auto target = TableTest::MakeTable(2, 4);
    for (int column = 0; column < 4; ++column)
        source->GetCell(0, column).SetText(column == 1 ? "9" : "1");
    ZelkorTable::DictionFactoryImpl dictions;
    auto* sex = new ZelkorTable::DictionImpl("XB", "性别");
    sex->AddDictItem("1", "男");
    dictions.AddDiction(sex);
    target->SetDictionFactory(&dictions);
    // One rectangle covers columns 0 and 1, so the same dictionary takes the "1" of the first and
    // refuses the "9" of the second.
    SetCellKeys(*target, CRect(0, 0, 1, 0), {{Keys::PROP_inputControl, "2"}, {Keys::PROP_dictionary, "XB"}});
    SetCellKeys(*target, CRect(2, 0, 2, 0), {{Keys::PROP_inputControl, "2"}, {Keys::PROP_dictionary, "NOSUCH"}});
    SetCellKeys(*target, CRect(3, 0, 3, 0), {{Keys::PROP_isStore, "false"}});
    // A value the target does not take leaves its cell empty and does not make the copy fail.
    EXPECT_EQ(CTableBrackmere::CopyTable(target.get(), source.get()), 1);
    EXPECT_EQ(target->GetCellValue(0, 0), "1");  // a code of the dictionary
    EXPECT_EQ(target->GetCellValue(0, 1), "");   // "9" is none
    EXPECT_EQ(target->GetCellValue(0, 2), "1");  // a missing dictionary checks nothing
    EXPECT_EQ(target->GetCellValue(0, 3), "");   // not stored
}

TEST_F(Brackmere, CopyTableInsertsTheFloatRowsTheSheetHas)
{
    // Source, top down: a head, "0", 1, 2, 3 and the total row.
    auto source = TableTest::MakeTable(6, 2);
    const char* lines[] = {"项目", "0", "1", "2", "3", "合计"};
    for (int row = 0; row < 6; ++row) {
        source->GetCell(row, 0).SetText(lines[row]);
        source->GetCell(row, 1).SetText(std::to_string(row * 10));
    }
    // Target: a head, the float template and the total row.
    auto target = TableTest::MakeTable(3, 2);
    target->SetFloatTemplateRow(1, true);
    // The float region at row 1 starts without rows of its own; the model must be bound before the
    // copy, which inserts the rows through it.
    TableTest::FloatModel model(*target, {{1, 0}});
    target->SetTableModel(&model);
    EXPECT_EQ(CTableBrackmere::CopyTable(target.get(), source.get()), 1);
    // The line "0" goes to the template row that is already there, so only 1, 2 and 3 need new
    // rows: 3 + 3 = 6.
    ASSERT_EQ(target->GetRowCount(), 6);  // three float rows inserted
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(target->GetCellValue(row, 0), lines[row]) << row;
        EXPECT_EQ(target->GetCellValue(row, 1), std::to_string(row * 10)) << row;
    }
    EXPECT_EQ(target->GetCellValue(5, 0), "");  // the total row is not the sheet's
    // The model is destroyed before the table, being declared after it, so the table must let go
    // of it first.
    target->SetTableModel(nullptr);
}

}  // namespace
