#include "platform/xml/XmlWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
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
// tab.
//
// Each piece goes straight into the output block in the declared encoding:
// markup is ASCII, and a text or value is escaped, checked and converted in
// one pass (under "gb2312" and without conversion), so a book of many
// megabytes is touched once before it reaches the output, a megabyte at a
// time. The rarely used GBK and GB18030 forms escape first and convert the
// piece as a whole.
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

// What the one-pass writer does with a byte of a text or value: copy it,
// write its escape, write a line feed, refuse it, or decode a character.
enum XmlWriterByte : unsigned char { XmlCopy, XmlEscape, XmlLineFeed, XmlRefuse, XmlWide };

constexpr std::array<unsigned char, 256> XmlWriterBytes(const std::array<const char*, 256>& escapes)
{
    std::array<unsigned char, 256> kinds{};
    for (unsigned c = 0; c < 256; ++c) {
        if (c >= 0x80)
            kinds[c] = XmlWide;
        else if (escapes[c])
            kinds[c] = XmlEscape;
        else if (c == '\n')
            kinds[c] = XmlLineFeed;
        else if (c < 0x20 && c != '\t')
            kinds[c] = XmlRefuse;
        else
            kinds[c] = XmlCopy;
    }
    return kinds;
}

constexpr std::array<unsigned char, 256> kXmlTextBytes = XmlWriterBytes(kXmlTextEscapes);
constexpr std::array<unsigned char, 256> kXmlAttributeBytes = XmlWriterBytes(kXmlAttributeEscapes);

// Appends the text escaped; false (and nothing appended) for a text XML 1.0
// cannot carry.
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

constexpr std::array<bool, 256> XmlWriterPlainBytes()
{
    std::array<bool, 256> plain{};
    for (unsigned c = 0x21; c < 0x7F; ++c)
        plain[c] = true;
    return plain;
}

constexpr std::array<bool, 256> kXmlPlainNameBytes = XmlWriterPlainBytes();

// A name of printable ASCII (every name the system writes): nothing more to
// check. Eight bytes are tested at a time: none below 0x21, none above 0x7E.
bool XmlWriterPlainName(std::string_view name)
{
    const char* p = name.data();
    const std::size_t n = name.size();
    if (n < 8) {
        if (n == 0)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (!kXmlPlainNameBytes[static_cast<unsigned char>(p[i])])
                return false;
        return true;
    }
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    auto plain = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        return (((word - kOnes * 0x21) & ~word) | ((word + kOnes) | word)) & kHigh;
    };
    // Whole words, the last one overlapping the one before.
    for (std::size_t i = 0; i + 8 < n; i += 8)
        if (plain(p + i))
            return false;
    return plain(p + n - 8) == 0;
}

// The code point of the UTF-8 sequence at p (lead byte c, `extra` more
// bytes), or a negative value for a sequence XML 1.0 text cannot hold:
// malformed, overlong, out of range, a surrogate, U+FFFE or U+FFFF.
long XmlWriterDecode(const unsigned char* p, unsigned c, int extra)
{
    unsigned cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return -1;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
        return -1;
    return static_cast<long>(cp);
}

// "&#x" and the upper-case hexadecimal digits, as the gb2312 form refers to
// a character it has no bytes for.
char* XmlWriterReference(char* o, unsigned cp)
{
    static const char digits[] = "0123456789ABCDEF";
    char buffer[8];
    int n = 0;
    do {
        buffer[n++] = digits[cp & 0xF];
        cp >>= 4;
    } while (cp != 0);
    *o++ = '&';
    *o++ = '#';
    *o++ = 'x';
    while (n > 0)
        *o++ = buffer[--n];
    *o++ = ';';
    return o;
}

}  // namespace

// An open element: its start tag still open (Name) or content written.
enum class XmlWriterState { Name, Text };

struct XmlWriterOpen {
    std::string name;
    XmlWriterState state;
    bool plainName;
};

struct XmlWriter::Impl {
    // How texts leave: as UTF-8, as "gb2312" bytes and references, or
    // converted as GBK (GB18030).
    enum class Form { Utf8, Gb2312, Gbk };

    XmlOutput& output;
    std::string encoding;
    bool indent;
    bool crlf;
    Form form = Form::Utf8;
    const std::uint16_t* gb2312 = nullptr;
    bool outputFailed = false;
    // The bytes not yet handed to the output.
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    std::size_t capacity = 0;
    std::vector<XmlWriterOpen> open;
    // False once a text was written, until the next end tag: an end tag
    // right after a text stays on the text's line.
    bool doIndent = true;

    static constexpr std::size_t kBlock = 1 << 20;

    Impl(XmlOutput& out, const char* enc, bool ind, bool lines)
        : output(out), encoding(enc ? enc : ""), indent(ind), crlf(lines)
    {
        if (Text::EqualsNoCase(encoding, "gb2312")) {
            form = Form::Gb2312;
            gb2312 = Gb2312ByteTable();
        } else if (Text::EqualsNoCase(encoding, "gbk") || Text::EqualsNoCase(encoding, "gb18030")) {
            form = Form::Gbk;
        }
        Reserve(kBlock + 64 * 1024);
    }

    [[gnu::noinline]] void Reserve(std::size_t wanted)
    {
        if (wanted <= capacity)
            return;
        const std::size_t grown = std::max(wanted, capacity * 2);
        std::unique_ptr<char[]> bigger(new char[grown]);
        if (size)
            std::memcpy(bigger.get(), buffer.get(), size);
        buffer = std::move(bigger);
        capacity = grown;
    }

    // Room for n more bytes at the end.
    char* Room(std::size_t n)
    {
        if (size + n > capacity)
            Reserve(size + n);
        return buffer.get() + size;
    }

    // Markup without line feeds.
    void Ascii(std::string_view bytes)
    {
        std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
        size += bytes.size();
    }
    void Ascii(char c)
    {
        *Room(1) = c;
        ++size;
    }
    void LineFeed() { Ascii(crlf ? std::string_view("\r\n") : std::string_view("\n")); }

    // A name or the declaration's encoding, converted as the texts are (the
    // writer has checked that a name converts to bytes of its own).
    void Converted(std::string_view utf8)
    {
        std::string bytes;
        if (form == Form::Gb2312)
            AppendGb2312(bytes, utf8, crlf);
        else if (form == Form::Gbk)
            AppendCrLfIf(bytes, Text::Utf8ToGbk(utf8));
        else
            AppendCrLfIf(bytes, utf8);
        Ascii(bytes);
    }
    void AppendCrLfIf(std::string& out, std::string_view bytes) const
    {
        if (crlf)
            AppendCrLf(out, bytes);
        else
            out.append(bytes);
    }

    // A text or attribute value escaped and in the document's bytes; false,
    // with nothing written, for one XML 1.0 cannot carry.
    bool Value(std::string_view text, bool attribute)
    {
        if (form == Form::Gbk) {
            std::string escaped;
            if (!XmlWriterEscape(escaped, text, attribute ? kXmlAttributeEscapes : kXmlTextEscapes))
                return false;
            Converted(escaped);
            return true;
        }
        // The longest form of a byte: an escape of six, a reference of ten
        // for a character of four bytes.
        char* const start = Room(6 * text.size() + 16);
        char* const end = Encode(start, text, attribute);
        if (!end)
            return false;
        size += static_cast<std::size_t>(end - start);
        return true;
    }

    // The escaped text at o (room for six bytes a byte and 16 more) in the
    // UTF-8 or "gb2312" form; the end, or null for a text XML 1.0 cannot
    // carry.
    // With twice, each line feed of a text is written twice.
    char* Encode(char* o, std::string_view text, bool attribute, bool twice = false) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const auto* const end = p + text.size();
        if (form == Form::Utf8)
            return attribute ? EncodeAs<false, true>(o, p, end, false) : EncodeAs<false, false>(o, p, end, twice);
        return attribute ? EncodeAs<true, true>(o, p, end, false) : EncodeAs<true, false>(o, p, end, twice);
    }

    // One loop for each form and kind of value, so that neither is asked
    // again for every byte.
    template <bool Gb2312Form, bool Attribute>
    char* EncodeAs(char* o, const unsigned char* p, const unsigned char* const end, bool twice) const
    {
        const std::array<const char*, 256>& escapes = Attribute ? kXmlAttributeEscapes : kXmlTextEscapes;
        const std::array<unsigned char, 256>& kinds = Attribute ? kXmlAttributeBytes : kXmlTextBytes;
        while (p < end) {
            const unsigned c = *p;
            if (c < 0x80) {
                const unsigned kind = kinds[c];
                if (kind == XmlCopy) {
                    *o++ = static_cast<char>(c);
                    ++p;
                    continue;
                }
                if (kind == XmlEscape) {
                    for (const char* e = escapes[c]; *e; ++e)
                        *o++ = *e;
                } else if (kind == XmlLineFeed) {
                    for (int k = twice ? 2 : 1; k > 0; --k) {
                        if (crlf)
                            *o++ = '\r';
                        *o++ = '\n';
                    }
                } else {
                    return nullptr;
                }
                ++p;
                continue;
            }
            // A character of three bytes (every Chinese one) decoded and
            // checked in place; anything else, or a sequence that fails
            // here, takes the general decoder below.
            if ((c & 0xF0) == 0xE0 && end - p > 2) {
                const unsigned b1 = p[1];
                const unsigned b2 = p[2];
                const unsigned cp = ((c & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
                // Both continuation bytes, then U+0800..U+D7FF or
                // U+E000..U+FFFD (no overlong form, surrogate, U+FFFE/F).
                if ((((b1 ^ 0x80) | (b2 ^ 0x80)) < 0x40) && (cp - 0x800 < 0xD000 || cp - 0xE000 < 0x1FFE)) {
                    if constexpr (!Gb2312Form) {
                        o[0] = static_cast<char>(c);
                        o[1] = static_cast<char>(b1);
                        o[2] = static_cast<char>(b2);
                        o += 3;
                    } else if (const std::uint16_t bytes = gb2312[cp]) {
                        o[0] = static_cast<char>(bytes >> 8);
                        o[1] = static_cast<char>(bytes & 0xFF);
                        o += 2;
                    } else {
                        o = XmlWriterReference(o, cp);
                    }
                    p += 3;
                    continue;
                }
            }
            const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
            if (extra < 0 || c > 0xF4 || end - p <= extra)
                return nullptr;
            const long cp = XmlWriterDecode(p, c, extra);
            if (cp < 0)
                return nullptr;
            if constexpr (!Gb2312Form) {
                std::memcpy(o, p, static_cast<std::size_t>(extra) + 1);
                o += extra + 1;
            } else if (const std::uint16_t bytes = cp < 0x10000 ? gb2312[cp] : 0) {
                *o++ = static_cast<char>(bytes >> 8);
                *o++ = static_cast<char>(bytes & 0xFF);
            } else {
                o = XmlWriterReference(o, static_cast<unsigned>(cp));
            }
            p += extra + 1;
        }
        return o;
    }

    // Hands a full block (or, at the end, everything) to the output. False
    // once the output refused bytes.
    bool Flush(bool all)
    {
        if (outputFailed)
            return false;
        if ((all || size >= kBlock) && size > 0) {
            outputFailed = !output.Write(buffer.get(), size);
            size = 0;
        }
        return !outputFailed;
    }

    bool Wrote() { return size < kBlock ? !outputFailed : Flush(false); }

    void Indent()
    {
        if (open.size() > 1) {
            const std::size_t n = open.size() - 1;
            std::memset(Room(n), ' ', n);
            size += n;
        }
    }

    // Closes an open start tag before content.
    void CloseStartTag(bool lineFeed)
    {
        if (!open.empty() && open.back().state == XmlWriterState::Name) {
            Ascii('>');
            if (lineFeed && indent)
                LineFeed();
            open.back().state = XmlWriterState::Text;
        }
    }

    // A name cannot hold a reference: under "gb2312" each of its characters
    // needs bytes of its own.
    bool NameFits(std::string_view name) const
    {
        if (form != Form::Gb2312 ||
            std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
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

    void EndElement()
    {
        if (open.back().state == XmlWriterState::Name) {
            if (indent)
                doIndent = true;
            Ascii("/>");
        } else {
            if (indent && doIndent)
                Indent();
            doIndent = true;
            Ascii("</");
            if (open.back().plainName)
                Ascii(open.back().name);
            else
                Converted(open.back().name);
            Ascii('>');
        }
        if (indent)
            LineFeed();
        open.pop_back();
    }
};

namespace {

// 0 for a name the document cannot carry, 1 for printable ASCII, 2 for one
// that is converted.
int XmlWriterNameKind(const XmlWriter::Impl& impl, std::string_view name)
{
    if (XmlWriterPlainName(name))
        return 1;
    return !name.empty() && IsXmlText(name) && impl.NameFits(name) ? 2 : 0;
}

// One attribute inside the open start tag; false, with nothing written, for
// a value the document cannot carry.
bool XmlWriterAddAttribute(XmlWriter::Impl& impl, std::string_view name, int nameKind, std::string_view value)
{
    const std::size_t before = impl.size;
    if (nameKind == 1) {
        // ' name="' in one piece.
        char* o = impl.Room(name.size() + 3);
        *o++ = ' ';
        std::memcpy(o, name.data(), name.size());
        o += name.size();
        *o++ = '=';
        *o = '"';
        impl.size += name.size() + 3;
    } else {
        impl.Ascii(' ');
        impl.Converted(name);
        impl.Ascii("=\"");
    }
    if (!impl.Value(value, true)) {
        impl.size = before;
        return false;
    }
    impl.Ascii('"');
    return true;
}

}  // namespace

XmlWriter::XmlWriter(XmlOutput& output, const char* encoding, bool indent, bool crlf)
    : m_impl(std::make_unique<Impl>(output, encoding, indent, crlf))
{
}

XmlWriter::~XmlWriter()
{
    // An unfinished document still hands over what it wrote.
    m_impl->Flush(true);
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
    m_impl->Ascii("<?xml version=\"1.0\"");
    if (!m_impl->encoding.empty()) {
        m_impl->Ascii(" encoding=\"");
        m_impl->Converted(m_impl->encoding);
        m_impl->Ascii('"');
    }
    m_impl->Ascii("?>");
    m_impl->LineFeed();
    return Check(m_impl->Wrote(), "startDocument");
}

bool XmlWriter::EndDocument()
{
    if (m_bFailed)
        return false;
    while (!m_impl->open.empty())
        m_impl->EndElement();
    if (!m_impl->indent)
        m_impl->LineFeed();
    return Check(m_impl->Flush(true), "flush");
}

bool XmlWriter::StartElement(std::string_view name)
{
    if (m_bFailed)
        return false;
    const int kind = XmlWriterNameKind(*m_impl, name);
    if (kind == 0) {
        Fail("元素名不能保存: " + std::string(name));
        return false;
    }
    m_impl->CloseStartTag(true);
    m_impl->open.push_back({std::string(name), XmlWriterState::Name, kind == 1});
    if (m_impl->indent)
        m_impl->Indent();
    m_impl->Ascii('<');
    if (kind == 1)
        m_impl->Ascii(name);
    else
        m_impl->Converted(name);
    return Check(m_impl->Wrote(), "startElement");
}

bool XmlWriter::Attribute(std::string_view name, std::string_view value)
{
    if (m_bFailed)
        return false;
    const int kind = XmlWriterNameKind(*m_impl, name);
    if (kind == 0) {
        Fail("属性" + std::string(name) + "含有不能保存的字符");
        return false;
    }
    // Only inside a start tag.
    if (m_impl->open.empty() || m_impl->open.back().state != XmlWriterState::Name)
        return Check(false, "attribute");
    if (!XmlWriterAddAttribute(*m_impl, name, kind, value)) {
        Fail("属性" + std::string(name) + "含有不能保存的字符");
        return false;
    }
    return Check(m_impl->Wrote(), "attribute");
}

bool XmlWriter::StartElement(std::string_view name, const std::pair<std::string_view, std::string_view>* attributes,
                             std::size_t count)
{
    if (!StartElement(name))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view key = attributes[i].first;
        const int kind = XmlWriterNameKind(*m_impl, key);
        if (kind == 0 || !XmlWriterAddAttribute(*m_impl, key, kind, attributes[i].second)) {
            Fail("属性" + std::string(key) + "含有不能保存的字符");
            return false;
        }
    }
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
    const std::size_t before = m_impl->size;
    const XmlWriterState state = m_impl->open.back().state;
    m_impl->CloseStartTag(false);
    if (!m_impl->Value(text, false)) {
        // Nothing of the refused text, nor the end of its start tag.
        m_impl->size = before;
        m_impl->open.back().state = state;
        Fail("文本含有不能保存的字符");
        return false;
    }
    if (m_impl->indent)
        m_impl->doIndent = false;
    return Check(m_impl->Wrote(), "characters");
}

bool XmlWriter::BeginRaw(std::size_t& indent)
{
    return BeginRawPiece(indent);
}

inline bool XmlWriter::BeginRawPiece(std::size_t& indent)
{
    if (m_bFailed || !m_impl->indent || m_impl->form == Impl::Form::Gbk)
        return false;
    // A refused element takes back the end of its parent's start tag too,
    // as a refused StartElement never wrote it.
    m_nRawMark = m_impl->size;
    m_bRawClosed = !m_impl->open.empty() && m_impl->open.back().state == XmlWriterState::Name;
    m_impl->CloseStartTag(true);
    indent = m_impl->open.size();
    m_bRawStart = false;
    return true;
}

char* XmlWriter::BeginRawRoom(std::size_t& indent, bool& crlf, std::size_t n)
{
    if (!BeginRawPiece(indent))
        return nullptr;
    crlf = m_impl->crlf;
    return m_impl->Room(n + 2 * indent);
}

bool XmlWriter::BeginRawStart(std::string_view name)
{
    if (m_bFailed || !RawCapable() || !XmlWriterPlainName(name))
        return false;
    m_impl->CloseStartTag(true);
    m_impl->open.push_back({std::string(name), XmlWriterState::Name, true});
    m_impl->Indent();
    m_impl->Ascii('<');
    m_impl->Ascii(name);
    m_bRawStart = true;
    return true;
}

char* XmlWriter::Room(std::size_t n) { return m_impl->Room(n); }

void XmlWriter::Commit(const char* end)
{
    m_impl->size = static_cast<std::size_t>(end - m_impl->buffer.get());
}

char* XmlWriter::RawValue(char* o, std::string_view text, bool attribute) const
{
    return m_impl->Encode(o, text, attribute);
}

char* XmlWriter::RawTextDoubled(char* o, std::string_view text) const
{
    return m_impl->Encode(o, text, false, true);
}

void XmlWriter::CancelRaw()
{
    m_impl->size = m_nRawMark;
    if (m_bRawClosed)
        m_impl->open.back().state = XmlWriterState::Name;
}

bool XmlWriter::EndRawAt(const char* end)
{
    m_impl->size = static_cast<std::size_t>(end - m_impl->buffer.get());
    return EndRawPiece();
}

bool XmlWriter::EndRaw()
{
    return EndRawPiece();
}

inline bool XmlWriter::EndRawPiece()
{
    // A whole element ends a line as an end tag does; a start tag leaves
    // the line state as StartElement does.
    if (!m_bRawStart)
        m_impl->doIndent = true;
    // Most pieces leave the block short of full: nothing to hand over.
    if (m_impl->size < Impl::kBlock && !m_impl->outputFailed && !m_bFailed)
        return true;
    return Check(m_impl->Wrote(), "element");
}

bool XmlWriter::CrLf() const { return m_impl->crlf; }

bool XmlWriter::RawCapable() const { return m_impl->indent && m_impl->form != Impl::Form::Gbk; }

}  // namespace Xml
