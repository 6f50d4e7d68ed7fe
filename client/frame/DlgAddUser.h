#pragma once

// Dialog 580 "输入用户信息": adds a user (name 1593, password 1592 and its
// confirmation 1338, role 1004) or, in edit mode, changes the password of
// the user set in m_strUser (name and role then disabled). After OK,
// m_strAccepted holds the password.

#include <string>

#include <QDialog>

class QComboBox;
class QLineEdit;

class CDlgAddUser : public QDialog {
public:
    explicit CDlgAddUser(QWidget* parent = nullptr);
    ~CDlgAddUser() override;

    std::string m_strPassword;
    std::string m_strConfirm;
    int m_nEditMode = 0;
    std::string m_strUser;
    std::string m_strAccepted;
    std::string m_strRole;  // "管理员" or "普通操作员"

    void SetEditMode() { m_nEditMode = 1; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TakeValues();

    QLineEdit* m_pUserEdit;
    QLineEdit* m_pPasswordEdit;
    QLineEdit* m_pConfirmEdit;
    QComboBox* m_pRoleBox;
};
