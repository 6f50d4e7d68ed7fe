/*
 * Tests the SAX layer beneath the book reader: picking attribute values, collecting text, and
 * driving element handlers. FrameworkRun parses a document with logging handlers registered by
 * element name, and the handlers write to a log shared through a global pointer, so the tests can
 * compare the exact order of events. It can parse from a stream or feed the reader in small
 * pieces, and both ways must give the same log. The handler pools and the error results are tested
 * directly.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Text.h"
#include "table/IProperties.h"
#include "table/Properties.h"
#include "table/xml/BookValues.h"
#include "table/xml/ContentHandlerCommon.h"
#include "table/xml/SAXElementHandler.h"
#include "table/xml/SAXElementHandlerFactory.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXAttributes.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/TextCollector.h"
#include "XmlTestSupport.h"

namespace {

// The factories create handlers from a name alone, so the log reaches them through this global. It
// is set only while a FrameworkRun parses, and the handlers use it without a null check. Two runs
// must not overlap.
std::vector<std::string>* g_frameworkLog = nullptr;

// Logs its events; "skip" elements answer 0 to their start.
class FrameworkTestHandler : public SAXElementHandler {
public:
    explicit FrameworkTestHandler(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override
    {
        // Handlers come from a pool and are used again for later elements of the same name, so
        // text from the previous element has to be cleared here.
        m_text.clear();
        SAXElementHandler* parent = getParentHandler();
        // Looks up an open element of the same name. The log tells the handler itself from a real
        // ancestor, which shows that the lookup starts above the current element.
        SAXElementHandler* same = getParentHandler(getName().c_str());
        g_frameworkLog->push_back("start " + getName() + " a=" + attributes.GetString("a", "-") +
                                  " parent=" + (parent ? parent->getName() : "none") +
                                  " same=" + (same ? (same == this ? "self" : "ancestor") : "none"));
        // Returning 0 drops the element with all it contains: its children are not started and its
        // own end is not reported.
        return getName() == "skip" ? 0 : 1;
    }
    // The parser may deliver one text in several pieces, so they are appended rather than
    // assigned.
    void characters(const std::string& text) override { m_text += text; }
    int onEndElement() override
    {
        g_frameworkLog->push_back("end " + getName() + " text=" + m_text);
        return 1;
    }
    std::string m_text;
};

// Parses in the constructor and keeps the log and the result. A chunk of 0 goes through SAXHelper
// and a stream; any other value feeds the reader that many bytes at a time.
struct FrameworkRun {
    explicit FrameworkRun(const std::string& doc, std::size_t chunk = 0)
    {
        g_frameworkLog = &log;
        SAXElementHandlerRegister handlers(new FrameworkTestHandler("root"));
        for (const char* name : {"e", "skip", "f"})
            handlers.registerHandler(name, new SimpleSAXElementHandlerFactory<FrameworkTestHandler>);
        if (chunk == 0) {
            SAXHelper helper(&handlers);
            std::istringstream in(doc);
            ok = helper.parse(in);
        } else {
            ContentHandlerCommon common(&handlers);
            Xml::SaxReader reader(common);
            // The reader is built on the content handler and the content handler in turn needs the
            // reader, so this link can only be made once both exist.
            common.setReader(&reader);
            ok = true;
            // Stops at the first piece the reader refuses. The last piece may be shorter than
            // chunk.
            for (std::size_t i = 0; ok && i < doc.size(); i += chunk)
                ok = reader.Feed(doc.data() + i, std::min(chunk, doc.size() - i));
            // Finish is called only if all pieces were accepted.
            ok = ok && reader.Finish();
        }
        g_frameworkLog = nullptr;
    }
    std::vector<std::string> log;
    bool ok = false;
};

}  // namespace

// The names picked in one walk read as the lookups one name at a time do,
// from the parser's bag (a later attribute of the same name counting) and
// from any other bag. The values include the edges of the plain numbers and
// flags a writer gives; "aXb" and "aYb" can only be told apart by their
// middle byte, and "aZb" is no name, nor are the keys that differ from the
// last three names in one byte inside.
TEST(BookValuesPicked, ReadsAsTheLookupsDo)
{
    // X is set twice, first to 12 and then to -7, to check that the later one counts.
    SAXAttributes parsed;
    const std::pair<const char*, const char*> attributes[] = {
        {"X", " 12 "}, {"Flag", "TRUE"}, {"Y", "x"}, {"Big", "99999999999"}, {"X", "-7"},
        {"On", "3"}, {"Name", "  a b "}, {"", "empty"}, {"Xs", "5"}, {"aYb", "-"}, {"aZb", "1"},
        {"n1", ""}, {"n2", "123456789"}, {"n3", "1234567890"}, {"n4", "2147483647"}, {"n5", "2147483648"},
        {"n6", "-2147483648"}, {"n7", "-2147483649"}, {"n8", "-0"}, {"n9", "+5"}, {"n10", "00012"},
        {"n11", "7 "}, {"n12", "-123456789"}, {"n13", "--1"}, {"n14", "1x"},
        {"f1", "true"}, {"f2", "false"}, {"f3", "False "}, {"f4", "tru"}, {"f5", "truex"}, {"f6", "0"},
        {"wordYs", "1"}, {"LongNameY1", "2"}, {"LongerNYmeXX", "3"}, {"LongerNameYX", "4"}};
    const std::vector<std::string_view> names{
        "X",  "Y",  "Big", "Flag", "Name", "Absent", "x",  "aXb", "aYb", "n1",     "n2",         "n3",
        "n4", "n5", "n6",  "n7",   "n8",   "n9",     "n10", "n11", "n12", "n13",    "n14",        "f1",
        "f2", "f3", "f4",  "f5",   "f6",   "wordXs", "LongNameX1", "LongerNameXX"};
    // Picked takes a limited number of names, so a list that has grown too long should stop here.
    ASSERT_LE(names.size(), BookValues::Picked::kMaxNames);
    Properties other;
    for (const auto& [key, value] : attributes) {
        parsed.Set(key, value);
        other.SetString(key, value);
    }
    // Both kinds of bag hold the same entries, so the parser's own bag and a general one are held
    // to the same results.
    for (const IProperties* bag : {static_cast<const IProperties*>(&parsed), static_cast<const IProperties*>(&other)}) {
        const BookValues::Picked p(*bag, names);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string name(names[i]);
            SCOPED_TRACE(name);
            // No value in the list is \x01, so getting it back from Text means that the name is
            // absent.
            EXPECT_EQ(p.Has(i), BookValues::Text(*bag, name.c_str(), "\x01") != "\x01");
            EXPECT_EQ(p.Int(i, 42), BookValues::Int(*bag, name.c_str(), 42));
            // Flags are compared with both defaults. With one alone, a value that falls back to
            // the default could look the same as one that was read.
            EXPECT_EQ(p.Flag(i, true), BookValues::Flag(*bag, name.c_str(), true));
            EXPECT_EQ(p.Flag(i, false), BookValues::Flag(*bag, name.c_str(), false));
            EXPECT_EQ(p.Text(i, "def"), BookValues::Text(*bag, name.c_str(), "def"));
        }
    }
    // Results are asked for by position in this list: 0 is X and 6 is n7.
    const BookValues::Picked p(parsed, {"X", "Name", "Absent", "aXb", "aYb", "n6", "n7"});
    EXPECT_EQ(p.Int(0, 0), -7);
    // Blanks around the value are removed while the one inside stays.
    EXPECT_EQ(p.Text(1), "a b");
    EXPECT_FALSE(p.Has(2));
    EXPECT_FALSE(p.Has(3));
    EXPECT_TRUE(p.Has(4));
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    // The next entry, one lower still, is out of range and gives the default 42.
    EXPECT_EQ(p.Int(5, 0), -2147483647 - 1);
    EXPECT_EQ(p.Int(6, 42), 42);
}

TEST(TextCollector, LineFeedRuns)
{
    struct Case {
        std::vector<std::string> pieces;
        std::string text;
    };
    // A run of n line feeds becomes (n + 1) / 2: three give two, two give one, one stays one. A
    // run at the end of the text is dropped, and a run split over several pieces counts as one.
    const std::vector<Case> cases = {
        {{"a", "\n", "\n", "\n", "b"}, "a\n\nb"},
        {{"ab", "\n", "\n", "cd"}, "ab\ncd"},
        {{"ab", "\n", "cd"}, "ab\ncd"},
        {{"ab\n\ncd"}, "ab\ncd"},
        {{"a", "b\n", "\nc"}, "ab\nc"},
        {{"ab", "\n", "\n"}, "ab"},
        {{"\n", "\n", "\n", "x"}, "\n\nx"},
        {{"a\r", "\n", "\n", "b"}, "a\r\nb"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        TextCollector t;
        for (const std::string& p : c.pieces)
            t.Add(p);
        EXPECT_EQ(t.Text(), c.text);
        // Whatever the cut, the same text.
        std::string joined;
        for (const std::string& p : c.pieces)
            joined += p;
        // Feeding single bytes puts a cut at each possible place, including inside a run of line
        // feeds.
        TextCollector bytes;
        for (char ch : joined)
            bytes.Add(std::string(1, ch));
        EXPECT_EQ(bytes.Text(), c.text) << joined;
        // What the writers write reads back, but for line feeds at the end.
        TextCollector back;
        // Doubling makes each run even, so halving restores it exactly: two line feeds become four
        // and then two again.
        back.Add(TextCollector::DoubleLineFeeds(c.text));
        std::string expected = c.text;
        while (!expected.empty() && expected.back() == '\n')
            expected.pop_back();
        EXPECT_EQ(back.Text(), expected);
    }
}

TEST(SAXFramework, DrivesHandlersByTheStackOfOpenElements)
{
    const std::string doc =
        "<x:root xmlns:x=\"urn:x\" xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" a=\"r\">"
        "<e p:a=\"1\" q:a=\"2\">one<unknown>two</unknown>three</e>"
        "<e a=\"again\"><e a=\"inner\"/></e>"
        "<skip a=\"s\"><e a=\"lost\">lost</e></skip><f/></x:root>";
    // The root element is named with its prefix: this root is "root", so
    // the prefixed document yields nothing.
    FrameworkRun prefixed(doc);
    EXPECT_TRUE(prefixed.ok);
    EXPECT_TRUE(prefixed.log.empty());

    // A document with a different root parses without error but starts no handler, not even for
    // the e inside it.
    const std::string plain = "<other><e/></other>";
    FrameworkRun other(plain);
    EXPECT_TRUE(other.ok);
    EXPECT_TRUE(other.log.empty());

    const std::string real =
        "<root xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" a=\"r\">"
        "<e p:a=\"1\" q:a=\"2\">one<unknown>two</unknown>three</e>"
        "<e a=\"again\"><e a=\"inner\"/></e>"
        "<skip a=\"s\"><e a=\"lost\">lost</e></skip><f/></root>";
    FrameworkRun run(real);
    EXPECT_TRUE(run.ok);
    // Both p:a and q:a arrive as plain a, and the later value 2 wins. The unknown element has no
    // handler, so its text joins that of the e around it. After skip there is no end line and no
    // trace of the e within.
    const std::vector<std::string> expected = {
        "start root a=r parent=none same=none",
        "start e a=2 parent=root same=none",
        "end e text=onetwothree",
        "start e a=again parent=root same=none",
        "start e a=inner parent=e same=ancestor",
        "end e text=",
        "end e text=",
        "start skip a=s parent=root same=none",
        "start f a=- parent=root same=none",
        "end f text=",
        "end root text=",
    };
    EXPECT_EQ(run.log, expected);
    // Fed one byte at a time, the same.
    FrameworkRun bytes(real, 1);
    EXPECT_TRUE(bytes.ok);
    EXPECT_EQ(bytes.log, expected);
}

TEST(SAXFramework, PoolsReuseTheLastHandlerGivenBack)
{
    SAXElementHandlerRegister handlers(new SAXElementHandler("root"));
    handlers.registerHandler("e", new SimpleSAXElementHandlerFactory<SAXElementHandler>);
    EXPECT_EQ(handlers.getHandler("none"), nullptr);
    // Two handlers of one name can be out at once, as nested elements need, so the second call
    // must not return the first object.
    SAXElementHandler* a = handlers.getHandler("e");
    SAXElementHandler* b = handlers.getHandler("e");
    ASSERT_NE(a, b);
    EXPECT_EQ(a->getName(), "e");
    handlers.returnPool(a);
    handlers.returnPool(b);
    // The pool is last in, first out: b was given back after a and so comes out first.
    EXPECT_EQ(handlers.getHandler("e"), b);
    EXPECT_EQ(handlers.getHandler("e"), a);
    handlers.returnPool(a);
    handlers.returnPool(b);
    // Given back without a pool of its name, a handler stays its caller's:
    // one on the stack would crash (or make the sanitizer build report) if
    // the register freed it.
    SAXElementHandler stray("stray");
    handlers.returnPool(&stray);
    EXPECT_EQ(stray.getName(), "stray");
    // Giving back the stray handler must not have created a pool under its name either.
    EXPECT_EQ(handlers.getHandler("stray"), nullptr);
}

TEST(SAXFramework, ParseErrorsAndMissingFilesFail)
{
    struct Case {
        std::string doc;
        bool ok;
    };
    // The failing documents are a root left open, an end tag that doesn't match, and a control
    // character that XML 1.0 does not allow.
    const std::vector<Case> cases = {
        {"<root><e>text</e></root>", true},
        {"<root><e>text</e>", false},
        {"<root><e>text</f></root>", false},
        {"<root>\x01</root>", false},
    };
    for (const Case& c : cases) {
        FrameworkRun run(c.doc);
        EXPECT_EQ(run.ok, c.ok) << c.doc;
    }
    SAXElementHandlerRegister handlers(new SAXElementHandler("root"));
    SAXHelper helper(&handlers);
    // This form of parse takes a path. A file that can't be opened is a plain failure, with the
    // path given in the error text.
    EXPECT_FALSE(helper.parse("/nonexistent/book.xml"));
    EXPECT_EQ(helper.getLastError(), "无法打开文件 /nonexistent/book.xml");
}
