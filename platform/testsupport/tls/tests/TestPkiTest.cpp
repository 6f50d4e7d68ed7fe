/*
 * Checks the test authority and the TLS server against an OpenSSL client over loopback. In each
 * test a thread plays the server while the test's own thread plays the client, then joins it
 * before looking at what the server recorded. The first test runs a table of certificates through
 * a handshake and a one-line echo; the second starts in plain text and upgrades the same socket.
 * The client trusts just the authority's file and checks the name, so the issued certificate
 * decides the outcome.
 */
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/tls/TestPki.h"
#include "platform/testsupport/tls/TlsServer.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// A strict client: the authority's file as the only trust, the host checked.
bool PkiClientHandshake(int port, const std::filesystem::path& ca, const char* host, std::string* echoed = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(ctx, ca.c_str(), nullptr);
    // A client does not insist on verification by default; with this flag a bad chain, date or
    // name makes SSL_connect fail.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(ctx);
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    unsigned char ip[4];
    // OpenSSL matches addresses and host names against different kinds of subject name, so an IPv4
    // literal must be set as an address to match an "IP:" entry.
    if (inet_pton(AF_INET, host, ip) == 1)
        X509_VERIFY_PARAM_set1_ip_asc(param, host);
    else
        X509_VERIFY_PARAM_set1_host(param, host, 0);
    SSL_set_fd(ssl, fd);
    bool ok = SSL_connect(ssl) == 1;
    if (ok && echoed) {
        // The server reads by line, so the message needs its line feed to be answered.
        SSL_write(ssl, "ping\n", 5);
        char buffer[16] = {};
        const int got = SSL_read(ssl, buffer, sizeof buffer - 1);
        // A failed read leaves an empty string, which the caller's comparison then reports.
        echoed->assign(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    // A refused handshake leaves entries in this thread's error queue, which would carry over into
    // the next case.
    ERR_clear_error();
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ::close(fd);
    return ok;
}

// With otherAuthority the certificate is signed by an authority the client does not trust;
// accepted is the result expected at both ends.
struct PkiCase {
    const char* name;
    std::vector<std::string> names;
    bool expired;
    bool otherAuthority;
    bool accepted;
};

}  // namespace

TEST(TestPkiTest, AStrictClientAcceptsOnlyAValidCertificateForItsHost)
{
    ZkTest::TempDir dir;
    ZkTest::TestPki pki(dir.path);
    ZkTest::TestPki stranger(dir.path, "Other CA");
    // Each refused case differs from the valid one in a single respect, so a wrong result points
    // at one check.
    const std::vector<PkiCase> cases{
        {"valid", {"127.0.0.1"}, false, false, true},
        {"another name", {"example.invalid"}, false, false, false},
        {"expired", {"127.0.0.1"}, true, false, false},
        {"unknown authority", {"127.0.0.1"}, false, true, false},
    };
    for (const PkiCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkTest::IssuedCertificate issued = (c.otherAuthority ? stranger : pki).Issue(c.name, c.names, c.expired);
        // The socket listens before the client starts, so a connection made before the thread
        // reaches Accept waits in the queue.
        ZkTest::LoopbackListener listener;
        std::atomic<bool> serverOk{false};
        std::thread server([&] {
            ZkTest::TestConnection connection(listener.Accept());
            serverOk = connection.StartTls(issued.certificate, issued.key);
            if (serverOk) {
                const std::string line = connection.ReadLine();
                connection.Write(line);
            }
            connection.Shutdown();
        });
        std::string echoed;
        // The client gets the file of pki in every case, even when stranger signed.
        EXPECT_EQ(PkiClientHandshake(listener.Port(), pki.CaCertificate(), "127.0.0.1", &echoed), c.accepted);
        server.join();
        // The client verifies before it finishes its half of the handshake, so a refusal also
        // fails the server's SSL_accept.
        EXPECT_EQ(serverOk.load(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(echoed, "ping\n");
        }
    }
}

TEST(TestPkiTest, APlainConnectionTurnsIntoTlsLater)
{
    ZkTest::TempDir dir;
    ZkTest::TestPki pki(dir.path);
    const ZkTest::IssuedCertificate issued = pki.Issue("smtp", {"127.0.0.1", "localhost"});
    ZkTest::LoopbackListener listener;
    // A plain string is enough, as it is read only after the join.
    std::string greeting;
    std::thread server([&] {
        ZkTest::TestConnection connection(listener.Accept());
        greeting = connection.ReadLine();
        // Must be sent before StartTls: the client holds its handshake back until this reply
        // arrives, so no TLS bytes end up in the line buffer.
        connection.Write("220 go ahead\r\n");
        if (connection.StartTls(issued.certificate, issued.key))
            connection.Write(connection.ReadLine());
        connection.Shutdown();
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(listener.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(fd, "STARTTLS\r\n", 10, 0), 10);
    // Zero-filled, with the last byte kept out of the read, so the text is terminated for the
    // comparison.
    char reply[64] = {};
    ASSERT_GT(::recv(fd, reply, sizeof reply - 1, 0), 0);
    EXPECT_STREQ(reply, "220 go ahead\r\n");
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(ctx, pki.CaCertificate().c_str(), nullptr);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(ctx);
    X509_VERIFY_PARAM_set1_host(SSL_get0_param(ssl), "localhost", 0);
    SSL_set_fd(ssl, fd);
    ASSERT_EQ(SSL_connect(ssl), 1);
    SSL_write(ssl, "EHLO x\r\n", 8);
    char echoed[64] = {};
    EXPECT_GT(SSL_read(ssl, echoed, sizeof echoed - 1), 0);
    EXPECT_STREQ(echoed, "EHLO x\r\n");
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ::close(fd);
    server.join();
    EXPECT_EQ(greeting, "STARTTLS\r\n");
}
