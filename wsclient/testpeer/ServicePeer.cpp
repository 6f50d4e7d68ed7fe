/*
 * Plays a scripted web service on a background thread, so tests can inspect what a client sent and
 * choose what it gets back. The constructor issues a certificate and starts Serve, which handles
 * connections one after another until the destructor stops it. The test's thread and Serve share
 * the reply function and the recorded requests under m_lock, while the counters, the delay and the
 * stop flag are atomic.
 */
#include "wsclient/testpeer/ServicePeer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace NuvessaTest {

std::string HttpReply(const std::string& envelope, int status, const char* type)
{
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope;
}

std::string Envelope(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<soapenv:Body>" +
           inner + "</soapenv:Body></soapenv:Envelope>";
}

// A null `content` leaves the element out, while "" writes an empty one. The text is inserted
// unescaped, so markup characters must already be escaped by the caller.
std::string ResultReply(const char* operation, int errCode, const char* content)
{
    std::string inner = std::string("<ns1:") + operation + "Response xmlns:ns1=\"" NUVESSA_NS3 "\">" + "<" +
                        operation + "Return>";
    if (content)
        inner += std::string("<content>") + content + "</content>";
    inner += "<errCode>" + std::to_string(errCode) + "</errCode></" + operation + "Return></ns1:" + operation +
             "Response>";
    return HttpReply(Envelope(inner));
}

ReplayPeer::ReplayPeer(bool tls, std::vector<std::string> names, bool expired, bool otherAuthority)
    : m_pki(m_dir.path), m_stranger(m_dir.path, "Stranger CA"),
      m_certificate((otherAuthority ? m_stranger : m_pki).Issue("peer", names, expired)), m_tls(tls)
{
    // The default reply is set before the thread starts, so no lock is needed here and Serve never
    // finds an empty function.
    m_reply = [](const CapturedRequest&) { return ResultReply("publishTask", 0, ""); };
    m_thread = std::thread([this] { Serve(); });
}

ReplayPeer::~ReplayPeer()
{
    // The flag goes up before the listener closes, so that a failed Accept ends the loop instead
    // of retrying. The join keeps the other members alive until Serve has returned.
    m_stop = true;
    m_listener.Close();
    m_thread.join();
}

void ReplayPeer::Reply(std::string reply)
{
    Reply([reply](const CapturedRequest&) { return reply; });
}

void ReplayPeer::Reply(std::function<std::string(const CapturedRequest&)> make)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_reply = std::move(make);
}

std::string ReplayPeer::Url(const std::string& path) const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_listener.Port()) + path;
}

std::vector<CapturedRequest> ReplayPeer::Requests()
{
    // Returns a copy, as Serve may append to the list while the test looks at it.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

void ReplayPeer::Serve()
{
    while (!m_stop) {
        const int fd = m_listener.Accept(200);
        if (fd < 0)
            continue;
        // Counted before the handshake, so a client that refuses the certificate shows up as a
        // connection without a handshake.
        ++m_connections;
        ZkTest::TestConnection connection(fd);
        if (m_tls) {
            if (!connection.StartTls(m_certificate.certificate, m_certificate.key))
                continue;
            ++m_handshakes;
        }
        CapturedRequest request;
        // Ends at the blank line, which is kept in the head, or at an empty string when nothing
        // more is read.
        for (std::string line = connection.ReadLine(); !line.empty(); line = connection.ReadLine()) {
            request.head += line;
            if (line == "\r\n")
                break;
        }
        if (request.head.empty())
            continue;
        std::size_t length = 0;
        // The leading CR LF ties the match to the start of a header line. Without such a header
        // the length stays 0 and the body is read as empty.
        const char* header = "\r\nContent-Length: ";
        const std::size_t at = request.head.find(header);
        if (at != std::string::npos)
            length = std::strtoul(request.head.c_str() + at + std::strlen(header), nullptr, 10);
        request.body = connection.Read(length);
        std::function<std::string(const CapturedRequest&)> make;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_requests.push_back(request);
            // Copied under the lock but called outside it, so a reply function may itself call
            // Requests() or Reply() without deadlock.
            make = m_reply;
        }
        const std::string reply = make(request);
        // Waits in steps of 20 ms so the destructor need not sit out a long delay; a delay of 50
        // takes three steps, 60 ms. The request is already recorded by now, so a test can see it
        // while its reply is held back.
        for (int waited = 0; waited < m_delayMs && !m_stop; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        connection.Write(reply);
        connection.Shutdown();
    }
}

}  // namespace NuvessaTest
