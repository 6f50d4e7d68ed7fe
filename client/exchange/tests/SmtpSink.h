/*
 * Plays the server side of an SMTP session in a thread of its own, so that a test can send a real
 * mail and then look at what arrived. The constructor starts the thread, and Serve() answers
 * command by command until QUIT or a lost connection. Commands and mail text are shared with the
 * test's thread under m_lock, and the accessors hand out copies.
 */
#pragma once

// An SMTP peer of the mail tests, on 127.0.0.1 in the test process.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/tls/TestPki.h"
#include "platform/testsupport/tls/TlsServer.h"

// An SMTP server on 127.0.0.1 for one session: it offers STARTTLS when told,
// accepts any login and records the client's commands and the DATA.
class SmtpSink {
public:
    explicit SmtpSink(bool startTls, bool refuseRecipient = false)
        : m_pki(m_dir.path), m_certificate(m_pki.Issue("smtp", {"127.0.0.1"})), m_startTls(startTls),
          m_refuseRecipient(refuseRecipient)
    {
        // Started in the body, when every member Serve() uses has been constructed.
        m_thread = std::thread([this] { Serve(); });
    }
    ~SmtpSink()
    {
        // The thread works on this object's members, so it must have ended before they are
        // destroyed; destroying an unjoined std::thread would also end the process.
        m_listener.Close();
        m_thread.join();
    }

    int Port() const { return m_listener.Port(); }
    std::string CaFile() const { return m_pki.CaCertificate().string(); }
    std::vector<std::string> Commands()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_commands;
    }
    // Empty until a DATA command has been finished. Lines keep their CRLF, and a doubled leading
    // dot is not undone.
    std::string Data()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_data;
    }
    // Compares the start of the line, so "AUTH" also finds "AUTH PLAIN" with its arguments.
    bool SawCommand(const std::string& verb)
    {
        for (const std::string& c : Commands())
            if (c.rfind(verb, 0) == 0)
                return true;
        return false;
    }

private:
    void Serve()
    {
        const int fd = m_listener.Accept(15000);
        if (fd < 0)
            return;
        ZkTest::TestConnection c(fd);
        c.Write("220 sink ESMTP\r\n");
        for (;;) {
            std::string line = c.ReadLine();
            // An empty result means the connection has ended; a blank line would still carry its
            // line end.
            if (line.empty())
                return;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_commands.push_back(line);
            }
            const std::string verb = line.substr(0, line.find(' '));
            if (verb == "EHLO") {
                std::string reply = "250-sink\r\n";
                // Offered before encryption only: the client greets again after the handshake, and
                // this second reply leaves STARTTLS out.
                if (m_startTls && !c.IsTls())
                    reply += "250-STARTTLS\r\n";
                reply += "250-AUTH PLAIN LOGIN\r\n250 OK\r\n";
                c.Write(reply);
            } else if (verb == "STARTTLS") {
                // Has to go out in plain text, as the client starts the handshake after reading
                // it.
                c.Write("220 go ahead\r\n");
                if (!c.StartTls(m_certificate.certificate, m_certificate.key))
                    return;
            } else if (verb == "AUTH") {
                // PLAIN with or without its initial response, or LOGIN.
                const bool login = line.find("LOGIN") != std::string::npos;
                // Position 5 lies behind "AUTH ", so a further space means that data follows the
                // mechanism. "AUTH PLAIN abc" needs no prompt, "AUTH PLAIN" one, and LOGIN two.
                // The answers are not recorded in m_commands.
                const bool initial = !login && line.find(' ', 5) != std::string::npos;
                for (int prompt = initial ? 0 : (login ? 2 : 1); prompt > 0; --prompt) {
                    c.Write(login ? (prompt == 2 ? "334 VXNlcm5hbWU6\r\n" : "334 UGFzc3dvcmQ6\r\n") : "334 \r\n");
                    if (c.ReadLine().empty())
                        return;
                }
                c.Write("235 accepted\r\n");
            } else if (verb == "MAIL") {
                c.Write("250 OK\r\n");
            } else if (verb == "RCPT") {
                c.Write(m_refuseRecipient ? "550 no such user here\r\n" : "250 OK\r\n");
            } else if (verb == "DATA") {
                c.Write("354 go on\r\n");
                std::string data;
                // Stops at the line with a single dot or when the connection ends; what has come
                // so far is stored either way.
                for (std::string part = c.ReadLine(); !part.empty() && part != ".\r\n"; part = c.ReadLine())
                    data += part;
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_data = data;
                }
                c.Write("250 queued\r\n");
            } else if (verb == "QUIT") {
                c.Write("221 bye\r\n");
                return;
            } else {
                c.Write("250 OK\r\n");
            }
        }
    }

    // The order matters: the authority is built in this folder and then issues the certificate,
    // and members are initialised in the order they are declared.
    ZkTest::TempDir m_dir;
    ZkTest::TestPki m_pki;
    ZkTest::IssuedCertificate m_certificate;
    bool m_startTls;
    bool m_refuseRecipient;
    ZkTest::LoopbackListener m_listener;
    std::mutex m_lock;
    std::vector<std::string> m_commands;
    std::string m_data;
    std::thread m_thread;
};
