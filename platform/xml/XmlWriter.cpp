#include "platform/xml/XmlWriter.h"

#include <algorithm>
#include <cstring>

#include <libxml/xmlerror.h>
#include <libxml/xmlwriter.h>

#include "platform/text/Text.h"
#include "platform/xml/Gb2312Text.h"
#include "platform/xml/SaxReader.h"
#include "platform/xml/XmlErrorScope.h"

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

struct XmlWriter::Impl {
    XmlOutput& output;
    std::string encoding;
    bool indent;
    bool outputFailed = false;
    // libxml2 produces UTF-8; a GBK family encoding is converted here,
    // keeping the bytes of a character cut at the end of a chunk. Under
    // "gb2312" a character outside GB2312 becomes a reference (Gb2312Text.h).
    bool convert = false;
    bool gb2312 = false;
    std::string carry;
    std::string converted;
    std::string lastError;
    // The declaration to write in place of libxml2's.
    std::string declaration;
    bool swallowDeclaration = false;
    xmlTextWriterPtr writer = nullptr;

    Impl(XmlOutput& out, const char* enc, bool ind) : output(out), encoding(enc ? enc : ""), indent(ind)
    {
        gb2312 = Text::EqualsNoCase(encoding, "gb2312");
        convert = gb2312 || Text::EqualsNoCase(encoding, "gbk") || Text::EqualsNoCase(encoding, "gb18030");
    }

    // A name cannot hold a reference: under "gb2312" each of its characters
    // needs bytes of its own.
    bool NameFits(std::string_view name) const
    {
        if (!gb2312)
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

    bool Emit(const char* data, std::size_t size)
    {
        if (swallowDeclaration) {
            const char* lf = static_cast<const char*>(std::memchr(data, '\n', size));
            if (!lf)
                return true;
            swallowDeclaration = false;
            size -= static_cast<std::size_t>(lf + 1 - data);
            data = lf + 1;
            if (!output.Write(declaration.data(), declaration.size()))
                return false;
        }
        if (!convert)
            return output.Write(data, size);
        if (gb2312) {
            carry.append(data, size);
            converted.clear();
            carry.erase(0, AppendGb2312(converted, carry));
            return output.Write(converted.data(), converted.size());
        }
        carry.append(data, size);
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
        converted = Text::Utf8ToGbk(std::string_view(carry.data(), end));
        carry.erase(0, end);
        return output.Write(converted.data(), converted.size());
    }
};

static void XmlWriterRecordError(void* context, xmlErrorPtr err)
{
    auto* impl = static_cast<XmlWriter::Impl*>(context);
    if (err && err->message && impl->lastError.empty())
        impl->lastError = err->message;
}

namespace {

int XmlWriterOutputWrite(void* context, const char* buffer, int len)
{
    auto* impl = static_cast<XmlWriter::Impl*>(context);
    if (impl->outputFailed || !impl->Emit(buffer, static_cast<std::size_t>(len))) {
        impl->outputFailed = true;
        return -1;
    }
    return len;
}

int XmlWriterOutputClose(void*) { return 0; }

const xmlChar* XmlChars(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

}  // namespace

XmlWriter::XmlWriter(XmlOutput& output, const char* encoding, bool indent)
    : m_impl(std::make_unique<Impl>(output, encoding, indent))
{
    RegisterEncodingAliases();
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(XmlWriterOutputWrite, XmlWriterOutputClose, m_impl.get(), nullptr);
    if (buffer)
        m_impl->writer = xmlNewTextWriter(buffer);  // owns the buffer from now on
    if (!m_impl->writer) {
        if (buffer)
            xmlOutputBufferClose(buffer);
        Fail("无法创建XML写出器");
        return;
    }
    if (indent)
        xmlTextWriterSetIndent(m_impl->writer, 1);
}

XmlWriter::~XmlWriter()
{
    XmlErrorScope scope(m_impl.get(), XmlWriterRecordError);
    if (m_impl->writer)
        xmlFreeTextWriter(m_impl->writer);
}

void XmlWriter::Fail(const std::string& message)
{
    if (!m_bFailed) {
        m_bFailed = true;
        m_strError = message;
    }
}

bool XmlWriter::Check(int rc, const char* what)
{
    if (m_impl->outputFailed)
        Fail("无法写出XML文本");
    else if (rc < 0)
        Fail(std::string("XML写出失败: ") + what + (m_impl->lastError.empty() ? "" : ": " + m_impl->lastError));
    return !m_bFailed;
}

bool XmlWriter::StartDocument()
{
    if (m_bFailed)
        return false;
    // libxml2 is told the document is UTF-8, so that it writes every
    // character as it is (told nothing, it writes non-ASCII characters of
    // attribute values as references); its declaration line is replaced by
    // one that names the encoding as given ("gb2312").
    XmlErrorScope scope(m_impl.get(), XmlWriterRecordError);
    m_impl->declaration = "<?xml version=\"1.0\"";
    if (!m_impl->encoding.empty())
        m_impl->declaration += " encoding=\"" + m_impl->encoding + "\"";
    m_impl->declaration += "?>\n";
    m_impl->swallowDeclaration = true;
    return Check(xmlTextWriterStartDocument(m_impl->writer, nullptr, "UTF-8", nullptr), "startDocument");
}

bool XmlWriter::EndDocument()
{
    if (m_bFailed)
        return false;
    XmlErrorScope scope(m_impl.get(), XmlWriterRecordError);
    if (!Check(xmlTextWriterEndDocument(m_impl->writer), "endDocument"))
        return false;
    if (!Check(xmlTextWriterFlush(m_impl->writer), "flush"))
        return false;
    if (!m_impl->carry.empty()) {
        // Only an incomplete sequence can be left: the texts were checked.
        const std::string rest = m_impl->gb2312 ? "&#xFFFD;" : Text::Utf8ToGbk(m_impl->carry);
        m_impl->carry.clear();
        if (!m_impl->output.Write(rest.data(), rest.size()))
            m_impl->outputFailed = true;
    }
    return Check(0, "flush");
}

bool XmlWriter::StartElement(std::string_view name)
{
    if (m_bFailed)
        return false;
    const std::string n(name);
    if (n.empty() || !IsXmlText(n) || !m_impl->NameFits(n)) {
        Fail("元素名不能保存: " + n);
        return false;
    }
    XmlErrorScope scope(m_impl.get(), XmlWriterRecordError);
    return Check(xmlTextWriterStartElement(m_impl->writer, XmlChars(n)), "startElement");
}

bool XmlWriter::Attribute(std::string_view name, std::string_view value)
{
    if (m_bFailed)
        return false;
    const std::string n(name);
    const std::string v(value);
    if (n.empty() || !IsXmlText(n) || !m_impl->NameFits(n) || !IsXmlText(v)) {
        Fail("属性" + n + "含有不能保存的字符");
        return false;
    }
    XmlErrorScope scope(m_impl.get(), XmlWriterRecordError);
    return Check(xmlTextWriterWriteAttribute(m_impl->writer, XmlChars(n), XmlChars(v)), "attribute");
}

bool XmlWriter::EndElement()
{
    if (m_bFailed)
        return false;
    XmlErrorScope scope(m_impl.get(), XmlWriterRecordError);
    return Check(xmlTextWriterEndElement(m_impl->writer), "endElement");
}

bool XmlWriter::Characters(std::string_view text)
{
    if (m_bFailed)
        return false;
    if (!IsXmlText(text)) {
        Fail("文本含有不能保存的字符");
        return false;
    }
    const std::string t(text);
    XmlErrorScope scope(m_impl.get(), XmlWriterRecordError);
    return Check(xmlTextWriterWriteString(m_impl->writer, XmlChars(t)), "characters");
}

}  // namespace Xml
