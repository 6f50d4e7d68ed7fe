// The writer serialises as libxml2's text writer did (indentation, empty
// elements, escapes), so books and suites keep their bytes: random documents
// written by both compare equal, and the gb2312 and CR LF forms are the
// same text converted.

#include <gtest/gtest.h>

#include <libxml/xmlwriter.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "platform/xml/Gb2312Text.h"
#include "platform/xml/XmlWriter.h"

namespace {

// Accepts every write, so a failure seen in these tests comes from the writer itself.
class XmlFormOutput : public Xml::XmlOutput {
public:
    bool Write(const char* data, std::size_t size) override
    {
        bytes.append(data, size);
        return true;
    }
    std::string bytes;
};

// One call on a writer, kept as data so that both writers can replay the same document. Start uses
// the name, Text the value, Attribute both and End neither.
struct XmlFormStep {
    enum Kind { Start, Attribute, Text, End } kind;
    std::string name;
    std::string value;
};

// A document of one root: elements, attributes while a start tag is open,
// texts and mixed content, with every character the escapes treat.
std::vector<XmlFormStep> XmlFormDocument(unsigned seed)
{
    // The generator's sequence is fixed by the standard, so a seed printed by a failing check
    // rebuilds the same document.
    std::mt19937 random(seed);
    const std::vector<std::string> names = {"a", "Bb", "Cell", "Data"};
    const std::vector<std::string> pieces = {"x", "<", ">", "&", "\"", "'", "\n", "\r", "\t", " ", "中", "é", "]]>", ""};
    auto text = [&] {
        std::string t;
        const int n = static_cast<int>(random() % 6);
        for (int i = 0; i < n; ++i)
            t += pieces[random() % pieces.size()];
        return t;
    };
    // The root has no End step; both replays leave closing it to the end of the document.
    std::vector<XmlFormStep> steps = {{XmlFormStep::Start, "root", ""}};
    int depth = 1;
    bool startTagOpen = true;
    for (int i = 0; i < 60; ++i) {
        const unsigned pick = random() % 10;
        // Picks 0 to 2 open an element, up to six levels. At the sixth they fall through and
        // become an attribute if the start tag is still open, otherwise a text.
        if (pick < 3 && depth < 6) {
            steps.push_back({XmlFormStep::Start, names[random() % names.size()], ""});
            ++depth;
            startTagOpen = true;
        } else if (pick < 5 && startTagOpen) {
            // The step number makes the name unique, since an element may not carry the same
            // attribute twice.
            steps.push_back({XmlFormStep::Attribute, "k" + std::to_string(i), text()});
        } else if (pick < 7) {
            steps.push_back({XmlFormStep::Text, "", text()});
            // Even an empty text ends the attributes of the element.
            startTagOpen = false;
        } else if (depth > 1) {
            // Reached by picks 7 to 9, and only below the root; at the root itself such a pick
            // adds no step.
            steps.push_back({XmlFormStep::End, "", ""});
            --depth;
            startTagOpen = false;
        }
    }
    return steps;
}

std::string XmlFormOurs(const std::vector<XmlFormStep>& steps, const char* encoding, bool crlf)
{
    XmlFormOutput out;
    {
        Xml::XmlWriter w(out, encoding, true, crlf);
        // After the first failure the remaining steps are skipped, so the error shown belongs to
        // the step that failed.
        bool ok = w.StartDocument();
        for (const XmlFormStep& s : steps) {
            switch (s.kind) {
            case XmlFormStep::Start: ok = ok && w.StartElement(s.name); break;
            case XmlFormStep::Attribute: ok = ok && w.Attribute(s.name, s.value); break;
            case XmlFormStep::Text: ok = ok && w.Characters(s.value); break;
            case XmlFormStep::End: ok = ok && w.EndElement(); break;
            }
        }
        ok = ok && w.EndDocument();
        EXPECT_TRUE(ok) << w.Error();
    }
    return out.bytes;
}

std::string XmlFormLibxml2(const std::vector<XmlFormStep>& steps)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterSetIndent(w, 1);
    auto chars = [](const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); };
    xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr);
    for (const XmlFormStep& s : steps) {
        switch (s.kind) {
        case XmlFormStep::Start: xmlTextWriterStartElement(w, chars(s.name)); break;
        case XmlFormStep::Attribute: xmlTextWriterWriteAttribute(w, chars(s.name), chars(s.value)); break;
        case XmlFormStep::Text: xmlTextWriterWriteString(w, chars(s.value)); break;
        case XmlFormStep::End: xmlTextWriterEndElement(w); break;
        }
    }
    xmlTextWriterEndDocument(w);
    // The writer goes first, which flushes its output into the buffer. The buffer belongs to the
    // caller and is freed once its bytes are copied.
    xmlFreeTextWriter(w);
    std::string bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<std::size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return bytes;
}

std::string XmlFormAfterDeclaration(const std::string& bytes)
{
    // The declarations differ, as libxml2 is asked to name UTF-8 and ours names no encoding, so
    // comparison starts behind the first line feed. Without one, npos + 1 wraps to 0 and the whole
    // text is kept.
    return bytes.substr(bytes.find('\n') + 1);
}

}  // namespace

TEST(XmlWriterForm, WritesWhatLibxml2sTextWriterWrote)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const std::vector<XmlFormStep> steps = XmlFormDocument(seed);
        const std::string ours = XmlFormOurs(steps, "", false);
        ASSERT_EQ(ours.rfind("<?xml version=\"1.0\"?>\n", 0), 0u) << ours;
        ASSERT_EQ(XmlFormAfterDeclaration(ours), XmlFormAfterDeclaration(XmlFormLibxml2(steps))) << seed;

        // The file form's line ends and the gb2312 bytes are the same text.
        const std::string gb2312 = XmlFormOurs(steps, "gb2312", false);
        std::string converted;
        // The return value counts source bytes taken, so equality means that the whole text was
        // converted.
        ASSERT_EQ(Xml::AppendGb2312(converted, XmlFormAfterDeclaration(ours)), XmlFormAfterDeclaration(ours).size());
        EXPECT_EQ(XmlFormAfterDeclaration(gb2312), converted) << seed;
        std::string crlf;
        Xml::AppendCrLf(crlf, gb2312);
        // Here the declaration is compared as well, its line end included.
        EXPECT_EQ(XmlFormOurs(steps, "gb2312", true), crlf) << seed;
    }
}

TEST(XmlWriterForm, Gb2312KeepsItsBytesAndRefersToTheRest)
{
    struct Case {
        const char* utf8;
        std::string written;
    };
    const Case cases[] = {
        {"中文", Text::Utf8ToGbk("中文")},
        {"〇", "&#x3007;"},
        {"喆", "&#x5586;"},
        {"€", "&#x20AC;"},
        {"·", "&#xB7;"},  // A1 A4 is U+30FB in GB2312 and U+00B7 in GB18030
        {"\xF0\xA0\x80\x80", "&#x20000;"},
        {"a\nb", "a\r\nb"},
    };
    for (const Case& c : cases) {
        std::string out;
        // The third argument writes line feeds as CR LF, yet the count stays that of the source:
        // "a\nb" gives 3 although 4 bytes are written.
        EXPECT_EQ(Xml::AppendGb2312(out, c.utf8, true), std::string(c.utf8).size());
        EXPECT_EQ(out, c.written) << c.utf8;
    }
    // A character cut at the end waits for the next piece.
    std::string out;
    // E4 B8 are the first two of the three bytes of 中. They are neither written nor counted, so
    // the caller knows to offer them again from offset 1.
    EXPECT_EQ(Xml::AppendGb2312(out, "a\xE4\xB8"), 1u);
    EXPECT_EQ(out, "a");
    EXPECT_TRUE(Xml::Gb2312Has(U'中'));
    EXPECT_FALSE(Xml::Gb2312Has(U'喆'));
}

TEST(XmlWriterForm, NamesNeedBytesOfTheirOwn)
{
    XmlFormOutput out;
    Xml::XmlWriter w(out, "gb2312", true);
    ASSERT_TRUE(w.StartDocument());
    EXPECT_TRUE(w.StartElement("中"));
    EXPECT_FALSE(w.StartElement("喆"));  // a reference cannot stand in a name
    EXPECT_NE(w.Error().find("元素名不能保存"), std::string::npos);
}
