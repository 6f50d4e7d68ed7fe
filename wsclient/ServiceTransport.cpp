/*
 * Readies a gSOAP context for one call and reads the reply that comes back through it. Before
 * sending, Prepare checks the endpoint, sets up TLS where needed and picks a proxy by passing the
 * endpoint's host through HostOf, BypassesProxy and ParseProxy. After sending, ReceiveResult
 * parses the reply and tells a fault from other failures, and FaultOf then picks the fault's code
 * and text out of the same context. Both int functions leave their error in soap->error as well as
 * returning it.
 */
#include "wsclient/ServiceTransport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "soapH.h"

namespace NuvessaTransport {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// "[user[:password]@]host[:port]" after an optional scheme, for a proxy
// setting; false when it names no host.
bool ParseProxy(const std::string& setting, std::string& host, int& port)
{
    std::string rest = setting;
    const std::size_t scheme = rest.find("://");
    if (scheme != std::string::npos)
        rest.erase(0, scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    // The last '@' is the one that counts, so a password containing '@' is dropped whole.
    const std::size_t at = rest.rfind('@');
    if (at != std::string::npos)
        rest.erase(0, at + 1);
    port = 80;
    std::size_t colon = std::string::npos;
    // The brackets keep an IPv6 address's own colons apart from the port's: "[::1]:3128" gives
    // "::1" and 3128.
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos)
            return false;
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':')
            colon = close + 1;
    } else {
        colon = rest.rfind(':');
        host = rest.substr(0, colon);
    }
    if (colon != std::string::npos)
        port = std::atoi(rest.c_str() + colon + 1);
    // atoi gives 0 for a port that is empty or not a number, and the range test then rejects the
    // setting.
    return !host.empty() && port > 0 && port < 65536;
}

}  // namespace

std::string HostOf(const std::string& url)
{
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    // The authority is cut out before '@' is looked for, so an '@' in the path or query is not
    // mistaken for the end of user information.
    std::size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        // For "[::1]:8443" the ']' is at 4, so three characters from 1 are taken: "::1", without
        // brackets, the form BypassesProxy compares with.
        host = authority.substr(1, authority.find(']') - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host;
}

// `host` must be lower-cased and without brackets, as HostOf returns it; only the list's entries
// are normalised here.
bool BypassesProxy(const std::string& host, const char* noProxy)
{
    if (host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0)
        return true;
    if (!noProxy)
        return false;
    std::string list = noProxy;
    std::size_t start = 0;
    // The last entry takes list.size() as its comma, which puts `start` one past the size and ends
    // the loop. For "a,b" `start` goes 0, 2, 4.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        std::string entry = list.substr(start, comma - start);
        start = comma + 1;
        // For an entry of blanks alone the search gives npos and everything is erased; the empty
        // entry is then skipped.
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        std::transform(entry.begin(), entry.end(), entry.begin(), [](unsigned char c) { return std::tolower(c); });
        if (entry.empty())
            continue;
        if (entry == "*")
            return true;
        if (entry[0] == '.')
            entry.erase(0, 1);
        // A suffix counts only at a dot: "example.com" covers "api.example.com" but not
        // "myexample.com". A leading dot was dropped above, so ".example.com" also covers
        // "example.com" itself.
        if (host == entry || (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
                              host[host.size() - entry.size() - 1] == '.'))
            return true;
    }
    return false;
}

int Prepare(struct soap* soap, const std::string& endpoint, const std::string& caFile)
{
    // An endpoint with blanks or control characters would be written into
    // the request line and headers as it stands.
    for (unsigned char c : endpoint)
        if (c <= 0x20 || c == 0x7f)
            return soap->error = SOAP_TCP_ERROR;
    // Without a scheme the runtime would take the first path segment for a
    // host ("services" of an empty server address) and send in clear.
    if (!StartsWithNoCase(endpoint, "http://") && !StartsWithNoCase(endpoint, "https://"))
        return soap->error = SOAP_TCP_ERROR;
    const bool secure = StartsWithNoCase(endpoint, "https:");
    // An existing TLS context is kept, so `caFile` matters only to the call that creates it.
    if (secure && !soap->ctx) {
        if (soap_ssl_client_context(soap, SOAP_SSL_REQUIRE_SERVER_AUTHENTICATION | SOAP_TLSv1_2, nullptr, nullptr,
                                    caFile.empty() ? nullptr : caFile.c_str(), nullptr, nullptr) != SOAP_OK)
            return soap->error;
    }
    // Cleared on every call, since the context may still hold the proxy of an earlier endpoint.
    soap->proxy_host = nullptr;
    soap->proxy_port = 0;
    const char* proxy = std::getenv(secure ? "https_proxy" : "http_proxy");
    if (!proxy || !*proxy)
        proxy = std::getenv(secure ? "HTTPS_PROXY" : "HTTP_PROXY");
    // A no_proxy that is set but empty still wins over NO_PROXY, whereas an empty proxy variable
    // above falls through to its upper-case name.
    const char* noProxy = std::getenv("no_proxy");
    if (!noProxy)
        noProxy = std::getenv("NO_PROXY");
    std::string host;
    int port = 0;
    if (proxy && *proxy && !BypassesProxy(HostOf(endpoint), noProxy) && ParseProxy(proxy, host, port)) {
        // Copied into memory the context manages, because `host` ends with this function while the
        // proxy is needed for the connection.
        soap->proxy_host = soap_strdup(soap, host.c_str());
        soap->proxy_port = port;
    }
    return SOAP_OK;
}

// `result` points to data managed by the context and must not be used after that data is released.
int ReceiveResult(struct soap* soap, const char* responseTag, ns1__ServiceResult*& result, bool& faultReceived)
{
    result = nullptr;
    faultReceived = false;
    if (soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) || soap_body_begin_in(soap))
        return soap_closesock(soap);
    // With 1 this only probes: a Body that starts with something other than a fault gives 0 and
    // reading goes on.
    if (soap_recv_fault(soap, 1)) {
        faultReceived = true;
        return soap->error;
    }
    // The response element must carry the operation's name in ns3; an
    // xsi:type on it must name the response type.
    if (soap_element_begin_in(soap, responseTag, 0, nullptr) == SOAP_OK) {
        // soap_match_tag returns 0 on a match, so a nonzero value means the xsi:type names another
        // type.
        if (*soap->type && soap_match_tag(soap, soap->type, responseTag)) {
            soap->error = SOAP_TYPE;
        } else if (soap->body) {
            // Its one result, under whatever name the service gives it.
            for (;;) {
                // Preset on each round so that, once a result is held and the reader is no longer
                // called, further elements still take the path to soap_ignore_element. The first
                // result is kept and later ones are skipped.
                soap->error = SOAP_TAG_MISMATCH;
                if (!result && soap_in_PointerTons1__ServiceResult(soap, nullptr, &result, nullptr))
                    continue;
                if (soap->error == SOAP_TAG_MISMATCH)
                    soap->error = soap_ignore_element(soap);
                // No further start tag means the end of the response element was reached, the
                // normal way out of the loop.
                if (soap->error == SOAP_NO_TAG)
                    break;
                if (soap->error)
                    break;
            }
            if (soap->error == SOAP_NO_TAG)
                soap_element_end_in(soap, responseTag);
        }
    }
    // Reads the multi-reference elements after the response, where a result given by href has its
    // content.
    if (soap->error == SOAP_OK)
        soap_getindependent(soap);
    if (soap->error) {
        // With 0 the runtime tries to read a fault only if the error fits one, and otherwise hands
        // the error back. `faultReceived` therefore needs both a fault structure and a fault code.
        const int error = soap_recv_fault(soap, 0);
        faultReceived = soap->fault && (error == SOAP_FAULT || error == SOAP_CLI_FAULT || error == SOAP_SVR_FAULT);
        return error;
    }
    if (soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap))
        return soap_closesock(soap);
    soap_closesock(soap);
    // No result, or a nil one: nothing to hand over.
    if (!result)
        return soap->error = SOAP_NO_DATA;
    return SOAP_OK;
}

// SOAP 1.1 fields are tried first, then their SOAP 1.2 counterparts, separately for code and text.
// The pointers belong to the context and last no longer than its fault.
void FaultOf(struct soap* soap, const char*& code, const char*& text)
{
    code = nullptr;
    text = nullptr;
    if (!soap->fault)
        return;
    const SOAP_ENV__Fault* fault = soap->fault;
    code = fault->faultcode;
    text = fault->faultstring;
    if (!code && fault->SOAP_ENV__Code)
        code = fault->SOAP_ENV__Code->SOAP_ENV__Value;
    if (!text && fault->SOAP_ENV__Reason)
        text = fault->SOAP_ENV__Reason->SOAP_ENV__Text;
}

}  // namespace NuvessaTransport
