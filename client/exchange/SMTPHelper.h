#pragma once

// Report data by e-mail: the mail settings (mail.properties beside the
// program, server.mail in the application settings), their dialog and
// summary, the message and its sending, and the body of the TB mail.

#include <memory>
#include <string>

#include "common/config/Config.h"

class CSMTPMessage;
class ProgressCallback;
class QWidget;

class CSMTPHelper {
public:
    // Binds mail.properties of the settings folder. `application` holds
    // server.mail (the client's global.properties); not owned, may be null
    // (then server.mail lives in the mail settings).
    explicit CSMTPHelper(Config* application = nullptr);
    virtual ~CSMTPHelper();

    static std::string GetProgramFolderFile(const char* name);
    void SetConfigFile(const std::string& path, int recipientsInApplication);
    Config& GetRecipientConfig();
    Config& GetConfig() { return m_config; }

    // Runs the settings dialog; true when the user saved and both files
    // were written.
    bool Configure(QWidget* parent = nullptr);
    std::string DescribeConfiguration();
    bool ConfirmSend(QWidget* parent = nullptr);

    std::string GetMailPassword();
    // Stores the password encrypted; false, with nothing stored, when it
    // cannot be encrypted.
    [[nodiscard]] bool SetMailPassword(const char* plain);

    std::unique_ptr<CSMTPMessage> CreateMessage(const std::string& to, const std::string& copies,
                                                const std::string& subject, const std::string& body,
                                                const std::string& attachments);
    int SendMail(const std::string& to, const std::string& copies, const std::string& subject,
                 const std::string& body, const std::string& attachments, ProgressCallback* progress,
                 int plainText);
    // On entry `body` holds the description; on return the whole TB body.
    int ComposeTBMailBody(std::string& body, std::string taskInfo, const std::string& files);

private:
    Config m_config;
    Config* m_pApplication = nullptr;
    int m_nRecipientsInApplication = 1;
};
