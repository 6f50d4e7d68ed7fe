// A 2,000 x 20 table with mixed formats (numbers of 0 and 2 decimals, texts,
// dates) exported by the exchange core and by bare libxlsxwriter writing
// the same values without formats; then the workbook imported into a table
// and its sheet XML parsed by libxml2 alone. Each iteration times both of a
// pair in turn; the counters give the median ratio and its spread.

#include <cstdio>
#include <filesystem>
#include <string>

#include <libxml/xmlreader.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include "bench/BenchStats.h"
#include "bench/SheetCells.h"
#include "bench/TableTexts.h"
#include "common/xlsx/SheetTable.h"
#include "common/xlsx/TableSheetWriter.h"
#include "common/xlsx/WorkbookReader.h"
#include "common/xlsx/XlsxProgress.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kRows = 2000;
constexpr int kColumns = 20;

using Keys = ZelkorTable::CommandCellsPropertyKeys;

std::string Folder()
{
    static const BenchStats::ScratchFolder folder(BenchStats::ScratchFolder::InTemp("xlsx-bench"));
    return folder.String();
}

CTable& Table()
{
    static CTable* table = [] {
        auto* t = new CTable(new ZelkorTable::StyleManager, "T", "明细");
        t->OnNewTable(kRows, kColumns, false);
        t->CreateRefTable();
        auto keys = [t](int column, std::initializer_list<std::pair<const char*, const char*>> values) {
            Properties bag;
            for (const auto& [key, value] : values)
                bag.SetString(key, value);
            t->Execute(new ZelkorTable::CommandCellsProperty(t, CRect(column, 0, column, kRows - 1), bag, nullptr));
        };
        for (int column = 0; column < kColumns; ++column) {
            switch (column % 4) {
            case 0: keys(column, {{Keys::PROP_dataType, "text"}}); break;
            case 1: keys(column, {{Keys::PROP_dataType, "numeric"}, {Keys::PROP_floatCount, "2"}}); break;
            case 2: keys(column, {{Keys::PROP_dataType, "numeric"}, {Keys::PROP_floatCount, "0"}}); break;
            default: keys(column, {{Keys::PROP_dataType, "date"}}); break;
            }
        }
        t->ClearCommandQueue();
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                std::string text;
                switch (column % 4) {
                case 0: text = "项目" + std::to_string(row); break;
                case 1: text = std::to_string(row) + ".25"; break;
                case 2: text = std::to_string(row * column); break;
                default: text = "2024-0" + std::to_string(1 + row % 9) + "-1" + std::to_string(row % 10); break;
                }
                t->GetCell(row, column).SetText(text);
            }
        return t;
    }();
    return *table;
}

BenchStats::Times ExportOurs(const std::string& path)
{
    const BenchStats::Times t0 = BenchStats::Now();
    Xlsx::WorkbookWriter writer(path);
    Xlsx::NoProgress none;
    writer.WriteTable(Table(), {}, none);
    std::string error;
    (void)writer.Close(error);
    return BenchStats::Now() - t0;
}

BenchStats::Times ExportBare(const std::string& path)
{
    CTable& table = Table();
    const BenchStats::Times t0 = BenchStats::Now();
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "明细");
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const std::string text = table.GetCellValue(row, column);
            if (column % 4 == 1 || column % 4 == 2)
                worksheet_write_number(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                       std::strtod(text.c_str(), nullptr), nullptr);
            else
                worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                       text.c_str(), nullptr);
        }
    workbook_close(workbook);
    return BenchStats::Now() - t0;
}

// What the last import read (kept when asked) and the cells the bare walk
// met.
std::string g_importedTexts;
long g_bareCells = 0;

BenchStats::Times ImportOurs(const std::string& path, bool keep = false)
{
    const BenchStats::Times t0 = BenchStats::Now();
    Xlsx::Workbook book;
    std::string error;
    if (Xlsx::ReadWorkbook(path, book, error) && !book.sheets.empty()) {
        CTable table(new ZelkorTable::StyleManager, "A", "");
        Xlsx::NoProgress none;
        (void)Xlsx::TableFromSheet(table, book, book.sheets[0], {}, none);
        if (keep)
            g_importedTexts = TableTexts(table);
    }
    return BenchStats::Now() - t0;
}

// Reads the sheet part and walks every node of it with libxml2.
BenchStats::Times ImportBare(const std::string& path)
{
    const BenchStats::Times t0 = BenchStats::Now();
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    zip_stat_t info;
    if (archive && zip_stat(archive, "xl/worksheets/sheet1.xml", 0, &info) == 0) {
        std::string bytes(info.size, '\0');
        zip_file_t* file = zip_fopen(archive, "xl/worksheets/sheet1.xml", 0);
        (void)zip_fread(file, bytes.data(), info.size);
        zip_fclose(file);
        xmlTextReaderPtr reader = xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), "sheet", nullptr,
                                                     XML_PARSE_NONET);
        long nodes = 0;
        long cells = 0;
        while (xmlTextReaderRead(reader) == 1) {
            ++nodes;
            if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT &&
                xmlStrEqual(xmlTextReaderConstLocalName(reader), BAD_CAST "c"))
                ++cells;
        }
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(nodes);
        g_bareCells = cells;
    }
    if (archive)
        zip_discard(archive);
    return BenchStats::Now() - t0;
}

// Both exports hold the same texts and numbers; the import gives back the
// table's texts, every cell of which the bare walk meets.
void CheckResults()
{
    const std::string ours = Folder() + "/check-ours.xlsx", bare = Folder() + "/check-bare.xlsx";
    (void)ExportOurs(ours);
    (void)ExportBare(bare);
    // The date columns are left out: the bare writer keeps them as texts.
    const auto noDates = [](int column) { return column % 4 != 3; };
    BenchStats::CheckSame("xlsx_bench", "the exported cells", SheetCells("xlsx_bench", ours, noDates),
                          SheetCells("xlsx_bench", bare, noDates));
    (void)ImportOurs(ours, true);
    (void)ImportBare(ours);
    BenchStats::CheckSame("xlsx_bench", "the imported and the exported texts", g_importedTexts, TableTexts(Table()));
    BenchStats::CheckSame("xlsx_bench", "the cells of the bare walk and of the table", static_cast<double>(g_bareCells),
                          static_cast<double>(kRows * kColumns));
}

void BM_ExportRatio(benchmark::State& state)
{
    const std::string ours = Folder() + "/ours.xlsx", bare = Folder() + "/bare.xlsx";
    BenchStats::Pairs pairs;
    int turn = 0;
    for (auto _ : state) {
        // Alternate which goes first, so that neither always finds a warm cache.
        BenchStats::Times a, b;
        if (turn++ % 2 == 0) {
            a = ExportOurs(ours);
            b = ExportBare(bare);
        } else {
            b = ExportBare(bare);
            a = ExportOurs(ours);
        }
        pairs.Add(a, b);
    }
    pairs.SetCounters(state);
    pairs.Print("export vs bare libxlsxwriter", "1.5x");
}
BENCHMARK(BM_ExportRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(9);

void BM_ImportRatio(benchmark::State& state)
{
    const std::string path = Folder() + "/ours.xlsx";
    (void)ExportOurs(path);
    BenchStats::Pairs pairs;
    int turn = 0;
    for (auto _ : state) {
        BenchStats::Times a, b;
        if (turn++ % 2 == 0) {
            a = ImportOurs(path);
            b = ImportBare(path);
        } else {
            b = ImportBare(path);
            a = ImportOurs(path);
        }
        pairs.Add(a, b);
    }
    pairs.SetCounters(state);
    pairs.Print("import vs libxml2 parse alone", "2x");
}
BENCHMARK(BM_ImportRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CheckResults();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
