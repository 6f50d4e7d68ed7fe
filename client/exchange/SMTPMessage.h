#pragma once

// The mail library of the client: a message with its recipients, sender,
// subject, body and attachments, written as an RFC 5322 / MIME message, and
// the Base64 coder of the TB mail. Header texts and the body are encoded in
// the message's character set ("gb2312" goes out as GB18030, which writes
// every GBK character with the same bytes); header values never carry a line
// break, so no text can add a header.

#include <string>
#include <vector>

class CSMTPAddress {
public:
    CSMTPAddress() = default;
    explicit CSMTPAddress(std::string address) : m_strEmailAddress(std::move(address)) {}
    CSMTPAddress(std::string name, std::string address)
        : m_strFriendlyName(std::move(name)), m_strEmailAddress(std::move(address)) {}

    std::string m_strFriendlyName;
    std::string m_strEmailAddress;
};

class CSMTPMessage {
public:
    enum RecipientType { TO = 0, CC = 1, BCC = 2 };

    CSMTPMessage() = default;
    virtual ~CSMTPMessage() = default;

    void SetMime(bool mime) { m_bMime = mime; }
    void SetCharset(const std::string& charset) { m_sCharset = charset; }
    // Adds the addresses of a list separated by "," or ";".
    void AddMultipleRecipients(const std::string& list, int type);
    void AddTextBody(const std::string& body) { m_sText = body; }
    void AddHTMLBody(const std::string& body, const std::string& base);
    // Adds the files of a list separated by "," or ";".
    void AddMultipleAttachments(const std::string& list);

    CSMTPAddress m_From;
    std::string m_sSubject;
    std::string m_sXMailer;
    std::string m_sContentType;  // of a message without attachments; empty: text/plain or text/html

    const std::vector<std::string>& Recipients(int type) const { return m_recipients[type]; }
    const std::vector<std::string>& Attachments() const { return m_attachments; }

    // The whole message as sent, CR LF line ends; false with `error` set to
    // the path when an attachment cannot be read.
    bool Render(std::string& out, std::string& error) const;

private:
    std::string EncodeWord(const std::string& text) const;
    std::string BodyBytes(const std::string& text) const;

    bool m_bMime = false;
    std::string m_sCharset = "gb2312";
    std::vector<std::string> m_recipients[3];
    std::string m_sText;
    std::string m_sHtml;
    std::vector<std::string> m_attachments;
};

// Base64 in lines of 76 characters separated by CR LF, as mail carries it
// (no line break after the last).
class CBase64Coder {
public:
    void Encode(const std::string& bytes);
    const std::string& EncodedMessage() const { return m_encoded; }

private:
    std::string m_encoded;
};
