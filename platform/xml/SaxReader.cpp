/*
 * Drives libxml2's push parser and turns its SAX2 callbacks into calls on a sink. Feed cuts the
 * bytes into pieces, and the parser runs the callbacks, which find the sink through the Impl
 * passed as user data. The first error is recorded in Impl; after it the element and text
 * callbacks return early, and Feed and Finish give false. A document is any number of Feed calls
 * followed by Finish, the sequence that the two static parse functions wrap.
 */
#include "platform/xml/SaxReader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/text/Format.h"
#include "platform/xml/XmlErrorScope.h"

namespace Xml {

namespace {
constexpr std::size_t kFeedPiece = 64 * 1024;
}

SaxSink::~SaxSink() = default;

void RegisterEncodingAliases()
{
    // The alias table belongs to the whole process, so readers made on several threads must not
    // fill it at once. In the calls below the first argument is the real encoding and the second
    // the name that documents use.
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlAddEncodingAlias("GB18030", "GB2312");
        xmlAddEncodingAlias("GB18030", "GBK");
    });
}

// The state behind one parse, handed to each callback as its user pointer. The buffers qname and
// attributes are reused from element to element, so the views a sink receives hold only during its
// callback.
struct SaxReader::Impl {
    SaxSink& sink;
    xmlParserCtxtPtr ctxt = nullptr;
    bool failed = false;
    bool finished = false;
    int depth = 0;
    int maxDepth = kDefaultMaxDepth;
    std::string error;
    std::string qname;
    std::vector<SaxAttribute> attributes;

    explicit Impl(SaxSink& s) : sink(s) {}

    void Fail(std::string message)
    {
        // The first message is kept: stopping the parser or a follow-up error can report again,
        // and that must not hide the cause.
        if (!failed) {
            failed = true;
            error = std::move(message);
        }
    }

    std::string_view QualifiedName(const xmlChar* localName, const xmlChar* prefix)
    {
        // Without a prefix the view points at libxml2's own string; with one it points into qname,
        // which the next prefixed name overwrites.
        if (!prefix)
            return reinterpret_cast<const char*>(localName);
        qname.assign(reinterpret_cast<const char*>(prefix));
        qname += ':';
        qname += reinterpret_cast<const char*>(localName);
        return qname;
    }
};

namespace {

// Attribute values keep "&#38;" for an ampersand while entities are not
// substituted; this is the one reference left to decode.
void SaxReaderDecodeValue(const char* begin, const char* end, std::string& out)
{
    out.clear();
    static constexpr std::string_view kAmp = "&#38;";
    const char* p = begin;
    while (p < end) {
        const char* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)));
        if (!amp) {
            out.append(p, end);
            break;
        }
        out.append(p, amp);
        // The output is not scanned again, so "&#38;#38;" becomes "&#38;" and not a bare
        // ampersand. An ampersand that starts anything else is copied as it is.
        if (static_cast<std::size_t>(end - amp) >= kAmp.size() && std::string_view(amp, kAmp.size()) == kAmp) {
            out += '&';
            p = amp + kAmp.size();
        } else {
            out += '&';
            p = amp + 1;
        }
    }
}

void SaxReaderStartElement(void* data, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int,
                           const xmlChar**, int count, int, const xmlChar** attrs)
{
    auto* impl = static_cast<SaxReader::Impl*>(data);
    if (impl->failed)
        return;
    // libxml2's push parser keeps no depth limit of its own without a tree.
    if (++impl->depth > impl->maxDepth) {
        // The root is depth 1, so with a limit of 256 the 257th nested start tag fails. The
        // message is recorded before the parser is stopped, so that this one is kept.
        impl->Fail(Format("第%d行第%d列: 元素嵌套超过%d层", xmlSAX2GetLineNumber(impl->ctxt),
                          xmlSAX2GetColumnNumber(impl->ctxt), impl->maxDepth));
        xmlStopParser(impl->ctxt);
        return;
    }
    // The vector only grows, which lets the value strings keep their storage. The span given to
    // the sink is cut to count, so entries left from an earlier element stay hidden.
    if (impl->attributes.size() < static_cast<std::size_t>(count))
        impl->attributes.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // libxml2 passes five pointers an attribute: local name, prefix, namespace URI, value
        // start and value end. The second attribute thus starts at attrs[5] and its value runs
        // from attrs[8] to attrs[9], with no terminating NUL.
        const xmlChar** a = attrs + 5 * i;
        SaxAttribute& out = impl->attributes[static_cast<std::size_t>(i)];
        out.localName = reinterpret_cast<const char*>(a[0]);
        out.prefix = a[1] ? std::string_view(reinterpret_cast<const char*>(a[1])) : std::string_view();
        SaxReaderDecodeValue(reinterpret_cast<const char*>(a[3]), reinterpret_cast<const char*>(a[4]), out.value);
    }
    impl->sink.StartElement(impl->QualifiedName(localName, prefix),
                            std::span<const SaxAttribute>(impl->attributes.data(), static_cast<std::size_t>(count)));
}

void SaxReaderEndElement(void* data, const xmlChar* localName, const xmlChar* prefix, const xmlChar*)
{
    auto* impl = static_cast<SaxReader::Impl*>(data);
    if (impl->failed)
        return;
    --impl->depth;
    impl->sink.EndElement(impl->QualifiedName(localName, prefix));
}

void SaxReaderCharacters(void* data, const xmlChar* text, int length)
{
    auto* impl = static_cast<SaxReader::Impl*>(data);
    if (!impl->failed && length > 0)
        impl->sink.Characters(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
}

void SaxReaderStructuredError(void* data, xmlErrorPtr err)
{
    auto* impl = static_cast<SaxReader::Impl*>(data);
    // Warnings do not fail the parse, but errors that libxml2 itself could recover from do.
    if (!err || err->level < XML_ERR_ERROR)
        return;
    std::string message = err->message ? err->message : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    impl->Fail(Format("第%d行第%d列: %s", err->line, err->int2, message.c_str()));
}

// Drops the printf-style messages; the structured handler records errors with their position.
void SaxReaderIgnoreMessage(void*, const char*, ...) {}

xmlSAXHandler MakeSaxReaderHandler()
{
    xmlSAXHandler handler{};
    // Without this mark libxml2 would ignore the namespace-aware element callbacks and serror.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = SaxReaderStartElement;
    handler.endElementNs = SaxReaderEndElement;
    handler.characters = SaxReaderCharacters;
    handler.cdataBlock = SaxReaderCharacters;
    handler.serror = SaxReaderStructuredError;
    handler.warning = SaxReaderIgnoreMessage;
    handler.error = SaxReaderIgnoreMessage;
    handler.fatalError = SaxReaderIgnoreMessage;
    return handler;
}

}  // namespace

SaxReader::SaxReader(SaxSink& sink) : m_impl(std::make_unique<Impl>(sink))
{
    RegisterEncodingAliases();
    static xmlSAXHandler handler = MakeSaxReaderHandler();
    XmlErrorScope scope(m_impl.get(), SaxReaderStructuredError);
    m_impl->ctxt = xmlCreatePushParserCtxt(&handler, m_impl.get(), nullptr, 0, nullptr);
    // Recording the failure here makes Feed and Finish return before they touch the null context.
    if (!m_impl->ctxt) {
        m_impl->Fail("第0行第0列: 无法创建XML解析器");
        return;
    }
    // No network, no DTD, no entity substitution, no size limits lifted.
    xmlCtxtUseOptions(m_impl->ctxt, XML_PARSE_NONET);
}

SaxReader::~SaxReader()
{
    XmlErrorScope scope(m_impl.get(), SaxReaderStructuredError);
    if (m_impl->ctxt) {
        // A DOCTYPE with entity declarations makes libxml2 keep them in a
        // document of its own, which the context does not free.
        if (m_impl->ctxt->myDoc)
            xmlFreeDoc(m_impl->ctxt->myDoc);
        xmlFreeParserCtxt(m_impl->ctxt);
    }
}

bool SaxReader::Feed(const char* data, std::size_t size)
{
    // After a failure each call gives false. After Finish an empty piece is still accepted, but
    // further bytes are refused.
    if (m_impl->failed || m_impl->finished)
        return !m_impl->failed && size == 0;
    XmlErrorScope scope(m_impl.get(), SaxReaderStructuredError);
    // libxml2 refuses a push chunk that leaves more than its lookup limit
    // (10 MB) unparsed ("Huge input lookup"), whatever the document holds;
    // handed over in small pieces, a large document of small elements
    // passes, while its limits on one name, value or text stay in force.
    while (size > 0 && !m_impl->failed) {
        // 150,000 bytes go over as 65,536, 65,536 and 18,928.
        const int n = size > kFeedPiece ? static_cast<int>(kFeedPiece) : static_cast<int>(size);
        const int rc = xmlParseChunk(m_impl->ctxt, data, n, 0);
        // Usually the error handler has already recorded a message; this general one covers a
        // return code that came without it.
        if (rc != 0 && !m_impl->failed)
            m_impl->Fail(Format("第%d行第%d列: 文档格式错误", xmlSAX2GetLineNumber(m_impl->ctxt),
                                xmlSAX2GetColumnNumber(m_impl->ctxt)));
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return !m_impl->failed;
}

bool SaxReader::Finish()
{
    if (m_impl->failed)
        return false;
    if (!m_impl->finished) {
        // Set before the closing call, so a second Finish only repeats the result and does not end
        // the document twice.
        m_impl->finished = true;
        XmlErrorScope scope(m_impl.get(), SaxReaderStructuredError);
        // The empty chunk with the last argument 1 marks the end of input; elements still open are
        // reported here.
        const int rc = xmlParseChunk(m_impl->ctxt, nullptr, 0, 1);
        if ((rc != 0 || !m_impl->ctxt->wellFormed) && !m_impl->failed)
            m_impl->Fail(Format("第%d行第%d列: 文档格式错误", xmlSAX2GetLineNumber(m_impl->ctxt),
                                xmlSAX2GetColumnNumber(m_impl->ctxt)));
    }
    return !m_impl->failed;
}

void SaxReader::SetMaxDepth(int depth)
{
    m_impl->maxDepth = depth;
}

void SaxReader::Stop(const std::string& message)
{
    // The failure is recorded first, so the callbacks pass nothing more to the sink.
    m_impl->Fail(message);
    if (m_impl->ctxt)
        xmlStopParser(m_impl->ctxt);
}

bool SaxReader::Failed() const { return m_impl->failed; }
const std::string& SaxReader::Error() const { return m_impl->error; }

bool SaxReader::ParseBytes(std::string_view bytes, SaxSink& sink, std::string* error)
{
    SaxReader reader(sink);
    const bool ok = reader.Feed(bytes.data(), bytes.size()) && reader.Finish();
    if (!ok && error)
        *error = reader.Error();
    return ok;
}

bool SaxReader::ParseFile(const std::string& path, SaxSink& sink, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "无法打开文件 " + path;
        return false;
    }
    SaxReader reader(sink);
    char buffer[64 * 1024];
    bool ok = true;
    while (ok && in) {
        in.read(buffer, sizeof buffer);
        // The last read usually sets the end-of-file state but still delivers bytes, so gcount is
        // what counts: a file of 70,000 bytes gives 65,536 and then 4,464.
        ok = reader.Feed(buffer, static_cast<std::size_t>(in.gcount()));
    }
    // The loop also ends on a read error; without this test a file cut short by one would be
    // reported as malformed.
    if (ok && in.bad()) {
        reader.Stop("无法读取文件 " + path);
        ok = false;
    }
    ok = ok && reader.Finish();
    if (!ok && error)
        *error = reader.Error();
    return ok;
}

}  // namespace Xml
