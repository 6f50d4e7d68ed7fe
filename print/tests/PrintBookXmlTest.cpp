// Print layouts written as a book and read back: barcodes keep their
// settings and their place among the other objects, the page setup keeps
// its head rows, and a layout read from a book has nothing to undo.

#include <algorithm>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "print/PrintBookXml.h"
#include "print/design/barcode/DrawBarCode.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/print/DrawBase.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXZelkorBook.h"

namespace {

using Pelandro::CXMLTablesWriter;

// EXPECT_TRUE notes a failed write and goes on, so the caller then gets whatever bytes were
// written before the failure.
std::string WriteLayout(CTable& table)
{
    CXMLTablesWriter writer;
    writer.Init({&table}, nullptr, nullptr, nullptr);
    std::ostringstream out;
    EXPECT_TRUE(writer.WriteXML(&out)) << writer.GetLastError();
    return out.str();
}

// One read through the print module's register; the tables belong to it.
struct LayoutRead {
    explicit LayoutRead(const std::string& bytes)
    {
        auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
        Pelandro::SAXRegisterZelkorBookEx factory;
        handlers.reset(factory.newInstance(root));
        SAXHelper helper(handlers.get());
        std::istringstream in(bytes);
        ok = helper.parse(in);
        // Tables are taken over whatever parse returned, so those of a damaged book are deleted as
        // well and can still be examined.
        for (CTable* t : root->GetTables())
            tables.emplace_back(t);
    }
    // Deletes the tables while the register in handlers is still alive, whatever order the members
    // are declared in.
    ~LayoutRead() { tables.clear(); }
    // at(0) throws when no table was read, so a test that may get none should check tables first.
    CTablePrintSetup& setup() { return *tables.at(0)->GetPrintSetup(); }
    std::vector<CDrawBase*> objects()
    {
        // Copies the pointers only. They stay usable as long as this LayoutRead does, even after
        // the returned vector is gone.
        return {setup().GetObjects()->begin(), setup().GetObjects()->end()};
    }

    bool ok = false;
    std::unique_ptr<SAXElementHandlerRegister> handlers;
    std::vector<std::unique_ptr<CTable>> tables;
};

std::unique_ptr<CTable> LayoutTable()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "t1", "卡片");
    table->OnNewTable(3, 2, 0, 0);
    table->CreateRefTable();
    return table;
}

// A book of one table whose "Objects" holds the given elements.
std::string BookWithObjects(const std::string& objects)
{
    // The elements go in unescaped, so they must be well-formed XML. The header declares gb2312;
    // plain ASCII reads the same in it.
    return "<?xml version=\"1.0\" encoding=\"gb2312\"?><ZelkorBook><Table ID=\"t1\" RowCount=\"1\" "
           "ColCount=\"1\"><PageSetup><Objects>" +
           objects + "</Objects></PageSetup></Table></ZelkorBook>";
}

TEST(PrintBookXmlTest, BarcodeLayoutRoundTripsWithHeadRowsAndNothingToUndo)
{
    auto table = LayoutTable();
    CTablePrintSetup& setup = *table->GetPrintSetup();
    auto* barcode = new CDrawBarCode(CRect(360, 720, 460, 760));
    // Differs from type 2, which a barcode without the attribute gets, so a type lost on the way
    // would show.
    barcode->SetType(1);
    barcode->SetText("{t1.sbid}");
    // Taller than the rectangle, which is only 760 - 720 = 40 high. The height wins when read
    // back: the bottom becomes 720 + 300 = 1020.
    barcode->SetHeight(300);
    barcode->SetRead(0);
    LogFont font;
    font.lfFaceName = "宋体";
    auto* text = new CDrawText(CPoint(100, 200), "设备卡片", font);
    setup.Add(barcode);
    setup.Add(text);
    setup.SetTableHead(1, 0);
    setup.PageType = 1;
    setup.RowCount = 5;
    table->SetTableDataModified(false);

    const std::string bytes = WriteLayout(*table);
    // The page setup's attributes in ascending byte order.
    const std::size_t start = bytes.find("<PageSetup ");
    ASSERT_NE(start, std::string::npos) << bytes;
    // "<PageSetup " is 11 characters long; the rest up to the first '>' is the attribute list.
    const std::string attributes = bytes.substr(start + 11, bytes.find('>', start) - start - 11);
    std::vector<std::string> names;
    // For A="1" B="2" the first pass finds =" at 1, takes the name A, finds the closing quote at 4
    // and goes on at 6, the B. After the last value the position lies past the end, where find
    // returns npos and the loop stops.
    for (std::size_t at = 0, eq; (eq = attributes.find("=\"", at)) != std::string::npos;) {
        names.push_back(attributes.substr(at, eq - at));
        at = attributes.find('"', eq + 2) + 2;  // past the value and the blank
    }
    // An empty or very short list would count as sorted, so enough names must have been found
    // first.
    EXPECT_GT(names.size(), 8u) << attributes;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << attributes;
    EXPECT_NE(attributes.find("HoriTableHead=\"1\""), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("RowCount=\"5\""), std::string::npos) << attributes;

    LayoutRead back(bytes);
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.tables.size(), 1u);
    unsigned rows = 0, cols = 0;
    back.setup().GetTableHead(rows, cols);
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(back.setup().PageType, 1);
    EXPECT_EQ(back.setup().RowCount, 5);
    const std::vector<CDrawBase*> objects = back.objects();
    // Must hold before the objects are taken by index below.
    ASSERT_EQ(objects.size(), 2u);
    auto* read = dynamic_cast<CDrawBarCode*>(objects[0]);
    ASSERT_NE(read, nullptr) << "the barcode first, as drawn";
    EXPECT_NE(dynamic_cast<CDrawText*>(objects[1]), nullptr);
    EXPECT_EQ(read->GetPosition(), CRect(360, 720, 460, 1020)) << "as high as its bars";
    EXPECT_EQ(read->GetType(), 1);
    EXPECT_EQ(read->GetText(), "{t1.sbid}");
    EXPECT_EQ(read->GetHeight(), 300);
    EXPECT_EQ(read->GetRead(), 0);
    EXPECT_FALSE(back.setup().CanUndo());
    EXPECT_FALSE(back.tables[0]->GetTableDataModified());
}

TEST(PrintBookXmlTest, BarcodeElementsReadAsTheReaderBoundsThem)
{
    // The fields after element are the expected results. Without attributes a barcode gets height
    // 300, type 2 and page 0. A height of -5 becomes 0 while type 99 is kept as it is, and a page
    // too large for an int reads as 0.
    const struct {
        const char* what;
        std::string element;
        std::size_t objects;
        int height, type, page;
        // Counted in bytes. A SAX parser may deliver long text in several pieces, so the 100000
        // digits also show that no piece is lost.
        std::size_t textSize;
    } cases[] = {
        {"defaults", "<BarCode>SB1</BarCode>", 1, 300, 2, 0, 3},
        {"negative height", "<BarCode Height=\"-5\" BType=\"99\">x</BarCode>", 1, 0, 99, 0, 1},
        {"page beyond an int", "<BarCode Page=\"1000000000000\">x</BarCode>", 1, 300, 2, 0, 1},
        {"long value", "<BarCode>" + std::string(100000, '7') + "</BarCode>", 1, 300, 2, 0, 100000},
    };
    for (const auto& c : cases) {
        LayoutRead back(BookWithObjects(c.element));
        ASSERT_TRUE(back.ok) << c.what;
        ASSERT_EQ(back.objects().size(), c.objects) << c.what;
        auto* barcode = dynamic_cast<CDrawBarCode*>(back.objects().front());
        ASSERT_NE(barcode, nullptr) << c.what;
        EXPECT_EQ(barcode->GetHeight(), c.height) << c.what;
        EXPECT_EQ(barcode->GetType(), c.type) << c.what;
        EXPECT_EQ(barcode->m_nPage, c.page) << c.what;
        EXPECT_EQ(barcode->GetText().size(), c.textSize) << c.what;
        EXPECT_FALSE(back.setup().CanUndo()) << c.what;
    }

    // Outside a table: refused, no object anywhere.
    LayoutRead outside("<?xml version=\"1.0\"?><ZelkorBook><BarCode>x</BarCode></ZelkorBook>");
    // The parse result is left open: the book may give no table at all, but one that does come out
    // must hold no object.
    for (const auto& t : outside.tables)
        EXPECT_TRUE(t->GetPrintSetup()->GetObjects()->empty());
}

TEST(PrintBookXmlTest, MultiLineValuesKeepSingleLineFeeds)
{
    auto table = LayoutTable();
    auto* barcode = new CDrawBarCode(CRect(0, 0, 100, 40));
    barcode->SetText("A1\nB2\nC3");
    table->GetPrintSetup()->Add(barcode);
    const std::string bytes = WriteLayout(*table);
    LayoutRead lf(bytes);
    ASSERT_TRUE(lf.ok);
    EXPECT_EQ(dynamic_cast<CDrawBarCode*>(lf.objects().front())->GetText(), "A1\nB2\nC3");
    // The file form's CR LF reads the same.
    std::string withCrLf;
    // Widens each line feed of the book, those between elements as well as those inside the
    // barcode's text.
    for (char c : bytes)
        withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    LayoutRead crlf(withCrLf);
    ASSERT_TRUE(crlf.ok);
    EXPECT_EQ(dynamic_cast<CDrawBarCode*>(crlf.objects().front())->GetText(), "A1\nB2\nC3");

}

TEST(PrintBookXmlTest, DamagedBooksFailOrReadWithoutCrashing)
{
    auto table = LayoutTable();
    auto* barcode = new CDrawBarCode(CRect(0, 0, 100, 40));
    barcode->SetText("SB0001");
    table->GetPrintSetup()->Add(barcode);
    table->GetPrintSetup()->Add(new CDrawText(CPoint(10, 10), "文本", LogFont()));
    const std::string bytes = WriteLayout(*table);
    // Starts with an empty book and cuts at every seventh byte, so cuts fall inside tags,
    // attribute values and text alike.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        LayoutRead back(bytes.substr(0, cut));
        // A book that lost more than 10 bytes must fail. Closer to the end either result passes,
        // since the cut may remove nothing but trailing bytes.
        EXPECT_FALSE(back.ok && cut + 10 < bytes.size()) << "cut at " << cut;
    }
    for (std::size_t at = 0; at < bytes.size(); at += 5) {
        std::string flipped = bytes;
        // Flips a single bit: a letter changes case, a blank becomes a zero byte and '<' becomes a
        // control character. Some of these books are still well formed, so the parse result is not
        // checked.
        flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
        LayoutRead back(flipped);
        for (const auto& t : back.tables)
            EXPECT_FALSE(t->GetPrintSetup()->CanUndo());
    }
}

}  // namespace
