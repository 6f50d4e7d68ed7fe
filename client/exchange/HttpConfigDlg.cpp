/*
 * Lets the user edit the login name, password and server address, and stores them in the settings.
 * RunNetworkSettings fills the dialog's public strings, showEvent copies them into the edits, and
 * accept copies them back once both passwords agree. The strings must therefore be set before
 * DoModal and are worth reading only after IDOK.
 */
#include "client/exchange/HttpConfigDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/document/settings/LoginPassword.h"
#include "client/document/settings/SettingsFile.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"

CHttpConfigDlg::CHttpConfigDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("207");
    setWindowTitle("配置网络参数");
    auto* form = new QFormLayout;
    // Adds one labelled row to the form and returns its edit; the id becomes the Qt object name.
    auto field = [&](const char* id, const char* label, bool secret) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(id);
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        form->addRow(new QLabel(label, this), edit);
        return edit;
    };
    m_user = field("1388", "登录用户名:", false);
    m_password = field("1048", "登录密码:", true);
    m_confirm = field("1050", "确认密码:", true);
    m_url = field("1049", "服务器地址:", false);
    m_url->setMinimumWidth(260);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("确定", QDialogButtonBox::AcceptRole);
    ok->setObjectName("1");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton("取消", QDialogButtonBox::RejectRole);
    cancel->setObjectName("2");
    // accept is virtual, so the OK button runs the password check of this class before the dialog
    // can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &CHttpConfigDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CHttpConfigDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

int CHttpConfigDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CHttpConfigDlg::showEvent(QShowEvent* event)
{
    m_user->setText(QString::fromStdString(m_strUser));
    m_password->setText(QString::fromStdString(m_strPassword));
    // Both show the stored password, so OK without typing keeps it.
    m_confirm->setText(QString::fromStdString(m_strPassword));
    m_url->setText(QString::fromStdString(m_strUrl));
    QDialog::showEvent(event);
}

void CHttpConfigDlg::accept()
{
    // Returning without calling QDialog::accept keeps the dialog open and the public strings
    // unchanged. Two empty passwords count as equal.
    if (m_password->text() != m_confirm->text()) {
        MessageBox("密码不一致,请重新输入", {}, MB_OK | MB_ICONWARNING);
        m_password->setFocus();
        return;
    }
    m_strUser = m_user->text().toStdString();
    m_strPassword = m_password->text().toStdString();
    // Just the address is trimmed; spaces in the name or password are kept because they may be
    // part of them.
    m_strUrl = m_url->text().trimmed().toStdString();
    QDialog::accept();
}

bool RunNetworkSettings(Config& settings, QWidget* parent)
{
    CHttpConfigDlg dialog(parent);
    dialog.m_strUser = settings.GetString("login.name", "");
    dialog.m_strPassword = GetLoginPassword(settings);
    dialog.m_strUrl = settings.GetString("server.url", "");
    if (dialog.DoModal() != IDOK)
        return false;
    // Edits go into a copy, so a failure to store the password or save the file leaves the
    // caller's settings as they were.
    Config changed = settings;
    changed.SetString("login.name", dialog.m_strUser.c_str());
    changed.SetString("server.url", dialog.m_strUrl.c_str());
    if (!SaveLoginPassword(changed, dialog.m_strPassword)) {
        MessageBox("登录密码不能加密保存，设置未保存!", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    if (!SaveSettingsFile(changed))
        return false;
    // Reached once the file is saved, which keeps the settings in memory in step with those on
    // disk.
    settings = changed;
    return true;
}
