/*
 * Manages the mail settings and sends mail with them. The sender's settings live in m_config; the
 * superior's address may live in the application's configuration instead, and GetRecipientConfig
 * decides which is used. Configure edits both through the dialog, ConfirmSend makes sure the
 * needed settings exist and asks the user, and SendMail builds the message with CreateMessage and
 * passes it to a CSMTPConnection. ComposeTBMailBody separately packs a description, task
 * information and files into one text body.
 */
#include "client/exchange/SMTPHelper.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "client/exchange/MailConfigurationDlg.h"
#include "client/exchange/SMTPConnection.h"
#include "client/exchange/SMTPMessage.h"
#include "client/document/settings/SettingsFile.h"
#include "platform/fs/SettingsFolder.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/crypto/CryptoFactoryRegister.h"
#include "report/crypto/CryptoHelper.h"
#include "reportengine/ProgressCallback.h"

namespace {

// Only "true", in any case, counts; a missing key or another text such as "1" is false.
bool MailBool(const Config& config, const char* key)
{
    return Text::EqualsNoCase(config.GetString(key, "false"), "true");
}

}  // namespace

// The application configuration is kept as a pointer and must outlive this object. When one is
// given, the superior's address is read from it by default; otherwise everything comes from
// mail.properties.
CSMTPHelper::CSMTPHelper(Config* application) : m_pApplication(application)
{
    m_config.Attach(GetProgramFolderFile("mail.properties").c_str());
    m_nRecipientsInApplication = application ? 1 : 0;
}

CSMTPHelper::~CSMTPHelper() = default;

std::string CSMTPHelper::GetProgramFolderFile(const char* name)
{
    // The folder is the settings folder, whatever the method's name suggests.
    return Path::SettingsFolder() + "/" + name;
}

void CSMTPHelper::SetConfigFile(const std::string& path, int recipientsInApplication)
{
    m_config.Attach(path.c_str());
    // The request to use the application's configuration counts only when there is one, so the
    // flag never points at a null pointer.
    m_nRecipientsInApplication = recipientsInApplication && m_pApplication ? 1 : 0;
}

// Returns a reference to the live configuration, which can be m_config itself; Configure compares
// addresses to find out.
Config& CSMTPHelper::GetRecipientConfig()
{
    return m_nRecipientsInApplication && m_pApplication ? *m_pApplication : m_config;
}

// Without a provider name the stored text is taken as the password as it is. An empty stored value
// is returned without calling the decryption.
std::string CSMTPHelper::GetMailPassword()
{
    const std::string provider = m_config.GetString("mail.password.crypto", "");
    const std::string stored = m_config.GetString("mail.password", "");
    if (provider.empty() || stored.empty())
        return stored;
    return CryptoHelper::base64Decode_Decrypt(stored.c_str(), provider.c_str(), CryptoHelper::getPassword().c_str());
}

// Changes the configuration in memory only; the caller saves it. The provider name is stored with
// the password because GetMailPassword needs the same one to decrypt.
bool CSMTPHelper::SetMailPassword(const char* plain)
{
    std::string provider = m_config.GetString("mail.password.crypto", "");
    if (provider.empty())
        provider = CryptoFactoryRegister::getInstance()->getDefaultFactoryName();
    const std::string text = plain ? plain : "";
    const std::string encrypted =
        CryptoHelper::encrypt_Base64Encode(text.c_str(), provider.c_str(), CryptoHelper::getPassword().c_str());
    // An empty result for a non-empty password means that encryption failed. Returning before
    // either key is written keeps the old password and its provider together.
    if (!text.empty() && encrypted.empty())
        return false;
    m_config.SetString("mail.password.crypto", provider.c_str());
    m_config.SetString("mail.password", encrypted.c_str());
    return true;
}

// Returns true only when the user pressed OK and the settings were saved. Each key the dialog
// carries is loaded first, including those it does not show, because all of them are written back
// afterwards.
bool CSMTPHelper::Configure(QWidget* parent)
{
    Config& recipients = GetRecipientConfig();
    CMailConfigurationDlg dialog(parent);
    dialog.m_strServerMail = recipients.GetString("server.mail", "");
    dialog.m_strAddress = m_config.GetString("mail.address", "");
    dialog.m_strHost = m_config.GetString("mail.host", "");
    dialog.m_strName = m_config.GetString("mail.name", "");
    dialog.m_nPort = m_config.GetInt("mail.port", 25);
    dialog.m_nAuthenticate = m_config.GetInt("mail.authenticate", 2);
    dialog.m_strUser = m_config.GetString("mail.username", "");
    dialog.m_strPassword = GetMailPassword();
    dialog.m_bAutoDial = MailBool(m_config, "mail.autodial");
    dialog.m_strIp = m_config.GetString("mail.ip", "");
    dialog.m_strCharset = m_config.GetString("mail.charset", "gb2312");
    dialog.m_bMime = MailBool(m_config, "mail.mime");
    dialog.m_bHtml = MailBool(m_config, "mail.html");
    if (dialog.DoModal() != IDOK)
        return false;

    // Both files change together or not at all.
    const Config oldOwn = m_config;
    // Taken before the first change. When both names refer to the same object, the two copies are
    // equal and the order of restoring them does not matter.
    const Config oldRecipients = recipients;
    m_config.SetString("mail.address", dialog.m_strAddress.c_str());
    m_config.SetString("mail.host", dialog.m_strHost.c_str());
    m_config.SetString("mail.name", dialog.m_strName.c_str());
    m_config.SetString("mail.port", std::to_string(dialog.m_nPort).c_str());
    m_config.SetString("mail.authenticate", std::to_string(dialog.m_nAuthenticate).c_str());
    m_config.SetString("mail.username", dialog.m_strUser.c_str());
    if (!SetMailPassword(dialog.m_strPassword.c_str())) {
        // The recipients' configuration has not been touched yet, so only the mail settings are
        // restored.
        m_config = oldOwn;
        MessageBox("邮件密码不能加密保存，设置未保存!", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    m_config.SetString("mail.autodial", dialog.m_bAutoDial ? "true" : "false");
    m_config.SetString("mail.ip", dialog.m_strIp.c_str());
    m_config.SetString("mail.charset", dialog.m_strCharset.c_str());
    m_config.SetString("mail.mime", dialog.m_bMime ? "true" : "false");
    m_config.SetString("mail.html", dialog.m_bHtml ? "true" : "false");
    recipients.SetString("server.mail", dialog.m_strServerMail.c_str());
    // With a single shared configuration one save is enough. With two, the second is saved only if
    // the first succeeded.
    if (!SaveSettingsFile(m_config) || (&recipients != &m_config && !SaveSettingsFile(recipients))) {
        recipients = oldRecipients;
        m_config = oldOwn;
        // The mail settings may already be on disk when saving the second configuration fails, so
        // the restored values are written over them.
        if (&recipients != &m_config)
            (void)m_config.SavePrivate();
        return false;
    }
    return true;
}

// Builds the summary that ConfirmSend shows; the password is not part of it.
std::string CSMTPHelper::DescribeConfiguration()
{
    return Format("邮件配置信息：\r\n    单位名称： \t\t%s\r\n    上级接收邮箱地址：\t%s\r\n    发信人邮箱地址：\t%s \r\n"
                  "    认证方式：\t\t默认需要认证\r\n    发信人邮箱帐户：\t%s\r\n    发送邮件服务器(SMTP)：%s",
                  m_config.GetString("mail.name", "").c_str(), GetRecipientConfig().GetString("server.mail", "").c_str(),
                  m_config.GetString("mail.address", "").c_str(), m_config.GetString("mail.username", "").c_str(),
                  m_config.GetString("mail.host", "").c_str());
}

// If the host, the sender or the superior's address is missing, the dialog opens instead of the
// question, and saving it counts as consent to send. Otherwise the user must answer yes.
bool CSMTPHelper::ConfirmSend(QWidget* parent)
{
    if (m_config.GetString("mail.host", "").empty() || m_config.GetString("mail.address", "").empty() ||
        GetRecipientConfig().GetString("server.mail", "").empty())
        return Configure(parent);
    return MessageBox(DescribeConfiguration() + "\r\n\r\n\r确认通过邮件发送数据吗？", {}, MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

// Combines the caller's texts with the format and sender settings; nothing is sent here. Empty
// copies, subject, body or attachments are left out.
std::unique_ptr<CSMTPMessage> CSMTPHelper::CreateMessage(const std::string& to, const std::string& copies,
                                                         const std::string& subject, const std::string& body,
                                                         const std::string& attachments)
{
    auto message = std::make_unique<CSMTPMessage>();
    message->SetMime(MailBool(m_config, "mail.mime"));
    message->SetCharset(m_config.GetString("mail.charset", "gb2312"));
    message->AddMultipleRecipients(to, CSMTPMessage::TO);
    if (!copies.empty())
        message->AddMultipleRecipients(copies, CSMTPMessage::CC);
    if (!subject.empty())
        message->m_sSubject = subject;
    if (!body.empty()) {
        // The setting chooses the kind of body here; SendMail can still change the content type
        // afterwards.
        if (MailBool(m_config, "mail.html"))
            message->AddHTMLBody(body, "");
        else
            message->AddTextBody(body);
    }
    if (!attachments.empty())
        message->AddMultipleAttachments(attachments);
    const std::string name = m_config.GetString("mail.name", "");
    const std::string address = m_config.GetString("mail.address", "");
    // Without a sender name the address is used alone.
    message->m_From = name.empty() ? CSMTPAddress(address) : CSMTPAddress(name, address);
    message->m_sXMailer = m_config.GetString("mail.x-mailer", "");
    return message;
}

// Returns 1 when the message was sent and 0 otherwise, with a message box for each failure. The
// call blocks until the session ends, and progress may be null.
int CSMTPHelper::SendMail(const std::string& to, const std::string& copies, const std::string& subject,
                          const std::string& body, const std::string& attachments, ProgressCallback* progress,
                          int plainText)
{
    const std::string host = m_config.GetString("mail.host", "");
    if (host.empty() || m_config.GetString("mail.address", "").empty()) {
        MessageBox("请先配置邮件。", {}, MB_OK | MB_ICONWARNING);
        return 0;
    }
    std::unique_ptr<CSMTPMessage> message = CreateMessage(to, copies, subject, body, attachments);
    // Set after CreateMessage, so it replaces the content type that the body may have brought with
    // it.
    if (plainText)
        message->m_sContentType = "text/plain";
    const bool autodial = MailBool(m_config, "mail.autodial");
    if (autodial)
        CSMTPConnection::ConnectToInternet();
    // Any non-zero value asks for a login; a missing key gives 0 and so none.
    const int method = m_config.GetInt("mail.authenticate", 0);
    CSMTPConnection connection;
    if (progress)
        progress->SetMessage("连接网络...");
    int result = 0;
    if (!connection.Connect(host, method ? CSMTPConnection::AuthLogin : CSMTPConnection::NoLogin,
                            m_config.GetString("mail.username", ""), GetMailPassword(),
                            m_config.GetInt("mail.port", 25), m_config.GetString("mail.cafile", ""))) {
        MessageBox(Format("不能连接服务器，错误代码:%d", connection.GetLastError()), {}, MB_OK | MB_ICONERROR);
    } else {
        if (progress)
            progress->SetMessage("发送邮件...");
        // LoggedIn chooses the text on failure: before the envelope libcurl's error code says
        // more, after it the server's reply does. A message that could not be rendered takes the
        // second way too.
        if (connection.SendMessage(*message))
            result = 1;
        else if (!connection.LoggedIn())
            MessageBox(Format("不能连接服务器，错误代码:%d", connection.GetLastError()), {}, MB_OK | MB_ICONERROR);
        else
            MessageBox(Format("不能发送邮件！\n回应:%s", connection.GetLastCommandResponse().c_str()), {},
                       MB_OK | MB_ICONERROR);
    }
    if (autodial)
        CSMTPConnection::CloseInternetConnection();
    return result;
}

// On entry body is the description, on return the finished text. A result of 0 means a file was
// missing or unreadable; body then already holds a partial text and must not be sent.
int CSMTPHelper::ComposeTBMailBody(std::string& body, std::string taskInfo, const std::string& files)
{
    // Saved first, because the next statement overwrites body.
    const std::string description = body;
    body = "\r\n\r\nNOTE: If this message is not retrieved by \"JQEMAIL\",please save this message as a text "
           "file,and pass it to \"JQEMAIL\" to decode.\r\n\r\n_\r\n_";
    // Encodes one block as Base64. Text is converted to GBK before it comes here, while file
    // contents go in byte for byte.
    auto section = [](const std::string& bytes) {
        CBase64Coder coder;
        coder.Encode(bytes);
        return coder.EncodedMessage();
    };
    if (!description.empty())
        body += "\r\n\r\nDescription\r\n\r\n" + section(Text::Utf8ToGbk(description)) + "\r\n_";
    if (!taskInfo.empty()) {
        // Turns the four typed characters \r\n into a real line break of two. In "a\r\nb" the
        // match is at 1, and the search goes on at 3, just behind the new break.
        for (std::size_t at = taskInfo.find("\\r\\n"); at != std::string::npos; at = taskInfo.find("\\r\\n", at + 2))
            taskInfo.replace(at, 4, "\r\n");
        body += "\r\n\r\nTaskInfo\r\n\r\n" + section(Text::Utf8ToGbk(taskInfo)) + "\r\n_";
    }
    if (!files.empty()) {
        std::vector<std::string> paths;
        std::size_t start = 0;
        // Splits at each bar: "a|b" gives "a", then start is 2 and the rest, "b", ends the loop. A
        // bar at the end adds an empty path, which the check below rejects.
        for (std::size_t bar = files.find('|'); ; bar = files.find('|', start)) {
            paths.push_back(files.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        // All paths are checked before the first file is read, so one wrong name ends the work
        // early.
        for (const std::string& path : paths) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec))
                return 0;
        }
        body += "\r\n\r\nHZData";
        for (const std::string& path : paths) {
            // Read only: the files are sent, never changed.
            std::ifstream in(path, std::ios::binary);
            if (!in)
                return 0;
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (in.bad())
                return 0;
            const std::string name = std::filesystem::path(path).filename().string();
            // Each file adds two blocks, its name without the folder and then its contents, closed
            // by the "_" line that also ends the other sections.
            body += "\r\n" + section(Text::Utf8ToGbk(name)) + "\r\n" + section(bytes) + "\r\n_";
        }
    }
    // Joins the last "_" to make "_--", the end mark; this holds with no sections too, since the
    // opening text ends in "_".
    body += "--";
    return 1;
}
