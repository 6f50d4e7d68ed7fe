/*
 * Collects a user's name, password and role, and closes with OK only when the entry passes its
 * checks. The public members carry data both ways: showEvent copies them into the edits, and
 * accept copies the edits back through TakeValues before checking. The caller sets the members and
 * the edit mode before showing the dialog, and stores the result itself, as nothing here writes
 * the user list.
 */
#include "client/frame/DlgAddUser.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/document/settings/UserList.h"
#include "client/frame/DialogFont.h"
#include "platform/ui/MessageSink.h"

CDlgAddUser::CDlgAddUser(QWidget* parent)
    : QDialog(parent), m_pUserEdit(new QLineEdit(this)), m_pPasswordEdit(new QLineEdit(this)),
      m_pConfirmEdit(new QLineEdit(this)), m_pRoleBox(new QComboBox(this))
{
    setObjectName(QStringLiteral("580"));
    setWindowTitle(QStringLiteral("输入用户信息"));
    UseDialogFont(this);
    m_pUserEdit->setObjectName(QStringLiteral("1593"));
    m_pPasswordEdit->setObjectName(QStringLiteral("1592"));
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    m_pConfirmEdit->setObjectName(QStringLiteral("1338"));
    m_pConfirmEdit->setEchoMode(QLineEdit::Password);
    m_pRoleBox->setObjectName(QStringLiteral("1004"));
    // The admin role must stay at index 0 and the operator at 1: showEvent selects the role by
    // index.
    m_pRoleBox->addItem(QString::fromUtf8(UserList::kAdminRoleText));
    m_pRoleBox->addItem(QString::fromUtf8(UserList::kOperatorRoleText));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("用户名："), this), 0, 0);
    grid->addWidget(m_pUserEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码："), this), 1, 0);
    grid->addWidget(m_pPasswordEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认密码："), this), 2, 0);
    grid->addWidget(m_pConfirmEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("角色："), this), 3, 0);
    grid->addWidget(m_pRoleBox, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CDlgAddUser::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgAddUser::~CDlgAddUser() = default;

void CDlgAddUser::showEvent(QShowEvent* event)
{
    // Filled at each show, so a second exec of the same object starts from the values last taken.
    m_pUserEdit->setText(QString::fromStdString(m_strUser));
    m_pPasswordEdit->setText(QString::fromStdString(m_strPassword));
    m_pConfirmEdit->setText(QString::fromStdString(m_strConfirm));
    // Text other than the admin role's, empty included, selects the operator.
    m_pRoleBox->setCurrentIndex(m_strRole == UserList::kAdminRoleText ? 0 : 1);
    m_pUserEdit->setEnabled(m_nEditMode == 0);
    m_pRoleBox->setEnabled(m_nEditMode == 0);
    QDialog::showEvent(event);
    // In edit mode the name is disabled and cannot take the focus.
    if (m_nEditMode)
        m_pPasswordEdit->setFocus();
    else
        m_pUserEdit->setFocus();
}

void CDlgAddUser::TakeValues()
{
    m_strUser = m_pUserEdit->text().toStdString();
    m_strPassword = m_pPasswordEdit->text().toStdString();
    m_strConfirm = m_pConfirmEdit->text().toStdString();
    m_strRole = m_pRoleBox->currentText().toStdString();
}

void CDlgAddUser::accept()
{
    TakeValues();
    if (m_strUser.empty()) {
        MessageBox("用户名为空!");
        return;
    }
    // An edited user's name is not tested, so a name the rule would refuse can still get a new
    // password.
    if (m_nEditMode == 0 && !UserList::IsValidNewName(m_strUser)) {
        MessageBox("用户名不合法!");
        return;
    }
    if (m_strPassword != m_strConfirm) {
        MessageBox("两次输入密码不匹配!");
        return;
    }
    // Set only past the checks above; after a refusal it keeps its former value, unlike
    // m_strPassword, which already holds the new text.
    m_strAccepted = m_strPassword;
    QDialog::accept();
}
