/*
 * Prints small tables to temporary PDFs and reads their text back, so page breaks, placeholders,
 * page binding and positions are checked on the finished output. A test fills a table, adds text
 * objects to the print setup the table hands out, then prints; the setup has to be complete by
 * then, because expressions are evaluated and positions worked out during printing. Positions set
 * that way are read from the layout afterwards. Two tests need no PDF: one calls the text
 * evaluation directly, the other draws into an image.
 */
#include "table/print/TablePrinter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawTable.h"
#include "table/print/DrawText.h"
#include "table/tests/PrintTestSupport.h"

namespace {

using GdiTest::PdfPageCount;
using GdiTest::PdfText;
using GdiTest::TempPdf;

bool PrintHas(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Returns the object after the layout has taken it, so a test can go on setting its page or
// binding before it prints. No test deletes the pointer.
CDrawText* PrintAddText(CTablePrintSetup& layout, const std::string& text, CPoint at, int bindPage)
{
    LogFont font;
    font.lfFaceName = "宋体";
    font.lfHeight = 12;
    auto* object = new CDrawText(at, text, font);
    object->SetBindPage(bindPage);
    layout.Add(object);
    return object;
}

TEST(TablePrint, HeaderRowsRepeatOnEveryPage)
{
    auto table = TableTest::MakeTable(81, 2);
    table->SetCellValue(0, 0, "表头标题");
    // Row 0 is the header, so the number in the text equals the row index: 80 data rows split 32 +
    // 32 + 16, which ends the pages at rows 32, 64 and 80.
    for (int r = 1; r < 81; ++r)
        table->SetCellValue(r, 0, ("行" + std::to_string(r)).c_str());
    table->GetPrintSetup()->SetTableHead(1, 0);
    TempPdf pdf("header");
    // B4 landscape: 202 mm of printable height hold 32 rows under the header.
    ASSERT_EQ(PrintTest::PrintToPdf(*table, pdf.Path(), 12, 2), 3);
    ASSERT_EQ(PdfPageCount(pdf.Path()), 3);
    const char* const lastRows[] = {"行32", "行64", "行80"};
    for (int page = 1; page <= 3; ++page) {
        const std::string text = PdfText(pdf.Path(), page);
        EXPECT_TRUE(PrintHas(text, "表头标题")) << page;
        EXPECT_TRUE(PrintHas(text, lastRows[page - 1])) << page;
    }
    // Page 2 holds rows 33 to 64, none of which contains this text, so finding it there would mean
    // the last row of page 1 was printed twice.
    EXPECT_FALSE(PrintHas(PdfText(pdf.Path(), 2), "行32"));
}

TEST(TablePrint, PlaceholdersEvaluateAtPrintTime)
{
    auto table = TableTest::MakeTable(2, 2);
    PrintTest::StubEngineFactory engines;
    engines.m_engine.m_values["A1"] = Variant(3.0);
    // The table gets the address of a local factory, so all printing has to happen while that
    // factory is in scope.
    table->SetScriptEngineFactory(&engines);
    CTablePrintSetup& layout = *table->GetPrintSetup();
    // Four outcomes in one print: a known name becomes its value (3.0 prints as 3), an unknown
    // name and empty braces stay as typed, and m_nChangePage becomes the page column, counted from
    // 0.
    PrintAddText(layout, "第{A1}页", CPoint(360, 100), CDrawBase::EveryPage);
    PrintAddText(layout, "共{B9}页", CPoint(360, 200), CDrawBase::EveryPage);
    PrintAddText(layout, "空{}括号", CPoint(360, 300), CDrawBase::EveryPage);
    PrintAddText(layout, "m_nChangePage列", CPoint(2000, 100), CDrawBase::EveryPage);
    TempPdf pdf("placeholders");
    ASSERT_EQ(PrintTest::PrintToPdf(*table, pdf.Path()), 1);
    const std::string text = PdfText(pdf.Path());
    EXPECT_TRUE(PrintHas(text, "第3页")) << text;
    EXPECT_TRUE(PrintHas(text, "共{B9}页")) << text;
    EXPECT_TRUE(PrintHas(text, "空{}括号")) << text;
    EXPECT_TRUE(PrintHas(text, "0列")) << text;

    // While the designers show expressions nothing is evaluated.
    CTablePrintSetup::m_bExpInput = 1;
    TempPdf raw("raw");
    PrintTest::PrintToPdf(*table, raw.Path());
    // The flag is static and shared by all layouts; left at 1 it would make later tests in this
    // process print their expressions unevaluated.
    CTablePrintSetup::m_bExpInput = 0;
    EXPECT_TRUE(PrintHas(PdfText(raw.Path()), "第{A1}页"));
}

TEST(TablePrint, EvaluateTextCases)
{
    PrintTest::StubEngine engine;
    engine.m_values["A1"] = Variant(3.0);
    engine.m_values["x"] = Variant(std::string("甲"));
    // The column replaces each m_nChangePage, so two in a row at column 12 give 1212, while a
    // negative column leaves the marker in place. Braces that are empty, unclosed or hold an
    // unknown name come back unchanged.
    struct Case {
        const char* text;
        int column;
        const char* expected;
    } cases[] = {
        {"第{A1}页", 0, "第3页"},
        {"{A1}{x}{A1}", 0, "3甲3"},
        {"{nope}", 0, "{nope}"},
        {"{}", 0, "{}"},
        {"{A1", 0, "{A1"},
        {"m_nChangePage", 4, "4"},
        {"m_nChangePagem_nChangePage", 12, "1212"},
        {"", 0, ""},
        {"m_nChangePage", -1, "m_nChangePage"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTablePrinter::EvaluateText(c.text, c.column, &engine), c.expected) << c.text;
    // Without an engine the expression keeps its braces instead of turning into empty text.
    EXPECT_EQ(CTablePrinter::EvaluateText("{A1}", 0, nullptr), "{A1}");
}

TEST(TablePrint, FreeLayoutPrintsOnlyObjects)
{
    auto table = TableTest::MakeTable(3, 3);
    table->SetCellValue(0, 0, "CELLTEXT");
    CTablePrintSetup& layout = *table->GetPrintSetup();
    layout.m_bUserDefine = true;
    // With user-defined pages the count comes from here and not from the table's size; the 3 x 3
    // cells are not drawn at all.
    layout.m_nUserPageCount = 2;
    PrintAddText(layout, "EVERYPAGE", CPoint(200, 200), CDrawBase::EveryPage);
    CDrawText* second = PrintAddText(layout, "SECONDONLY", CPoint(200, 600), CDrawBase::OwnPage);
    // Page numbers on objects count from 0, so 1 is the second page, whereas PdfText counts from
    // 1.
    second->m_nPage = 1;
    PrintAddText(layout, "LASTONLY", CPoint(200, 1000), CDrawBase::LastPage);
    TempPdf pdf("free");
    ASSERT_EQ(PrintTest::PrintToPdf(*table, pdf.Path()), 2);
    const std::string first = PdfText(pdf.Path(), 1);
    const std::string last = PdfText(pdf.Path(), 2);
    EXPECT_TRUE(PrintHas(first, "EVERYPAGE"));
    EXPECT_FALSE(PrintHas(first, "SECONDONLY"));
    EXPECT_FALSE(PrintHas(first, "LASTONLY"));
    EXPECT_TRUE(PrintHas(last, "SECONDONLY"));
    EXPECT_TRUE(PrintHas(last, "LASTONLY"));
    EXPECT_FALSE(PrintHas(first + last, "CELLTEXT"));
}

// The left edge of a word on the first page, in points, by pdftotext -bbox.
double PrintWordLeft(const std::string& path, const std::string& word)
{
    std::string out;
    GdiTest::RunTool({"pdftotext", "-bbox", "-f", "1", "-l", "1", path, "-"}, &out);
    // The angle brackets make this match a whole word, not part of a longer one. A missing word
    // gives -1, which lies far from any position the tests expect.
    const auto at = out.find(">" + word + "<");
    if (at == std::string::npos)
        return -1;
    const auto tag = out.rfind("<word", at);
    const auto x = out.find("xMin=\"", tag);
    // The 6 skips the characters of xMin=" and stod stops by itself at the closing quote.
    return std::stod(out.substr(x + 6));
}

TEST(TablePrint, TableStartsAtItsOffsetWhenNotCentred)
{
    auto table = TableTest::MakeTable(2, 2);
    table->SetCellValue(0, 0, "LEFTCELL");
    CTablePrintSetup& layout = *table->GetPrintSetup();
    layout.CenterHorizontal = false;
    layout.CenterVertical = false;
    layout.GetTableDrawObj()->tableXPos = 720;  // two inches
    layout.GetTableDrawObj()->tableYPos = 0;
    TempPdf pdf("offset");
    ASSERT_EQ(PrintTest::PrintToPdf(*table, pdf.Path()), 1);
    // 19 mm is 53.86 points, rounded to 54. The layout has 5 units to a point, so the table's left
    // edge is 720 + 54 * 5 = 990 units, and the text is expected at 54 + 144 + 3 = 201 points.
    const double margin = std::lround(19 * 72 / 25.4);
    // The cell's text starts 15 units (3 points) inside the cell.
    EXPECT_NEAR(PrintWordLeft(pdf.Path(), "LEFTCELL"), margin + 144 + 3, 2.0);
    EXPECT_EQ(layout.GetTableDrawObj()->GetPosition().left, 720 + static_cast<int>(margin) * 5);

    layout.CenterHorizontal = true;
    TempPdf centred("centred");
    PrintTest::PrintToPdf(*table, centred.Path());
    // Two columns of 270 units make 108 points; centred on a page 210 mm (595.3 points) wide, the
    // text starts near 246.6.
    const double width = 2 * 270 / 5.0;
    EXPECT_NEAR(PrintWordLeft(centred.Path(), "LEFTCELL"), (210 * 72 / 25.4 - width) / 2 + 3, 3.0);
    // Printing centred overwrites the stored offset of 720 with 0, so going back to an uncentred
    // table means setting the offset again.
    EXPECT_EQ(layout.GetTableDrawObj()->tableXPos, 0);
}

TEST(TablePrint, BoundObjectsFollowThePrintedTable)
{
    auto table = TableTest::MakeTable(2, 2);
    CTablePrintSetup& layout = *table->GetPrintSetup();
    CDrawText* title = PrintAddText(layout, "TITLE", CPoint(0, 0), CDrawBase::EveryPage);
    title->SetBindToTable(true);
    title->SetBindPosition(0);
    // The distance runs from the table's top edge to the text's bottom edge, and a negative y lies
    // above the table. The starting point (0, 0) given above no longer counts once the object is
    // bound.
    title->SetDistanceToTable(CPoint(0, -20));
    TempPdf pdf("bound");
    PrintTest::PrintToPdf(*table, pdf.Path());
    // Read only after printing, since that is when the table and the objects bound to it get their
    // positions.
    const CRect tableRect = layout.GetTableDrawObj()->GetPosition();
    EXPECT_EQ(title->GetPosition().left, tableRect.left);
    EXPECT_EQ(title->GetPosition().bottom, tableRect.top - 20);
    EXPECT_TRUE(title->IsPositionValid());
}

TEST(TablePrint, UnpagedTablesPrintNothing)
{
    auto table = TableTest::MakeTable(2, 2);
    CDrawText* text = PrintAddText(*table->GetPrintSetup(), "{A1}m_nChangePage", CPoint(0, 0), CDrawBase::EveryPage);
    PrintTest::StubEngineFactory engines;
    table->SetScriptEngineFactory(&engines);
    CImageDC dc(100, 100);
    CPrintInfo info;
    CTablePrinter& printer = *table->GetTablePrinter();
    printer.PrintPage(1, &dc, &info);  // never paged: no page columns
    printer.PrintPage(0, &dc, &info);
    // A page number below zero together with null pointers must also come back without drawing.
    printer.PrintPage(-7, nullptr, nullptr);
    EXPECT_TRUE(printer.IsPrinting());
    EXPECT_EQ(dc.GetPixel(50, 20), RGB(255, 255, 255));
    // Objects drawn by themselves: there is no page column to name.
    engines.m_engine.m_values["A1"] = Variant(1.0);
    printer.PrintDrawObjects(&dc, &info);
    // The braces are evaluated but the page marker stays, just as EvaluateText leaves it for
    // column -1.
    EXPECT_EQ(text->GetDealText(), "1m_nChangePage");
}

} // namespace
