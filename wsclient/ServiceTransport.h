#pragma once

// The parts of a call that the generated stubs leave to us: the transport
// set-up per call (TLS trust, proxy, a sane endpoint) and the strict reading
// of a reply (the response element by name in ns3, its result under any
// name, inline or as a multi-reference element, or a fault).

#include <string>

struct soap;
class ns1__ServiceResult;

namespace NuvessaTransport {

// 0 when the call may go out; else the error code, set in the context.
int Prepare(struct soap* soap, const std::string& endpoint, const std::string& caFile);

// Reads the reply to a request sent; 0 with `result` set, else the error.
// `faultReceived` tells whether the reply was a SOAP fault.
int ReceiveResult(struct soap* soap, const char* responseTag, ns1__ServiceResult*& result, bool& faultReceived);

// The code and text of the fault the context holds (either may be null).
void FaultOf(struct soap* soap, const char*& code, const char*& text);

// The host of a URL ("https://host:port/path"), lower-cased; empty when the
// URL has none.
std::string HostOf(const std::string& url);
// Whether a proxy is skipped for the host: loopback, or listed in no_proxy.
bool BypassesProxy(const std::string& host, const char* noProxy);

}  // namespace NuvessaTransport
