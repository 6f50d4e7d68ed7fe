/*
 * Checks that a table survives the trip into an xlsx workbook and back, and that saving swaps the
 * target file as a whole. The fixture's table goes through a WorkbookWriter into a file,
 * ReadWorkbook loads that file into a Workbook, and TableFromSheet turns a sheet into a second
 * table to compare. The number and date test skips the writer and feeds hand-made sheet XML to the
 * reader. In the save tests a WorkbookFile gives a temporary path after Begin, the bytes are
 * written there, and Commit puts them at the target.
 */
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "common/xlsx/SheetTable.h"
#include "common/xlsx/TableSheetWriter.h"
#include "common/xlsx/WorkbookFile.h"
#include "common/xlsx/WorkbookReader.h"
#include "common/xlsx/XlsxProgress.h"
#include "common/xlsx/tests/XlsxTestSupport.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSteps.h"
#include "platform/testsupport/TestSupport.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

using Keys = ZelkorTable::CommandCellsPropertyKeys;

// Sets string properties on a block of cells by running a command on the table, so values such as
// "2" or "false" are passed as text. The rectangle is in cells, column before row: CRect(1, 1, 1,
// 1) is one cell, while GetCell takes the row first.
void SetKeys(CTable& table, CRect cells, std::initializer_list<std::pair<const char*, const char*>> values)
{
    Properties keys;
    for (const auto& [key, value] : values)
        keys.SetString(key, value);
    table.Execute(new ZelkorTable::CommandCellsProperty(&table, cells, keys, nullptr));
}

// Turns table units into sheet units. With the fixture's sizes, a row height of 100 gives 100 / 5
// = 20 points, and a column width of 500 gives 100 * 0.162 = 16.2, cut to 16 characters.
Xlsx::ExportOptions Options()
{
    Xlsx::ExportOptions options;
    options.rowPoints = [](const CTable& t, int row) { return static_cast<double>(t.GetRowHeight(row, 0) / 5); };
    options.columnChars = [](const CTable& t, int column) {
        return std::trunc(static_cast<float>(t.GetColWidth(column, 0) / 5) * 0.162f);
    };
    return options;
}

// A progress that stops at the n-th check.
class StopAt : public Xlsx::ExchangeProgress {
public:
    explicit StopAt(int n) : m_n(n) {}
    void SetStatus(const std::string&) override {}
    void Step() override { ++steps; }
    // Counts down before comparing, so StopAt(2) answers false, then true. The answer is true for
    // that one call and false again after it, so the caller has to stop at the first true. A
    // negative start moves away from zero and does not cancel.
    bool CheckCancel() override { return --m_n == 0; }
    int steps = 0;

private:
    int m_n;
};

// Three rows of 30 columns: a title merged over the first three columns, then a row with one cell
// for each kind of format under test. Each test gets its own table and its own folder.
struct WrittenTable : ::testing::Test {
    WrittenTable() : table(new ZelkorTable::StyleManager, "T01", "资产负债表")
    {
        table.OnNewTable(3, 30, false);
        table.CreateRefTable();
        table.CreateMergedArea(CRect(0, 0, 2, 0));
        table.GetCell(0, 0).SetText("标题");
        SetKeys(table, CRect(0, 1, 0, 1), {{Keys::PROP_dataType, "numeric"}, {Keys::PROP_floatCount, "0"}});
        SetKeys(table, CRect(1, 1, 1, 1), {{Keys::PROP_dataType, "numeric"}, {Keys::PROP_floatCount, "2"}});
        SetKeys(table, CRect(2, 1, 2, 1), {{Keys::PROP_dataType, "text"}});
        SetKeys(table, CRect(3, 1, 3, 1), {{Keys::PROP_dataType, "date"}});
        // A numeric cell that is not stored: the export is expected to write its "8" as text in
        // the "@" format, not as a number.
        SetKeys(table, CRect(4, 1, 4, 1), {{Keys::PROP_dataType, "numeric"}, {Keys::PROP_isStore, "false"}});
        table.GetCell(1, 0).SetText("12");
        table.GetCell(1, 1).SetText("3.50");
        table.GetCell(1, 2).SetText("007");
        table.GetCell(1, 3).SetText("2024-02-29");
        table.GetCell(1, 4).SetText("8");
        // Column 26 is the first whose sheet name has two letters, AA, so this cell tests column
        // references past Z.
        table.GetCell(1, 26).SetText("aa");
        table.SetRowHeight(0, 100);
        table.SetColWidth(0, 500);
    }

    CTable table;
    ZkTest::TempDir dir;
};

TEST_F(WrittenTable, ReadsBackWithMergesFormatsSizesAndValues)
{
    const std::string path = dir / "out.xlsx";
    {
        // The inner scope ends the writer's life before the file is read back.
        Xlsx::WorkbookWriter writer(path);
        Xlsx::NoProgress none;
        // WriteTable returns true when it was cancelled, so false here means the whole sheet was
        // written.
        EXPECT_FALSE(writer.WriteTable(table, Options(), none));
        std::string error;
        ASSERT_TRUE(writer.Close(error)) << error;
    }
    Xlsx::Workbook book;
    std::string error;
    ASSERT_TRUE(Xlsx::ReadWorkbook(path, book, error)) << error;
    ASSERT_EQ(book.sheets.size(), 1u);
    const Xlsx::Sheet& sheet = book.sheets[0];
    EXPECT_EQ(sheet.name, "资产负债表");
    ASSERT_EQ(sheet.merges.size(), 1u);
    EXPECT_EQ(sheet.merges[0].left, 0);
    EXPECT_EQ(sheet.merges[0].right, 2);
    EXPECT_EQ(sheet.merges[0].bottom, 0);
    // Indexes the cells by row and column. The pointers lead into sheet.cells, so the book must
    // stay unchanged while the map is in use.
    std::map<std::pair<int, int>, const Xlsx::SheetCell*> at;
    for (const Xlsx::SheetCell& cell : sheet.cells)
        at[{cell.row, cell.column}] = &cell;
    // Stands in for a cell that is not in the sheet, so a lookup fails an expectation instead of
    // following a null pointer. Its Error kind also tells an absent cell from one that is present
    // but Empty, as the covered (0, 1) must be.
    static const Xlsx::SheetCell missing{-1, -1, Xlsx::SheetCell::Error, "missing", 0, 0};
    auto At = [&](int row, int column) -> const Xlsx::SheetCell* {
        const auto found = at.find({row, column});
        return found != at.end() ? found->second : &missing;
    };
    EXPECT_EQ(book.TextOf(*At(0, 0)), "标题");
    EXPECT_EQ(At(0, 1)->kind, Xlsx::SheetCell::Empty);  // covered: format only
    EXPECT_EQ(At(1, 0)->kind, Xlsx::SheetCell::Number);
    EXPECT_EQ(book.FormatOf(*At(1, 0)).numFormat, "0_ ");
    EXPECT_DOUBLE_EQ(At(1, 1)->number, 3.5);
    EXPECT_EQ(book.FormatOf(*At(1, 1)).numFormat, "0.00_ ");
    EXPECT_EQ(At(1, 2)->kind, Xlsx::SheetCell::String);  // "@" keeps "007"
    EXPECT_EQ(book.TextOf(*At(1, 2)), "007");
    EXPECT_EQ(book.FormatOf(*At(1, 2)).numFormat, "@");
    EXPECT_EQ(At(1, 3)->kind, Xlsx::SheetCell::Number);  // a date value
    // Dates are stored as a count of days from 1899-12-30; 2024-02-29 is day 45351.
    EXPECT_DOUBLE_EQ(At(1, 3)->number, 45351);
    EXPECT_EQ(book.FormatOf(*At(1, 3)).numFormat, "yyyy-m-d");
    EXPECT_EQ(book.FormatOf(*At(1, 4)).numFormat, "@");  // not stored
    EXPECT_EQ(book.TextOf(*At(1, 4)), "8");
    EXPECT_EQ(book.TextOf(*At(1, 26)), "aa");
    EXPECT_DOUBLE_EQ(sheet.RowPoints(0), 20);
    EXPECT_DOUBLE_EQ(sheet.ColumnChars(0), 16);

    // Back into a table: the merge, the types, the decimals, the date text.
    CTable back(new ZelkorTable::StyleManager, "A", "");
    Xlsx::ImportOptions options;
    Xlsx::NoProgress none;
    ASSERT_TRUE(Xlsx::TableFromSheet(back, book, sheet, options, none));
    // The table was made with the ID "A"; the import replaces it with the sheet's name.
    EXPECT_EQ(back.GetTableID(), "资产负债表");
    // The last text is in column 26, yet all 30 columns come back, because cells without text are
    // written too.
    EXPECT_EQ(back.GetColumnCount(), 30);
    // The corner holds the merge's size, 3 columns by 1 row. A covered cell holds its distance
    // from the corner instead, so (0, 2) gives 2 columns and 0 rows.
    EXPECT_EQ(back.GetCell(0, 0).GetCoveredScale(), CSize(3, 1));
    EXPECT_FALSE(back.GetCell(0, 2).IsEffective());
    EXPECT_EQ(back.GetCell(0, 2).GetMappingBox(), CSize(2, 0));
    EXPECT_TRUE(back.GetCell(1, 1).IsNumeric());
    EXPECT_EQ(back.GetCell(1, 1).GetDecimal(), 2);
    EXPECT_EQ(back.GetCell(1, 1).GetText(), "3.50");
    EXPECT_TRUE(back.GetCell(1, 2).IsText());
    EXPECT_EQ(back.GetCell(1, 2).GetText(), "007");
    EXPECT_TRUE(back.GetCell(1, 3).IsDate());
    EXPECT_EQ(back.GetCell(1, 3).GetText(), "2024-02-29");
    // Filling the table by import must leave no undo step behind.
    EXPECT_FALSE(back.CanUndo());
}

TEST_F(WrittenTable, ACancelStopsTheSheetAtOnce)
{
    Xlsx::WorkbookWriter writer(dir / "out.xlsx");
    StopAt stop(2);
    EXPECT_TRUE(writer.WriteTable(table, Options(), stop));
    // Checked after each effective cell: (0, 0), then (0, 3) past the merge.
    EXPECT_EQ(stop.steps, 4);
}

TEST_F(WrittenTable, RowsAndColumnsLeftOutAsTheCellsOfThemWouldBe)
{
    // Row 1 and column 0 (the merge's corner) left out, cell by cell or as
    // whole rows and columns: the same sheet.
    auto written = [this](const Xlsx::ExportOptions& options) {
        const std::string path = dir / "left-out.xlsx";
        Xlsx::WorkbookWriter writer(path);
        // Used as a step counter here; starting at -1 it does not cancel.
        StopAt never(-1);
        EXPECT_FALSE(writer.WriteTable(table, options, never));
        std::string error;
        EXPECT_TRUE(writer.Close(error)) << error;
        Xlsx::Workbook book;
        EXPECT_TRUE(Xlsx::ReadWorkbook(path, book, error)) << error;
        // Copies plain values out, with text already resolved through the book, because the book
        // is gone when the lambda returns.
        std::vector<std::tuple<int, int, int, std::string, double>> cells;
        for (const Xlsx::SheetCell& cell : book.sheets.at(0).cells)
            cells.emplace_back(cell.row, cell.column, cell.kind, book.TextOf(cell), cell.number);
        return std::make_tuple(cells, book.sheets.at(0).merges.size(), never.steps);
    };
    Xlsx::ExportOptions byCell = Options(), byLine = Options();
    byCell.skipCell = [](const CTable&, int row, int column) { return row == 1 || column == 0; };
    byLine.skipRow = [](const CTable&, int row) { return row == 1; };
    byLine.skipColumn = [](const CTable&, int column) { return column == 0; };
    const auto expected = written(byCell);
    // Rows 0 and 2 of 29 columns, but for the merge's covered (0, 1) and (0, 2).
    EXPECT_EQ(std::get<0>(expected).size(), 56u);
    // Leaving out the corner drops the whole merge, although columns 1 and 2 are still exported.
    EXPECT_EQ(std::get<1>(expected), 0u);
    // 2 rows of 29 columns are 58 steps; the two covered cells are stepped over but not written,
    // hence 56 cells above.
    EXPECT_EQ(std::get<2>(expected), 58);
    // The tuple includes the step count, so skipping whole lines must report the same progress as
    // skipping their cells one by one.
    EXPECT_EQ(written(byLine), expected);
}

// A table of a class of its own, whose cells are set one by one through its
// virtual SetCellValue, as any table but a plain one is.
class OwnTable : public CTable {
public:
    using CTable::CTable;
};

TEST(XlsxImport, NumbersAndDatesGoIntoThePlainTableAsItsSetCellValueWouldPutThem)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "numbers.xlsx";
    // Ties at the sixth decimal, magnitudes from the smallest to the
    // largest, signs, and numbers in general (numeric, 2 decimals), text and
    // date formats.
    const char* numbers[] = {"0", "-0", "0.5", "2.5", "-2.5", "0.0078125", "1.0000005", "2.675", "1.005", "9.9999995",
                             "123456789.125", "0.0000005", "5e-324", "1e22", "1e300", "-1e300",
                             "1.7976931348623157e308", "-477747.4235", "0.0049996", "-2.0049996", "0.004996", "3.14159"};
    std::string data = "<sheetData>";
    // Raised before use, since sheet rows count from 1; after the loop it is the number of rows
    // the import must produce.
    int row = 0;
    for (const char* number : numbers) {
        data += "<row r=\"" + std::to_string(++row) + "\">";
        // Each number appears once under each of the five cell formats. The cells carry no
        // reference, so their order in the row decides their column.
        for (int style = 0; style < 5; ++style)
            data += "<c s=\"" + std::to_string(style) + "\"><v>" + number + "</v></c>";
        data += "</row>";
    }
    data += "</sheetData>";
    ASSERT_TRUE(XlsxTest::WritePackage(
        path, XlsxTest::OneSheet(data, "", "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.000_ \"/></numFmts>"
                                           "<cellXfs><xf/><xf numFmtId=\"1\"/><xf numFmtId=\"164\"/><xf numFmtId=\"49\"/>"
                                           "<xf numFmtId=\"2\"/></cellXfs>")));
    Xlsx::Workbook book;
    std::string error;
    ASSERT_TRUE(Xlsx::ReadWorkbook(path, book, error)) << error;
    ASSERT_EQ(book.sheets.size(), 1u);
    Xlsx::NoProgress none;
    CTable plain(new ZelkorTable::StyleManager, "A", "");
    OwnTable own(new ZelkorTable::StyleManager, "A", "");
    ASSERT_TRUE(Xlsx::TableFromSheet(plain, book, book.sheets[0], {}, none));
    ASSERT_TRUE(Xlsx::TableFromSheet(own, book, book.sheets[0], {}, none));
    ASSERT_EQ(plain.GetRowCount(), row);
    // Both tables must show the same text for every number and format, whichever way their cells
    // were set.
    for (int r = 0; r < row; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(plain.GetCell(r, c).GetText(), own.GetCell(r, c).GetText()) << numbers[r] << " in " << c;
    EXPECT_EQ(plain.GetCell(3, 0).GetText(), "2.50");
    // Style 2 has the format "0.000_ ", so 3.14159 is shown with three decimals.
    EXPECT_EQ(plain.GetCell(21, 2).GetText(), "3.142");
    // Rounded to six decimals first, as "%f" writes them: 0.005000, 0.004996.
    EXPECT_EQ(plain.GetCell(18, 4).GetText(), "0.01");
    EXPECT_EQ(plain.GetCell(20, 4).GetText(), "0.00");
    EXPECT_EQ(plain.GetCell(21, 3).GetText(), "");  // a number in a text cell gives nothing

    // Date serials, each as "%04d-%02d-%02d" of its day, or nothing past
    // 3,000,000 days either way.
    const std::pair<const char*, const char*> dates[] = {
        {"45351", "2024-02-29"},  {"0", "1899-12-30"},         {"-1", "1899-12-29"},  {"1.75", "1899-12-31"},
        {"-0.5", "1899-12-29"},   {"2958465", "9999-12-31"},   {"3000000", "10113-09-19"},
        {"-700000", "-017-06-18"}, {"-693594", "0000-12-31"}, {"-3000000", "-6314-04-10"}, {"3000001", ""}};
    data = "<sheetData><row r=\"1\">";
    for (const auto& date : dates)
        data += std::string("<c s=\"1\"><v>") + date.first + "</v></c>";
    data += "</row></sheetData>";
    ASSERT_TRUE(XlsxTest::WritePackage(path, XlsxTest::OneSheet(data, "", "<cellXfs><xf/><xf numFmtId=\"14\"/></cellXfs>")));
    // Reads into the same book again, so the new sheet must take the place of the earlier one at
    // index 0.
    ASSERT_TRUE(Xlsx::ReadWorkbook(path, book, error)) << error;
    CTable days(new ZelkorTable::StyleManager, "A", "");
    ASSERT_TRUE(Xlsx::TableFromSheet(days, book, book.sheets[0], {}, none));
    // The fraction is rounded down, not toward zero: 1.75 falls on day 1, 1899-12-31, and -0.5 on
    // day -1, 1899-12-29.
    for (int c = 0; c < static_cast<int>(std::size(dates)); ++c)
        EXPECT_EQ(days.GetCell(0, c).GetText(), dates[c].second) << dates[c].first;
}

TEST_F(WrittenTable, TheTargetIsReplacedOnlyWhenCommitted)
{
    const std::string target = dir / "old.xlsx";
    ZkTest::WriteFile(target, "old bytes");
    {
        Xlsx::WorkbookFile file(target);
        std::string error;
        ASSERT_TRUE(file.Begin(error)) << error;
        // A rename can replace a file in one step only within one file system, so the temporary
        // file has to lie beside the target.
        EXPECT_EQ(Path::Folder(file.TempPath()), Path::Folder(target));
        Xlsx::WorkbookWriter writer(file.TempPath());
        Xlsx::NoProgress none;
        writer.WriteTable(table, Options(), none);
        ASSERT_TRUE(writer.Close(error));
        // Going out of scope without Commit: the temporary file goes.
    }
    EXPECT_EQ(ZkTest::ReadFile(target), "old bytes");
    // One entry means that only the old workbook is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

    // A folder in the way is never replaced.
    const std::string folder = dir / "folder.xlsx";
    std::filesystem::create_directory(folder);
    Xlsx::WorkbookFile blocked(folder);
    std::string error;
    // Begin succeeds even with a folder at the target; the refusal comes from Commit.
    ASSERT_TRUE(blocked.Begin(error));
    ZkTest::WriteFile(blocked.TempPath(), "new");
    EXPECT_FALSE(blocked.Commit(error));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The old workbook and the folder. The blocked object is still alive here, so the failed
    // Commit itself must have removed the temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);
}

// A kill at each step of a commit leaves the old or the new workbook whole
// at the path; the next commit leaves nothing but the workbook there, and
// the workbook it replaced in the trash.
TEST(WorkbookCommit, AKillAtAnyStepLeavesAWholeWorkbookAndTheNextCommitNoTemporaryName)
{
    // The trash gets a folder of its own, so counting the entries of dir sees just the workbook
    // and what a commit left beside it.
    ZkTest::TempDir dir, data;
    const char* oldData = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. From here on oldData only
    // tells whether the variable was set.
    const std::string previous = oldData ? oldData : "";
    ::setenv("XDG_DATA_HOME", data.path.c_str(), 1);
    const std::string target = dir / "book.xlsx";
    auto commit = [&target](const std::string& bytes) {
        Xlsx::WorkbookFile file(target);
        std::string error;
        if (!file.Begin(error))
            return false;
        ZkTest::WriteFile(file.TempPath(), bytes);
        return file.Commit(error);
    };
    // Searches by content, so the name a file gets in the trash does not matter. With the error
    // code, a trash folder that does not exist yet gives an empty loop instead of an exception.
    auto inTrash = [&data](const std::string& bytes) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path / "Trash/files", ec))
            if (ZkTest::ReadFile(entry.path().string()) == bytes)
                return true;
        return false;
    };
    ZkTest::WriteFile(target, "old workbook");
    const struct {
        const char* step;
        // Whether the target already holds the new bytes when the step is reached.
        bool replaced;
    } steps[] = {{"xlsx.linked", false}, {"xlsx.renamed", true}};
    std::string before = "old workbook";
    for (const auto& step : steps) {
        // Static, so that the hook can read it without a capture. The initialiser runs once, so
        // the step is assigned separately on each turn.
        static const char* killAt = nullptr;
        killAt = step.step;
        // The hook and the kill happen in a child process, while the files it leaves stay for the
        // checks below. SIGKILL cannot be caught, so no destructor tidies up, and the parent's own
        // commits run without the hook.
        EXPECT_EXIT(
            {
                SaveSteps::SetTestHook([](const char* reached) {
                    if (std::string(reached) == killAt)
                        ::raise(SIGKILL);
                });
                (void)commit("killed at " + std::string(killAt));
            },
            ::testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(ZkTest::ReadFile(target), step.replaced ? "killed at " + std::string(step.step) : before);
        // The kill must have left something beside the workbook, or the check for a clean folder
        // further down would prove nothing.
        EXPECT_GT(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << step.step;

        // Read again because the workbook the next commit replaces depends on the step: "old
        // workbook" after xlsx.linked, "killed at xlsx.renamed" after xlsx.renamed.
        before = ZkTest::ReadFile(target);
        const std::string next = "after " + std::string(step.step);
        ASSERT_TRUE(commit(next)) << step.step;
        EXPECT_EQ(ZkTest::ReadFile(target), next);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << step.step;
        EXPECT_TRUE(inTrash(before)) << step.step;
        // The next turn starts from this workbook and expects it unchanged if the kill comes
        // before the rename.
        before = next;
    }
    // An unset variable and an empty one both leave previous empty, so the pointer decides between
    // restoring and unsetting.
    if (oldData)
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
