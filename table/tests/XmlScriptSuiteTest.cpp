/*
 * Checks that script suites survive saving, loading and copying, and that failed loads leave them
 * as they were. Suites are built through their setters, saved to a string stream, and either
 * compared as UTF-8 text or written to a temporary file and loaded into another suite. The fixture
 * fixes the time zone before each test, because saved dates carry the local offset. The last tests
 * follow the scripts through copies, a moved handler and a book writer, where the order of tables
 * has to be the same everywhere.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "table/xml/ContentHandlerScriptImpl.h"
#include "table/xml/TaskScript.h"
#include "table/xml/XMLZelkorBook.h"
#include "XmlTestSupport.h"

// These fail the build, not a test run, if the handler or the book writer becomes copyable or
// stops being movable.
static_assert(!std::is_copy_constructible_v<ContentHandlerScriptImpl>);
static_assert(!std::is_copy_assignable_v<ContentHandlerScriptImpl>);
static_assert(std::is_move_constructible_v<ContentHandlerScriptImpl>);
static_assert(!std::is_copy_constructible_v<nsXMLZelkorBook::XMLZelkorBook>);
static_assert(std::is_move_constructible_v<nsXMLZelkorBook::XMLZelkorBook>);

namespace {

std::string SuiteText(CTaskScript& suite)
{
    std::ostringstream out;
    EXPECT_TRUE(suite.saveXml(out));
    return Text::GbkToUtf8(out.str());
}

// The suite loads from a path, so the bytes pass through a real file. They are written as given,
// so callers supply them already in GBK.
bool SuiteLoad(CTaskScript& suite, const std::string& bytes)
{
    ZkTest::TempDir dir;
    ZkTest::WriteFile(dir / "suite.xml", bytes);
    return suite.loadXml((dir / "suite.xml").c_str());
}

}  // namespace

class SuiteTest : public ::testing::Test {
protected:
    void SetUp() override { XmlTest::UseShanghaiTime(); }
};

TEST_F(SuiteTest, NewSuiteSaved)
{
    CTaskScript suite;
    const std::string text = SuiteText(suite);
    // The comparison is exact, so attribute order, indentation and the spelling "clac" are all
    // part of the format. A suite with no time set saves second 0, which reads 08:00 at +8 hours.
    // Both cross-table elements appear even without text.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
        "<scriptSuit dateModified=\"1970-01-01T08:00:00+08:00\" name=\"\">\n"
        " <common></common>\n"
        " <calculateCrossTable name=\"clac\"></calculateCrossTable>\n"
        " <auditCrossTable name=\"audit\"></auditCrossTable>\n"
        " <sequence/>\n"
        "</scriptSuit>\n";
    EXPECT_EQ(text, expected);
}

TEST_F(SuiteTest, TablesInIdOrderAndGettersAddEntries)
{
    CTaskScript suite;
    suite.setCalcScript("B2", "b");
    suite.setCalcScript("a1", "a");
    // T9 was never set. Asking for it is enough to create an empty audit entry, which the last
    // check finds in the saved text.
    EXPECT_EQ(suite.getAuditScript("T9"), "");
    EXPECT_EQ(suite.getCalcScript("A1"), "a");  // one entry for "a1" and "A1"
    const std::string text = SuiteText(suite);
    const std::size_t a1 = text.find("<calculateInTable name=\"A1\">a</calculateInTable>");
    const std::size_t b2 = text.find("<calculateInTable name=\"B2\">b</calculateInTable>");
    // Both positions must be found before they are compared: npos is the largest size_t, so a
    // missing B2 would otherwise pass as coming after A1.
    ASSERT_NE(a1, std::string::npos) << text;
    ASSERT_NE(b2, std::string::npos) << text;
    EXPECT_LT(a1, b2);
    EXPECT_NE(text.find("<auditInTable name=\"T9\"></auditInTable>"), std::string::npos) << text;
}

TEST_F(SuiteTest, WriteThenReadKeepsTheSuite)
{
    CTaskScript suite;
    suite.setName("套表<公式>");
    suite.setTimeModified(CTime(2024, 2, 29, 13, 45, 7));
    // The markup characters and the blank line check escaping and that line feeds are neither lost
    // nor doubled after a full round trip.
    suite.setCommonScript("var a = 1 < 2 && 3;\nvar b;\n\nend");
    suite.setCalcScript("", "cross calc");
    // An empty table id addresses the cross-table script. An XML parser passes on a literal CR LF
    // as a single LF, so this text shows whether the carriage return survives.
    suite.setAuditScript("", "cross\r\naudit");
    suite.setCalcScript("T01", "t01 calc");
    suite.setAuditScript("T02", "t02 audit");
    suite.setCalcSequence({"T01", "calc", "T01_A"});
    std::ostringstream out;
    ASSERT_TRUE(suite.saveXml(out));

    CTaskScript back;
    ASSERT_TRUE(SuiteLoad(back, out.str())) << back.GetLastError();
    EXPECT_EQ(back.getName(), "套表<公式>");
    EXPECT_EQ(back.getTimeModified().GetTime(), suite.getTimeModified().GetTime());
    EXPECT_EQ(back.getCommonScript(), "var a = 1 < 2 && 3;\nvar b;\n\nend");
    EXPECT_EQ(back.getCalcScript(""), "cross calc");
    EXPECT_EQ(back.getAuditScript(""), "cross\r\naudit");
    EXPECT_EQ(back.getCalcScript("T01"), "t01 calc");
    EXPECT_EQ(back.getAuditScript("T02"), "t02 audit");
    EXPECT_EQ(back.getCalcSequence(), (std::vector<std::string>{"T01", "calc", "T01_A"}));
}

TEST_F(SuiteTest, ReadingRules)
{
    const std::string doc = Text::Utf8ToGbk(
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
        "<scriptSuit name=\"n\" name2=\"x\" dateModified=\"not a date\">\r\n"
        "<calculateInTable name=\"t1\">first</calculateInTable>\r\n"
        "<calculateInTable name=\"T1\">later</calculateInTable>\r\n"
        "<calculateCrossTable>cross</calculateCrossTable>\r\n"
        "<calculateInTable>nameless</calculateInTable>\r\n"
        "<other>ignored</other>\r\n"
        "<sequence>between<scriptEntry name=\"a\"/><scriptEntry name=\"\"/><scriptEntry name=\"b\"/></sequence>\r\n"
        "</scriptSuit>\r\n");
    CTaskScript suite;
    ASSERT_TRUE(SuiteLoad(suite, doc)) << suite.GetLastError();
    EXPECT_EQ(suite.getName(), "n");
    // A date that can't be parsed doesn't fail the load; the time reads as 0.
    EXPECT_EQ(suite.getTimeModified().GetTime(), 0);
    // Ids are matched without regard to case, so "t1" and "T1" share one entry and the later
    // element replaces "first".
    EXPECT_EQ(suite.getCalcScript("T1"), "later");
    // A per-table script without a name is handed on as the cross-table one.
    EXPECT_EQ(suite.getCalcScript(""), "nameless");
    // The entry with the empty name is dropped and the loose text "between" is ignored, leaving a
    // and b in document order.
    EXPECT_EQ(suite.getCalcSequence(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SuiteTest, FailuresLeaveTheSuiteAndReportThemselves)
{
    CTaskScript suite;
    suite.setName("kept");
    suite.setCalcScript("T1", "kept");
    EXPECT_FALSE(suite.loadXml("/nonexistent/suite.xml"));
    EXPECT_FALSE(suite.GetLastError().empty());

    CTaskScript source;
    source.setName("other");
    source.setCalcScript("T1", "other\nscript");
    source.setCalcSequence({"T1"});
    std::ostringstream out;
    ASSERT_TRUE(source.saveXml(out));
    const std::string good = out.str();
    // The longest cut stops two bytes short, so the closing ">" is missing as well as the final
    // line feed. A cut that lost only the line feed would still be a complete document. One suite
    // takes all the failed loads, so a partial change by any of them would show.
    for (std::size_t cut = 0; cut + 1 < good.size(); cut += 7) {
        EXPECT_FALSE(SuiteLoad(suite, good.substr(0, cut))) << cut;
        EXPECT_EQ(suite.getName(), "kept");
        EXPECT_EQ(suite.getCalcScript("T1"), "kept");
    }
    for (std::size_t i = 0; i < good.size(); i += 3) {
        std::string flipped = good;
        // The flip changes two bits: "<" (0x3C) becomes the control character 0x18, while "s"
        // becomes "W". Some flipped documents may still parse, so only failed loads are checked,
        // and these must leave the name empty.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x24);
        CTaskScript any;
        if (!SuiteLoad(any, flipped)) {
            EXPECT_EQ(any.getName(), "");
        }
    }

    // A stream that refuses the text.
    std::ofstream closed;
    EXPECT_FALSE(source.saveXml(closed));
    // A text a document cannot carry.
    CTaskScript control;
    // XML 1.0 has no way to carry the character 0x01, not even as a reference, so the save has to
    // fail.
    control.setCommonScript("a\x01");
    std::ostringstream sink;
    EXPECT_FALSE(control.saveXml(sink));
    EXPECT_FALSE(control.GetLastError().empty());
}

TEST_F(SuiteTest, CopyToAndTheHandlerMove)
{
    CTaskScript suite;
    suite.setName("n");
    suite.setCalcScript("A", "a");
    suite.setAuditScript("B", "b");
    suite.setCalcSequence({"A"});
    CTaskScript target;
    target.setCalcScript("KEEP", "k");
    suite.copyTo(&target);
    EXPECT_EQ(target.getName(), "n");
    EXPECT_EQ(target.getCalcScript("A"), "a");
    EXPECT_EQ(target.getAuditScript("B"), "b");
    // Copying merges the per-table scripts: entries that only the target has stay, while the name
    // and sequence take the source's values.
    EXPECT_EQ(target.getCalcScript("KEEP"), "k");
    EXPECT_EQ(target.getCalcSequence(), std::vector<std::string>{"A"});

    ContentHandlerScriptImpl first;
    ContentHandlerScriptImpl second(std::move(first));
    CTaskScript empty;
    empty.setName("stays");
    first.GetScript(&empty);  // the suite went to the second handler
    EXPECT_EQ(empty.getName(), "stays");
    // The second handler owns a suite that nothing was parsed into. Handing it over still sets the
    // name, so "stays" becomes empty, whereas the moved-from handler changed nothing.
    second.GetScript(&empty);
    EXPECT_EQ(empty.getName(), "");
}

namespace {

// Records the order in which a copy hands over the per-table scripts.
class SuiteOrderRecorder : public CTaskScript {
public:
    void setCalcScript(const char* table, const char* text) override
    {
        // Null and empty ids mean the cross-table script and are not recorded, so the lists hold
        // table ids only. Each call still goes on to the base class.
        if (table && *table)
            calc.emplace_back(table);
        CTaskScript::setCalcScript(table, text);
    }
    void setAuditScript(const char* table, const char* text) override
    {
        if (table && *table)
            audit.emplace_back(table);
        CTaskScript::setAuditScript(table, text);
    }
    std::vector<std::string> calc;
    std::vector<std::string> audit;
};

}  // namespace

TEST_F(SuiteTest, TablesInGbkOrderInSavesBooksAndCopies)
{
    // UTF-8 puts 上海 (E4 B8 8A ...) first; GBK puts 北京 (B1 B1 ...) first,
    // as old installations wrote and read them.
    CTaskScript suite;
    for (const char* id : {"上海", "北京", "T01"}) {
        suite.setCalcScript(id, "c");
        suite.setAuditScript(id, "a");
    }
    // This is the exact reverse of the insertion order, so keeping insertion order can't pass by
    // accident. T01 leads because its ASCII bytes are below any GBK lead byte.
    const std::vector<std::string> order = {"T01", "北京", "上海"};

    const std::string saved = SuiteText(suite);
    std::vector<std::size_t> at;
    for (const std::string& id : order)
        at.push_back(saved.find("<calculateInTable name=\"" + id + "\">"));
    // Only the last position needs the npos test: a missing earlier id would be npos, and nothing
    // is greater than that.
    EXPECT_TRUE(at[0] < at[1] && at[1] < at[2] && at[2] != std::string::npos) << saved;

    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init({}, nullptr, nullptr, &suite);
    std::ostringstream out;
    ASSERT_TRUE(writer.WriteXML(&out));
    const std::string book = Text::GbkToUtf8(out.str());
    for (const char* type : {"0", "1"}) {
        std::vector<std::size_t> pos;
        for (const std::string& id : order)
            pos.push_back(book.find("TableID=\"" + id + "\" Type=\"" + type + "\""));
        EXPECT_TRUE(pos[0] < pos[1] && pos[1] < pos[2] && pos[2] != std::string::npos) << type << book;
    }

    SuiteOrderRecorder target;
    suite.copyTo(&target);
    EXPECT_EQ(target.calc, order);
    EXPECT_EQ(target.audit, order);
}
