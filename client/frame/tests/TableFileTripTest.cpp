// A table written to a file and read back into the data-entry view: as text
// (separated and fixed width), as a workbook of the table's own export
// (also after LibreOffice has converted it), and the task's workbook of all
// tables. The unit's stored cells after the import equal those before.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/TaskExcelCommands.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "client/frame/tests/TripCompare.h"
#include "client/tableviews/TableFileExport.h"
#include "client/tableviews/TextImportOptions.h"
#include "client/tableviews/tests/InputEntrySupport.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/FileDialog.h"
#include "table/Cell.h"

namespace fs = std::filesystem;

namespace {

// "row,col=value" of every stored, effective cell of the table's data.
std::vector<std::string> StoredCells(CTable& table)
{
    std::vector<std::string> cells;
    for (int r = 0; r < table.GetRowCount(); ++r)
        for (int c = 0; c < table.GetColumnCount(); ++c) {
            const CCell* cell = table.GetCellPtr(r, c);
            if (cell && cell->IsStore() && cell->IsEffective())
                cells.push_back(table.GetTableID() + " " + std::to_string(r) + "," + std::to_string(c) + "=" +
                                table.GetCellValue(r, c));
        }
    return cells;
}

void ClearStoredCells(CTable& table)
{
    for (int r = 0; r < table.GetRowCount(); ++r)
        for (int c = 0; c < table.GetColumnCount(); ++c) {
            const CCell* cell = table.GetCellPtr(r, c);
            if (cell && cell->IsStore() && cell->IsEffective())
                (void)table.SetCellValue(r, c, "");
        }
}

// The number a value reads as, when it is one whole.
bool AsNumber(const std::string& text, double& number)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// The lines of sent that arrived differs in, both values. Figures are
// compared as numbers: a workbook holds a cell's number, not its text, and
// a calculated cell's text carries more decimals ("180.000000") than a
// typed one ("180.00").
std::vector<std::string> CellDifferences(const std::vector<std::string>& sent, const std::vector<std::string>& arrived)
{
    std::vector<std::string> differences;
    for (std::size_t i = 0; i < sent.size() || i < arrived.size(); ++i) {
        const std::string a = i < sent.size() ? sent[i] : "<none>", b = i < arrived.size() ? arrived[i] : "<none>";
        const std::size_t ea = a.find('='), eb = b.find('=');
        double x = 0, y = 0;
        const bool sameNumber = ea != std::string::npos && eb != std::string::npos &&
                                a.compare(0, ea, b, 0, eb) == 0 && AsNumber(a.substr(ea + 1), x) &&
                                AsNumber(b.substr(eb + 1), y) && x == y;
        if (a != b && !sameNumber)
            differences.push_back("unit 110000 cell " + a + ", arrived " + b);
    }
    return differences;
}

// The application comes before the window the entry makes.
struct ApplicationFirst {
    ApplicationFirst() { DocTest::EnsureApplication(); }
};

struct TableTrip : ApplicationFirst, InputEntryTest::Entry {
    ZkTest::TempDir files;
    TableTrip()
    {
        Pick("110000");
    }
    CTable& Show(const char* id)
    {
        CTable* table = Table(id);
        EXPECT_EQ(frame->SelectTable(table), 1);
        return *table;
    }
};

}  // namespace

TEST(TableFileTrip, TextExportedIsImportedToTheSameValues)
{
    TableTrip trip;
    struct Case {
        const char* table;
        int kind, separator, width;
    };
    // Kind 0 separates by ",", kind 5 gives each field 12 bytes; the cover
    // holds Chinese names, the balance sheet figures.
    const Case cases[] = {{"T01", 0, ',', 10}, {"T01", 5, ' ', 12}, {"FM", 5, ' ', 12}, {"FM", 1, '\t', 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " kind " + std::to_string(c.kind));
        CTable& table = trip.Show(c.table);
        const std::vector<std::string> before = StoredCells(table);
        Quarne::TextExportOptions out;
        out.kind = c.kind;
        out.separator = c.separator;
        out.width = c.width;
        const std::string text =
            Quarne::TableTextBytes(table, CRect(0, 0, table.GetColumnCount() - 1, table.GetRowCount() - 1), out);
        ClearStoredCells(table);
        Quarne::TextImportOptions in;
        in.kind = c.kind;
        in.separator = c.separator;
        in.width = c.width;
        in.wholeTable = 1;
        std::istringstream file(text);
        trip.View().ImportText(file, in);
        const std::vector<std::string> differences = CellDifferences(before, StoredCells(table));
        EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
    }
    EXPECT_TRUE(trip.sink.Texts().empty()) << RoundTrip::Lines(trip.sink.Texts());
}

// 40388 writes the table's workbook, 40390 reads one into the table: the
// workbook as written, and the same after LibreOffice opened and saved it.
TEST(TableFileTrip, AWorkbookOfOneTableIsReadBackToTheSameValues)
{
    TableTrip trip;
    CTable& table = trip.Show("T01");
    const std::vector<std::string> before = StoredCells(table);
    const fs::path written = trip.files.path / "T01.xlsx";
    {
        RecordingFileDialog dialog;
        dialog.Answer(written.string());
        trip.sink.Answer(IDNO);  // not opened with another program
        ASSERT_TRUE(trip.View().OnCommand(40388));
    }
    ASSERT_TRUE(fs::exists(written)) << RoundTrip::Lines(trip.sink.Texts());
    const fs::path converted = trip.files.path / "office" / "T01.xlsx";
    const std::string command = "libreoffice -env:UserInstallation=file://" + (trip.files.path / "profile").string() +
                                " --headless --convert-to xlsx --outdir '" + converted.parent_path().string() + "' '" +
                                written.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(fs::exists(converted));
    for (const fs::path& workbook : {written, converted}) {
        SCOPED_TRACE(workbook.string());
        ClearStoredCells(table);
        RecordingFileDialog dialog;
        dialog.Answer(workbook.string());
        ASSERT_TRUE(trip.View().OnCommand(40390));
        const std::vector<std::string> differences = CellDifferences(before, StoredCells(table));
        EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
    }
    // No message but the question to open the workbook, which is asked only
    // where the desktop has a program for workbooks.
    for (const std::string& text : trip.sink.Texts())
        EXPECT_EQ(text, "导出Excel文件完毕!是否用Microsoft Excel打开该文件");
}

// 40389 writes every table of the task into one workbook for 110000; 40391
// reads it into the tables of 120000: every fixed table then holds
// 110000's values. A float table takes from a sheet only the detail lines
// whose first column holds a serial number (digits and "."), up to a line
// "0"; the staff list's first column holds names, so its rows do not come
// back by that rule and the list is left out of the comparison.
TEST(TableFileTrip, TheTasksWorkbookIsReadBackToTheSameValues)
{
    TableTrip trip;
    const auto allCells = [&trip] {
        std::vector<std::string> cells;
        for (CTable* table : trip.doc.GetTables()) {
            if (table->IsFloatTable())
                continue;
            const std::vector<std::string> of = StoredCells(*table);
            cells.insert(cells.end(), of.begin(), of.end());
        }
        return cells;
    };
    const std::vector<std::string> before = allCells();
    const fs::path written = trip.files.path / "demo.xlsx";
    {
        RecordingFileDialog dialog;
        dialog.Answer(written.string());
        trip.sink.Answer(IDNO);
        OnExportTablesToExcel(trip.doc);
    }
    ASSERT_TRUE(fs::exists(written)) << RoundTrip::Lines(trip.sink.Texts());
    trip.Pick("120000");
    {
        RecordingFileDialog dialog;
        dialog.Answer(written.string());
        OnImportExcelToTables(trip.doc);
    }
    const std::vector<std::string> differences = CellDifferences(before, allCells());
    EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
}
