/*
 * Reads books from XML and checks what arrives in the tables, styles, dictionaries and scripts,
 * and what is refused. In most tests bytes go into XmlTest::BookRead, whose root gives access to
 * the parts of the book and whose ok, error and tables tell how the read ended. One fixture is
 * compared value by value; the other tests vary element places, numbers, claimed sizes, damage and
 * the way the bytes are fed. A failed read is expected to leave no tables behind. Two tests also
 * drive the SAX classes directly, for the file form and for feeding in pieces.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/Diction.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"
#include "table/print/DrawRect.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"
#include "platform/xml/SaxReader.h"
#include "table/xml/ContentHandlerCommon.h"
#include "table/xml/TaskScript.h"
#include "XmlTestSupport.h"

namespace {

// Places the given XML directly under the root element and converts the whole to GBK, matching the
// declared encoding. The text must bring its own closing tags, as nothing is balanced here.
std::string ReaderBook(const std::string& inner)
{
    return Text::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<ZelkorBook>" + inner + "</ZelkorBook>");
}

// Only the start tag of a 3 x 3 table. The user adds the content and the closing tag, which lets a
// test put rows, parameters or even a second table in between.
const std::string kReaderTable = "<Table TableID=\"T\" RowCount=\"3\" ColCount=\"3\">";

}  // namespace

// The expected values below are tied to the contents of book_gbk.xml, so a change to the fixture
// needs the matching change here. Two other tests read the same file.
TEST(XmlBookReader, HandWrittenFixture)
{
    XmlTest::BookRead book(ZkTest::ReadFile(ZK_TEST_DATA "/book_gbk.xml"));
    ASSERT_TRUE(book.ok) << book.error;
    ASSERT_EQ(book.tables.size(), 1u);

    Properties config;
    book.root().GetConfig(&config);
    EXPECT_EQ(config.GetString("单位", ""), "万元");
    EXPECT_EQ(config.GetString("year", ""), "2024");

    // Styles: s7 and 2 are equal and become one; 3 and 4 differ.
    ZelkorTable::StyleManager* styles = book.root().GetStyleManager();
    // Style 0 of the book, and the default style for the cell naming s99.
    EXPECT_EQ(styles->GetStyleCount(), 5u);
    const ZelkorTable::CellStyle* s7 = styles->Find(7);
    ASSERT_NE(s7, nullptr);
    // Pointers are compared, so both ids must lead to one shared object, not to two equal ones.
    // That leaves three styles from the file, and with the two named above the count is five.
    EXPECT_EQ(styles->Find(2), s7);
    EXPECT_EQ(s7->GetBackColor(), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(s7->GetForeColor(), RGB(0xFF, 0, 0));
    EXPECT_EQ(s7->GetDataType(), 0u);
    EXPECT_EQ(s7->GetTextLength(), 40u);
    EXPECT_TRUE(s7->IsWidthCheck());
    EXPECT_TRUE(s7->IsShowZero());
    EXPECT_FALSE(s7->IsHideFormula());
    EXPECT_EQ(s7->GetHoriAlign(), 1u);
    EXPECT_EQ(s7->GetVertAlign(), 8u);
    EXPECT_TRUE(s7->IsWrapText());
    EXPECT_FALSE(s7->IsShrinkToFit());
    EXPECT_EQ(s7->GetLeftBorder().LineColor, 0x0000FFu);
    EXPECT_EQ(s7->GetLeftBorder().LineWidth, 2);
    EXPECT_EQ(s7->GetRightBorder().LineColor, 255u);
    EXPECT_FALSE(s7->GetRightBorder().Display);  // only exactly "true" shows
    EXPECT_FALSE(s7->GetTopBorder().Display);
    // The expected border comes from a fresh CellStyle instead of being spelled out, so the check
    // follows the default if that changes.
    EXPECT_EQ(s7->GetDiagLeftBorder(), ZelkorTable::CellStyle().GetDiagLeftBorder());
    EXPECT_EQ(s7->GetFontRef().lfFaceName, "黑体");
    EXPECT_EQ(s7->GetFontRef().lfWeight, FW_BOLD);
    EXPECT_EQ(s7->GetFontRef().lfItalic, 1);
    EXPECT_EQ(s7->GetFontRef().lfCharSet, GB2312_CHARSET);
    const ZelkorTable::CellStyle* s3 = styles->Find(3);
    ASSERT_NE(s3, nullptr);
    EXPECT_EQ(s3->GetDataType(), 1u);
    EXPECT_EQ(s3->GetDecimal(), 2u);
    EXPECT_EQ(s3->GetHoriAlign(), 2u);
    EXPECT_EQ(s3->GetFontRef().lfCharSet, GB2312_CHARSET);  // no CharSet: 134
    EXPECT_EQ(s3->GetFontRef().lfWeight, FW_NORMAL);
    const ZelkorTable::CellStyle* s4 = styles->Find(4);
    ASSERT_NE(s4, nullptr);
    EXPECT_EQ(s4->GetDataType(), 3u);
    EXPECT_EQ(s4->GetFontRef().lfCharSet, 0);  // a name outside the table: 0
    EXPECT_EQ(s4->GetFontRef().lfHeight, 11);

    CTable& t = book.table();
    EXPECT_EQ(t.GetTableID(), "T01");
    EXPECT_EQ(t.GetTableName(), "资产负债表");
    EXPECT_EQ(t.GetInnerRowCount(), 4);
    EXPECT_EQ(t.GetColumnCount(), 3);
    EXPECT_DOUBLE_EQ(t.GetWndXScale(), 1.5);
    EXPECT_DOUBLE_EQ(t.GetWndYScale(), 1.5);
    EXPECT_FALSE(t.IsReadOnly());  // Protected is not applied
    EXPECT_EQ(t.GetColWidth(0, 1), 300);
    EXPECT_EQ(t.GetColWidth(1, 1), 400);
    EXPECT_TRUE(t.IsEmptyCol(0));
    EXPECT_TRUE(t.IsColHidden(1));
    EXPECT_TRUE(t.IsColSplitPage(1));
    EXPECT_TRUE(t.IsColJoinPage(2));
    EXPECT_TRUE(t.GetColArray().GetAt(0).GetAttribute(ZmRC::RC_FLAG3));
    EXPECT_TRUE(t.GetColArray().GetAt(1).GetAttribute(ZmRC::RC_FLAG1));
    EXPECT_TRUE(t.IsRowHidden(0));
    EXPECT_TRUE(t.GetRowArray().GetAt(0).GetAttribute(ZmRC::RC_FLAG3));
    EXPECT_EQ(t.GetRowHeight(2, 1), 80);
    EXPECT_TRUE(t.IsFloatTemplRow(1));
    EXPECT_TRUE(t.IsRowSplitPage(2));
    EXPECT_TRUE(t.IsRowJoinPage(3));

    const CCell& a1 = t.GetCell(0, 0);
    EXPECT_EQ(a1.GetName(), "A1");
    EXPECT_EQ(a1.GetDescription(), "项目");
    EXPECT_EQ(a1.GetText(), "第一行\n第二行");
    EXPECT_EQ(a1.GetStyle(), s7);
    // The size is columns by rows: the area covers columns 0 to 2 of rows 0 and 1. Cell (1, 2),
    // checked below, is its far corner and so is covered rather than effective.
    EXPECT_EQ(a1.GetCoveredScale(), CSize(3, 2));
    EXPECT_TRUE(a1.IsStore());
    EXPECT_TRUE(a1.GetAttribute(CCell::ATTR_READONLY));
    // The Flags number of a cell is kept in the attribute bits from 16 upwards, so these two bits
    // together stand for Flags 3.
    EXPECT_TRUE(a1.GetAttribute(0x10000) && a1.GetAttribute(0x20000));
    EXPECT_FALSE(t.GetCell(1, 2).IsEffective());
    EXPECT_EQ(t.GetCell(2, 0).GetStyle(), s7);
    EXPECT_EQ(t.GetCell(2, 0).GetText(), "x");
    const CCell& keyCell = t.GetCell(2, 1);
    EXPECT_EQ(keyCell.GetStyle(), styles->Find(0));  // "Default"
    EXPECT_TRUE(keyCell.GetAttribute(CCell::ATTR_KEY));
    EXPECT_EQ(keyCell.GetKeyOrder(), 3);
    EXPECT_TRUE(keyCell.IsSum());
    EXPECT_TRUE(keyCell.IsConvert());
    EXPECT_FALSE(keyCell.IsStore());
    const CCell& dictCell = t.GetCell(2, 2);
    EXPECT_EQ(dictCell.GetDictName(), "D01");
    EXPECT_EQ(dictCell.GetDisplayType(), 2);
    // Asking the manager for its default must return the very object the cell holds, since
    // pointers are compared.
    EXPECT_EQ(dictCell.GetStyle(), styles->NewStyle(nullptr, -1));  // s99 is no style of the book
    // Spaces at both ends of a cell text belong to the value and are not trimmed.
    EXPECT_EQ(t.GetCell(3, 2).GetText(), "  spaced  ");

    const CTablePrintSetup& print = *t.GetPrintSetup();
    EXPECT_EQ(print.PageType, 1);
    EXPECT_EQ(print.RowCount, 20);
    EXPECT_EQ(print.ColCount, 5);
    EXPECT_FLOAT_EQ(print.HoriScale, 0.5f);
    EXPECT_EQ(print.Left, 15);
    EXPECT_EQ(print.Top, 20);
    EXPECT_TRUE(print.CenterHorizontal);
    EXPECT_EQ(print.StartPageNumber, 2);
    // Stops before front() is called on an empty list.
    ASSERT_EQ(print.GetObjects()->size(), 1u);
    const auto* line = dynamic_cast<const CDrawRect*>(print.GetObjects()->front());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetShape(), CDrawRect::line);
    EXPECT_EQ(line->GetPosition(), CRect(0, 0, 100, 0));
    EXPECT_EQ(line->GetBindState(), "centertop");
    const CPageSetup& paper = t.GetTablePrinter()->GetPageSetup();
    EXPECT_EQ(paper.m_nPaperSize, 9);
    EXPECT_EQ(paper.m_nOrientation, 1);
    EXPECT_EQ(paper.m_strDevice, CPageSetup().m_strDevice);  // the device name is not applied

    EXPECT_TRUE(t.IsHeadFreezed());
    EXPECT_EQ(t.m_FreezeArea, CRect(0, 1, 0, 1));
    EXPECT_EQ(t.m_ScrollOrigin, CPoint(1, 2));
    EXPECT_EQ(t.m_FocusCell, CPoint(1, 2));

    EXPECT_TRUE(t.IsMustFillTable());
    EXPECT_FALSE(t.GetAttribute(0x8));
    EXPECT_TRUE(t.GetAttribute(0x800));
    EXPECT_EQ(t.GetProperties()->GetString("lkx.checked", ""), "yes");
    EXPECT_EQ(t.GetProperties()->GetString("NeedFill", ""), "1");

    ZelkorTable::DictionFactory* dictions = book.root().GetDictionFactory();
    ASSERT_NE(dictions, nullptr);
    ZelkorTable::Diction* d = dictions->GetDictionByID("D01");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetName(), "行业");
    EXPECT_EQ(d->GetLength(), 3);
    EXPECT_TRUE(d->IsOnlyLeafSelectable());
    EXPECT_EQ(d->GetLevels(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(d->GetItemName("110"), "种植业");

    // This form fills a script object owned by the caller. The form without an argument, used in
    // the next test, returns a pointer that is null when the book has no Scripts element.
    CTaskScript suite;
    book.root().GetScript(&suite);
    EXPECT_EQ(suite.getCalcSequence(), (std::vector<std::string>{"T01_A", "T02", "calc"}));
    EXPECT_EQ(suite.getCommonScript(), "common");
    EXPECT_EQ(suite.getCalcScript(""), "cross calc");
    EXPECT_EQ(suite.getAuditScript(""), "cross audit");
    // The line feed inside a script must survive, as it separates statements from each other in
    // the stored text.
    EXPECT_EQ(suite.getCalcScript("T01"), "line one\nline two");
    EXPECT_EQ(suite.getAuditScript("T01"), "audit T01");
}

TEST(XmlBookReader, PlacesAndCasesThePartNames)
{
    struct Case {
        const char* what;
        std::string inner;
        std::size_t tables;
    };
    // Where a Table stands decides whether it counts. Below Styles it is ignored, and inside
    // another Table only the outer one is kept, but an element of unknown name is looked through.
    const std::vector<Case> cases = {
        {"table below another element", "<Styles>" + kReaderTable + "</Table></Styles>", 0},
        {"table inside a table", kReaderTable + kReaderTable + "</Table></Table>", 1},
        {"unknown wrapper", "<Tables>" + kReaderTable + "</Table></Tables>", 1},
        {"two tables", kReaderTable + "</Table>" + kReaderTable + "</Table>", 2},
    };
    for (const Case& c : cases) {
        XmlTest::BookRead book(ReaderBook(c.inner));
        // A table in the wrong place is passed over; it does not make the read fail.
        EXPECT_TRUE(book.ok) << c.what << book.error;
        EXPECT_EQ(book.tables.size(), c.tables) << c.what;
    }
    // A root of another name gives nothing, and no error.
    XmlTest::BookRead other(Text::Utf8ToGbk("<Book>" + kReaderTable + "</Table></Book>"));
    EXPECT_TRUE(other.ok);
    EXPECT_TRUE(other.tables.empty());

    XmlTest::BookRead scripts(ReaderBook("<Scripts CalcSequence=\"A B\"/>"));
    // An empty Scripts element is enough to create the script object, and its CalcSequence is
    // split at the space.
    ASSERT_NE(scripts.root().GetScript(), nullptr);
    EXPECT_EQ(scripts.root().GetScript()->getCalcSequence(), (std::vector<std::string>{"A", "B"}));
    XmlTest::BookRead noScripts(ReaderBook("<Script Type=\"4\">x</Script>"));
    // A Script directly under the root, without Scripts around it, creates nothing.
    EXPECT_EQ(noScripts.root().GetScript(), nullptr);

    XmlTest::BookRead unfrozen(ReaderBook(kReaderTable + "<FreezePane Col=\"0\" Row=\"0\" toCol=\"1\" toRow=\"1\"/></Table>"));
    ASSERT_EQ(unfrozen.tables.size(), 1u);
    // With Col and Row both 0 nothing is frozen, even though toCol and toRow are 1.
    EXPECT_FALSE(unfrozen.table().IsHeadFreezed());

    XmlTest::BookRead colParams(ReaderBook(
        kReaderTable + "<Col Index=\"1\"><Parameters><Parameter><Key>IsFloatTemplateRow</Key><Value>true</Value>"
                       "</Parameter></Parameters></Col></Table>"));
    ASSERT_EQ(colParams.tables.size(), 1u);
    // The parameter belongs to a column. Its index is 1 so that a mix-up with rows would show as
    // row 1 turning into a float template.
    EXPECT_FALSE(colParams.table().IsFloatTemplRow(1));
}

TEST(XmlBookReader, BoundsOfABook)
{
    struct Case {
        const char* what;
        std::string table;
        bool ok;
    };
    // 2000000000 fits an int and is refused for its size, while 99999999999 does not fit and the
    // book still reads. A single row of 65536 columns is refused for its column count, since the
    // next test accepts 256 x 256, which is the same number of cells.
    const std::vector<Case> cases = {
        {"huge rows", "<Table RowCount=\"2000000000\" ColCount=\"1\"/>", false},
        {"overflowing rows", "<Table RowCount=\"99999999999\" ColCount=\"1\"/>", true},
        {"negative cols", "<Table RowCount=\"1\" ColCount=\"-1\"/>", false},
        {"too many cells", "<Table RowCount=\"16777215\" ColCount=\"2\"/>", false},
        {"too many cols", "<Table RowCount=\"1\" ColCount=\"65536\"/>", false},
    };
    for (const Case& c : cases) {
        XmlTest::BookRead book(ReaderBook(c.table));
        EXPECT_EQ(book.ok, c.ok) << c.what;
        if (!c.ok) {
            // The message has to name the element at fault, and the book hands out no table at
            // all.
            EXPECT_NE(book.error.find("Table"), std::string::npos) << book.error;
            EXPECT_TRUE(book.tables.empty());
        }
    }

    // Indexes and spans from the file: skipped or clipped, never used unchecked.
    XmlTest::BookRead book(ReaderBook(
        kReaderTable +
        "<Row Index=\"0\"><Cell Index=\"99\"><Data>far</Data></Cell><Cell Index=\"-1\"><Data>neg</Data></Cell>"
        "<Cell><Data>none</Data></Cell><Cell Index=\"1\" MergeAcross=\"999999999\" MergeDown=\"2147483647\">"
        "<Data>merged</Data></Cell></Row>"
        "<Row Index=\"7\" Height=\"1\"><Cell Index=\"0\"><Data>beyond</Data></Cell></Row>"
        "<Row Index=\"\"><Cell Index=\"0\"><Data>empty index</Data></Cell></Row>"
        "<Row><Cell Index=\"0\"><Data>no index</Data></Cell></Row>"
        "<Row Index=\"2\" Height=\"-5\"><Cell Index=\"0\" StyleID=\"s99999999999\" DictDisplayMode=\"\" "
        "Flags=\"1e9\"><Data>ok</Data></Cell></Row>"
        "<Col Index=\"2\" Width=\"2000000000\"/><Col Index=\"3\" Width=\"1\"/></Table>"
        "<Dictionary ID=\"D\" Length=\"2000000000\" Levels=\"-1,2,99999999999\"/>"));
    ASSERT_TRUE(book.ok) << book.error;
    CTable& t = book.table();
    EXPECT_EQ(t.GetCell(0, 1).GetText(), "merged");
    // The merge asks for far more than the table has and is cut at its edges: from cell (0, 1)
    // there are 2 columns and 3 rows left.
    EXPECT_EQ(t.GetCell(0, 1).GetCoveredScale(), CSize(2, 3));
    // Column 0 of the first two rows stays empty. A cell or row whose index is missing, empty or
    // outside the table is skipped, and is not taken to mean index 0.
    EXPECT_EQ(t.GetCell(0, 0).GetText(), "");
    EXPECT_EQ(t.GetCell(1, 0).GetText(), "");
    EXPECT_EQ(t.GetCell(2, 0).GetText(), "ok");
    // A style number too large for an int leaves the cell with the default style, like an id the
    // book does not define.
    EXPECT_EQ(t.GetCell(2, 0).GetStyle(), book.root().GetStyleManager()->NewStyle(nullptr, -1));
    EXPECT_EQ(t.GetCell(2, 0).GetDisplayType(), 0);
    // The flags sit above the low 16 bits. "1e9" gives 1 and not a thousand million.
    EXPECT_EQ(t.GetCell(2, 0).GetAttributes() >> 16, 1u);
    // Sizes are brought into range: the height of -5 ends as 0, and the column width of 2000000000
    // below as 65535.
    EXPECT_EQ(t.GetRowHeight(2, 1), 0);
    EXPECT_EQ(t.GetColWidth(2, 1), 65535);
    ZelkorTable::Diction* d = book.root().GetDictionFactory()->GetDictionByID("D");
    ASSERT_NE(d, nullptr);
    // Unlike a column width, an excessive dictionary length is not cut to a maximum but becomes 0.
    EXPECT_EQ(d->GetLength(), 0);
    // The list "-1,2,99999999999" yields 1 and 2; the last number does not fit an int and is left
    // out.
    EXPECT_EQ(d->GetLevels(), (std::vector<int>{1, 2}));  // "-" separates
}

TEST(XmlBookReader, ClaimedCellsAreBoundedByTheInput)
{
    // Tables are made at their full size before their rows arrive: what the
    // counts may claim is bounded by what the input can hold, across all of
    // a book's tables.
    const std::string tiny = "<ZelkorBook><Table TableID=\"T\" RowCount=\"4096\" ColCount=\"4096\"/></ZelkorBook>";
    // Pins the size named in the first case below: 77 bytes would claim 4096 x 4096 = 16,777,216
    // cells.
    ASSERT_EQ(tiny.size(), 77u);
    struct Case {
        const char* what;
        std::string book;
        bool ok;
    };
    // The limit is on the sum over the book. 256 x 256 = 65,536 cells pass and 300 x 300 = 90,000
    // do not. Two tables of 200 x 200 = 40,000 would each stay below the accepted 65,536, but
    // their 80,000 together are refused.
    const std::vector<Case> cases = {
        {"77 bytes claiming 4096 x 4096", tiny, false},
        {"a small table in a small book", ReaderBook("<Table RowCount=\"256\" ColCount=\"256\"/>"), true},
        {"300 x 300 in a few bytes", ReaderBook("<Table RowCount=\"300\" ColCount=\"300\"/>"), false},
        {"together past the bound", ReaderBook("<Table RowCount=\"200\" ColCount=\"200\"/>"
                                               "<Table RowCount=\"200\" ColCount=\"200\"/>"), false},
    };
    for (const Case& c : cases) {
        XmlTest::BookRead book(c.book);
        EXPECT_EQ(book.ok, c.ok) << c.what;
        if (!c.ok) {
            // In the last case the first table is acceptable by itself; it must not be handed out
            // either once the second one fails.
            EXPECT_TRUE(book.tables.empty()) << c.what;
            EXPECT_NE(book.error.find("元素Table的属性RowCount超出范围"), std::string::npos) << book.error;
        }
    }

    // The file form counts the file's size the same way.
    ZkTest::TempDir dir;
    ZkTest::WriteFile(dir / "tiny.xml", tiny);
    {
        auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
        SAXRegisterZelkorBook factory;
        std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
        SAXHelper helper(handlers.get());
        // Parses from a path instead of from bytes in memory, so the length used for the limit has
        // to come from the file.
        EXPECT_FALSE(helper.parse((dir / "tiny.xml").c_str()));
        EXPECT_TRUE(root->GetTables().empty());
    }

    // A written table of one large merge stores little for its cells and
    // still reads: 600 x 120 = 72,000 cells covered by one stored cell.
    auto* manager = new ZelkorTable::StyleManager;
    CTable wide(manager, "W", "");
    wide.OnNewTable(600, 120, 0, 0);
    wide.CreateRefTable();
    // The rectangle's right and bottom edges are included: columns 0 to 119 and rows 0 to 599 give
    // the size of 120 x 600 expected after reading.
    wide.CreateMergedArea(CRect(0, 0, 119, 599));
    wide.GetCell(0, 0).SetText("one");
    const std::string written = XmlTest::WriteBook({&wide});
    XmlTest::BookRead back(written);
    // The written size is part of the message because it decides how many cells the book may
    // claim.
    ASSERT_TRUE(back.ok) << back.error << " " << written.size();
    EXPECT_EQ(back.table().GetCell(0, 0).GetCoveredScale(), CSize(120, 600));

#if !defined(__SANITIZE_ADDRESS__)
    // The tiny book in a child whose address space may grow by 50 MB only:
    // the read fails with its message instead of allocating gigabytes.
    const pid_t child = fork();
    // A child process is used because the limits set below would otherwise stay with the remaining
    // tests. Builds with AddressSanitizer leave this part out, as its shadow memory reserves far
    // more address space than such a limit allows.
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        // The first number in statm is the size of the whole address space in pages. With pages of
        // 4096 bytes, 10,000 pages give 40,960,000 bytes, and the added 50 MB bring the limit to
        // 93,388,800.
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (50u << 20);
        const rlimit rl{limit, limit};
        rlimit cpu{5, 5};  // CPU seconds, not a clock: a stuck read ends too
        // Exit code 3 separates limits that could not be set from a read that went wrong, which
        // ends with 1.
        if (setrlimit(RLIMIT_AS, &rl) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0)
            _exit(3);
        XmlTest::BookRead book(tiny);
        // _exit leaves without running the exit handlers and buffered output copied from the
        // parent. The code is 0 only for a read that failed, gave no tables and left a message.
        _exit(!book.ok && book.tables.empty() && !book.error.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal, such as the one for the CPU limit, has no exit code, so WIFEXITED
    // is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#endif
}

TEST(XmlBookReader, FailedReadsHandOutNothing)
{
    const std::string good = ZkTest::ReadFile(ZK_TEST_DATA "/book_gbk.xml");
    ASSERT_FALSE(good.empty());
    // Starts at 0, so empty input is among the cases, and stops short of the full length, because
    // the complete book would read well.
    for (std::size_t cut = 0; cut < good.size(); cut += 97) {
        XmlTest::BookRead book(good.substr(0, cut));
        EXPECT_FALSE(book.ok) << cut;
        EXPECT_TRUE(book.tables.empty());
        // Tables are not the only thing withheld: dictionaries, scripts and styles read before the
        // cut must be gone too.
        EXPECT_EQ(book.root().GetDictionFactory(), nullptr);
        EXPECT_EQ(book.root().GetScript(), nullptr);
        EXPECT_EQ(book.root().GetStyleManager()->GetStyleCount(), 0u);
        // rfind with position 0 can only match at the start, so this tests how the message begins.
        EXPECT_EQ(book.error.rfind("第", 0), 0u) << book.error;
    }
    // Flips one bit in each fifth byte. As 5 and 8 share no factor, the bit number i % 8 runs
    // through all eight values: 0, 5, 2, 7, 4, 1, 6, 3.
    for (std::size_t i = 0; i < good.size(); i += 5) {
        std::string flipped = good;
        flipped[i] = static_cast<char>(flipped[i] ^ (1 << (i % 8)));
        XmlTest::BookRead book(flipped);
        // Some flips only change a letter or digit and leave a readable book, so success is
        // allowed; what counts is that a failure gives no tables.
        if (!book.ok) {
            EXPECT_TRUE(book.tables.empty());
        }
    }
    // 0x81 opens a two-byte GBK character and 0x20 cannot be its second byte. The pair stands
    // after the closed root, so the end of the input is checked as well.
    XmlTest::BookRead notGbk(ReaderBook(kReaderTable + "</Table>") + "\x81\x20");
    EXPECT_FALSE(notGbk.ok);
    // The entity is declared and used correctly by the rules of XML; the book is still refused as
    // a whole.
    XmlTest::BookRead entity("<!DOCTYPE ZelkorBook [<!ENTITY e \"x\">]><ZelkorBook>" + kReaderTable +
                             "<Row Index=\"0\"><Cell Index=\"0\"><Data>&e;</Data></Cell></Row></Table></ZelkorBook>");
    EXPECT_FALSE(entity.ok);
    EXPECT_TRUE(entity.tables.empty());
    std::string deep = ReaderBook("");
    // Cuts off the closing root tag so that the 10,000 elements open inside the root. The read has
    // to end with an error at this depth instead of exhausting the stack.
    deep.erase(deep.size() - std::string("</ZelkorBook>").size());
    for (int i = 0; i < 10000; ++i)
        deep += "<u>";
    XmlTest::BookRead nested(deep);
    EXPECT_FALSE(nested.ok);
}

// Single bytes split tags, references and two-byte GBK characters between calls, so the reader has
// to carry unfinished pieces from one Feed to the next.
TEST(XmlBookReader, FedOneByteAtATimeReadsAsFedWhole)
{
    const std::string bytes = ZkTest::ReadFile(ZK_TEST_DATA "/book_gbk.xml");
    XmlTest::BookRead whole(bytes);
    ASSERT_TRUE(whole.ok);

    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook factory;
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    std::vector<std::unique_ptr<CTable>> tables;
    {
        ContentHandlerCommon common(handlers.get());
        Xml::SaxReader reader(common);
        // The reader is built on the handler, so the handler can only be told about its reader
        // afterwards, and this must happen before the first byte is fed.
        common.setReader(&reader);
        for (char c : bytes)
            ASSERT_TRUE(reader.Feed(&c, 1));
        // Finish comes once, after the last byte, and the tables are fetched only after it
        // succeeds.
        ASSERT_TRUE(reader.Finish());
    }
    // The tables taken from the root are freed by the test. Their holder is declared after
    // handlers and is therefore destroyed before it.
    for (CTable* t : root->GetTables())
        tables.emplace_back(t);
    ASSERT_EQ(tables.size(), 1u);
    CTable& a = whole.table();
    CTable& b = *tables.front();
    for (int r = 0; r < a.GetInnerRowCount(); ++r) {
        EXPECT_EQ(a.GetRowHeight(r, 1), b.GetRowHeight(r, 1));
        for (int c = 0; c < a.GetColumnCount(); ++c) {
            EXPECT_EQ(a.GetCell(r, c).GetText(), b.GetCell(r, c).GetText());
            EXPECT_EQ(a.GetCell(r, c).GetAttributes(), b.GetCell(r, c).GetAttributes());
            EXPECT_EQ(a.GetCell(r, c).GetCoveredScale(), b.GetCell(r, c).GetCoveredScale());
            // The two books have style managers of their own, so the styles are different objects
            // and are compared by id.
            EXPECT_EQ(a.GetCell(r, c).GetStyle()->GetID(), b.GetCell(r, c).GetStyle()->GetID());
        }
    }
    CTaskScript sa, sb;
    whole.root().GetScript(&sa);
    root->GetScript(&sb);
    EXPECT_EQ(sa.getCalcScript("T01"), sb.getCalcScript("T01"));
    EXPECT_EQ(sa.getCalcSequence(), sb.getCalcSequence());
}
