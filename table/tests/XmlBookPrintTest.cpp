/*
 * Checks how the print settings of a table travel through a book's XML. The first two tests fill a
 * table's CTablePrintSetup, the second also adds print objects and the printer's page setup;
 * XmlTest::WriteBook turns the table into bytes, which are then searched or read back by
 * XmlTest::BookRead. The last test starts from hand-made XML and pins what odd or broken values
 * become. Book bytes are GBK, so helpers convert at the border, while texts inside a table compare
 * equal to the UTF-8 literals used here.
 */
#include <gtest/gtest.h>

#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/print/DrawPoly.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawTable.h"
#include "table/print/DrawText.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"
#include "XmlTestSupport.h"

namespace {

// Puts the given XML directly inside a Table of 5 rows and 4 columns, so a caller may add siblings
// after its PageSetup element. The whole text is converted to GBK because the bytes must agree
// with the encoding named in the XML declaration.
std::string PrintBook(const std::string& pageSetup)
{
    return Text::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"gb2312\"?><ZelkorBook>"
                           "<Table TableID=\"T\" RowCount=\"5\" ColCount=\"4\">" +
                           pageSetup + "</Table></ZelkorBook>");
}

// Picks the objects of one class out of the table's mixed print list, in list order. The results
// are the pointers held by the list, not copies, and a class derived from T would match as well.
template <class T>
std::vector<T*> PrintObjects(CTable& table)
{
    std::vector<T*> out;
    for (CDrawBase* o : *table.GetPrintSetup()->GetObjects()) {
        if (auto* t = dynamic_cast<T*>(o))
            out.push_back(t);
    }
    return out;
}

}  // namespace

TEST(XmlBookPrint, PageTypesWriteTheirOwnCounts)
{
    // Pieces that must, or must not, stand in the PageSetup start tag for one page type. The space
    // in front of each keeps a longer attribute name with the same ending from matching.
    struct Case {
        int type;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Type 1 is laid out by counts and type 2 by width and height; types 0 and 3 write none of the
    // four, although all of them are set on the table each time.
    const std::vector<Case> cases = {
        {0, {}, {" RowCount=", " ColCount=", " ColWidth=", " RowHeight="}},
        {1, {" ColCount=\"3\"", " RowCount=\"7\""}, {" ColWidth=", " RowHeight="}},
        {2, {" ColWidth=\"2\"", " RowHeight=\"5\""}, {" RowCount=", " ColCount="}},
        {3, {}, {" RowCount=", " ColCount=", " ColWidth=", " RowHeight="}},
    };
    for (const Case& c : cases) {
        CTable table(new ZelkorTable::StyleManager, "T", "t");
        table.OnNewTable(2, 2, 0, 0);
        CTablePrintSetup& s = *table.GetPrintSetup();
        s.PageType = c.type;
        // The four numbers differ, so a value written under the wrong name is noticed: for type 1
        // the 7 must appear as RowCount and the 3 as ColCount.
        s.RowCount = 7;
        s.ColCount = 3;
        s.ColWidth = 2;
        s.RowHeight = 5;
        const std::string xml = Text::GbkToUtf8(XmlTest::WriteBook({&table}));
        const std::size_t at = xml.find("<PageSetup ");
        // Only the start tag is searched, since a Table element has RowCount and ColCount of its
        // own. Without this stop a missing element would pass npos to substr, which throws.
        ASSERT_NE(at, std::string::npos) << xml;
        const std::string tag = xml.substr(at, xml.find('>', at) - at);
        for (const std::string& p : c.present)
            EXPECT_NE(tag.find(p), std::string::npos) << c.type << tag;
        for (const std::string& p : c.absent)
            EXPECT_EQ(tag.find(p), std::string::npos) << c.type << tag;
    }
}

TEST(XmlBookPrint, WriteThenReadKeepsLayoutObjectsAndPaper)
{
    CTable table(new ZelkorTable::StyleManager, "T", "t");
    table.OnNewTable(5, 4, 0, 0);
    CTablePrintSetup& s = *table.GetPrintSetup();
    s.PageType = 2;
    s.ColWidth = 3;
    s.RowHeight = 4;
    // Both fractions are exact in binary, so a difference after reading can only come from the way
    // through decimal text.
    s.HoriScale = 0.25f;
    s.VertScale = 0.5f;
    s.SetTableHead(2, 1);
    s.Left = 11;
    s.Top = 12;
    s.Right = 13;
    s.Bottom = 14;
    s.CenterHorizontal = false;
    s.CenterVertical = true;
    s.StartPageNumber = 3;
    s.m_bUserDefine = true;
    auto* rect = new CDrawRect(CRect(10, 20, 110, 220), CDrawRect::ellipse);
    rect->SetAreaGraph(1);
    rect->SetFillColor(RGB(1, 2, 3));
    rect->SetLineColor(RGB(4, 5, 6));
    rect->SetBindToTable(true);
    rect->PutBindState("rightbottom");
    // One negative part shows that the sign survives the text form.
    rect->SetDistanceToTable(CPoint(7, -8));
    rect->SetBindPage(CDrawBase::LastPage);
    rect->m_nPage = 2;
    s.Add(rect);
    auto* poly = new CDrawPoly(CRect(0, 0, 10, 10));
    poly->m_bOpen = false;
    // The first point is not repeated at the end: the figure is closed by m_bOpen being false, and
    // three points must come back as three.
    poly->AddPoint(CPoint(0, 0));
    poly->AddPoint(CPoint(10, 0));
    poly->AddPoint(CPoint(10, 10));
    s.Add(poly);
    LogFont font;
    font.lfFaceName = "楷体";
    font.lfHeight = 14;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = GB2312_CHARSET;
    auto* text = new CDrawText(CPoint(30, 40), "第一行\n第二行", font);
    s.Add(text);
    // Paper settings live in the table's printer, not in the print setup filled above, so they are
    // set and later compared through a second object.
    CPageSetup& page = table.GetTablePrinter()->GetPageSetup();
    page.m_nPaperSize = 9;
    page.m_nOrientation = 1;
    page.m_strDevice = "PDF";

    const std::string bytes = XmlTest::WriteBook({&table});
    XmlTest::BookRead book(bytes);
    ASSERT_TRUE(book.ok) << book.error;
    CTable& t = book.table();
    const CTablePrintSetup& r = *t.GetPrintSetup();
    EXPECT_EQ(r.PageType, 2);
    EXPECT_EQ(r.ColWidth, 3);
    EXPECT_EQ(r.RowHeight, 4);
    EXPECT_FLOAT_EQ(r.HoriScale, 0.25f);
    EXPECT_FLOAT_EQ(r.VertScale, 0.5f);
    unsigned rows = 0, cols = 0;
    r.GetTableHead(rows, cols);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(cols, 1u);
    EXPECT_EQ(r.Left, 11);
    EXPECT_EQ(r.Bottom, 14);
    EXPECT_FALSE(r.CenterHorizontal);
    EXPECT_TRUE(r.CenterVertical);
    EXPECT_EQ(r.StartPageNumber, 3);
    EXPECT_TRUE(r.m_bUserDefine);
    EXPECT_EQ(t.GetTablePrinter()->GetPageSetup().m_nPaperSize, 9);
    EXPECT_EQ(t.GetTablePrinter()->GetPageSetup().m_nOrientation, 1);

    const auto rects = PrintObjects<CDrawRect>(t);
    // Stops the test before rects[0] is used on an empty list; the polygon and text checks below
    // guard their first element the same way.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->GetShape(), CDrawRect::ellipse);
    EXPECT_EQ(rects[0]->GetPosition(), CRect(10, 20, 110, 220));
    EXPECT_TRUE(rects[0]->IsAreaGraph());
    EXPECT_EQ(rects[0]->GetLogBrush().lbColor, RGB(1, 2, 3));
    EXPECT_EQ(rects[0]->GetLogPen().lopnColor, RGB(4, 5, 6));
    EXPECT_TRUE(rects[0]->IsBindToTable());
    EXPECT_EQ(rects[0]->GetBindState(), "rightbottom");
    EXPECT_EQ(rects[0]->GetDistanceToTable(), CPoint(7, -8));
    EXPECT_EQ(rects[0]->GetBindPage(), CDrawBase::LastPage);
    EXPECT_EQ(rects[0]->m_nPage, 2);
    const auto polys = PrintObjects<CDrawPoly>(t);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_FALSE(polys[0]->m_bOpen);
    ASSERT_EQ(polys[0]->GetPointCount(), 3);
    EXPECT_EQ(polys[0]->GetPoints()[2], CPoint(10, 10));
    const auto texts = PrintObjects<CDrawText>(t);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetText(), "第一行\n第二行");
    EXPECT_EQ(texts[0]->GetLogFont().lfFaceName, "楷体");
    EXPECT_EQ(texts[0]->GetLogFont().lfWeight, FW_BOLD);
    // The text was created from a point alone, so the expected rectangle is taken from the object
    // that was written, which must still be alive here.
    EXPECT_EQ(texts[0]->GetPosition(), text->GetPosition());
}

TEST(XmlBookPrint, ReadingRulesAndBadValues)
{
    XmlTest::BookRead book(PrintBook(
        "<PageSetup PageType=\"1\" RowCount=\"-1\" ColCount=\"1e9\" HoriScale=\"1e9\" VertScale=\"\" "
        "HoriTableHead=\"-1\" VertTableHead=\"99999999999\" ColWidth=\"5\">"
        "<Footer Margin=\"0\"><ExcelData/></Footer><Margins Left=\"-1\" Top=\"2000000000\"/>"
        "<Layout/><Objects>"
        "<Polygon points=\"0 0 10 0 10 10 5\" IsShape=\"true\"/>"
        "<Rectangle IsShape=\"1\" X=\"2147483647\" Width=\"2147483647\"/>"
        "<PolyLine points=\"a b\"/><Circle/>"
        "<TextArea X=\"1\" Y=\"2\" Width=\"3\" Height=\"4\"><Font FontName=\"宋体\"/><Data>a\n\n\nb</Data></TextArea>"
        "</Objects><Parameters><Parameter><Key>Orientation</Key><Value>landscape</Value></Parameter>"
        "<Parameter><Key>PageSize</Key><Value>-3</Value></Parameter></Parameters></PageSetup>"
        "<Rectangle/>"));
    // Bad values inside PageSetup do not fail the book; they are replaced or brought into range
    // one by one, as the next checks show.
    ASSERT_TRUE(book.ok) << book.error;
    CTable& t = book.table();
    const CTablePrintSetup& s = *t.GetPrintSetup();
    EXPECT_EQ(s.PageType, 1);
    // Neither -1 nor 1e9 survives as a count: both end as 1.
    EXPECT_EQ(s.RowCount, 1);
    EXPECT_EQ(s.ColCount, 1);
    EXPECT_FLOAT_EQ(s.HoriScale, 1.0f);
    EXPECT_FLOAT_EQ(s.VertScale, 1.0f);
    unsigned rows = 9, cols = 9;
    // The variables start at 9, so the zeros below prove that the call wrote them. One head count
    // was negative, the other too large for an int.
    s.GetTableHead(rows, cols);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(cols, 0u);
    EXPECT_EQ(s.Left, 0);
    // Margins are held in a range: Left goes from -1 to 0 and Top from 2000000000 to 10000.
    EXPECT_EQ(s.Top, 10000);
    EXPECT_EQ(s.StartPageNumber, 1);
    EXPECT_EQ(t.GetTablePrinter()->GetPageSetup().m_nOrientation, 2);
    EXPECT_EQ(t.GetTablePrinter()->GetPageSetup().m_nPaperSize, 12);

    const auto polys = PrintObjects<CDrawPoly>(t);
    // The PolyLine whose points are no numbers still becomes an object, which makes two together
    // with the Polygon.
    ASSERT_EQ(polys.size(), 2u);
    ASSERT_EQ(polys[0]->GetPointCount(), 3);  // the odd number is dropped
    EXPECT_EQ(polys[0]->GetPoints()[1], CPoint(10, 0));
    EXPECT_FALSE(polys[0]->IsAreaGraph());  // "true" is no number
    const auto rects = PrintObjects<CDrawRect>(t);
    ASSERT_EQ(rects.size(), 2u);  // the one directly in the Table counts too
    EXPECT_TRUE(rects[0]->IsAreaGraph());
    // X and Width are both 2147483647, so their sum does not fit an int. Just the order of the
    // edges is fixed here, not where they end up.
    EXPECT_LE(rects[0]->GetPosition().left, rects[0]->GetPosition().right);
    const auto texts = PrintObjects<CDrawText>(t);
    ASSERT_EQ(texts.size(), 1u);
    // Three line feeds in the Data element come back as two.
    EXPECT_EQ(texts[0]->GetText(), "a\n\nb");
    // Width and height are added to the corner: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(texts[0]->GetPosition(), CRect(1, 2, 4, 6));
    EXPECT_EQ(texts[0]->GetLogFont().lfFaceName, "宋体");

    // Outside a table, print elements change nothing.
    XmlTest::BookRead stray(Text::Utf8ToGbk("<ZelkorBook><PageSetup PageType=\"2\"/><Rectangle/></ZelkorBook>"));
    EXPECT_TRUE(stray.ok);
    EXPECT_TRUE(stray.tables.empty());
}
