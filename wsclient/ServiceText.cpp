// The serializer of xsd__string, the values that carry whole files
// (megabytes of Base64 text) both ways. It writes and reads what the
// runtime's string serializer does, without its character by character
// pace: text that needs no escaping goes out in one piece, and plain runs
// are copied from the receive buffer in bulk; everything else goes through
// the runtime.
#include <cstdint>
#include <cstring>
#include <string>

#include "soapH.h"
#include "wsclient/ServiceText.h"

namespace NuvessaText {

namespace {
thread_local TextKeeper* t_keeper = nullptr;
}

TextKeeper::TextKeeper() : m_outer(t_keeper)
{
    t_keeper = this;
}

TextKeeper::~TextKeeper()
{
    t_keeper = m_outer;
}

bool TextKeeper::Take(const char* value, std::string& out)
{
    for (std::string& text : texts)
        if (!text.empty() && value == text.data()) {
            out = std::move(text);
            return true;
        }
    return false;
}

TextKeeper* CurrentKeeper()
{
    return t_keeper;
}

}  // namespace NuvessaText

namespace {

// What soap_get gives for markup (the runtime's own values, not in its
// public header): a start tag, an end tag, and '>', '"', '\'' as written.
constexpr soap_wchar kSoapLt = -2;
constexpr soap_wchar kSoapTt = -3;
constexpr soap_wchar kSoapGt = -4;
constexpr soap_wchar kSoapQt = -5;
constexpr soap_wchar kSoapAp = -6;

// A character decoded by the runtime, as its string reader stores it:
// character references as UTF-8, everything else as the byte it is.
void AppendDecoded(std::string& text, soap_wchar c)
{
    if ((c & static_cast<soap_wchar>(0x80000000)) && c >= -0x7FFFFF80 && c < kSoapAp) {
        const auto code = static_cast<std::uint32_t>(c & 0x7FFFFFFF);
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | ((code >> 18) & 0x07));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    } else {
        text += static_cast<char>(c & 0xFF);
    }
}

// The text of the element just begun, up to its end tag (left unread).
// Downloads carry megabytes here, so plain runs are copied from the receive
// buffer in bulk; whatever the runtime decodes (references, CDATA,
// comments, nested tags) goes through soap_get one character at a time.
int ReadText(struct soap* soap, std::string& text)
{
    int depth = 0;
    for (;;) {
        if (!soap->ahead && !soap->cdata) {
            // A "<" as the last byte of the input: the runtime looked past it,
            // met the end and stepped back from an empty buffer, so bufidx
            // has wrapped below zero. The input ended inside the text.
            if (soap->bufidx > soap->buflen)
                return soap->error ? soap->error : (soap->error = SOAP_EOF);
            const char* begin = soap->buf + soap->bufidx;
            const char* end = soap->buf + soap->buflen;
            const char* p = end;
            for (const char stop : {'<', '&', '\0'})
                if (const void* at = std::memchr(begin, stop, static_cast<std::size_t>(p - begin)))
                    p = static_cast<const char*>(at);
            text.append(begin, p);
            soap->bufidx += static_cast<std::size_t>(p - begin);
            if (p == end) {
                if (soap_recv(soap))
                    return soap->error ? soap->error : (soap->error = SOAP_EOF);
                continue;
            }
        }
        const soap_wchar c = soap_get(soap);
        switch (c) {
        case kSoapTt:
            if (depth == 0) {
                soap_unget(soap, c);
                return SOAP_OK;
            }
            --depth;
            text += "</";
            break;
        case kSoapLt:
            ++depth;
            text += '<';
            break;
        case kSoapGt:
            text += '>';
            break;
        case kSoapQt:
            text += '"';
            break;
        case kSoapAp:
            text += '\'';
            break;
        default:
            if (static_cast<int>(c) == EOF)
                return soap->error ? soap->error : (soap->error = SOAP_EOF);
            AppendDecoded(text, c);
        }
    }
}

bool IsPlainByte(unsigned char c)
{
    return c - 0x21u < 0x7fu - 0x21u && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

// Sixteen bytes compared at once (the compiler's vector extension, SSE2 on
// x86-64): a byte-by-byte test costs more than the rest of an upload's
// serialising.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// Whether none of the 64 bytes at `p` needs escaping.
bool IsPlainBlock(const unsigned char* p)
{
    Bytes16 escaped{};
    for (std::size_t k = 0; k < 64; k += sizeof(Bytes16)) {
        Bytes16 v;
        std::memcpy(&v, p + k, sizeof v);
        escaped |= reinterpret_cast<Bytes16>(static_cast<Bytes16>(v - 0x21) >= 0x7f - 0x21) |
                   reinterpret_cast<Bytes16>(v == '&') | reinterpret_cast<Bytes16>(v == '<') |
                   reinterpret_cast<Bytes16>(v == '>') | reinterpret_cast<Bytes16>(v == '"') |
                   reinterpret_cast<Bytes16>(v == '\'');
    }
    std::uint64_t half[2];
    std::memcpy(half, &escaped, sizeof half);
    return (half[0] | half[1]) == 0;
}

// Whether the text is written as it stands: printable ASCII without the
// characters XML escapes, and not empty.
bool ServiceTextIsPlain(const char* text, std::size_t& length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const std::size_t n = std::strlen(text);
    length = n;
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64)
        if (!IsPlainBlock(p + i))
            return false;
    for (; i < n; ++i)
        if (!IsPlainByte(p[i]))
            return false;
    return n > 0;
}

}  // namespace

void soap_default_xsd__string(struct soap* soap, char** a)
{
    (void)soap;
    *a = nullptr;
}

void soap_serialize_xsd__string(struct soap* soap, char* const* a)
{
    (void)soap_reference(soap, *a, SOAP_TYPE_xsd__string);
}

int soap_out_xsd__string(struct soap* soap, const char* tag, int id, char* const* a, const char* type)
{
    std::size_t length = 0;
    if (!*a || !ServiceTextIsPlain(*a, length))
        return soap_outstring(soap, tag, id, a, type, SOAP_TYPE_xsd__string);
    id = soap_element_id(soap, tag, id, *a, nullptr, 0, type, SOAP_TYPE_xsd__string, nullptr);
    if (id < 0)
        return soap->error;
    if (soap_element_begin_out(soap, tag, id, type) || soap_send_raw(soap, *a, length) ||
        soap_element_end_out(soap, tag))
        return soap->error;
    return SOAP_OK;
}

char** soap_in_xsd__string(struct soap* soap, const char* tag, char** a, const char* type)
{
    if (soap_element_begin_in(soap, tag, 1, nullptr))
        return nullptr;
    // A reference, an id, nil, another type or no text: the runtime's way.
    if (!soap->body || soap->null || *soap->href || *soap->id ||
        (*soap->type && soap_match_tag(soap, soap->type, "xsd:string"))) {
        soap_revert(soap);
        return soap_instring(soap, tag, a, type, SOAP_TYPE_xsd__string, 1, 0, -1, nullptr);
    }
    NuvessaText::TextKeeper* keeper = NuvessaText::CurrentKeeper();
    std::string local;
    std::string& text = keeper ? keeper->texts.emplace_back() : local;
    if (soap->length > 0 && soap->length <= soap->recv_maxlength)
        text.reserve(static_cast<std::size_t>(soap->length));
    if (ReadText(soap, text) || soap_element_end_in(soap, tag))
        return nullptr;
    if (!a && !(a = static_cast<char**>(soap_malloc(soap, sizeof(char*)))))
        return nullptr;
    // The runtime's strings end at a NUL; so does this one.
    text.resize(std::strlen(text.c_str()));
    if (keeper && !text.empty()) {
        *a = text.data();
        return a;
    }
    if (!(*a = static_cast<char*>(soap_malloc(soap, text.size() + 1))))
        return nullptr;
    std::memcpy(*a, text.c_str(), text.size() + 1);
    return a;
}
