#pragma once

// Dialog 207 "配置网络参数": the web-service account and the server's
// address. The caller fills the fields before it runs the dialog and reads
// them after OK; the password must be typed twice alike.

#include <QDialog>

#include <string>

class Config;
class QLineEdit;

class CHttpConfigDlg : public QDialog {
public:
    explicit CHttpConfigDlg(QWidget* parent = nullptr);

    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strUrl;

    int DoModal();

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLineEdit* m_url = nullptr;
};

// The network settings command: loads login.name, the login password and
// server.url from the settings, runs the dialog, and after OK stores them
// back, the password encrypted, and saves the file (readable by its owner
// only). False when cancelled or when the settings could not be stored.
bool RunNetworkSettings(Config& settings, QWidget* parent);
