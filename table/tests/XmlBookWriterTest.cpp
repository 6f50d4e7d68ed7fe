/*
 * Tests that write tables to the book XML and check the result as text, as bytes on disk and as a
 * book read back. WriterTable builds a table with many features set; XMLZelkorBook takes it
 * through Init and writes it to a stream with LF line ends or to a file with CR LF.
 * XmlTest::BookRead then parses such bytes for the round trips. The output is declared gb2312
 * while the literals here are UTF-8, so searches for Chinese text convert one side first. A save
 * that fails must leave the earlier file untouched, which two of the tests check byte for byte.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/xml/Gb2312Text.h"
#include "table/Cell.h"
#include "table/CellPropertyKeys.h"
#include "table/CellStyle.h"
#include "table/DictionFactoryImpl.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"
#include "table/xml/TaskScript.h"
#include "XmlTestSupport.h"

namespace {

using Keys = ZelkorTable::CommandCellsPropertyKeys;

// A 3 x 4 table with a 2 x 3 merge, a hidden row and column, a float
// template row, a key cell, a frozen head and a style of its own.
std::unique_ptr<CTable> WriterTable(ZelkorTable::StyleManager* manager)
{
    auto t = std::make_unique<CTable>(manager, "T01", "表一");
    t->OnNewTable(3, 4, 0, 0);
    t->CreateRefTable();
    // The rectangle is left, top, right, bottom with the far edges included: columns 0 to 2 and
    // rows 0 to 1. That gives MergeAcross 3 and MergeDown 2 in the XML and CSize(3, 2) on reading
    // back.
    t->CreateMergedArea(CRect(0, 0, 2, 1));
    t->GetCell(0, 0).SetText("合并\n\n两行");
    t->SetRowHidden(2, true);
    t->SetColHidden(3, true);
    t->SetFloatTemplateRow(1, true);
    t->GetColArray().ElementAt(1).SetAttribute(ZmRC::RC_FLAG3, true);
    CCell& key = t->GetCell(2, 1);
    key.SetAttribute(CCell::ATTR_KEY, true);
    key.SetKeyOrder(7);
    key.SetName("KEY1");
    Properties keys;
    // Style values go into the bag as decimal text, so the RGB number is turned into a string
    // first.
    keys.SetString(Keys::PROP_bgcolor, std::to_string(RGB(0x12, 0x34, 0x56)).c_str());
    keys.SetString(Keys::PROP_leftBorderColor, "255");
    key.SetStyle(manager->NewStyle(nullptr, keys, nullptr));
    t->SetAttribute(0x8, true);
    Properties props;
    // The writer has to replace this value with its own flag: the tests expect NeedFill to come
    // out as 0 and this word to appear nowhere in the XML.
    props.SetString("NeedFill", "stale");
    props.SetString("advancedquery", "1");
    t->SetProperties(props);
    // The focus must be set before the freeze. CPoint is column then row, the reverse of GetCell,
    // and this cell returns as toCol 1 and toRow 2 in the FreezePane element.
    t->m_FocusCell = CPoint(1, 2);
    t->FreezeTableHead();
    return t;
}

// Cuts out the first tag that begins with start, up to and including its '>'. A missing tag gives
// an empty string, so a comparison against it fails with a readable message. An unescaped '>'
// inside an attribute value would end the result early.
std::string WriterElement(const std::string& xml, const std::string& start)
{
    const std::size_t at = xml.find(start);
    if (at == std::string::npos)
        return std::string();
    return xml.substr(at, xml.find('>', at) - at + 1);
}

// The start tag of the element of that name whose Index is index.
std::string WriterIndexed(const std::string& xml, const std::string& name, int index)
{
    // The leading space keeps a longer attribute name ending in Index from matching, and the
    // closing quote keeps index 1 from matching 10 or 12.
    const std::string wanted = " Index=\"" + std::to_string(index) + "\"";
    // The space after the name makes Col match only <Col and not a longer element name. Elements
    // without attributes are passed over too, as they have no space there.
    for (std::size_t at = xml.find("<" + name + " "); at != std::string::npos; at = xml.find("<" + name + " ", at + 1)) {
        const std::string tag = xml.substr(at, xml.find('>', at) - at + 1);
        if (tag.find(wanted) != std::string::npos)
            return tag;
    }
    return std::string();
}

}  // namespace

TEST(XmlBookWriter, ElementsAndValueForms)
{
    auto* manager = new ZelkorTable::StyleManager;
    auto table = WriterTable(manager);
    const std::string xml = Text::GbkToUtf8(XmlTest::WriteBook({table.get()}));
    // rfind with position 0 tries a match at the start only, so this is a prefix test that doesn't
    // search the rest of the document.
    ASSERT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<ZelkorBook>", 0), 0u) << xml;

    // Attributes of every element in ascending byte order.
    int tags = 0;
    // Each start tag is visited; end tags, the declaration and anything opening with <! are
    // skipped.
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        if (xml[at + 1] == '/' || xml[at + 1] == '?' || xml[at + 1] == '!')
            continue;
        const std::string tag = xml.substr(at, xml.find('>', at) - at);
        std::vector<std::string> names;
        // An attribute name lies between the last space before =" and the equals sign. The next
        // search starts behind the closing quote of the value, so text inside a value is never
        // taken for a name.
        for (std::size_t eq = tag.find("=\""); eq != std::string::npos; eq = tag.find("=\"", tag.find('"', eq + 2) + 1)) {
            const std::size_t start = tag.rfind(' ', eq) + 1;
            names.push_back(tag.substr(start, eq - start));
        }
        // The string comparison is by byte, so capitals come before small letters: Col, Row,
        // toCol, toRow is in order.
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << tag;
        ++tags;
    }
    // Guards against a scan that finds next to nothing, where the order check would pass without
    // having tested much.
    EXPECT_GT(tags, 20);

    EXPECT_EQ(WriterElement(xml, "<Table "),
              "<Table ColCount=\"4\" DefaultColWidth=\"270\" DefaultRowHeight=\"85\" Protected=\"0\" RowCount=\"3\" "
              "TableID=\"T01\" TableName=\"表一\" ZoomScale=\"1.00\">");
    // Hidden takes different numbers by element: a hidden row is written as 2, a hidden column as
    // 1, and a visible row as 0.
    EXPECT_NE(WriterIndexed(xml, "Row", 2).find("Hidden=\"2\""), std::string::npos);
    EXPECT_NE(WriterIndexed(xml, "Row", 1).find("Hidden=\"0\""), std::string::npos);
    EXPECT_NE(WriterIndexed(xml, "Col", 3).find("Hidden=\"1\""), std::string::npos);
    EXPECT_NE(WriterIndexed(xml, "Col", 1).find("Flag3=\"true\""), std::string::npos);
    // One Cell for the merge; its covered cells are absent.
    const std::string merged = WriterElement(xml, "<Cell ");
    EXPECT_NE(merged.find("Index=\"0\""), std::string::npos);
    EXPECT_NE(merged.find("MergeAcross=\"3\" MergeDown=\"2\""), std::string::npos) << merged;
    // Line feeds in cell text are doubled on writing, so the two set in WriterTable become four.
    // The reader halves each run again.
    EXPECT_NE(xml.find("<Data>合并\n\n\n\n两行</Data>"), std::string::npos);
    const std::size_t row1 = xml.find(WriterIndexed(xml, "Row", 1));
    const std::size_t row2 = xml.find(WriterIndexed(xml, "Row", 2));
    // Besides the order of the rows this catches a missing row 2: its tag would be an empty
    // string, which find reports at position 0. It also keeps the subtraction below from wrapping.
    ASSERT_LT(row1, row2);
    const std::string second = xml.substr(row1, row2 - row1);
    // Columns 0 to 2 of row 1 are covered by the merge, so the first Cell inside that row has to
    // be the one with index 3.
    EXPECT_EQ(second.find("<Cell "), second.find(WriterIndexed(second, "Cell", 3))) << second;
    EXPECT_NE(xml.find("<Key>IsFloatTemplateRow</Key>"), std::string::npos);
    // Builds a copy without the indentation between tags, so that a Key and its Value can be
    // searched for as one string.
    std::string compact;
    for (std::size_t i = 0; i < xml.size(); ++i) {
        compact += xml[i];
        if (xml[i] == '>') {
            std::size_t j = i + 1;
            while (j < xml.size() && (xml[j] == ' ' || xml[j] == '\n'))
                ++j;
            // Blanks are dropped only when another tag follows them. Before text they are kept,
            // since there they belong to the content. Setting i to j - 1 lets the loop's increment
            // land on the '<'.
            if (j < xml.size() && xml[j] == '<')
                i = j - 1;
        }
    }
    EXPECT_NE(compact.find("<Key>KeyOrder</Key><Value>7</Value>"), std::string::npos);
    // The background comes out channel by channel, red 12, green 34, blue 56, while the border
    // colour 255 below is written as the plain hexadecimal number, #0000ff.
    EXPECT_NE(xml.find("BackColor=\"#123456\""), std::string::npos);
    EXPECT_NE(xml.find("LineColor=\"#0000ff\""), std::string::npos);
    EXPECT_NE(xml.find("<FreezePane Col=\"1\" Row=\"1\" toCol=\"1\" toRow=\"2\"/>"), std::string::npos);
    // Table parameters: the bag with the three flags put in.
    for (const char* entry : {"<Key>NeedFill</Key><Value>0</Value>", "<Key>SumTable</Key><Value>1</Value>",
                              "<Key>AutoCalc</Key><Value>0</Value>", "<Key>advancedquery</Key>"})
        EXPECT_NE(compact.find(entry), std::string::npos) << entry;
    EXPECT_EQ(xml.find("stale"), std::string::npos);
}

TEST(XmlBookWriter, WithoutInitABareRootAndMovedSuites)
{
    // Init is left out on purpose: WriteXML must still succeed and give an empty root element.
    nsXMLZelkorBook::XMLZelkorBook empty;
    std::ostringstream out;
    ASSERT_TRUE(empty.WriteXML(&out));
    EXPECT_EQ(out.str(), "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<ZelkorBook/>\n");

    CTaskScript suite;
    suite.setCalcSequence({"T01_A", "T02"});
    nsXMLZelkorBook::XMLZelkorBook writer;
    Properties parameters;
    parameters.SetString("a", "b");
    writer.Init({}, &parameters, nullptr, &suite);
    // The move has to carry the suite along. The writer moved from must stay usable: its WriteXML
    // returns true but writes no Scripts element.
    nsXMLZelkorBook::XMLZelkorBook moved(std::move(writer));
    std::ostringstream withSuite, without;
    ASSERT_TRUE(moved.WriteXML(&withSuite));
    ASSERT_TRUE(writer.WriteXML(&without));
    EXPECT_NE(withSuite.str().find("<Scripts CalcSequence=\"T01_A,T02\">"), std::string::npos) << withSuite.str();
    EXPECT_EQ(without.str().find("Scripts"), std::string::npos);
    XmlTest::BookRead back(withSuite.str());
    ASSERT_TRUE(back.ok);
    // The sequence is stored as one attribute joined by commas, T01_A,T02, and must split into the
    // same two entries.
    EXPECT_EQ(back.root().GetScript()->getCalcSequence(), (std::vector<std::string>{"T01_A", "T02"}));
    Properties config;
    back.root().GetConfig(&config);
    EXPECT_EQ(config.GetString("a", ""), "b");
}

TEST(XmlBookWriter, WriteThenReadKeepsTheBook)
{
    auto* manager = new ZelkorTable::StyleManager;
    auto table = WriterTable(manager);
    auto second = std::make_unique<CTable>(manager, "T02", "表二");
    second->OnNewTable(1, 1, 0, 0);
    // Two line feeds in a row test the doubling: they are written as four and must come back as
    // two, not one.
    second->GetCell(0, 0).SetText("a\n\nb");
    ZelkorTable::DictionFactoryImpl dictions;
    ZelkorTable::Diction* d = dictions.CreateDiction();
    d->SetID("D1");
    d->SetName("地区");
    d->SetLength(2);
    d->SetLevels({1, 2});
    d->AddDictItem("10", "华北");
    dictions.AddDiction(d);
    CTaskScript suite;
    suite.setCalcScript("T01", "x = 1;\ny = 2;");
    // The markup characters in this script have to be escaped on writing and restored on reading,
    // or the document would not parse.
    suite.setCommonScript("common <&>");
    // These are the raw GBK bytes, passed to the reader without conversion, because their
    // declaration names gb2312.
    const std::string bytes = XmlTest::WriteBook({table.get(), second.get()}, nullptr, &dictions, &suite);

    XmlTest::BookRead book(bytes);
    // Stops here when parsing fails, since the lines below index into the tables.
    ASSERT_TRUE(book.ok) << book.error;
    ASSERT_EQ(book.tables.size(), 2u);
    CTable& t = book.table(0);
    EXPECT_EQ(t.GetTableID(), "T01");
    EXPECT_EQ(t.GetCell(0, 0).GetText(), "合并\n\n两行");
    EXPECT_EQ(t.GetCell(0, 0).GetCoveredScale(), CSize(3, 2));
    // Row 1, column 2 is the far corner of the merge. A covered cell has no element in the XML, so
    // the reader must work out its state from the merge sizes.
    EXPECT_FALSE(t.GetCell(1, 2).IsEffective());
    EXPECT_TRUE(t.IsRowHidden(2));
    EXPECT_TRUE(t.IsColHidden(3));
    EXPECT_TRUE(t.IsFloatTemplRow(1));
    EXPECT_TRUE(t.GetColArray().GetAt(1).GetAttribute(ZmRC::RC_FLAG3));
    EXPECT_EQ(t.GetCell(2, 1).GetKeyOrder(), 7);
    EXPECT_EQ(t.GetCell(2, 1).GetName(), "KEY1");
    EXPECT_EQ(t.GetCell(2, 1).GetBackColor(), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(t.GetCell(2, 1).GetStyle()->GetLeftBorder().LineColor, 0x0000FFu);
    EXPECT_TRUE(t.IsHeadFreezed());
    // Freeze area and scroll origin are compared with the source table rather than with fixed
    // numbers, so they follow whatever FreezeTableHead works out.
    EXPECT_EQ(t.m_FreezeArea, table->m_FreezeArea);
    EXPECT_EQ(t.m_ScrollOrigin, table->m_ScrollOrigin);
    EXPECT_TRUE(t.GetAttribute(0x8));
    EXPECT_EQ(t.GetProperties()->GetString("advancedquery", ""), "1");
    EXPECT_EQ(book.table(1).GetCell(0, 0).GetText(), "a\n\nb");
    // Both tables of a book read back share one style manager, as they did when written.
    EXPECT_EQ(book.table(1).GetStyleManager(), t.GetStyleManager());
    ZelkorTable::Diction* back = book.root().GetDictionFactory()->GetDictionByID("D1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLevels(), (std::vector<int>{1, 2}));
    EXPECT_EQ(back->GetItemName("10"), "华北");
    CTaskScript suiteBack;
    book.root().GetScript(&suiteBack);
    EXPECT_EQ(suiteBack.getCalcScript("T01"), "x = 1;\ny = 2;");
    EXPECT_EQ(suiteBack.getCommonScript(), "common <&>");
}

TEST(XmlBookWriter, FileFormAndFailures)
{
    auto* manager = new ZelkorTable::StyleManager;
    auto table = WriterTable(manager);
    nsXMLZelkorBook::XMLZelkorBook writer;
    // The writer refers to the table itself: texts changed further down show up in later saves
    // without another Init.
    writer.Init({table.get()}, nullptr, nullptr, nullptr);
    std::ostringstream stream;
    ASSERT_TRUE(writer.WriteXML(&stream));
    ZkTest::TempDir dir;
    const std::string path = dir / "book.xml";
    ASSERT_TRUE(writer.WriteXML(path.c_str()));
    // Expected file content: the stream form with a CR put before each LF. The stream form itself
    // must hold no CR at all.
    std::string crlf;
    for (char c : stream.str()) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(ZkTest::ReadFile(path), crlf);
    EXPECT_EQ(stream.str().find('\r'), std::string::npos);

    // A text the book cannot carry: refused, named, the old file kept.
    table->GetCell(2, 3).SetText("bad\x02");
    EXPECT_FALSE(writer.WriteXML(path.c_str()));
    // The message counts rows and columns from one, so GetCell(2, 3) is reported as (3,4).
    EXPECT_EQ(writer.GetLastError(), "表T01单元格(3,4)含有不能保存的字符");
    EXPECT_EQ(ZkTest::ReadFile(path), crlf);
    table->GetCell(2, 3).SetText(Text::GbkToUtf8("\xff"));  // a byte kept from invalid input
    EXPECT_FALSE(writer.WriteXML(path.c_str()));
    table->GetCell(2, 3).SetText("fine\r");
    // The same writer saves again after two refusals, so a failure must not stay with it.
    EXPECT_TRUE(writer.WriteXML(path.c_str()));
    // A CR in cell text is written as a character reference. XML parsers turn a literal CR into a
    // line feed, so it would be lost on reading.
    EXPECT_NE(ZkTest::ReadFile(path).find("fine&#13;"), std::string::npos);

    EXPECT_FALSE(writer.WriteXML((dir / "missing/book.xml").c_str()));
    EXPECT_FALSE(writer.GetLastError().empty());
    // A stream that was never opened accepts no output, and WriteXML has to report that by
    // returning false.
    std::ofstream closed;
    EXPECT_FALSE(writer.WriteXML(&closed));
}

TEST(XmlBookWriter, BitFlippedBooksReadOrFailCleanly)
{
    auto* manager = new ZelkorTable::StyleManager;
    auto table = WriterTable(manager);
    CTaskScript suite;
    suite.setAuditScript("T01", "audit");
    const std::string bytes = XmlTest::WriteBook({table.get()}, nullptr, nullptr, &suite);
    // Every third byte gets one bit flipped, the bit number being i % 7: at i = 9 bit 2 changes,
    // so the mask is 4. Bit 7 is never touched.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::string flipped = bytes;
        flipped[i] = static_cast<char>(flipped[i] ^ (1 << (i % 7)));
        XmlTest::BookRead book(flipped);
        // Some flips only alter a text and still read, so success is not judged here. A failed
        // read, however, must not hand out half-built tables.
        if (!book.ok) {
            EXPECT_TRUE(book.tables.empty());
        }
        XmlTest::BookRead cut(bytes.substr(0, i));
        // A prefix reads only if it contains the last '>', which closes the root. With that '>' at
        // position p, a cut of p bytes still lacks it and p + 1 bytes are enough.
        EXPECT_EQ(cut.ok, i > bytes.rfind('>')) << i;
    }
}

TEST(XmlBookWriter, CharactersOutsideGb2312AreReferencesThatStrictReadersTake)
{
    // Five characters of GBK that GB2312 lacks, one of GB18030 only and the
    // euro sign; 中文 has GB2312 bytes and keeps them.
    const std::string odd = "〇喆堃镕鍾\xF0\xA0\x80\x80€";
    auto* manager = new ZelkorTable::StyleManager;
    auto table = std::make_unique<CTable>(manager, "T01", ("表" + odd).c_str());
    table->OnNewTable(1, 2, 0, 0);
    table->CreateRefTable();
    table->GetCell(0, 0).SetText("中文" + odd);
    table->GetCell(0, 1).SetName("名" + odd);
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init({table.get()}, nullptr, nullptr, nullptr);
    ZkTest::TempDir dir;
    const std::string path = dir / "book.xml";
    ASSERT_TRUE(writer.WriteXML(path.c_str())) << writer.GetLastError();
    const std::string bytes = ZkTest::ReadFile(path);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"gb2312\"?>", 0), 0u);
    const std::string refs = "&#x3007;&#x5586;&#x5803;&#x9555;&#x937E;&#x20000;&#x20AC;";
    // Characters and references mix within one text: the first two stay as GBK bytes and the seven
    // others follow as references. The same has to hold in the attributes below.
    EXPECT_NE(bytes.find(Text::Utf8ToGbk("中文") + refs + "</Data>"), std::string::npos);
    EXPECT_NE(bytes.find("TableName=\"" + Text::Utf8ToGbk("表") + refs + "\""), std::string::npos);
    EXPECT_NE(bytes.find("Name=\"" + Text::Utf8ToGbk("名") + refs + "\""), std::string::npos);

    // Our reader gets the characters back from either form.
    XmlTest::BookRead back(ZkTest::ReadFile(path));
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.table().GetTableName(), "表" + odd);
    EXPECT_EQ(back.table().GetCell(0, 0).GetText(), "中文" + odd);
    EXPECT_EQ(back.table().GetCell(0, 1).GetName(), "名" + odd);

    std::string out;
    // The skip ends the test only here, so the checks above have run even where the tool is
    // absent.
    if (!GdiTest::RunTool({"xmllint", "--version"}, &out))
        GTEST_SKIP() << "xmllint is not installed (scripts/setup installs libxml2-utils)";
    // With --noout the tool parses and prints no document, so its result says whether an
    // independent parser finds the file well formed.
    EXPECT_TRUE(GdiTest::RunTool({"xmllint", "--noout", path}, &out)) << out;
    ASSERT_TRUE(GdiTest::RunTool({"xmllint", "--xpath", "string(//Cell[@Index='0']/Data)", path}, &out));
    // The tool ends its answer with a line feed, which the expected string has to include.
    EXPECT_EQ(out, "中文" + odd + "\n");
    ASSERT_TRUE(GdiTest::RunTool({"xmllint", "--xpath", "string(//Table/@TableName)", path}, &out));
    EXPECT_EQ(out, "表" + odd + "\n");
}

TEST(XmlBookWriter, StreamedSaveCutShortKeepsTheOldFile)
{
    // The file form goes straight into the temporary file: a write that
    // fails part way (here a file-size limit) fails the save, and the old
    // book and nothing else stays in the folder.
    auto* manager = new ZelkorTable::StyleManager;
    // The table has 6000 cells, so about 44 bytes of XML for each are enough to pass the 256 KiB
    // limit set below.
    CTable big(manager, "T01", "");
    big.OnNewTable(300, 20, 0, 0);
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 20; ++c)
            big.GetCell(r, c).SetText("第" + std::to_string(r) + "行");
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init({&big}, nullptr, nullptr, nullptr);
    ZkTest::TempDir dir;
    const std::string path = dir / "book.xml";
    ZkTest::WriteFile(path, "old book");

    // The limit is set in a child process because it holds for the whole process, and a lowered
    // hard limit can't normally be raised again. The parent needs to save without it afterwards.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process, and the writer would never get to see the error
        // or clean up. The child leaves through _exit, so buffers and exit handlers inherited from
        // the test program don't run twice.
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
        rlimit limit{256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(writer.WriteXML(path.c_str()) || writer.GetLastError().empty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells a normal exit from death by a signal. Only then is the exit code meaningful: 0 for a
    // failed save with an error text, 1 for a reported success or an empty error.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-short save reported success";
    EXPECT_EQ(ZkTest::ReadFile(path), "old book");
    // Only the old book may remain. A temporary file left after the failure would make the count
    // 2.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary file left behind

    // Unlimited, the same save replaces the book with the stream form in CR LF.
    ASSERT_TRUE(writer.WriteXML(path.c_str())) << writer.GetLastError();
    std::string crlf;
    Xml::AppendCrLf(crlf, XmlTest::WriteBook({&big}));
    EXPECT_EQ(ZkTest::ReadFile(path), crlf);
}
