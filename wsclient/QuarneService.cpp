/*
 * Runs blocking SOAP calls over a gSOAP context that each QuarneService object owns. A public
 * operation hands Call a lambda that sends its request; Call prepares the transport, sends, reads
 * the reply and fills the result. The context's user pointer leads to a ServiceContext, through
 * which the socket hooks find the object, so that abort() on another thread can reach the socket.
 * Calls on one object share its context and must not overlap. The namespace setting and the parent
 * window are shared by the whole process.
 */
#include "wsclient/QuarneService.h"

#include <sys/socket.h>

#include <csignal>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "soapFrontServiceProxy.h"
#include "wsclient/ServiceText.h"
#include "wsclient/ServiceTransport.h"

namespace {

// Replies beyond this size are refused unread: no download of this system
// comes near it, and a runaway peer cannot exhaust memory.
constexpr std::uint64_t kMaxReplyBytes = 160ull * 1024 * 1024;
// Applied separately to connecting, sending and receiving, so it bounds a single wait, not the
// length of a whole call.
constexpr int kTimeoutSeconds = 60;

struct NamespaceSetting {
    std::mutex lock;
    std::string ns1 = NUVESSA_NS1;
    std::string ns3 = NUVESSA_NS3;
};

NamespaceSetting& Namespaces()
{
    static NamespaceSetting setting;
    return setting;
}

std::atomic<void*> g_parentWindow{nullptr};

// The namespace table of one context: the standard prefixes and the
// deployment's ns1 and ns3. The strings live as long as the context.
struct ServiceNamespaces {
    std::string ns1;
    std::string ns3;
    // Holds c_str() pointers into ns1 and ns3, so those must not change once the table is filled,
    // and a copy of this struct would still point into the source's strings.
    std::vector<Namespace> table;

    ServiceNamespaces()
    {
        NamespaceSetting& setting = Namespaces();
        {
            std::lock_guard<std::mutex> hold(setting.lock);
            ns1 = setting.ns1;
            ns3 = setting.ns3;
        }
        // The row of null pointers ends the table for the runtime. The third column holds patterns
        // also accepted in replies, so SOAP 1.2 URIs match too.
        table = {
            {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
            {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
            {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
            {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
            {"ns1", ns1.c_str(), nullptr, nullptr},
            {"ns2", "http://util.java", nullptr, nullptr},
            {"ns3", ns3.c_str(), nullptr, nullptr},
            {nullptr, nullptr, nullptr, nullptr},
        };
    }
};

// What one context carries besides the runtime's state.
struct ServiceContext {
    ServiceNamespaces namespaces;
    FrontServiceProxy* proxy = nullptr;
    QuarneService* owner = nullptr;
    // The runtime's own callbacks, saved because the hooks that replace them still open and close
    // the socket through them.
    SOAP_SOCKET (*defaultOpen)(struct soap*, const char*, const char*, int) = nullptr;
    int (*defaultClose)(struct soap*) = nullptr;
};

// The generated send functions take char*, so the cast drops const for them; null becomes an empty
// string.
char* Arg(const char* value)
{
    return const_cast<char*>(value ? value : "");
}

// The date is allocated in the context's managed memory: soap_destroy releases it, so no caller
// deletes it.
ns2__Date* DateOf(struct soap* soap, const CTime& time)
{
    auto* date = soap_new_ns2__Date(soap);
    date->time = static_cast<LONG64>(time.GetTime());
    return date;
}

}  // namespace

// The hooks that let abort() reach the socket of a running call.
struct QuarneServiceHooks {
    static SOAP_SOCKET Open(struct soap* soap, const char* endpoint, const char* host, int port)
    {
        auto* context = static_cast<ServiceContext*>(soap->user);
        QuarneService* service = context->owner;
        if (service->m_aborted) {
            soap->error = SOAP_TCP_ERROR;
            return SOAP_INVALID_SOCKET;
        }
        SOAP_SOCKET socket = context->defaultOpen(soap, endpoint, host, port);
        // Taken only after connecting, so abort() never waits for a connection attempt. Since
        // abort() sets its flag before taking this lock, either it finds the socket stored here or
        // the test below sees the flag.
        std::lock_guard<std::mutex> hold(service->m_socketLock);
        service->m_socket = soap_valid_socket(socket) ? static_cast<int>(socket) : -1;
        // An abort that came while connecting ends the call now.
        if (service->m_aborted && service->m_socket >= 0)
            ::shutdown(service->m_socket, SHUT_RDWR);
        return socket;
    }

    static int Close(struct soap* soap)
    {
        auto* context = static_cast<ServiceContext*>(soap->user);
        QuarneService* service = context->owner;
        {
            // Cleared before the descriptor is closed: the system may reuse the number at once,
            // and a late abort() would then shut down an unrelated socket.
            std::lock_guard<std::mutex> hold(service->m_socketLock);
            service->m_socket = -1;
        }
        return context->defaultClose(soap);
    }
};

QuarneService::QuarneService(const char* endpoint, const char* username, const char* password)
    : m_endpoint(endpoint ? endpoint : ""), m_username(username ? username : ""), m_password(password ? password : "")
{
    MakeContext();
}

// The abort flag and the fault pointers start fresh, and the namespaces are read from the process
// setting, not taken over from the other object.
QuarneService::QuarneService(const QuarneService& other)
    : m_endpoint(other.m_endpoint), m_username(other.m_username), m_password(other.m_password),
      m_caFile(other.m_caFile)
{
    MakeContext();
}

QuarneService& QuarneService::operator=(const QuarneService& other)
{
    if (this != &other) {
        // The memory behind the fault pointers goes with the old context, so they are reset below.
        // Clearing m_aborted makes an aborted object usable again.
        FreeContext();
        m_endpoint = other.m_endpoint;
        m_username = other.m_username;
        m_password = other.m_password;
        m_caFile = other.m_caFile;
        m_faultCode = nullptr;
        m_faultString = nullptr;
        m_aborted = false;
        MakeContext();
    }
    return *this;
}

QuarneService::~QuarneService()
{
    FreeContext();
}

void QuarneService::MakeContext()
{
    // A peer that closes while TLS writes would kill the process with
    // SIGPIPE; the program has no use for the signal, so it is ignored once
    // unless someone installed a handler.
    static std::once_flag quietPipes;
    std::call_once(quietPipes, [] {
        struct sigaction current {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    });
    // A request is kept in memory and sent with its length, rather than
    // written twice (once to count it): an upload's megabytes pass once.
    m_soap = soap_new1(SOAP_C_UTFSTRING | SOAP_IO_STORE);
    m_soap->socket_flags = MSG_NOSIGNAL;
    // The runtime would pin both socket buffers at 64 KiB, which turns off
    // the kernel's sizing: a 10 MB upload then stalls on a full buffer
    // every few records and the peer is woken as often. The kernel's own
    // sizing is what other clients get.
    m_soap->sndbuf = 0;
    m_soap->rcvbuf = 0;
    auto* context = new ServiceContext;
    context->owner = this;
    context->proxy = new FrontServiceProxy(m_soap);
    // Set after the proxy is made, so that this table stays in force even if the proxy's
    // constructor sets one. The runtime keeps the pointer, hence the table lives in the context.
    soap_set_namespaces(m_soap, context->namespaces.table.data());
    m_soap->user = context;
    m_soap->connect_timeout = kTimeoutSeconds;
    m_soap->send_timeout = kTimeoutSeconds;
    m_soap->recv_timeout = kTimeoutSeconds;
    m_soap->recv_maxlength = kMaxReplyBytes;
    // Saved before the hooks are put in; the other way round, Open and Close would call
    // themselves.
    context->defaultOpen = m_soap->fopen;
    context->defaultClose = m_soap->fclose;
    m_soap->fopen = &QuarneServiceHooks::Open;
    m_soap->fclose = &QuarneServiceHooks::Close;
}

// The order matters: managed objects go before the runtime's state, the proxy before the soap
// struct it was built on, and the ServiceContext last, as the Close hook reads it should the
// runtime close a socket on the way. A second call finds m_soap null and does nothing.
void QuarneService::FreeContext()
{
    if (!m_soap)
        return;
    auto* context = static_cast<ServiceContext*>(m_soap->user);
    soap_destroy(m_soap);
    soap_end(m_soap);
    soap_done(m_soap);
    delete context->proxy;
    soap_free(m_soap);
    delete context;
    m_soap = nullptr;
}

void QuarneService::setParentWnd(void* window)
{
    g_parentWindow = window;
}

void* QuarneService::getParentWnd()
{
    return g_parentWindow;
}

// Each call sets both URIs: setNamespaces("urn:a", nullptr) makes ns1 "urn:a" and puts ns3 back to
// NUVESSA_NS3, even if an earlier call had changed it.
void QuarneService::setNamespaces(const char* ns1, const char* ns3)
{
    NamespaceSetting& setting = Namespaces();
    std::lock_guard<std::mutex> hold(setting.lock);
    setting.ns1 = ns1 && *ns1 ? ns1 : NUVESSA_NS1;
    setting.ns3 = ns3 && *ns3 ? ns3 : NUVESSA_NS3;
}

void QuarneService::setCaFile(const std::string& path)
{
    m_caFile = path;
}

void QuarneService::abort()
{
    // Set before the lock is taken, so that a call still connecting, with m_socket at -1, sees it
    // in the Open hook.
    m_aborted = true;
    std::lock_guard<std::mutex> hold(m_socketLock);
    // Shut down but not closed: the descriptor stays the runtime's to close, through the Close
    // hook.
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

// A later successful call does not clear the code or the text, so they may be older than the last
// call.
const char* QuarneService::getErrorCode()
{
    return m_faultCode;
}

const char* QuarneService::getErrorString()
{
    return m_faultString;
}

int QuarneService::Prepare()
{
    if (m_aborted)
        return m_soap->error = SOAP_TCP_ERROR;
    return NuvessaTransport::Prepare(m_soap, m_endpoint, m_caFile);
}

// The operation name only builds the expected reply element: "publishTask" gives
// "ns3:publishTaskResponse". It must therefore match the send function in the lambda. The result
// is not touched before the reply has been read without error.
template <class Send>
int QuarneService::Call(const char* operation, Send send, Result& result)
{
    if (int error = Prepare())
        return error;
    FrontServiceProxy& proxy = *static_cast<ServiceContext*>(m_soap->user)->proxy;
    // SOAP_EOF stands in when the context holds no error, so a failed send never returns 0, which
    // would mean success.
    if (send(proxy) != SOAP_OK)
        return m_soap->error ? m_soap->error : SOAP_EOF;
    ns1__ServiceResult* reply = nullptr;
    bool faultReceived = false;
    const std::string response = std::string("ns3:") + operation + "Response";
    // A download's megabytes reach the result without a copy.
    NuvessaText::TextKeeper keeper;
    const int error = NuvessaTransport::ReceiveResult(m_soap, response.c_str(), reply, faultReceived);
    if (faultReceived)
        NuvessaTransport::FaultOf(m_soap, m_faultCode, m_faultString);
    if (error != SOAP_OK)
        return error;
    result.errCode = reply->errCode;
    // Missing content gives an empty string; content the keeper can hand over moves without a
    // copy, and the rest is copied.
    if (!reply->content || !keeper.Take(reply->content, result.content))
        result.content = reply->content ? reply->content : "";
    // The text now belongs to the result.
    reply->content = nullptr;
    return SOAP_OK;
}

// The lambda may capture by reference because Call runs it before returning. The empty second
// argument is the SOAP action.
int QuarneService::publishDictionary(const char* content, Result& result)
{
    return Call("publishDictionary", [&](FrontServiceProxy& p) {
        return p.send_publishDictionary(m_endpoint.c_str(), "", Arg(content), Arg(m_username.c_str()),
                                        Arg(m_password.c_str()));
    }, result);
}

int QuarneService::publishTask(const char* definition, Result& result)
{
    return Call("publishTask", [&](FrontServiceProxy& p) {
        return p.send_publishTask(m_endpoint.c_str(), "", Arg(definition), Arg(m_username.c_str()),
                                  Arg(m_password.c_str()));
    }, result);
}

// Both parameters are plain strings, so the compiler would accept them swapped; the task comes
// first.
int QuarneService::publishScriptSuit(const char* taskID, const char* script, Result& result)
{
    return Call("publishScriptSuit", [&](FrontServiceProxy& p) {
        return p.send_publishScriptSuit(m_endpoint.c_str(), "", Arg(taskID), Arg(script), Arg(m_username.c_str()),
                                        Arg(m_password.c_str()));
    }, result);
}

int QuarneService::deleteDictionary(const char* id, Result& result)
{
    return Call("deleteDictionary", [&](FrontServiceProxy& p) {
        return p.send_deleteDictionary(m_endpoint.c_str(), "", Arg(id), Arg(m_username.c_str()),
                                       Arg(m_password.c_str()));
    }, result);
}

int QuarneService::deleteTask(const char* taskID, Result& result)
{
    return Call("deleteTask", [&](FrontServiceProxy& p) {
        return p.send_deleteTask(m_endpoint.c_str(), "", Arg(taskID), Arg(m_username.c_str()), Arg(m_password.c_str()));
    }, result);
}

int QuarneService::deleteScriptSuit(const char* taskID, const char* suitName, Result& result)
{
    return Call("deleteScriptSuit", [&](FrontServiceProxy& p) {
        return p.send_deleteScriptSuit(m_endpoint.c_str(), "", Arg(taskID), Arg(suitName), Arg(m_username.c_str()),
                                       Arg(m_password.c_str()));
    }, result);
}

int QuarneService::downloadDictionary(const char* id, Result& result)
{
    return Call("downloadDictionary", [&](FrontServiceProxy& p) {
        return p.send_downloadDictionary(m_endpoint.c_str(), "", Arg(id), Arg(m_username.c_str()),
                                         Arg(m_password.c_str()));
    }, result);
}

int QuarneService::downloadTask(const char* id, Result& result)
{
    return Call("downloadTask", [&](FrontServiceProxy& p) {
        return p.send_downloadTask(m_endpoint.c_str(), "", Arg(id), Arg(m_username.c_str()), Arg(m_password.c_str()));
    }, result);
}

int QuarneService::downloadScriptSuit(const char* taskID, const char* suitName, Result& result)
{
    return Call("downloadScriptSuit", [&](FrontServiceProxy& p) {
        return p.send_downloadScriptSuit(m_endpoint.c_str(), "", Arg(taskID), Arg(suitName),
                                         Arg(m_username.c_str()), Arg(m_password.c_str()));
    }, result);
}

// The request is stored whole before it is sent (SOAP_IO_STORE), so a large upload needs memory
// for it besides the caller's data.
int QuarneService::uploadData(const char* data, Result& result)
{
    return Call("uploadData", [&](FrontServiceProxy& p) {
        return p.send_uploadData(m_endpoint.c_str(), "", Arg(data), Arg(m_username.c_str()), Arg(m_password.c_str()));
    }, result);
}

// DateOf runs inside the lambda, after Prepare has succeeded, so a call refused there allocates no
// date.
int QuarneService::downloadDataByTree(const char* taskID, const char* unitID, const CTime& date, Result& result)
{
    return Call("downloadDataByTree", [&](FrontServiceProxy& p) {
        return p.send_downloadDataByTree(m_endpoint.c_str(), "", Arg(taskID), Arg(unitID), DateOf(m_soap, date),
                                         Arg(m_username.c_str()), Arg(m_password.c_str()));
    }, result);
}

int QuarneService::downloadData(const char* taskID, const char* unitID, const CTime& date, Result& result)
{
    return Call("downloadData", [&](FrontServiceProxy& p) {
        return p.send_downloadData(m_endpoint.c_str(), "", Arg(taskID), Arg(unitID), DateOf(m_soap, date),
                                   Arg(m_username.c_str()), Arg(m_password.c_str()));
    }, result);
}
