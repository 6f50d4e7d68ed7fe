/*
 * Sends one rendered message through libcurl's SMTP support. Connect only stores the settings;
 * SendMessage renders the message, sets up a fresh curl handle, runs the whole session in one
 * blocking call and frees the handle. During that call libcurl pulls the message through SmtpRead
 * and reports the dialogue to SmtpWatch, which fills in the last reply and the past-login mark.
 * Connect must come first, and the results describe the latest SendMessage.
 */
#include "client/exchange/SMTPConnection.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

#include "client/exchange/SMTPMessage.h"

namespace {

// The rendered message and the count of bytes already handed out; the string is borrowed and must
// outlive the transfer.
struct SmtpUpload {
    const std::string* bytes = nullptr;
    std::size_t at = 0;
};

// Copies the next piece, at most size * count bytes. With 10 bytes left and room for 4 it returns
// 4, 4, 2 and then 0, which tells libcurl that the message is complete.
std::size_t SmtpRead(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto* upload = static_cast<SmtpUpload*>(user);
    const std::size_t room = size * count;
    const std::size_t left = upload->bytes->size() - upload->at;
    const std::size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->bytes->data() + upload->at, n);
    upload->at += n;
    return n;
}

struct SmtpWatchState {
    std::string* response;
    bool* pastLogin;
    bool refused = false;
};

// Follows the dialogue without keeping it: only the server's last reply line
// and whether the message's envelope was reached (the login lies before it).
int SmtpWatch(CURL*, curl_infotype type, char* data, std::size_t size, void* user)
{
    auto* watch = static_cast<SmtpWatchState*>(user);
    if (type == CURLINFO_HEADER_IN) {
        std::string line(data, size);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // The first refusal is what the user needs to see, not the reply
        // to the QUIT that follows it.
        if (!line.empty() && !watch->refused) {
            *watch->response = line;
            // SMTP replies starting with 4 or 5 are failures. After "535 ..." the mark keeps a
            // later "221 ..." from replacing it.
            watch->refused = line[0] == '4' || line[0] == '5';
        }
    } else if (type == CURLINFO_HEADER_OUT && size >= 10 && std::strncmp(data, "MAIL FROM:", 10) == 0) {
        *watch->pastLogin = true;
    }
    return 0;
}

// The envelope address of "Name <a@b>" or "a@b".
std::string EnvelopeAddress(const std::string& address)
{
    // For "Name <a@b>" the brackets stand at 5 and 9, so five characters, "<a@b>", are returned. A
    // plain "a@b" has no brackets and gets them added.
    const std::size_t open = address.find('<');
    const std::size_t close = address.find('>', open);
    if (open != std::string::npos && close != std::string::npos)
        return address.substr(open, close - open + 1);
    return "<" + address + ">";
}

}  // namespace

bool CSMTPConnection::Connect(const std::string& host, LoginMethod method, const std::string& user,
                              const std::string& password, int port, const std::string& caFile)
{
    // curl_global_init must run before other libcurl use; the once flag keeps it to a single run,
    // even with several connections or threads.
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_sHost = host;
    m_method = method;
    m_sUser = user;
    m_sPassword = password;
    // Zero or a negative port means the standard SMTP port.
    m_nPort = port > 0 ? port : 25;
    m_sCaFile = caFile;
    return !host.empty();
}

bool CSMTPConnection::SendMessage(const CSMTPMessage& message)
{
    m_bPastLogin = false;
    m_nLastError = 0;
    m_sLastResponse.clear();
    std::string bytes;
    std::string unreadable;
    if (!message.Render(bytes, unreadable)) {
        // Nothing was sent, but the past-login mark makes the caller show the response text, here
        // what Render reported, instead of a libcurl code.
        m_bPastLogin = true;
        m_sLastResponse = unreadable;
        return false;
    }
    // A host with blanks or controls would change what the URL says.
    for (unsigned char c : m_sHost)
        if (c <= 0x20 || c == 0x7f || c == '/' || c == '@') {
            m_nLastError = CURLE_URL_MALFORMAT;
            return false;
        }
    CURL* curl = curl_easy_init();
    if (!curl) {
        m_nLastError = CURLE_FAILED_INIT;
        return false;
    }
    const bool implicitTls = m_nPort == 465;
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + m_sHost + ":" + std::to_string(m_nPort);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // With a login the transfer fails if TLS cannot be set up, before the account is sent. Without
    // one TLS is tried, and the session may go on unencrypted.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(m_method != NoLogin ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_sCaFile.empty()) {
        // The file's authorities join the system's store.
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_sCaFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    if (m_method != NoLogin) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_sUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_sPassword.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 60L);
    // Gives up after 60 seconds below one byte per second; there is no limit on the total time, so
    // a large attachment may take long.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const std::string from = EnvelopeAddress(message.m_From.m_strEmailAddress);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_slist* recipients = nullptr;
    for (int type = CSMTPMessage::TO; type <= CSMTPMessage::BCC; ++type)
        for (const std::string& address : message.Recipients(type))
            recipients = curl_slist_append(recipients, EnvelopeAddress(address).c_str());
    // libcurl does not copy this list, so it is freed only after the transfer. BCC addresses are
    // included, since the envelope decides who receives the message.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    SmtpUpload upload{&bytes, 0};
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &SmtpRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    SmtpWatchState watch{&m_sLastResponse, &m_bPastLogin};
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &SmtpWatch);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &watch);
    // libcurl calls the debug function only in verbose mode; without this line LoggedIn would stay
    // false and no server reply would be kept.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    m_nLastError = static_cast<int>(code);
    return code == CURLE_OK;
}
