#pragma once

// One SMTP session over libcurl: connect, log in and send one message. Port
// 465 speaks TLS from the start; any other port asks for STARTTLS and, when
// a login is needed, refuses to go on without it, so no account travels in
// clear. Certificates are checked against the system's store and an
// optional PEM file.

#include <string>

class CSMTPMessage;

class CSMTPConnection {
public:
    enum LoginMethod { NoLogin = 0, CramMD5 = 1, AuthLogin = 2, LoginPlain = 3 };

    CSMTPConnection() = default;
    ~CSMTPConnection() = default;

    // No dial-up connections here: both do nothing.
    static void ConnectToInternet() {}
    static void CloseInternetConnection() {}

    // Keeps the session's settings; the connection itself opens when the
    // message goes.
    bool Connect(const std::string& host, LoginMethod method, const std::string& user, const std::string& password,
                 int port, const std::string& caFile);
    // Connects, logs in and sends. False on failure: then LoggedIn() tells
    // whether the failure came after the login, GetLastError() gives
    // libcurl's code and GetLastCommandResponse() the server's last reply.
    bool SendMessage(const CSMTPMessage& message);

    bool LoggedIn() const { return m_bPastLogin; }
    int GetLastError() const { return m_nLastError; }
    const std::string& GetLastCommandResponse() const { return m_sLastResponse; }

private:
    std::string m_sHost;
    LoginMethod m_method = NoLogin;
    std::string m_sUser;
    std::string m_sPassword;
    int m_nPort = 25;
    std::string m_sCaFile;
    bool m_bPastLogin = false;
    int m_nLastError = 0;
    std::string m_sLastResponse;
};
