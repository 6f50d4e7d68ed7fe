// The serializer of xsd__string, the parameters that carry whole files
// (megabytes of Base64 text). It writes what the runtime's string
// serializer writes; text that needs no escaping goes out in one piece,
// anything else through the runtime's character by character escaping.
// Reading is the runtime's own.
#include "soapH.h"

namespace {

// Whether the text is written as it stands: printable ASCII without the
// characters XML escapes, and not empty.
bool ServiceTextIsPlain(const char* text, std::size_t& length)
{
    static const auto plain = [] {
        struct Table {
            bool is[256] = {};
        } table;
        for (int c = 0x21; c < 0x7f; ++c)
            table.is[c] = true;
        for (unsigned char c : {'&', '<', '>', '"', '\''})
            table.is[c] = false;
        return table;
    }();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    bool all = true;
    std::size_t n = 0;
    for (; p[n]; ++n)
        all &= plain.is[p[n]];
    length = n;
    return all && n > 0;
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
    return soap_instring(soap, tag, a, type, SOAP_TYPE_xsd__string, 1, 0, -1, nullptr);
}
