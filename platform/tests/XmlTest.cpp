/*
 * Checks the XML reader and writer against literal texts and against each other. Parsed events
 * become one log string in XmlTestRecorder, which XmlTestParse wraps for whole documents, and
 * written bytes gather in XmlTestStringOutput, which can also play a failing output. The reader
 * tests cover decoding, refused documents, limits on depth and value size, and feeding in pieces.
 * The writer tests cover escapes, texts XML cannot hold and errors that must stay reported, and
 * some read the written bytes back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "platform/xml/SaxReader.h"
#include "platform/xml/XmlWriter.h"

namespace {

// Records the events as one line each.
class XmlTestRecorder : public Xml::SaxSink {
public:
    void StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override
    {
        // Text gathered so far stands before this tag in the document, so it enters the log first.
        // However the reader splits character data, the log comes out the same.
        flushText();
        log += "<" + std::string(qname);
        for (const auto& a : attributes)
            log += " " + std::string(a.localName) + "=" + a.value;
        log += ">";
    }
    void EndElement(std::string_view qname) override
    {
        flushText();
        log += "</" + std::string(qname) + ">";
    }
    void Characters(std::string_view t) override { text += t; }
    void flushText()
    {
        log += text;
        text.clear();
    }
    std::string log;
    std::string text;
};

std::string XmlTestParse(std::string_view bytes, bool* ok = nullptr, std::string* error = nullptr)
{
    XmlTestRecorder r;
    const bool result = Xml::SaxReader::ParseBytes(bytes, r, error);
    // Text that no tag followed, as in a truncated document, is still waiting in the recorder.
    r.flushText();
    if (ok)
        *ok = result;
    return r.log;
}

class XmlTestStringOutput : public Xml::XmlOutput {
public:
    bool Write(const char* data, std::size_t size) override
    {
        // A negative limit means none. A write that would pass the limit is refused whole: with a
        // limit of 10 and 8 bytes held, 3 more are refused and nothing of them is kept, while 2
        // more fit.
        if (refuseAfter >= 0 && static_cast<long>(bytes.size() + size) > refuseAfter)
            return false;
        bytes.append(data, size);
        return true;
    }
    std::string bytes;
    long refuseAfter = -1;
};

}  // namespace

TEST(XmlReader, DecodesGbkDeclaredAsGb2312AndReferences)
{
    const std::string doc = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<a x=\"1 &amp; 2\" y=\"&#38;&lt;\">" +
                            Text::Utf8ToGbk("中文") + "&amp;&#13;</a>";
    bool ok = false;
    // The value of y is "&<"; the ">" behind it is the recorder's own end of the tag. The carriage
    // return survives because it came as a reference: a literal one would be read as a line feed.
    EXPECT_EQ(XmlTestParse(doc, &ok), "<a x=1 & 2 y=&<>中文&\r</a>");
    EXPECT_TRUE(ok);
    // GBK declared as such, and characters of GB18030 beyond GBK.
    const std::string gbk = "<?xml version=\"1.0\" encoding=\"GBK\"?><a>" + Text::Utf8ToGbk("表€𠀀") + "</a>";
    EXPECT_EQ(XmlTestParse(gbk, &ok), "<a>表€𠀀</a>");
    EXPECT_TRUE(ok);
}

TEST(XmlReader, BadDocumentsFailWithPositionedMessage)
{
    struct Case {
        const char* what;
        std::string doc;
    };
    const std::vector<Case> cases = {
        {"truncated", "<?xml version=\"1.0\"?><a><b>text</b"},
        {"no GB18030", "<?xml version=\"1.0\" encoding=\"gb2312\"?><a>\x81\x20\xff</a>"},
        {"mismatched", "<a><b></a></b>"},
        {"declared entity", "<!DOCTYPE a [<!ENTITY e \"EXPANDED\">]><a>&e;</a>"},
        {"external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"},
        {"entity in attribute", "<!DOCTYPE a [<!ENTITY e \"EXPANDED\">]><a x=\"&e;\"/>"},
        {"deep nesting", [] {
             std::string s;
             // Ten thousand start tags and no end tag, so this document is also incomplete.
             for (int i = 0; i < 10000; ++i)
                 s += "<u>";
             return s;
         }()},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        bool ok = true;
        std::string error;
        const std::string log = XmlTestParse(c.doc, &ok, &error);
        EXPECT_FALSE(ok) << c.what;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with its position.
        EXPECT_EQ(error.rfind("第", 0), 0u) << c.what << ": " << error;
        // The replacement text of a declared entity must not reach the sink, not even before the
        // failure is reported.
        EXPECT_EQ(log.find("EXPANDED"), std::string::npos) << c.what;
        // This text would be in the log if the file named by the external entity had been read in.
        EXPECT_EQ(log.find("root:"), std::string::npos) << c.what;
    }
}

// A well-formed document nested deeper than the reader's limit fails with a
// positioned message, and the sink never sees an element below the limit;
// a document at the limit reads.
TEST(XmlReader, RefusesDocumentsNestedDeeperThanItsLimit)
{
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "<u>";
        for (int i = 0; i < depth; ++i)
            s += "</u>";
        return s;
    };
    struct DepthSink : Xml::SaxSink {
        int depth = 0, deepest = 0;
        void StartElement(std::string_view, std::span<const Xml::SaxAttribute>) override
        {
            // The depth is raised before the comparison, so the root counts as level 1, as in the
            // reader's limit.
            deepest = std::max(deepest, ++depth);
        }
        void EndElement(std::string_view) override { --depth; }
        void Characters(std::string_view) override {}
    };
    // One level too many checks the exact edge; 50000 checks a depth far past it.
    for (int depth : {Xml::SaxReader::kDefaultMaxDepth + 1, 50000}) {
        DepthSink sink;
        std::string error;
        EXPECT_FALSE(Xml::SaxReader::ParseBytes(nested(depth), sink, &error)) << depth;
        EXPECT_EQ(error.rfind("第1行第", 0), 0u) << error;
        EXPECT_NE(error.find("256"), std::string::npos) << error;
        EXPECT_LE(sink.deepest, Xml::SaxReader::kDefaultMaxDepth) << depth;
    }
    DepthSink atLimit;
    EXPECT_TRUE(Xml::SaxReader::ParseBytes(nested(Xml::SaxReader::kDefaultMaxDepth), atLimit));
    EXPECT_EQ(atLimit.deepest, Xml::SaxReader::kDefaultMaxDepth);

    // The limit is the reader's own: set lower, three levels of four fail.
    DepthSink sink;
    Xml::SaxReader reader(sink);
    reader.SetMaxDepth(3);
    const std::string four = nested(4);
    // The refusal may come from either call; Finish is skipped once Feed has failed.
    EXPECT_FALSE(reader.Feed(four.data(), four.size()) && reader.Finish());
    // Three start events arrive and the fourth element is refused before its own.
    EXPECT_EQ(sink.deepest, 3);
}

TEST(XmlReader, ByteByByteFeedingMatchesWholeAndStopFails)
{
    const std::string doc = "<?xml version=\"1.0\" encoding=\"gb2312\"?><a k=\"v\">x\n\ny<b/>" +
                            Text::Utf8ToGbk("汉字") + "</a>";
    XmlTestRecorder whole, bytes;
    ASSERT_TRUE(Xml::SaxReader::ParseBytes(doc, whole));
    Xml::SaxReader reader(bytes);
    // Single bytes cut through the declaration, the tags and the two-byte characters, so the
    // reader has to carry unfinished pieces from one Feed to the next.
    for (char c : doc)
        ASSERT_TRUE(reader.Feed(&c, 1));
    ASSERT_TRUE(reader.Finish());
    whole.flushText();
    bytes.flushText();
    EXPECT_EQ(bytes.log, whole.log);

    // Stops the reader from inside one of its own callbacks. The first end event is that of <b/>,
    // with the rest of the document already handed over in the same Feed.
    struct Stopper : XmlTestRecorder {
        Xml::SaxReader* reader = nullptr;
        void EndElement(std::string_view q) override
        {
            XmlTestRecorder::EndElement(q);
            reader->Stop("refused");
        }
    } stopper;
    Xml::SaxReader stopped(stopper);
    // The reader needs its sink when it is built, so the sink learns of the reader afterwards and
    // before any feeding.
    stopper.reader = &stopped;
    EXPECT_FALSE(stopped.Feed(doc.data(), doc.size()) && stopped.Finish());
    // The reason given to Stop comes back word for word, without a position in front.
    EXPECT_EQ(stopped.Error(), "refused");
}

TEST(XmlReader, BitFlipsNeverCrash)
{
    const std::string doc = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<r a=\"1\"><c i=\"2\">" +
                            Text::Utf8ToGbk("数据") + "</c><!-- x --><![CDATA[z]]></r>";
    for (std::size_t i = 0; i < doc.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = doc;
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            // The outcome is not compared, since a flipped bit may well leave a readable document;
            // what counts is that the call returns.
            XmlTestParse(flipped);
        }
        // Every shorter beginning of the document is tried too, from the empty one to the one
        // lacking its last byte.
        XmlTestParse(doc.substr(0, i));
    }
}

TEST(XmlWriter, WritesGb2312EscapedAndIndented)
{
    XmlTestStringOutput out;
    {
        Xml::XmlWriter w(out, "gb2312", true);
        ASSERT_TRUE(w.StartDocument());
        ASSERT_TRUE(w.StartElement("a"));
        ASSERT_TRUE(w.Attribute("k", "<\"中\"&\r\n"));
        ASSERT_TRUE(w.StartElement("b"));
        ASSERT_TRUE(w.Characters("x<&>\r\n中文"));
        ASSERT_TRUE(w.EndElement());
        // Element a is still open here and EndDocument closes it; the parse below would fail
        // otherwise.
        ASSERT_TRUE(w.EndDocument());
    }
    EXPECT_EQ(out.bytes.rfind("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n", 0), 0u) << out.bytes;
    // In text the carriage return becomes a reference while the line feed stays literal, because a
    // reader turns a literal CR LF into a single line feed.
    EXPECT_NE(out.bytes.find(Text::Utf8ToGbk("x&lt;&amp;&gt;&#13;\n中文")), std::string::npos) << out.bytes;
    XmlTestRecorder r;
    ASSERT_TRUE(Xml::SaxReader::ParseBytes(out.bytes, r));
    r.flushText();
    // Both line end characters of the attribute come back. Written literally they would be read as
    // a space.
    EXPECT_NE(r.log.find("<a k=<\"中\"&\r\n>"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("<b>x<&>\r\n中文</b>"), std::string::npos) << r.log;
}

TEST(XmlWriter, RefusesUnwritableTextsAndReportsOutputFailure)
{
    struct Case {
        std::string text;
        bool writable;
    };
    // XML allows tab, line feed and carriage return but no other control character below a space,
    // and neither U+FFFE nor U+FFFF. The text with a zero byte needs its explicit length, or it
    // would end after the "a".
    const std::vector<Case> cases = {
        {"plain\t\n\r", true}, {"中文𠀀", true},     {std::string("a\0b", 3), false}, {"\x01", false},
        {"\x0b", false},       {"\x1f", false},     {"\xef\xbf\xbe", false},         {"\xef\xbf\xbf", false},
        {Text::GbkToUtf8("\xff"), false}, {"\xc3", false}, {"\xc0\x80", false},
        // Three-byte sequences at the edges of what a text can hold.
        {"\xe0\xa0\x80", true},  {"\xe0\x9f\xbf", false}, {"\xed\x9f\xbf", true}, {"\xed\xa0\x80", false},
        {"\xee\x80\x80", true},  {"\xef\xbf\xbd", true},  {"a\xe4\xb8", false},    {"\xe4\x38\xad", false},
        {"\xe4\xb8\xc0", false},
    };
    for (const Case& c : cases) {
        // At the three-byte edges E0 A0 80 is U+0800, the first character needing three bytes,
        // while E0 9F BF would spell U+07FF in too many. ED 9F BF is U+D7FF, the last before the
        // surrogates, and ED A0 80 would be the surrogate U+D800. EE 80 80 is U+E000, the first
        // after them.
        EXPECT_EQ(Xml::IsXmlText(c.text), c.writable) << c.text;
        for (const char* encoding : {"gb2312", ""}) {
            XmlTestStringOutput out;
            Xml::XmlWriter w(out, encoding, true);
            const bool ok = w.StartDocument() && w.StartElement("a") && w.Characters(c.text) && w.EndDocument();
            EXPECT_EQ(ok, c.writable) << c.text << encoding;
            // The refusal stays with the writer as its state, beyond the call that returned false.
            EXPECT_EQ(w.Failed(), !c.writable);
            // Without conversion a text with nothing to escape is written
            // as its own bytes.
            if (ok && !*encoding && c.text.find('\r') == std::string::npos) {
                EXPECT_NE(out.bytes.find("<a>" + c.text + "</a>"), std::string::npos) << c.text;
            }
        }
    }
    XmlTestStringOutput refusing;
    // The declaration alone is longer than ten bytes, so the output must refuse before the
    // document is complete.
    refusing.refuseAfter = 10;
    Xml::XmlWriter w(refusing, "gb2312", true);
    bool ok = w.StartDocument() && w.StartElement("a");
    // Up to 100,000 bytes are offered, which leaves room for a writer that holds bytes back before
    // it meets the refusal. Whichever call notices first, ok ends up false.
    for (int i = 0; ok && i < 10000; ++i)
        ok = w.Characters("0123456789");
    ok = ok && w.EndDocument();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(w.Error().empty());
}

TEST(XmlWriter, AttributeListsWriteWhatSingleAttributesWrite)
{
    using Pair = std::pair<std::string_view, std::string_view>;
    // B mixes characters that need escapes with one that GB2312 lacks and GBK has, so the
    // encodings treat it differently; C checks the empty value.
    const Pair pairs[] = {{"A", "1"}, {"B", "<中\n\"喆\">"}, {"C", ""}};
    for (const char* encoding : {"gb2312", "", "gbk"}) {
        for (const bool crlf : {false, true}) {
            XmlTestStringOutput single;
            XmlTestStringOutput listed;
            {
                Xml::XmlWriter one(single, encoding, true, crlf);
                Xml::XmlWriter all(listed, encoding, true, crlf);
                ASSERT_TRUE(one.StartDocument() && one.StartElement("r") && one.StartElement("Cell"));
                for (const Pair& p : pairs)
                    ASSERT_TRUE(one.Attribute(p.first, p.second));
                ASSERT_TRUE(one.Characters("x\ny") && one.EndDocument());
                ASSERT_TRUE(all.StartDocument() && all.StartElement("r") && all.StartElement("Cell", pairs, 3));
                ASSERT_TRUE(all.Characters("x\ny") && all.EndDocument());
            }
            EXPECT_EQ(listed.bytes, single.bytes) << encoding << crlf;
        }
    }
    // A value the document cannot carry stops the list; nothing of it is
    // written, and the writer reports the attribute.
    XmlTestStringOutput out;
    {
        Xml::XmlWriter w(out, "gb2312", true);
        // The control character makes B unwritable after A was accepted, and C stands behind it to
        // show that the list ends there.
        const Pair refused[] = {{"A", "1"}, {"B", "a\x01"}, {"C", "2"}};
        ASSERT_TRUE(w.StartDocument());
        EXPECT_FALSE(w.StartElement("Cell", refused, 3));
        EXPECT_NE(w.Error().find("属性B"), std::string::npos) << w.Error();
        // Once an attribute was refused the document cannot be finished either.
        EXPECT_FALSE(w.EndDocument());
    }
    EXPECT_EQ(out.bytes.find("B="), std::string::npos) << out.bytes;
}

// A document far beyond libxml2's lookup limit of 10 MB, handed over whole,
// reads when its parts are small; one value of that size is still refused.
TEST(XmlReader, LargeDocumentsReadWholeWhileOneHugeValueIsRefused)
{
    struct CountingSink : Xml::SaxSink {
        long elements = 0;
        void StartElement(std::string_view, std::span<const Xml::SaxAttribute>) override { ++elements; }
        void EndElement(std::string_view) override {}
        void Characters(std::string_view) override {}
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"gb2312\"?><r>";
    std::string doc = head;
    constexpr long kCells = 400000;
    for (long i = 0; i < kCells; ++i)
        doc += "<cell field=\"F" + std::to_string(i % 200) + "\" value=\"12345.678\"/>\n";
    doc += "</r>";
    // Keeps the test meaningful if the cells change: at 37 to 39 bytes each, 400,000 cells make
    // about 15 MB, well beyond the limit.
    ASSERT_GT(doc.size(), 12u * 1000 * 1000);
    CountingSink sink;
    std::string error;
    EXPECT_TRUE(Xml::SaxReader::ParseBytes(doc, sink, &error)) << error;
    // The one extra element is the root r.
    EXPECT_EQ(sink.elements, kCells + 1);

    const std::string huge = head + "<cell value=\"" + std::string(11u * 1000 * 1000, '7') + "\"/></r>";
    CountingSink refused;
    EXPECT_FALSE(Xml::SaxReader::ParseBytes(huge, refused, &error));
    EXPECT_EQ(error.rfind("第", 0), 0u) << error;
    // The root was reported, but the cell fails while its value is read, before its start event.
    EXPECT_EQ(refused.elements, 1);
}
