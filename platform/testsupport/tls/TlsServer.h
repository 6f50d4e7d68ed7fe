#pragma once

// The server side of TLS for test peers on 127.0.0.1: a listening socket on a
// free port, and the handshake over an accepted socket (at once, or later
// for STARTTLS). Blocking and one connection at a time: each peer runs its
// own thread.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace ZkTest {

// A socket listening on 127.0.0.1 at a port the system picks.
class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Port() const { return m_port; }
    // The next connection's socket, or -1 when none came within the time.
    int Accept(int timeoutMs = 10000);
    // Ends a pending Accept and refuses later ones.
    void Close();

private:
    int m_fd = -1;
    int m_port = 0;
};

// One connection, plain at first; StartTls turns it into TLS as a server.
class TestConnection {
public:
    explicit TestConnection(int fd);
    ~TestConnection();
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;

    // The server handshake with the certificate and key; false when the
    // client gave up (an unknown authority, a wrong name, an expired
    // certificate).
    bool StartTls(const std::filesystem::path& certificate, const std::filesystem::path& key);
    bool IsTls() const { return m_ssl != nullptr; }

    // Reads up to a line feed (kept); empty at the end of the stream.
    std::string ReadLine();
    // Reads exactly n bytes, fewer at the end of the stream.
    std::string Read(std::size_t n);
    bool Write(const std::string& bytes);
    void Shutdown();

private:
    int Fill();
    int m_fd = -1;
    void* m_ctx = nullptr;  // SSL_CTX
    void* m_ssl = nullptr;  // SSL
    std::string m_pending;
};

}  // namespace ZkTest
