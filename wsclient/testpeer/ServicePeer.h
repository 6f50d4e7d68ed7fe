#pragma once

// A replaying HTTPS peer on 127.0.0.1 for the client's tests: it takes one
// request per connection, keeps its head and body, and answers with the
// reply the test gave (status line, headers and body as they stand).

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/tls/TestPki.h"
#include "platform/testsupport/tls/TlsServer.h"

namespace NuvessaTest {

struct CapturedRequest {
    std::string head;  // request line and headers, CR LF kept
    std::string body;
};

// A reply of HTTP status 200 holding the envelope.
std::string HttpReply(const std::string& envelope, int status = 200, const char* type = "text/xml; charset=utf-8");

// The envelope of a reply whose Body holds `inner`.
std::string Envelope(const std::string& inner);

// The response element of `operation` with an inline result.
std::string ResultReply(const char* operation, int errCode, const char* content);

class ReplayPeer {
public:
    // tls false: plain HTTP. The certificate is issued for `names`.
    explicit ReplayPeer(bool tls = true, std::vector<std::string> names = {"127.0.0.1"}, bool expired = false,
                        bool otherAuthority = false);
    ~ReplayPeer();

    // The reply to every request; a function may make it from the request.
    void Reply(std::string reply);
    void Reply(std::function<std::string(const CapturedRequest&)> make);
    // Holds each reply back this long (for the stop tests).
    void Delay(int milliseconds) { m_delayMs = milliseconds; }

    std::string Url(const std::string& path = "/rs/services/FrontService") const;
    const std::filesystem::path& CaFile() const { return m_pki.CaCertificate(); }

    int Connections() const { return m_connections; }
    int Handshakes() const { return m_handshakes; }
    std::vector<CapturedRequest> Requests();

private:
    void Serve();

    ZkTest::TempDir m_dir;
    ZkTest::TestPki m_pki;
    ZkTest::TestPki m_stranger;
    ZkTest::IssuedCertificate m_certificate;
    bool m_tls;
    ZkTest::LoopbackListener m_listener;
    std::mutex m_lock;
    std::function<std::string(const CapturedRequest&)> m_reply;
    std::vector<CapturedRequest> m_requests;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_handshakes{0};
    std::atomic<int> m_delayMs{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace NuvessaTest
