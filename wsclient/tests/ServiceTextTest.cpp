// The string serializer read from memory, without a peer: every cut and
// every flipped bit of a reply's text, and what the reader keeps of a text
// that fails.
#include "wsclient/ServiceText.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "soapH.h"

namespace {

// The byte before the receive buffer belongs to the context's other
// members, so a read of it is no fault a memory checker sees by itself:
// while this guard lives it is unreadable under AddressSanitizer (and
// nothing anywhere else).
class BeforeBufferGuard {
public:
    explicit BeforeBufferGuard(struct soap* context)
        : m_byte(reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(context->buf) - 1))
    {
        ASAN_POISON_MEMORY_REGION(m_byte, 1);
    }
    ~BeforeBufferGuard() { ASAN_UNPOISON_MEMORY_REGION(m_byte, 1); }
    BeforeBufferGuard(const BeforeBufferGuard&) = delete;
    BeforeBufferGuard& operator=(const BeforeBufferGuard&) = delete;

private:
    char* m_byte;
};

struct TextRead {
    bool ok = false;
    std::string value;
    std::vector<std::string> kept;  // what the keeper holds after the read
};

// Reads the element "content" at the start of `xml` as a reply's text is
// read, with a keeper on the thread as the service's calls have.
TextRead ReadContent(const std::string& xml)
{
    struct soap* context = soap_new1(SOAP_C_UTFSTRING);
    std::istringstream in(xml);
    context->is = &in;
    TextRead read;
    {
        NuvessaText::TextKeeper keeper;
        char** value = nullptr;
        if (soap_begin_recv(context) == SOAP_OK) {
            const BeforeBufferGuard guard(context);
            value = soap_in_xsd__string(context, "content", nullptr, nullptr);
        }
        read.ok = value != nullptr;
        if (value && *value && !keeper.Take(*value, read.value))
            read.value = *value;
        for (const std::string& text : keeper.texts)
            read.kept.push_back(text);
    }
    soap_destroy(context);
    soap_end(context);
    soap_free(context);
    return read;
}

// Texts with every kind of markup the reader passes to the runtime.
const std::string kMarked = "a&lt;b&amp;&#x4E2D;<!-- c --><![CDATA[<x>&]]>\"q'&gt;";
const std::string kUnmarked = "a<b&\xE4\xB8\xAD<x>&\"q'>";

}  // namespace

TEST(ServiceTextTest, TextsAreReadWholeAcrossBuffers)
{
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += std::string(997, 'A' + i % 26) + "&amp;";
    std::string longExpected;
    for (int i = 0; i < 200; ++i)
        longExpected += std::string(997, 'A' + i % 26) + "&";
    const struct {
        std::string xml;
        std::string expected;
    } cases[] = {
        {"<content>eA==</content>", "eA=="},
        {"<content>" + kMarked + "</content>", kUnmarked},
        {"<content>" + longText + "</content>", longExpected},
    };
    for (const auto& c : cases) {
        const TextRead read = ReadContent(c.xml);
        EXPECT_TRUE(read.ok) << c.xml.substr(0, 40);
        EXPECT_EQ(read.value, c.expected);
    }
}

// A text whose input ends early fails, whereever it is cut.
TEST(ServiceTextTest, EveryCutOfATextFails)
{
    const std::string whole = "<content>eA==<b>x</b>" + kMarked + "</content>";
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::string cut = whole.substr(0, length);
        EXPECT_FALSE(ReadContent(cut).ok) << cut;
    }
}

// After a "<" the runtime reads on to tell a start tag from an end tag;
// meeting the end of the input there, it steps back from an empty buffer.
// Reading on from there would read the byte before the buffer (which the
// guard makes a finding under AddressSanitizer) and keep it in the text.
TEST(ServiceTextTest, ACutRightAfterALessThanSignReadsNothingBeyondIt)
{
    const std::string whole = "<content>eA==<b>x</b>" + kMarked + "</content>";
    for (std::size_t at = whole.find('<', 1); at != std::string::npos; at = whole.find('<', at + 1)) {
        const std::string cut = whole.substr(0, at + 1);
        const TextRead read = ReadContent(cut);
        EXPECT_FALSE(read.ok) << cut;
        ASSERT_EQ(read.kept.size(), 1u) << cut;
        EXPECT_EQ(read.kept[0].back(), '<') << cut;
    }
}

TEST(ServiceTextTest, FlippedBitsGiveATextOrAFailure)
{
    const std::string whole = "<content>eA==<b>x</b>" + kMarked + "</content>";
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (const unsigned char bit : {0x01, 0x20, 0x80}) {
            std::string flipped = whole;
            flipped[at] = static_cast<char>(flipped[at] ^ bit);
            const TextRead read = ReadContent(flipped);
            // Decoding only ever shortens the text: references, markup and
            // the UTF-8 of a reference are no longer than what they stand for.
            if (read.ok) {
                EXPECT_LE(read.value.size(), flipped.size()) << at << " " << int(bit);
            }
        }
    }
}

namespace {

// What a serializer writes for the element "data" holding `text`.
std::string Written(const std::string& text, bool ours)
{
    struct soap* context = soap_new1(SOAP_C_UTFSTRING);
    std::ostringstream out;
    context->os = &out;
    char* value = const_cast<char*>(text.c_str());
    int error = soap_begin_send(context);
    if (!error)
        error = ours ? soap_out_xsd__string(context, "data", -1, &value, "xsd:string")
                     : soap_outstring(context, "data", -1, &value, "xsd:string", SOAP_TYPE_xsd__string);
    if (!error)
        error = soap_end_send(context);
    soap_destroy(context);
    soap_end(context);
    soap_free(context);
    return error ? "error " + std::to_string(error) : out.str();
}

}  // namespace

// Plain text goes out as it stands, tested many bytes at a time; a byte that
// needs escaping anywhere, at the edges of those blocks or in the bytes
// after the last, sends the text the runtime's way.
TEST(ServiceTextTest, TextsAreWrittenAsTheRuntimeWritesThem)
{
    std::string plain;
    for (int i = 0; i < 150; ++i)
        plain += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="[i % 65];
    EXPECT_EQ(Written("", true), Written("", false));
    EXPECT_EQ(Written("!~", true), Written("!~", false));
    for (std::size_t length : {1u, 15u, 16u, 63u, 64u, 65u, 127u, 128u, 150u}) {
        const std::string base = plain.substr(0, length);
        ASSERT_EQ(Written(base, true), Written(base, false)) << length;
        for (const char* odd : {"&", "<", ">", "\"", "'", " ", "\t", "\n", "\r", "\x1f", "\x7f", "\x80", "\xE4\xB8\xAD"}) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text = base;
                text.replace(at, 1, odd);
                ASSERT_EQ(Written(text, true), Written(text, false)) << length << " at " << at << " " << int(odd[0]);
            }
        }
    }
}
