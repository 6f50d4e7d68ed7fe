// Our workbooks against another spreadsheet program: LibreOffice, headless,
// with a profile folder of its own in a temporary folder (so that parallel
// runs never share one). It converts our workbook to CSV, every
// sheet, and the texts must be ours; it saves a workbook from a flat ODS
// the test writes, and we must read its merge, its types and its texts.

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/xlsx/SheetTable.h"
#include "common/xlsx/TableSheetWriter.h"
#include "common/xlsx/WorkbookReader.h"
#include "common/xlsx/XlsxProgress.h"
#include "platform/testsupport/TestSupport.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

// Drives both directions of the workbook exchange through an external process. In the first test
// two tables go through the workbook writer, RunOffice turns the closed file into CSV files, and
// ReadCsv brings those back as rows of fields for comparison with the texts put in. In the second
// the conversion starts from an ODS text and ends in a table built from the resulting workbook.
// Both tests wait for the office process to finish before they open its output, and both share one
// profile, so only the first start has to build it. Each test keeps its files in a temporary
// folder of its own.
extern char** environ;

namespace {

using Keys = ZelkorTable::CommandCellsPropertyKeys;

// The office suite's profile of this program: made by the first start,
// which is the slow one, and used by the later ones.
const ZkTest::TempDir& Profile()
{
    // A function-local static is built on the first call and lives until the process ends, so
    // later RunOffice calls find the profile already filled.
    static const ZkTest::TempDir profile;
    return profile;
}

// Runs soffice with the arguments (no shell); its exit status.
int RunOffice(std::vector<std::string> args)
{
    // The fixed options go in front of the caller's. This must happen before argv is built,
    // because the insertion moves the strings that argv will point into.
    args.insert(args.begin(), {"soffice", "-env:UserInstallation=file://" + Profile().path.string(),
                               "--headless", "--norestore", "--nologo"});
    // The pointers in argv lead into the strings of args, which therefore must stay alive and
    // unchanged until the spawn. The loop takes each string by reference for the same reason: a
    // copy would leave a dangling pointer.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // The spawn call finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The program is searched for on PATH and inherits this process's environment. A failed start
    // gives -1, so the callers' comparison with 0 fails instead of going on to read missing
    // output.
    if (posix_spawnp(&pid, "soffice", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // The exit code is meaningful only after a normal exit; a process ended by a signal counts as
    // -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits a CSV file into unquoted fields, one row per physical line, so a line break inside a
// quoted field would split the row. A file that cannot be opened gives no rows, which the size
// checks in the test catch, and an empty line gives a row with one empty field.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // A doubled quote inside a quoted field stands for one quote, and this test must come
            // before the single-quote test, which would toggle the state twice and lose the
            // character. The input "a,""b""" gives a,"b": the first quote opens, the comma is kept
            // as text, each pair adds one quote, and the last quote closes.
            if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        // The last field has no comma after it, so it is added here.
        fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// Drops trailing spaces and carriage returns before a comparison; leading spaces stay and would
// still fail it.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Puts the given properties on a cell range by running a command on the table. The rectangle is
// left, top, right, bottom with both ends included: (0, 1, 3, 2) covers columns 0 to 3 of rows 1
// and 2.
void SetKeys(CTable& table, CRect cells, std::initializer_list<std::pair<const char*, const char*>> values)
{
    Properties keys;
    for (const auto& [key, value] : values)
        keys.SetString(key, value);
    table.Execute(new ZelkorTable::CommandCellsProperty(&table, cells, keys, nullptr));
}

TEST(XlsxPeer, LibreOfficeReadsTheTextsOfEverySheet)
{
    ZkTest::TempDir dir;
    CTable first(new ZelkorTable::StyleManager, "T01", "资产负债表");
    first.OnNewTable(3, 4, false);
    first.CreateRefTable();
    first.CreateMergedArea(CRect(0, 0, 2, 0));
    first.GetCell(0, 0).SetText("资产负债表");
    // The wide range comes first and the next two calls override parts of it: column 2 becomes
    // text, so that "007" keeps its zeros, and the last cell of row 2 becomes a date.
    SetKeys(first, CRect(0, 1, 3, 2), {{Keys::PROP_dataType, "numeric"}, {Keys::PROP_floatCount, "2"}});
    SetKeys(first, CRect(2, 1, 2, 2), {{Keys::PROP_dataType, "text"}});
    SetKeys(first, CRect(3, 2, 3, 2), {{Keys::PROP_dataType, "date"}});
    const char* values[2][4] = {{"1234.50", "0.00", "007", "-3.25"}, {"1.00", "2.00", "货币资金", "2024-12-25"}};
    for (int row = 1; row <= 2; ++row)
        for (int column = 0; column < 4; ++column)
            first.GetCell(row, column).SetText(values[row - 1][column]);
    CTable second(new ZelkorTable::StyleManager, "T02", "利润表[1]");
    second.OnNewTable(1, 2, false);
    second.CreateRefTable();
    SetKeys(second, CRect(0, 0, 1, 0), {{Keys::PROP_dataType, "text"}});
    second.GetCell(0, 0).SetText("营业收入");
    // A comma and quotes in one text make the CSV quoting matter: the field comes back whole only
    // if it was quoted and its quotes doubled.
    second.GetCell(0, 1).SetText("a,\"b\"");

    const std::string book = dir / "ours.xlsx";
    {
        // The writer lives in a block of its own, so it is closed and destroyed before the office
        // process opens the workbook.
        Xlsx::WorkbookWriter writer(book);
        Xlsx::NoProgress none;
        writer.WriteTable(first, {}, none);
        writer.WriteTable(second, {}, none);
        std::string error;
        ASSERT_TRUE(writer.Close(error)) << error;
    }
    // UTF-8, the texts as shown, every sheet into a file of its own.
    ASSERT_EQ(RunOffice({"--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1",
                              "--outdir", dir.path.string(), book}),
              0);
    const auto sheet1 = ReadCsv(dir / "ours-资产负债表.csv");
    // The square brackets of the table's name come back as underscores in the sheet name, and so
    // in the file name.
    const auto sheet2 = ReadCsv(dir / "ours-利润表_1_.csv");
    ASSERT_EQ(sheet1.size(), 3u);
    EXPECT_EQ(sheet1[0][0], "资产负债表");
    for (int row = 1; row <= 2; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(Trimmed(sheet1[row].at(column)), values[row - 1][column]) << row << "," << column;
    ASSERT_EQ(sheet2.size(), 1u);
    EXPECT_EQ(sheet2[0], (std::vector<std::string>{"营业收入", "a,\"b\""}));
}

TEST(XlsxPeer, AWorkbookLibreOfficeSavedReadsWithItsMergeTypesAndTexts)
{
    ZkTest::TempDir dir;
    const std::string fods = dir / "peer.fods";
    // The raw string starts right after its opening bracket because an XML declaration must be the
    // first thing in the file.
    ZkTest::WriteFile(fods, R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>
  <number:date-style style:name="D1"><number:year number:style="long"/><number:text>-</number:text><number:month/><number:text>-</number:text><number:day/></number:date-style>
  <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N2"/>
  <style:style style:name="ce2" style:family="table-cell" style:data-style-name="D1"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="导入表">
   <table:table-row>
    <table:table-cell table:number-columns-spanned="2" office:value-type="string"><text:p>合并标题</text:p></table:table-cell>
    <table:covered-table-cell/>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:style-name="ce1" office:value-type="float" office:value="1234.5"><text:p>1234.50</text:p></table:table-cell>
    <table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2024-12-25"><text:p>2024-12-25</text:p></table:table-cell>
   </table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document>
)");
    ASSERT_EQ(RunOffice({"--convert-to", "xlsx", "--outdir", dir.path.string(), fods}), 0);
    Xlsx::Workbook book;
    std::string error;
    ASSERT_TRUE(Xlsx::ReadWorkbook(dir / "peer.xlsx", book, error)) << error;
    ASSERT_EQ(book.sheets.size(), 1u);
    ASSERT_EQ(book.sheets[0].error, "");
    CTable table(new ZelkorTable::StyleManager, "A", "");
    Xlsx::NoProgress none;
    // The table starts with the ID "A", so the check below shows that the ID is taken from the
    // sheet's name.
    ASSERT_TRUE(Xlsx::TableFromSheet(table, book, book.sheets[0], {}, none));
    EXPECT_EQ(table.GetTableID(), "导入表");
    ASSERT_EQ(table.GetRowCount(), 2);
    ASSERT_EQ(table.GetColumnCount(), 2);
    // The size is columns by rows: the title spans two columns of one row, and the cell it covers
    // at (0, 1) is not effective.
    EXPECT_EQ(table.GetCell(0, 0).GetCoveredScale(), CSize(2, 1));
    EXPECT_FALSE(table.GetCell(0, 1).IsEffective());
    EXPECT_EQ(table.GetCell(0, 0).GetText(), "合并标题");
    EXPECT_TRUE(table.GetCell(1, 0).IsNumeric());
    // The two decimals come from the cell's number style, not its value: the file stores 1234.5
    // and the text must read 1234.50.
    EXPECT_EQ(table.GetCell(1, 0).GetDecimal(), 2);
    EXPECT_EQ(table.GetCell(1, 0).GetText(), "1234.50");
    EXPECT_TRUE(table.GetCell(1, 1).IsDate());
    EXPECT_EQ(table.GetCell(1, 1).GetText(), "2024-12-25");
}

}  // namespace
