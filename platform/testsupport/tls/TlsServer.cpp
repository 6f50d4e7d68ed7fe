/*
 * Runs the server end of loopback connections with blocking sockets and OpenSSL. LoopbackListener
 * yields accepted sockets, and a TestConnection owns the one it is given and closes it. Reading
 * goes through one buffer, m_pending, which Fill extends, so ReadLine and Read can be mixed
 * without losing bytes. A non-null m_ssl switches reading, writing and shutdown from the plain
 * socket to TLS, which lets a protocol begin in plain text and call StartTls later.
 */
#include "platform/testsupport/tls/TlsServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace ZkTest {

LoopbackListener::LoopbackListener()
{
    // A client that gives up while a TLS reply is written must not end the
    // test program.
    std::signal(SIGPIPE, SIG_IGN);
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        throw std::runtime_error("LoopbackListener: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the system choose a free one; getsockname, called after bind, tells which.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_fd, 8) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_fd);
        throw std::runtime_error("LoopbackListener: cannot listen");
    }
    m_port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    Close();
}

int LoopbackListener::Accept(int timeoutMs)
{
    if (m_fd < 0)
        return -1;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN))
        return -1;
    return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

void LoopbackListener::Close()
{
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        // The -1 makes a second Close, such as the destructor's, do nothing instead of closing a
        // number the system may have given to another file.
        m_fd = -1;
    }
}

TestConnection::TestConnection(int fd) : m_fd(fd) {}

TestConnection::~TestConnection()
{
    // SSL_set_fd leaves the socket in the caller's hands, so freeing the session does not close it
    // and the descriptor is closed separately below.
    if (m_ssl)
        SSL_free(static_cast<SSL*>(m_ssl));
    if (m_ctx)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TestConnection::StartTls(const std::filesystem::path& certificate, const std::filesystem::path& key)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // Stored before the checks, so the destructor frees it when loading throws.
    m_ctx = ctx;
    if (!ctx || SSL_CTX_use_certificate_file(ctx, certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("TestConnection: cannot load " + certificate.string());
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, m_fd);
    m_ssl = ssl;
    // Plain bytes read ahead must not mix with decrypted text. The client has to wait for the
    // go-ahead before its handshake, as handshake bytes already buffered here would be lost.
    m_pending.clear();
    if (SSL_accept(ssl) != 1) {
        // OpenSSL's error queue belongs to the thread, and stale entries could distort the result
        // of a later call.
        ERR_clear_error();
        SSL_free(ssl);
        m_ssl = nullptr;
        return false;
    }
    return true;
}

int TestConnection::Fill()
{
    char buffer[16384];
    int got = 0;
    if (m_ssl) {
        got = SSL_read(static_cast<SSL*>(m_ssl), buffer, sizeof buffer);
    } else {
        do
            got = static_cast<int>(::recv(m_fd, buffer, sizeof buffer, 0));
        while (got < 0 && errno == EINTR);
    }
    if (got > 0)
        m_pending.append(buffer, static_cast<std::size_t>(got));
    return got;
}

std::string TestConnection::ReadLine()
{
    std::size_t end;
    while ((end = m_pending.find('\n')) == std::string::npos)
        if (Fill() <= 0) {
            // The stream ended without a line feed: the unfinished text is returned once, and the
            // next call finds the buffer empty.
            std::string rest;
            rest.swap(m_pending);
            return rest;
        }
    std::string line = m_pending.substr(0, end + 1);
    m_pending.erase(0, end + 1);
    return line;
}

std::string TestConnection::Read(std::size_t n)
{
    while (m_pending.size() < n)
        if (Fill() <= 0)
            break;
    // substr stops at the end of the buffer, so a stream that ended early gives fewer bytes;
    // anything beyond n stays for the next read.
    std::string bytes = m_pending.substr(0, n);
    m_pending.erase(0, bytes.size());
    return bytes;
}

bool TestConnection::Write(const std::string& bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        int put = 0;
        if (m_ssl)
            put = SSL_write(static_cast<SSL*>(m_ssl), bytes.data() + at, static_cast<int>(bytes.size() - at));
        else
            put = static_cast<int>(::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL));
        if (put <= 0)
            return false;
        // A send may take only part of the bytes, so the loop goes on from where it stopped.
        at += static_cast<std::size_t>(put);
    }
    return true;
}

void TestConnection::Shutdown()
{
    // The TLS closing alert has to go out before the socket is shut. The descriptor itself stays
    // open until the destructor.
    if (m_ssl)
        SSL_shutdown(static_cast<SSL*>(m_ssl));
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

}  // namespace ZkTest
