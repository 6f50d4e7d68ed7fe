// Small workbooks made to cost the reader much: a huge shared string used
// by many cells, millions of cells at one place, parts that claim more than
// they hold. Each is refused with the reader's reason (or read) within a
// second of CPU and 100 MB of address space.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "common/xlsx/SheetNames.h"
#include "common/xlsx/SheetTable.h"
#include "common/xlsx/WorkbookReader.h"
#include "common/xlsx/XlsxParts.h"
#include "common/xlsx/XlsxProgress.h"
#include "common/xlsx/tests/XlsxTestSupport.h"
#include "platform/testsupport/TestSupport.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// Runs check in a child that may use one second of CPU and 100 MB more
// address space than it starts with; true when check held there. Under the
// address sanitizer (whose shadow memory the limit would count) check runs
// here without limits.
bool WithinASecondAnd100MB(const std::function<bool()>& check)
{
#if defined(__SANITIZE_ADDRESS__)
    return check();
#else
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (100u << 20);
        const rlimit memory{limit, limit};
        const rlimit cpu{1, 1};  // CPU seconds, not a clock
        if (setrlimit(RLIMIT_AS, &memory) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0)
            _exit(3);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

// Every sheet of the workbook read into a table, as the import does.
bool PlacesEverySheet(const Xlsx::Workbook& book)
{
    bool placed = true;
    for (const Xlsx::Sheet& sheet : book.sheets) {
        CTable table(new ZelkorTable::StyleManager, "A", "");
        Xlsx::NoProgress progress;
        placed = placed && sheet.error.empty() && Xlsx::TableFromSheet(table, book, sheet, {}, progress);
    }
    return placed;
}

// A sheet of rows x columns cells from A1, each the shared string 0.
std::string SharedStringCells(int rows, int columns)
{
    std::string data = "<sheetData>";
    for (int r = 1; r <= rows; ++r) {
        data += "<row r=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < columns; ++c)
            data += "<c r=\"" + Xlsx::ColumnLetters(c) + std::to_string(r) + "\" t=\"s\"><v>0</v></c>";
        data += "</row>";
    }
    return data + "</sheetData>";
}

TEST(XlsxDamaged, AHugeSharedStringUsedByManyCellsIsRefusedAndAFullOneIsNotCopied)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "strings.xlsx";
    // 9 MB in one string that 400 cells use: in a file of some 14 KB.
    ASSERT_TRUE(XlsxTest::WritePackage(
        path, XlsxTest::OneSheet(SharedStringCells(20, 20), "<si><t>" + std::string(9u << 20, 'x') + "</t></si>")));
    EXPECT_LT(std::filesystem::file_size(path), 30000u);
    EXPECT_TRUE(WithinASecondAnd100MB([&path] {
        Xlsx::Workbook book;
        std::string error;
        return Xlsx::ReadWorkbook(path, book, error) && book.sheets.size() == 1 &&
               book.sheets[0].error == "单元格A1的文本超过32767个字符" && book.sheets[0].cells.empty();
    }));

    // As long a text as a cell holds, in 400 cells: one string, referred to
    // until the cells are placed.
    std::string full;
    for (int i = 0; i < 32767; ++i)
        full += "表";
    ASSERT_TRUE(XlsxTest::WritePackage(path, XlsxTest::OneSheet(SharedStringCells(20, 20), "<si><t>" + full + "</t></si>")));
    EXPECT_TRUE(WithinASecondAnd100MB([&path, &full] {
        Xlsx::Workbook book;
        std::string error;
        if (!Xlsx::ReadWorkbook(path, book, error) || book.sheets.size() != 1 || !book.sheets[0].error.empty() ||
            book.sheets[0].cells.size() != 400)
            return false;
        for (const Xlsx::SheetCell& cell : book.sheets[0].cells)
            if (cell.sharedString != 0 || !cell.text.empty() || book.TextOf(cell) != full)
                return false;
        return PlacesEverySheet(book);
    }));
}

TEST(XlsxDamaged, TextsAreMeasuredInTheUnitsOfTheSpreadsheetProgram)
{
    auto times = [](const std::string& piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    struct Case {
        std::string text;
        bool fits;
    };
    const Case cases[] = {
        {times("x", 32767), true},
        {times("x", 32768), false},
        {times("表", 32767), true},
        {times("表", 32768), false},
        {times("𠀀", 16383) + "x", true},  // a character beyond 16 bits is two units
        {times("𠀀", 16384), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Xlsx::FitsInACell(c.text), c.fits) << c.text.size();
}

TEST(XlsxDamaged, MillionsOfCellsAtOnePlaceAreRefusedAtTheSecond)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "cells.xlsx";
    // 23.8 million "<c r="A1"/>": 262 MB of sheet in a file of a few
    // hundred kilobytes.
    auto parts = XlsxTest::OneSheet("<sheetData/>");
    std::string cells;
    for (int i = 0; i < 100000; ++i)
        cells += "<c r=\"A1\"/>";
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const auto sheet = XlsxTest::RepeatedEntry("xl/worksheets/sheet1.xml",
                                               "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns +
                                                   "\"><sheetData><row r=\"1\">",
                                               cells, 238, "</row></sheetData></worksheet>");
    ASSERT_TRUE(XlsxTest::WriteRawZip(path, XlsxTest::RawParts(parts, {sheet})));
    EXPECT_LT(std::filesystem::file_size(path), 2000000u);
    EXPECT_GT(sheet.size, 260000000u);
    EXPECT_TRUE(WithinASecondAnd100MB([&path] {
        Xlsx::Workbook book;
        std::string error;
        return Xlsx::ReadWorkbook(path, book, error) && book.sheets.size() == 1 &&
               book.sheets[0].error == "单元格A1的位置在前一单元格之前" && book.sheets[0].cells.empty();
    }));
}

TEST(XlsxDamaged, APartIsCheckedAgainstTheLimitBeforeItIsUnpacked)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "claims.xlsx";
    const auto parts =
        XlsxTest::OneSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>", "<si><t>x</t></si>");
    auto claiming = [&parts](const std::string& name, std::uint32_t size) {
        XlsxTest::RawEntry entry = XlsxTest::PlainEntry(name, parts.at(name));
        entry.size = size;
        return entry;
    };
    auto read = [&path](Xlsx::Workbook& book, std::string& error, const Xlsx::ReadLimits& limits = {}) {
        error.clear();
        return Xlsx::ReadWorkbook(path, book, error, limits);
    };
    // A sheet that claims 256 MB: with the other parts the workbook would
    // unpack past the limit, so the sheet is refused before it is unpacked.
    const std::uint32_t claim = 256u << 20;
    ASSERT_TRUE(XlsxTest::WriteRawZip(path, XlsxTest::RawParts(parts, {claiming("xl/worksheets/sheet1.xml", claim)})));
    EXPECT_TRUE(WithinASecondAnd100MB([&] {
        Xlsx::Workbook book;
        std::string error;
        return read(book, error) && book.sheets.size() == 1 &&
               book.sheets[0].error.find("xl/worksheets/sheet1.xml过大") == 0 && book.sheets[0].cells.empty();
    }));
    // The shared strings likewise: the whole workbook is refused.
    ASSERT_TRUE(XlsxTest::WriteRawZip(path, XlsxTest::RawParts(parts, {claiming("xl/sharedStrings.xml", claim)})));
    EXPECT_TRUE(WithinASecondAnd100MB([&] {
        Xlsx::Workbook book;
        std::string error;
        return !read(book, error) && error.find("xl/sharedStrings.xml过大") == 0;
    }));
    // A claim within the limit that the bytes do not bear out: refused as
    // damaged when the bytes end, having cost nothing.
    ASSERT_TRUE(
        XlsxTest::WriteRawZip(path, XlsxTest::RawParts(parts, {claiming("xl/worksheets/sheet1.xml", 200u << 20)})));
    EXPECT_TRUE(WithinASecondAnd100MB([&] {
        Xlsx::Workbook book;
        std::string error;
        return read(book, error) && book.sheets.size() == 1 && !book.sheets[0].error.empty() &&
               book.sheets[0].cells.empty();
    }));

    // The limit is the caller's: the good workbook within it and past it.
    ASSERT_TRUE(XlsxTest::WriteRawZip(path, XlsxTest::RawParts(parts)));
    Xlsx::Workbook book;
    std::string error;
    ASSERT_TRUE(read(book, error)) << error;
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].error, "");
    EXPECT_EQ(book.TextOf(book.sheets[0].cells.at(0)), "x");
    std::uint64_t total = 0;
    for (const auto& [name, bytes] : parts)
        if (name != "[Content_Types].xml")
            total += bytes.size();
    EXPECT_TRUE(read(book, error, Xlsx::ReadLimits{total})) << error;
    EXPECT_EQ(book.sheets.at(0).error, "");
    EXPECT_TRUE(read(book, error, Xlsx::ReadLimits{total - 1})) << error;
    EXPECT_EQ(book.sheets.at(0).error.find("xl/worksheets/sheet1.xml过大"), 0u) << book.sheets.at(0).error;
}

}  // namespace
