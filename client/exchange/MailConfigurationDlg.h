#pragma once

// Dialog 203 "邮件配置": the receiving address of the superior, the unit's
// name and address, the SMTP server and port, and the account when the
// server needs authentication. Settings it does not show travel through it
// unchanged.

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class CMailConfigurationDlg : public QDialog {
public:
    explicit CMailConfigurationDlg(QWidget* parent = nullptr);

    int DoModal();
    void OnAuthenticateClicked();

    std::string m_strServerMail;
    std::string m_strName;
    std::string m_strAddress;
    int m_nAuthenticate = 2;
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strHost;
    int m_nPort = 25;
    bool m_bAutoDial = false;
    std::string m_strIp;
    std::string m_strCharset = "gb2312";
    bool m_bMime = false;
    bool m_bHtml = false;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QLineEdit* Edit(const char* id) const;

    QCheckBox* m_authenticate = nullptr;
    QSpinBox* m_port = nullptr;
};
