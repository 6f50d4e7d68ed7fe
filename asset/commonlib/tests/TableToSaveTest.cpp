// Saving asset tables: the file kinds by extension, the text and CSV forms,
// the workbook read back with the exchange core's reader, and every failure
// or cancel leaving the old file as it was.

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "asset/commonlib/grid/DesktopOpen.h"
#include "asset/commonlib/grid/TableBrackmere.h"
#include "asset/commonlib/grid/TableToSave.h"
#include "common/xlsx/WorkbookReader.h"
#include "platform/fs/AtomicFile.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/tests/DesktopProgramSupport.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

using Tessilon::TableToSave;

// QApplication keeps references to argc and argv for as long as it lives, so they are static. One
// application serves the whole process: an existing one is reused, and the one made here is not
// deleted.
void TableToSaveTestApp()
{
    static int argc = 1;
    static char name[] = "tessilon_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// The new style is derived from the cell's present one and differs only in the two keys, the kind
// under "a" and the number of decimals under "d".
void SetKind(CTable& table, int row, int col, const char* kind, int decimals)
{
    Properties keys;
    keys.SetString("a", kind);
    keys.SetInt("d", decimals);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
}

std::unique_ptr<CTable> SaveTable(int rows, int cols, const char* name = "设备")
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "SB", name);
    table->OnNewTable(rows, cols, 0, 0);
    return table;
}

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    return AtomicFile::ReadBytes(path, bytes) ? bytes : "<none>";
}

// Presses Cancel of the progress window the first time events are
// dispatched, which is at the first step of the export.
void CancelProgressAtFirstDispatch()
{
    // A zero timer fires only when events are next processed, so this has to be called before the
    // export, whose own dispatching then runs the lambda. Only visible buttons are clicked, which
    // passes over windows that are hidden.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* button : top->findChildren<QAbstractButton*>(QStringLiteral("2")))
                if (button->isVisible())
                    button->click();
    });
}

struct TableSaving : ::testing::Test {
    TableSaving()
    {
        TableToSaveTestApp();
        // The old file of a replaced workbook goes to a trash of the test's,
        // and the desktop has a program for workbooks.
        programs.Register(UiQtTest::DesktopPrograms::kWorkbook);
        // The opener is replaced by one that records the path and reports success, so no program
        // is started. It captures the fixture, so the destructor must put the previous one back
        // before the fixture is gone.
        previousOpener = Tessilon::SetDesktopOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    ~TableSaving() override
    {
        Tessilon::SetDesktopOpener(previousOpener);
    }

    ZkTest::TempDir dir;
    ZkTest::TempDir trash;
    // Built from the path of trash, which therefore has to be declared before it.
    UiQtTest::DesktopPrograms programs{trash.path.string()};
    RecordingMessageSink messages;
    RecordingFileDialog dialogs;
    std::vector<std::string> opened;
    Tessilon::DesktopOpener previousOpener;
    TableToSave saver;
};

// Where the desktop has no program for workbooks, the export does not offer
// to open the file, whose 是 would open nothing.
TEST_F(TableSaving, NoProgramForWorkbooksAsksNothingAfterTheExport)
{
    // This takes away the program that the fixture's constructor registered.
    std::filesystem::remove_all(trash.path / "applications");
    auto table = SaveTable(2, 2);
    table->SetCellValue(0, 0, "设备");
    std::vector<CTable*> tables{table.get()};
    const std::string path = dir / "book.xlsx";
    EXPECT_EQ(saver.SaveExcel(path, tables), 1);
    // A workbook is a ZIP archive and begins with "PK"; rfind at position 0 is a test of the
    // prefix.
    EXPECT_EQ(ReadAll(path).rfind("PK", 0), 0u);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    EXPECT_EQ(opened, std::vector<std::string>{});
}

TEST_F(TableSaving, TheExtensionAsTypedChoosesTheKindOfFile)
{
    auto table = SaveTable(2, 2);
    table->SetCellValue(0, 0, "设备");
    std::vector<CTable*> tables{table.get()};
    // Both .xlsx and .xls give a ZIP workbook, while an extension that matches none of the known
    // ones, such as .dat or the upper-case .XLS, gives XML. The text kinds begin with 设备 in GBK,
    // followed by the separator for the empty second column.
    const struct {
        const char* name;
        const char* starts;  // the file's first bytes
    } cases[] = {
        {"a.xlsx", "PK"},     {"b.xls", "PK"},      {"c.XLS", "<?xml"},  // letter case counts
        {"d.xml", "<?xml"},   {"e.dat", "<?xml"},   {"f.txt", "\xC9\xE8\xB1\xB8\t\r\n"},
        {"g.csv", "\xC9\xE8\xB1\xB8,\r\n"},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        dialogs.Answer(path);
        // The answer is no, so the opener must not have been called by the end of the loop.
        messages.Answer(IDNO);
        EXPECT_EQ(saver.SaveFile(tables, 0, nullptr, nullptr, nullptr), 1) << c.name;
        EXPECT_EQ(ReadAll(path).rfind(c.starts, 0), 0u) << c.name;
    }
    ASSERT_FALSE(dialogs.Requests().empty());
    EXPECT_FALSE(dialogs.Requests()[0].open);
    EXPECT_EQ(dialogs.Requests()[0].defaultExt, "xlsx");
    // The filter lists a label and its pattern in turn, each followed by a bar, with one more bar
    // to end the list.
    EXPECT_EQ(dialogs.Requests()[0].filter,
              "Excel 文件(*.xlsx)|*.xlsx|文本文件(制表符分割)(*.txt)|*.txt|CSV (逗号分割)(*.csv)|*.csv||");
    EXPECT_EQ(opened, std::vector<std::string>{});

    // A cancelled dialog saves nothing; an index past the list has no
    // table to write as text.
    EXPECT_EQ(saver.SaveFile(tables, 0, nullptr, nullptr, nullptr), 0);
    dialogs.Answer(dir / "h.txt");
    // The call still returns 1 although no file is made, so the result alone does not tell that
    // text was written.
    EXPECT_EQ(saver.SaveFile(tables, 3, nullptr, nullptr, nullptr), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "h.txt"));
}

TEST_F(TableSaving, TextHasAFieldPerShownColumnAndCsvQuotesWhatWouldShiftColumns)
{
    auto table = SaveTable(4, 4);
    table->SetCellValue(0, 0, "设备");
    table->SetCellValue(0, 1, "a,b");
    table->SetCellValue(0, 2, "say \"hi\"");
    table->SetCellValue(1, 0, "two\nlines");
    table->SetCellValue(1, 1, "隐藏");  // in the hidden row
    table->SetCellValue(2, 0, "合并");
    table->SetCellValue(3, 3, "隐");  // in the hidden column
    table->SetCellValue(2, 1, "covered");
    // A hidden row is left out altogether, whereas a hidden column keeps an empty field, so every
    // line has four fields and three separators.
    table->SetRowHidden(1, true);
    table->SetColHidden(3, true);
    table->CreateRefTable();
    // CRect takes left, top, right, bottom: columns 0 to 1 of row 2. The text "covered" at (2, 1)
    // thereby falls under the merged cell.
    table->CreateMergedArea(CRect(0, 2, 1, 2));

    // The hidden last column leaves its separator; a covered cell is empty.
    EXPECT_EQ(TableToSave::TextOf(*table, '\t'),
              "\xC9\xE8\xB1\xB8\ta,b\tsay \"hi\"\t\r\n"
              "\xBA\xCF\xB2\xA2\t\t\t\r\n"
              "\t\t\t\r\n");
    // With commas as separators, a field holding a comma, a quote or a line break is put in quotes
    // and its own quotes are doubled; the tab form above leaves the comma and the quotes as they
    // are.
    table->SetRowHidden(1, false);
    EXPECT_EQ(TableToSave::TextOf(*table, ','),
              "\xC9\xE8\xB1\xB8,\"a,b\",\"say \"\"hi\"\"\",\r\n"
              "\"two\nlines\",\xD2\xFE\xB2\xD8,,\r\n"
              "\xBA\xCF\xB2\xA2,,,\r\n"
              ",,,\r\n");

    const std::string path = dir / "t.csv";
    ASSERT_EQ(saver.SaveText(path, table.get(), ','), 1);
    EXPECT_EQ(ReadAll(path), TableToSave::TextOf(*table, ','));
    // A null table gives 0 without a message, as the check after it shows.
    EXPECT_EQ(saver.SaveText(path, nullptr, ','), 0);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(TableSaving, AFailedWriteSaysSoAndKeepsTheOldFile)
{
    auto table = SaveTable(1, 1);
    table->SetCellValue(0, 0, "新");
    std::vector<CTable*> tables{table.get()};

    // The folder does not exist, so neither kind of file can be opened for writing, and the
    // message carries the full path.
    const std::string missing = dir / "none/t.txt";
    EXPECT_EQ(saver.SaveText(missing, table.get(), '\t'), 0);
    EXPECT_EQ(saver.SaveXMLFile(dir / "none/t.xml", tables, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"不能打开文件:" + missing,
                                                          "不能打开文件:" + (dir / "none/t.xml")}));

    // A folder in the way of the target: the rename fails, the folder stays.
    const std::string folder = dir / "t.txt";
    std::filesystem::create_directory(folder);
    messages.Clear();
    // The message differs from the one for a missing folder: here writing can begin, and it is the
    // last step that fails.
    EXPECT_EQ(saver.SaveText(folder, table.get(), '\t'), 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"保存文件" + folder + "失败!"});
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "a temporary file was left";
}

// A file-size limit in a child process makes the writing fail part way.
TEST_F(TableSaving, AWriteThatFailsPartWayKeepsTheOldFile)
{
    // Each row is 16 bytes of GBK text, 3 tabs and a line end of 2, so 200 rows make 4200 bytes,
    // well over the limit of 1000 set below.
    auto table = SaveTable(200, 4);
    for (int row = 0; row < 200; ++row)
        table->SetCellValue(row, 0, "设备设备设备设备");
    const std::string path = dir / "t.txt";
    ASSERT_TRUE(AtomicFile::SaveBytes(path, "old"));
    // The limit is set in a child because a lowered hard limit cannot be raised again without
    // privileges and would hit every later test. The child answers by its exit status alone, and
    // _exit skips the destructors, so the folder is still there for the parent to check.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process; ignored, it lets the write fail with an error
        // that the saver has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        messages.Clear();
        const int saved = saver.SaveText(path, table.get(), '\t');
        const bool told = messages.Texts() == std::vector<std::string>{"保存文件" + path + "失败!"};
        ::_exit(saved == 0 && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no failure, or not the writing's message";
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "a temporary file was left";
}

TEST_F(TableSaving, TheWorkbookHoldsMergesFormatsAndLeavesHiddenRowsAndColumnsEmpty)
{
    auto table = SaveTable(8, 5, "设备表");
    table->CreateRefTable();
    table->CreateMergedArea(CRect(1, 4, 2, 6));  // 2 columns x 3 rows at (4, 1)
    table->SetCellValue(4, 1, "合并");
    SetKind(*table, 0, 0, "numeric", 3);
    table->SetCellValue(0, 0, "1.5");
    SetKind(*table, 0, 1, "numeric", 0);
    table->SetCellValue(0, 1, "7");
    // The texts in the hidden row and the hidden column must be missing from the sheet, which is
    // why those cells are filled at all.
    table->SetCellValue(1, 0, "行隐藏");
    table->SetCellValue(0, 3, "列隐藏");
    // This cell lies beyond both the hidden row and the hidden column. Found again at (7, 4), it
    // shows that the sheet keeps their places instead of closing up.
    table->SetCellValue(7, 4, "末");
    table->SetRowHidden(1, true);
    table->SetColHidden(3, true);
    table->SetRowHeight(0, 200);
    table->SetColWidth(0, 1000);

    const std::string path = dir / "book.xlsx";
    std::vector<CTable*> tables{table.get()};
    // Yes leads to the opener, which must get exactly the path that was saved.
    messages.Answer(IDYES);
    EXPECT_EQ(saver.SaveExcel(path, tables), 1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"导出Excel文件完毕!是否用Microsoft Excel打开该文件"});
    EXPECT_EQ(opened, std::vector<std::string>{path});

    Xlsx::Workbook book;
    std::string error;
    ASSERT_TRUE(Xlsx::ReadWorkbook(path, book, error)) << error;
    ASSERT_EQ(book.sheets.size(), 1u);
    const Xlsx::Sheet& sheet = book.sheets[0];
    EXPECT_EQ(sheet.name, "设备表");
    // Gives nullptr for a cell the sheet does not hold, so an absent cell can be told from one
    // that is present but empty.
    auto at = [&sheet](int row, int column) -> const Xlsx::SheetCell* {
        for (const Xlsx::SheetCell& cell : sheet.cells)
            if (cell.row == row && cell.column == column)
                return &cell;
        return nullptr;
    };
    ASSERT_EQ(sheet.merges.size(), 1u);
    // The sheet's merge is read top first, while CRect above starts with left, so the same area
    // appears as 4, 1, 6, 2.
    EXPECT_EQ((std::vector<int>{sheet.merges[0].top, sheet.merges[0].left, sheet.merges[0].bottom,
                                sheet.merges[0].right}),
              (std::vector<int>{4, 1, 6, 2}));  // B5:C7
    ASSERT_NE(at(4, 1), nullptr);
    EXPECT_EQ(book.TextOf(*at(4, 1)), "合并");
    ASSERT_NE(at(0, 0), nullptr);
    // Three decimals give three zeros after the point, and none drops the point as well. In
    // Excel's notation the underscore and the space after it leave a gap the width of a space.
    EXPECT_EQ(book.FormatOf(*at(0, 0)).numFormat, "0.000_ ");
    EXPECT_DOUBLE_EQ(at(0, 0)->number, 1.5);
    EXPECT_EQ(book.FormatOf(*at(0, 1)).numFormat, "0_ ");
    EXPECT_EQ(at(1, 0), nullptr);
    EXPECT_EQ(at(0, 3), nullptr);
    ASSERT_NE(at(7, 4), nullptr);
    EXPECT_EQ(book.TextOf(*at(7, 4)), "末");
    // (200 / 5) x 1.023 x 72 / 96 and (1000 / 5) x 0.162 x 72 / 96, cut.
    EXPECT_DOUBLE_EQ(sheet.RowPoints(0), 30);
    EXPECT_NEAR(sheet.ColumnChars(0), 24, 0.01);
}

TEST_F(TableSaving, AReadOnlyHeldOrCancelledTargetKeepsTheOldFileByteForByte)
{
    auto table = SaveTable(3, 3);
    table->SetCellValue(0, 0, "新");
    std::vector<CTable*> tables{table.get()};
    const std::string path = dir / "old.xlsx";
    const std::string old = "old bytes";
    ASSERT_TRUE(AtomicFile::SaveBytes(path, old));

    {
        // An flock belongs to the open file description, so this lock also stands against another
        // opening of the file in the same process. It ends with the close, before the read-only
        // case begins.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        saver.SaveExcel(path, tables);
        ::close(fd);
    }
    ::chmod(path.c_str(), 0444);
    saver.SaveExcel(path, tables);
    ::chmod(path.c_str(), 0644);
    // The third attempt has a free and writable target, so the cancel is what stops it. A cancel
    // says nothing, hence two messages for three attempts.
    CancelProgressAtFirstDispatch();
    saver.SaveExcel(path, tables);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"要覆盖的文件当前正在被使用，不能导出该文件！\n\n请将该文件关闭后再试",
                                        "文件只读，无法保存"}));
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "a temporary file was left";
}

TEST_F(TableSaving, ATableLargerThanASheetIsRefusedWithoutAFile)
{
    // A sheet holds 1048576 rows, and this table has one more.
    auto table = SaveTable(1048577, 1);
    std::vector<CTable*> tables{table.get()};
    const std::string path = dir / "big.xlsx";
    saver.SaveExcel(path, tables);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"导出文件失败"});
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AssetExcelCellName, ColumnLettersGoOnPastZ)
{
    // Two widths are used because the index counts cells row by row, so the same number means
    // another cell in a table of another width.
    auto table = SaveTable(1, 800);
    auto small = SaveTable(1, 40);
    Tessilon::CTableBrackmere brackmere;
    // The row is the index divided by the column count, plus the offset, and the column is the
    // remainder. With 40 columns, 2 x 40 + 27 is column 27 of the third row, AB3; with 800, index
    // 1503 is column 703 of the second row, and the offset of 1 makes it AAB3. Column 701 is the
    // last with two letters, ZZ, and 702 starts at AAA.
    const struct {
        CTable* table;
        int index;
        int offset;
        const char* name;
    } cases[] = {
        {small.get(), 2 * 40 + 27, 0, "AB3"}, {small.get(), 0, 4, "A5"},       {table.get(), 25, 0, "Z1"},
        {table.get(), 26, 0, "AA1"},          {table.get(), 701, 0, "ZZ1"},    {table.get(), 702, 0, "AAA1"},
        {table.get(), 800 + 703, 1, "AAB3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brackmere.GetExcelCellName(c.index, c.table, c.offset), c.name) << c.index;
}

}  // namespace
