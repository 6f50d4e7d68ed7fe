// The one-piece Cell element and Row start tag against the element-by-
// element form: books written both ways must match byte for byte, in the
// stream and the file form, and a refused text must fail both the same way.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/TestSupport.h"
#include "table/Cell.h"
#include "table/CellPropertyKeys.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"
#include "table/xml/XMLZelkorBook.h"

namespace {

// The writer with every cell written by the general calls.
class ElementByElementBook : public nsXMLZelkorBook::XMLZelkorBook {
protected:
    bool WriteCell(const CCell* cell, int column, CXmlWriterHelper* writer) override
    {
        return WriteCellByElements(cell, column, writer);
    }
    bool WriteRowStart(CTable* table, int row, CXmlWriterHelper* writer) override
    {
        return WriteRowStartByElements(table, row, writer);
    }
};

struct CellFormBooks {
    std::string onePiece;
    std::string general;
    std::string onePieceError;
    std::string generalError;
    bool onePieceOk = false;
    bool generalOk = false;
};

CellFormBooks CellFormWrite(const std::vector<CTable*>& tables)
{
    CellFormBooks out;
    nsXMLZelkorBook::XMLZelkorBook fast;
    fast.Init(tables, nullptr, nullptr, nullptr);
    ElementByElementBook general;
    general.Init(tables, nullptr, nullptr, nullptr);
    std::ostringstream a, b;
    out.onePieceOk = fast.WriteXML(&a);
    out.generalOk = general.WriteXML(&b);
    out.onePiece = a.str();
    out.general = b.str();
    out.onePieceError = fast.GetLastError();
    out.generalError = general.GetLastError();
    return out;
}

// Every attribute of the element away from its default, on cells of
// several kinds: texts needing escapes, Chinese inside and outside GB2312,
// line feeds, merges, a key cell, empty cells.
std::unique_ptr<CTable> CellFormTable(ZelkorTable::StyleManager* manager)
{
    auto t = std::make_unique<CTable>(manager, "T07", "表&<七>");
    t->OnNewTable(4, 5, 0, 0);
    t->CreateRefTable();
    t->CreateMergedArea(CRect(1, 1, 3, 2));
    const char* texts[] = {
        "资产负债表",
        "a&b<c>d\"e'f",
        "tab\there\rcr",
        "一\n二\n\n三",
        "〇喆堃镕鍾\xF0\xA0\x80\x80€",  // outside GB2312: references
        "",
        "12345.67",
        "  leading and trailing  ",
    };
    int k = 0;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c, ++k) {
            CCell& cell = t->GetCell(r, c);
            cell.SetText(texts[k % 8]);
            if (k % 3 == 0) {
                cell.SetName(std::string("名") + texts[(k + 1) % 8]);
                cell.SetDescription(std::string("说明\t\n") + texts[(k + 2) % 8]);
                cell.SetDictName("D&" + std::to_string(k));
            }
            cell.SetDisplayType(k % 3);
            cell.SetAttribute(CCell::ATTR_STORE, k % 2 == 0);
            cell.SetAttribute(CCell::ATTR_CONVERT, k % 4 == 1);
            cell.SetAttribute(CCell::ATTR_SUM, k % 5 != 2);
            cell.SetAttribute(CCell::ATTR_READONLY, k % 6 == 3);
            cell.SetAttribute(0x30000u * static_cast<unsigned>(k % 2), true);
        }
    }
    // Rows with each of their attributes away from the default.
    t->SetRowHidden(0, true);
    t->SetRowHeight(1, 1234);
    t->SetRowJoinPage(1, true);
    t->SetRowSplitPage(2, true);
    t->SetFloatTemplateRow(3, true);
    t->GetRowArray()[2].SetAttribute(ZmRC::RC_FLAG1, true);
    t->GetRowArray()[3].SetAttribute(ZmRC::RC_FLAG2 | ZmRC::RC_FLAG3 | ZmRC::RC_FLAG4, true);
    CCell& key = t->GetCell(3, 4);
    key.SetAttribute(CCell::ATTR_KEY, true);
    key.SetKeyOrder(3);
    Properties keys;
    keys.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_bgcolor, "255");
    t->GetCell(0, 2).SetStyle(manager->NewStyle(nullptr, keys, nullptr));
    return t;
}

}  // namespace

TEST(XmlBookCellForm, BooksMatchTheElementByElementForm)
{
    auto* manager = new ZelkorTable::StyleManager;
    auto table = CellFormTable(manager);
    auto empty = std::make_unique<CTable>(manager, "T08", "空表");
    empty->OnNewTable(3, 3, 0, 0);
    const CellFormBooks books = CellFormWrite({table.get(), empty.get()});
    ASSERT_TRUE(books.onePieceOk) << books.onePieceError;
    ASSERT_TRUE(books.generalOk) << books.generalError;
    EXPECT_EQ(books.onePiece, books.general);
    // The fixture reaches what it means to.
    for (const char* piece : {"&amp;b&lt;c&gt;d&quot;e'f", "&#9;", "&#13;", "&#10;", "&#x3007;", "&#x20000;",
                              "MergeAcross=\"3\" MergeDown=\"2\"", "ReadOnly=\"true\"", "Flags=\"3\"",
                              "<Key>KeyOrder</Key>", "<Data></Data>", "DictDisplayMode=\"2\"", "Hidden=\"2\"",
                              "Height=\"1234\"", "JoinPage=\"1\"", "SplitPage=\"1\"", "Flag1=\"true\"",
                              "Flag2=\"true\" Flag3=\"true\" Flag4=\"true\"", "IsFloatTemplateRow"})
        EXPECT_NE(books.general.find(piece), std::string::npos) << piece;

    // The file form in CR LF, through the temporary file and rename.
    ZkTest::TempDir dir;
    const std::string fast = dir / "fast.xml";
    const std::string general = dir / "general.xml";
    nsXMLZelkorBook::XMLZelkorBook fastWriter;
    fastWriter.Init({table.get(), empty.get()}, nullptr, nullptr, nullptr);
    ElementByElementBook generalWriter;
    generalWriter.Init({table.get(), empty.get()}, nullptr, nullptr, nullptr);
    ASSERT_TRUE(fastWriter.WriteXML(fast.c_str())) << fastWriter.GetLastError();
    ASSERT_TRUE(generalWriter.WriteXML(general.c_str())) << generalWriter.GetLastError();
    EXPECT_EQ(ZkTest::ReadFile(fast), ZkTest::ReadFile(general));
}

TEST(XmlBookCellForm, LargeBookMatchesAcrossBlocks)
{
    // Several megabytes: the cells cross the writer's block boundaries.
    auto* manager = new ZelkorTable::StyleManager;
    CTable big(manager, "T01", "资产表");
    big.OnNewTable(400, 40, 0, 0);
    for (int r = 0; r < 400; ++r)
        for (int c = 0; c < 40; ++c)
            big.GetCell(r, c).SetText((r + c) % 3 ? "第" + std::to_string(r) + "行<" + std::to_string(c) + ">列"
                                                  : std::to_string(r * c));
    const CellFormBooks books = CellFormWrite({&big});
    ASSERT_TRUE(books.onePieceOk) << books.onePieceError;
    ASSERT_GT(books.general.size(), 2u << 20);
    EXPECT_EQ(books.onePiece, books.general);
}

TEST(XmlBookCellForm, RefusedTextsFailBothFormsAlike)
{
    // Bad text in each of the four texts of a cell, first and later in a
    // row; both forms name the cell and hand the stream the same bytes.
    struct Case {
        int row, col, which;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, "bad\x01"},       {0, 2, 1, "\x1F"},
        {0, 3, 2, "x\xC3"},          // cut short UTF-8
        {2, 0, 3, "\xED\xA0\x80"},  // a surrogate
        {2, 4, 0, "\xEF\xBF\xBF"},  // U+FFFF
        {1, 1, 3, "\xC0\xAF"},      // overlong, on the owner of the merge
    };
    for (const Case& k : cases) {
        auto* manager = new ZelkorTable::StyleManager;
        auto table = CellFormTable(manager);
        CCell& cell = table->GetCell(k.row, k.col);
        switch (k.which) {
        case 0: cell.SetText(k.text); break;
        case 1: cell.SetName(k.text); break;
        case 2: cell.SetDescription(k.text); break;
        default: cell.SetDictName(k.text); break;
        }
        const CellFormBooks books = CellFormWrite({table.get()});
        SCOPED_TRACE(k.row * 10 + k.col);
        EXPECT_FALSE(books.onePieceOk);
        EXPECT_FALSE(books.generalOk);
        EXPECT_EQ(books.onePieceError, "表T07单元格(" + std::to_string(k.row + 1) + "," + std::to_string(k.col + 1) +
                                           ")含有不能保存的字符");
        EXPECT_EQ(books.onePieceError, books.generalError);
        EXPECT_EQ(books.onePiece, books.general);
    }
}
