/*
 * Collects the parts of a mail and turns them into one block of text when Render is called. The
 * setters store what they are given, lists being split and addresses flattened to one line first;
 * Render then writes the headers, the body and the attachments in that order. Header texts pass
 * through OneLine or EncodeWord, while the body and the files go through CBase64Coder. Text is
 * expected as UTF-8 and takes the message's character set just before it is encoded.
 */
#include "client/exchange/SMTPMessage.h"

#include <ctime>
#include <random>

#include "platform/fs/AtomicFile.h"
#include "platform/text/Base64.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// Blanks around an item and empty items are dropped: "a; ,b;" gives "a" and "b", and an empty list
// gives nothing.
std::vector<std::string> SplitMailList(const std::string& list)
{
    std::vector<std::string> items;
    std::string item;
    auto flush = [&] {
        const std::string trimmed(Text::Trim(item));
        if (!trimmed.empty())
            items.push_back(trimmed);
        item.clear();
    };
    for (char c : list) {
        if (c == ',' || c == ';')
            flush();
        else
            item += c;
    }
    // The last item has no separator behind it, so it is stored here.
    flush();
    return items;
}

// A header value on one line: line breaks and other controls become blanks.
std::string OneLine(const std::string& text)
{
    std::string out = text;
    // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative,
    // count as controls and be blanked.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return out;
}

bool IsAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Boundary()
{
    // Sixteen random hex digits make the line differ between messages. Base64 text holds neither
    // "-" nor "_", so the encoded parts cannot contain the boundary.
    std::random_device random;
    return Format("----=_Part_%08x%08x", random(), random());
}

}  // namespace

void CSMTPMessage::AddMultipleRecipients(const std::string& list, int type)
{
    // The type indexes a three-element array, so a value outside 0 to 2 adds nothing.
    if (type < TO || type > BCC)
        return;
    for (const std::string& address : SplitMailList(list))
        m_recipients[type].push_back(OneLine(address));
}

void CSMTPMessage::AddHTMLBody(const std::string& body, const std::string&)
{
    // The second parameter is not used. Once this text is not empty, Render prefers it to the one
    // from AddTextBody.
    m_sHtml = body;
}

void CSMTPMessage::AddMultipleAttachments(const std::string& list)
{
    // Stores paths only; the files are opened in Render, which is where an unreadable one shows
    // up.
    for (const std::string& path : SplitMailList(list))
        m_attachments.push_back(path);
}

// ASCII text stays readable as it is; other text becomes a single encoded word, "=?gb2312?B?...?="
// with the default character set.
std::string CSMTPMessage::EncodeWord(const std::string& text) const
{
    const std::string line = OneLine(text);
    if (IsAscii(line))
        return line;
    return "=?" + m_sCharset + "?B?" + Base64::Encode(BodyBytes(line)) + "?=";
}

// The name utf-8 is matched in either letter case; other names, the default gb2312 among them,
// lead to the GBK conversion.
std::string CSMTPMessage::BodyBytes(const std::string& text) const
{
    // Only the Chinese character sets are written in another form than UTF-8.
    if (Text::EqualsNoCase(m_sCharset, "utf-8"))
        return text;
    return Text::Utf8ToGbk(text);
}

bool CSMTPMessage::Render(std::string& out, std::string& error) const
{
    out.clear();
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S %z", &local);
    out += "Date: " + std::string(date) + "\r\n";
    const std::string from = OneLine(m_From.m_strEmailAddress);
    if (m_From.m_strFriendlyName.empty())
        out += "From: " + from + "\r\n";
    else
        out += "From: " + EncodeWord(m_From.m_strFriendlyName) + " <" + from + ">\r\n";
    auto list = [&](const char* name, const std::vector<std::string>& addresses) {
        if (addresses.empty())
            return;
        std::string line;
        for (const std::string& a : addresses)
            line += (line.empty() ? "" : ", ") + a;
        out += std::string(name) + ": " + line + "\r\n";
    };
    // BCC recipients get no header, since it would show them to the others; they are available
    // through Recipients(BCC).
    list("To", m_recipients[TO]);
    list("Cc", m_recipients[CC]);
    if (!m_sSubject.empty())
        out += "Subject: " + EncodeWord(m_sSubject) + "\r\n";
    if (!m_sXMailer.empty())
        out += "X-Mailer: " + OneLine(m_sXMailer) + "\r\n";
    out += "MIME-Version: 1.0\r\n";

    const bool html = !m_sHtml.empty();
    const std::string& text = html ? m_sHtml : m_sText;
    // A content type that was set replaces the default for the body part, with or without
    // attachments.
    std::string contentType = m_sContentType.empty() ? (html ? "text/html" : "text/plain") : OneLine(m_sContentType);
    auto bodyPart = [&](std::string& to) {
        // The conversion comes before the Base64 step, so the decoded bytes are in the character
        // set named in the header below.
        CBase64Coder coder;
        coder.Encode(BodyBytes(text));
        to += "Content-Type: " + contentType + "; charset=" + m_sCharset + "\r\n";
        to += "Content-Transfer-Encoding: base64\r\n\r\n";
        to += coder.EncodedMessage() + "\r\n";
    };
    // Here the part's two content lines complete the message's own headers, and the blank line
    // after them starts the body.
    if (m_attachments.empty()) {
        bodyPart(out);
        return true;
    }
    const std::string boundary = Boundary();
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    // With attachments an empty text gets no part of its own.
    if (!text.empty()) {
        out += "\r\n--" + boundary + "\r\n";
        bodyPart(out);
    }
    for (const std::string& path : m_attachments) {
        std::string bytes;
        // One unreadable file fails the whole message; out is emptied so that no half-written mail
        // is left for the caller.
        if (!AtomicFile::ReadBytes(path, bytes)) {
            error = path;
            out.clear();
            return false;
        }
        const std::string name = EncodeWord(FileNameOf(path));
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        CBase64Coder coder;
        coder.Encode(bytes);
        out += coder.EncodedMessage() + "\r\n";
    }
    out += "\r\n--" + boundary + "--\r\n";
    return true;
}

void CBase64Coder::Encode(const std::string& bytes)
{
    const std::string flat = Base64::Encode(bytes);
    m_encoded.clear();
    m_encoded.reserve(flat.size() + flat.size() / 76 * 2 + 2);
    // Breaks go before each line but the first. For example, 100 bytes give 136 characters,
    // written as 76 and 60 with one CR LF between, 138 in all; 57 bytes fill one line exactly and
    // get no break.
    for (std::size_t at = 0; at < flat.size(); at += 76)
        m_encoded += (at ? "\r\n" : "") + flat.substr(at, 76);
}
