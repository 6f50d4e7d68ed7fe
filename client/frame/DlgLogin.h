#pragma once

// Dialog 581 "登录": the user name (edit 1251) and password (1594) checked
// against the user list. The caller presets m_strUser; after OK it reads
// m_strUser and m_strRole. Messages keep the dialog open.

#include <string>

#include <QDialog>

class Config;
class QLineEdit;

class CDlgLogin : public QDialog {
public:
    // users is the user list, userKey the deployment's key of its
    // passwords (empty when none is configured).
    CDlgLogin(const Config& users, std::string userKey, QWidget* parent = nullptr);
    ~CDlgLogin() override;

    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strRole;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Config& m_users;
    std::string m_strUserKey;
    QLineEdit* m_pUserEdit;
    QLineEdit* m_pPasswordEdit;
};
