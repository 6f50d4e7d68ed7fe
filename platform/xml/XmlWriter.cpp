#include "platform/xml/XmlWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/text/Text.h"
#include "platform/xml/Gb2312Text.h"

namespace Xml {

XmlOutput::~XmlOutput() = default;

bool IsXmlText(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++p;
            continue;
        }
        int extra;
        unsigned cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;  // overlong or out of range
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return false;
        p += extra + 1;
    }
    return true;
}

// The text is serialised here rather than by libxml2's text writer, byte
// for byte as that writer wrote it (books of old installations and of every
// earlier version compare equal): one space of indentation a level, a start
// tag closed by "/>" when nothing follows, a line feed after every tag that
// ends a line, and an element with text keeps its end tag on the text's
// line. Texts escape < > & " and CR; attribute values also line feed and
// tab. The UTF-8 result is converted to the declared encoding in large
// pieces and reaches the output a megabyte at a time.
namespace {

// The escape of each byte in a text (0: as it is) and in an attribute value.
constexpr std::array<const char*, 256> XmlWriterEscapes(bool attribute)
{
    std::array<const char*, 256> table{};
    table['<'] = "&lt;";
    table['>'] = "&gt;";
    table['&'] = "&amp;";
    table['"'] = "&quot;";
    table['\r'] = "&#13;";
    if (attribute) {
        table['\n'] = "&#10;";
        table['\t'] = "&#9;";
    }
    return table;
}

constexpr std::array<const char*, 256> kXmlTextEscapes = XmlWriterEscapes(false);
constexpr std::array<const char*, 256> kXmlAttributeEscapes = XmlWriterEscapes(true);

// Appends the text escaped; false (and nothing appended) for a text XML 1.0
// cannot carry. One pass decides for ASCII; a text with other characters
// is checked whole as well.
bool XmlWriterEscape(std::string& out, std::string_view text, const std::array<const char*, 256>& escapes)
{
    const std::size_t before = out.size();
    bool ascii = true;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            ascii = false;
            continue;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out.resize(before);
            return false;
        }
        const char* escape = escapes[c];
        if (!escape)
            continue;
        out.append(text.data() + start, i - start);
        out.append(escape);
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
    if (!ascii && !IsXmlText(text)) {
        out.resize(before);
        return false;
    }
    return true;
}

// A name of printable ASCII (every name the system writes): nothing more to
// check.
bool XmlWriterPlainName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
}

}  // namespace

// An open element: its start tag still open (Name) or content written.
enum class XmlWriterState { Name, Text };

struct XmlWriterOpen {
    std::string name;
    XmlWriterState state;
};

struct XmlWriter::Impl {
    XmlOutput& output;
    std::string encoding;
    bool indent;
    bool crlf;
    bool outputFailed = false;
    // Texts arrive as UTF-8; a GBK family encoding is converted here,
    // keeping the bytes of a character cut at the end of a piece. Under
    // "gb2312" a character outside GB2312 becomes a reference (Gb2312Text.h).
    bool convert = false;
    bool gb2312 = false;
    std::string carry;
    // The serialised UTF-8 not yet converted, and the converted bytes not
    // yet handed to the output.
    std::string text;
    std::string pending;
    std::vector<XmlWriterOpen> open;
    // False once a text was written, until the next end tag: an end tag
    // right after a text stays on the text's line.
    bool doIndent = true;

    static constexpr std::size_t kPiece = 256 * 1024;
    static constexpr std::size_t kBlock = 1 << 20;

    Impl(XmlOutput& out, const char* enc, bool ind, bool lines)
        : output(out), encoding(enc ? enc : ""), indent(ind), crlf(lines)
    {
        gb2312 = Text::EqualsNoCase(encoding, "gb2312");
        convert = gb2312 || Text::EqualsNoCase(encoding, "gbk") || Text::EqualsNoCase(encoding, "gb18030");
        text.reserve(kPiece + 64 * 1024);
        pending.reserve(kBlock + kPiece * 2);
    }

    // A name cannot hold a reference: under "gb2312" each of its characters
    // needs bytes of its own.
    bool NameFits(std::string_view name) const
    {
        if (!gb2312 || std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return true;
        std::string ignored;
        std::size_t i = 0;
        while (i < name.size()) {
            const std::size_t before = ignored.size();
            const std::size_t taken = AppendGb2312(ignored, name.substr(i, std::min<std::size_t>(4, name.size() - i)));
            if (taken == 0 || ignored.find('&', before) != std::string::npos)
                return false;
            i += taken;
        }
        return true;
    }

    void Append(std::string_view bytes)
    {
        if (crlf)
            AppendCrLf(pending, bytes);
        else
            pending.append(bytes);
    }

    // The UTF-8 piece in the bytes of a "gb2312" document; a character cut
    // at the end of the previous piece is completed first.
    void ConvertGb2312(std::string_view in)
    {
        while (!carry.empty() && !in.empty()) {
            carry += in.front();
            in.remove_prefix(1);
            carry.erase(0, AppendGb2312(pending, carry, crlf));
        }
        const std::size_t taken = AppendGb2312(pending, in, crlf);
        carry.append(in.substr(taken));
    }

    void ConvertGbk(std::string_view in)
    {
        carry.append(in);
        // The end of the last complete UTF-8 sequence.
        std::size_t end = carry.size();
        std::size_t back = 0;
        while (back < 4 && back < end && (static_cast<unsigned char>(carry[end - 1 - back]) & 0xC0) == 0x80)
            ++back;
        if (back < end) {
            const auto lead = static_cast<unsigned char>(carry[end - 1 - back]);
            const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (need > back + 1)
                end -= back + 1;
        }
        Append(Text::Utf8ToGbk(std::string_view(carry.data(), end)));
        carry.erase(0, end);
    }

    // Converts what is serialised; hands a full block (or, at the end,
    // everything) to the output. False once the output refused bytes.
    bool Drain(bool all)
    {
        if (outputFailed)
            return false;
        if (gb2312)
            ConvertGb2312(text);
        else if (convert)
            ConvertGbk(text);
        else
            Append(text);
        text.clear();
        if (all && !carry.empty()) {
            // Only an incomplete sequence can be left: the texts were checked.
            Append(gb2312 ? "&#xFFFD;" : Text::Utf8ToGbk(carry));
            carry.clear();
        }
        if ((all || pending.size() >= kBlock) && !pending.empty()) {
            outputFailed = !output.Write(pending.data(), pending.size());
            pending.clear();
        }
        return !outputFailed;
    }

    bool Wrote() { return text.size() < kPiece || Drain(false); }

    void Indent()
    {
        if (open.size() > 1)
            text.append(open.size() - 1, ' ');
    }

    // Closes an open start tag before content.
    void CloseStartTag(bool lineFeed)
    {
        if (!open.empty() && open.back().state == XmlWriterState::Name) {
            text += '>';
            if (lineFeed && indent)
                text += '\n';
            open.back().state = XmlWriterState::Text;
        }
    }

    void EndElement()
    {
        if (open.back().state == XmlWriterState::Name) {
            if (indent)
                doIndent = true;
            text += "/>";
        } else {
            if (indent && doIndent)
                Indent();
            doIndent = true;
            text += "</";
            text += open.back().name;
            text += '>';
        }
        if (indent)
            text += '\n';
        open.pop_back();
    }
};

XmlWriter::XmlWriter(XmlOutput& output, const char* encoding, bool indent, bool crlf)
    : m_impl(std::make_unique<Impl>(output, encoding, indent, crlf))
{
}

XmlWriter::~XmlWriter()
{
    // An unfinished document still hands over what it wrote.
    m_impl->Drain(true);
}

void XmlWriter::Fail(const std::string& message)
{
    if (!m_bFailed) {
        m_bFailed = true;
        m_strError = message;
    }
}

bool XmlWriter::Check(bool ok, const char* what)
{
    if (m_impl->outputFailed)
        Fail("无法写出XML文本");
    else if (!ok)
        Fail(std::string("XML写出失败: ") + what);
    return !m_bFailed;
}

bool XmlWriter::StartDocument()
{
    if (m_bFailed)
        return false;
    if (!m_impl->open.empty())
        return Check(false, "startDocument");
    m_impl->text += "<?xml version=\"1.0\"";
    if (!m_impl->encoding.empty())
        m_impl->text += " encoding=\"" + m_impl->encoding + "\"";
    m_impl->text += "?>\n";
    return Check(m_impl->Wrote(), "startDocument");
}

bool XmlWriter::EndDocument()
{
    if (m_bFailed)
        return false;
    while (!m_impl->open.empty())
        m_impl->EndElement();
    if (!m_impl->indent)
        m_impl->text += '\n';
    return Check(m_impl->Drain(true), "flush");
}

bool XmlWriter::StartElement(std::string_view name)
{
    if (m_bFailed)
        return false;
    if (!XmlWriterPlainName(name) && (name.empty() || !IsXmlText(name) || !m_impl->NameFits(name))) {
        Fail("元素名不能保存: " + std::string(name));
        return false;
    }
    m_impl->CloseStartTag(true);
    m_impl->open.push_back({std::string(name), XmlWriterState::Name});
    if (m_impl->indent)
        m_impl->Indent();
    m_impl->text += '<';
    m_impl->text.append(name);
    return Check(m_impl->Wrote(), "startElement");
}

bool XmlWriter::Attribute(std::string_view name, std::string_view value)
{
    if (m_bFailed)
        return false;
    if (!XmlWriterPlainName(name) && (name.empty() || !IsXmlText(name) || !m_impl->NameFits(name))) {
        Fail("属性" + std::string(name) + "含有不能保存的字符");
        return false;
    }
    // Only inside a start tag.
    if (m_impl->open.empty() || m_impl->open.back().state != XmlWriterState::Name)
        return Check(false, "attribute");
    std::string& text = m_impl->text;
    const std::size_t before = text.size();
    text += ' ';
    text.append(name);
    text += "=\"";
    if (!XmlWriterEscape(text, value, kXmlAttributeEscapes)) {
        text.resize(before);
        Fail("属性" + std::string(name) + "含有不能保存的字符");
        return false;
    }
    text += '"';
    return Check(m_impl->Wrote(), "attribute");
}

bool XmlWriter::EndElement()
{
    if (m_bFailed)
        return false;
    if (m_impl->open.empty())
        return Check(false, "endElement");
    m_impl->EndElement();
    return Check(m_impl->Wrote(), "endElement");
}

bool XmlWriter::Characters(std::string_view text)
{
    if (m_bFailed)
        return false;
    if (m_impl->open.empty())
        return Check(IsXmlText(text), "characters") && Check(false, "characters");
    const std::size_t before = m_impl->text.size();
    const XmlWriterState state = m_impl->open.back().state;
    m_impl->CloseStartTag(false);
    if (!XmlWriterEscape(m_impl->text, text, kXmlTextEscapes)) {
        // Nothing of the refused text, nor the end of its start tag.
        m_impl->text.resize(before);
        m_impl->open.back().state = state;
        Fail("文本含有不能保存的字符");
        return false;
    }
    if (m_impl->indent)
        m_impl->doIndent = false;
    return Check(m_impl->Wrote(), "characters");
}

}  // namespace Xml
