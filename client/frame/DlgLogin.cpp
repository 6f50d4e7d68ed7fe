/*
 * Asks for a name and password and closes with OK only when UserList::CheckLogin answers Ok.
 * showEvent fills the edits from m_strUser and m_strPassword; accept writes the edits back to them
 * and passes them on with the list, the key and m_strRole. Each other result becomes a message,
 * and the dialog stays open for another try.
 */
#include "client/frame/DlgLogin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/document/settings/UserList.h"
#include "client/frame/DialogFont.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"

// The user list is held by reference and must outlive the dialog; the key is the dialog's own
// copy.
CDlgLogin::CDlgLogin(const Config& users, std::string userKey, QWidget* parent)
    : QDialog(parent), m_users(users), m_strUserKey(std::move(userKey)), m_pUserEdit(new QLineEdit(this)),
      m_pPasswordEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("581"));
    setWindowTitle(QStringLiteral("登录"));
    UseDialogFont(this);
    m_pUserEdit->setObjectName(QStringLiteral("1251"));
    m_pPasswordEdit->setObjectName(QStringLiteral("1594"));
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto* grid = new QGridLayout(this);
    auto* userLabel = new QLabel(QStringLiteral("用户名："), this);
    userLabel->setObjectName(QStringLiteral("userLabel"));
    auto* passwordLabel = new QLabel(QStringLiteral("密码："), this);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(m_pUserEdit, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(m_pPasswordEdit, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CDlgLogin::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgLogin::~CDlgLogin() = default;

void CDlgLogin::showEvent(QShowEvent* event)
{
    m_pUserEdit->setText(QString::fromStdString(m_strUser));
    m_pPasswordEdit->setText(QString::fromStdString(m_strPassword));
    QDialog::showEvent(event);
    // With a preset name only the password is left to type, so the focus goes there.
    if (m_strUser.empty())
        m_pUserEdit->setFocus();
    else
        m_pPasswordEdit->setFocus();
}

void CDlgLogin::accept()
{
    // The members take the attempt before it is checked, so after a refusal and a cancel they hold
    // the refused text, not the preset.
    m_strUser = m_pUserEdit->text().toStdString();
    m_strPassword = m_pPasswordEdit->text().toStdString();
    // Null stands for success: it is what lets the dialog close as accepted, so each refusal needs
    // its own text below.
    const char* message = nullptr;
    switch (UserList::CheckLogin(m_users, m_strUser, m_strPassword, m_strUserKey, m_strRole)) {
    case UserList::LoginResult::Ok: break;
    case UserList::LoginResult::NoName: message = "请输入用户名!"; break;
    case UserList::LoginResult::NoUserKey: message = "未配置用户口令密钥，不能登录!"; break;
    case UserList::LoginResult::UnknownUser: message = "用户名不存在!"; break;
    case UserList::LoginResult::WrongPassword: message = "密码错误!"; break;
    }
    if (message) {
        MessageBox(message);
        return;
    }
    QDialog::accept();
}
