#pragma once

// Dialog 579 "用户管理": the list of users (1591) with "添加" (1419) and
// "删除" (1313); every change is saved at once. The logged-in user cannot be
// deleted.

#include <string>

#include <QDialog>

class Config;
class QTreeWidget;

class CDlgUserManage : public QDialog {
public:
    CDlgUserManage(Config& users, std::string currentUser, std::string userKey, QWidget* parent = nullptr);
    ~CDlgUserManage() override;

    void OnAdd();
    void OnDelete();

private:
    void FillList();

    Config& m_users;
    std::string m_strCurrentUser;
    std::string m_strUserKey;
    QTreeWidget* m_pList;
};
