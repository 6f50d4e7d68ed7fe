/*
 * Edits the mail settings: recipient address, sender, SMTP server and optional login. The caller
 * sets the public members and runs DoModal; showEvent loads them into the widgets, and accept
 * validates and writes them back. Most edits have no member pointer and are found through Edit by
 * object name, so the ids in the constructor, showEvent, OnAuthenticateClicked and accept must
 * stay the same.
 */
#include "client/exchange/MailConfigurationDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/MessageSink.h"

CMailConfigurationDlg::CMailConfigurationDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("203");
    setWindowTitle("邮件配置");
    auto* grid = new QGridLayout;
    int row = 0;
    // Captures row by reference, so each call moves the grid on by one line. A label gets an
    // object name just where OnAuthenticateClicked has to find it.
    auto field = [&](const char* id, const char* label, const char* labelId = nullptr) {
        auto* text = new QLabel(label, this);
        if (labelId)
            text->setObjectName(labelId);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(id);
        grid->addWidget(text, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    field("1403", "上级接收邮件地址：");
    field("1009", "单位名称:");
    field("1010", "电子邮件地址:");
    m_authenticate = new QCheckBox("服务器需要身份认证", this);
    m_authenticate->setObjectName("1412");
    grid->addWidget(m_authenticate, row++, 0, 1, 2);
    field("1014", "账户名:", "1016");
    field("1015", "密码:", "1017")->setEchoMode(QLineEdit::Password);
    field("1011", "发送邮件(SMTP):");
    m_port = new QSpinBox(this);
    m_port->setObjectName("1012");
    // The spin box enforces this range itself, which is why accept doesn't check the port.
    m_port->setRange(1, 32000);
    grid->addWidget(new QLabel("端口:", this), row, 0);
    grid->addWidget(m_port, row++, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("确定", QDialogButtonBox::AcceptRole);
    ok->setObjectName("1");
    ok->setDefault(true);
    buttons->addButton("取消", QDialogButtonBox::RejectRole)->setObjectName("2");
    connect(buttons, &QDialogButtonBox::accepted, this, &CMailConfigurationDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMailConfigurationDlg::reject);
    // clicked fires on user action but not on setChecked, so showEvent has to call the handler
    // itself.
    connect(m_authenticate, &QCheckBox::clicked, this, [this] { OnAuthenticateClicked(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

QLineEdit* CMailConfigurationDlg::Edit(const char* id) const
{
    // Gives null for an id that no line edit carries, and the callers use the result unchecked.
    return findChild<QLineEdit*>(id);
}

int CMailConfigurationDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CMailConfigurationDlg::showEvent(QShowEvent* event)
{
    Edit("1403")->setText(QString::fromStdString(m_strServerMail));
    Edit("1009")->setText(QString::fromStdString(m_strName));
    Edit("1010")->setText(QString::fromStdString(m_strAddress));
    // Any nonzero value ticks the box, but accept writes back 2 or 0, so a 1 returns as 2 after
    // OK.
    m_authenticate->setChecked(m_nAuthenticate != 0);
    Edit("1014")->setText(QString::fromStdString(m_strUser));
    Edit("1015")->setText(QString::fromStdString(m_strPassword));
    Edit("1011")->setText(QString::fromStdString(m_strHost));
    // Values outside the range are clamped: a port of 0 shows as 1, and OK then stores 1.
    m_port->setValue(m_nPort);
    OnAuthenticateClicked();
    QDialog::showEvent(event);
}

void CMailConfigurationDlg::OnAuthenticateClicked()
{
    const bool on = m_authenticate->isChecked();
    // Searching for QWidget rather than QLineEdit finds the labels 1016 and 1017 along with the
    // two edits, so they grey out together.
    for (const char* id : {"1014", "1015", "1016", "1017"})
        if (QWidget* w = findChild<QWidget*>(id))
            w->setEnabled(on);
}

void CMailConfigurationDlg::accept()
{
    struct Required {
        const char* id;
        const char* message;
        bool needed;
    };
    // The array order decides which message comes first, as checking stops at the first empty
    // field. The account name is required just while authentication is ticked; the unit name and
    // password may stay empty.
    const Required checks[] = {
        {"1403", "请指定上级接收邮件地址。", true},
        {"1010", "请指定电子邮件地址。", true},
        {"1011", "请指定发送邮件服务器(SMTP)。", true},
        {"1014", "请指定用户名。", m_authenticate->isChecked()},
    };
    for (const Required& check : checks) {
        QLineEdit* edit = Edit(check.id);
        if (check.needed && edit->text().trimmed().isEmpty()) {
            MessageBox(check.message, {}, MB_OK | MB_ICONWARNING);
            edit->setFocus();
            return;
        }
    }
    m_strServerMail = Edit("1403")->text().trimmed().toStdString();
    m_strName = Edit("1009")->text().toStdString();
    m_strAddress = Edit("1010")->text().trimmed().toStdString();
    m_nAuthenticate = m_authenticate->isChecked() ? 2 : 0;
    // Account and password are read even when the box is off, so they aren't lost by turning
    // authentication off. Both are kept untrimmed.
    m_strUser = Edit("1014")->text().toStdString();
    m_strPassword = Edit("1015")->text().toStdString();
    m_strHost = Edit("1011")->text().trimmed().toStdString();
    m_nPort = m_port->value();
    QDialog::accept();
}
